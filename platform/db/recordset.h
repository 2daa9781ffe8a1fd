#pragma once
// Result sets of the database layer. None of them keeps a statement active
// between calls, so a recordset never blocks DROP TABLE on its connection nor
// another workstation's commit:
//
// - Snapshot: read-only; every row of the query is read into memory when it
//   is opened.
// - TableRecordset: table-type access to one table, with a current index
//   ("PrimaryKey", "usu", ...) that orders the moves and serves seek(). It
//   keeps only the current row and, once the caller moves, the row ids in
//   index order; every seek, move and edit is a short keyed query.
//
// All share the cursor rules: a recordset opens on its first row; eof() is
// true after the last row, bof() before the first, both on an empty set.
// Reading a field without a current record, moveNext() at eof() and
// movePrevious() at bof() throw db::Error. Fields are read by name (without
// regard to case) or by position, as QVariants (see database.h for the types).
//
// Editing (TableRecordset): addNew() or edit(), setValue()...,
// update() to save or cancelUpdate(); remove() deletes the current record,
// after which there is no current record until the next move. Moving away
// from a pending addNew()/edit() drops it. After saving a new record the
// current record is the one that was current before addNew().
// setValue() refuses a text longer than its TEXT(n) field takes (n counts
// characters; SQLITE_TOOBIG) and leaves the field as it was. update() of an
// edit writes only while the fields it changes still hold what the recordset
// read: when another user changed one of them meanwhile, nothing is written,
// it throws db::writeConflictError(), the edit ends and the current record
// is read again.
#include "platform/db/error.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace db {

class Database;
namespace detail { class Cursor; }

class Recordset
{
public:
    Recordset();
    Recordset(Recordset &&) noexcept;
    Recordset &operator=(Recordset &&) noexcept;
    virtual ~Recordset();

    bool isOpen() const;
    void close();

    int fieldCount() const;
    QString fieldName(int position) const;
    int fieldIndex(const QString &name) const;   // -1 when there is no such field

    // Fields of the current record (of the edit buffer while editing).
    QVariant value(int position) const;
    QVariant value(const QString &name) const;

    bool eof() const;
    bool bof() const;
    int recordCount() const;

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // Absolute position, 0-based; outside 0..recordCount()-1 it leaves the
    // recordset at bof() (below) or eof() (above).
    void move(int position);
    int position() const;   // -1 when there is no current record

protected:
    explicit Recordset(std::unique_ptr<detail::Cursor> cursor);
    detail::Cursor &cursor() const;
    std::unique_ptr<detail::Cursor> d_;
};

class Snapshot : public Recordset
{
public:
    Snapshot() = default;

private:
    friend class Database;
    using Recordset::Recordset;
};

class UpdatableRecordset : public Recordset
{
public:
    enum class EditMode { None, Edit, AddNew };

    void addNew();
    void edit();
    void setValue(int position, const QVariant &value);
    void setValue(const QString &name, const QVariant &value);
    void update();
    void cancelUpdate();
    void remove();
    EditMode editMode() const;
    // Row id of the record saved last by update() (0 before any).
    qint64 lastModified() const;

protected:
    using Recordset::Recordset;
    UpdatableRecordset() = default;
};

class TableRecordset : public UpdatableRecordset
{
public:
    TableRecordset() = default;

    // Sets the current index by the name callers use ("PrimaryKey"); an empty
    // name orders by insertion. Throws when the table has no such index. The
    // recordset moves to the first record in the new order.
    void setIndex(const QString &name);
    QString index() const;

    // Finds the first record (in index order) whose index fields equal `key`
    // (the first key.size() fields of the index; a Null never matches).
    // Found: it becomes the current record and noMatch() is false. Not found:
    // noMatch() is true and there is no current record.
    bool seek(const QVariantList &key);
    bool seek(const QVariant &key) { return seek(QVariantList{key}); }
    bool noMatch() const;

    QString tableName() const;

private:
    friend class Database;
    using UpdatableRecordset::UpdatableRecordset;
};

} // namespace db
