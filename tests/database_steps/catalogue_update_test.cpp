// The catalogue update file V009.ORV: merged into the branch's catalogue and
// deleted; left in place, with a message for the start-up, when it does not open.
#include "database/schema_steps.h"
#include "steps_support.h"
#include "support/another_program.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace steps_test;

struct FileRow
{
    QVariant code;
    const char *type;
    QString title;
};

// An update file as the head office makes it: a keyed database with a table
// maecerti of three columns. Made by plain SQL so that a test can put in rows
// the branch's own table would refuse.
void makeUpdateFile(const QString &path, const QString &key, const QList<FileRow> &rows)
{
    auto file = db::Database::create(path, key);
    file->execute(QStringLiteral("create table maecerti (CERT_COD DOUBLE, CERT_TIPO TEXT(1) "
                                 "COLLATE NOCASE, CERT_DESCRI TEXT(150) COLLATE NOCASE)"));
    for (const FileRow &row : rows)
        file->execute(QStringLiteral("insert into maecerti values (?, ?, ?)"),
                      {row.code, QString::fromLatin1(row.type), row.title});
}

std::unique_ptr<db::Database> branchWithCatalogue(const TestDir &dir)
{
    auto database = shippedDatabase(dir);
    datamodel::creaTablasCertificados(*database);
    return database;
}

// Catalogue rows added after the seed and the championships, in insert order.
QStringList addedRows(db::Database &database)
{
    QStringList rows;
    db::Snapshot rs = database.snapshot(QStringLiteral(
        "select CERT_TIPO || CAST(CERT_COD AS INTEGER) || ' ' || CERT_DESCRI from maecerti "
        "where rowid > 343 order by rowid"));
    for (; !rs.eof(); rs.moveNext())
        rows.append(rs.value(0).toString());
    return rows;
}

TEST(CatalogueUpdate, WithoutTheFileNothingHappens)
{
    TestDir dir;
    auto database = branchWithCatalogue(dir);
    const qint64 before = totalChanges(*database);

    const auto result = datamodel::importaCatalogo(*database, dir.path(), kKey);

    EXPECT_FALSE(result.found);
    EXPECT_EQ(totalChanges(*database), before);
    EXPECT_EQ(datamodel::catalogueImportMessage(result), QString());
}

TEST(CatalogueUpdate, AddsWhatTheBranchLacksAndDeletesTheFile)
{
    TestDir dir;
    auto database = branchWithCatalogue(dir);
    const QString path = dir.file(QStringLiteral("V009.ORV"));
    makeUpdateFile(path, kKey,
                   {{188, "T", "NUEVO - Taller de O'Brien"},
                    {158, "A", "  NUEVO - Atelier 158  "},
                    {1, "A", "OTRO TITULO"},          // the branch has atelier 1
                    {500, "X", "TIPO DESCONOCIDO"},   // neither atelier nor workshop
                    {157, "A", "NUEVO - Atelier 157"}});
    QFile::copy(path, dir.file(QStringLiteral("copia.orv")));

    const auto result = datamodel::importaCatalogo(*database, dir.path(), kKey);

    EXPECT_TRUE(result.found);
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(result.added, 3);
    EXPECT_EQ(result.skipped, 0);
    // Ateliers first, each type in ascending code; titles trimmed, quotes kept.
    EXPECT_EQ(addedRows(*database),
              (QStringList{"A157 NUEVO - Atelier 157", "A158 NUEVO - Atelier 158",
                           "T188 NUEVO - Taller de O'Brien"}));
    EXPECT_EQ(database->scalar(QStringLiteral("select CERT_DESCRI from maecerti where CERT_COD = 1 "
                                              "and CERT_TIPO = 'A'"))
                  .toString(),
              QStringLiteral("MASOTERAPIA - Función y objetivo del masaje. Introducción al curso"));
    EXPECT_FALSE(QFile::exists(path));
    // Its lock file stays: another program may hold it, and a lock file made
    // anew would lock nothing against that program.
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("V009.lck"))));
    EXPECT_EQ(datamodel::catalogueImportMessage(result), QString());

    // The same file again adds nothing and goes as well.
    QFile::rename(dir.file(QStringLiteral("copia.orv")), path);
    const auto again = datamodel::importaCatalogo(*database, dir.path(), kKey);
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(addedRows(*database).size(), 3);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(CatalogueUpdate, RowsThatCannotBeAddedAreSkippedAndCounted)
{
    TestDir dir;
    auto database = branchWithCatalogue(dir);
    // A rule of the branch's file refuses code 999.
    database->execute(QStringLiteral(
        "create trigger refuse_999 before insert on maecerti when new.CERT_COD = 999 "
        "begin select raise(abort, 'refused'); end"));
    // Spelt in lower case: the name is found without regard to letter case.
    const QString path = dir.file(QStringLiteral("v009.orv"));
    makeUpdateFile(path, kKey,
                   {{160, "A", "NUEVO - Antes"},
                    {161, "A", ""},                      // empty title
                    {162, "A", "    "},                  // blanks only
                    {QVariant(), "A", "SIN CODIGO"},     // no code
                    {QStringLiteral("X1"), "A", "CODIGO NO NUMERICO"},
                    {163, "A", QString(151, QLatin1Char('x'))},   // longer than CERT_DESCRI
                    {999, "A", "RECHAZADO"},             // refused by the database
                    {189, "T", "NUEVO - Despues"}});

    const auto result = datamodel::importaCatalogo(*database, dir.path(), kKey);

    EXPECT_EQ(result.added, 2);
    EXPECT_EQ(result.skipped, 6);
    EXPECT_EQ(addedRows(*database), (QStringList{"A160 NUEVO - Antes", "T189 NUEVO - Despues"}));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(datamodel::catalogueImportMessage(result), QString());
}

// An update file as the head office's tools write it, with the index
// "tipo" on CERT_TIPO ordered by SQLite's own NOCASE: types with accents
// (rows to be ignored) stand after "T" there, but before it for this program.
void makeUpdateFileAsAnotherProgram(const QString &path, const QList<FileRow> &rows, bool uniqueTitles)
{
    fixtures::writeAsAnotherProgram(path, kKey,
                                    QStringLiteral("create table maecerti (CERT_COD DOUBLE, CERT_TIPO TEXT(1) "
                                                   "COLLATE NOCASE, CERT_DESCRI TEXT(150) COLLATE NOCASE)"));
    fixtures::writeAsAnotherProgram(path, kKey,
                                    QStringLiteral("create index maecerti__tipo on maecerti (CERT_TIPO)"));
    if (uniqueTitles)
        fixtures::writeAsAnotherProgram(
            path, kKey, QStringLiteral("create unique index maecerti__titulo on maecerti (CERT_DESCRI)"));
    QList<QVariantList> values;
    for (const FileRow &row : rows)
        values << QVariantList{row.code, QString::fromUtf8(row.type), row.title};
    fixtures::writeAsAnotherProgram(path, kKey, QStringLiteral("insert into maecerti values (?, ?, ?)"), values);
}

QList<FileRow> rowsWithAccentedTypes()
{
    QList<FileRow> rows{{157, "A", "NUEVO - Atelier 157"}, {188, "T", "NUEVO - Taller 188"}};
    int code = 600;
    for (const char *type : {"á", "é", "í", "ó", "ú", "ñ", "Ñ", "á", "é", "í", "ó", "ú"})
        rows.append({code++, type, QStringLiteral("OTRO TIPO %1").arg(code)});
    return rows;
}

TEST(CatalogueUpdate, AFileFromAnotherProgramIsReadWhole)
{
    TestDir dir;
    auto database = branchWithCatalogue(dir);
    makeUpdateFileAsAnotherProgram(dir.file(QStringLiteral("V009.ORV")), rowsWithAccentedTypes(), false);

    const auto result = datamodel::importaCatalogo(*database, dir.path(), kKey);

    EXPECT_EQ(result.added, 2);
    EXPECT_EQ(addedRows(*database), (QStringList{"A157 NUEVO - Atelier 157", "T188 NUEVO - Taller 188"}));
    EXPECT_EQ(datamodel::catalogueImportMessage(result), QString());
}

// Two titles that are one for this program in a UNIQUE index: the step fails
// with the table's name, adds nothing and leaves the file as it was.
TEST(CatalogueUpdate, DuplicatesUnderTheSpanishEqualityAreRefused)
{
    TestDir dir;
    auto database = branchWithCatalogue(dir);
    const QString path = dir.file(QStringLiteral("V009.ORV"));
    QList<FileRow> rows = rowsWithAccentedTypes();
    rows.append({158, "A", QString::fromUtf8("ñandu")});
    rows.append({159, "A", QString::fromUtf8("ÑANDU")});
    makeUpdateFileAsAnotherProgram(path, rows, true);
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const qint64 changes = totalChanges(*database);

    try {
        datamodel::importaCatalogo(*database, dir.path(), kKey);
        ADD_FAILURE() << "no db::Error thrown";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("la tabla maecerti"))) << e.message().toStdString();
    }

    EXPECT_EQ(totalChanges(*database), changes);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST(CatalogueUpdate, AFileThatDoesNotOpenStaysAndTheStartGoesOn)
{
    TestDir dir;
    auto database = branchWithCatalogue(dir);
    const QString path = dir.file(QStringLiteral("V009.ORV"));
    makeUpdateFile(path, QStringLiteral("otra-clave"), {{157, "A", "NUEVO - Atelier 157"}});
    const QByteArray content = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const qint64 before = totalChanges(*database);

    const auto result = datamodel::importaCatalogo(*database, dir.path(), kKey);

    EXPECT_TRUE(result.found);
    EXPECT_FALSE(result.opened);
    EXPECT_EQ(datamodel::catalogueImportMessage(result),
              QStringLiteral("Problemas al abrir la base de talleres/atelieres\nEl archivo %1 no es una base de "
                             "datos de este programa o tiene otra contraseña; pida a casa central un nuevo "
                             "archivo V009.ORV.")
                  .arg(path));
    EXPECT_EQ(totalChanges(*database), before);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), content);
}

} // namespace
