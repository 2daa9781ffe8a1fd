// The one reading of typed numbers: the program's locale, its decimal mark and
// its group mark between whole groups of three; the other mark as the decimal
// point only where the locale's reading fails and one or two digits follow
// it (the numeric keypad's "99.75"); anything else is no number.
#include "platform/ui/numbers.h"
#include "support/locale_guard.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct TypedNumber
{
    const char *text;
    std::optional<double> spain;    // es_ES: "," decimal, "." groups
    std::optional<double> mexico;   // es_MX: "." decimal, "," groups
};

const std::nullopt_t no = std::nullopt;

const TypedNumber kTexts[] = {
    // Thousands and decimals as each country writes them.
    {"1.500", 1500, 1.5},
    {"1.500,00", 1500, no},
    {"1.500,5", 1500.5, no},
    {"1,500", 1.5, 1500},
    {"1,500.00", no, 1500},
    {"12.345.678,90", 12345678.9, no},
    {"12,345,678.90", no, 12345678.9},
    {"1.000.000", 1000000, no},
    {"-1.500", -1500, -1.5},
    {"+1.500", 1500, 1.5},
    // The other mark with one or two digits: the keypad's decimal point.
    {"1.5", 1.5, 1.5},
    {"1.50", 1.5, 1.5},
    {"99.75", 99.75, 99.75},
    {"1,5", 1.5, 1.5},
    {"1,50", 1.5, 1.5},
    {"-0.5", -0.5, -0.5},
    {".5", 0.5, 0.5},
    {",5", 0.5, 0.5},
    // Plain digits, blanks around, a decimal mark without decimals.
    {"1500", 1500, 1500},
    {" 1500 ", 1500, 1500},
    {"\t007\t", 7, 7},
    {"0", 0, 0},
    {"1500,", 1500, no},
    {"1500.", no, 1500},
    {"-12,5", -12.5, -12.5},
    {"99999999999", 99999999999.0, 99999999999.0},
    // A mark after a lone zero is the decimal point, whatever digits follow.
    {"0.500", 0.5, 0.5},
    {"0,500", 0.5, 0.5},
    {"-0.500", -0.5, -0.5},
    {"0.5000", 0.5, 0.5},
    {"0.500.000", no, no},
    // No numbers.
    {"", no, no},
    {"   ", no, no},
    {"1.2.3", no, no},
    {"1,2,3", no, no},
    {"1.5000", no, 1.5},
    {"1,5000", 1.5, no},
    {"1.500.0", no, no},
    {"1500.000", no, 1500},
    {"1.50.000", no, no},
    {"1.500,5.5", no, no},
    {"12.34,5", no, no},
    {".", no, no},
    {",", no, no},
    {"-", no, no},
    {"--5", no, no},
    {"+-5", no, no},
    {"- 5", no, no},
    {"1 500", no, no},
    {"1e3", no, no},
    {"1E3", no, no},
    {"0x10", no, no},
    {"abc", no, no},
    {"12a", no, no},
    {"inf", no, no},
    {"nan", no, no},
    {"\xef\xbc\x91\xef\xbc\x92", no, no},   // full-width digits
    {"5%", no, no},
    {"$5", no, no},
};

TEST(TypedNumbers, ReadWithTheProgramsLocale)
{
    for (const bool spain : {true, false}) {
        const LocaleGuard locale(spain ? commaLocale() : pointLocale());
        for (const TypedNumber &t : kTexts) {
            const std::optional<double> expected = spain ? t.spain : t.mexico;
            const std::optional<double> read = ui::readNumber(QString::fromUtf8(t.text));
            EXPECT_EQ(read.has_value(), expected.has_value())
                << '"' << t.text << '"' << (spain ? " es_ES" : " es_MX") << " read "
                << (read ? *read : 0.0);
            if (read && expected) {
                EXPECT_DOUBLE_EQ(*read, *expected) << '"' << t.text << '"' << (spain ? " es_ES" : " es_MX");
            }
        }
    }
}

TEST(TypedNumbers, AnAmountShownReadsBackAsItself)
{
    // What the program shows the user can be typed back as it stands.
    for (const bool spain : {true, false}) {
        const LocaleGuard locale(spain ? commaLocale() : pointLocale());
        for (const double amount : {0.0, 1.5, -150.0, 1500.0, 1234567.89, 12345678.9}) {
            for (const char *pattern : {"0.00", "#,##0.00", "0.##"}) {
                const QString shown = ui::formatNumber(amount, QString::fromLatin1(pattern));
                const std::optional<double> read = ui::readNumber(shown);
                ASSERT_TRUE(read.has_value()) << shown.toStdString();
                EXPECT_DOUBLE_EQ(*read, amount) << shown.toStdString();
            }
            const std::optional<double> plain = ui::readNumber(ui::plainNumber(amount));
            ASSERT_TRUE(plain.has_value());
            EXPECT_DOUBLE_EQ(*plain, amount);
        }
    }
}

} // namespace
