// The newly shipped file of the newer layout (BASEN.MDB) that the generator
// writes on request, and that the migration tests start from.
#include "database/makedb.h"
#include "database/shipped_tables.h"
#include "database/upgrade.h"
#include "platform/db/database.h"
#include "support/fixtures_database.h"
#include "support/tempdir.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

const QString kShippedKey = QStringLiteral("abc");

// Turns each field into one line of text, so that a failed comparison prints the differing
// columns. The list keeps its order, so a column in another position also counts as a difference.
QStringList describe(const QList<db::Field> &fields)
{
    QStringList out;
    for (const db::Field &f : fields)
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(f.name)
                   .arg(int(f.type))
                   .arg(f.size)
                   .arg(f.defaultValue.toString())
                   .arg(f.required);
    return out;
}

QStringList describe(const QList<db::Index> &indexes)
{
    QStringList out;
    // A unique index "x" on fields a and b becomes "x (a,b) 1"; the order of the fields within the
    // index is kept.
    for (const db::Index &i : indexes)
        out << QStringLiteral("%1 (%2) %3").arg(i.name, i.fields.join(QLatin1Char(','))).arg(i.unique);
    // Sorted because the order in which the database lists its indexes does not matter here.
    out.sort();
    return out;
}

// The fourteen tables: the shipped twelve with the users as "usuarios", and
// pagos and Tabla1 exactly as the version-2.0.0 upgrade makes them; no row
// but the file's own account.
void expectNewLayout(db::Database &d)
{
    QStringList expected;
    for (const db::TableDef &t : datamodel::shippedTables())
        expected << t.name;
    expected << QStringLiteral("pagos") << QStringLiteral("Tabla1");
    // Both name lists are sorted before they are compared, so creation order is ignored, but a
    // missing or an extra table still fails.
    expected.sort();
    QStringList tables = d.tables();
    tables.sort();
    EXPECT_EQ(tables, expected);
    for (const db::TableDef &t : {datamodel::pagos(), datamodel::tabla1()}) {
        // Names the table in any failure below, as both passes run the same checks.
        SCOPED_TRACE(qPrintable(t.name));
        EXPECT_EQ(describe(d.fields(t.name)), describe(t.fields));
        EXPECT_EQ(describe(d.indexes(t.name)), describe(t.indexes));
    }
    EXPECT_EQ(d.fields(QStringLiteral("bascur")).first().type, db::FieldType::Long);
    for (const QString &t : expected) {
        // This table holds the account, which each test checks after this call.
        if (t == QLatin1String("usuarios"))
            continue;
        EXPECT_EQ(d.scalar(QStringLiteral("select count(*) from %1").arg(db::quoteIdentifier(t))).toInt(), 0)
            << qPrintable(t);
    }
}

TEST(NewLayoutFile, HoldsTheFourteenTablesAndOpensOnlyWithTheOlderPassword)
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("BASEN.MDB"));
    fixtures::createNewLayoutFile(path, kShippedKey);
    EXPECT_THROW(db::Database::open(path, QStringLiteral("otra")), db::Error);
    auto d = db::Database::open(path, kShippedKey);
    expectNewLayout(*d);
    // group_concat joins the names of all rows, so a second account would show up in the result.
    EXPECT_EQ(d->scalar(QStringLiteral("select group_concat(usuario) from usuarios")).toString(),
              QString::fromLatin1(fixtures::kNewLayoutAccount));
}

TEST(NewLayoutFile, WrittenByTheProgramWithTheBasenOption)
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("BASEN.MDB"));
    QProcess process;
    process.start(QStringLiteral(FILIAL_BINARY_DIR "/filial-makedb"),
                  {QStringLiteral("--basen"), path});
    // The first line has to match kShippedKey, with which the file is opened below.
    process.write("abc\nADMIN 123 1\n");
    // Ends the program's standard input, so a read past the two lines sees end of file instead of
    // waiting.
    process.closeWriteChannel();
    // False after 30 seconds or if the program did not start; the test then stops before it looks
    // at the exit code.
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    auto d = db::Database::open(path, kShippedKey);
    expectNewLayout(*d);
    EXPECT_EQ(d->scalar(QStringLiteral("select usuario from usuarios")).toString(), QStringLiteral("ADMIN"));
}

} // namespace
