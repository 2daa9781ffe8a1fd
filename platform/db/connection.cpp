#include "platform/db/connection_p.h"
#include "platform/db/values_p.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstring>
#include <unistd.h>

namespace db::detail {

namespace {
constexpr std::size_t kMaxCachedStatements = 200;

bool onlySeparators(const char *tail)
{
    for (; tail && *tail; ++tail) {
        const char c = *tail;
        if (c != ';' && c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}
} // namespace

Connection::~Connection()
{
    close();
}

void Connection::close()
{
    for (auto &[sql, entry] : cache_)
        sqlite3_finalize(entry.stmt);
    cache_.clear();
    for (auto &[stmt, entry] : checkedOut_)
        if (!entry)
            sqlite3_finalize(stmt);
    checkedOut_.clear();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    if (lockFd >= 0) {
        ::close(lockFd);   // releases the flock
        lockFd = -1;
    }
    transactionDepth = 0;
}

void Connection::fail(int rc) const
{
    const int code = rc & 0xFF;
    QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_))
                          : QString::fromUtf8(sqlite3_errstr(code));
    throw Error(Error::Origin::Engine, code, message);
}

sqlite3 *Connection::checked() const
{
    if (!db_)
        throw Error(Error::Origin::Engine, SQLITE_MISUSE,
                    QStringLiteral("the database is closed"));
    return db_;
}

sqlite3_stmt *Connection::acquire(const QString &sql)
{
    checked();
    auto it = cache_.find(sql);
    if (it != cache_.end() && !it->second.inUse) {
        it->second.inUse = true;
        checkedOut_[it->second.stmt] = &it->second;
        return it->second.stmt;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, &tail);
    if (rc != SQLITE_OK)
        fail(rc);
    if (!stmt)
        throw Error(Error::Origin::Engine, SQLITE_MISUSE, QStringLiteral("no SQL statement given"));
    if (!onlySeparators(tail)) {
        sqlite3_finalize(stmt);
        throw Error(Error::Origin::Engine, SQLITE_ERROR,
                    QStringLiteral("only one SQL statement can be run at a time"));
    }
    if (it != cache_.end()) {
        // The cached one is busy (a nested use of the same text): this one is
        // finalized when given back.
        checkedOut_[stmt] = nullptr;
        return stmt;
    }
    if (cache_.size() >= kMaxCachedStatements) {
        for (auto i = cache_.begin(); i != cache_.end();) {
            if (i->second.inUse) {
                ++i;
            } else {
                sqlite3_finalize(i->second.stmt);
                i = cache_.erase(i);
            }
        }
    }
    Entry &entry = cache_[sql];
    entry.stmt = stmt;
    entry.inUse = true;
    checkedOut_[stmt] = &entry;
    return stmt;
}

void Connection::release(sqlite3_stmt *stmt)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    auto it = checkedOut_.find(stmt);
    if (it == checkedOut_.end()) {
        sqlite3_finalize(stmt);   // the connection was closed meanwhile
        return;
    }
    if (it->second)
        it->second->inUse = false;
    else
        sqlite3_finalize(stmt);
    checkedOut_.erase(it);
}

QByteArray canonicalDateTime(const QDate &date, const QTime &time)
{
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", date.year(),
                                date.month(), date.day(), time.hour(), time.minute(), time.second());
    return QByteArray(buf, n);
}

int bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(stmt, index, qint64(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        if (!d.isValid())
            return sqlite3_bind_null(stmt, index);
        const QByteArray t = canonicalDateTime(d, QTime(0, 0));
        return sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return sqlite3_bind_null(stmt, index);
        const QByteArray t = canonicalDateTime(dt.date(), dt.time());
        return sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        return sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()),
                                   SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray t = value.toString().toUtf8();
        return sqlite3_bind_text64(stmt, index, t.constData(), sqlite3_uint64(t.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

Statement::Statement(Connection &conn, const QString &sql)
    : conn_(conn), stmt_(conn.acquire(sql))
{
}

Statement::~Statement()
{
    conn_.release(stmt_);
}

void Statement::bind(const QVariantList &params)
{
    const int expected = sqlite3_bind_parameter_count(stmt_);
    if (params.size() != expected)
        throw Error(Error::Origin::Engine, SQLITE_RANGE,
                    QStringLiteral("the statement takes %1 values, %2 given")
                        .arg(expected).arg(params.size()));
    for (int i = 0; i < params.size(); ++i)
        bind(i + 1, params.at(i));
}

void Statement::bind(int index, const QVariant &value)
{
    const int rc = bindValue(stmt_, index, value);
    if (rc != SQLITE_OK)
        conn_.fail(rc);
}

void Statement::bindInt64(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK)
        conn_.fail(rc);
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    conn_.fail(rc);
}

// --- values ------------------------------------------------------------------

ColumnKind kindOfDeclaredType(const char *declared)
{
    if (!declared)
        return ColumnKind::Plain;
    const QByteArray d = QByteArray(declared).toUpper();
    if (d.startsWith("DATETIME") || d.startsWith("DATE") )
        return ColumnKind::DateTime;
    if (d.contains("INT"))
        return ColumnKind::Plain;
    if (d.contains("DOUB") || d.contains("REAL") || d.contains("FLOA"))
        return ColumnKind::Double;
    return ColumnKind::Plain;
}

namespace {
inline bool digits(const char *s, int n, int *out)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
    }
    *out = v;
    return true;
}

QVariant integerValue(qint64 v)
{
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
        return QVariant(int(v));
    return QVariant(qlonglong(v));
}

QVariant textValue(const char *s, int n, ColumnKind kind)
{
    if (kind == ColumnKind::DateTime) {
        QDateTime dt;
        if (parseCanonicalDateTime(s, n, &dt))
            return dt;
    }
    return QString::fromUtf8(s, n);
}
} // namespace

bool parseCanonicalDateTime(const char *s, int n, QDateTime *out)
{
    int y, mo, d, h = 0, mi = 0, se = 0;
    if (n != 10 && n != 19)
        return false;
    if (!digits(s, 4, &y) || s[4] != '-' || !digits(s + 5, 2, &mo) || s[7] != '-'
        || !digits(s + 8, 2, &d))
        return false;
    if (n == 19
        && (s[10] != ' ' || !digits(s + 11, 2, &h) || s[13] != ':' || !digits(s + 14, 2, &mi)
            || s[16] != ':' || !digits(s + 17, 2, &se)))
        return false;
    const QDate date(y, mo, d);
    const QTime time(h, mi, se);
    if (!date.isValid() || !time.isValid())
        return false;
    *out = QDateTime(date, time, Qt::UTC);
    return true;
}

QVariant columnValue(sqlite3_stmt *stmt, int col, ColumnKind kind)
{
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        if (kind == ColumnKind::Double)
            return QVariant(double(sqlite3_column_int64(stmt, col)));
        return integerValue(sqlite3_column_int64(stmt, col));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, col));
    case SQLITE_BLOB: {
        const void *p = sqlite3_column_blob(stmt, col);
        return QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(stmt, col));
    }
    default: {
        const char *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, col));
        return textValue(p, sqlite3_column_bytes(stmt, col), kind);
    }
    }
}

void RowStore::clear()
{
    cells_.clear();
    arena_.clear();
}

RowStore::Cell RowStore::read(sqlite3_stmt *stmt, int col)
{
    Cell c;
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_NULL:
        c.type = Null;
        c.i = 0;
        break;
    case SQLITE_INTEGER:
        c.type = Integer;
        c.i = sqlite3_column_int64(stmt, col);
        break;
    case SQLITE_FLOAT:
        c.type = Real;
        c.d = sqlite3_column_double(stmt, col);
        break;
    case SQLITE_BLOB: {
        c.type = Blob;
        const char *p = static_cast<const char *>(sqlite3_column_blob(stmt, col));
        const int n = sqlite3_column_bytes(stmt, col);
        c.bytes = {std::uint32_t(arena_.size()), std::uint32_t(n)};
        arena_.append(p ? p : "", std::size_t(n));
        break;
    }
    default: {
        c.type = Text;
        const char *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, col));
        const int n = sqlite3_column_bytes(stmt, col);
        c.bytes = {std::uint32_t(arena_.size()), std::uint32_t(n)};
        arena_.append(p ? p : "", std::size_t(n));
        break;
    }
    }
    return c;
}

void RowStore::append(sqlite3_stmt *stmt, int first)
{
    for (int c = 0; c < columns_; ++c)
        cells_.push_back(read(stmt, first + c));
}

void RowStore::assign(int row, sqlite3_stmt *stmt, int first, const std::vector<bool> *keep)
{
    for (int c = 0; c < columns_; ++c) {
        if (keep && (*keep)[std::size_t(c)])
            continue;
        cells_[std::size_t(row) * std::size_t(columns_) + std::size_t(c)] = read(stmt, first + c);
    }
}

QVariant RowStore::value(int row, int col, ColumnKind kind) const
{
    const Cell &c = cells_[std::size_t(row) * std::size_t(columns_) + std::size_t(col)];
    switch (c.type) {
    case Null:
        return QVariant();
    case Integer:
        if (kind == ColumnKind::Double)
            return QVariant(double(c.i));
        return integerValue(c.i);
    case Real:
        return QVariant(c.d);
    case Blob:
        return QByteArray(arena_.data() + c.bytes.offset, qsizetype(c.bytes.length));
    case Text:
    default:
        return textValue(arena_.data() + c.bytes.offset, int(c.bytes.length), kind);
    }
}

} // namespace db::detail
