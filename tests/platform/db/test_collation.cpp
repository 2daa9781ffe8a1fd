// The Spanish NOCASE collation and like(), and that files stay readable by
// the standard sqlcipher shell.
#include "dbtest.h"
#include "platform/db/collation.h"

#include <QProcess>
#include <sqlite3.h>

using namespace dbtest;

namespace {

// Fixture for the tests that need a real database file: gtest builds a new one for each test, and
// with it a new temporary folder, so they can all use the same default file name. The CompareText
// test calls the comparison directly and does without it.
class CollationTest : public DbTest {};

// Only the sign of a comparison is checked, not its size: 5 becomes 1 and -37 becomes -1, so the
// table can hold plain -1, 0 and 1.
int sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

TEST(CompareText, SpanishOrderWithoutRegardToCase)
{
    struct Case { const char *a; const char *b; int expected; };
    // Accents are set aside on the first pass: ÁLVAREZ comes before ALVES because A precedes E at
    // the fourth letter, and the accent on the first is never weighed. Ü against u has no other
    // difference, so there the accent decides.
    const Case cases[] = {
        {"garcia", "GARCIA", 0},
        {"ñandú", "ÑANDÚ", 0},
        {"José", "JOSÉ", 0},
        {"ÁLVAREZ", "BAEZ", -1},
        {"ÁLVAREZ", "ALVES", -1},
        {"NUNEZ", "NUÑEZ", -1},
        {"NUÑEZ", "NUÑO", -1},
        {"NUÑEZ", "OBAL", -1},
        {"NUZ", "ÑA", -1},               // every N word before the Ñ words
        {"GARCIA", "GARCÍA", -1},        // equal but for the accent: plain first
        {"GARCÍA", "GARCIAS", -1},       // the accent only breaks ties
        {"Óscar", "OCHOA", 1},
        {"ÇA", "CB", -1},
        {"Ü", "u", 1},
        {"123", "ABC", -1},
        {"A B", "AB", -1},
        {"", "A", -1},
        {"AB", "A", 1},
        {"\xff\xfe", "\xff\xfe", 0},     // bytes that are no UTF-8 still compare
        {"Z", "\xe4\xb8\xad", -1},       // other scripts after the letters
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        // Lengths are in bytes, not letters: "ñandú" is passed as 7, since ñ and ú take two bytes
        // each in UTF-8.
        EXPECT_EQ(sign(db::detail::compareText(c.a, std::strlen(c.a), c.b, std::strlen(c.b))), c.expected);
        // Swapping the operands must flip the sign, and a tie must stay a tie. Sorting and index
        // lookups rely on this symmetry.
        EXPECT_EQ(sign(db::detail::compareText(c.b, std::strlen(c.b), c.a, std::strlen(c.a))), -c.expected);
    }
}

TEST_F(CollationTest, OrderByAndIndexesSortLikeSpanish)
{
    auto db = makeDb();
    db->execute("CREATE TABLE alumnos (apellido TEXT(20) COLLATE NOCASE)");
    // No two of these names compare equal, so the expected order is the only right one and owes
    // nothing to the order of insertion.
    const char *shuffled[] = {"ZAPATA", "ÑOQUI", "GARCÍA", "Óscar", "NUNEZ", "BAEZ", "OBAL", "garcia", "123",
                              "NUÑO", "ALVES", "ÁLVAREZ", "OCHOA", "GARCÍA LÓPEZ", "NUÑEZ"};
    for (const char *name : shuffled)
        db->execute("INSERT INTO alumnos VALUES (?)", {QString::fromUtf8(name)});
    const QString expected = QString::fromUtf8(
        "123,ÁLVAREZ,ALVES,BAEZ,garcia,GARCÍA,GARCÍA LÓPEZ,NUNEZ,NUÑEZ,NUÑO,ÑOQUI,OBAL,OCHOA,Óscar,ZAPATA");
    // The inner ORDER BY hands the rows to group_concat in sorted order, and it joins them with
    // commas.
    EXPECT_EQ(db->scalar("SELECT group_concat(apellido) FROM (SELECT apellido FROM alumnos ORDER BY apellido)")
                  .toString(),
              expected);
    // With the index in place the engine may walk it instead of sorting, and the same query must
    // still give the same list.
    db->createIndex("alumnos", {"apellido", {"apellido"}});
    EXPECT_EQ(db->scalar("SELECT group_concat(apellido) FROM (SELECT apellido FROM alumnos ORDER BY apellido)")
                  .toString(),
              expected);
    db::TableRecordset rs = db->table("alumnos");
    rs.setIndex("apellido");
    QStringList walked;
    for (; !rs.eof(); rs.moveNext())
        walked << rs.value(0).toString();
    EXPECT_EQ(walked.join(','), expected);
    EXPECT_EQ(db->integrityCheck(), "ok");

    struct Case { const char *a; const char *b; bool equal; };
    const Case equality[] = {
        {"garcia", "GARCIA", true}, {"ñandú", "ÑANDÚ", true}, {"NUNEZ", "NUÑEZ", false},
        {"GARCIA", "GARCÍA", false}, {"josé", "JOSÉ", true},
    };
    for (const Case &c : equality) {
        SCOPED_TRACE(c.a);
        // Bound values have no column to lend them a collation, so the statement names it. Written
        // after the second operand, it governs the whole comparison.
        EXPECT_EQ(db->scalar("SELECT ? = ? COLLATE NOCASE", {QString::fromUtf8(c.a), QString::fromUtf8(c.b)})
                      .toInt(),
                  c.equal ? 1 : 0);
    }
    // No COLLATE here: the column's own collation applies. Each search finds one row, garcia or
    // GARCÍA; if accents were ignored, both would count 2.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM alumnos WHERE apellido = ?", {"GARCIA"}).toInt(), 1);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM alumnos WHERE apellido = ?", {QString::fromUtf8("garcía")}).toInt(), 1);
}

TEST_F(CollationTest, LikeIgnoresCaseOfEveryLetter)
{
    auto db = makeDb();
    struct Case { const char *text; const char *pattern; const char *escape; QVariant expected; };
    // In "garc___" three marks face the two characters left in GARCÍA, though those are three
    // bytes. In "abcab" the first "ab" leaves text over, so % has to go on to the last one.
    const Case cases[] = {
        {"NUÑEZ", "%ñez", nullptr, 1},
        {"nuñez", "NUÑ%", nullptr, 1},
        {"ÁLVAREZ", "álv%", nullptr, 1},
        {"ALVAREZ", "ÁLV%", nullptr, 0},          // accents still count
        {"garcia", "GAR_IA", nullptr, 1},
        {"GARCÍA", "garc_a", nullptr, 1},         // _ is one character, not one byte
        {"GARCÍA", "garc___", nullptr, 0},
        {"ab", "%%%b", nullptr, 1},
        {"aXbXc", "a%b%c", nullptr, 1},
        {"abcab", "%ab", nullptr, 1},
        {"abca", "%ab", nullptr, 0},
        {"", "%", nullptr, 1},
        {"abc", "", nullptr, 0},
        {"50%OFF", "50!%%", "!", 1},
        {"50xOFF", "50!%%", "!", 0},
        {"a_b", "a!_b", "!", 1},
        {"axb", "a!_b", "!", 0},
        {"A!B", "a!!b", "!", 1},
        {"Ñ%", "ñÑ%", "Ñ", 1},                    // the escape is compared exactly, ñ is a letter
        {"ÑX", "ñÑ%", "Ñ", 0},
        {"abc", "abc!", "!", 0},                   // a pattern ending in the escape matches nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " LIKE " + c.pattern);
        const QVariantList args{QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)};
        // A null escape means the statement has no ESCAPE clause at all; otherwise the escape is
        // bound third, after text and pattern.
        const QVariant got = c.escape
            ? db->scalar("SELECT ? LIKE ? ESCAPE ?", args + QVariantList{QString::fromUtf8(c.escape)})
            : db->scalar("SELECT ? LIKE ?", args);
        EXPECT_EQ(got, c.expected);
    }
    // A null operand makes LIKE give null, not 0, and it is read back as an invalid QVariant.
    EXPECT_FALSE(db->scalar("SELECT ? LIKE 'a'", {QVariant()}).isValid());
    EXPECT_EQ(errorOf([&] { db->scalar("SELECT 'a' LIKE 'a' ESCAPE 'xy'"); }).message(),
              "ESCAPE expression must be a single character");
    // Over a column, with the pattern fixed for the whole scan.
    db->execute("INSERT INTO t VALUES (4, ?)", {QString::fromUtf8("Ñandú")});
    // toInt() gives 4 only when row 4 alone matches: a list such as "2,4" would convert to 0.
    EXPECT_EQ(db->scalar("SELECT group_concat(id) FROM t WHERE name LIKE ?", {QString::fromUtf8("%ÑA%")}).toInt(), 4);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t WHERE name LIKE '%S'").toInt(), 2);
}

TEST_F(CollationTest, FileStaysReadableInTheSqlcipherShell)
{
    {
        // The inner block destroys the Database before the shell opens the same file.
        auto db = db::Database::create(file(), "clave");
        db->createTable({"alumnos", {{"codalu", db::FieldType::Long, 0, 0}, {"apellido", db::FieldType::Text, 20}},
                         {{"PrimaryKey", {"codalu"}}, {"apellido", {"apellido"}}}});
        const char *names[] = {"NUÑEZ", "ÁLVAREZ", "garcia"};
        for (int i = 0; i < 3; ++i)
            db->execute("INSERT INTO alumnos VALUES (?, ?)", {i + 1, QString::fromUtf8(names[i])});
    }
    QProcess shell;
    shell.start("/usr/bin/sqlcipher", {file()});
    ASSERT_TRUE(shell.waitForStarted());
    // The key must come before the first read. Neither query compares apellido, because the shell
    // has SQLite's built-in NOCASE, which folds ASCII letters only and could order or find names
    // differently.
    shell.write("PRAGMA key = 'clave';\nSELECT count(*) FROM alumnos;\n"
                "SELECT apellido FROM alumnos WHERE codalu = 1;\n.quit\n");
    shell.closeWriteChannel();
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    // The output must be exactly these two lines; SkipEmptyParts drops the empty piece after the
    // last newline.
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              QStringList({"3", QString::fromUtf8("NUÑEZ")}));
}

} // namespace
