// The reader frame's field kinds: text cut by bytes (short lines, blanks,
// "¥" to "Ñ"), whole numbers by their strict grammar and range, dates and
// amounts.
#include "exchange/lectura.h"
#include "support/param_name.h"

#include <QLocale>
#include <gtest/gtest.h>

using lectura::Entero;
using lectura::Linea;
using lectura::OrdenFecha;
using lectura::RegistroMalo;
using lectura::Signo;

namespace {

// A line of Windows-1252 bytes written as Latin-1 text ("¥" is byte A5,
// the same in both).
Linea linea(const char *latin1)
{
    // The source literal is UTF-8, where "¥" takes two bytes; going through QString to Latin-1
    // leaves one byte per character, so positions in the cases count characters. Only characters
    // that Latin-1 has can pass through here.
    return Linea(QString::fromUtf8(latin1).toLatin1());
}

} // namespace

// ---- text

struct TextCase
{
    std::string name;
    const char *line;
    // Positions count from 1, as in the file layouts: in "ab  cd  ef" position 3 with width 6
    // covers bytes 3 to 8, "  cd  ".
    int position;
    int width;
    enum Kind { AsCut, Trimmed, Upper } kind;
    // When true, conEnie is applied to the text already cut; the cut alone leaves "¥" as it is.
    bool enie;
    const char *expected;   // UTF-8
};

class TextFields : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(TextFields, CutAndConverted)
{
    const TextCase &c = GetParam();
    const Linea l = linea(c.line);
    // The three kinds take the same position and width and differ only in what is done to the cut
    // text, so one case table serves all three methods.
    QString v = c.kind == TextCase::AsCut ? l.texto(c.position, c.width)
                : c.kind == TextCase::Trimmed ? l.recortado(c.position, c.width)
                                              : l.mayusculas(c.position, c.width);
    if (c.enie)
        v = lectura::conEnie(v);
    EXPECT_EQ(v, QString::fromUtf8(c.expected));
}

// A cut that meets the end of the line gives what is there, without padding or error: position 4,
// width 10 of "abcdef" is "def", and position 5 of "abc" is empty. In the last case five accented
// letters fill positions 1 to 5, so "12" is found at 6; counted in UTF-8 bytes it would begin at
// 11.
const TextCase kTextCases[] = {
    {"as_cut_keeps_blanks", "ab  cd  ef", 3, 6, TextCase::AsCut, false, "  cd  "},
    {"trimmed", "ab  cd  ef", 3, 6, TextCase::Trimmed, false, "cd"},
    {"all_blanks_trimmed_is_empty", "ab      ef", 3, 6, TextCase::Trimmed, false, ""},
    {"trim_keeps_inner_blanks", " a b ", 1, 5, TextCase::Trimmed, false, "a b"},
    {"runs_past_a_short_line", "abcdef", 4, 10, TextCase::AsCut, false, "def"},
    {"begins_past_the_end", "abc", 5, 3, TextCase::AsCut, false, ""},
    {"enie_replaced", "MU¥OZ", 1, 5, TextCase::Trimmed, true, "MUÑOZ"},
    {"enie_kept_where_not_marked", "MU¥OZ", 1, 5, TextCase::Trimmed, false, "MU¥OZ"},
    {"enie_after_trimming", " ¥AND¥  ", 1, 8, TextCase::Trimmed, true, "ÑANDÑ"},
    {"upper_case", "i", 1, 1, TextCase::Upper, false, "I"},
    {"upper_case_of_a_latin_letter", "ñ", 1, 1, TextCase::Upper, false, "Ñ"},
    {"one_byte_one_position", "áéíóú12", 6, 2, TextCase::AsCut, false, "12"},
};
INSTANTIATE_TEST_SUITE_P(Reader, TextFields, ::testing::ValuesIn(kTextCases), ParamName{});

// Bytes with no Latin-1 meaning are the code page's characters: the euro and
// the typographic quotes of the head office's texts.
TEST(TextFields, WindowsCodePageCharacters)
{
    // The bytes are given directly because the helper goes through Latin-1, which has neither the
    // euro nor these quotes. The 5 counts bytes: 80, a blank, 93, "x" and 94.
    const Linea l(QByteArray("\x80 \x93x\x94", 5));
    EXPECT_EQ(l.texto(1, 5), QStringLiteral("\u20AC \u201Cx\u201D"));
}

// ---- whole numbers

struct NumberCase
{
    std::string name;
    const char *field;
    Entero type;
    Signo sign;
    // An empty optional means RegistroMalo is expected, which keeps a rejected field apart from
    // one that holds the number 0.
    std::optional<qint32> expected;   // none: bad record
};

class WholeNumbers : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(WholeNumbers, ReadByTheGrammarAndTheRange)
{
    const NumberCase &c = GetParam();
    // Two filler bytes push the field to position 3, so a reader that ignored its position would
    // meet "xx" and fail every case that expects a number.
    const Linea l(QByteArray("xx") + QByteArray(c.field));
    const int width = int(qstrlen(c.field));
    if (c.expected)
        EXPECT_EQ(l.entero(3, width, c.type, c.sign), *c.expected);
    else
        EXPECT_THROW(l.entero(3, width, c.type, c.sign), RegistroMalo);
}

// Blanks may stand around the digits but not between them, and an all-blank field is a bad record,
// not zero. The tops are 255 for Byte, 32767 for Corto and 2147483647 for Largo; one more than the
// Corto top, 32768, already throws. With Signo::No even "+12" is refused, and with Signo::Si a
// sign still needs digits after it. Byte B9 is a character whose Unicode digit value is 1, yet
// only ASCII digits may count.
const NumberCase kNumberCases[] = {
    {"blanks_before", "  7", Entero::Byte, Signo::No, 7},
    {"blanks_after", "7  ", Entero::Byte, Signo::No, 7},
    {"leading_zeros", "000345", Entero::Largo, Signo::No, 345},
    {"blank", "   ", Entero::Byte, Signo::No, std::nullopt},
    {"byte_out_of_range", "300", Entero::Byte, Signo::No, std::nullopt},
    {"byte_top", "255", Entero::Byte, Signo::No, 255},
    {"short_top", "32767", Entero::Corto, Signo::No, 32767},
    {"short_out_of_range", "32768", Entero::Corto, Signo::No, std::nullopt},
    {"long_out_of_range", "9999999999", Entero::Largo, Signo::No, std::nullopt},
    {"long_top", "2147483647", Entero::Largo, Signo::No, 2147483647},
    {"letter", "1a3", Entero::Corto, Signo::No, std::nullopt},
    {"blank_between_digits", "1 3", Entero::Corto, Signo::No, std::nullopt},
    {"sign_where_none", "-12", Entero::Corto, Signo::No, std::nullopt},
    {"plus_where_none", "+12", Entero::Corto, Signo::No, std::nullopt},
    {"sign_where_allowed", " -12", Entero::Corto, Signo::Si, -12},
    {"sign_alone", "  -", Entero::Corto, Signo::Si, std::nullopt},
    {"decimal_point", "1.5", Entero::Corto, Signo::No, std::nullopt},
    {"non_ascii_digit", "\xB9", Entero::Byte, Signo::No, std::nullopt},   // superscript one
};
INSTANTIATE_TEST_SUITE_P(Reader, WholeNumbers, ::testing::ValuesIn(kNumberCases), ParamName{});

TEST(WholeNumbers, AFieldPastTheEndOfAShortLineIsBlank)
{
    // Position 3 of "12" has no bytes at all, so the field is treated like a blank one and throws.
    // In "1234" two of the three bytes exist, and "34" is read as if a blank followed it.
    EXPECT_THROW(Linea("12").entero(3, 3, Entero::Corto), RegistroMalo);
    EXPECT_EQ(Linea("1234").entero(3, 3, Entero::Corto), 34);
}

// ---- dates

struct DateCase
{
    std::string name;
    const char *field;
    OrdenFecha order;
    // A null QDate in a case stands for an invalid QVariant as the result, not for a variant that
    // holds a null date.
    QDate expected;   // null: stored as Null
};

class Dates : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(Dates, CalendarDateOrNull)
{
    const DateCase &c = GetParam();
    // No width is passed: the order alone fixes how the eight bytes from position 1 are split,
    // 4-2-2 for AnioMesDia and 2-2-4 for DiaMesAnio.
    const QVariant v = Linea(QByteArray(c.field)).fecha(1, c.order);
    if (c.expected.isNull())
        EXPECT_FALSE(v.isValid());
    else
        EXPECT_EQ(v.toDate(), c.expected);
}

// Unlike a bad number, a bad date doesn't throw; the value becomes Null and the rest of the record
// can still be used. "2005 3 9" splits into "2005", " 3" and " 9", each trimmed before it is read.
// "200503" ends before the day, and 31042004 fails because April has 30 days.
const DateCase kDateCases[] = {
    {"leap_day", "20040229", OrdenFecha::AnioMesDia, QDate(2004, 2, 29)},
    {"no_leap_day", "20030229", OrdenFecha::AnioMesDia, QDate()},
    {"eight_zeros", "00000000", OrdenFecha::AnioMesDia, QDate()},
    {"eight_blanks", "        ", OrdenFecha::AnioMesDia, QDate()},
    {"parts_trimmed", "2005 3 9", OrdenFecha::AnioMesDia, QDate(2005, 3, 9)},
    {"month_13", "20051301", OrdenFecha::AnioMesDia, QDate()},
    {"letters", "2005ab01", OrdenFecha::AnioMesDia, QDate()},
    {"short_line", "200503", OrdenFecha::AnioMesDia, QDate()},
    {"day_first", "29022004", OrdenFecha::DiaMesAnio, QDate(2004, 2, 29)},
    {"day_first_invalid", "31042004", OrdenFecha::DiaMesAnio, QDate()},
};
INSTANTIATE_TEST_SUITE_P(Reader, Dates, ::testing::ValuesIn(kDateCases), ParamName{});

// ---- amounts

struct AmountCase
{
    std::string name;
    const char *field;   // whole part of 7 and 2 of hundredths
    Signo sign;
    std::optional<double> expected;
};

class Amounts : public ::testing::TestWithParam<AmountCase>
{
};

TEST_P(Amounts, BuiltFromTheDigits)
{
    const AmountCase &c = GetParam();
    const Linea l{QByteArray(c.field)};
    // The 7 is the width of the whole part only; importe takes the two hundredths from the bytes
    // right after it, positions 8 and 9.
    if (c.expected)
        EXPECT_DOUBLE_EQ(l.importe(1, 7, c.sign), *c.expected);
    else
        EXPECT_THROW(l.importe(1, 7, c.sign), RegistroMalo);
}

// "000150050" splits into 0001500 and 50, which gives 1500.50. A minus sign takes one of the seven
// whole positions and covers the hundredths too: "-001500" and "50" give -1500.50, not -1499.50.
// Both parts must hold digits, so blank hundredths or a line that stops after seven bytes are bad
// records, never taken as 00.
const AmountCase kAmountCases[] = {
    {"whole_and_hundredths", "000150050", Signo::No, 1500.50},
    {"leading_blanks", "   150050", Signo::No, 1500.50},
    {"zero", "000000000", Signo::No, 0.0},
    {"negative_where_allowed", "-00150050", Signo::Si, -1500.50},
    {"sign_where_none", "-00150050", Signo::No, std::nullopt},
    {"blank", "         ", Signo::No, std::nullopt},
    {"blank_hundredths", "0001500  ", Signo::No, std::nullopt},
    {"letter", "00015x050", Signo::No, std::nullopt},
    {"separator_inside", "0001,5050", Signo::No, std::nullopt},
    {"short_line", "0001500", Signo::No, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Reader, Amounts, ::testing::ValuesIn(kAmountCases), ParamName{});

// The system's decimal separator plays no part.
TEST(Amounts, TheSameUnderEitherDecimalSeparator)
{
    // A default-constructed QLocale is a copy of the current default. That default belongs to the
    // whole process, so it is put back at the end, or later tests would run under the last
    // language of the loop.
    const QLocale before;
    // Spanish writes a decimal comma and English a point, so an amount parsed as localized text
    // would fail under one of the two.
    for (QLocale::Language language : {QLocale::Spanish, QLocale::English}) {
        QLocale::setDefault(QLocale(language));
        EXPECT_DOUBLE_EQ(Linea(QByteArray("000150050")).importe(1, 7), 1500.50);
    }
    QLocale::setDefault(before);
}
