// SQL execution: bound values, fail-on-error or status, the statement cache,
// transactions and two connections writing at once.
#include "dbtest.h"
#include "platform/db/connection_p.h"
#include "platform/dates.h"
#include "support/wait_limits.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <sqlite3.h>

#include <atomic>
#include <thread>

using namespace dbtest;
using db::Database;

namespace {

// Checks how SQL runs through a Database: what values become when stored and read, how failures
// are reported, how prepared statements are reused, and what transactions lock and undo. Many
// tests look past the Database class, either at the engine's list of prepared statements or
// through a second connection that tries the file's locks while the first is in a transaction. The
// last two run connections on separate threads, where the rule at stake is that an ordinary
// transaction takes the write lock when it begins, so what it reads stays true until it writes.
class SqlTest : public DbTest {};

TEST_F(SqlTest, ValuesRoundTripByDeclaredType)
{
    auto db = makeDb();
    db->execute("CREATE TABLE v (b BYTE INTEGER, i SHORT INTEGER, l LONG INTEGER, d DOUBLE, "
                "f DATETIME TEXT, s TEXT(10) COLLATE NOCASE, m MEMO TEXT COLLATE NOCASE)");
    const QDateTime may(QDate(2024, 2, 29), QTime(13, 45, 7));
    struct Case {
        const char *column;
        QVariant bound;
        QVariant expected;       // invalid: NULL
        const char *stored;      // quote() of the stored value
    };
    // The column's declared type decides both the stored form and the type read back. The string
    // "12" in a LONG INTEGER column is stored as 12 and comes back as an int, while 5000000000
    // doesn't fit 32 bits and comes back as a qlonglong. A 3 in a DOUBLE column becomes 3.0, a
    // QDate returns as a date-time at midnight, and an invalid QDate is stored as NULL.
    const Case cases[] = {
        {"b", 200, 200, "200"},
        {"i", -5, -5, "-5"},
        {"l", 2147483647, 2147483647, "2147483647"},
        {"l", qlonglong(5000000000LL), qlonglong(5000000000LL), "5000000000"},
        {"l", "12", 12, "12"},
        {"d", 2.5, 2.5, "2.5"},
        {"d", 3, 3.0, "3.0"},
        {"f", QDate(2015, 3, 10), QDateTime(QDate(2015, 3, 10), QTime(0, 0)), "'2015-03-10 00:00:00'"},
        {"f", QDateTime(QDate(1900, 1, 1), QTime(0, 0)), QDateTime(QDate(1900, 1, 1), QTime(0, 0)),
         "'1900-01-01 00:00:00'"},
        {"f", QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7)), may, "'2024-02-29 13:45:07'"},
        {"f", QDate(), QVariant(), "NULL"},
        // Midnight that did not exist in Buenos Aires (clocks went forward): still that date.
        {"f", QDate(2007, 12, 30), dates::localDateTime(QDate(2007, 12, 30)), "'2007-12-30 00:00:00'"},
        {"s", QString::fromUtf8("ÑANDÚ"), QString::fromUtf8("ÑANDÚ"), "'ÑANDÚ'"},
        {"s", QString(""), QString(""), "''"},
        {"s", QString("O'Brien"), QString("O'Brien"), "'O''Brien'"},
        {"m", QString(300, QChar('x')), QString(300, QChar('x')), nullptr},
        {"s", QVariant(), QVariant(), "NULL"},
        {"l", QVariant(), QVariant(), "NULL"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.bound.toString().toStdString());
        db->execute("DELETE FROM v");
        db->execute(QString("INSERT INTO v (%1) VALUES (?)").arg(c.column), {c.bound});
        const QVariant read = db->scalar(QString("SELECT %1 FROM v").arg(c.column));
        EXPECT_EQ(read.isValid(), c.expected.isValid());
        // Checked apart from the value, because QVariant treats 3 and 3.0 as equal.
        EXPECT_EQ(read.typeId(), c.expected.typeId());
        EXPECT_EQ(read, c.expected);
        if (c.stored) {
            EXPECT_EQ(db->scalar(QString("SELECT quote(%1) FROM v").arg(c.column)).toString(),
                      QString::fromUtf8(c.stored));
        }
    }
    // A date-time of another zone is written by its wall clock, and read back
    // as the local date-time of that wall clock.
    db->execute("DELETE FROM v");
    db->execute("INSERT INTO v (f) VALUES (?)", {QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7), Qt::UTC)});
    const QDateTime back = db->scalar("SELECT f FROM v").toDateTime();
    EXPECT_EQ(back.date(), QDate(2024, 2, 29));
    EXPECT_EQ(back.time(), QTime(13, 45, 7));
    // The stored text carries no zone. The wall clock survives, but the moment it stands for may
    // differ from the one that was bound.
    EXPECT_EQ(back, may);
}

TEST_F(SqlTest, ExpressionsReadByStorageClass)
{
    auto db = makeDb();
    // An expression has no declared type to go by, so the stored value's own class decides: the
    // integer from count(*) becomes an int.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t").typeId(), QMetaType::Int);
    EXPECT_EQ(db->scalar("SELECT sum(id) * 1.5 FROM t").toDouble(), 9.0);
    EXPECT_EQ(db->scalar("SELECT name FROM t WHERE id = ?", {2}).toString(), "dos");
    // No row gives an invalid QVariant, the same result as a NULL value, so the caller can't tell
    // the two apart by scalar() alone.
    EXPECT_FALSE(db->scalar("SELECT name FROM t WHERE id = ?", {99}).isValid());
}

TEST_F(SqlTest, ExecuteCountsChangedRows)
{
    auto db = makeDb();
    EXPECT_EQ(db->execute("UPDATE t SET name = ? WHERE id > ?", {"x", 1}), 2);
    EXPECT_EQ(db->execute("DELETE FROM t WHERE id = ?", {99}), 0);
    EXPECT_EQ(db->execute("CREATE TABLE u (a LONG INTEGER)"), 0);
    EXPECT_EQ(db->execute("INSERT INTO u VALUES (?)", {7}), 1);
    EXPECT_EQ(db->lastInsertRowId(), 1);
}

TEST_F(SqlTest, FailOnErrorThrowsAndTryExecuteReturnsTheStatus)
{
    auto db = makeDb();
    db->execute("CREATE UNIQUE INDEX t__PrimaryKey ON t (id)");
    struct Case { QString sql; QVariantList params; int code; const char *text; };
    // The last two cases matter because SQLite itself would let them pass. It treats a missing
    // value as NULL, so the UPDATE would quietly match nothing, and it compiles only the first
    // statement of a text, so the second DELETE would be ignored. The row count of 3 checked
    // afterwards shows that not even the first DELETE ran.
    const Case cases[] = {
        {"INSERT INTO t VALUES (?, ?)", {1, "again"}, SQLITE_CONSTRAINT, "UNIQUE constraint failed"},
        {"SELEC name FROM t", {}, SQLITE_ERROR, "syntax error"},
        {"DELETE FROM nada", {}, SQLITE_ERROR, "no such table: nada"},
        {"UPDATE t SET name = ? WHERE id = ?", {"x"}, SQLITE_RANGE, "takes 2 values, 1 given"},
        {"DELETE FROM t; DELETE FROM t", {}, SQLITE_ERROR, "only one SQL statement"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        const db::Error e = errorOf([&] { db->execute(c.sql, c.params); });
        EXPECT_EQ(e.origin(), db::Error::Origin::Engine);
        EXPECT_EQ(e.code(), c.code);
        EXPECT_TRUE(e.message().contains(c.text)) << e.message().toStdString();
        EXPECT_EQ(std::string(e.what()), (QString::number(c.code) + " " + e.message()).toStdString());

        db::Status s;
        EXPECT_NO_THROW(s = db->tryExecute(c.sql, c.params));
        EXPECT_FALSE(s.ok());
        EXPECT_EQ(s.code, c.code);
        EXPECT_EQ(s.message, e.message());
    }
    // Nothing was changed and the connection goes on working.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 3);
    const db::Status ok = db->tryExecute("DELETE FROM t WHERE id = ?", {3});
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(ok.changes, 1);
}

// Statements prepared on the connection and still stepping.
struct StatementCount { int prepared = 0; int active = 0; };
// Walks the engine's own list of statements not yet finalized, so it also counts those the cache
// is keeping. A statement is busy once it has been stepped and has neither run to its end nor been
// reset.
StatementCount statements(Database &db)
{
    StatementCount n;
    for (sqlite3_stmt *s = sqlite3_next_stmt(db.connection()->handle(), nullptr); s;
         s = sqlite3_next_stmt(db.connection()->handle(), s)) {
        ++n.prepared;
        n.active += sqlite3_stmt_busy(s) ? 1 : 0;
    }
    return n;
}

TEST_F(SqlTest, StatementsArePreparedOnceAndNeverLeftActive)
{
    auto db = makeDb();
    db->execute("CREATE TABLE u (a LONG INTEGER, b TEXT(10) COLLATE NOCASE)");
    // makeDb() and the CREATE may already have left statements prepared, so the test measures
    // growth: 100 runs of one INSERT may add just one.
    const int before = statements(*db).prepared;
    sqlite3_stmt *first = nullptr;
    for (int i = 0; i < 100; ++i) {
        db->execute("INSERT INTO u VALUES (?, ?)", {i, QString::number(i)});
        if (i == 0) {
            first = sqlite3_next_stmt(db->connection()->handle(), nullptr);
        }
        EXPECT_EQ(statements(*db).active, 0);
    }
    EXPECT_EQ(statements(*db).prepared, before + 1);
    // Compared before the next query, which prepares a statement of its own and so changes the
    // list.
    EXPECT_EQ(sqlite3_next_stmt(db->connection()->handle(), nullptr), first);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM u").toInt(), 100);
    // A half-read query is not left active either.
    db->scalar("SELECT a FROM u ORDER BY a");
    db::Snapshot s = db->snapshot("SELECT * FROM u");
    // s is still alive at this point, so a snapshot must have read its rows and let go of its
    // statement.
    EXPECT_EQ(statements(*db).active, 0);
}

// More distinct texts than the cache holds (the main window's filter
// combinations reach that): the cache lets go of idle statements, and the texts
// run just before are prepared again and still give their own results. Under
// the sanitizer build this also shows that no freed entry is read.
TEST_F(SqlTest, StatementCacheKeepsResultsRightPastItsLimit)
{
    auto db = makeDb();
    const std::pair<QString, QVariant> recent[] = {
        {"SELECT name FROM t WHERE id = 1", "uno"},
        {"SELECT name FROM t WHERE id = 2", "dos"},
        {"SELECT name FROM t WHERE id = 3", "tres"},
        {"SELECT count(*) FROM t", 3},
        {"SELECT sum(id) FROM t", 6},
    };
    auto runRecent = [&] {
        for (const auto &[sql, expected] : recent)
            EXPECT_EQ(db->scalar(sql).toString(), expected.toString()) << sql.toStdString();
    };
    runRecent();
    runRecent();   // now taken from the cache, and remembered as the latest texts
    // The number is part of the text and only the id is bound, so each round is a new statement
    // for the cache. With id 2 the result is i + 2.
    for (int i = 0; i < 450; ++i)
        ASSERT_EQ(db->scalar(QStringLiteral("SELECT id + %1 FROM t WHERE id = ?").arg(i), {2}).toInt(),
                  i + 2);
    runRecent();
    runRecent();
    EXPECT_EQ(statements(*db).active, 0);
    // By now 455 different texts have run, so this bound can only hold if idle statements were
    // finalized along the way.
    EXPECT_LE(statements(*db).prepared, 210);
}

TEST_F(SqlTest, TransactionsCommitRollBackAndNest)
{
    auto db = makeDb();
    db->begin();
    EXPECT_EQ(db->transactionDepth(), 1);
    db->execute("INSERT INTO t VALUES (4, 'cuatro')");
    db->begin();   // nested: a savepoint
    EXPECT_EQ(db->transactionDepth(), 2);
    db->execute("INSERT INTO t VALUES (5, 'cinco')");
    // Ends only the inner level: row 5 is lost, while row 4 stays pending until the commit() below
    // ends the outer one.
    db->rollback();
    db->commit();
    EXPECT_EQ(db->transactionDepth(), 0);
    EXPECT_EQ(db->scalar("SELECT group_concat(id) FROM t").toString(), "1,2,3,4");

    db->begin();
    db->execute("DELETE FROM t");
    db->rollback();
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 4);
    // The rollback has closed the only open level, so this commit() has nothing to end and is an
    // error.
    EXPECT_EQ(errorOf([&] { db->commit(); }).code(), SQLITE_ERROR);
}

TEST_F(SqlTest, TransactionGuardRollsBackUnlessCommitted)
{
    auto db = makeDb();
    {
        db::Transaction t(*db);
        db->execute("DELETE FROM t");
    }
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 3);
    try {
        db::Transaction t(*db);
        db->execute("DELETE FROM t WHERE id = 1");
        // Throws because the table doesn't exist, so commit() is skipped and the guard's
        // destructor undoes the DELETE while the exception passes.
        db->execute("INSERT INTO nada VALUES (1)");
        t.commit();
    } catch (const db::Error &) {
    }
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 3);
    {
        db::Transaction t(*db);
        db->execute("DELETE FROM t WHERE id = 1");
        t.commit();
    }
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 2);
    EXPECT_EQ(db->transactionDepth(), 0);
}

// A raw connection that never waits, to look at the locks another one holds.
struct RawConnection
{
    sqlite3 *h = nullptr;
    RawConnection(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        // The key has to be set before the first statement, since that is when the file gets read.
        // No busy timeout is set, so a held lock comes back at once as SQLITE_BUSY.
        const QByteArray k = kKey.toUtf8();
        sqlite3_key(h, k.constData(), int(k.size()));
    }
    ~RawConnection() { sqlite3_close(h); }
    int exec(const char *sql) { return sqlite3_exec(h, sql, nullptr, nullptr, nullptr); }
};

TEST_F(SqlTest, BeginTakesTheWriteLockAtOnce)
{
    auto db = makeDb();
    RawConnection other(file());
    db->begin();
    // begin() alone has to hold the write lock. A plain BEGIN in SQLite takes no lock until the
    // first read or write, and this call would then succeed.
    EXPECT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_BUSY);
    EXPECT_EQ(other.exec("SELECT count(*) FROM t"), SQLITE_OK);   // readers still read
    db->commit();
    EXPECT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
    other.exec("ROLLBACK");
}

// Work on this connection's temporary tables takes no lock of the shared
// file: another workstation writes meanwhile. It commits or rolls back its
// rows, and inside a transaction it is a part of it.
TEST_F(SqlTest, ATemporaryTransactionLeavesTheSharedFileFree)
{
    auto db = makeDb();
    db->keepTemporaryTablesInMemory();
    // 2 is SQLite's value for MEMORY. The setting is made before w is created because changing it
    // deletes the temporary tables that exist.
    EXPECT_EQ(db->scalar("PRAGMA temp_store").toInt(), 2);
    db->execute("CREATE TEMP TABLE w (x)");
    RawConnection other(file());
    {
        db::Transaction t(*db, db::Transaction::Temporary::Only);
        db->execute("INSERT INTO temp.w VALUES (1)");
        EXPECT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
        EXPECT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
        t.commit();
    }
    {
        db::Transaction t(*db, db::Transaction::Temporary::Only);
        db->execute("INSERT INTO temp.w VALUES (2)");
    }
    EXPECT_EQ(db->scalar("SELECT group_concat(x) FROM temp.w").toString(), "1");

    db->begin();
    {
        db::Transaction t(*db, db::Transaction::Temporary::Only);
        EXPECT_EQ(db->transactionDepth(), 2);
        db->execute("INSERT INTO temp.w VALUES (3)");
        // Ends only the nested level. Row 3 still belongs to the outer transaction and goes with
        // its rollback().
        t.commit();
    }
    db->keepTemporaryTablesInMemory();   // inside a transaction: left as it is
    db->rollback();
    EXPECT_EQ(db->transactionDepth(), 0);
    EXPECT_EQ(db->scalar("SELECT group_concat(x) FROM temp.w").toString(), "1");
}

// A read transaction sees one moment: another workstation's write cannot
// commit until it ends, and its reads give the same rows throughout.
TEST_F(SqlTest, AReadTransactionIsOneMoment)
{
    auto db = makeDb();
    RawConnection other(file());
    {
        db::Transaction read(*db, db::Transaction::Read::Only);
        EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 3);
        EXPECT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);   // it may prepare its write...
        EXPECT_EQ(other.exec("INSERT INTO t VALUES (4, 'cuatro')"), SQLITE_OK);
        // A COMMIT that finds the file busy leaves its transaction open, so the same COMMIT can be
        // tried again once the read has ended.
        EXPECT_EQ(other.exec("COMMIT"), SQLITE_BUSY);           // ... not commit it
        EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 3);
        read.commit();
    }
    EXPECT_EQ(other.exec("COMMIT"), SQLITE_OK);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 4);
    EXPECT_EQ(db->transactionDepth(), 0);
}

// A long statement calls the progress handler now and then; none once removed.
TEST_F(SqlTest, ALongStatementTicksTheProgressHandler)
{
    auto db = makeDb();
    int ticks = 0;
    db->setProgressHandler([&ticks] { ++ticks; });
    const QString count = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) SELECT count(*) FROM n");
    EXPECT_EQ(db->scalar(count).toInt(), 200000);
    EXPECT_GT(ticks, 5);
    // An empty function removes the handler, which holds a reference to the local ticks. The same
    // query is then run again to show that the count stands still.
    db->setProgressHandler({});
    const int before = ticks;
    db->scalar(count);
    EXPECT_EQ(ticks, before);
}

TEST_F(SqlTest, SecondWriterWaitsForTheFirst)
{
    makeDb()->close();
    auto a = Database::open(file(), kKey);
    auto b = Database::open(file(), kKey);
    a->begin();
    a->execute("UPDATE t SET name = 'a' WHERE id = 1");
    std::atomic<bool> bDone{false};
    WaitBegun bWaits;
    QElapsedTimer timer;
    timer.start();
    std::thread other([&] {
        try {
            db::Transaction t(*b);   // waits here for a's commit
            // Read only after the transaction has its lock, so it sees the committed 'a' and the
            // result is "ab". A read made before the wait would have seen "uno".
            const QString seen = b->scalar("SELECT name FROM t WHERE id = 1").toString();
            b->execute("UPDATE t SET name = ? WHERE id = 1", {seen + "b"});
            t.commit();
            bDone = true;
        } catch (const db::Error &e) {
            // An exception that left the thread's function would end the whole program, so it is
            // turned into a test failure here.
            ADD_FAILURE() << e.what();
        }
    });
    // Once b waits (however long its thread took to come to it), a lets go.
    EXPECT_TRUE(bWaits.await()) << "b never waited";
    EXPECT_FALSE(bDone);
    // Has to come before join(), because b can't finish until this commit frees the lock.
    a->commit();
    other.join();
    EXPECT_TRUE(bDone);
    EXPECT_EQ(a->scalar("SELECT name FROM t WHERE id = 1").toString(), "ab");
}

TEST_F(SqlTest, TwoConnectionsThatReadThenWriteLoseNothing)
{
    {
        auto db = makeDb();
        db->execute("CREATE TABLE c (n LONG INTEGER)");
        db->execute("INSERT INTO c VALUES (0)");
    }
    std::atomic<int> failures{0};
    auto work = [&] {
        try {
            auto db = Database::open(file(), kKey);
            for (int i = 0; i < 25; ++i) {
                db::Transaction t(*db);
                // The read is already under the write lock, so the other thread can't change n
                // before the UPDATE. If both could read 7, both would write 8 and one step would
                // be lost. The pause after the read gives such an overlap time to happen, and 2 ×
                // 25 rounds must end at exactly 50.
                const int n = db->scalar("SELECT n FROM c").toInt();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                db->execute("UPDATE c SET n = ?", {n + 1});
                t.commit();
            }
        } catch (const db::Error &e) {
            ++failures;
            ADD_FAILURE() << e.what();
        }
    };
    std::thread one(work), two(work);
    one.join();
    two.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(Database::open(file(), kKey)->scalar("SELECT n FROM c").toInt(), 50);
}

} // namespace
