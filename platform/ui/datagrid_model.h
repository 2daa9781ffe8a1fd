#pragma once
// Internal to the data-bound grid: its rows and the line being edited.
//
// The rows of a query are read in one pass into a db::Snapshot (no statement
// stays open). A keyed query reads only its key column in one pass, in the
// query's order; the other columns are read when a row is first asked for, a
// block of rows at a time, by key (one short snapshot each), and kept for
// later reads. A list read as shown (loadShown) reads its first rows whole
// and stops, and counts the rest without reading them; its further keys are
// read when asked for, each time again from the query's first row, at least
// twice as many as before. Lines that the grid saves or adds are kept beside
// it, so a requery is the only thing that reads the query again. The line
// being edited (one at a time) is a buffer of the values set so far; saving
// it writes only those columns, to the write target (a table, or a view with
// INSTEAD OF triggers), identifying the line by the key columns' values as
// loaded, inside one transaction that first makes sure the key matches
// exactly one line and that the columns written still hold what the grid
// read.
#include "platform/db/database.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <unordered_map>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <algorithm>
#include <vector>

namespace ui::detail {

// The key values of a keyed query, in the query's order. Whole numbers as
// the database layer reads them (int, qlonglong beyond 32 bits), the keys of
// every long list, are kept as 64-bit integers in blocks of a fixed size, so
// that reading a long list never copies what it read so far as it grows, and
// takes no more memory than it keeps; any other key is kept as its value.
class KeyList
{
public:
    std::size_t size() const { return size_; }
    void clear();
    void push_back(const QVariant &key);
    // The key as it was given.
    QVariant operator[](std::size_t i) const;

private:
    static constexpr std::size_t kBlock = 4096;   // 32 KiB of integers
    std::vector<std::vector<qint64>> whole_;
    std::vector<QVariant> values_;   // every key, once one is no such whole number
    bool asValues_ = false;
    std::size_t size_ = 0;
};

class GridModel
{
public:
    enum class Line { Clean, Edited, Added };

    // ---- rows
    // Runs the query and keeps its rows; throws db::Error and then keeps the
    // rows it had.
    void load(db::Database &db, const QString &sql, const QVariantList &params);
    // Runs the query for its column names and the values of its column
    // `keyField` (one value per row, unique); the rows' other values are read
    // by key when first asked for, on the database `source` gives then.
    // Throws db::Error (the rows it had are kept) when the query fails or has
    // no such column. With `hiddenKey` the key must be the query's last
    // column, and it is not one of the model's fields. With `keys` the key
    // values are those, in that order, and the query is not run for them.
    // With `rowsSql` a row is read by its key from it (as for loadShown())
    // rather than from the query.
    void loadKeyed(db::Database &db, const QString &sql, const QVariantList &params, const QString &keyField,
                   std::function<db::Database *()> source, bool hiddenKey = false,
                   const std::vector<QVariant> *keys = nullptr, const QString &rowsSql = {},
                   const QVariantList &rowsParams = {});
    // The same for a list read as it is shown: only its first `firstRows`
    // rows are read now, every column in the one pass that reads their keys;
    // the following keys when readKeys() asks for them. When there are more,
    // the list's rows are counted (listedCount()), none of them read, from
    // `countSql` (the same rows without an order clause, with `params`; empty:
    // `sql` itself). A row read later is read by its key alone from `rowsSql`
    // (same columns; `rowsParams` its values): the list without what narrows
    // it.
    void loadShown(db::Database &db, const QString &sql, const QVariantList &params, const QString &keyField,
                   std::function<db::Database *()> source, int firstRows, const QString &rowsSql,
                   const QVariantList &rowsParams, const QString &countSql = QString());
    bool keyed() const { return keyCol_ >= 0; }
    // Whether every key of the query has been read (always so but after
    // loadShown()).
    bool allKeysRead() const { return keysComplete_; }
    // The records of the whole list: recordCount() once every key has been
    // read; before, as counted when the list was loaded, or the keys read
    // when they are more (another workstation added rows meanwhile).
    int listedCount() const { return keysComplete_ ? recordCount() : std::max(listed_, recordCount()); }
    // Reads keys until at least `count` records are known, or every one
    // (more than asked, so that scrolling on reads seldom); a negative count
    // reads them all. Throws db::Error and then keeps the records it had. The
    // keys are read again from the query's first row: where another
    // workstation's change moved the records already known, the records
    // become the new ones and their rows are read again when shown.
    void readKeys(int count);
    // Reads the rows of records [first, last) not read yet, by key; throws
    // db::Error (what was read stays read).
    void readRows(int first, int last);
    enum class RowState { Read, Gone, NotRead };
    // Whether record `record`'s row has been read, and found (a row deleted
    // since its key was read is gone); never reads.
    RowState rowState(int record) const;
    // Reads record `record`'s row now by its key, whatever was read of it
    // before (a row not read yet with its block), and keeps what is stored
    // now: Gone when the row is no longer found. Lines the grid saved or
    // added are not read. Throws db::Error, and then what was read stays.
    RowState readAgain(int record);
    // The value as value() gives it when the row has been read (or is no
    // keyed row); false, and nothing read, otherwise.
    bool readValue(int record, int col, QVariant *out) const;
    // The values of column `col` of every record, in one read of that column
    // and the keys, for a keyed query and a column other than its key;
    // false (and `out` untouched) otherwise or when the read fails.
    bool readColumn(int col, std::vector<QVariant> *out) const;
    void clear();
    int fieldCount() const { return int(names_.size()); }
    QString fieldName(int col) const;
    int fieldIndex(const QString &name) const;   // without regard to case; -1 when none
    int recordCount() const { return int(rows_.size()); }
    // The value as loaded or saved last (not the edit buffer). A row of a
    // keyed query that cannot be read (deleted since its key was read, or a
    // failed read) has Null values but its key.
    QVariant value(int record, int col) const;

    // ---- the line being edited
    Line line() const { return line_; }
    int lineRecord() const { return lineRecord_; }   // the record edited; -1 for an added line
    void beginEdit(int record);
    void beginAdd();
    void discardLine();
    bool touched(int col) const;
    QVariant lineValue(int col) const;     // the buffer where set, else the record's value
    void setLineValue(int col, const QVariant &value);

    // ---- writing
    void setTarget(const QString &table, const QStringList &keyColumns);
    QString target() const { return target_; }
    bool hasTarget() const { return !target_.isEmpty(); }
    // Whether a column is a field of the write target (read on first use).
    // False also when the target cannot be read now (another workstation
    // holds the file, the table is missing): resolveError() then says why,
    // and the next call reads it again.
    bool writable(db::Database *db, int col);
    // Why the write target could not be read at the last attempt; null once
    // it has been read.
    const db::Error *resolveError() const { return resolveError_ ? &*resolveError_ : nullptr; }
    // The target field behind a column (valid only when writable()).
    db::Field targetField(db::Database *db, int col);
    // Writes the line; on success it becomes a record of the grid (an added
    // line the last one) and the line is clean. Throws db::Error otherwise,
    // and then the line is left as it was; except when another user changed
    // the columns the line changes since they were read (db::writeConflictError):
    // then nothing is written, the record is read again and the line is clean.
    void saveLine(db::Database &db);
    // Deletes a record from the target and from the grid. Throws db::Error.
    void removeRecord(db::Database &db, int record);

private:
    void resolve(db::Database &db);
    QString keyCondition(QVariantList *params, const QVector<QVariant> &keyValues) const;
    QVector<QVariant> recordValues(int record) const;
    QVector<QVariant> keyValuesOf(int record) const;
    void reread(db::Database &db, const QVector<QVariant> &keyValues, QVector<QVariant> *values);
    // Keeps `values` as record `record`'s (a line the grid saved or read again).
    void storeRecord(int record, const QVector<QVariant> &values);

    // A value of keyed row `k`, its block of rows read when missing.
    QVariant keyedValue(int k, int col) const;
    struct Block
    {
        db::Snapshot rows;        // the block's rows as read
        // key of the block -> its row in `rows`; kNotFound when not found;
        // againAt(i) for one read again since, the row again[i]
        std::vector<int> rowOf;
        int covered = 0;          // the block's keys read, from its first
        std::vector<QVector<QVariant>> again;   // rows read again one by one (readAgain)
    };
    static constexpr int kNotFound = -1;
    static constexpr int againAt(int i) { return -2 - i; }
    static constexpr int againIndex(int at) { return -2 - at; }
    // The block of keyed row `k` with `k` read, reading it when missing;
    // throws db::Error.
    Block &blockOf(int k) const;
    // The block of keyed row `k` when `k` has been read; null otherwise.
    const Block *readBlockOf(int k) const;
    void setKeys(KeyList keys);

    // rows
    mutable db::Snapshot snapshot_;
    std::vector<QString> names_;
    QHash<QString, int> folded_;
    // A record is a row of the snapshot (>= 0) or a line saved by the grid
    // (-1 - index into saved_).
    std::vector<int> rows_;
    std::vector<QVector<QVariant>> saved_;
    // keyed: a record (>= 0) is an index into keys_
    int keyCol_ = -1;             // the key's column in the query (fieldCount() when hidden)
    QString keyName_;             // its name in the query
    QString keyedSql_;
    QVariantList keyedParams_;
    std::function<db::Database *()> source_;
    KeyList keys_;
    bool keysComplete_ = true;
    int listed_ = 0;              // the list's rows as counted by loadShown()
    QString rowsSql_;             // where a row is read by key (empty: keyedSql_)
    QVariantList rowsParams_;
    mutable std::unordered_map<int, Block> blocks_;   // block number -> its rows

    // line
    Line line_ = Line::Clean;
    int lineRecord_ = -1;
    QVector<QVariant> buffer_;
    QVector<bool> touched_;

    // target
    QString target_;
    QStringList keyNames_;        // as given (empty: the target's PrimaryKey)
    bool resolved_ = false;
    std::optional<db::Error> resolveError_;   // the last failed reading of the target
    QHash<QString, db::Field> targetFields_;   // folded name -> field
    QStringList keyFields_;       // the key's field names
    std::vector<int> keyColumns_; // their columns in the query (-1 when missing)
};

} // namespace ui::detail
