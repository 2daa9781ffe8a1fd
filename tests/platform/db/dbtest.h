#pragma once
// Helpers of the database layer tests: a temporary folder with small keyed files.
#include "platform/db/connection_p.h"
#include "platform/db/database.h"
#include "support/tempdir.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace dbtest {

inline const QString kKey = QStringLiteral("k3y;,\"\\@=#test");

// Statements of the connection that are still stepping.
inline int activeStatements(db::Database &db)
{
    int n = 0;
    for (sqlite3_stmt *s = sqlite3_next_stmt(db.connection()->handle(), nullptr); s;
         s = sqlite3_next_stmt(db.connection()->handle(), s))
        n += sqlite3_stmt_busy(s) ? 1 : 0;
    return n;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Runs a body and gives back the db::Error it throws (fails the test when none).
template<typename F>
db::Error errorOf(F &&body)
{
    try {
        body();
    } catch (const db::Error &e) {
        return e;
    }
    ADD_FAILURE() << "no db::Error thrown";
    return db::Error(db::Error::Origin::Engine, -1, QString());
}

inline bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Leaves beside the database `path` (one of DbTest::makeDb()) the journal of
// a write interrupted halfway, as a workstation that stopped in the middle of
// one leaves it, with `mode`: the next connection that reads the file must
// first undo that write. The database file stays as it was.
inline bool leaveInterruptedWrite(const QString &path, mode_t mode)
{
    const QString journal = path + QStringLiteral("-journal");
    QByteArray left;
    {
        auto writer = db::Database::open(path, kKey);
        // More changes than its cache holds: the engine completes the
        // journal and puts changes into the file before the commit, and
        // from then on the journal must be played back.
        writer->execute(QStringLiteral("PRAGMA cache_size = 10"));
        writer->begin();
        writer->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                                       "INSERT INTO t SELECT 100 + i, hex(randomblob(1000)) FROM n"));
        left = fileBytes(journal);
        writer->rollback();
    }
    QFile f(journal);
    return !left.isEmpty() && f.open(QIODevice::WriteOnly) && f.write(left) == left.size() && f.flush()
           && setMode(journal, mode);
}

class DbTest : public ::testing::Test
{
protected:
    QString file(const QString &name = QStringLiteral("base1.mdb")) const { return dir_.file(name); }

    // A new keyed file with a small table t(id LONG, name TEXT(20)) and rows.
    std::unique_ptr<db::Database> makeDb(const QString &name = QStringLiteral("base1.mdb"),
                                         const QString &key = kKey)
    {
        auto db = db::Database::create(file(name), key);
        db->execute(QStringLiteral("CREATE TABLE t (id LONG INTEGER, name TEXT(20) COLLATE NOCASE)"));
        db->execute(QStringLiteral("INSERT INTO t VALUES (1, 'uno'), (2, 'dos'), (3, 'tres')"));
        return db;
    }

    TestDir dir_;
};

} // namespace dbtest
