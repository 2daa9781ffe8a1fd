/*
 * Checks that codificaClave and decodificaClave undo each other over the whole range 0 to 999, in
 * both directions, and that no code is shared. The remaining tests fix how typed text is brought
 * to three characters before its digits are replaced, and what becomes of signs and letters.
 * Expected codes are mostly built from other calls to codificaClave, so the tests pin down
 * relations between codes and not the digit tables themselves.
 */
#include "program/password.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <set>

namespace {

// The code as a number, which loses leading zeros: "042" becomes 42. Decoding therefore has to
// restore the three digits by itself.
int stored(const QString &code)
{
    return code.toInt();
}

TEST(Password, EveryPasswordSurvivesTheRoundTrip)
{
    for (int password = 0; password <= 999; ++password) {
        const QString code = codificaClave(QString::number(password));
        ASSERT_EQ(code.size(), 3);
        EXPECT_EQ(decodificaClave(stored(code)).toInt(), password) << password;
        // The decoded text is always three digits wide here, so 7 comes back as "007".
        EXPECT_EQ(decodificaClave(stored(code)), QString::number(password).rightJustified(3, '0'));
    }
}

TEST(Password, EveryStoredCodeSurvivesTheRoundTrip)
{
    for (int code = 0; code <= 999; ++code) {
        const QString password = decodificaClave(code);
        ASSERT_EQ(password.size(), 3);
        EXPECT_EQ(stored(codificaClave(password)), code) << code;
        // As user management shows it: without leading zeros.
        EXPECT_EQ(stored(codificaClave(QString::number(password.toInt()))), code) << code;
    }
}

TEST(Password, NoTwoPasswordsShareACode)
{
    std::set<int> codes;
    int codesWithLeadingZero = 0;
    for (int password = 0; password <= 999; ++password) {
        const QString code = codificaClave(QString::number(password));
        codes.insert(stored(code));
        // Adds 1 or 0. Since the first digit is permuted, exactly one typed first digit turns into
        // '0', and 100 of the 1000 passwords begin with it.
        codesWithLeadingZero += code.startsWith('0');
    }
    EXPECT_EQ(codes.size(), 1000u);
    EXPECT_EQ(codesWithLeadingZero, 100);  // one password in ten is stored with fewer digits
}

TEST(Password, OneTwoOrThreeDigitTypingsGiveTheSameCode)
{
    const struct
    {
        QStringList typings;
    } cases[] = {
        {{"7", "07", "007", " 7 ", "+7", "7.0", "6.5", "7.4"}},
        {{"42", "042", "41.5", "042.49"}},
        {{"0", "00", "000", "0.4", "-0.4"}},
        {{"999", "999.2", "998.5"}},
    };
    for (const auto &c : cases) {
        const QString expected = codificaClave(c.typings.first());
        for (const QString &typing : c.typings)
            EXPECT_EQ(codificaClave(typing), expected) << typing.toStdString();
    }
}

TEST(Password, DigitsAreReplacedPositionByPosition)
{
    // The same digit in each position goes through that position's own table,
    // and each position depends on its own digit alone.
    const QString zeros = codificaClave("000");
    for (int position = 0; position < 3; ++position) {
        std::set<QChar> images;
        for (int digit = 0; digit <= 9; ++digit) {
            QString typed = "000";
            typed[position] = QChar('0' + digit);
            const QString code = codificaClave(typed);
            // Collects what this position turns each digit into; ten different results mean that
            // none is lost.
            images.insert(code[position]);
            for (int other = 0; other < 3; ++other) {
                if (other != position) {
                    EXPECT_EQ(code[other], zeros[other]);
                }
            }
        }
        EXPECT_EQ(images.size(), 10u);  // a permutation
    }
}

TEST(Password, SignsAndTextsThatAreNotNumbers)
{
    const QString zeros = codificaClave("000");
    const struct
    {
        const char *typed;
        QString code;
    } cases[] = {
        {"-5", QStringLiteral("-") + zeros.mid(1)},                         // "-005" cut to "-00"
        {"-123", QStringLiteral("-") + codificaClave("012").mid(1)},        // "-123" cut to "-12"
        {"abc", "abc"},
        {"x", "x  "},
        {"", "   "},
        {"1a", codificaClave("100").left(1) + "a "},
        {"1234", codificaClave("123")},                                   // cut to three characters
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(codificaClave(QString::fromUtf8(c.typed)), c.code);
    }
    EXPECT_TRUE(codificaClave("-5").startsWith('-'));
    // Holds only because the two digits after the sign are not both '0': "-00" would be read as 0
    // and the sign would be lost.
    EXPECT_LT(stored(codificaClave("-5")), 0);
    EXPECT_TRUE(decodificaClave(-5).startsWith('-'));
}

} // namespace
