// The backup job on its own: file names, the copy it writes, what it does to
// base1.mdb, and every failure leaving base1.mdb whole.
#include "backup_test.h"
#include "support/another_program.h"

#include <QFileInfo>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace backup_test;

namespace {

class BackupJobTest : public BackupTest
{
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        Module1::baseDatos.reset();   // the job needs the file to itself
    }

    std::unique_ptr<db::Database> openBackup(const QString &name)
    {
        return db::Database::open(inDestination(name), kKey, db::Sharing::Shared, db::Access::ReadOnly);
    }
};

} // namespace

TEST(BackupNames, WeekdayCountsFromSunday)
{
    // 2024-03-03 was a Sunday.
    const QStringList codes{"01", "02", "03", "04", "05", "06", "07", "01"};
    for (int i = 0; i < codes.size(); ++i) {
        const QDate date = QDate(2024, 3, 3).addDays(i);
        EXPECT_EQ(backup::weekdayCode(date), codes[i]) << date.toString(Qt::ISODate).toStdString();
    }
}

TEST(BackupNames, FileNameFromBranchCodeAndWeekday)
{
    const QDate tuesday(2024, 3, 5);
    const QDate saturday(2024, 3, 9);
    const struct
    {
        QString code;
        QDate date;
        QString name;   // empty: refused
    } cases[] = {
        {"012", tuesday, "bk012d03.bck"},
        {"012", saturday, "bk012d07.bck"},
        {"999", QDate(2024, 3, 3), "bk999d01.bck"},
        {"", tuesday, "bkd03.bck"},      // before the first import
        {"   ", tuesday, "bkd03.bck"},
        {"12", tuesday, ""},
        {"12 ", tuesday, ""},
        {"01A", tuesday, ""},
        {"../", tuesday, ""},
        {"/..", tuesday, ""},
        {QString::fromUtf8("１２３"), tuesday, ""},   // digits, but not ASCII ones
    };
    for (const auto &c : cases)
        EXPECT_EQ(backup::backupFileName(c.code, c.date), c.name) << c.code.toStdString();
}

TEST(BackupNames, FolderOfTheChosenPath)
{
    const struct
    {
        QString chosen;
        QString folder;
    } cases[] = {
        {"/datos/copias/BACKUP", "/datos/copias/"},
        {"/datos/copias/a", "/datos/copias/"},
        {"/datos/copias/lunes.bck", "/datos/copias/"},
        {"/datos/copias/sub/x", "/datos/copias/sub/"},
        {"/BACKUP", "/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(backup::folderOf(c.chosen), c.folder) << c.chosen.toStdString();
}

// The error's number and its words stand apart from each other and from the
// sentence, as in every other message. The number is one the user can look
// up: errno for a file error, the engine's primary code for a database
// error, never an extended code of the engine. The advice to close the
// windows (string 342) is given only where another program's windows have
// the file; what this user may not write is told in the words of every
// refused write, which name it and whom to ask.
TEST(BackupNames, FailureMessageFormat)
{
    using Cause = backup::Outcome::Cause;
    const QString advice = QStringLiteral("Error al intentar hacer backup, verifique que no haya ventanas abiertas.");
    const QString failed = QStringLiteral("Error al intentar hacer backup.");
    const QString folderRefusal = db::folderNotWritableMessage(QStringLiteral("/datos"));
    const QString fileRefusal = db::fileNotWritableMessage(QStringLiteral("/datos/base1.mdb"));
    const struct
    {
        const char *name;
        backup::Outcome outcome;
        QString message;
    } cases[] = {
        {"file in use",
         {false, 11, QStringLiteral("el archivo /datos/base1.mdb está siendo usado por otro programa"), Cause::InUse},
         advice + QStringLiteral(" (Error 11: el archivo /datos/base1.mdb está siendo usado por otro programa).")},
        {"busy refusal", {false, SQLITE_BUSY, db::busyMessage(), Cause::InUse},
         advice + QStringLiteral(" (Error 5: ") + db::busyMessage() + QStringLiteral(")")},
        {"file error", {false, 2, QStringLiteral("no existe el archivo o el directorio")},
         failed + QStringLiteral(" (Error 2: no existe el archivo o el directorio).")},
        {"engine error", {false, SQLITE_CORRUPT, QStringLiteral("database disk image is malformed")},
         failed + QStringLiteral(" (Error 11: database disk image is malformed).")},
        {"engine error of an extended code", {false, SQLITE_IOERR_WRITE, QStringLiteral("disk I/O error")},
         failed + QStringLiteral(" (Error 10: disk I/O error).")},
        {"words ending in a period and a blank", {false, 28, QStringLiteral("No queda espacio en el disco. ")},
         failed + QStringLiteral(" (Error 28: No queda espacio en el disco.)")},
        {"folder that cannot be written", {false, db::kFolderNotWritable, folderRefusal, Cause::CannotWrite},
         failed + QLatin1Char(' ') + folderRefusal},
        {"file that cannot be written", {false, db::kFileNotWritable, fileRefusal, Cause::CannotWrite},
         failed + QLatin1Char(' ') + fileRefusal},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = backup::failureMessage(c.outcome);
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(message.endsWith(QLatin1Char('.')) || message.endsWith(QLatin1Char(')')));
        EXPECT_FALSE(message.endsWith(QStringLiteral(".).")));
    }
}

TEST_F(BackupJobTest, WritesTheCompactedEncryptedCopyAndKeepsBase1)
{
    const backup::Outcome outcome = backup::runBackup(request());
    ASSERT_TRUE(outcome.ok) << outcome.code << " " << outcome.description.toStdString();

    EXPECT_EQ(destinationEntries(), QStringList{"bk012d03.bck"});   // no temporary file left
    auto copy = openBackup(QStringLiteral("bk012d03.bck"));
    EXPECT_EQ(dump(*copy), original());
    EXPECT_EQ(copy->integrityCheck(), QStringLiteral("ok"));
    copy.reset();
    // Encrypted: the file does not open without the key's help.
    EXPECT_FALSE(bytes(inDestination(QStringLiteral("bk012d03.bck"))).startsWith("SQLite format 3"));
    EXPECT_THROW(db::Database::open(inDestination(QStringLiteral("bk012d03.bck")), QStringLiteral("otra")),
                 db::Error);

    auto working = db::Database::open(base1(), kKey);
    EXPECT_EQ(dump(*working), original());
    EXPECT_EQ(working->integrityCheck(), QStringLiteral("ok"));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("base2.mdb"))));
}

TEST_F(BackupJobTest, CompactsBase1InPlace)
{
    {
        auto database = db::Database::open(base1(), kKey);
        db::Transaction transaction(*database);
        database->execute(QStringLiteral("create table relleno (x MEMO TEXT)"));
        for (int i = 0; i < 200; ++i)
            database->execute(QStringLiteral("insert into relleno values (?)"), {QString(1000, QLatin1Char('x'))});
        transaction.commit();
        database->dropTable(QStringLiteral("relleno"));
    }
    const qint64 before = QFileInfo(base1()).size();
    ASSERT_TRUE(backup::runBackup(request()).ok);
    EXPECT_LT(QFileInfo(base1()).size(), before);
    auto working = db::Database::open(base1(), kKey);
    EXPECT_EQ(dump(*working), original());
}

// A first import begun and not finished marks the file's header (its user
// version): the backup file, like base1.mdb compacted in place, keeps the
// mark, so a copy put back in place is a first import again.
TEST_F(BackupJobTest, TheCopyKeepsTheFirstImportMark)
{
    db::Database::open(base1(), kKey)->execute(QStringLiteral("PRAGMA user_version = 1"));
    ASSERT_TRUE(backup::runBackup(request()).ok);
    EXPECT_EQ(openBackup(QStringLiteral("bk012d03.bck"))->scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    EXPECT_EQ(db::Database::open(base1(), kKey)->scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);
}

TEST_F(BackupJobTest, OverwritesLastWeeksFileUnderItsSpelling)
{
    QFile old(inDestination(QStringLiteral("BK012D03.BCK")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("last week");
    old.close();

    ASSERT_TRUE(backup::runBackup(request()).ok);
    EXPECT_EQ(destinationEntries(), QStringList{"BK012D03.BCK"});
    EXPECT_EQ(dump(*openBackup(QStringLiteral("BK012D03.BCK"))), original());

    // Another weekday writes a file of its own.
    ASSERT_TRUE(backup::runBackup(request(QDate(2024, 3, 9))).ok);
    EXPECT_EQ(destinationEntries(), (QStringList{"BK012D03.BCK", "bk012d07.bck"}));
}

TEST_F(BackupJobTest, RemovesALeftoverBase2)
{
    QFile leftover(dir.file(QStringLiteral("base2.mdb")));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("interrupted");
    leftover.close();

    ASSERT_TRUE(backup::runBackup(request()).ok);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("base2.mdb"))));
    EXPECT_EQ(dump(*openBackup(QStringLiteral("bk012d03.bck"))), original());
}

TEST_F(BackupJobTest, BeforeTheFirstImportTheFileHasNoBranchCode)
{
    backup::Request r = request();
    r.branchCode.clear();
    ASSERT_TRUE(backup::runBackup(r).ok);
    EXPECT_EQ(destinationEntries(), QStringList{"bkd03.bck"});
}

TEST_F(BackupJobTest, BackupBesideBase1InTheProgramFolder)
{
    backup::Request r = request();
    r.destinationFolder = dir.path() + QLatin1Char('/');
    ASSERT_TRUE(backup::runBackup(r).ok);
    auto copy = db::Database::open(dir.file(QStringLiteral("bk012d03.bck")), kKey);
    EXPECT_EQ(dump(*copy), original());
    copy.reset();
    EXPECT_EQ(dump(*db::Database::open(base1(), kKey)), original());
}

// Each failure: the error number, base1.mdb exactly as it was, the backup
// file as it was (absent here) and nothing else left in the destination.
TEST_F(BackupJobTest, FailuresLeaveEverythingAsItWas)
{
    std::unique_ptr<db::Database> otherProgram;
    const struct
    {
        const char *name;
        std::function<void(backup::Request &)> prepare;
        int code;
        QString description;   // empty: not checked
        bool inUse = false;    // another program's windows: the advice to close them
    } cases[] = {
        {"held by another connection",
         [&](backup::Request &) { otherProgram = db::Database::open(base1(), kKey); },
         EWOULDBLOCK, {}, true},
        {"branch code not three digits",
         [](backup::Request &r) { r.branchCode = QStringLiteral("1/"); },
         EINVAL, QStringLiteral("El código de filial \"1/\" no es de tres cifras.")},
        {"destination folder missing",
         [&](backup::Request &r) { r.destinationFolder = dir.file(QStringLiteral("no/existe/")); },
         ENOENT, {}},
        {"wrong password",
         [](backup::Request &r) { r.password = QStringLiteral("otra"); },
         SQLITE_NOTADB, {}},
        {"backup name taken by a folder",
         [&](backup::Request &) { QDir().mkpath(inDestination(QStringLiteral("bk012d03.bck"))); },
         EISDIR, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backup::Request r = request();
        c.prepare(r);
        const QByteArray before = bytes(base1());
        const QStringList entriesBefore = destinationEntries();

        const backup::Outcome outcome = backup::runBackup(r);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_FALSE(outcome.description.isEmpty());
        if (!c.description.isEmpty()) {
            EXPECT_EQ(outcome.description, c.description);
        }
        EXPECT_EQ(outcome.cause == backup::Outcome::Cause::InUse, c.inUse);
        EXPECT_EQ(backup::failureMessage(outcome).contains(QStringLiteral("ventanas abiertas")), c.inUse)
            << backup::failureMessage(outcome).toStdString();

        otherProgram.reset();
        EXPECT_EQ(bytes(base1()), before);
        EXPECT_EQ(destinationEntries(), entriesBefore);
        QDir(inDestination(QStringLiteral("bk012d03.bck"))).removeRecursively();
    }
    EXPECT_EQ(dump(*db::Database::open(base1(), kKey)), original());
}

TEST_F(BackupJobTest, ReadOnlyBackupFileIsNotOverwritten)
{
    const QString existing = inDestination(QStringLiteral("bk012d03.bck"));
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("protected");
    old.close();
    ASSERT_TRUE(QFile::setPermissions(existing, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QByteArray before = bytes(base1());

    const backup::Outcome outcome = backup::runBackup(request());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.code, EACCES);
    EXPECT_EQ(outcome.cause, backup::Outcome::Cause::CannotWrite);
    EXPECT_EQ(backup::failureMessage(outcome),
              QStringLiteral("Error al intentar hacer backup. No se puede escribir en el archivo de backup %1; pida al "
                             "administrador permiso de escritura en ese archivo e intente nuevamente.")
                  .arg(existing));
    EXPECT_EQ(bytes(existing), QByteArray("protected"));
    EXPECT_EQ(bytes(base1()), before);
    EXPECT_EQ(destinationEntries(), QStringList{"bk012d03.bck"});
}

// What this user may not write (made by another user of a shared folder):
// base1.mdb itself, the program folder, or the destination folder. The job
// fails in the words of every refused write, which name what cannot be
// written (never the backup's temporary file) and whom to ask, without the
// advice to close the windows, and leaves the rows as they were (base1.mdb
// byte for byte where it fails before the repair) and the destination empty.
TEST_F(BackupJobTest, WhatThisUserCannotWriteIsNamed)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root from writing";
    const struct
    {
        const char *name;
        QString path;
        mode_t mode;
        mode_t restore;
        int code;
        QString description;
        bool byteForByte;
    } cases[] = {
        {"base1.mdb", base1(), 0444, 0644, SQLITE_READONLY,
         QStringLiteral("No se puede escribir en el archivo de la base de datos (%1); pida al administrador permiso "
                        "de escritura en ese archivo y vuelva a abrir el programa.")
             .arg(QFileInfo(base1()).absoluteFilePath()),
         true},
        {"program folder", dir.path(), 0555, 0755, db::kFolderNotWritable,
         QStringLiteral("No se puede escribir en la carpeta de la base de datos (%1); pida al administrador permiso "
                        "de escritura en esa carpeta e intente nuevamente.")
             .arg(QFileInfo(base1()).absolutePath()),
         true},
        {"destination folder", destination(), 0555, 0755, EACCES,
         QStringLiteral("No se puede escribir en la carpeta elegida para el backup (%1); pida al administrador "
                        "permiso de escritura en esa carpeta e intente nuevamente.")
             .arg(destination()),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = bytes(base1());
        ASSERT_EQ(::chmod(QFile::encodeName(c.path).constData(), c.mode), 0);
        const backup::Outcome outcome = backup::runBackup(request());
        ::chmod(QFile::encodeName(c.path).constData(), c.restore);

        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.description, c.description);
        EXPECT_EQ(outcome.cause, backup::Outcome::Cause::CannotWrite);
        EXPECT_EQ(backup::failureMessage(outcome), QStringLiteral("Error al intentar hacer backup. ") + c.description);
        if (c.byteForByte) {
            EXPECT_EQ(bytes(base1()), before);
        }
        EXPECT_EQ(destinationEntries(), QStringList());
        EXPECT_EQ(dump(*db::Database::open(base1(), kKey)), original());
    }
}

TEST_F(BackupJobTest, IntegrityFindingFailsTheJob)
{
    {
        // An index that no longer matches its table: the rows of bascur are
        // indexed by nrocur, and the schema is made to say the index is on codcur.
        auto database = db::Database::open(base1(), kKey);
        const QString index = database->findIndex(QStringLiteral("bascur"), QStringLiteral("PrimaryKey"));
        ASSERT_FALSE(index.isEmpty());
        database->execute(QStringLiteral("PRAGMA writable_schema = ON"));
        database->execute(QStringLiteral("update sqlite_master set sql = ? where name = ?"),
                          {QStringLiteral("CREATE UNIQUE INDEX \"%1\" ON bascur (codcur)").arg(index), index});
        database->execute(QStringLiteral("PRAGMA writable_schema = OFF"));
    }
    const QByteArray before = bytes(base1());

    const backup::Outcome outcome = backup::runBackup(request());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.code, SQLITE_CORRUPT);
    EXPECT_FALSE(outcome.description.isEmpty());
    EXPECT_FALSE(outcome.description.contains(QLatin1Char('\n')));
    EXPECT_EQ(bytes(base1()), before);
    EXPECT_TRUE(destinationEntries().isEmpty());
}

// The repair rebuilds the text indexes another program wrote, where the
// integrity check alone would refuse the file.
TEST_F(BackupJobTest, RepairRebuildsTheIndexesAnotherProgramWrote)
{
    fixtures::addTeachersAsAnotherProgram(base1(), kKey);

    const backup::Outcome outcome = backup::runBackup(request());
    ASSERT_TRUE(outcome.ok) << outcome.code << " " << outcome.description.toStdString();

    for (const QString &path : {base1(), inDestination(QStringLiteral("bk012d03.bck"))}) {
        SCOPED_TRACE(path.toStdString());
        auto database = db::Database::open(path, kKey);
        EXPECT_EQ(database->integrityCheck(), QStringLiteral("ok"));
        EXPECT_EQ(database->scalar(QStringLiteral("select codigo from maepro where nombre = ?"), {"zeta"}).toInt(),
                  201);
    }
}

// Two values that are one for this program in a UNIQUE index: the job fails
// naming the table, and base1.mdb stays exactly as it was.
TEST_F(BackupJobTest, DuplicatesUnderTheSpanishEqualityFailTheJob)
{
    fixtures::writeAsAnotherProgram(base1(), kKey,
                                    QStringLiteral("insert into tanumero (codcom, period, numero) values (?, 98, 1)"),
                                    {{QString::fromUtf8("ñ")}, {QString::fromUtf8("Ñ")}});
    fixtures::addTeachersAsAnotherProgram(base1(), kKey);
    const QByteArray before = bytes(base1());

    const backup::Outcome outcome = backup::runBackup(request());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.code, SQLITE_CONSTRAINT);
    EXPECT_TRUE(outcome.description.contains(QStringLiteral("la tabla tanumero")))
        << outcome.description.toStdString();
    EXPECT_EQ(bytes(base1()), before);
    EXPECT_TRUE(destinationEntries().isEmpty());
}

// A destination so deep that the backup file's path fits the system's limit
// and the hidden temporary file's longer one does not: the error names the
// file the user chose, never the temporary one.
TEST_F(BackupJobTest, AnErrorOfTheCopyNamesTheBackupFile)
{
    QString deep = destination();
    constexpr int kLength = 4075;   // + "/bk012d03.bck" fits PATH_MAX, the temporary name does not
    while (deep.size() < kLength)
        deep += QLatin1Char('/') + QString(qMin(200, kLength - int(deep.size()) - 1), QLatin1Char('d'));
    ASSERT_EQ(deep.size(), kLength);
    ASSERT_TRUE(QDir().mkpath(deep));
    backup::Request r = request();
    r.destinationFolder = deep + QLatin1Char('/');

    const backup::Outcome outcome = backup::runBackup(r);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.code, ENAMETOOLONG);
    EXPECT_TRUE(outcome.description.contains(deep + QStringLiteral("/bk012d03.bck:")))
        << outcome.description.toStdString();
    EXPECT_FALSE(outcome.description.contains(QStringLiteral(".tmp"))) << outcome.description.toStdString();
    EXPECT_EQ(dump(*db::Database::open(base1(), kKey)), original());
    QDir(destination()).removeRecursively();
}

// A program folder in which the engine cannot make its rollback journal (a
// workstation whose user may not write there; a journal name that is a link
// to nowhere stops root as well): the repair's write is refused in the
// words of every refused write, not as open windows, and base1.mdb stays as
// it was.
TEST_F(BackupJobTest, AProgramFolderThatCannotBeWrittenIsToldInTheWordsOfARefusedWrite)
{
    const QString journal = base1() + QStringLiteral("-journal");
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("no-existe/diario")), journal));
    const QByteArray before = bytes(base1());

    const backup::Outcome outcome = backup::runBackup(request());
    QFile::remove(journal);

    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.description, db::folderNotWritableMessage(dir.path()));
    EXPECT_EQ(backup::failureMessage(outcome),
              QStringLiteral("Error al intentar hacer backup. ") + db::folderNotWritableMessage(dir.path()));
    EXPECT_EQ(bytes(base1()), before);
    EXPECT_TRUE(destinationEntries().isEmpty());
}
