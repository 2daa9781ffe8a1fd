// The migration of an earlier working database into a newly shipped
// BASEN.MDB, seen from the program folder: which files are there afterwards,
// under which password, with which rows, and what the user is told.
#include "database/makedb.h"
#include "database/migration.h"
#include "database/schema_steps.h"
#include "database/shipped_tables.h"
#include "database/upgrade.h"
#include "platform/dates.h"
#include "platform/db/database.h"
#include "platform/fs/files.h"
#include "support/another_program.h"
#include "support/file_size_limit.h"
#include "support/full_disk.h"
#include "support/fixtures_database.h"
#include "support/param_name.h"
#include "support/tempdir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using fixtures::EarlierLayout;

const QString kKey = QStringLiteral("Actual.Clave#7");   // the current database password
const QString kOldKey = QStringLiteral("abc");           // the older one

QString text(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("Null");
    if (v.typeId() == QMetaType::QDateTime)
        return dates::canonical(v.toDateTime());
    return v.toString();
}

// The rows of `table` in stored order, each the values of `count` fields from
// position `first` joined by "|".
QStringList rowsOf(db::Database &d, const QString &table, int first, int count)
{
    const QList<db::Field> fields = d.fields(table);
    QStringList columns;
    for (int i = first; i < first + count; ++i)
        columns << db::quoteIdentifier(fields.at(i).name);
    QStringList out;
    if (columns.isEmpty())
        return out;
    db::Snapshot s = d.snapshot(QStringLiteral("select %1 from %2 order by rowid")
                                    .arg(columns.join(QStringLiteral(", ")), db::quoteIdentifier(table)));
    for (; !s.eof(); s.moveNext()) {
        QStringList values;
        for (int i = 0; i < count; ++i)
            values << text(s.value(i));
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// Everything a file holds: tables with their fields, indexes and rows, and
// the stored queries.
QStringList dump(db::Database &d)
{
    QStringList out;
    QStringList views = d.views();
    views.sort();
    for (const QString &v : views)
        out << QStringLiteral("view ") + v;
    QStringList tables = d.tables();
    tables.sort(Qt::CaseInsensitive);
    for (const QString &t : tables) {
        out << QStringLiteral("table ") + t;
        const QList<db::Field> fields = d.fields(t);
        for (const db::Field &f : fields)
            out << QStringLiteral("  field %1 %2 %3 %4 %5")
                       .arg(f.name)
                       .arg(int(f.type))
                       .arg(f.size)
                       .arg(text(f.defaultValue))
                       .arg(f.required);
        for (const db::Index &i : d.indexes(t))
            out << QStringLiteral("  index %1 (%2) %3").arg(i.name, i.fields.join(QLatin1Char(',')))
                       .arg(i.unique);
        out << rowsOf(d, t, 0, int(fields.size()));
    }
    return out;
}

QStringList dumpFile(const QString &path, const QString &key)
{
    auto d = db::Database::open(path, key);
    return dump(*d);
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The names in the folder, sorted, lock files (the "in use" locks and the
// writers' turn files) left out.
QStringList folderNames(const QString &folder)
{
    QStringList names;
    for (const QString &n : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name))
        if (!n.endsWith(QLatin1String(".lck")) && !n.endsWith(QLatin1String(".esc")))
            names << n;
    return names;
}

// What the start-up does after the migration: its password rotation, the
// working connection, the users table's name, the schema steps and the
// version marker with the upgrade it may run.
struct Started
{
    std::unique_ptr<db::Database> database;
    bool upgraded = false;
};

Started startUp(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("base1.mdb"));
    try {
        auto rotation = db::Database::open(path, kOldKey, db::Sharing::Exclusive);
        rotation->rekey(kKey);
    } catch (const db::Error &) {
    }
    Started s;
    s.database = db::Database::open(path, kKey);
    db::Database &d = *s.database;
    if (d.tables().contains(QStringLiteral("usuarios"), Qt::CaseSensitive))
        d.renameTable(QStringLiteral("usuarios"), QStringLiteral("usuarios_1"));
    datamodel::actualizaDeudasYTurnos(d);
    datamodel::creaTablasCertificados(d);
    {
        db::TableRecordset users = d.table(QStringLiteral("usuarios_1"));
        users.setIndex(QStringLiteral("usu"));
        if (!users.seek(QStringLiteral("ZUL001"))) {
            users.addNew();
            users.setValue(QStringLiteral("usuario"), QStringLiteral("ZUL001"));
            users.setValue(QStringLiteral("contrasena"), datamodel::kVersionBefore200);
            users.update();
            s.upgraded = true;
        } else {
            s.upgraded = users.value(QStringLiteral("contrasena")).toInt() == datamodel::kVersionBefore200;
        }
    }
    if (s.upgraded)
        datamodel::upgradeTo200(d, QDate(2025, 6, 15));
    return s;
}

// A working file of the earlier layout with the sample data.
//  - never started by this release: payments still in basasi, users in
//    "usuarios", no marker, no pagos; under the older password;
//  - started once: what a start of this release leaves (users renamed, the
//    upgrade done with marker 1200 and its stored queries, the schema steps'
//    tables and shift columns), plus a debt, a printed certificate, a
//    catalogue row merged from an update file and a prospect available in
//    shift 2; under the current password.
enum class Working { NeverStarted, StartedOnce };

QString keyOf(Working w)
{
    return w == Working::NeverStarted ? kOldKey : kKey;
}

void makeWorkingFile(const QString &path, Working w)
{
    auto d = fixtures::createEarlierDatabase(
        path, keyOf(w), w == Working::NeverStarted ? EarlierLayout::Before200 : EarlierLayout::Upgraded200);
    fixtures::addSampleData(*d);
    if (w == Working::NeverStarted)
        return;
    datamodel::actualizaDeudasYTurnos(*d);
    datamodel::creaTablasCertificados(*d);
    datamodel::recreateStoredQueries(*d);
    d->execute(QStringLiteral("insert into deudas (DEUDAS_NROCUR, DEUDAS_CODALU, DEUDAS_TOTAL) "
                              "values (1001, 1, 1500)"));
    d->execute(QStringLiteral("insert into certiemitidos (CERTEMI_COD, CERTEMI_CODALU, CERTEMI_CODCUR, "
                              "CERTEMI_TIPO, CERTEMI_FECHAIMPRESA, CERTEMI_NOMBREALU) "
                              "values (1, 3, 102, 'A', '2024-09-02 00:00:00', 'MUÑOZ MARIA')"));
    d->execute(QStringLiteral("insert into maecerti values (9001, 'T', 'TALLER DE LA CENTRAL')"));
    d->execute(QStringLiteral("update intcur set lma2 = '1', sn3 = '1' where nrodni = 40555666"));
}

// --- An earlier layout is migrated ------------------------------------------------

struct MigrationCase
{
    const char *what;
    Working working;
    const char *newFileName;   // as the head office spelt it
};

class EarlierLayoutMigrates : public ::testing::TestWithParam<MigrationCase>
{
};

TEST_P(EarlierLayoutMigrates, RowsByPositionIntoTheNewFileAndTheWorkingFileKept)
{
    const MigrationCase &c = GetParam();
    TestDir dir;
    const QString base1 = dir.file(QStringLiteral("base1.mdb"));
    makeWorkingFile(base1, c.working);
    fixtures::createNewLayoutFile(dir.file(QString::fromLatin1(c.newFileName)), kOldKey);
    writeFile(dir.file(QStringLiteral("baseant0.mdb")), "kept 0");
    writeFile(dir.file(QStringLiteral("BASEANT2.MDB")), "kept 2");

    QStringList before;
    QHash<QString, QStringList> sourceRows;
    QHash<QString, int> sourceFieldCount;
    {
        auto d = db::Database::open(base1, keyOf(c.working));
        before = dump(*d);
        for (const datamodel::MigratedTable &t : datamodel::migratedTables()) {
            QString from = t.name;
            if (from == QLatin1String("usuarios") && d->hasTable(QStringLiteral("usuarios_1")))
                from = QStringLiteral("usuarios_1");
            const int n = d->hasTable(from) ? qMin(t.fields, int(d->fields(from).size())) : 0;
            sourceFieldCount[t.name] = n;
            sourceRows[t.name] = n ? rowsOf(*d, from, 0, n) : QStringList();
        }
    }

    const auto outcome = datamodel::migraBaseNueva(dir.path(), kKey, kOldKey);
    EXPECT_EQ(outcome.result, datamodel::MigrationResult::Migrated);
    EXPECT_EQ(datamodel::migrationMessage(outcome), QString());   // nothing to tell

    EXPECT_EQ(folderNames(dir.path()),
              (QStringList{QStringLiteral("BASEANT2.MDB"), QStringLiteral("base1.mdb"),
                           QStringLiteral("baseant0.mdb"), QStringLiteral("baseant1.mdb")}));
    EXPECT_EQ(readFile(dir.file(QStringLiteral("baseant0.mdb"))), QByteArray("kept 0"));
    EXPECT_EQ(readFile(dir.file(QStringLiteral("BASEANT2.MDB"))), QByteArray("kept 2"));

    // The kept file is the working database as it was, under the current password.
    EXPECT_EQ(dumpFile(dir.file(QStringLiteral("baseant1.mdb")), kKey), before);

    // The new base1.mdb: the shipped file, still under the older password,
    // with the rows after its own, field by field by position.
    EXPECT_THROW(db::Database::open(base1, kKey), db::Error);
    auto d = db::Database::open(base1, kOldKey);
    for (const datamodel::MigratedTable &t : datamodel::migratedTables()) {
        SCOPED_TRACE(qPrintable(t.name));
        const int shipped = t.name == QLatin1String("usuarios") ? 1 : 0;
        const int copied = sourceFieldCount[t.name];
        const QList<db::Field> fields = d->fields(t.name);
        EXPECT_EQ(rowsOf(*d, t.name, 0, copied).mid(shipped), sourceRows[t.name]);
        // A field the source did not have holds the new file's default.
        QStringList defaults;
        for (int i = copied; i < fields.size(); ++i)
            defaults << text(fields[i].defaultValue);
        for (const QString &row : rowsOf(*d, t.name, copied, int(fields.size()) - copied).mid(shipped))
            EXPECT_EQ(row, defaults.join(QLatin1Char('|')));
    }
    EXPECT_EQ(d->scalar(QStringLiteral("select usuario from usuarios order by rowid limit 1")).toString(),
              QString::fromLatin1(fixtures::kNewLayoutAccount));

    if (c.working == Working::StartedOnce) {
        // Shift columns, certificate tables and stored queries came over;
        // the debts, a work table, did not.
        EXPECT_EQ(d->fields(QStringLiteral("intcur")).size(), 89);
        EXPECT_EQ(d->scalar(QStringLiteral("select lma2 || sn3 from intcur where nrodni = 40555666")).toString(),
                  QStringLiteral("11"));
        auto kept = db::Database::open(dir.file(QStringLiteral("baseant1.mdb")), kKey);
        for (const QString &table : {QStringLiteral("maecerti"), QStringLiteral("certiemitidos")}) {
            SCOPED_TRACE(qPrintable(table));
            EXPECT_EQ(d->fields(table).size(), kept->fields(table).size());
            EXPECT_EQ(rowsOf(*d, table, 0, int(kept->fields(table).size())),
                      rowsOf(*kept, table, 0, int(kept->fields(table).size())));
        }
        EXPECT_EQ(d->views(), (QStringList{QStringLiteral("Consulta1"), QStringLiteral("Consulta5"),
                                           QStringLiteral("Consulta6")}));
        EXPECT_EQ(d->scalar(QStringLiteral("select count(*) from deudas")).toInt(), 0);
    } else {
        EXPECT_EQ(d->fields(QStringLiteral("intcur")).size(), 41);
        for (const char *table : {"maecerti", "certiemitidos", "deudas"})
            EXPECT_FALSE(d->hasTable(QString::fromLatin1(table))) << table;
        EXPECT_TRUE(d->views().isEmpty());
    }
    d->close();

    // The start that follows brings the new file up to date: the upgrade
    // runs only where the marker asks for it, and either way the payments
    // are in pagos and the stored queries exist.
    Started started = startUp(dir.path());
    db::Database &s = *started.database;
    EXPECT_EQ(started.upgraded, c.working == Working::NeverStarted);
    EXPECT_EQ(s.scalar(QStringLiteral("select contrasena from usuarios_1 where usuario = 'ZUL001'")).toInt(),
              datamodel::kVersion200);
    // curso, alu, descrip, codpag, importe: the upgrade moves the payments
    // without a description; the started file's came over as they were.
    const QString descrip = c.working == Working::NeverStarted ? QStringLiteral("Null")
                                                               : QStringLiteral("CUOTA 1");
    EXPECT_EQ(rowsOf(s, QStringLiteral("pagos"), 1, 5),
              (QStringList{QStringLiteral("1001|1|%1|1|1500").arg(descrip),
                           QStringLiteral("1001|2|%1|1|1500").arg(descrip)}));
    EXPECT_EQ(s.views(), (QStringList{QStringLiteral("Consulta1"), QStringLiteral("Consulta5"),
                                      QStringLiteral("Consulta6")}));
    EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from Consulta6")).toInt(), 2);
    EXPECT_EQ(s.fields(QStringLiteral("intcur")).size(), 89);
    EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from intcur where lma2 = '1'")).toInt(),
              c.working == Working::StartedOnce ? 1 : 0);
    EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from intcur where lma2 is null")).toInt(), 0);
    EXPECT_EQ(s.scalar(QStringLiteral("select count(*) from maecerti where CERT_COD = 9001")).toInt(),
              c.working == Working::StartedOnce ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    TwoEarlierFiles, EarlierLayoutMigrates,
    ::testing::Values(MigrationCase{"NeverStarted", Working::NeverStarted, "BASEN.MDB"},
                      MigrationCase{"StartedOnce", Working::StartedOnce, "basen.mdb"}),
    [](const auto &info) { return std::string(info.param.what); });

// --- The kept file's number ---------------------------------------------------------

TEST(KeptFile, TakesTheFirstFreeNumberLetterCaseAside)
{
    struct Case { QStringList present; const char *kept; };
    for (const Case &c : {Case{{}, "baseant0.mdb"},
                          Case{{QStringLiteral("baseant0.mdb"), QStringLiteral("baseant1.mdb")}, "baseant2.mdb"},
                          Case{{QStringLiteral("baseant1.mdb")}, "baseant0.mdb"},
                          Case{{QStringLiteral("BaseAnt0.MDB")}, "baseant1.mdb"}}) {
        SCOPED_TRACE(c.kept);
        TestDir dir;
        fixtures::createEarlierDatabase(dir.file(QStringLiteral("base1.mdb")), kKey,
                                        EarlierLayout::Before200);
        fixtures::createNewLayoutFile(dir.file(QStringLiteral("BASEN.MDB")), kOldKey);
        for (const QString &name : c.present)
            writeFile(dir.file(name), name.toLatin1());
        EXPECT_EQ(datamodel::migraBaseNueva(dir.path(), kKey, kOldKey).result, datamodel::MigrationResult::Migrated);
        EXPECT_TRUE(QFile::exists(dir.file(QString::fromLatin1(c.kept))));
        EXPECT_NO_THROW(db::Database::open(dir.file(QString::fromLatin1(c.kept)), kKey));
        for (const QString &name : c.present)
            EXPECT_EQ(readFile(dir.file(name)), name.toLatin1());
        EXPECT_EQ(folderNames(dir.path()).size(), c.present.size() + 2);
    }
}

// --- Nothing to migrate -------------------------------------------------------------------

TEST(NewerLayout, NothingIsCopiedAndTheNewFileStays)
{
    // The working file may still carry the older password: it gets the
    // current one and nothing else changes.
    for (const QString &key : {kKey, kOldKey}) {
        SCOPED_TRACE(qPrintable(key));
        TestDir dir;
        const QString base1 = dir.file(QStringLiteral("base1.mdb"));
        const QString basen = dir.file(QStringLiteral("BASEN.MDB"));
        datamodel::makeShippedDatabase(base1, key, {{QStringLiteral("ADMIN"), 123, 1}});
        fixtures::addSampleData(*db::Database::open(base1, key));
        fixtures::createNewLayoutFile(basen, kOldKey);
        const QStringList working = dumpFile(base1, key);
        const QStringList shipped = dumpFile(basen, kOldKey);

        const auto outcome = datamodel::migraBaseNueva(dir.path(), kKey, kOldKey);
        EXPECT_EQ(outcome.result, datamodel::MigrationResult::NotNeeded);
        EXPECT_EQ(datamodel::migrationMessage(outcome), QString());

        EXPECT_EQ(dumpFile(base1, kKey), working);
        EXPECT_EQ(dumpFile(basen, kOldKey), shipped);
        EXPECT_EQ(folderNames(dir.path()), (QStringList{QStringLiteral("BASEN.MDB"), QStringLiteral("base1.mdb")}));
    }
}

// --- A change of password that does not take -----------------------------------------------

// How the change of the working file's password, at the migration's start,
// meets a file it cannot change.
struct PasswordChangeNotMadeCase
{
    const char *name;
    // Made with permissions, which do not stop root from writing.
    bool permissions;
    // Keeps the change of password from being made on the working file
    // `base1` (a full path), and undoes that (false: not possible here, the
    // reason in *why).
    std::function<bool(const QString &base1, QString *why)> refuse;
    std::function<void(const QString &base1)> allow;
    // Runs the migration in what the case needs around it.
    std::function<void(const std::function<void()> &migration)> around;
    std::function<QString(const QString &base1)> told;   // the words, of the working file's full path
};

class PasswordChangeNotMade : public ::testing::TestWithParam<PasswordChangeNotMadeCase>
{
};

// A working file still under the older password whose change of password
// does not take: the start is told why and what to do, in the words the
// log-in's own change of password uses, never that the file is damaged or no
// database of the program. The file is whole under the older password, and
// nothing is migrated or changed.
TEST_P(PasswordChangeNotMade, IsToldAsSuchAndNothingChanges)
{
    const PasswordChangeNotMadeCase &c = GetParam();
    if (c.permissions && ::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root from writing";
    TestDir dir;
    const QString base1 = QFileInfo(dir.file(QStringLiteral("base1.mdb"))).absoluteFilePath();
    const QString basen = dir.file(QStringLiteral("BASEN.MDB"));
    datamodel::makeShippedDatabase(base1, kOldKey, {{QStringLiteral("ADMIN"), 123, 1}});
    {
        // Pages enough that the change of password needs a journal of many
        // times the one of a single page.
        auto d = db::Database::open(base1, kOldKey);
        d->execute(QStringLiteral("CREATE TABLE relleno (x)"));
        d->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                                  "INSERT INTO relleno SELECT hex(randomblob(1000)) FROM n"));
    }
    fixtures::createNewLayoutFile(basen, kOldKey);
    const QStringList working = dumpFile(base1, kOldKey);
    const QByteArray before = readFile(base1);
    QString why;
    if (!c.refuse(base1, &why))
        GTEST_SKIP() << why.toStdString();
    // Undone however the test ends: the folder must be removable.
    struct Allow
    {
        const PasswordChangeNotMadeCase &c;
        QString base1;
        bool done = false;
        void operator()()
        {
            if (!std::exchange(done, true))
                c.allow(base1);
        }
        ~Allow() { (*this)(); }
    } allow{c, base1};
    QString told;
    c.around([&] {
        try {
            datamodel::migraBaseNueva(dir.path(), kKey, kOldKey);
        } catch (const db::Error &e) {
            told = e.message();
        }
    });
    allow();
    EXPECT_EQ(told.toStdString(), c.told(base1).toStdString());
    EXPECT_EQ(readFile(base1), before);
    EXPECT_EQ(dumpFile(base1, kOldKey), working);
    EXPECT_EQ(folderNames(dir.path()), (QStringList{QStringLiteral("BASEN.MDB"), QStringLiteral("base1.mdb")}));
}

void setMode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

void plainly(const std::function<void()> &migration)
{
    migration();
}

QString keptItsPassword(const QString &base1)
{
    return QStringLiteral("No se pudo cambiar la contraseña de la base de datos (%1); el archivo sigue como "
                          "estaba, con la contraseña anterior. Compruebe que haya espacio libre en el disco "
                          "y vuelva a abrir el programa.")
        .arg(base1);
}

const PasswordChangeNotMadeCase kPasswordChangesNotMade[] = {
    {"file_this_user_cannot_write",
     true,
     [](const QString &base1, QString *) {
         setMode(base1, 0444);
         return true;
     },
     [](const QString &base1) { setMode(base1, 0644); },
     plainly,
     [](const QString &base1) { return db::fileNotWritableMessage(base1); }},
    {"folder_this_user_cannot_write",
     true,
     [](const QString &base1, QString *) {
         setMode(folderOf(base1), 0555);
         return true;
     },
     [](const QString &base1) { setMode(folderOf(base1), 0755); },
     plainly,
     [](const QString &base1) { return db::folderNotWritableMessage(folderOf(base1)); }},
    // Works for every user, root included: the journal of the whole file
    // does not fit on the disk, the one of a single page does.
    {"no_room_on_the_disk",
     false,
     [](const QString &, QString *) { return true; },
     [](const QString &) {},
     [](const std::function<void()> &migration) { withFilesUpTo(32 * 1024, migration); },
     keptItsPassword},
    // Not even the journal of one page fits: the engine's own words would
    // be "disk I/O error".
    {"no_room_at_all",
     false,
     [](const QString &, QString *) { return true; },
     [](const QString &) {},
     [](const std::function<void()> &migration) { withFilesUpTo(0, migration); },
     keptItsPassword},
    // A file system with no byte left, where the machine lets the test make
    // one: the engine's own words would be "database or disk is full".
    {"full_disk",
     false,
     [](const QString &base1, QString *why) { return FullDisk::shared().fill(folderOf(base1), why); },
     [](const QString &) { FullDisk::shared().giveBack(); },
     plainly,
     keptItsPassword},
};
INSTANTIATE_TEST_SUITE_P(WorkingFile, PasswordChangeNotMade, ::testing::ValuesIn(kPasswordChangesNotMade),
                         ParamName{});

// --- The working file in use ---------------------------------------------------------------

TEST(WorkingFileInUse, NothingIsMigratedTheUserIsToldAndTheStartGoesOn)
{
    // Held under the current password, or under the older one (then the
    // rotation cannot give it the current one either).
    for (const QString &key : {kKey, kOldKey}) {
        SCOPED_TRACE(qPrintable(key));
        TestDir dir;
        const QString base1 = dir.file(QStringLiteral("base1.mdb"));
        const QString basen = dir.file(QStringLiteral("BASEN.MDB"));
        auto other = fixtures::createEarlierDatabase(base1, key, EarlierLayout::Before200);
        fixtures::addSampleData(*other);
        fixtures::createNewLayoutFile(basen, kOldKey);
        const QStringList working = dump(*other);
        const QStringList shipped = dumpFile(basen, kOldKey);

        const auto outcome = datamodel::migraBaseNueva(dir.path(), kKey, kOldKey);

        EXPECT_EQ(outcome.result, datamodel::MigrationResult::InUse);
        EXPECT_EQ(datamodel::migrationMessage(outcome), datamodel::migrationInUseText());
        EXPECT_EQ(dump(*other), working);
        EXPECT_EQ(other->execute(QStringLiteral("update tanumero set numero = 4")), 1);
        other->close();
        EXPECT_NO_THROW(db::Database::open(base1, key, db::Sharing::Exclusive));
        EXPECT_EQ(dumpFile(basen, kOldKey), shipped);
        EXPECT_EQ(folderNames(dir.path()), (QStringList{QStringLiteral("BASEN.MDB"), QStringLiteral("base1.mdb")}));
    }
}

// --- A failed migration -----------------------------------------------------------------

struct FailureCase
{
    const char *what;
    void (*spoil)(const QString &folder);   // prepares the folder
    const char *reasonPart;                 // found in the message
    const char *setAside;                   // the name BASEN.MDB is given
    int clashingStudents;                   // maealu rows of the set-aside file
};

void makeNewFile(const QString &folder)
{
    fixtures::createNewLayoutFile(QDir(folder).filePath(QStringLiteral("BASEN.MDB")), kOldKey);
}

// The sixth of the fourteen tables, after five have been copied.
void clashInMaealu(const QString &folder)
{
    makeNewFile(folder);
    auto d = db::Database::open(QDir(folder).filePath(QStringLiteral("BASEN.MDB")), kOldKey);
    d->execute(QStringLiteral("insert into maealu (codalu, apellido) values (2, 'YA ESTABA')"));
}

// Two codes that are one for this program in tanumero's key, written by the
// head office's tools, which took them for two.
void duplicatesUnderTheSpanishEquality(const QString &folder)
{
    makeNewFile(folder);
    fixtures::writeAsAnotherProgram(QDir(folder).filePath(QStringLiteral("BASEN.MDB")), kOldKey,
                                    QStringLiteral("insert into tanumero (codcom, period, numero) values (?, 98, 1)"),
                                    {{QString::fromUtf8("ñ")}, {QString::fromUtf8("Ñ")}});
}

const FailureCase kFailures[] = {
    {"KeyClashMidway", clashInMaealu, "maealu", "BASEN.MDB.failed", 1},
    {"TableMissingInTheNewFile",
     [](const QString &folder) {
         makeNewFile(folder);
         db::Database::open(QDir(folder).filePath(QStringLiteral("BASEN.MDB")), kOldKey)
             ->dropTable(QStringLiteral("procur"));
     },
     "procur", "BASEN.MDB.failed", 0},
    {"NewFileUnderAnotherPassword",
     [](const QString &folder) {
         fixtures::createNewLayoutFile(QDir(folder).filePath(QStringLiteral("BASEN.MDB")),
                                       QStringLiteral("otra"));
     },
     "Error 26", "BASEN.MDB.failed", -1},
    {"EarlierSetAsideFileKept",
     [](const QString &folder) {
         writeFile(QDir(folder).filePath(QStringLiteral("basen.mdb.FAILED")), "earlier");
         clashInMaealu(folder);
     },
     "maealu", "BASEN.MDB.failed2", 1},
    {"DuplicatesUnderTheSpanishEquality", duplicatesUnderTheSpanishEquality, "la tabla tanumero",
     "BASEN.MDB.failed", 0},
};

class MigrationFails : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(MigrationFails, WorkingDatabaseUnchangedAndUsableNewFileSetAside)
{
    const FailureCase &c = GetParam();
    TestDir dir;
    const QString base1 = dir.file(QStringLiteral("base1.mdb"));
    {
        auto d = fixtures::createEarlierDatabase(base1, kKey, EarlierLayout::Before200);
        fixtures::addSampleData(*d);
    }
    c.spoil(dir.path());
    const QStringList working = dumpFile(base1, kKey);
    const QStringList before = folderNames(dir.path());

    const auto outcome = datamodel::migraBaseNueva(dir.path(), kKey, kOldKey);

    EXPECT_EQ(outcome.result, datamodel::MigrationResult::Failed);
    EXPECT_EQ(outcome.setAside, QString::fromLatin1(c.setAside));
    const QString message = datamodel::migrationMessage(outcome);
    EXPECT_TRUE(message.startsWith(QStringLiteral("No se pudo incorporar la base nueva BASEN.MDB.")))
        << qPrintable(message);
    EXPECT_TRUE(message.contains(QString::fromLatin1(c.reasonPart))) << qPrintable(message);
    EXPECT_TRUE(message.endsWith(QStringLiteral("quedó con el nombre %1.").arg(QString::fromLatin1(c.setAside))))
        << qPrintable(message);

    // The working database: same name, same content, open to the start.
    auto d = db::Database::open(base1, kKey);
    EXPECT_EQ(dump(*d), working);
    EXPECT_EQ(d->execute(QStringLiteral("update tanumero set numero = 4")), 1);

    QStringList after = before;
    after.removeAll(QStringLiteral("BASEN.MDB"));
    after << QString::fromLatin1(c.setAside);
    after.sort();
    EXPECT_EQ(folderNames(dir.path()), after);
    if (c.clashingStudents >= 0) {
        // Nothing of the copy stayed in the set-aside file.
        auto aside = db::Database::open(dir.file(QString::fromLatin1(c.setAside)), kOldKey);
        EXPECT_EQ(aside->scalar(QStringLiteral("select count(*) from maealu")).toInt(), c.clashingStudents);
        EXPECT_EQ(aside->scalar(QStringLiteral("select count(*) from basasi")).toInt(), 0);
        EXPECT_EQ(aside->scalar(QStringLiteral("select count(*) from usuarios")).toInt(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MigrationFails, ::testing::ValuesIn(kFailures),
                         [](const auto &info) { return std::string(info.param.what); });

TEST(MigrationFails, WhenTheNewFileCannotTakeTheNameTheWorkingFileIsPutBack)
{
    TestDir dir;
    const QString base1 = dir.file(QStringLiteral("base1.mdb"));
    {
        auto d = fixtures::createEarlierDatabase(base1, kKey, EarlierLayout::Before200);
        fixtures::addSampleData(*d);
    }
    makeNewFile(dir.path());
    // Something else answers to the name base1.mdb, letter case aside.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("BASE1.MDB")));
    const QStringList working = dumpFile(base1, kKey);

    const auto outcome = datamodel::migraBaseNueva(dir.path(), kKey, kOldKey);

    EXPECT_EQ(outcome.result, datamodel::MigrationResult::Failed);
    EXPECT_TRUE(outcome.reason.contains(QStringLiteral("renombrar"))) << qPrintable(outcome.reason);
    EXPECT_TRUE(datamodel::migrationMessage(outcome).contains(outcome.reason));
    EXPECT_EQ(dumpFile(base1, kKey), working);
    EXPECT_EQ(folderNames(dir.path()), (QStringList{QStringLiteral("BASE1.MDB"), QStringLiteral("BASEN.MDB.failed"),
                                                    QStringLiteral("base1.mdb")}));
}

// --- An interrupted migration ----------------------------------------------------------

// The process stops (a power cut, a kill) once the copy is committed and
// before any file is renamed. The next start migrates as if nothing had
// happened: every row arrives, once.
TEST(InterruptedMigration, TheNextStartMigratesEveryRowOnce)
{
    TestDir dir;
    const QString base1 = dir.file(QStringLiteral("base1.mdb"));
    makeWorkingFile(base1, Working::StartedOnce);
    makeNewFile(dir.path());
    QStringList students;
    QStringList users;
    QStringList certificates;
    {
        auto d = db::Database::open(base1, kKey);
        students = rowsOf(*d, QStringLiteral("maealu"), 0, 56);
        users = rowsOf(*d, QStringLiteral("usuarios_1"), 0, 4);
        certificates = rowsOf(*d, QStringLiteral("certiemitidos"), 0, 7);
    }

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        datamodel::setCopyCommittedHook([] { ::_exit(0); });
        try {
            datamodel::migraBaseNueva(dir.path(), kKey, kOldKey);
        } catch (...) {
        }
        ::_exit(1);   // it never reached the commit
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    {
        auto d = db::Database::open(base1, kKey);
        ASSERT_FALSE(datamodel::hasNewerLayout(*d));   // nothing was swapped
    }

    EXPECT_EQ(datamodel::migraBaseNueva(dir.path(), kKey, kOldKey).result, datamodel::MigrationResult::Migrated);

    EXPECT_EQ(folderNames(dir.path()), (QStringList{QStringLiteral("base1.mdb"), QStringLiteral("baseant0.mdb")}));
    auto d = db::Database::open(base1, kOldKey);
    EXPECT_TRUE(datamodel::hasNewerLayout(*d));
    EXPECT_EQ(rowsOf(*d, QStringLiteral("maealu"), 0, 56), students);
    EXPECT_EQ(rowsOf(*d, QStringLiteral("usuarios"), 0, 4).mid(1), users);   // after the shipped account
    EXPECT_EQ(rowsOf(*d, QStringLiteral("certiemitidos"), 0, 7), certificates);
}

// --- Lock files ---------------------------------------------------------------------------

// A lock file may be held by another program at any time: deleting it would
// let the next opener lock a new file of the same name, and the two would no
// longer exclude each other. A migration, done or failed, leaves every lock
// file where it was, the same file.
TEST(LockFiles, AMigrationLeavesEachLockFileAsItWas)
{
    struct Case { const char *what; void (*prepare)(const QString &folder); bool fails; };
    for (const Case &c : {Case{"migrated", makeNewFile, false}, Case{"failed", clashInMaealu, true}}) {
        SCOPED_TRACE(c.what);
        TestDir dir;
        fixtures::addSampleData(
            *fixtures::createEarlierDatabase(dir.file(QStringLiteral("base1.mdb")), kKey, EarlierLayout::Before200));
        c.prepare(dir.path());
        for (const auto &[name, key] : {std::pair{"base1.mdb", kKey}, std::pair{"BASEN.MDB", kOldKey}})
            db::Database::open(dir.file(QString::fromLatin1(name)), key)->close();
        QMap<QString, ino_t> locks;   // left by the opens above
        for (const QString &name : QDir(dir.path()).entryList({QStringLiteral("*.lck")}, QDir::Files)) {
            struct stat st;
            ASSERT_EQ(::stat(QFile::encodeName(dir.file(name)).constData(), &st), 0);
            locks.insert(name, st.st_ino);
        }
        ASSERT_EQ(locks.keys(), (QStringList{QStringLiteral("BASEN.lck"), QStringLiteral("base1.lck")}));

        EXPECT_EQ(datamodel::migraBaseNueva(dir.path(), kKey, kOldKey).result,
                  c.fails ? datamodel::MigrationResult::Failed : datamodel::MigrationResult::Migrated);

        for (auto it = locks.cbegin(); it != locks.cend(); ++it) {
            struct stat st;
            ASSERT_EQ(::stat(QFile::encodeName(dir.file(it.key())).constData(), &st), 0) << qPrintable(it.key());
            EXPECT_EQ(st.st_ino, it.value()) << qPrintable(it.key());
        }
    }
}

// The head office's tools ordered the new file's text indexes by another
// collation: after the migration they are in this program's order.
TEST(NewFileFromAnotherProgram, ItsTextIndexesAreRebuilt)
{
    TestDir dir;
    makeWorkingFile(dir.file(QStringLiteral("base1.mdb")), Working::NeverStarted);
    makeNewFile(dir.path());
    fixtures::addTeachersAsAnotherProgram(dir.file(QStringLiteral("BASEN.MDB")), kOldKey);

    EXPECT_EQ(datamodel::migraBaseNueva(dir.path(), kKey, kOldKey).result, datamodel::MigrationResult::Migrated);

    auto d = db::Database::open(dir.file(QStringLiteral("base1.mdb")), kOldKey);
    EXPECT_EQ(d->integrityCheck(), QStringLiteral("ok"));
    EXPECT_EQ(d->scalar(QStringLiteral("select codigo from maepro where nombre = ?"), {"zeta"}).toInt(), 201);
    EXPECT_EQ(d->scalar(QStringLiteral("select count(*) from maepro")).toInt(),
              fixtures::namesOutOfSpanishOrder().size() + 3);
}

// --- The layout test -------------------------------------------------------------------

TEST(LayoutTest, OnlyALongNrocurIsTheNewerLayout)
{
    struct Case { const char *what; const char *bascur; bool newer; };
    for (const Case &c : {Case{"shipped", "nrocur LONG INTEGER, codcur SHORT INTEGER", true},
                          Case{"earlier", "nrocur SHORT INTEGER, codcur SHORT INTEGER", false},
                          Case{"double", "codcur SHORT INTEGER, NROCUR DOUBLE", false},
                          Case{"another program's integer", "nrocur INTEGER", false}}) {
        SCOPED_TRACE(c.what);
        TestDir dir;
        auto d = db::Database::create(dir.file(QStringLiteral("x.mdb")), kKey);
        d->execute(QStringLiteral("create table bascur (%1)").arg(QString::fromLatin1(c.bascur)));
        EXPECT_EQ(datamodel::hasNewerLayout(*d), c.newer);
    }
    TestDir dir;
    auto d = db::Database::create(dir.file(QStringLiteral("x.mdb")), kKey);
    EXPECT_THROW(datamodel::hasNewerLayout(*d), db::Error);
    d->execute(QStringLiteral("create table bascur (codcur SHORT INTEGER)"));
    EXPECT_THROW(datamodel::hasNewerLayout(*d), db::Error);
}

} // namespace
