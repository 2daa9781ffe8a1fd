// The writers' turn: a writer waits its turn behind another connection's
// write transaction, is not kept out by a stream of short commits, gives up
// with the busy refusal when the wait runs out (longer while another
// connection imports), and every way a transaction ends lets the turn go.
#include "dbtest.h"
#include "support/param_name.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <thread>
#include <unistd.h>

using namespace dbtest;
using db::Database;

namespace {

class TurnTest : public DbTest
{
protected:
    void SetUp() override
    {
        previousLimits_ = db::setWaitLimits({400, 3000});
        previousObserver_ = db::setWaitObserver([this](const db::WaitState &s) { seen.push_back(s); });
    }
    void TearDown() override
    {
        db::setWaitLimits(previousLimits_);
        db::setWaitObserver(previousObserver_);
    }

    // How long begin() took on `d`; -1 when it was refused (the refusal in *refusal).
    static qint64 timedBegin(Database &d, QString *refusal = nullptr)
    {
        QElapsedTimer clock;
        clock.start();
        try {
            d.begin();
        } catch (const db::Error &e) {
            EXPECT_TRUE(db::isBusyError(e)) << e.what();
            if (refusal)
                *refusal = e.message();
            return -1;
        }
        return clock.elapsed();
    }

    // Whether a connection holds the writers' turn on the database now, or
    // waits for it (the bytes of the turn file: 0 the turn, 2 held by
    // those who wait).
    bool turnTakenOrAwaited() const
    {
        const int fd = ::open(QFile::encodeName(db::writerTurnFilePath(file())).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        bool held = false;
        for (const off_t byte : {0, 2}) {
            struct flock fl = {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            fl.l_start = byte;
            fl.l_len = 1;
            held = held || (::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK);
        }
        ::close(fd);
        return held;
    }

    std::vector<db::WaitState> seen;

private:
    db::WaitLimits previousLimits_;
    db::WaitObserver previousObserver_;
};

TEST_F(TurnTest, TheTurnFileLiesBesideTheDatabaseAndStays)
{
    EXPECT_EQ(db::writerTurnFilePath(QStringLiteral("/a/b/base1.mdb")), QStringLiteral("/a/b/base1.esc"));
    auto d = makeDb();
    d->begin();
    d->execute("UPDATE t SET name = 'x' WHERE id = 1");
    d->commit();
    d->close();
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("base1.esc"))));
}

// The holder lets go once the waiter has told a wait of 200 ms, however
// slowly either runs; the limit is one only a hang reaches.
TEST_F(TurnTest, AWriterWaitsForTheHolderAndIsTold)
{
    db::setWaitLimits({30000, 30000});
    makeDb()->close();
    auto holder = Database::open(file(), kKey);
    auto waiter = Database::open(file(), kKey);
    holder->begin();
    holder->execute("UPDATE t SET name = 'a' WHERE id = 1");
    std::atomic<bool> told{false};
    db::setWaitObserver([&](const db::WaitState &s) {
        seen.push_back(s);
        if (s.waitedMs >= 200)
            told = true;
    });
    std::thread release([&] {
        while (!told)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        holder->commit();
    });
    const qint64 waited = timedBegin(*waiter);
    told = true;   // a refused wait lets the holder go as well
    release.join();
    ASSERT_GE(waited, 200);
    waiter->execute("UPDATE t SET name = name || 'b' WHERE id = 1");
    waiter->commit();
    EXPECT_EQ(holder->scalar("SELECT name FROM t WHERE id = 1").toString(), "ab");
    // Told while it waited, and once more at the end.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_FALSE(seen.front().finished);
    EXPECT_FALSE(seen.front().importing);
    EXPECT_TRUE(seen.back().finished);
    EXPECT_GE(seen.back().waitedMs, 200);
}

TEST_F(TurnTest, AWaitThatRunsOutIsTheBusyRefusalAndLeavesTheConnectionWhole)
{
    makeDb()->close();
    auto holder = Database::open(file(), kKey);
    auto waiter = Database::open(file(), kKey);
    holder->begin();
    // Refused at its limit: not before it, and after at most a few limits
    // of the wait's own telling. A wait told past four limits is one that
    // does not run out: the holder lets go then, and it ends granted.
    db::setWaitObserver([&](const db::WaitState &s) {
        seen.push_back(s);
        if (!s.finished && s.waitedMs >= 4 * 400 && holder->transactionDepth() > 0)
            holder->rollback();
    });
    QString refusal;
    EXPECT_EQ(timedBegin(*waiter, &refusal), -1);
    EXPECT_EQ(refusal, QStringLiteral("La base de datos está ocupada por otra estación; intente nuevamente."));
    EXPECT_EQ(refusal, db::busyMessage());
    EXPECT_EQ(waiter->transactionDepth(), 0);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.back().finished);
    EXPECT_GE(seen.back().waitedMs, 400);
    // Reads go on. Once the holder is done, the wait given up keeps
    // nothing: its request, granted the turn as the holder lets go, gives it
    // up as soon as its thread runs, and then the next write takes the turn
    // at its first look, told no wait.
    EXPECT_EQ(waiter->scalar("SELECT count(*) FROM t").toInt(), 3);
    ASSERT_GT(holder->transactionDepth(), 0) << "the wait did not run out";
    holder->rollback();
    // It lets go within one wait limit of the holder's end: a turn kept
    // longer by nobody's write would have a writer that asks meanwhile
    // refused busy, or waiting a whole limit in vain. Its thread only has
    // to run once it is granted the turn, which takes milliseconds: at most
    // 4 ms measured on a quiet machine, 83 ms with two or three busy loops
    // on every processor, with and without sanitizers.
    const qint64 limit = db::waitLimits().ordinaryMs;
    QElapsedTimer clock;
    clock.start();
    while (turnTakenOrAwaited() && clock.elapsed() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(turnTakenOrAwaited()) << "the request given up still holds or waits for the turn " << limit
                                       << " ms after the holder let go";
    seen.clear();
    EXPECT_GE(timedBegin(*waiter), 0);
    EXPECT_TRUE(seen.empty()) << "it waited for the turn";
    waiter->execute("DELETE FROM t WHERE id = 3");
    waiter->commit();
    EXPECT_EQ(holder->scalar("SELECT count(*) FROM t").toInt(), 2);
}

// One user action waits one limit in all: its engine waits and its turns
// share what the first left, its own waits (add) count too, the reports of
// its waits count on, and the next action waits a whole limit again.
TEST_F(TurnTest, TheWaitsOfOneActionShareOneLimit)
{
    // Long enough beside the few milliseconds of a refusal to tell one
    // limit from two on a loaded machine.
    db::setWaitLimits({1000, 3000});
    makeDb()->close();
    auto holder = Database::open(file(), kKey);
    auto waiter = Database::open(file(), kKey);
    holder->begin();
    {
        db::ActionWait action;
        QElapsedTimer clock;
        clock.start();
        // A statement of its own, met in the engine: the whole limit.
        EXPECT_EQ(waiter->tryExecute("DELETE FROM t WHERE id = 3").code, SQLITE_BUSY);
        EXPECT_GE(clock.elapsed(), 1000);
        // Then the turn of a write: nothing is left, so it is refused at
        // its first look, however long that took: the end of its wait told,
        // never a wait under way.
        const std::size_t before = seen.size();
        EXPECT_EQ(timedBegin(*waiter), -1);
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_TRUE(seen.back().finished);
        EXPECT_GE(action.waitedMs(), 1000);
        ASSERT_GE(seen.size(), 2u);
        for (std::size_t i = 1; i < seen.size(); ++i)
            EXPECT_GE(seen[i].waitedMs, seen[i - 1].waitedMs) << i;
    }
    {
        // A wait of the action's own counts against the limit.
        db::ActionWait action;
        action.add(1000);
        const std::size_t before = seen.size();
        EXPECT_EQ(timedBegin(*waiter), -1);
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_TRUE(seen.back().finished);
        EXPECT_GE(action.waitedMs(), 1000);
    }
    // Outside an action each wait has the whole limit.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(timedBegin(*waiter), -1);
    EXPECT_GE(clock.elapsed(), 1000);
    holder->rollback();
}

// A wait the program makes by its own means (opening again a file that
// another workstation has to itself) is told as the layer's own: the
// observer hears it, within an action on from the action's earlier waits,
// and the action counts it once it ends; while the observer runs, a write
// that its events start is refused at once.
TEST_F(TurnTest, AWaitOfTheProgramsOwnIsToldAsTheLayersOwn)
{
    auto d = makeDb();
    QString refusal;
    db::setWaitObserver([&](const db::WaitState &s) {
        seen.push_back(s);
        if (!s.finished)
            refusal = errorOf([&] { d->begin(); }).message();
    });
    db::ActionWait action;
    action.add(300);
    db::reportWait({100, false, false, true});
    db::reportWait({200, false, true, true});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].waitedMs, 400);
    EXPECT_TRUE(seen[0].heldExclusively);
    EXPECT_FALSE(seen[0].finished);
    EXPECT_EQ(seen[1].waitedMs, 500);
    EXPECT_TRUE(seen[1].finished);
    EXPECT_EQ(action.waitedMs(), 500);
    EXPECT_EQ(refusal, db::busyMessage());
    EXPECT_EQ(d->transactionDepth(), 0);
}

// Another connection commits one short write after another, as several
// busy workstations do: the engine's own wait (polling) would seldom find
// the file free, and would keep the writer out for hundreds of the other's
// commits, often to the limit; the turn is granted as the current writer
// ends, so most writes wait for a few of the other's commits. Now and then
// one waits longer: the system grants the turn to whoever asks first once
// it is free, and the other, running on, asks again before the waiter's
// thread has run, the more often the busier the machine. Counted in the
// other's commits during each write's wait, 20 writes a run, several runs
// with and without sanitizers ("most": the 11th write of 20 by its count):
//   quiet machine                              most <= 2,  any <= 27
//   eight processors, 16 to 32 busy loops      most <= 11, any <= 122
//   two processors, four busy loops            most <= 9,  any <= 373
// A wait that polls keeps nearly every write out for hundreds: the engine's
// own wait 1000 to 2400 commits, most writes refused at the limit; the turn
// asked for every 5 ms, most 285 to 389. So most writes are held to
// kMostWrites, some five times the busiest "most" above and a fifth of the
// least that polling showed; a single write, which a busy machine keeps
// out for hundreds now and then, only to kAnyWrite. The limit is one only
// a hang reaches.
TEST_F(TurnTest, AStreamOfShortCommitsDoesNotKeepAWriterOut)
{
    constexpr int kWrites = 20;
    constexpr int kMostWrites = 50;
    constexpr int kAnyWrite = 500;
    db::setWaitLimits({10000, 10000});
    makeDb()->close();
    std::atomic<bool> stop{false};
    std::atomic<int> commits{0};
    std::thread stream([&] {
        auto other = Database::open(file(), kKey);
        while (!stop) {
            db::Transaction t(*other);
            other->execute("UPDATE t SET name = 'x' WHERE id = 2");
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            t.commit();
            ++commits;
        }
    });
    auto waiter = Database::open(file(), kKey);
    // Each write starts once the stream has committed since the last one
    // (it writes on meanwhile), so that every write meets it.
    const auto nextCommit = [&commits] {
        const int seen = commits.load();
        QElapsedTimer clock;
        clock.start();
        while (commits.load() == seen && clock.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return commits.load() != seen;
    };
    std::vector<int> counts;   // the other's commits during each write's wait
    int i = 0;
    for (; i < kWrites; ++i) {
        if (!nextCommit()) {
            ADD_FAILURE() << "the stream stopped committing";
            break;
        }
        const int before = commits.load();
        const qint64 waited = timedBegin(*waiter);
        const int during = commits.load() - before;
        counts.push_back(during);
        EXPECT_GE(waited, 0);
        EXPECT_LE(during, kAnyWrite) << "write " << i << " waited " << waited << " ms";
        if (waited < 0 || during > kAnyWrite) {
            if (waited >= 0)
                waiter->rollback();
            break;
        }
        waiter->execute("UPDATE t SET name = ? WHERE id = 1", {QString::number(i)});
        waiter->commit();
    }
    stop = true;
    stream.join();
    EXPECT_EQ(waiter->scalar("SELECT name FROM t WHERE id = 1").toString(), QString::number(i - 1));
    if (i == kWrites) {
        std::string told;
        int few = 0;
        for (const int n : counts) {
            told += ' ' + std::to_string(n);
            few += n <= kMostWrites ? 1 : 0;
        }
        EXPECT_GT(2 * few, kWrites) << "only " << few << " of " << kWrites << " writes waited for " << kMostWrites
                                    << " of the other's commits or fewer; each waited for:" << told;
    }
}

TEST_F(TurnTest, AnImportMakesTheOthersWaitLongerAndSaySo)
{
    makeDb()->close();
    auto importer = Database::open(file(), kKey);
    auto waiter = Database::open(file(), kKey);
    db::Transaction import(*importer, db::Transaction::Import::Write);
    importer->execute("INSERT INTO t VALUES (4, 'cuatro')");
    // Reads go on during the import's write.
    EXPECT_EQ(waiter->scalar("SELECT count(*) FROM t").toInt(), 3);
    std::atomic<bool> waiting{false};
    std::thread end([&] {
        while (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(900));   // past the ordinary 400 ms
        import.commit();
    });
    waiting = true;
    const qint64 waited = timedBegin(*waiter);
    end.join();
    EXPECT_GT(waited, 400);
    waiter->rollback();
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.front().importing);
    EXPECT_EQ(waiter->scalar("SELECT count(*) FROM t").toInt(), 4);

    // An import that outlasts its own limit too: the refusal says why.
    seen.clear();
    importer->beginImport();
    db::setWaitLimits({100, 300});
    QString refusal;
    EXPECT_EQ(timedBegin(*waiter, &refusal), -1);
    EXPECT_EQ(refusal, db::busyMessage(true));
    EXPECT_TRUE(refusal.contains(QStringLiteral("importando")));
    importer->rollback();
}

TEST_F(TurnTest, AWorkTableTransactionTakesNoTurn)
{
    makeDb()->close();
    auto holder = Database::open(file(), kKey);
    auto other = Database::open(file(), kKey);
    holder->begin();
    other->execute("CREATE TEMP TABLE w (n LONG INTEGER)");
    {
        db::Transaction t(*other, db::Transaction::Temporary::Only);
        other->execute("INSERT INTO w VALUES (1)");
        t.commit();
    }
    EXPECT_TRUE(seen.empty()) << "it waited for the holder";
    holder->rollback();
}

// --- Reads and commits wait as writes do -----------------------------------

struct EngineWaitCase
{
    const char *name;
    // Another connection's hold on the file, and its end.
    std::function<void(Database &other)> hold;
    std::function<void(Database &other)> letGo;
    // What this connection does meanwhile; it must wait for the other.
    std::function<void(Database &d)> act;
};

class EngineWaits : public TurnTest, public ::testing::WithParamInterface<EngineWaitCase>
{
protected:
    // This workstation's connection, and another one holding the file as
    // the case says, with these limits.
    void holdTheFile(db::WaitLimits limits)
    {
        db::setWaitLimits(limits);
        makeDb()->close();
        d = Database::open(file(), kKey);
        other = Database::open(file(), kKey);
        GetParam().hold(*other);
    }

    std::unique_ptr<Database> d;
    std::unique_ptr<Database> other;
};

// A read while another connection commits, and a commit while another
// reads, wait up to the turn's limits, telling the wait, and go on as soon
// as the other lets go (the engine's own wait gave up after 5 s).
TEST_P(EngineWaits, GoOnWhenTheOtherLetsGoWithinTheLimit)
{
    const EngineWaitCase &c = GetParam();
    holdTheFile({5000, 10000});
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        c.letGo(*other);
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_NO_THROW(c.act(*d));
    const qint64 took = clock.elapsed();
    letGo.join();
    EXPECT_GE(took, 500);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_FALSE(seen.front().finished);
    EXPECT_TRUE(seen.back().finished);
    EXPECT_EQ(d->transactionDepth(), 0);
}

// Held past the limit: refused with the busy words at the limit; a refused
// commit keeps its transaction, to be tried again or rolled back.
TEST_P(EngineWaits, AreRefusedWithTheBusyWordsAtTheLimit)
{
    const EngineWaitCase &c = GetParam();
    holdTheFile({400, 800});
    QElapsedTimer clock;
    clock.start();
    const db::Error e = errorOf([&] { c.act(*d); });
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_TRUE(db::isBusyError(e));
    EXPECT_EQ(e.message(), db::busyMessage());
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.back().finished);
    c.letGo(*other);
    if (d->transactionDepth() > 0) {
        d->commit();   // the same commit, once the file is free
        EXPECT_EQ(other->scalar("SELECT name FROM t WHERE id = 1").toString(), "escrito");
    }
}

// The wait's notice failing (its observer throws) ends the wait at once,
// and the statement throws that failure: it is neither lost nor waited past
// (a wait to the limit would end in the busy refusal instead).
TEST_P(EngineWaits, AFailureOfTheNoticeEndsTheWaitAndIsThrown)
{
    const EngineWaitCase &c = GetParam();
    holdTheFile({5000, 10000});
    db::setWaitObserver([](const db::WaitState &s) {
        if (!s.finished)
            throw std::runtime_error("el aviso de espera falló");
    });
    std::string what;
    try {
        c.act(*d);
    } catch (const std::runtime_error &e) {
        what = e.what();
    }
    EXPECT_EQ(what, "el aviso de espera falló");
    c.letGo(*other);
    if (d->transactionDepth() > 0)
        d->rollback();
    // The connection goes on as before.
    EXPECT_EQ(d->scalar("SELECT count(*) FROM t").toInt(), 3);
}

const EngineWaitCase kEngineWaits[] = {
    {"read_during_a_commit",
     [](Database &o) { o.execute("BEGIN EXCLUSIVE"); },
     [](Database &o) { o.execute("ROLLBACK"); },
     [](Database &d) { EXPECT_EQ(d.scalar("SELECT count(*) FROM t").toInt(), 3); }},
    {"commit_during_a_read",
     [](Database &o) {
         o.beginRead();
         o.scalar("SELECT count(*) FROM t");
     },
     [](Database &o) { o.commit(); },
     [](Database &d) {
         d.begin();
         d.execute("UPDATE t SET name = 'escrito' WHERE id = 1");
         d.commit();
     }},
};
INSTANTIATE_TEST_SUITE_P(Turn, EngineWaits, ::testing::ValuesIn(kEngineWaits), ParamName{});

// A write started by the events of this thread's own wait (a window
// activated while a write waits for its turn) is refused at once with the
// busy words, and the first write goes on as soon as the holder lets go:
// it does not wait behind a turn that nobody would use.
TEST_F(TurnTest, AWriteStartedWhileThisThreadWaitsIsRefusedAtOnce)
{
    db::setWaitLimits({3000, 6000});
    makeDb()->close();
    auto holder = Database::open(file(), kKey);
    auto waiter = Database::open(file(), kKey);
    auto nested = Database::open(file(), kKey);
    holder->begin();
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        holder->commit();
    });
    QString refusal;
    int reports = 0;
    int reportsOfTheNested = -1;   // a wait of its own would be told
    int readsMeanwhile = -1;
    bool tried = false;
    db::setWaitObserver([&](const db::WaitState &s) {
        ++reports;
        if (s.finished || tried)
            return;
        tried = true;
        const int before = reports;
        const db::Error e = errorOf([&] { nested->begin(); });
        reportsOfTheNested = reports - before;
        refusal = e.message();
        // Reading goes on: the waiting connection holds nothing.
        readsMeanwhile = waiter->scalar("SELECT count(*) FROM t").toInt();
    });
    // The first write is made once the holder lets go: a turn taken by the
    // nested write would keep it waiting to the limit, and refused.
    EXPECT_NO_THROW(waiter->begin());
    release.join();
    if (waiter->transactionDepth() > 0)
        waiter->rollback();
    EXPECT_EQ(refusal, db::busyMessage());
    EXPECT_EQ(reportsOfTheNested, 0) << "the nested write waited";
    EXPECT_EQ(readsMeanwhile, 3);
    EXPECT_EQ(nested->transactionDepth(), 0);
}

// While the engine waits inside a statement, the connection cannot be used
// by the events of that wait (the engine does not allow it), nor can another
// wait start: both are refused at once.
TEST_F(TurnTest, TheEventsOfAReadsWaitCannotUseItsConnectionNorWait)
{
    db::setWaitLimits({3000, 6000});
    makeDb()->close();
    auto holder = Database::open(file(), kKey);
    auto reader = Database::open(file(), kKey);
    auto nested = Database::open(file(), kKey);
    holder->execute("BEGIN EXCLUSIVE");
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        holder->execute("ROLLBACK");
    });
    QStringList refusals;
    bool tried = false;
    int reports = 0;
    db::setWaitObserver([&](const db::WaitState &s) {
        ++reports;
        if (s.finished || tried)
            return;
        tried = true;
        for (Database *d : {reader.get(), nested.get()}) {
            // Refused without a wait of its own, which would be told.
            const int before = reports;
            const db::Error e = errorOf([d] { d->scalar("SELECT count(*) FROM t"); });
            EXPECT_EQ(reports, before) << "a read waited inside the wait";
            refusals << e.message();
        }
    });
    EXPECT_EQ(reader->scalar("SELECT count(*) FROM t").toInt(), 3);
    release.join();
    EXPECT_EQ(refusals, QStringList({db::busyMessage(), db::busyMessage()}));
}

struct EndCase
{
    const char *name;
    std::function<void(Database &)> end;
};

class TurnEnds : public TurnTest, public ::testing::WithParamInterface<EndCase>
{
};

// However the holder's transaction ends, the next writer goes at once.
TEST_P(TurnEnds, LetTheTurnGo)
{
    makeDb()->close();
    auto holder = Database::open(file(), kKey);
    auto next = Database::open(file(), kKey);
    GetParam().end(*holder);
    EXPECT_GE(timedBegin(*next), 0);
    EXPECT_TRUE(seen.empty()) << "it waited for a turn nobody held";
    next->rollback();
}

const EndCase kEnds[] = {
    {"commit", [](Database &d) {
         d.begin();
         d.commit();
     }},
    {"rollback", [](Database &d) {
         d.begin();
         d.rollback();
     }},
    {"guard_out_of_scope", [](Database &d) { db::Transaction t(d); }},
    {"nested_then_outer_commit", [](Database &d) {
         d.begin();
         d.begin();
         d.commit();
         d.commit();
     }},
    {"typed_commit", [](Database &d) {
         // A COMMIT run as a statement (the import window's console) ends
         // the transaction behind the layer's back.
         d.begin();
         d.execute("COMMIT");
         EXPECT_THROW(d.commit(), db::Error);
     }},
    {"close", [](Database &d) {
         d.begin();
         d.close();
     }},
    {"import_commit", [](Database &d) {
         d.beginImport();
         d.commit();
     }},
};
INSTANTIATE_TEST_SUITE_P(Turn, TurnEnds, ::testing::ValuesIn(kEnds), ParamName{});

} // namespace
