#pragma once
// Helpers of the database layer tests: a temporary folder with small keyed files.
#include "platform/db/connection_p.h"
#include "platform/db/database.h"
#include "support/fixtures_database.h"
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
// a write interrupted halfway, with `mode` (fixtures::leaveInterruptedWrite).
inline bool leaveInterruptedWrite(const QString &path, mode_t mode)
{
    return fixtures::leaveInterruptedWrite(path, kKey, int(mode));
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
