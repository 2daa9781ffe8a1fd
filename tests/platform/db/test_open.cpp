// Opening, creating, keys, the "in use" lock and closing.
#include "dbtest.h"
#include "support/file_size_limit.h"
#include "support/full_disk.h"
#include "support/fixtures_database.h"
#include "support/param_name.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <sqlite3.h>

#include <functional>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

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
    const db::Error plain = errorOf([&] { db->execute("DELETE FROM t"); });
    EXPECT_EQ(plain.code(), SQLITE_READONLY);
    EXPECT_EQ(plain.message(), QStringLiteral("La base de datos (%1) está abierta solo para lectura; no se puede "
                                              "escribir en ella.")
                                   .arg(QFileInfo(file()).absoluteFilePath()));
    // A write transaction is refused before it reads; a step of the
    // start-up reads, and its write is refused where it is made.
    EXPECT_EQ(errorOf([&] { db::Transaction t(*db); }).message(), plain.message());
    EXPECT_EQ(db->transactionDepth(), 0);
    {
        db::Transaction t(*db, db::Transaction::SetUp::Step);
        EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 3);
        EXPECT_EQ(errorOf([&] { db->execute("DELETE FROM t"); }).message(), plain.message());
    }
    EXPECT_EQ(db->transactionDepth(), 0);
    db->close();
    EXPECT_EQ(fileBytes(file()), before);
}

// Runs `undo` once: when called, or else when the test ends, however it ends.
class UndoOnce
{
public:
    explicit UndoOnce(std::function<void()> undo) : undo_(std::move(undo)) {}
    ~UndoOnce() { (*this)(); }
    UndoOnce(const UndoOnce &) = delete;
    UndoOnce &operator=(const UndoOnce &) = delete;
    void operator()()
    {
        if (undo_)
            std::exchange(undo_, nullptr)();
    }

private:
    std::function<void()> undo_;
};

// How a workstation's write meets a folder it cannot write: the rollback
// journal cannot be made beside the file.
struct UnwritableFolderCase
{
    const char *name;
    // Makes the folder of `path` unwritable for this connection's writes
    // (false: not possible here, the reason in *why), and undoes it.
    std::function<bool(const QString &path, QString *why)> make;
    std::function<void(const QString &path)> undo;
};

class UnwritableFolder : public OpenTest, public ::testing::WithParamInterface<UnwritableFolderCase>
{
};

// The write is refused in words that name the folder and what to ask for,
// as a refused write (nothing written, to be tried again); reads go on, and
// once the folder can be written the same write is made.
TEST_P(UnwritableFolder, AWriteIsRefusedInWordsNamingTheFolder)
{
    const UnwritableFolderCase &c = GetParam();
    makeDb()->close();
    auto db = Database::open(file(), kKey);
    QString why;
    if (!c.make(file(), &why))
        GTEST_SKIP() << why.toStdString();
    // Undone however the test ends: the folder must be removable.
    UndoOnce undo([&] { c.undo(file()); });
    const QByteArray before = fileBytes(file());

    const db::Error plain = errorOf([&] { db->execute("DELETE FROM t WHERE id = 3"); });
    EXPECT_EQ(plain.code(), db::kFolderNotWritable);
    EXPECT_EQ(plain.message(),
              QStringLiteral("No se puede escribir en la carpeta de la base de datos (%1); pida al administrador "
                             "permiso de escritura en esa carpeta e intente nuevamente.")
                  .arg(QFileInfo(file()).absolutePath()));
    EXPECT_TRUE(db::isRefusedWrite(plain));
    EXPECT_FALSE(db::isBusyError(plain));
    // A write transaction is refused in the same words: at its begin where
    // this user cannot write the folder, before it takes the writers' turn;
    // at its first write where only the journal cannot be made.
    const db::Error inside = errorOf([&] {
        db::Transaction t(*db);
        db->execute("INSERT INTO t VALUES (4, 'cuatro')");
    });
    EXPECT_EQ(inside.code(), db::kFolderNotWritable);
    EXPECT_EQ(inside.message(), plain.message());
    EXPECT_EQ(db->transactionDepth(), 0);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 3);
    EXPECT_EQ(fileBytes(file()), before);

    undo();
    db->execute("DELETE FROM t WHERE id = 3");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 2);
}

const UnwritableFolderCase kUnwritableFolders[] = {
    // Works for every user, root included: the journal's name is a link to
    // a folder that does not exist, so the engine cannot make the journal.
    {"journal_name_a_link_to_nowhere",
     [](const QString &path, QString *) {
         return QFile::link(QStringLiteral("/nonexistent-folder-of-filial/journal"), path + QStringLiteral("-journal"));
     },
     [](const QString &path) { QFile::remove(path + QStringLiteral("-journal")); }},
    // The folder's permissions, which stop every user but root (another
    // user's workstation meets them in Workstations.AnotherUserWhoCannotWriteTheFolderIsRefusedInWords).
    {"folder_without_write_permission",
     [](const QString &path, QString *why) {
         if (::geteuid() == 0) {
             *why = QStringLiteral("permissions do not stop root from writing");
             return false;
         }
         return ::chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), 0555) == 0;
     },
     [](const QString &path) { ::chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), 0755); }},
};
INSTANTIATE_TEST_SUITE_P(OpenTest, UnwritableFolder, ::testing::ValuesIn(kUnwritableFolders), ParamName{});

// Permissions stop every user but root.
bool skipAsRoot(QString *why)
{
    if (::geteuid() != 0)
        return false;
    *why = QStringLiteral("permissions do not stop root from writing");
    return true;
}

// A step of the start-up in a folder this user cannot write, while another
// connection holds the writers' turn and the write lock: it reads without
// waiting for the turn, one with nothing to write goes through, and one that
// writes is refused where it writes, in the folder's words, not as a busy
// file. Nothing is written.
TEST_F(OpenTest, AStartStepInAFolderThisUserCannotWriteTakesNoTurnAndIsRefusedWhereItWrites)
{
    QString why;
    if (skipAsRoot(&why))
        GTEST_SKIP() << why.toStdString();
    makeDb()->close();
    const QString folder = QFileInfo(file()).absolutePath();
    auto other = Database::open(file(), kKey);
    auto db = Database::open(file(), kKey);
    other->begin();
    ASSERT_TRUE(setMode(folder, 0555));
    UndoOnce undo([&] { setMode(folder, 0755); });
    const QByteArray before = fileBytes(file());

    {
        db::Transaction step(*db, db::Transaction::SetUp::Step);
        EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 3);
        step.commit();
    }
    const db::Error e = errorOf([&] {
        db::Transaction step(*db, db::Transaction::SetUp::Step);
        EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 3);
        db->execute("INSERT INTO t VALUES (4, 'cuatro')");
    });
    EXPECT_EQ(e.code(), db::kFolderNotWritable);
    EXPECT_EQ(e.message(), db::folderNotWritableMessage(folder));
    EXPECT_EQ(db->transactionDepth(), 0);
    other->rollback();
    EXPECT_EQ(fileBytes(file()), before);
}

// How a workstation's write meets a file it cannot write in a folder it can:
// the database file itself, or a file the engine keeps beside it.
struct UnwritableFileCase
{
    const char *name;
    bool beforeOpening;   // made before the workstation opens the database
    // Makes the file that cannot be written (false: not possible here, the
    // reason in *why), and undoes it.
    std::function<bool(const QString &path, QString *why)> make;
    std::function<void(const QString &path)> undo;
    std::function<QString(const QString &path)> refusal;   // the words, of the database's full path
    bool readsGoOn;
};

class UnwritableFile : public OpenTest, public ::testing::WithParamInterface<UnwritableFileCase>
{
};

// Each write, alone or in a transaction, is refused in words that name the
// file and what to ask for, as a refused write (nothing written); reads go on
// where the engine can read; once the file may be written, the workstation
// that opens the database again writes.
TEST_P(UnwritableFile, AWriteIsRefusedInWordsNamingTheFile)
{
    const UnwritableFileCase &c = GetParam();
    makeDb()->close();
    std::unique_ptr<Database> db;
    if (!c.beforeOpening)
        db = Database::open(file(), kKey);
    QString why;
    if (!c.make(file(), &why))
        GTEST_SKIP() << why.toStdString();
    UndoOnce undo([&] { c.undo(file()); });
    if (c.beforeOpening)
        db = Database::open(file(), kKey);
    const QByteArray before = fileBytes(file());
    const QString refusal = c.refusal(QFileInfo(file()).absoluteFilePath());

    const db::Error plain = errorOf([&] { db->execute("DELETE FROM t WHERE id = 3"); });
    EXPECT_EQ(plain.code(), db::kFileNotWritable);
    EXPECT_EQ(plain.message(), refusal);
    EXPECT_TRUE(db::isRefusedWrite(plain));
    EXPECT_FALSE(db::isBusyError(plain));
    const db::Error inside = errorOf([&] {
        db::Transaction t(*db);
        db->execute("INSERT INTO t VALUES (4, 'cuatro')");
        t.commit();
    });
    EXPECT_EQ(inside.code(), db::kFileNotWritable);
    EXPECT_EQ(inside.message(), refusal);
    EXPECT_EQ(db->transactionDepth(), 0);
    if (c.readsGoOn) {
        EXPECT_EQ(db->scalar("SELECT group_concat(id) FROM t").toString(), QStringLiteral("1,2,3"));
    } else {
        EXPECT_EQ(errorOf([&] { db->scalar("SELECT count(*) FROM t"); }).message(), refusal);
    }
    EXPECT_EQ(fileBytes(file()), before);

    undo();
    db = Database::open(file(), kKey);
    EXPECT_EQ(db->scalar("SELECT group_concat(id) FROM t").toString(), QStringLiteral("1,2,3"));
    db->execute("DELETE FROM t WHERE id = 3");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 2);
}

const UnwritableFileCase kUnwritableFiles[] = {
    // Made by another user of a shared folder: the engine opens it read-only.
    {"database_file",
     true,
     [](const QString &path, QString *why) { return !skipAsRoot(why) && setMode(path, 0444); },
     [](const QString &path) { setMode(path, 0644); },
     [](const QString &path) {
         return QStringLiteral("No se puede escribir en el archivo de la base de datos (%1); pida al administrador "
                               "permiso de escritura en ese archivo y vuelva a abrir el programa.")
             .arg(path);
     },
     true},
    // Another user's write interrupted halfway left its journal, with that
    // user's permissions: this one can neither finish it nor read past it.
    {"journal_of_an_interrupted_write",
     false,
     [](const QString &path, QString *why) { return !skipAsRoot(why) && leaveInterruptedWrite(path, 0444); },
     [](const QString &path) { setMode(path + QStringLiteral("-journal"), 0644); },
     [](const QString &path) {
         return QStringLiteral("No se puede escribir en el archivo %1-journal, que la base de datos necesita; pida "
                               "al administrador permiso de escritura en ese archivo e intente nuevamente.")
             .arg(path);
     },
     false},
    // Works for every user, root included.
    {"database_file_moved_away",
     false,
     [](const QString &path, QString *) { return QFile::rename(path, path + QStringLiteral(".movida")); },
     [](const QString &path) { QFile::rename(path + QStringLiteral(".movida"), path); },
     [](const QString &path) {
         return QStringLiteral("El archivo de la base de datos (%1) fue movido o borrado mientras el programa lo "
                               "usaba y ya no se puede escribir en él; vuelva a abrir el programa.")
             .arg(path);
     },
     true},
};
INSTANTIATE_TEST_SUITE_P(OpenTest, UnwritableFile, ::testing::ValuesIn(kUnwritableFiles), ParamName{});

// An empty journal that another user left (the engine gives a journal its
// maker's permissions) and this one cannot write: the write is refused in
// words that name it; the engine removes it on the way out, as the folder
// lets it, and the same write is then made.
TEST_F(OpenTest, AnEmptyJournalThisUserCannotWriteIsNamedAndTheNextWriteMade)
{
    QString why;
    if (skipAsRoot(&why))
        GTEST_SKIP() << why.toStdString();
    makeDb()->close();
    auto db = Database::open(file(), kKey);
    const QString journal = file() + QStringLiteral("-journal");
    {
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(setMode(journal, 0444));

    const db::Error e = errorOf([&] { db->execute("DELETE FROM t WHERE id = 3"); });
    EXPECT_EQ(e.code(), db::kFileNotWritable);
    EXPECT_EQ(e.message(), db::companionNotWritableMessage(QFileInfo(journal).absoluteFilePath()));
    EXPECT_TRUE(db::isRefusedWrite(e));
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 3);

    EXPECT_FALSE(QFileInfo::exists(journal));
    db->execute("DELETE FROM t WHERE id = 3");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 2);
}

// How a change of key meets a file it cannot change.
struct RefusedRekeyCase
{
    const char *name;
    // Opens the file `path` (under kKey) as the change of key meets it (null:
    // not possible here, the reason in *why).
    std::function<std::unique_ptr<Database>(const QString &path, QString *why)> open;
    std::function<void(const QString &path)> undo;
    // Runs the change of key in what the case needs around it.
    std::function<void(const std::function<void()> &rekey)> around;
    int code;
    std::function<QString(const QString &path)> refusal;   // the words, of the database's full path
};

class RefusedRekey : public OpenTest, public ::testing::WithParamInterface<RefusedRekeyCase>
{
};

// The change of key is refused in words that say why, and the file stays
// as it was, under its old key: the engine's own change of key would have
// said it succeeded.
TEST_P(RefusedRekey, IsToldAndTheFileKeepsItsKey)
{
    const RefusedRekeyCase &c = GetParam();
    {
        auto db = makeDb();
        // Pages enough that the change of key needs a journal of many times
        // the one of a single page.
        db->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                    "INSERT INTO t SELECT 100 + i, hex(randomblob(8)) FROM n");
        db->execute("CREATE TABLE relleno (x)");
        db->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                    "INSERT INTO relleno SELECT hex(randomblob(1000)) FROM n");
    }
    const QByteArray before = fileBytes(file());
    QString why;
    std::unique_ptr<Database> db = c.open(file(), &why);
    if (!db)
        GTEST_SKIP() << why.toStdString();
    UndoOnce undo([&] { c.undo(file()); });

    const db::Error e = errorOf([&] { c.around([&] { db->rekey("nueva-clave"); }); });
    EXPECT_EQ(e.code(), c.code);
    EXPECT_EQ(e.message(), c.refusal(QFileInfo(file()).absoluteFilePath()));
    db.reset();
    undo();
    EXPECT_EQ(fileBytes(file()), before);
    EXPECT_EQ(errorOf([&] { Database::open(file(), "nueva-clave"); }).code(), SQLITE_NOTADB);
    EXPECT_EQ(Database::open(file(), kKey)->scalar("SELECT count(*) FROM t").toInt(), 103);
}

void plainly(const std::function<void()> &rekey)
{
    rekey();
}

std::unique_ptr<Database> openAlone(const QString &path)
{
    return Database::open(path, kKey, Sharing::Exclusive);
}

QString keptItsKey(const QString &path)
{
    return QStringLiteral("No se pudo cambiar la contraseña de la base de datos (%1); el archivo sigue como "
                          "estaba, con la contraseña anterior. Compruebe que haya espacio libre en el disco "
                          "y vuelva a abrir el programa.")
        .arg(path);
}

const RefusedRekeyCase kRefusedRekeys[] = {
    {"file_opened_read_only",
     [](const QString &path, QString *) { return Database::open(path, kKey, Sharing::Shared, Access::ReadOnly); },
     [](const QString &) {},
     plainly,
     db::kFileNotWritable,
     [](const QString &path) { return db::readOnlyMessage(path); }},
    {"file_this_user_cannot_write",
     [](const QString &path, QString *why) {
         return !skipAsRoot(why) && setMode(path, 0444) ? openAlone(path) : nullptr;
     },
     [](const QString &path) { setMode(path, 0644); },
     plainly,
     db::kFileNotWritable,
     [](const QString &path) { return db::fileNotWritableMessage(path); }},
    // Works for every user, root included: the journal's name is a link to
    // a folder that does not exist.
    {"journal_cannot_be_made_beside_it",
     [](const QString &path, QString *) {
         return QFile::link(QStringLiteral("/nonexistent-folder-of-filial/journal"), path + QStringLiteral("-journal"))
                    ? openAlone(path)
                    : nullptr;
     },
     [](const QString &path) { QFile::remove(path + QStringLiteral("-journal")); },
     plainly,
     db::kFolderNotWritable,
     [](const QString &path) { return db::folderNotWritableMessage(QFileInfo(path).absolutePath()); }},
    {"folder_this_user_cannot_write",
     [](const QString &path, QString *why) {
         return !skipAsRoot(why) && setMode(QFileInfo(path).absolutePath(), 0555) ? openAlone(path) : nullptr;
     },
     [](const QString &path) { setMode(QFileInfo(path).absolutePath(), 0755); },
     plainly,
     db::kFolderNotWritable,
     [](const QString &path) { return db::folderNotWritableMessage(QFileInfo(path).absolutePath()); }},
    // Works for every user: the journal of the whole file does not fit.
    {"no_room_for_the_journal",
     [](const QString &path, QString *) { return openAlone(path); },
     [](const QString &) {},
     // More than the journal of one page, less than the one of the whole file.
     [](const std::function<void()> &rekey) { withFilesUpTo(32 * 1024, rekey); },
     SQLITE_IOERR,
     keptItsKey},
    // Not even the journal of one page fits (the engine's own words would
    // be "disk I/O error").
    {"no_room_at_all",
     [](const QString &path, QString *) { return openAlone(path); },
     [](const QString &) {},
     [](const std::function<void()> &rekey) { withFilesUpTo(0, rekey); },
     SQLITE_IOERR,
     keptItsKey},
    // A file system with no byte left ("database or disk is full"), where
    // the machine lets the test make one.
    {"full_disk",
     [](const QString &path, QString *why) {
         return FullDisk::shared().fill(QFileInfo(path).absolutePath(), why) ? openAlone(path) : nullptr;
     },
     [](const QString &) { FullDisk::shared().giveBack(); },
     plainly,
     SQLITE_IOERR,
     keptItsKey},
};
INSTANTIATE_TEST_SUITE_P(OpenTest, RefusedRekey, ::testing::ValuesIn(kRefusedRekeys), ParamName{});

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
    // Wait until the other program holds the lock, however long it takes to
    // start (a bound only a hang reaches).
    bool held = false;
    QElapsedTimer starting;
    starting.start();
    while (!held && starting.elapsed() < 60000) {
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
