#pragma once
// Internal to the database layer: the cursors behind the public recordsets.
#include "platform/db/connection_p.h"
#include "platform/db/recordset.h"
#include "platform/db/values_p.h"

#include <QHash>
#include <memory>
#include <vector>

namespace db::detail {

[[noreturn]] void layerError(const QString &message, int code = SQLITE_ERROR);

class Cursor
{
public:
    virtual ~Cursor() = default;

    int fieldCount() const { return int(names_.size()); }
    const QString &fieldName(int col) const;
    int fieldIndex(const QString &name) const;
    int checkedField(const QString &name) const;
    void checkField(int col) const;

    // The field as callers see it: the edit buffer while editing.
    QVariant value(int col) const;

    virtual bool hasCurrent() const = 0;
    virtual bool eof() const = 0;
    virtual bool bof() const = 0;
    virtual int count() = 0;
    virtual void first() = 0;
    virtual void last() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    virtual void absolute(int position) = 0;
    virtual int position() = 0;

    // Editing; the read-only cursors refuse.
    virtual void addNew();
    virtual void edit();
    void setValue(int col, const QVariant &value);
    virtual void update();
    virtual void remove();
    void cancelUpdate() { mode_ = UpdatableRecordset::EditMode::None; }
    UpdatableRecordset::EditMode mode() const { return mode_; }
    qint64 lastModified() const { return lastModified_; }

protected:
    void setFields(std::vector<QString> names, std::vector<ColumnKind> kinds);
    // The declared types of the columns, in order: setValue() refuses a text
    // longer than a TEXT(n) column takes.
    void setDeclaredTypes(const std::vector<QString> &declared);
    virtual QVariant currentValue(int col) const = 0;
    // The current record's values (as read, not the edit buffer) of the
    // touched columns; invalid for the others.
    std::vector<QVariant> readValues() const;
    void requireCurrent() const;
    void beginEdit(UpdatableRecordset::EditMode mode);

    std::vector<QString> names_;
    std::vector<ColumnKind> kinds_;
    QHash<QString, int> exact_;
    QHash<QString, int> folded_;
    std::vector<int> textSizes_;      // characters of a TEXT(n) column; 0: no limit
    std::vector<bool> firstOfName_;   // the column is the first of its name
    mutable int hint_ = 0;            // where the next name is looked for first

    UpdatableRecordset::EditMode mode_ = UpdatableRecordset::EditMode::None;
    ValueBuffer buffer_;
    std::vector<bool> touched_;
    qint64 lastModified_ = 0;
};

std::unique_ptr<Cursor> openSnapshot(const std::shared_ptr<Connection> &conn, const QString &sql,
                                     const QVariantList &params);
std::unique_ptr<Cursor> openTable(const std::shared_ptr<Connection> &conn, const QString &table);

} // namespace db::detail
