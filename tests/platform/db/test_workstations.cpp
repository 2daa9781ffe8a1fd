// Other workstations as processes of their own on one file: one frozen
// inside its commit (a hung network share) holds every other read, write and
// start until it goes on, and they are refused with the busy words at the
// limit; another user of the folder takes the same writers' turn, or waits
// with the same limits where the turn file is not theirs to write; a turn
// file deleted while programs run is made again and is the one they all use;
// between two writes of one long piece of work a connection lets the others
// that wait write first, and one that does not come for its turn only so
// long; an import past what it keeps in memory waits one limit in all beside
// another's read, and is refused.
#include "dbtest.h"
#include "support/import_bound.h"
#include "support/other_station.h"
#include "support/param_name.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace dbtest;
using db::Database;

namespace {

class Workstations : public DbTest
{
protected:
    void SetUp() override
    {
        previousLimits_ = db::setWaitLimits({3000, 6000});
        previousObserver_ = db::setWaitObserver([this](const db::WaitState &s) {
            seen.push_back(s);
            if (onWait)
                onWait(s);
        });
    }
    void TearDown() override
    {
        db::setWaitLimits(previousLimits_);
        db::setWaitObserver(previousObserver_);
    }

    QString turnFile() const { return file(QStringLiteral("base1.esc")); }

    static int modeOf(const QString &path)
    {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    }

    // Whether another process holds the writers' turn now.
    bool turnHeldElsewhere() const
    {
        const int fd = ::open(QFile::encodeName(turnFile()).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0;
        fl.l_len = 1;
        const bool held = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
        ::close(fd);
        return held;
    }

    // The folder and the file shared with another user of the machine.
    void shareWithEveryUser()
    {
        ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(file()).absolutePath()).constData(), 0777), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(file()).constData(), 0666), 0);
    }

    std::vector<db::WaitState> seen;
    std::function<void(const db::WaitState &)> onWait;

private:
    db::WaitLimits previousLimits_;
    db::WaitObserver previousObserver_;
};

#define SKIP_UNLESS_OTHER_USER_POSSIBLE()                                                                   \
    do {                                                                                                   \
        QString why;                                                                                       \
        if (!OtherStation::otherUserPossible(&why))                                                        \
            GTEST_SKIP() << why.toStdString();                                                             \
    } while (false)

TEST_F(Workstations, TheTurnFileIsWritableByEveryUserWhateverTheUmask)
{
    auto d = makeDb();
    const mode_t umask = ::umask(077);
    d->begin();
    d->commit();
    ::umask(umask);
    EXPECT_EQ(modeOf(turnFile()), 0666);

    // One that an earlier version left with its maker's umask is put right.
    ASSERT_EQ(::chmod(QFile::encodeName(turnFile()).constData(), 0600), 0);
    d->begin();
    d->commit();
    EXPECT_EQ(modeOf(turnFile()), 0666);
}

// A workstation run by another user of the folder is served in the same
// turn: it holds it while it writes, and this one waits for it, told so.
TEST_F(Workstations, AnotherUserTakesTheSameTurn)
{
    SKIP_UNLESS_OTHER_USER_POSSIBLE();
    makeDb()->close();
    shareWithEveryUser();
    const mode_t umask = ::umask(022);
    auto d = Database::open(file(), kKey);
    d->begin();   // the turn file made here, under this user's umask
    d->commit();
    ::umask(umask);

    OtherStation other(file(), kKey, QStringLiteral("escribe"), 1200, {}, true);
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(other.waitForLine("dentro")) << other.errors().constData();
    EXPECT_TRUE(turnHeldElsewhere());
    QElapsedTimer clock;
    clock.start();
    d->begin();
    d->commit();
    EXPECT_FALSE(seen.empty()) << "this workstation did not wait for the other user's turn";
    EXPECT_TRUE(other.finish().startsWith("hecho")) << other.errors().constData();
    EXPECT_EQ(d->scalar("SELECT count(*) FROM estacion").toInt(), 1);
}

// A workstation run by another user of the machine who may write the
// database file but not its folder: its write is refused in words that name
// the folder and what to ask for, and nothing is written.
TEST_F(Workstations, AnotherUserWhoCannotWriteTheFolderIsRefusedInWords)
{
    SKIP_UNLESS_OTHER_USER_POSSIBLE();
    makeDb()->close();
    const QString folder = QFileInfo(file()).absolutePath();
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file()).constData(), 0666), 0);

    OtherStation other(file(), kKey, QStringLiteral("escribe"), 0, {}, true);
    ASSERT_TRUE(other.started());
    const QByteArray last = other.finish();
    EXPECT_TRUE(last.startsWith("rechazo")) << last.constData() << other.errors().constData();
    EXPECT_TRUE(last.endsWith(db::folderNotWritableMessage(folder).toUtf8())) << last.constData();
    EXPECT_FALSE(Database::open(file(), kKey)->hasTable(QStringLiteral("estacion")));
}

// A workstation run by another user of the machine who may write the folder
// but not a file the database needs: the database file itself (made by this
// user, who alone may write it), or the journal of this user's write
// interrupted halfway (the engine gives it the database file's permissions).
struct FileOfThisUserCase
{
    const char *name;
    std::function<bool(const QString &path)> make;
    std::function<QString(const QString &path)> refusal;   // the words, of the database's full path
    bool readsGoOn;
};

class FileOfThisUser : public Workstations, public ::testing::WithParamInterface<FileOfThisUserCase>
{
};

// It reads as far as the engine can; each write is refused in words that
// name the file and what to ask for, and nothing is written.
TEST_P(FileOfThisUser, AnotherUserWhoCannotWriteItIsRefusedInWordsNamingIt)
{
    SKIP_UNLESS_OTHER_USER_POSSIBLE();
    const FileOfThisUserCase &c = GetParam();
    makeDb()->close();
    ASSERT_TRUE(setMode(QFileInfo(file()).absolutePath(), 0777));
    ASSERT_TRUE(c.make(file()));
    const QByteArray refusal = c.refusal(QFileInfo(file()).absoluteFilePath()).toUtf8();

    {
        OtherStation reader(file(), kKey, QStringLiteral("lee"), 0, {}, true);
        ASSERT_TRUE(reader.started());
        EXPECT_EQ(reader.waitForLine("listo"), c.readsGoOn) << reader.printed().constData();
        reader.letGo();
        const QByteArray last = reader.finish();
        if (!c.readsGoOn) {
            EXPECT_TRUE(last.endsWith(refusal)) << last.constData() << reader.errors().constData();
        }
    }
    OtherStation writer(file(), kKey, QStringLiteral("escribe"), 0, {}, true);
    ASSERT_TRUE(writer.started());
    const QByteArray last = writer.finish();
    EXPECT_TRUE(last.startsWith("rechazo")) << last.constData() << writer.errors().constData();
    EXPECT_TRUE(last.endsWith(refusal)) << last.constData();
    EXPECT_FALSE(Database::open(file(), kKey)->hasTable(QStringLiteral("estacion")));
}

const FileOfThisUserCase kFilesOfThisUser[] = {
    {"database_file",
     [](const QString &path) { return setMode(path, 0644); },
     [](const QString &path) { return db::fileNotWritableMessage(path); },
     true},
    {"journal_of_an_interrupted_write",
     [](const QString &path) { return setMode(path, 0666) && leaveInterruptedWrite(path, 0644); },
     [](const QString &path) { return db::companionNotWritableMessage(path + QStringLiteral("-journal")); },
     false},
    // This user's write interrupted halfway in a file the other may not
    // write: only a workstation that may write the file can undo it.
    {"interrupted_write_in_the_database_file",
     [](const QString &path) { return setMode(path, 0644) && leaveInterruptedWrite(path, 0666); },
     [](const QString &path) { return db::interruptedWriteMessage(path); },
     false},
};
INSTANTIATE_TEST_SUITE_P(Workstations, FileOfThisUser, ::testing::ValuesIn(kFilesOfThisUser), ParamName{});

// A workstation run by another user who may write the database file but
// not its folder, where this user's write interrupted halfway left its
// journal.
struct JournalInTheFolderCase
{
    const char *name;
    mode_t journal;   // the journal's permissions
    // The words, of the folder and the journal's full path.
    std::function<QString(const QString &folder, const QString &journal)> refusal;
};

class JournalInAFolderAnotherUserCannotWrite : public Workstations,
                                               public ::testing::WithParamInterface<JournalInTheFolderCase>
{
};

// Its reads and writes are refused in words that name everything it would
// need to write, at once: the folder, from which the engine must remove the
// journal once it has undone the write in the file, and the journal as well
// when it may not write that either. Nothing is written; a workstation that
// may write the folder then finds the file as it was and the journal gone.
TEST_P(JournalInAFolderAnotherUserCannotWrite, ItsReadsAndWritesAreRefusedNamingAllItNeeds)
{
    SKIP_UNLESS_OTHER_USER_POSSIBLE();
    const JournalInTheFolderCase &c = GetParam();
    makeDb()->close();
    const QString folder = QFileInfo(file()).absolutePath();
    const QString journal = QFileInfo(file()).absoluteFilePath() + QStringLiteral("-journal");
    ASSERT_TRUE(setMode(folder, 0755));
    ASSERT_TRUE(setMode(file(), 0666));
    ASSERT_TRUE(leaveInterruptedWrite(file(), c.journal));
    const QByteArray refusal = c.refusal(folder, journal).toUtf8();

    for (const char *what : {"lee", "escribe"}) {
        SCOPED_TRACE(what);
        OtherStation other(file(), kKey, QString::fromLatin1(what), 0, {}, true);
        ASSERT_TRUE(other.started());
        EXPECT_FALSE(other.waitForLine("listo"));
        const QByteArray last = other.finish();
        EXPECT_TRUE(last.endsWith(refusal)) << last.constData() << other.errors().constData();
        EXPECT_TRUE(QFileInfo::exists(journal));
    }
    auto d = Database::open(file(), kKey);
    EXPECT_EQ(d->scalar("SELECT group_concat(id) FROM t").toString(), QStringLiteral("1,2,3"));
    EXPECT_FALSE(d->hasTable(QStringLiteral("estacion")));
    EXPECT_FALSE(QFileInfo::exists(journal));
}

const JournalInTheFolderCase kJournalsInTheFolder[] = {
    // The engine undoes the write in the file and cannot remove the journal.
    {"journal_it_may_write", 0666,
     [](const QString &folder, const QString &journal) { return db::journalLeftMessage(folder, journal); }},
    // The engine cannot even undo it.
    {"journal_it_may_not_write", 0644,
     [](const QString &folder, const QString &journal) {
         return db::companionAndFolderNotWritableMessage(journal, folder);
     }},
};
INSTANTIATE_TEST_SUITE_P(Workstations, JournalInAFolderAnotherUserCannotWrite, ::testing::ValuesIn(kJournalsInTheFolder),
                         ParamName{});

// How another user's workstation meets a folder it cannot write: the file
// itself writable by it or not, while this workstation holds the file or not.
struct ClosedFolderCase
{
    const char *name;
    mode_t file;   // the database file's permissions (0666: the other user may write it)
    enum class Hold { Nothing, Write, Import } hold;
    // The words, of the database's full path and its folder.
    std::function<QString(const QString &path, const QString &folder)> refusal;
};

class WriteInAFolderAnotherUserCannotWrite : public Workstations,
                                             public ::testing::WithParamInterface<ClosedFolderCase>
{
};

// Its write is refused at once, before it takes or waits for the writers'
// turn: never told to wait, refused while this workstation still holds its
// write or import, in words that name everything to grant, the file too
// when it may not write that either; the class day's question whether it
// may write (checkWritable()) is answered the same. Nothing is written.
TEST_P(WriteInAFolderAnotherUserCannotWrite, IsRefusedAtOnceNamingAllItNeeds)
{
    SKIP_UNLESS_OTHER_USER_POSSIBLE();
    const ClosedFolderCase &c = GetParam();
    makeDb()->close();
    const QString folder = QFileInfo(file()).absolutePath();
    ASSERT_TRUE(setMode(folder, 0755));
    ASSERT_TRUE(setMode(file(), c.file));
    auto d = Database::open(file(), kKey);
    d->begin();   // the turn file, which every user may write
    d->commit();
    if (c.hold == ClosedFolderCase::Hold::Write)
        d->begin();
    else if (c.hold == ClosedFolderCase::Hold::Import)
        d->beginImport();
    const QByteArray refusal = c.refusal(QFileInfo(file()).absoluteFilePath(), folder).toUtf8();

    for (const char *what : {"escribe", "comprueba"}) {
        SCOPED_TRACE(what);
        // Limits long enough that a refusal for waiting would show in the
        // words, whatever the machine's speed.
        OtherStation other(file(), kKey, QString::fromLatin1(what), 0, {3000, 6000}, true);
        ASSERT_TRUE(other.started());
        const QByteArray last = other.finish();
        // "rechazo <ms> <reports> <words>": no report of a wait.
        const QList<QByteArray> parts = last.split(' ');
        ASSERT_GE(parts.size(), 4) << last.constData() << other.errors().constData();
        EXPECT_EQ(parts[0], "rechazo") << last.constData();
        EXPECT_EQ(parts[2], "0") << "told to wait: " << last.constData();
        EXPECT_FALSE(other.printed().contains("esperando")) << other.printed().constData();
        EXPECT_TRUE(last.endsWith(refusal)) << last.constData();
    }
    EXPECT_EQ(d->transactionDepth(), c.hold == ClosedFolderCase::Hold::Nothing ? 0 : 1);
    if (d->transactionDepth() > 0)
        d->rollback();
    EXPECT_FALSE(d->hasTable(QStringLiteral("estacion")));
}

QString folderRefusal(const QString &, const QString &folder)
{
    return db::folderNotWritableMessage(folder);
}

const ClosedFolderCase kClosedFolders[] = {
    {"nothing_held", 0666, ClosedFolderCase::Hold::Nothing, folderRefusal},
    {"behind_a_write", 0666, ClosedFolderCase::Hold::Write, folderRefusal},
    {"behind_an_import", 0666, ClosedFolderCase::Hold::Import, folderRefusal},
    // Neither the file nor its folder: both named in one message.
    {"file_too", 0644, ClosedFolderCase::Hold::Nothing, db::fileAndFolderNotWritableMessage},
    {"file_too_behind_a_write", 0644, ClosedFolderCase::Hold::Write, db::fileAndFolderNotWritableMessage},
};
INSTANTIATE_TEST_SUITE_P(Workstations, WriteInAFolderAnotherUserCannotWrite, ::testing::ValuesIn(kClosedFolders),
                         ParamName{});

// base1.mdb as a symbolic link from one folder to a file in another, one of
// the two folders writable by another user of the machine and the other not.
struct LinkedFileCase
{
    const char *name;
    bool linkInTheClosedFolder;   // otherwise the file there, the link in the open one
    bool openedBefore;            // by this user, who made the lock and turn files
};

class LinkToTheDatabase : public Workstations, public ::testing::WithParamInterface<LinkedFileCase>
{
};

// The lock and turn files are beside the file the link leads to, and the
// engine makes the journal there: the target's folder decides whether
// another user's workstation may open and write, not the link's. Through a
// link in a folder it cannot write to a file in one it can, it opens (the
// first to do so, it makes the lock and turn files there), writes, and the
// class day lets it load; through a link in a folder it can write to a file
// in one it cannot, it is refused in words that name the target's folder:
// at once at its write, or at its open where the lock file is not there yet.
// Nothing is ever made beside the link.
TEST_P(LinkToTheDatabase, TheFolderOfItsTargetDecidesWhetherAnotherUserOpensAndWrites)
{
    SKIP_UNLESS_OTHER_USER_POSSIBLE();
    const LinkedFileCase &c = GetParam();
    makeDb()->close();
    const QDir top = QFileInfo(file()).absoluteDir();
    ASSERT_TRUE(top.mkdir(QStringLiteral("cerrada")));
    ASSERT_TRUE(top.mkdir(QStringLiteral("abierta")));
    const QString closed = top.filePath(QStringLiteral("cerrada"));
    const QString open = top.filePath(QStringLiteral("abierta"));
    // The link's text goes through the folder above both.
    ASSERT_TRUE(setMode(top.path(), 0755));
    ASSERT_TRUE(setMode(closed, 0755));
    ASSERT_TRUE(setMode(open, 0777));
    const QString target = QDir(c.linkInTheClosedFolder ? open : closed).filePath(QStringLiteral("base1.mdb"));
    const QString link = QDir(c.linkInTheClosedFolder ? closed : open).filePath(QStringLiteral("base1.mdb"));
    ASSERT_TRUE(QFile::rename(file(), target));
    ASSERT_TRUE(setMode(target, 0666));
    const QString text = QStringLiteral("../%1/base1.mdb").arg(c.linkInTheClosedFolder ? QStringLiteral("abierta")
                                                                                        : QStringLiteral("cerrada"));
    ASSERT_EQ(::symlink(QFile::encodeName(text).constData(), QFile::encodeName(link).constData()), 0);
    if (c.openedBefore) {
        auto d = Database::open(link, kKey);
        d->begin();
        d->commit();
    }
    const QString closedFolder = QFileInfo(closed).canonicalFilePath();
    const QString targetFolder = QFileInfo(target).canonicalPath();
    const QByteArray refusal =
        (c.openedBefore ? db::folderNotWritableMessage(closedFolder)
                        : db::lockFileNotMadeMessage(QDir(closedFolder).filePath(QStringLiteral("base1.lck")),
                                                     closedFolder))
            .toUtf8();

    for (const char *what : {"comprueba", "escribe"}) {
        SCOPED_TRACE(what);
        OtherStation other(link, kKey, QString::fromLatin1(what), 0, {3000, 6000}, true);
        ASSERT_TRUE(other.started());
        const QByteArray last = other.finish();
        if (c.linkInTheClosedFolder) {
            EXPECT_TRUE(last.startsWith("hecho")) << last.constData() << other.errors().constData();
        } else {
            EXPECT_TRUE(last.startsWith("rechazo")) << last.constData() << other.errors().constData();
            EXPECT_TRUE(last.endsWith(refusal)) << last.constData();
        }
    }
    // The lock and turn files beside the target, where they could be made.
    const bool made = c.openedBefore || c.linkInTheClosedFolder;
    EXPECT_EQ(QFileInfo::exists(QDir(targetFolder).filePath(QStringLiteral("base1.lck"))), made);
    EXPECT_EQ(QFileInfo::exists(QDir(targetFolder).filePath(QStringLiteral("base1.esc"))), made);
    EXPECT_EQ(QFileInfo(link).absoluteDir().entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("base1.mdb")});
    auto d = Database::open(link, kKey);
    EXPECT_EQ(d->hasTable(QStringLiteral("estacion")), c.linkInTheClosedFolder);
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-journal")));
    EXPECT_FALSE(QFileInfo::exists(link + QStringLiteral("-journal")));
}

const LinkedFileCase kLinkedFiles[] = {
    {"link_in_a_closed_folder_to_a_file_in_an_open_one", true, true},
    {"link_in_an_open_folder_to_a_file_in_a_closed_one", false, true},
    {"link_in_a_closed_folder_to_a_file_in_an_open_one_never_opened", true, false},
    {"link_in_an_open_folder_to_a_file_in_a_closed_one_never_opened", false, false},
};
INSTANTIATE_TEST_SUITE_P(Workstations, LinkToTheDatabase, ::testing::ValuesIn(kLinkedFiles), ParamName{});

struct UnusableTurnCase
{
    const char *name;
    int holdMs;       // how long this workstation holds the file (0: until the other is refused)
    int otherWaitMs;  // the other workstation's limit
    bool written;
};

class UnusableTurn : public Workstations, public ::testing::WithParamInterface<UnusableTurnCase>
{
};

// The turn file belongs to a third user and is not the other user's to
// write: the other workstation goes without a turn, and still waits for
// this one's write with the same limits, told so, and is refused with the
// busy words when they run out (not after the engine's own few seconds).
TEST_P(UnusableTurn, AWorkstationThatCannotTakeTheTurnWaitsWithTheSameLimits)
{
    SKIP_UNLESS_OTHER_USER_POSSIBLE();
    const UnusableTurnCase &c = GetParam();
    makeDb()->close();
    shareWithEveryUser();
    {
        QFile made(turnFile());
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chown(QFile::encodeName(turnFile()).constData(), 4242, 4242), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(turnFile()).constData(), 0644), 0);

    auto d = Database::open(file(), kKey);
    d->begin();
    d->execute("UPDATE t SET name = 'ocupado' WHERE id = 1");
    OtherStation other(file(), kKey, QStringLiteral("espera"), 0, {c.otherWaitMs, 2 * c.otherWaitMs}, true);
    ASSERT_TRUE(other.waitForLine("esperando")) << other.errors().constData();
    // Held a while, then let go; or held until the other is refused, so
    // that its refusal cannot come after the end of this hold, however
    // slowly either of them runs.
    QByteArray last;
    if (!c.written)
        last = other.finish();
    QThread::msleep(c.holdMs);
    d->commit();
    if (c.written)
        last = other.finish();
    const QList<QByteArray> words = last.split(' ');
    ASSERT_GE(words.size(), 3) << other.errors().constData();
    EXPECT_EQ(words[0], c.written ? QByteArray("hecho") : QByteArray("rechazo"));
    EXPECT_GE(words[2].toInt(), 1) << "the wait was not told";
    if (c.written) {
        EXPECT_GE(words[1].toInt(), c.holdMs / 2);
    }
    if (!c.written) {
        // Refused at its limit: not before it, and after at most a few
        // limits, counted in the reports of its wait (one about every 50
        // ms, a few more in its first moments), which a busy machine only
        // makes fewer.
        EXPECT_GE(words[1].toInt(), c.otherWaitMs);
        EXPECT_LE(words[2].toInt(), 3 * c.otherWaitMs / 50 + 10) << last.constData();
        EXPECT_EQ(QString::fromUtf8(words.mid(3).join(' ')), db::busyMessage());
    }
    EXPECT_EQ(d->scalar("SELECT count(*) FROM sqlite_master WHERE name = 'estacion'").toInt(), c.written ? 1 : 0);
}

const UnusableTurnCase kUnusableTurn[] = {
    // Its limit one that only a hang reaches beside the hold.
    {"let_go_within_the_limit", 800, 30000, true},
    {"held_past_the_limit", 0, 600, false},
};
INSTANTIATE_TEST_SUITE_P(Workstations, UnusableTurn, ::testing::ValuesIn(kUnusableTurn), ParamName{});

// The turn file deleted while programs run: the next write makes it again,
// and a program that used the old one sees an import on the new one (it
// waits the import's limit, saying so) instead of being refused at the
// ordinary limit.
TEST_F(Workstations, ADeletedTurnFileIsMadeAgainAndEveryProgramUsesTheOneOnDisk)
{
    makeDb()->close();
    auto d = Database::open(file(), kKey);
    // Each holder lets go only once this one has told its wait (past the
    // ordinary limit, for the import): the waits happen however slowly
    // either program runs.
    bool letGo = false;
    {
        // This program waits once on the first file, and so knows it.
        OtherStation writer(file(), kKey, QStringLiteral("retiene"));
        ASSERT_TRUE(writer.waitForLine("listo")) << writer.errors().constData();
        onWait = [&](const db::WaitState &) {
            if (!std::exchange(letGo, true))
                writer.letGo();
        };
        d->begin();
        d->commit();
        onWait = nullptr;
        EXPECT_FALSE(seen.empty());
        writer.finish();
    }
    ASSERT_TRUE(QFile::remove(turnFile()));

    OtherStation importer(file(), kKey, QStringLiteral("retiene-importacion"));
    ASSERT_TRUE(importer.waitForLine("listo")) << importer.errors().constData();
    EXPECT_TRUE(QFileInfo::exists(turnFile()));
    db::setWaitLimits({300, 10000});
    seen.clear();
    letGo = false;
    onWait = [&](const db::WaitState &s) {
        if (s.waitedMs > 300 && !std::exchange(letGo, true))
            importer.letGo();
    };
    QElapsedTimer clock;
    clock.start();
    EXPECT_NO_THROW(d->begin());
    EXPECT_GT(clock.elapsed(), 300);
    onWait = nullptr;
    d->rollback();
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.back().importing);
    importer.finish();
}

// --- Letting the writers that wait go first --------------------------------

// Between two writes of one long piece of work a connection lets the others
// that wait for the turn write first: once it returns, their writes are in
// the file, each made in its turn. With none waiting it returns at once.
TEST_F(Workstations, TheWritersThatWaitWriteBeforeTheOneThatLetsThemFirst)
{
    makeDb()->close();
    auto d = Database::open(file(), kKey);
    d->execute(QStringLiteral("CREATE TABLE estacion (n LONG INTEGER)"));
    d->begin();
    OtherStation first(file(), kKey, QStringLiteral("espera"));
    OtherStation second(file(), kKey, QStringLiteral("espera"));
    ASSERT_TRUE(first.waitForLine("esperando")) << first.errors().constData();
    ASSERT_TRUE(second.waitForLine("esperando")) << second.errors().constData();
    d->commit();

    d->letWaitingWritersFirst(60000);
    EXPECT_EQ(d->scalar(QStringLiteral("SELECT count(*) FROM estacion")).toInt(), 2);
    EXPECT_TRUE(first.finish().startsWith("hecho"));
    EXPECT_TRUE(second.finish().startsWith("hecho"));

    QElapsedTimer clock;
    clock.start();
    d->letWaitingWritersFirst(60000);
    EXPECT_LT(clock.elapsed(), 30000);
}

// One that waits for the turn but does not come for it (its workstation
// stopped, as a hung machine is) is waited for `maxMs` only; the connection
// then takes the turn at once, and the other, going on, waits for it.
TEST_F(Workstations, AWriterThatWaitsButDoesNotComeIsLetFirstOnlySoLong)
{
    makeDb()->close();
    auto d = Database::open(file(), kKey);
    d->begin();
    OtherStation other(file(), kKey, QStringLiteral("espera"));
    ASSERT_TRUE(other.waitForLine("esperando")) << other.errors().constData();
    ::kill(pid_t(other.pid()), SIGSTOP);
    ASSERT_TRUE(other.waitUntilStopped());
    d->commit();

    constexpr int kMaxMs = 300;
    QElapsedTimer clock;
    clock.start();
    d->letWaitingWritersFirst(kMaxMs);
    EXPECT_GE(clock.elapsed(), kMaxMs);
    seen.clear();
    d->begin();
    EXPECT_TRUE(seen.empty());
    d->execute(QStringLiteral("UPDATE t SET name = 'antes' WHERE id = 1"));
    other.resume();
    d->commit();
    EXPECT_TRUE(other.finish().startsWith("hecho"));
}

// --- An import past what it keeps in memory --------------------------------

// An import's changes past its bound in memory must go into the file, which
// another workstation's read keeps it from: all its waits for that read
// count against one limit (not one a statement), then the import is refused
// with the busy words where it had to write, holding no more than its bound
// in memory, and nothing of it is written; once the read has ended, the
// same import runs whole.
TEST_F(Workstations, AnImportPastItsBoundInMemoryWaitsOneLimitBesideAReadAndIsRefused)
{
    constexpr int kBoundKiB = 1024;
    constexpr int kRows = 256;   // 16 KiB each: four times the bound
    constexpr int kLimitMs = 400;
    ImportBoundFor bound(kBoundKiB);
    db::setWaitLimits({kLimitMs, 2 * kLimitMs});
    auto d = makeDb();
    d->execute("CREATE TABLE filas (n LONG INTEGER, texto MEMO TEXT COLLATE NOCASE)");
    const QString text(16 * 1024, QLatin1Char('x'));
    // Every row in one import; *written counts the rows in before a
    // refusal, and *cacheBytes is the page cache's size at the refusal.
    const auto importAll = [&](int *written, int *cacheBytes) {
        db::Transaction t(*d, db::Transaction::Import::Write);
        try {
            for (*written = 0; *written < kRows; ++*written)
                d->execute("INSERT INTO filas VALUES (?, ?)", {*written, text});
            t.commit();
        } catch (const db::Error &) {
            int highest = 0;
            sqlite3_db_status(d->connection()->handle(), SQLITE_DBSTATUS_CACHE_USED, cacheBytes, &highest, 0);
            throw;
        }
    };

    OtherStation reader(file(), kKey, QStringLiteral("lee"));
    ASSERT_TRUE(reader.waitForLine("listo")) << reader.errors().constData();
    int written = 0;
    int cacheBytes = 0;
    const db::Error e = errorOf([&] { importAll(&written, &cacheBytes); });
    EXPECT_TRUE(db::isBusyError(e)) << e.what();
    EXPECT_EQ(e.message(), db::busyMessage());
    EXPECT_LT(written, kRows) << "refused only at its commit";
    const auto waits = std::count_if(seen.begin(), seen.end(), [](const db::WaitState &w) { return w.finished; });
    EXPECT_EQ(waits, 1) << "every statement past the bound waited anew";
    ASSERT_FALSE(seen.empty());
    EXPECT_GE(seen.back().waitedMs, kLimitMs);
    EXPECT_GT(cacheBytes, 0);
    EXPECT_LT(cacheBytes, 2 * kBoundKiB * 1024) << "the changes grew past the bound";
    EXPECT_EQ(d->transactionDepth(), 0);
    EXPECT_EQ(d->scalar("SELECT count(*) FROM filas").toInt(), 0);

    reader.letGo();
    reader.finish();
    seen.clear();
    EXPECT_NO_THROW(importAll(&written, &cacheBytes));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(d->scalar("SELECT count(*) FROM filas").toInt(), kRows);
}

// --- A workstation frozen inside its commit -------------------------------

struct FrozenCase
{
    const char *name;
    // What this workstation does meanwhile, on a connection opened before.
    std::function<void(std::unique_ptr<Database> &d, const QString &path)> act;
    bool continuedWithin;   // the frozen one goes on within the limit
};

class FrozenCommit : public Workstations, public ::testing::WithParamInterface<FrozenCase>
{
};

TEST_P(FrozenCommit, HoldsTheOthersUntilItGoesOnOrTheLimitRefusesThem)
{
    const FrozenCase &c = GetParam();
    constexpr int kLimitMs = 800;
    makeDb()->close();
    auto d = Database::open(file(), kKey);
    OtherStation frozen(file(), kKey, QStringLiteral("congela"));
    ASSERT_TRUE(frozen.started());
    ASSERT_TRUE(frozen.waitUntilStopped()) << frozen.errors().constData();
    // One that goes on has a limit that only a hang reaches, however long
    // its commit takes to end once continued.
    if (c.continuedWithin)
        db::setWaitLimits({30000, 60000});
    else
        db::setWaitLimits({kLimitMs, 2 * kLimitMs});
    if (c.continuedWithin) {
        onWait = [&frozen](const db::WaitState &s) {
            if (s.waitedMs >= 300)
                frozen.resume();
        };
    }
    QElapsedTimer clock;
    clock.start();
    QString refusal;
    try {
        c.act(d, file());
    } catch (const db::Error &e) {
        EXPECT_TRUE(db::isBusyError(e)) << e.what();
        refusal = e.message();
    }
    const qint64 took = clock.elapsed();
    onWait = nullptr;
    ASSERT_FALSE(seen.empty()) << "the wait was not told";
    EXPECT_TRUE(seen.back().finished);
    if (c.continuedWithin) {
        EXPECT_TRUE(refusal.isEmpty()) << qPrintable(refusal);
        EXPECT_GE(took, 300);
    } else {
        EXPECT_EQ(refusal, db::busyMessage());
        EXPECT_GE(took, kLimitMs);
        frozen.resume();
    }
    EXPECT_TRUE(frozen.finish().startsWith("hecho")) << frozen.errors().constData();
    if (!d)
        d = Database::open(file(), kKey);
    EXPECT_EQ(d->scalar("SELECT count(*) FROM estacion").toInt(), 1);
    EXPECT_EQ(d->transactionDepth(), 0);
}

void aRead(std::unique_ptr<Database> &d, const QString &)
{
    EXPECT_EQ(d->scalar("SELECT count(*) FROM t").toInt(), 3);
}

void aWrite(std::unique_ptr<Database> &d, const QString &)
{
    db::Transaction t(*d);
    d->execute("INSERT INTO t VALUES (4, 'cuatro')");
    t.commit();
}

void aStart(std::unique_ptr<Database> &d, const QString &path)
{
    d.reset();
    d = Database::open(path, kKey);
}

const FrozenCase kFrozen[] = {
    {"read_goes_on", aRead, true},
    {"read_refused", aRead, false},
    {"write_goes_on", aWrite, true},
    {"write_refused", aWrite, false},
    {"open_goes_on", aStart, true},
    {"open_refused", aStart, false},
};
INSTANTIATE_TEST_SUITE_P(Workstations, FrozenCommit, ::testing::ValuesIn(kFrozen), ParamName{});

// How a connection comes to be one the engine holds read-only.
struct HeldReadOnlyCase
{
    const char *name;
    // Opens the file `path` so (null: not possible here, the reason in *why).
    std::function<std::unique_ptr<Database>(const QString &path, QString *why)> open;
    std::function<QString(const QString &path)> refusal;   // the words, of the database's full path
};

class HeldReadOnly : public Workstations, public ::testing::WithParamInterface<HeldReadOnlyCase>
{
};

// A write on a connection the engine holds read-only can never be made: it
// is refused at once in the file's words, also while another workstation is
// frozen inside its commit, whose end it never waits for (a wait would be
// told, and would end in the busy refusal at the limit); the frozen commit
// then ends as it would have.
TEST_P(HeldReadOnly, AWriteIsRefusedAtOnceBehindAnotherWorkstationsCommit)
{
    const HeldReadOnlyCase &c = GetParam();
    makeDb()->close();
    QString why;
    std::unique_ptr<Database> d = c.open(file(), &why);
    if (!d)
        GTEST_SKIP() << why.toStdString();
    const QString refusal = c.refusal(QFileInfo(file()).absoluteFilePath());
    OtherStation frozen(file(), kKey, QStringLiteral("congela"));
    ASSERT_TRUE(frozen.started());
    ASSERT_TRUE(frozen.waitUntilStopped()) << frozen.errors().constData();
    db::setWaitLimits({800, 1600});

    struct Write
    {
        const char *name;
        std::function<void(Database &)> make;
    };
    const Write writes[] = {
        {"a_statement", [](Database &db) { db.execute("INSERT INTO t VALUES (4, 'cuatro')"); }},
        // As a grid's line is saved: the line is looked at again inside the
        // transaction before it is written.
        {"a_transaction_that_reads_first",
         [](Database &db) {
             db::Transaction t(db);
             db.scalar("SELECT count(*) FROM t WHERE id = 3");
             db.execute("UPDATE t SET name = 'otro' WHERE id = 3");
             t.commit();
         }},
        {"an_import",
         [](Database &db) {
             db::Transaction t(db, db::Transaction::Import::Write);
             db.scalar("SELECT count(*) FROM t");
             db.execute("INSERT INTO t VALUES (4, 'cuatro')");
             t.commit();
         }},
        {"a_change_of_key", [](Database &db) { db.rekey(QStringLiteral("otra-clave")); }},
    };
    for (const Write &w : writes) {
        SCOPED_TRACE(w.name);
        seen.clear();
        const db::Error e = errorOf([&] { w.make(*d); });
        EXPECT_EQ(e.code(), db::kFileNotWritable);
        EXPECT_EQ(e.message(), refusal);
        EXPECT_TRUE(seen.empty()) << "the write waited for the other workstation";
        EXPECT_EQ(d->transactionDepth(), 0);
    }
    EXPECT_TRUE(frozen.waitUntilStopped(1000)) << "the frozen commit ended meanwhile";
    frozen.resume();
    EXPECT_TRUE(frozen.finish().startsWith("hecho")) << frozen.errors().constData();
    d = Database::open(file(), kKey);
    EXPECT_EQ(d->scalar("SELECT count(*) FROM estacion").toInt(), 1);
    EXPECT_EQ(d->scalar("SELECT group_concat(id || name) FROM t").toString(), QStringLiteral("1uno,2dos,3tres"));
}

const HeldReadOnlyCase kHeldReadOnly[] = {
    {"opened_read_only",
     [](const QString &path, QString *) { return Database::open(path, kKey, db::Sharing::Shared, db::Access::ReadOnly); },
     [](const QString &path) { return db::readOnlyMessage(path); }},
    // The engine keeps the file read-only for this connection once it found
    // it so, also after the permission is given back for the other one.
    {"file_this_user_cannot_write",
     [](const QString &path, QString *why) -> std::unique_ptr<Database> {
         if (::geteuid() == 0) {
             *why = QStringLiteral("permissions do not stop root from writing");
             return nullptr;
         }
         if (!setMode(path, 0444))
             return nullptr;
         auto d = Database::open(path, kKey);
         setMode(path, 0644);
         return d;
     },
     [](const QString &path) { return db::fileNotWritableMessage(path); }},
};
INSTANTIATE_TEST_SUITE_P(Workstations, HeldReadOnly, ::testing::ValuesIn(kHeldReadOnly), ParamName{});

} // namespace
