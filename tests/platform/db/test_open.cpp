// Opening, creating, keys, the "in use" lock and closing.
#include "dbtest.h"
#include "support/fixtures_database.h"

#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <sqlite3.h>

using namespace dbtest;
using db::Access;
using db::Database;
using db::Sharing;

namespace {

class OpenTest : public DbTest {};

TEST_F(OpenTest, CreatedFileReopensWithItsKey)
{
    makeDb()->close();
    auto db = Database::open(file(), kKey);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 3);
    EXPECT_TRUE(db->isOpen());
    EXPECT_FALSE(db->isReadOnly());
    EXPECT_FALSE(db->isExclusive());
}

TEST_F(OpenTest, NewFileIsAKeyedDatabaseAtOnce)
{
    Database::create(file(), kKey)->close();
    const QByteArray bytes = fileBytes(file());
    EXPECT_GT(bytes.size(), 0);
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));   // encrypted
    EXPECT_EQ(Database::open(file(), kKey)->tables(), QStringList());
}

TEST_F(OpenTest, MissingFileIsAnErrorAndNothingIsCreated)
{
    struct Case { Sharing sharing; Access access; };
    for (const Case &c : {Case{Sharing::Shared, Access::ReadWrite}, Case{Sharing::Exclusive, Access::ReadWrite},
                          Case{Sharing::Shared, Access::ReadOnly}}) {
        const db::Error e = errorOf([&] { Database::open(file(), kKey, c.sharing, c.access); });
        EXPECT_EQ(e.origin(), db::Error::Origin::System);
        EXPECT_EQ(e.code(), ENOENT);
        EXPECT_TRUE(e.message().contains(file())) << e.message().toStdString();
        EXPECT_FALSE(QFileInfo::exists(file()));
        EXPECT_FALSE(QFileInfo::exists(file("base1.lck")));
    }
}

TEST_F(OpenTest, CreateRefusesAnExistingFile)
{
    makeDb()->close();
    const QByteArray before = fileBytes(file());
    const db::Error e = errorOf([&] { Database::create(file(), kKey); });
    EXPECT_EQ(e.origin(), db::Error::Origin::System);
    EXPECT_EQ(e.code(), EEXIST);
    EXPECT_EQ(fileBytes(file()), before);
}

TEST_F(OpenTest, WrongKeyFailsClearlyAndLeavesTheFileUnchanged)
{
    makeDb()->close();
    const QByteArray before = fileBytes(file());
    struct Case { QString key; Sharing sharing; Access access; };
    const Case cases[] = {
        {"clave-erronea", Sharing::Shared, Access::ReadWrite},
        {"clave-erronea", Sharing::Exclusive, Access::ReadWrite},
        {"clave-erronea", Sharing::Shared, Access::ReadOnly},
        {kKey + "x", Sharing::Shared, Access::ReadWrite},
    };
    for (const Case &c : cases) {
        const db::Error e = errorOf([&] { Database::open(file(), c.key, c.sharing, c.access); });
        EXPECT_EQ(e.origin(), db::Error::Origin::Engine);
        EXPECT_EQ(e.code(), SQLITE_NOTADB);
        EXPECT_TRUE(e.message().contains("contraseña incorrecta")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(c.key));
        EXPECT_EQ(fileBytes(file()), before);
        EXPECT_FALSE(QFileInfo::exists(file("base1.mdb-journal")));
    }
    // The failed opens released their locks.
    EXPECT_NO_THROW(Database::open(file(), kKey, Sharing::Exclusive));
}

TEST_F(OpenTest, FileThatIsNoDatabaseIsRefusedUnchanged)
{
    QFile f(file("notes.mdb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    const db::Error e = errorOf([&] { Database::open(file("notes.mdb"), kKey); });
    EXPECT_EQ(e.code(), SQLITE_NOTADB);
    EXPECT_EQ(fileBytes(file("notes.mdb")), QByteArray(4096, 'x'));
}

// A file that cannot be used is refused by what is wrong with it, named,
// whatever the open asks, and nothing is written into it.
TEST_F(OpenTest, AFileThatCannotBeUsedIsToldByWhatIsWrongAndLeftUnchanged)
{
    {
        auto db = makeDb();
        for (int i = 0; i < 200; ++i)
            db->execute(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {i, QStringLiteral("fila %1").arg(i)});
    }
    const QByteArray whole = fileBytes(file());
    ASSERT_GT(whole.size(), 4096);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString key;
        db::FileProblem problem;
        int code;
        const char *told;
    };
    const Case cases[] = {
        {"no bytes", QByteArray(), kKey, db::FileProblem::Empty, SQLITE_EMPTY, "está vacío"},
        {"cut at half", whole.left(whole.size() / 2), kKey, db::FileProblem::Damaged, SQLITE_CORRUPT, "está dañado"},
        {"cut within its last page", whole.chopped(100), kKey, db::FileProblem::Damaged, SQLITE_CORRUPT,
         "está dañado"},
        {"random bytes", fixtures::noise(8192), kKey, db::FileProblem::NotADatabase, SQLITE_NOTADB, "no es una base de datos"},
        {"another key", whole, QStringLiteral("otra"), db::FileProblem::NotADatabase, SQLITE_NOTADB,
         "no es una base de datos"},
    };
    const QString path = file(QStringLiteral("dañada.mdb"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        for (const auto &[sharing, access] : {std::pair{Sharing::Shared, Access::ReadWrite},
                                              std::pair{Sharing::Exclusive, Access::ReadWrite},
                                              std::pair{Sharing::Shared, Access::ReadOnly}}) {
            const db::Error e = errorOf([&] { Database::open(path, c.key, sharing, access); });
            EXPECT_EQ(e.code(), c.code);
            EXPECT_EQ(db::fileProblem(e), c.problem);
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.told))) << e.message().toStdString();
            EXPECT_EQ(fileBytes(path), c.bytes);
            EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
        }
    }
    // Any other error is no file problem.
    EXPECT_EQ(db::fileProblem(errorOf([&] { Database::open(file(QStringLiteral("falta.mdb")), kKey); })),
              db::FileProblem::None);
}

TEST_F(OpenTest, EmptyKeyIsRefused)
{
    makeDb()->close();
    EXPECT_EQ(errorOf([&] { Database::open(file(), QString()); }).code(), SQLITE_MISUSE);
    EXPECT_EQ(errorOf([&] { Database::create(file("new.mdb"), QString()); }).code(), SQLITE_MISUSE);
    EXPECT_FALSE(QFileInfo::exists(file("new.mdb")));
}

TEST_F(OpenTest, RekeyChangesTheKey)
{
    makeDb()->close();
    {
        auto db = Database::open(file(), kKey, Sharing::Exclusive);
        db->rekey("nueva-clave");
    }
    EXPECT_EQ(errorOf([&] { Database::open(file(), kKey); }).code(), SQLITE_NOTADB);
    auto db = Database::open(file(), "nueva-clave");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 3);
}

TEST_F(OpenTest, ReadOnlyOpenRefusesWrites)
{
    makeDb()->close();
    const QByteArray before = fileBytes(file());
    auto db = Database::open(file(), kKey, Sharing::Shared, Access::ReadOnly);
    EXPECT_TRUE(db->isReadOnly());
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 3);
    EXPECT_EQ(errorOf([&] { db->execute("DELETE FROM t"); }).code(), SQLITE_READONLY);
    db->close();
    EXPECT_EQ(fileBytes(file()), before);
}

TEST_F(OpenTest, InUseLockBesideTheFile)
{
    makeDb()->close();
    struct Case { Sharing first; Access firstAccess; Sharing second; bool secondOpens; };
    const Case cases[] = {
        {Sharing::Shared, Access::ReadWrite, Sharing::Shared, true},
        {Sharing::Shared, Access::ReadOnly, Sharing::Shared, true},
        {Sharing::Shared, Access::ReadWrite, Sharing::Exclusive, false},
        {Sharing::Shared, Access::ReadOnly, Sharing::Exclusive, false},
        {Sharing::Exclusive, Access::ReadWrite, Sharing::Shared, false},
        {Sharing::Exclusive, Access::ReadWrite, Sharing::Exclusive, false},
    };
    for (const Case &c : cases) {
        auto first = Database::open(file(), kKey, c.first, c.firstAccess);
        EXPECT_TRUE(QFileInfo::exists(file("base1.lck")));
        if (c.secondOpens) {
            EXPECT_NO_THROW(Database::open(file(), kKey, c.second));
        } else {
            const db::Error e = errorOf([&] { Database::open(file(), kKey, c.second); });
            EXPECT_EQ(e.origin(), db::Error::Origin::System);
            EXPECT_EQ(e.code(), EWOULDBLOCK);
            EXPECT_TRUE(e.message().contains("usado por otro programa")) << e.message().toStdString();
        }
        first->close();
        // Once the first connection is closed the file is free again.
        EXPECT_NO_THROW(Database::open(file(), kKey, Sharing::Exclusive));
    }
}

TEST_F(OpenTest, LockHeldByAnotherProgramRefusesExclusiveOpen)
{
    makeDb()->close();
    QProcess holder;
    holder.start("/usr/bin/flock", {"--shared", "--no-fork", file("base1.lck"), "sleep", "30"});
    ASSERT_TRUE(holder.waitForStarted());
    // Wait until the other program holds the lock.
    bool held = false;
    for (int i = 0; i < 100 && !held; ++i) {
        try {
            Database::open(file(), kKey, Sharing::Exclusive);
            QThread::msleep(20);
        } catch (const db::Error &e) {
            held = e.code() == EWOULDBLOCK;
        }
    }
    EXPECT_TRUE(held);
    EXPECT_NO_THROW(Database::open(file(), kKey, Sharing::Shared));
    holder.kill();
    holder.waitForFinished();
    EXPECT_NO_THROW(Database::open(file(), kKey, Sharing::Exclusive));
}

TEST_F(OpenTest, ProgramsStartedWhileOpenDoNotInheritTheLock)
{
    makeDb()->close();
    auto db = Database::open(file(), kKey);
    QProcess child;
    child.start("/bin/sleep", {"30"});
    ASSERT_TRUE(child.waitForStarted());
    db->close();
    EXPECT_NO_THROW(Database::open(file(), kKey, Sharing::Exclusive));
    child.kill();
    child.waitForFinished();
}

TEST_F(OpenTest, ConnectionSettings)
{
    auto db = makeDb();
    EXPECT_EQ(db->scalar("PRAGMA cache_size").toInt(), -db::kPageCacheKiB);
    // Not the engine's own timer: the layer's wait (db::WaitLimits).
    EXPECT_EQ(db->scalar("PRAGMA busy_timeout").toInt(), 0);
    EXPECT_EQ(db->scalar("PRAGMA journal_mode").toString(), "delete");
    // A file that another program left in WAL mode is given a rollback journal again.
    db->scalar("PRAGMA journal_mode = WAL");
    db->close();
    EXPECT_EQ(Database::open(file(), kKey, Sharing::Shared, Access::ReadOnly)
                  ->scalar("PRAGMA journal_mode").toString(), "wal");
    db = Database::open(file(), kKey);
    EXPECT_EQ(db->scalar("PRAGMA journal_mode").toString(), "delete");
    db->close();
    EXPECT_FALSE(QFileInfo::exists(file("base1.mdb-wal")));
}

TEST_F(OpenTest, ClosedDatabaseRefusesWorkButSnapshotsStayReadable)
{
    auto db = makeDb();
    db::Snapshot s = db->snapshot("SELECT name FROM t ORDER BY id");
    db::TableRecordset t = db->table("t");
    db->close();
    EXPECT_FALSE(db->isOpen());
    EXPECT_EQ(errorOf([&] { db->execute("DELETE FROM t"); }).code(), SQLITE_MISUSE);
    EXPECT_EQ(errorOf([&] { t.moveNext(); }).code(), SQLITE_MISUSE);
    EXPECT_EQ(s.value(0).toString(), "uno");
    EXPECT_EQ(s.recordCount(), 3);
    EXPECT_NO_THROW(Database::open(file(), kKey, Sharing::Exclusive));
}

} // namespace
