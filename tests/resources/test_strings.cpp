/*
 * Checks the numbered text table from three sides: the parser on small inputs built here, the
 * loaded program table against known texts, and the source files, whose calls to res with a
 * literal number must find that number in the table. The parser takes bytes and reports through an
 * error string, whereas numbers, has and res are asked without any table being passed in. The last
 * test covers the opposite case, a number the table lacks.
 */
#include "resources/strings.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <set>

namespace {

TEST(StringTable, ParsesNumberTabTextLines)
{
    // Only the first TAB of a line separates, so 401 keeps its second one. The carriage return
    // after 102 goes but the space before it stays, and the last line needs no newline.
    const QByteArray content = "# comment line\n"
                               "101\tConsulta de Cursos\n"
                               "\n"
                               "102\tCantidad de cursos listados: \r\n"
                               "254\t TODAS\n"
                               "381\tHorarios\\Días\n"
                               "400\t\n"
                               "401\ta\tb";
    QString error;
    const QMap<int, QString> table = strings::parse(content, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    const QMap<int, QString> expected = {
        {101, "Consulta de Cursos"},
        {102, "Cantidad de cursos listados: "},
        {254, " TODAS"},
        {381, QString::fromUtf8("Horarios\\Días")},
        {400, ""},
        {401, "a\tb"},
    };
    EXPECT_EQ(table, expected);
}

TEST(StringTable, RefusesMalformedLines)
{
    const struct
    {
        QByteArray content;
        const char *line;
    } cases[] = {
        {"101\tA\n102 B\n", "line 2"},       // no TAB
        {"101\tA\nabc\tB\n", "line 2"},      // no number
        {"\tA\n", "line 1"},
        {"102\tA\n101\tB\n", "line 2"},      // out of order
        {"101\tA\n101\tB\n", "line 2"},      // twice
        {"101\t\xff\n", "line 1"},           // not UTF-8
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        QString error;
        // One bad line discards the whole table: in the first case 101 is well formed, yet the
        // result must be empty.
        EXPECT_TRUE(strings::parse(c.content, &error).isEmpty());
        EXPECT_TRUE(error.startsWith(QLatin1String(c.line))) << error.toStdString();
    }
}

TEST(StringTable, TheProgramTableLoadsWithTextsExactlyAsGiven)
{
    const QList<int> numbers = strings::numbers();
    // An assertion that stops the test, because first() and last() must not be called on an empty
    // list.
    ASSERT_FALSE(numbers.isEmpty());
    EXPECT_GE(numbers.first(), 101);
    EXPECT_LE(numbers.last(), 675);
    EXPECT_EQ(res(469), QString::fromUtf8("Debe instalar la habilitación de central primeramente."));
    EXPECT_EQ(res(102), QStringLiteral("Cantidad de cursos listados: "));
    EXPECT_EQ(res(254), QStringLiteral(" TODAS"));
    EXPECT_EQ(res(247), QString::fromUtf8("Confirmacón de ontraseña"));
    EXPECT_EQ(res(563), QString(196, QLatin1Char('.')));
    EXPECT_TRUE(strings::has(101));
    EXPECT_FALSE(strings::has(100));
}

TEST(StringTable, EveryNumberUsedInTheSourcesIsInTheTable)
{
    // Calls written as res(<number>) anywhere in the program or its tests.
    static const QRegularExpression call(QStringLiteral("\\bres\\(\\s*(\\d+)\\s*\\)"));
    // A source folder missing from this list is not scanned, so add new ones here.
    const QStringList folders = {"platform", "shell", "database", "students", "courses", "attendance",
                                 "prospects", "exchange", "lists", "printing", "resources", "tests"};
    std::set<int> used;
    int filesScanned = 0;
    for (const QString &folder : folders) {
        QDirIterator it(QStringLiteral(FILIAL_SOURCE_DIR "/") + folder, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            ++filesScanned;
            const QString text = QString::fromUtf8(file.readAll());
            // The scan is plain text matching, so a call inside a comment counts too, while a call
            // with a variable does not match.
            for (auto match = call.globalMatch(text); match.hasNext();) {
                const int n = match.next().captured(1).toInt();
                used.insert(n);
                EXPECT_TRUE(strings::has(n)) << "res(" << n << ") in " << file.fileName().toStdString();
            }
        }
    }
    // A wrong folder path yields no files and no error; without this check the test could pass
    // having read nothing.
    EXPECT_GT(filesScanned, 0);
    EXPECT_TRUE(used.count(469));  // this test's own use above is found
}

TEST(StringTableDeathTest, AMissingNumberIsAProgrammingError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Held in a variable because the scan above would take a literal 100 for a used number and
    // fail.
    const int missing = 100;  // never a text number
    // With NDEBUG defined this macro just runs the statement and expects no death.
    EXPECT_DEBUG_DEATH(res(missing), "not in the string table");
}

} // namespace
