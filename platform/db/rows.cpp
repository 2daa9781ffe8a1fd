/*
 * Runs a query and hands each result row to a callback, which reads fields straight from the
 * prepared statement. The Row holds names and column kinds but no values, so the single object
 * made by forEachRow() shows the next row after each step(). Access by name is first turned into a
 * position, and positions are checked before they reach the engine or the vectors.
 */
#include "platform/db/rows.h"

#include "platform/db/connection_p.h"
#include "platform/db/cursor_p.h"
#include "platform/db/database.h"
#include "platform/db/values_p.h"

#include <sqlite3.h>

namespace db {

using detail::ColumnKind;

Row::Row(sqlite3_stmt *stmt) : stmt_(stmt)
{
    const int n = sqlite3_column_count(stmt);
    names_.reserve(std::size_t(n));
    kinds_.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        names_.push_back(QString::fromUtf8(sqlite3_column_name(stmt, i)));
        // An expression column such as COUNT(*) has no declared type, so SQLite passes a null
        // pointer on here.
        kinds_.push_back(std::uint8_t(detail::kindOfDeclaredType(sqlite3_column_decltype(stmt, i))));
    }
    // With duplicate names the first column of that name is the one found.
    for (int i = n - 1; i >= 0; --i) {
        // Running backwards lets the lowest position overwrite later ones: for columns "Id", "ID",
        // folded_["id"] is set to 1, then to 0, while exact_ keeps both spellings.
        exact_[names_[std::size_t(i)]] = i;
        folded_[names_[std::size_t(i)].toCaseFolded()] = i;
    }
}

void Row::outOfRange(int col) const
{
    detail::layerError(QStringLiteral("no field at position %1").arg(col), SQLITE_RANGE);
}

const QString &Row::columnName(int col) const
{
    check(col);
    return names_[std::size_t(col)];
}

int Row::column(const QString &name) const
{
    const auto it = exact_.constFind(name);
    // An exact spelling beats an earlier column that differs in case: with "Id", "ID", asking for
    // "ID" gives 1, but "id" gives 0.
    return it != exact_.constEnd() ? it.value() : folded_.value(name.toCaseFolded(), -1);
}

int Row::named(const QString &name) const
{
    const int i = column(name);
    if (i < 0)
        detail::layerError(QStringLiteral("no such field: %1").arg(name));
    return i;
}

Row::Type Row::type(int col) const
{
    check(col);
    // Ask for the type before a converting read of the same column, since SQLite leaves it
    // undefined after a conversion.
    switch (sqlite3_column_type(stmt_, col)) {
    case SQLITE_INTEGER: return Type::Integer;
    case SQLITE_FLOAT: return Type::Real;
    case SQLITE_TEXT: return Type::Text;
    case SQLITE_BLOB: return Type::Blob;
    default: return Type::Null;
    }
}

bool Row::isNull(int col) const
{
    check(col);
    return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}

qint64 Row::toInt64(int col) const
{
    check(col);
    return sqlite3_column_int64(stmt_, col);
}

double Row::toDouble(int col) const
{
    check(col);
    return sqlite3_column_double(stmt_, col);
}

QByteArrayView Row::utf8(int col) const
{
    check(col);
    // Text first, then its length: the order the engine documents.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, col));
    // SQL NULL arrives as a null pointer, whereas empty text has a valid pointer and length 0.
    if (!p)
        return QByteArrayView();
    return QByteArrayView(p, sqlite3_column_bytes(stmt_, col));
}

QString Row::toString(int col) const
{
    const QByteArrayView bytes = utf8(col);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

QVariant Row::value(int col) const
{
    check(col);
    return detail::columnValue(stmt_, col, ColumnKind(kinds_[std::size_t(col)]));
}

void Database::forEachRow(const QString &sql, const QVariantList &params,
                          const std::function<void(const Row &)> &callback)
{
    conn_->checked();
    // The statement is reset and given back when `st` goes out of scope,
    // also when a step fails or the callback throws.
    detail::Statement st(*conn_, sql);
    st.bind(params);
    // Declared after `st`, so it is destroyed before the statement it points into.
    const Row row(st.get());
    while (st.step())
        callback(row);
}

} // namespace db
