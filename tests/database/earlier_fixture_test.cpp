// The test databases of earlier releases and the sample data set, which
// later tests (upgrade, migration, windows) build on.
#include "database/makedb.h"
#include "support/fixtures_database.h"
#include "platform/db/database.h"
#include "program/password.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace {

using fixtures::EarlierLayout;

// Shared by each file created here, so that a test can reopen one by its path with the same key.
const QString kKey = QStringLiteral("abc");

QStringList columnNames(db::Database &database, const QString &table)
{
    // Names keep the order in which fields() gives them, so comparing with a whole list also fixes
    // the position of each column.
    QStringList names;
    for (const db::Field &f : database.fields(table))
        names.append(f.name);
    return names;
}

db::FieldType typeOf(db::Database &database, const QString &table, const QString &column)
{
    for (const db::Field &f : database.fields(table))
        if (f.name == column)
            return f.type;
    // ADD_FAILURE does not leave the function, so a value must still be returned. Memo is a type
    // no test here expects, so the caller's comparison fails too.
    ADD_FAILURE() << "no column " << qPrintable(column);
    return db::FieldType::Memo;
}

int count(db::Database &database, const QString &sql)
{
    // Returns the first value as a number, whatever the query selects. Some tests use it to read a
    // stored number rather than to count rows. A null or non-numeric value comes out as 0.
    return database.scalar(sql).toInt();
}

TEST(EarlierFixture, Before200HasTheLayoutTheUpgradeAndMigrationStartFrom)
{
    TestDir dir;
    auto database = fixtures::createEarlierDatabase(dir.file(QStringLiteral("base1.mdb")), kKey,
                                                    EarlierLayout::Before200);
    EXPECT_EQ(typeOf(*database, QStringLiteral("bascur"), QStringLiteral("nrocur")),
              db::FieldType::Integer);
    EXPECT_TRUE(database->hasTable(QStringLiteral("usuarios")));
    EXPECT_FALSE(database->tables().contains(QStringLiteral("usuarios_1")));
    EXPECT_FALSE(database->hasTable(QStringLiteral("pagos")));
    EXPECT_FALSE(database->hasTable(QStringLiteral("Tabla1")));
    // Payments have no table of their own in this layout, and the enrolment has neither ini nor
    // fin. Upgraded200 adds both behind these six columns.
    EXPECT_EQ(columnNames(*database, QStringLiteral("basasi")),
              (QStringList{"nrocur", "codalu", "feccla", "cuopag", "imppag", "asiste"}));
    EXPECT_FALSE(columnNames(*database, QStringLiteral("maecur")).contains(QStringLiteral("tipo")));
    EXPECT_EQ(columnNames(*database, QStringLiteral("intcur")).size(), 41);
    EXPECT_TRUE(database->views().contains(QStringLiteral("Consulta2")));
    EXPECT_TRUE(database->views().contains(QStringLiteral("Consulta3")));
    EXPECT_EQ(count(*database, QStringLiteral("select count(*) from usuarios")), 0);
}

TEST(EarlierFixture, Upgraded200HasPagosTabla1TheRenamedUsersAndTheMarker)
{
    TestDir dir;
    auto database = fixtures::createEarlierDatabase(dir.file(QStringLiteral("base1.mdb")), kKey,
                                                    EarlierLayout::Upgraded200);
    // The upgrade leaves this column as Integer, whereas the course column of pagos, checked
    // below, is Long.
    EXPECT_EQ(typeOf(*database, QStringLiteral("bascur"), QStringLiteral("nrocur")),
              db::FieldType::Integer);
    EXPECT_FALSE(database->tables().contains(QStringLiteral("usuarios")));
    // Reads the number stored in the marker row, not a count of rows. A missing row would give 0
    // and fail as well.
    EXPECT_EQ(count(*database,
                    QStringLiteral("select contrasena from usuarios_1 where usuario = 'ZUL001'")),
              1200);
    EXPECT_EQ(columnNames(*database, QStringLiteral("pagos")),
              (QStringList{"fechahora", "curso", "alu", "descrip", "codpag", "importe", "aux1",
                           "aux2"}));
    EXPECT_EQ(typeOf(*database, QStringLiteral("pagos"), QStringLiteral("curso")),
              db::FieldType::Long);
    EXPECT_EQ(columnNames(*database, QStringLiteral("Tabla1")),
              (QStringList{"nro", "mest", "cursot", "impi"}));
    // Skips the six columns of the earlier layout: the new ones must follow them, not stand
    // between them.
    EXPECT_EQ(columnNames(*database, QStringLiteral("basasi")).mid(6),
              (QStringList{"ini", "fin"}));
    EXPECT_EQ(columnNames(*database, QStringLiteral("maecur")).last(), QStringLiteral("tipo"));
}

TEST(EarlierFixture, TheFileIsKeyed)
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("base1.mdb"));
    // reset() destroys the returned database object at once, so the checks below open the file
    // afresh instead of meeting a connection already in use.
    fixtures::createEarlierDatabase(path, kKey, EarlierLayout::Before200).reset();
    EXPECT_THROW(db::Database::open(path, QStringLiteral("other")), db::Error);
    // Shows that the refusal above came from the key and not from a damaged or missing file.
    EXPECT_NO_THROW(db::Database::open(path, kKey));
}

TEST(SampleData, BeforeVersion200ThePaymentsAreInTheAttendanceRows)
{
    TestDir dir;
    auto database = fixtures::createEarlierDatabase(dir.file(QStringLiteral("base1.mdb")), kKey,
                                                    EarlierLayout::Before200);
    fixtures::addSampleData(*database);
    EXPECT_EQ(count(*database, QStringLiteral("select count(*) from maealu")),
              fixtures::kSampleStudents);
    // An enrolment is the basasi row with the date 1900-01-01; rows with any other date are
    // attendance. The tests here rely on that date to tell the two apart.
    EXPECT_EQ(count(*database, QStringLiteral("select count(*) from basasi "
                                              "where feccla = '1900-01-01 00:00:00'")),
              fixtures::kSampleEnrolments);
    // With no pagos table, the two sample payments sit in cuopag and imppag of basasi itself.
    EXPECT_EQ(count(*database, QStringLiteral("select count(*) from basasi "
                                              "where cuopag <> 0 or imppag <> 0")),
              2);
    EXPECT_EQ(count(*database, QStringLiteral("select count(*) from usuarios")), 2);
}

TEST(SampleData, WithPagosThePaymentsAreMovementsAndEnrolmentsHaveTheirDates)
{
    TestDir dir;
    auto database = fixtures::createEarlierDatabase(dir.file(QStringLiteral("base1.mdb")), kKey,
                                                    EarlierLayout::Upgraded200);
    fixtures::addSampleData(*database);
    // The same number of payments as in the earlier layout, now as rows of pagos; the next check
    // makes sure they were not left in basasi as well.
    EXPECT_EQ(count(*database, QStringLiteral("select count(*) from pagos")), 2);
    EXPECT_EQ(count(*database, QStringLiteral("select count(*) from basasi where cuopag <> 0")), 0);
    // The end is stored as yymmdd text, so "240410" is 10 April 2024. The date condition picks the
    // enrolment row and not a class day of the same student.
    EXPECT_EQ(database->scalar(QStringLiteral("select fin from basasi where nrocur = 1001 and "
                                              "codalu = 2 and feccla = '1900-01-01 00:00:00'"))
                  .toString(),
              QStringLiteral("240410"));
    // The marker and the two accounts.
    EXPECT_EQ(count(*database, QStringLiteral("select count(*) from usuarios_1")), 3);
}

TEST(SampleData, FitsTheShippedLayout)
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("base1.mdb"));
    // Created with no users, so the ADMIN account read further down must come from the sample
    // data.
    datamodel::makeShippedDatabase(path, kKey, {});
    auto database = db::Database::open(path, kKey);
    fixtures::addSampleData(*database);
    EXPECT_EQ(count(*database, QStringLiteral("select count(*) from bascur")),
              fixtures::kSampleCourseInstances);
    EXPECT_EQ(count(*database, QStringLiteral("select count(*) from basasi "
                                              "where feccla <> '1900-01-01 00:00:00'")),
              fixtures::kSampleAttendanceRows);
    EXPECT_EQ(count(*database, QStringLiteral("select count(*) from intcur")), 3);
    // The branch record is spread over two columns. In SQL, joining a text with Null gives Null,
    // so an empty second part must be turned into '' or the whole record would be lost.
    EXPECT_EQ(database->scalar(QStringLiteral("select maefil1 || ifnull(maefil2, '') "
                                              "from tatitulomaefil order by rowid limit 1"))
                  .toString(),
              fixtures::sampleBranchRecord());
    EXPECT_EQ(fixtures::sampleBranchRecord().left(3), QStringLiteral("012"));
    // A name with a letter outside ASCII, to show that text comes back from the database
    // unchanged.
    EXPECT_EQ(database->scalar(QStringLiteral("select apellido from maealu where codalu = 3"))
                  .toString(),
              QStringLiteral("MUÑOZ"));
    // The password is stored as a number, and decodificaClave turns it back into the text the user
    // types.
    EXPECT_EQ(decodificaClave(database->scalar(QStringLiteral(
                                  "select contrasena from usuarios where usuario = 'ADMIN'"))
                                  .toInt()),
              QStringLiteral("123"));
    // The student counter row.
    EXPECT_EQ(count(*database, QStringLiteral("select numero from tanumero where codcom = 'A' "
                                              "and period = 99")),
              3);
}

} // namespace
