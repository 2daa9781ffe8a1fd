// The forward-only row reader: values by type, position and name, bound
// values, errors, and no statement left stepping however the call ends.
#include "dbtest.h"
#include "platform/dates.h"

#include <QDateTime>
#include <sqlite3.h>

#include <stdexcept>

using namespace dbtest;
using db::Database;
using db::Row;

namespace {

// Tests forEachRow, which runs a query and hands its rows one at a time to a callback through a
// Row, without collecting them first. A Row gives values by position or by name, either raw by
// storage type or through value(), which must agree with what a snapshot of the same query holds.
// makeTypes supplies one full row and one of Nulls. The later tests end a reading by an engine
// error, by an exception from the callback and by nested use, and check that no statement stays
// active on the connection.
class RowsTest : public DbTest
{
protected:
    // A table of every declared type with one full row and one of Nulls.
    std::unique_ptr<Database> makeTypes()
    {
        auto db = makeDb();
        db->execute("CREATE TABLE v (l LONG INTEGER, d DOUBLE, f DATETIME TEXT, s TEXT(10) COLLATE NOCASE, "
                    "b BLOB)");
        // The integer does not fit in 32 bits, so a getter or binding that narrows it would show.
        // The blob is given its length explicitly, as it is bytes and not a C string.
        db->execute("INSERT INTO v VALUES (?, ?, ?, ?, ?)",
                    {qlonglong(5000000000LL), 2.5, QStringLiteral("2024-02-29 13:45:07"),
                     QString::fromUtf8("ÑANDÚ"), QByteArray("\x01\x02", 2)});
        db->execute("INSERT INTO v VALUES (NULL, NULL, NULL, NULL, NULL)");
        return db;
    }
};

TEST_F(RowsTest, ReadsEveryRowInOrderByType)
{
    auto db = makeTypes();
    int rows = 0;
    db->forEachRow("SELECT l, d, f, s, b FROM v ORDER BY rowid", {}, [&](const Row &r) {
        ++rows;
        // An ASSERT inside the callback returns from the lambda alone: the reading goes on with
        // the next row, and the test fails at its end.
        ASSERT_EQ(r.columnCount(), 5);
        if (rows == 1) {
            EXPECT_EQ(r.type(0), Row::Type::Integer);
            EXPECT_EQ(r.toInt64(0), 5000000000LL);
            EXPECT_EQ(r.type(1), Row::Type::Real);
            EXPECT_DOUBLE_EQ(r.toDouble(1), 2.5);
            EXPECT_EQ(r.type(2), Row::Type::Text);
            EXPECT_EQ(r.utf8(2), QByteArrayView("2024-02-29 13:45:07"));
            EXPECT_EQ(r.type(3), Row::Type::Text);
            // The view points into a temporary QByteArray, which lives just to the end of this
            // statement; keeping such a view in a variable would leave it dangling.
            EXPECT_EQ(r.utf8(3), QByteArrayView(QString::fromUtf8("ÑANDÚ").toUtf8()));
            EXPECT_EQ(r.toString(3), QString::fromUtf8("ÑANDÚ"));
            EXPECT_EQ(r.type(4), Row::Type::Blob);
            for (int c = 0; c < 5; ++c)
                EXPECT_FALSE(r.isNull(c)) << c;
            // value() gives what a snapshot gives: by declared type, dates as local date-times.
            EXPECT_EQ(r.value(0), QVariant(qlonglong(5000000000LL)));
            EXPECT_EQ(r.value(2), QVariant(dates::localDateTime(QDate(2024, 2, 29), QTime(13, 45, 7))));
            EXPECT_EQ(r.value(4), QVariant(QByteArray("\x01\x02", 2)));
        } else {
            for (int c = 0; c < 5; ++c) {
                EXPECT_TRUE(r.isNull(c)) << c;
                EXPECT_EQ(r.type(c), Row::Type::Null) << c;
                EXPECT_FALSE(r.value(c).isValid()) << c;
            }
            // The typed getters turn Null into 0 or an empty text without an error, so a caller
            // that must tell Null from zero has to ask isNull or use value().
            EXPECT_EQ(r.toInt64(0), 0);
            EXPECT_EQ(r.toDouble(1), 0.0);
            EXPECT_TRUE(r.utf8(3).isEmpty());
            EXPECT_TRUE(r.toString(3).isEmpty());
        }
    });
    // Counted outside the callback, because a reader that never called it would pass all the
    // checks inside.
    EXPECT_EQ(rows, 2);
}

TEST_F(RowsTest, ValuesAreTheSnapshotsOnes)
{
    auto db = makeTypes();
    db->execute("INSERT INTO v (l, d) VALUES (7, 3)");   // an integer in a DOUBLE column reads as a double
    const QString sql = QStringLiteral("SELECT * FROM v ORDER BY rowid");
    db::Snapshot s = db->snapshot(sql);
    int rows = 0;
    db->forEachRow(sql, {}, [&](const Row &r) {
        ++rows;
        for (int c = 0; c < r.columnCount(); ++c) {
            EXPECT_EQ(r.columnName(c), s.fieldName(c));
            EXPECT_EQ(r.value(c), s.value(c)) << rows << " " << c;
            // QVariant can compare numbers of different types as equal, so the type is checked
            // apart from the value.
            EXPECT_EQ(r.value(c).typeId(), s.value(c).typeId()) << rows << " " << c;
        }
        // Keeps the snapshot in step with the reader. It opened on its first row, so after three
        // rows it must be at eof.
        s.moveNext();
    });
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(s.eof());
}

TEST_F(RowsTest, FieldsByNameWithoutRegardToCase)
{
    auto db = makeDb();
    QStringList names;
    db->forEachRow("SELECT name, id, id * 10 AS ID FROM t WHERE id >= ? ORDER BY id", {2}, [&](const Row &r) {
        EXPECT_EQ(r.column("NAME"), 0);
        EXPECT_EQ(r.column("id"), 1);    // the first column of that name ...
        EXPECT_EQ(r.column("Id"), 1);    // ... case aside
        // The columns are name, id and ID. An exact spelling wins, so "ID" is column 2, while "Id"
        // matches neither exactly and falls to the first match, column 1. For id 2 the name and ID
        // make dos20.
        EXPECT_EQ(r.column("ID"), 2);    // a column of that very spelling comes first
        EXPECT_EQ(r.column("nada"), -1);
        names << r.toString("Name") + QString::number(r.toInt64("ID"));
        EXPECT_FALSE(r.isNull("name"));
        EXPECT_EQ(r.value("id"), QVariant(int(r.toInt64(1))));
    });
    EXPECT_EQ(names, (QStringList{"dos20", "tres30"}));
}

TEST_F(RowsTest, BoundValuesOfEveryKind)
{
    auto db = makeTypes();
    struct Case {
        const char *sql;
        QVariantList params;
        int rows;
    };
    // A date-time must be bound in the same text form the column holds, or equality would miss it.
    // Null is looked for with IS, since = never matches it in SQL. The bounds 2.0 and 3 mix a
    // double and an integer around the stored 2.5.
    const Case cases[] = {
        {"SELECT l FROM v WHERE l = ?", {qlonglong(5000000000LL)}, 1},
        {"SELECT l FROM v WHERE f = ?", {QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7))}, 1},
        {"SELECT l FROM v WHERE s = ?", {QString::fromUtf8("ñandú")}, 1},   // Spanish NOCASE
        {"SELECT l FROM v WHERE s IS ?", {QVariant()}, 1},
        {"SELECT l FROM v WHERE d > ? AND d < ?", {2.0, 3}, 1},
        {"SELECT l FROM v WHERE l = ?", {1}, 0},
        {"SELECT l FROM v", {}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        int rows = 0;
        db->forEachRow(c.sql, c.params, [&](const Row &) { ++rows; });
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(RowsTest, ErrorsAreTheLayersOwn)
{
    auto db = makeDb();
    struct Case {
        const char *what;
        std::function<void()> call;
        int code;
    };
    const auto none = [](const Row &) {};
    // Errors arise at different stages: preparing, binding, inside the callback and while
    // stepping. In the last case id 1 gives Null, and id 2 asks for the absolute value of the
    // smallest 64-bit integer, which has no positive counterpart and makes SQLite report an
    // overflow.
    const Case cases[] = {
        {"syntax", [&] { db->forEachRow("SELEC id FROM t", {}, none); }, SQLITE_ERROR},
        {"missing table", [&] { db->forEachRow("SELECT * FROM nada", {}, none); }, SQLITE_ERROR},
        {"too few values", [&] { db->forEachRow("SELECT * FROM t WHERE id = ?", {}, none); }, SQLITE_RANGE},
        {"position", [&] { db->forEachRow("SELECT id FROM t", {}, [](const Row &r) { r.toInt64(1); }); },
         SQLITE_RANGE},
        {"negative position", [&] { db->forEachRow("SELECT id FROM t", {}, [](const Row &r) { r.isNull(-1); }); },
         SQLITE_RANGE},
        {"name", [&] { db->forEachRow("SELECT id FROM t", {}, [](const Row &r) { r.value("nada"); }); },
         SQLITE_ERROR},
        // An error of the engine while stepping, after rows were handed over.
        {"while stepping",
         [&] { db->forEachRow("SELECT CASE WHEN id = 2 THEN abs(-9223372036854775807 - 1) END FROM t "
                              "ORDER BY id", {}, none); },
         SQLITE_ERROR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const db::Error e = errorOf(c.call);
        EXPECT_EQ(e.origin(), db::Error::Origin::Engine);
        EXPECT_EQ(e.code(), c.code) << e.message().toStdString();
        EXPECT_EQ(activeStatements(*db), 0);
    }
    // Closing comes last, since the loop above counts the active statements of an open connection.
    db->close();
    EXPECT_EQ(errorOf([&] { db->forEachRow("SELECT id FROM t", {}, none); }).code(), SQLITE_MISUSE);
}

// However the reading ends, the statement is reset: DROP TABLE on the same
// connection goes through right after, and the same text reads again from the
// first row.
TEST_F(RowsTest, NoStatementIsLeftActive)
{
    auto db = makeDb();
    const QString sql = QStringLiteral("SELECT id FROM t ORDER BY id");
    // A type unrelated to db::Error, to show that an exception of the caller's own passes through
    // forEachRow unchanged and not wrapped.
    struct Stop : std::runtime_error { using std::runtime_error::runtime_error; };
    QList<qint64> seen;
    EXPECT_THROW(db->forEachRow(sql, {}, [&](const Row &r) {
                     seen << r.toInt64(0);
                     if (r.toInt64(0) == 2)
                         throw Stop("the caller stops");
                 }),
                 Stop);
    EXPECT_EQ(seen, (QList<qint64>{1, 2}));
    EXPECT_EQ(activeStatements(*db), 0);
    seen.clear();
    // The first reading stopped at row 2. A statement reused without a reset would go on with row
    // 3, and seen would hold just that.
    db->forEachRow(sql, {}, [&](const Row &r) { seen << r.toInt64(0); });
    EXPECT_EQ(seen, (QList<qint64>{1, 2, 3}));

    // A db::Error thrown by the callback (a nested call of the layer that
    // failed) comes through as it is.
    const db::Error e = errorOf([&] {
        db->forEachRow(sql, {}, [&](const Row &) { db->execute("INSERT INTO nada VALUES (1)"); });
    });
    EXPECT_TRUE(e.message().contains("nada")) << e.message().toStdString();
    EXPECT_EQ(activeStatements(*db), 0);

    db->execute("DROP TABLE t");
    EXPECT_FALSE(db->hasTable("t"));
}

// The callback may use the connection, the same query included.
TEST_F(RowsTest, TheCallbackMayUseTheConnection)
{
    auto db = makeDb();
    db->execute("CREATE TABLE u (a LONG INTEGER)");
    const QString sql = QStringLiteral("SELECT id, name FROM t WHERE id <= ? ORDER BY id");
    QStringList pairs;
    // Outer and inner run the same text with different values, so they cannot share one running
    // statement. Outer id 1 pairs with uno; outer id 2 pairs with uno and dos, and its own name
    // must still be readable after the inner reading has begun.
    db->forEachRow(sql, {2}, [&](const Row &outer) {
        db->forEachRow(sql, {outer.toInt64(0)}, [&](const Row &inner) {
            pairs << outer.toString(1) + QLatin1Char('/') + inner.toString(1);
        });
        // Writes while the outer reading is still open on the same connection. The ids 1 and 2
        // give the sum of 3 checked below.
        db->execute("INSERT INTO u VALUES (?)", {outer.toInt64(0)});
    });
    EXPECT_EQ(pairs, (QStringList{"uno/uno", "dos/uno", "dos/dos"}));
    EXPECT_EQ(db->scalar("SELECT sum(a) FROM u").toInt(), 3);
    EXPECT_EQ(activeStatements(*db), 0);
}

} // namespace
