/*
 * Translates between field and index definitions and the text SQLite keeps for them.
 * declaredType() and parseDeclaredType() form a pair, as do physicalIndexName() and
 * logicalIndexName(): a spelling or separator changed in one must change in the other, or existing
 * files read back differently.
 */
#include "platform/db/schema.h"

#include "platform/db/error.h"

#include <QRegularExpression>
#include <sqlite3.h>

namespace db {

QString declaredType(const Field &field)
{
    switch (field.type) {
    case FieldType::Byte: return QStringLiteral("BYTE INTEGER");
    case FieldType::Integer: return QStringLiteral("SHORT INTEGER");
    case FieldType::Long: return QStringLiteral("LONG INTEGER");
    case FieldType::Double: return QStringLiteral("DOUBLE");
    case FieldType::Date: return QStringLiteral("DATETIME TEXT");
    case FieldType::Text:
        // A size of 0 or less becomes TEXT(255), so such a field reads back with size 255.
        return QStringLiteral("TEXT(%1) COLLATE NOCASE").arg(field.size > 0 ? field.size : 255);
    case FieldType::Memo: return QStringLiteral("MEMO TEXT COLLATE NOCASE");
    }
    return QString();
}

bool parseDeclaredType(const QString &declared, FieldType *type, int *size)
{
    // Case and spacing are evened out first, so " long  integer" matches. The type is expected
    // without its COLLATE clause, as SQLite reports it; with the clause, "TEXT(35)" would miss the
    // pattern below and become a Memo.
    const QString d = declared.simplified().toUpper();
    *size = 0;
    if (d == QLatin1String("BYTE INTEGER")) { *type = FieldType::Byte; return true; }
    if (d == QLatin1String("SHORT INTEGER")) { *type = FieldType::Integer; return true; }
    if (d == QLatin1String("LONG INTEGER")) { *type = FieldType::Long; return true; }
    if (d == QLatin1String("DOUBLE")) { *type = FieldType::Double; return true; }
    if (d == QLatin1String("DATETIME TEXT")) { *type = FieldType::Date; return true; }
    if (d == QLatin1String("MEMO TEXT")) { *type = FieldType::Memo; return true; }
    static const QRegularExpression text(QStringLiteral("^TEXT\\s*\\(\\s*(\\d+)\\s*\\)$"));
    const QRegularExpressionMatch m = text.match(d);
    if (m.hasMatch()) {
        *type = FieldType::Text;
        *size = m.captured(1).toInt();
        return true;
    }
    // Another program's type: a best guess by SQLite's affinity rules.
    if (d.contains(QLatin1String("INT")))
        *type = FieldType::Long;
    else if (d.startsWith(QLatin1String("DATE")))
        *type = FieldType::Date;
    else if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CLOB"))
             || d.contains(QLatin1String("TEXT")))
        *type = FieldType::Memo;
    else
        *type = FieldType::Double;
    // The order of the guesses matters: "VARCHAR(20)" ends as Memo with size 0, "POINT" as Long
    // because it contains INT, and "BLOB" as Double.
    return false;
}

QString physicalIndexName(const QString &table, const QString &index)
{
    return table + QLatin1String("__") + index;
}

QString logicalIndexName(const QString &physicalName)
{
    // Searching from the end allows "__" in a table name but not in an index name: "a__b" with
    // "usu" gives back "usu".
    const int at = physicalName.lastIndexOf(QLatin1String("__"));
    return at < 0 ? physicalName : physicalName.mid(at + 2);
}

QString quoteIdentifier(const QString &name)
{
    bool ok = !name.isEmpty();
    for (const QChar c : name)
        if (c == QLatin1Char('"') || c.unicode() < 0x20)
            ok = false;
    // Bad names are refused, not escaped. Spaces and keywords pass, so Order becomes "Order" in
    // quotes.
    if (!ok)
        throw Error(Error::Origin::Engine, SQLITE_ERROR,
                    QStringLiteral("invalid name: \"%1\"").arg(name));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace db
