// The rules of user management without the window.
#include "shell/fseg_rules.h"
#include "program/password.h"

#include <gtest/gtest.h>

using namespace fseg_rules;

// Calls the functions of fseg_rules directly with tables and ranges of inputs, so the decisions
// behind the window can be tried without a database or a login. They cover which passwords are
// accepted, which names are refused, which levels are offered, who may modify whom, and the
// passage of a password to its stored number and back.
TEST(FsegRules, ValidPasswordIsOneToThreeDigitsBlanksAroundIgnored)
{
    struct Case { const char *text; bool valid; };
    // Signs are refused although "+1" and "-1" convert to integers, and the limit counts digits
    // and not value, so "1234" fails while "007" passes.
    const Case cases[] = {
        {"0", true}, {"7", true}, {"45", true}, {"007", true}, {"999", true}, {" 5 ", true},
        {"", false}, {"   ", false}, {"1234", false}, {"a", false}, {"1a", false},
        {"-1", false}, {"+1", false}, {"1.5", false}, {"1 2", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isValidPassword(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(FsegRules, ReservedNamesAreQxAndThoseBeginningLikeTheMarker)
{
    struct Case { const char *name; bool reserved; };
    // QX has to match as a whole, but the marker by its first four characters: "ZUL0" is enough,
    // while "ZUL1" and "ZULEMA" differ at the fourth.
    const Case cases[] = {
        {"QX", true}, {"qx", true}, {" Qx ", true}, {"ZUL001", true}, {"zul001", true},
        {"ZUL0", true}, {" zul099 ", true},
        {"QXA", false}, {"AQX", false}, {"ZUL", false}, {"ZUL1", false}, {"ZULEMA", false}, {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isReservedName(QString::fromLatin1(c.name)), c.reserved) << c.name;
}

TEST(FsegRules, LevelsOfferedFromTheUsersOwnToThree)
{
    EXPECT_EQ(offeredLevels(1), QStringList({"1", "2", "3"}));
    EXPECT_EQ(offeredLevels(2), QStringList({"2", "3"}));
    EXPECT_EQ(offeredLevels(3), QStringList({"3"}));
}

TEST(FsegRules, WhoMayModifyWhat)
{
    struct Case { const char *user; int level; const char *chosen; int chosenLevel; bool modify; bool password; };
    // The user's name comes padded with blanks to ten characters and the chosen one does not, so
    // comparing them untrimmed would miss one's own account.
    const Case cases[] = {
        {"PEDRO     ", 2, "PEDRO", 2, true, true},     // his own account
        {"PEDRO     ", 2, "pedro ", 2, true, true},    // names compare without case and blanks
        {"PEDRO     ", 2, "MARTA", 2, false, false},   // another account of his level
        {"PEDRO     ", 2, "ANA", 3, true, false},      // a lower level: level and state only
        {"ANA       ", 3, "LUIS", 3, false, false},
        {"JEFE      ", 1, "PEDRO", 2, true, false},
        {"QX        ", 1, "JEFE", 1, true, true},      // the privileged account: any, with password
        {"QX        ", 1, "ANA", 3, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.user) + " -> " + c.chosen);
        EXPECT_EQ(mayModify(QString::fromLatin1(c.user), c.level, QString::fromLatin1(c.chosen), c.chosenLevel),
                  c.modify);
        EXPECT_EQ(mayChangePassword(QString::fromLatin1(c.user), QString::fromLatin1(c.chosen)), c.password);
    }
}

TEST(FsegRules, PasswordsGoThroughTheEncodingAndComeBackWithoutLeadingZeros)
{
    EXPECT_EQ(storedPassword(QStringLiteral(" 45 ")), codificaClave(QStringLiteral("45")).toInt());
    EXPECT_EQ(storedPassword(QStringLiteral("007")), storedPassword(QStringLiteral("7")));
    // Running through all 1000 passwords also shows that no two share a code, since a shared one
    // could decode to only one of them.
    for (int password = 0; password <= 999; ++password)
        ASSERT_EQ(shownPassword(storedPassword(QString::number(password))), QString::number(password));
}
