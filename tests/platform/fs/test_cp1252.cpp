#include "platform/fs/cp1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1252, EncodesTheCodePageCharacters)
{
    const struct
    {
        const char *utf8;
        QByteArray bytes;
    } cases[] = {
        {"", QByteArray()},
        {"ABC 123", QByteArray("ABC 123")},
        {"ÑANDÚ", QByteArray("\xD1" "AND\xDA")},
        {"año", QByteArray("a\xF1o")},
        {"€", QByteArray("\x80")},
        {"¥", QByteArray("\xA5")},
        {"Ÿ", QByteArray("\x9F")},
        {"“»", QByteArray("\x93\xBB")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(cp1252::encode(QString::fromUtf8(c.utf8)), c.bytes);
        EXPECT_EQ(cp1252::decode(c.bytes), QString::fromUtf8(c.utf8));
        EXPECT_TRUE(cp1252::canEncode(QString::fromUtf8(c.utf8)));
    }
}

TEST(Cp1252, EveryByteDecodesAndEncodesBack)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    const QString text = cp1252::decode(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(cp1252::encode(text), all);
}

TEST(Cp1252, StartCheckTellsTheCodePageFromAMissingOrOtherConverter)
{
    EXPECT_TRUE(cp1252::converterWorks());
    const struct
    {
        const char *name;
        bool works;
    } cases[] = {
        {"windows-1252", true},
        {"ISO-8859-1", false},    // the same but for 0x80..0x9F
        {"ISO-8859-15", false},   // the euro at 0xA4
        {"UTF-8", false},
        {"no-such-code-page", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cp1252::converterWorks(c.name), c.works);
    }
    EXPECT_TRUE(cp1252::missingConverterMessage().contains(QStringLiteral("Windows-1252")));
}

TEST(Cp1252, RefusesACharacterItCannotHoldAndNamesIt)
{
    const struct
    {
        const char *utf8;
        const char *character;
        qsizetype position;
        const char *codePoint;
    } cases[] = {
        {"Año 中", "中", 4, "U+4E2D"},
        {"\xC2\x80", "\xC2\x80", 0, "U+0080"},  // a C1 control the code page has no byte for
        {"ok 😀 x", "😀", 3, "U+1F600"},
        {"Ł", "Ł", 0, "U+0141"},
        {"ab\xEF\xBF\xBD", "\xEF\xBF\xBD", 2, "U+FFFD"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.utf8);
        const QString text = QString::fromUtf8(c.utf8);
        EXPECT_FALSE(cp1252::canEncode(text));
        try {
            cp1252::encode(text);
            FAIL() << "encoded a character the code page does not hold";
        } catch (const cp1252::EncodingError &error) {
            EXPECT_EQ(error.character(), QString::fromUtf8(c.character));
            EXPECT_EQ(error.position(), c.position);
            EXPECT_EQ(error.codePoint(), QLatin1String(c.codePoint));
            EXPECT_NE(std::string(error.what()).find(c.codePoint), std::string::npos);
        }
        EXPECT_THROW(cp1252::field(text, 40), cp1252::EncodingError);
    }
}

TEST(Cp1252, FieldsArePaddedAndCutByBytes)
{
    const struct
    {
        const char *utf8;
        qsizetype width;
        QByteArray bytes;
    } cases[] = {
        {"PEREZ", 8, QByteArray("PEREZ   ")},
        {"MUÑOZ", 5, QByteArray("MU\xD1OZ")},
        {"MUÑOZ", 3, QByteArray("MU\xD1")},
        {"", 3, QByteArray("   ")},
        {" A ", 4, QByteArray(" A  ")},  // blanks kept as they are
        {"ABC", 0, QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(cp1252::field(QString::fromUtf8(c.utf8), c.width), c.bytes);
    }
    EXPECT_EQ(cp1252::fitField("12345", 3), "123");
    EXPECT_EQ(cp1252::fitField("1", 3), "1  ");
}

TEST(Cp1252, LinesEndWithCrLf)
{
    EXPECT_EQ(cp1252::joinLines({}), QByteArray());
    EXPECT_EQ(cp1252::joinLines({"A", "", "B  "}), QByteArray("A\r\n\r\nB  \r\n"));
}

// A file that holds a CR LF anywhere ends its lines there, however many lone
// CRs and LFs its fields hold; any other ends them the way its first line
// ends. The other line-end characters are part of the line.
TEST(Cp1252, LinesAreSplitAtTheLineEndOfTheFile)
{
    const struct
    {
        QByteArray content;
        QList<QByteArray> lines;
    } cases[] = {
        {"", {}},
        {"A", {"A"}},   // no line end at all: one line
        {"A\r\nB\r\n", {"A", "B"}},
        {"A\r\nB", {"A", "B"}},
        {"A\rB\r", {"A", "B"}},
        {"A\r\n\r\nB  \r\n", {"A", "", "B  "}},
        {"A\nB\nC\n", {"A", "B", "C"}},
        {"\r\n", {""}},
        {"\n", {""}},
        {"\r", {""}},
        // CR LF: a lone LF or CR is part of its line, wherever it lies.
        {"A\nB\r\nC\r\n", {"A\nB", "C"}},
        {"A\r\nB\nC\r\nD", {"A", "B\nC", "D"}},
        {"\nA\r\nB\r\n", {"\nA", "B"}},
        {"A\rB\r\nC\r\n", {"A\rB", "C"}},
        {"A\r\r\nB\r\n", {"A\r", "B"}},
        {"A\r\n\nB\r\n", {"A", "\nB"}},
        {"A\r\nB\r", {"A", "B\r"}},
        {"A\nB\r\n", {"A\nB"}},
        // ... however many more of them than line ends: a field typed over
        // several lines.
        {"A\nB\nC\nD\nE\r\nF\r\n", {"A\nB\nC\nD\nE", "F"}},
        {"A\r\nB\rC\rD\rE\rF\r\nG", {"A", "B\rC\rD\rE\rF", "G"}},
        {"A\n\n\n\n\n\nB\r\n", {"A\n\n\n\n\n\nB"}},
        {"A\r\nB\nC\n", {"A", "B\nC\n"}},
        {"A\r\nB\rC\r", {"A", "B\rC\r"}},
        // A lone CR: a lone LF after the first line's end is part of its line.
        {"A\rB\nC\rD", {"A", "B\nC", "D"}},
        {"A\rB\n\n\nC\rD\r", {"A", "B\n\n\nC", "D"}},
        {"A\rB\n", {"A", "B\n"}},
        // A lone LF: a lone CR after the first line's end is part of its line.
        {"A\nB\rC\nD", {"A", "B\rC", "D"}},
        {"A\n\rB\n", {"A", "\rB"}},
        {"A\nB\r\r\rC\nD\n", {"A", "B\r\r\rC", "D"}},
        {"A\nB\r", {"A", "B\r"}},
        {"A\nB\rC", {"A", "B\rC"}},
        // A last line of nothing but CRs and LFs that do not end the file's
        // lines: the file's empty last line, no line.
        {"A\r\nB\r\n\n", {"A", "B"}},
        {"A\r\nB\r\n\r", {"A", "B"}},
        {"A\r\nB\r\n\r\n\n", {"A", "B", ""}},
        {"A\nB\n\r", {"A", "B"}},
        {"A\rB\r\n", {"A\rB"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        EXPECT_EQ(cp1252::splitLines(c.content), c.lines);
        EXPECT_EQ(cp1252::countLines(c.content), c.lines.size());
    }
}

} // namespace
