#pragma once
// Table, field and index definitions of the database layer: what a caller
// passes to create a table, field or index, and what it reads back from a
// file. Field types are the program's own seven; each maps to one declared
// SQLite column type (which also gives SQLite the right affinity) and is read
// back from it, so a file made by these rules by another program reads alike.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

enum class FieldType {
    Byte,     // BYTE INTEGER (0-255)
    Integer,  // SHORT INTEGER (16-bit)
    Long,     // LONG INTEGER (32-bit)
    Double,   // DOUBLE
    Date,     // DATETIME TEXT, stored as "YYYY-MM-DD HH:MM:SS"
    Text,     // TEXT(n) COLLATE NOCASE
    Memo,     // MEMO TEXT COLLATE NOCASE
};

struct Field
{
    Field() = default;
    Field(const QString &name, FieldType type, int size = 0, const QVariant &defaultValue = {},
          bool required = false)
        : name(name), type(type), size(size), defaultValue(defaultValue), required(required)
    {
    }

    QString name;
    FieldType type = FieldType::Text;
    int size = 0;            // characters of a Text field; 0 for the other types
    QVariant defaultValue;   // invalid: no default (Null)
    bool required = false;   // NOT NULL
};

struct Index
{
    Index() = default;
    Index(const QString &name, const QStringList &fields, bool unique = false)
        : name(name), fields(fields), unique(unique)
    {
    }

    QString name;            // the name callers use: "PrimaryKey", "usu", ...
    QStringList fields;      // in key order
    bool unique = false;     // "PrimaryKey" is always unique
};

struct TableDef
{
    TableDef() = default;
    TableDef(const QString &name, const QList<Field> &fields, const QList<Index> &indexes = {})
        : name(name), fields(fields), indexes(indexes)
    {
    }

    QString name;
    QList<Field> fields;     // in column order
    QList<Index> indexes;
};

// The declared column type of a field ("TEXT(35) COLLATE NOCASE", "LONG INTEGER").
QString declaredType(const Field &field);

// Reads a declared type back; false when it is none of the program's types
// (then *type and *size are a best guess from SQLite's affinity rules).
bool parseDeclaredType(const QString &declared, FieldType *type, int *size);

// The physical SQLite name of index `index` of table `table`: "table__index".
QString physicalIndexName(const QString &table, const QString &index);

// The name callers use for a physical index name: the part after the last
// "__" (the whole name when there is none).
QString logicalIndexName(const QString &physicalName);

// A validated identifier in double quotes, for the fixed SQL skeletons of the
// layer. Throws db::Error for an empty name or one holding a double quote or
// a control character.
QString quoteIdentifier(const QString &name);

} // namespace db
