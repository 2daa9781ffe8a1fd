#pragma once
// Internal to the database layer: how column values become QVariants, and a
// compact in-memory store of result rows (a cell per value, text kept as
// UTF-8 in one buffer and turned into QString only when read).
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace db::detail {

// How a column's stored values are read, from its declared type.
enum class ColumnKind : std::uint8_t {
    Plain,     // by storage class: integer -> int (qlonglong beyond 32 bits), real -> double, text -> QString
    Double,    // DOUBLE/REAL columns: integers read as double too
    DateTime,  // DATETIME columns: canonical text read as a local wall-clock QDateTime
};

ColumnKind kindOfDeclaredType(const char *declared);

// The value of column `col` of the statement's current row.
QVariant columnValue(sqlite3_stmt *stmt, int col, ColumnKind kind);

class RowStore
{
public:
    explicit RowStore(int columns = 0) : columns_(columns) {}

    int columns() const { return columns_; }
    int rows() const { return columns_ ? int(cells_.size() / std::size_t(columns_)) : 0; }
    void clear();

    // Appends the statement's current row, columns first .. first+columns()-1.
    void append(sqlite3_stmt *stmt, int first);

    QVariant value(int row, int col, ColumnKind kind) const;

private:
    enum Type : std::uint8_t { Null, Integer, Real, Text, Blob };
    struct Cell
    {
        union {
            std::int64_t i;
            double d;
            struct { std::uint32_t offset, length; } bytes;
        };
        Type type;
    };
    Cell read(sqlite3_stmt *stmt, int col);

    int columns_;
    std::vector<Cell> cells_;
    QByteArray arena_;   // resize() neither clears new bytes nor gives back capacity
};

// Values a caller sets for one row (an edit buffer, or the values bound to a
// statement), held as the engine will take them: text already UTF-8 in one
// buffer, so binding needs no further copy. A column never set is "unset",
// which differs from Null. The one place where a value becomes what the
// engine stores: invalid or null -> NULL, bool and integers -> integer,
// double -> real, QString -> text, QDate/QDateTime -> "YYYY-MM-DD HH:MM:SS"
// (a QDateTime by its own wall clock, never converted to another zone),
// QByteArray -> blob, anything else -> its text.
class ValueBuffer
{
public:
    void reset(int columns);
    void set(int col, const QVariant &value);
    bool isSet(int col) const { return cells_[std::size_t(col)].type != Unset; }
    QVariant get(int col, ColumnKind kind) const;
    // Binds the value of `col` to parameter `index`. Kept: the text stays
    // owned by this buffer, which must not change until the statement is
    // reset; Copied: the engine copies it.
    enum class Binding { Kept, Copied };
    int bind(sqlite3_stmt *stmt, int index, int col, Binding binding = Binding::Kept) const;

private:
    enum Type : std::uint8_t { Unset, Null, Integer, Real, Text, Blob };
    struct Cell
    {
        union {
            std::int64_t i;
            double d;
            struct { std::uint32_t offset, length; } bytes;
        };
        Type type;
    };
    void setText(Cell &c, const char *data, std::size_t size);
    // The canonical text of a date and time; Null when not `valid`.
    void setDateTime(Cell &c, bool valid, const QDate &date, const QTime &time);

    std::vector<Cell> cells_;
    QByteArray arena_;   // resize() neither clears new bytes nor gives back capacity
};

} // namespace db::detail
