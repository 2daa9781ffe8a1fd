#pragma once
// Forward-only reading of a query's rows: Database::forEachRow() prepares the
// statement, binds the values, steps it and hands each row to a callback,
// then resets the statement before it returns. The whole iteration happens
// inside that one call into the layer, so no statement stays active between
// two calls (DROP TABLE on the same connection and another workstation's
// commit are not held up once it has returned), and nothing is copied: a
// writer that turns every row into bytes (the export's text files) reads
// each value straight from the engine.
//
// The statement is reset however the call ends: after the last row, when the
// engine fails (db::Error, as for the other calls), and when the callback
// throws (its exception goes on to the caller unchanged).
//
// A Row is valid only inside the callback, for the row being handed over.
// Fields are read by position (0-based) or by name, as the recordsets find
// them: the first column of that very spelling, else the first whose name
// matches without regard to case. The names are read once, before the first
// row. A position or name the query has not is a db::Error.
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

struct sqlite3_stmt;

namespace db {

class Database;

class Row
{
public:
    // The storage class of a value as the engine holds it.
    enum class Type { Null, Integer, Real, Text, Blob };

    Row(const Row &) = delete;
    Row &operator=(const Row &) = delete;

    int columnCount() const { return int(names_.size()); }
    const QString &columnName(int col) const;
    // The position of the column called `name` (see above); -1 when none.
    int column(const QString &name) const;

    Type type(int col) const;
    bool isNull(int col) const;
    // The engine's conversions: Null reads as 0, text as the number it starts with.
    qint64 toInt64(int col) const;
    double toDouble(int col) const;
    // The text as UTF-8 bytes, valid until the callback returns (Null: empty).
    QByteArrayView utf8(int col) const;
    QString toString(int col) const;
    // The value as a snapshot of the same query gives it (see database.h:
    // by the column's declared type, dates as local QDateTime).
    QVariant value(int col) const;

    Type type(const QString &name) const { return type(named(name)); }
    bool isNull(const QString &name) const { return isNull(named(name)); }
    qint64 toInt64(const QString &name) const { return toInt64(named(name)); }
    double toDouble(const QString &name) const { return toDouble(named(name)); }
    QByteArrayView utf8(const QString &name) const { return utf8(named(name)); }
    QString toString(const QString &name) const { return toString(named(name)); }
    QVariant value(const QString &name) const { return value(named(name)); }

private:
    friend class Database;
    explicit Row(sqlite3_stmt *stmt);

    void check(int col) const
    {
        if (col < 0 || col >= int(names_.size()))
            outOfRange(col);
    }
    [[noreturn]] void outOfRange(int col) const;
    int named(const QString &name) const;

    sqlite3_stmt *stmt_;
    std::vector<QString> names_;
    std::vector<std::uint8_t> kinds_;   // detail::ColumnKind of each column
    QHash<QString, int> exact_;
    QHash<QString, int> folded_;
};

} // namespace db
