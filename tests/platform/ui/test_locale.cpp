// The program's locale: the machine's own Spanish locale when it has one,
// else Spanish of Spain; and the dates Qt shows with the system's formats
// made Spanish by the same test.
#include "platform/ui/application.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace {

// saved_ and the values in set() follow this order, paired by index; moving a name here means
// moving its value in set() too.
const std::array<const char *, 4> kVariables = {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LANG"};

// Sets the locale variables for one case, and puts them back afterwards.
class Environment
{
public:
    // Keeps only the variables that are set, so the destructor can tell an empty value, which it
    // puts back, from an absent one, which it unsets.
    Environment()
    {
        for (std::size_t i = 0; i < kVariables.size(); ++i)
            if (qEnvironmentVariableIsSet(kVariables[i]))
                saved_[i] = qgetenv(kVariables[i]);
    }
    ~Environment()
    {
        for (std::size_t i = 0; i < kVariables.size(); ++i) {
            if (saved_[i])
                qputenv(kVariables[i], *saved_[i]);
            else
                qunsetenv(kVariables[i]);
        }
    }
    // A null argument unsets its variable, so a case does not inherit the machine's own value.
    void set(const char *all, const char *numeric, const char *time, const char *lang)
    {
        const std::array<const char *, 4> values = {all, numeric, time, lang};
        for (std::size_t i = 0; i < kVariables.size(); ++i) {
            if (values[i])
                qputenv(kVariables[i], values[i]);
            else
                qunsetenv(kVariables[i]);
        }
    }

private:
    std::array<std::optional<QByteArray>, 4> saved_;
};

struct LocaleCase
{
    const char *name;
    const char *all, *numeric, *time, *lang;
    const char *program;      // programLocale().name()
    const char *decimal;      // its decimal separator
    const char *timeAfter;    // LC_TIME after preferSpanishSystemLocale(); nullptr: unset
};

// In uruguayan_numbers LC_NUMERIC gives es_UY although LANG is English, while the dates, left to
// LANG, need LC_TIME made es_ES. In all_outranks_numeric the English LC_ALL hides es_AR, hence
// es_ES; LC_TIME stays unset there, since LC_ALL would outrank it as well.
const LocaleCase kCases[] = {
    {"argentine_machine", nullptr, nullptr, nullptr, "es_AR.UTF-8", "es_AR", ",", nullptr},
    {"uruguayan_numbers", nullptr, "es_UY.UTF-8", nullptr, "en_US.UTF-8", "es_UY", ",", "es_ES.UTF-8"},
    {"mexican_all", "es_MX.UTF-8", "de_DE.UTF-8", nullptr, "fr_FR.UTF-8", "es_MX", ".", nullptr},
    {"all_outranks_numeric", "en_US.UTF-8", "es_AR.UTF-8", nullptr, nullptr, "es_ES", ",", nullptr},
    {"english_machine", nullptr, nullptr, nullptr, "en_US.UTF-8", "es_ES", ",", "es_ES.UTF-8"},
    {"c_locale", nullptr, nullptr, nullptr, "C.UTF-8", "es_ES", ",", "es_ES.UTF-8"},
    {"nothing_set", nullptr, nullptr, nullptr, nullptr, "es_ES", ",", "es_ES.UTF-8"},
    {"spanish_time_kept", nullptr, nullptr, "es_CL.UTF-8", "en_GB.UTF-8", "es_ES", ",", "es_CL.UTF-8"},
    {"spanish_language_only", nullptr, nullptr, nullptr, "es", "es_ES", ",", nullptr},
};

TEST(ProgramLocale, TheMachinesSpanishLocaleElseSpanishOfSpain)
{
    for (const LocaleCase &c : kCases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so its destructor also undoes an LC_TIME written by
        // preferSpanishSystemLocale() before the next case starts.
        Environment env;
        env.set(c.all, c.numeric, c.time, c.lang);
        const QLocale locale = ui::programLocale();
        EXPECT_EQ(locale.name(), QLatin1String(c.program));
        EXPECT_EQ(locale.decimalPoint(), QLatin1String(c.decimal));
        ui::preferSpanishSystemLocale();
        if (c.timeAfter) {
            EXPECT_EQ(qgetenv("LC_TIME"), QByteArray(c.timeAfter));
        } else {
            // qgetenv() gives an empty array both for an unset and for an empty variable, so
            // absence is asked for separately.
            EXPECT_FALSE(qEnvironmentVariableIsSet("LC_TIME")) << qgetenv("LC_TIME").constData();
        }
    }
}

} // namespace
