#include "platform/db/connection_p.h"
#include "platform/db/database.h"
#include "platform/db/values_p.h"
#include "platform/dates.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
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
    // A statement still in use is finalized by its user (release()); the
    // engine closes the connection after the last one.
    for (auto &[sql, entry] : cache_)
        if (!entry.inUse)
            sqlite3_finalize(entry.stmt);
    cache_.clear();
    for (Recent &r : recent_)
        r = Recent();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    if (lockFd >= 0) {
        ::close(lockFd);   // releases the flock
        lockFd = -1;
    }
    turn.reset();
    spillHeld = false;
    setUpWithoutTurn = false;
    journalFolderName_.clear();
    importWait.reset();
    transactionDepth = 0;
}

void Connection::transactionEnded()
{
    if (turn)
        turn->release();
    importWait.reset();
    setUpWithoutTurn = false;
    if (spillHeld && db_) {
        spillHeld = false;
        const QByteArray cache = "PRAGMA cache_size = -" + QByteArray::number(kPageCacheKiB);
        sqlite3_exec(db_, cache.constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "PRAGMA cache_spill = 1", nullptr, nullptr, nullptr);
    }
}

namespace {

// Asked of the file system by this process's effective user, as the engine's
// own opening is.
bool existsOnDisk(const QByteArray &path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0;
}

bool allows(const QByteArray &path, int mode)
{
    return ::faccessat(AT_FDCWD, path.constData(), mode, AT_EACCESS) == 0;
}

} // namespace

void Connection::refuseHeldReadOnly() const
{
    if (readOnly)
        throw Error(Error::Origin::Engine, kFileNotWritable, readOnlyMessage(path));
    // Its folder as well, when this user cannot write that either: the
    // administrator grants both at once, where either alone would only lead
    // to the refusal that names the other.
    if (!folderWritable())
        throw Error(Error::Origin::Engine, kFileNotWritable, fileAndFolderNotWritableMessage(path, journalFolder()));
    throw Error(Error::Origin::Engine, kFileNotWritable, fileNotWritableMessage(path));
}

QString Connection::journalFolder() const
{
    return QFileInfo(realPath).absolutePath();
}

bool Connection::folderWritable() const
{
    // Asked before every write transaction: the folder's name is made once.
    if (journalFolderName_.isEmpty())
        journalFolderName_ = QFile::encodeName(journalFolder());
    return allows(journalFolderName_, W_OK | X_OK);
}

void Connection::refuseUnwritableFolder() const
{
    throw Error(Error::Origin::Engine, kFolderNotWritable, folderNotWritableMessage(journalFolder()));
}

void Connection::refuseUnwritable(int rc, Work work) const
{
    const int code = rc & 0xFF;
    if (code != SQLITE_READONLY && code != SQLITE_CANTOPEN && code != SQLITE_IOERR)
        return;
    // Only once the engine holds the database file: a file that cannot be
    // opened at all is no refused write.
    if (!db_ || !sqlite3_db_filename(db_, "main"))
        return;
    int extended = sqlite3_extended_errcode(db_);
    if ((extended & 0xFF) != code)
        extended = code;   // the connection's last error is another call's
    // The files the engine keeps beside the database are beside the file it
    // opened: a symbolic link's target.
    const QByteArray file = QFile::encodeName(realPath);
    const QByteArray journal = file + "-journal";
    // Named as the file system finds them.
    const auto shown = [this](const QByteArray &companion) {
        return QDir(journalFolder()).filePath(QFileInfo(QFile::decodeName(companion)).fileName());
    };
    // Such a file that this user cannot write: with the folder as well, when
    // this user cannot write that either, since the engine must remove the
    // file once it is done with it, and the administrator grants both at once.
    const auto refuseCompanionFile = [&](const QByteArray &companion) {
        const QString name = shown(companion);
        if (!folderWritable())
            throw Error(Error::Origin::Engine, kFileNotWritable,
                        companionAndFolderNotWritableMessage(name, journalFolder()));
        throw Error(Error::Origin::Engine, kFileNotWritable, companionNotWritableMessage(name));
    };
    // A file the engine keeps beside the database that exists and cannot be
    // written (one another user left: the engine gives it its maker's
    // permissions).
    const auto refuseCompanion = [&] {
        for (const char *suffix : {"-journal", "-wal", "-shm"}) {
            const QByteArray companion = file + suffix;
            if (existsOnDisk(companion) && !allows(companion, W_OK))
                refuseCompanionFile(companion);
        }
    };
    switch (code) {
    case SQLITE_READONLY:
        if (extended == SQLITE_READONLY_DBMOVED)
            throw Error(Error::Origin::Engine, kFileNotWritable, movedMessage(path));
        // The engine opens a file this user may not write read-only, and
        // keeps it so: it refuses every write, and every read that would
        // first have to undo another workstation's interrupted write, which
        // only a workstation that may write the file can.
        if (heldReadOnly()) {
            if (extended == SQLITE_READONLY_ROLLBACK)
                throw Error(Error::Origin::Engine, kFileNotWritable, interruptedWriteMessage(path));
            refuseHeldReadOnly();
        }
        refuseCompanion();
        if (!folderWritable())
            refuseUnwritableFolder();
        return;
    case SQLITE_CANTOPEN: {
        // An interrupted write's journal that this user cannot finish (a
        // read meets it too), or the journal a write makes beside the file.
        refuseCompanion();
        if (work == Work::Reads)
            return;
        // Something that is no file under the journal's name (a link to a
        // folder that does not exist) keeps it from being made as well.
        struct stat st;
        const bool journalNameTaken = ::lstat(journal.constData(), &st) == 0
                                      && (::stat(journal.constData(), &st) != 0 || !S_ISREG(st.st_mode));
        if (!folderWritable() || journalNameTaken)
            refuseUnwritableFolder();
        return;
    }
    case SQLITE_IOERR:
        // A write on a file the engine could open only for reading: a journal
        // that another user left, which the engine then removed on the way
        // out where the folder let it.
        if (sqlite3_system_errno(db_) == EBADF)
            refuseCompanionFile(journal);
        // An interrupted write's journal, undone in the file, that the engine
        // cannot remove from a folder this user cannot write (a read meets it
        // too): it stays, and the next access undoes the same write again.
        if (extended == SQLITE_IOERR_DELETE && existsOnDisk(journal) && !folderWritable())
            throw Error(Error::Origin::Engine, kFolderNotWritable, journalLeftMessage(journalFolder(), shown(journal)));
        return;
    default:
        return;
    }
}

void Connection::fail(int rc, Work work) const
{
    const int code = rc & 0xFF;
    // Another workstation held the file past every wait: said as the user
    // reads it, whatever statement met it.
    if (code == SQLITE_BUSY) {
        // A step of the start-up that began without the writers' turn in a
        // folder this user cannot write meets another workstation's write at
        // its own first write, at once: that write could never be made there.
        if (work == Work::MayWrite && setUpWithoutTurn && !folderWritable())
            refuseUnwritableFolder();
        throw Error(Error::Origin::Engine, code, busyMessage(turn && turn->otherImporting()));
    }
    refuseUnwritable(rc, work);
    QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_))
                          : QString::fromUtf8(sqlite3_errstr(code));
    throw Error(Error::Origin::Engine, code, message);
}

sqlite3 *Connection::checked() const
{
    if (!db_)
        throw Error(Error::Origin::Engine, SQLITE_MISUSE,
                    QStringLiteral("la base de datos está cerrada"));
    if (inBusyHandler_)
        refuseBusy(engineWaitImporting_);
    return db_;
}

int Connection::busyHandler(void *connection, int count)
{
    auto *conn = static_cast<Connection *>(connection);
    if (count == 0 || !conn->engineWait_.isValid()) {
        // Started by the events of another wait of this thread: refused at
        // once, as a write's turn is.
        if (waitingOnThisThread()) {
            conn->engineWaitImporting_ = conn->turn && conn->turn->otherImporting();
            conn->engineRefused_ = true;
            return 0;
        }
        // Another lock asked for within the same call: within a user action
        // (an import's write) the wait before it counts all the same.
        if (conn->engineWait_.isValid())
            ActionWait::addToCurrent(conn->engineWait_.elapsed());
        conn->engineWait_.start();
        conn->engineWaitImporting_ = false;
    }
    conn->engineWaitImporting_ = conn->engineWaitImporting_ || (conn->turn && conn->turn->otherImporting());
    const qint64 waited = conn->engineWait_.elapsed();
    if (waited >= waitLimitMs(conn->engineWaitImporting_)) {
        // The statement fails with SQLITE_BUSY, or, where the engine goes on
        // without the lock (an import's changes past what it keeps in memory
        // stay there), is refused once the engine returns: the busy refusal.
        conn->engineRefused_ = true;
        return 0;
    }
    conn->inBusyHandler_ = true;
    try {
        tellWait({waited, conn->engineWaitImporting_, false});
    } catch (...) {
        // Nothing may leave through the engine: the wait ends here, and what
        // the observer threw is thrown once the engine has returned
        // (engineCallEnded), in place of the engine's refusal.
        conn->inBusyHandler_ = false;
        conn->observerError_ = std::current_exception();
        return 0;
    }
    conn->inBusyHandler_ = false;
    // Short pauses first, as the engine's own wait: most locks go in a
    // moment; then every 50 ms, as often as the observer is told.
    static constexpr int kPausesMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50};
    constexpr int kPauses = int(sizeof kPausesMs / sizeof kPausesMs[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(kPausesMs[std::min(count, kPauses - 1)]));
    return 1;
}

void Connection::endEngineWait()
{
    const bool refused = std::exchange(engineRefused_, false);
    const bool importing = engineWaitImporting_;
    const std::exception_ptr error = std::exchange(observerError_, nullptr);
    if (engineWait_.isValid()) {
        const qint64 waited = engineWait_.elapsed();
        engineWait_.invalidate();
        const WaitState end{waited, importing, true};
        try {
            tellWait(end);
        } catch (...) {
            if (!error)
                throw;
        }
    }
    if (error)
        std::rethrow_exception(error);
    if (refused)
        refuseBusy(importing);
}

sqlite3_stmt *Connection::acquire(const QString &sql, Entry **entry)
{
    checked();
    *entry = nullptr;
    Entry *found = nullptr;
    for (const Recent &r : recent_)
        if (r.entry && r.sql == sql) {
            found = r.entry;
            break;
        }
    if (!found) {
        auto it = cache_.find(sql);
        if (it != cache_.end()) {
            found = &it->second;
            recent_[nextRecent_] = {sql, found};
            nextRecent_ = (nextRecent_ + 1) % kRecent;
        }
    }
    if (found && !found->inUse) {
        found->inUse = true;
        *entry = found;
        return found->stmt;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, &tail);
    engineCallEnded();   // reading the schema may have waited
    if (rc != SQLITE_OK)
        fail(rc, Work::Reads);
    if (!stmt)
        throw Error(Error::Origin::Engine, SQLITE_MISUSE, QStringLiteral("no SQL statement given"));
    if (!onlySeparators(tail)) {
        sqlite3_finalize(stmt);
        throw Error(Error::Origin::Engine, SQLITE_ERROR,
                    QStringLiteral("only one SQL statement can be run at a time"));
    }
    if (found)
        return stmt;   // the cached one is busy (a nested use of the same text): one use only
    if (cache_.size() >= kMaxCachedStatements) {
        // Every idle entry goes; the recent texts that point to one are
        // forgotten first, while their entries still exist.
        for (Recent &r : recent_)
            if (r.entry && !r.entry->inUse)
                r = Recent();
        for (auto i = cache_.begin(); i != cache_.end();) {
            if (i->second.inUse) {
                ++i;
            } else {
                sqlite3_finalize(i->second.stmt);
                i = cache_.erase(i);
            }
        }
    }
    Entry &e = cache_[sql];
    e.stmt = stmt;
    e.inUse = true;
    *entry = &e;
    return stmt;
}

void Connection::release(sqlite3_stmt *stmt, Entry *entry)
{
    if (!db_ || !entry) {
        sqlite3_finalize(stmt);   // one use only, or the connection was closed meanwhile
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    entry->inUse = false;
}

Statement::Statement(Connection &conn, const QString &sql)
    : conn_(conn), stmt_(conn.acquire(sql, &entry_))
{
}

Statement::~Statement()
{
    conn_.release(stmt_, entry_);
}

void Statement::bind(const QVariantList &params)
{
    const int expected = sqlite3_bind_parameter_count(stmt_);
    if (params.size() != expected)
        throw Error(Error::Origin::Engine, SQLITE_RANGE,
                    QStringLiteral("the statement takes %1 values, %2 given")
                        .arg(expected).arg(params.size()));
    values_.reset(int(params.size()));
    for (int i = 0; i < params.size(); ++i)
        values_.set(i, params.at(i));
    for (int i = 0; i < params.size(); ++i)
        bind(i + 1, values_, i);
}

void Statement::bind(int index, const ValueBuffer &values, int col)
{
    const int rc = values.bind(stmt_, index, col);
    if (rc != SQLITE_OK)
        conn_.fail(rc);
}

void Statement::bind(int index, const QVariant &value)
{
    // A value of its own, among others bound from elsewhere: the engine
    // copies its text.
    ValueBuffer one;
    one.reset(1);
    one.set(0, value);
    const int rc = one.bind(stmt_, index, 0, ValueBuffer::Binding::Copied);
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
    conn_.engineCallEnded();
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    conn_.fail(rc, sqlite3_stmt_readonly(stmt_) ? Connection::Work::Reads : Connection::Work::MayWrite);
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
QVariant integerValue(qint64 v)
{
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
        return QVariant(int(v));
    return QVariant(qlonglong(v));
}

QVariant textValue(const char *s, int n, ColumnKind kind)
{
    if (kind == ColumnKind::DateTime) {
        QDate date;
        QTime time;
        if (dates::parseCanonical(s, n, &date, &time))
            return dates::localDateTime(date, time);
    }
    return QString::fromUtf8(s, n);
}
} // namespace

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

// --- ValueBuffer ---------------------------------------------------------------

void ValueBuffer::reset(int columns)
{
    Cell unset;
    unset.i = 0;
    unset.type = Unset;
    cells_.assign(std::size_t(columns), unset);
    arena_.resize(0);
}

void ValueBuffer::setText(Cell &c, const char *data, std::size_t size)
{
    c.type = Text;
    c.bytes = {std::uint32_t(arena_.size()), std::uint32_t(size)};
    arena_.append(data, qsizetype(size));
}

void ValueBuffer::setDateTime(Cell &c, bool valid, const QDate &date, const QTime &time)
{
    if (!valid) {
        c.type = Null;
        return;
    }
    char text[dates::kCanonicalLength];
    dates::writeCanonical(text, date, time);
    setText(c, text, sizeof text);
}

namespace {
// UTF-16 to UTF-8 into `out` (room for 3 bytes per unit); returns the end.
char *encodeUtf8(const QString &s, char *out)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(s.constData());
    const char16_t *end = p + s.size();
    while (p < end) {
        const char32_t u = *p++;
        if (u < 0x80) {
            *out++ = char(u);
        } else if (u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && p < end && QChar::isLowSurrogate(*p)) {
            const char32_t cp = QChar::surrogateToUcs4(char16_t(u), *p++);
            *out++ = char(0xF0 | (cp >> 18));
            *out++ = char(0x80 | ((cp >> 12) & 0x3F));
            *out++ = char(0x80 | ((cp >> 6) & 0x3F));
            *out++ = char(0x80 | (cp & 0x3F));
        } else {
            const char32_t cp = QChar::isSurrogate(u) ? 0xFFFD : u;   // a lone surrogate
            *out++ = char(0xE0 | (cp >> 12));
            *out++ = char(0x80 | ((cp >> 6) & 0x3F));
            *out++ = char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}
} // namespace

void ValueBuffer::set(int col, const QVariant &value)
{
    Cell &c = cells_[std::size_t(col)];
    c.i = 0;
    const int type = value.typeId();
    // An int, a double and a date are read directly, without Qt's
    // conversions; any other value that is none (or a type's value never
    // set) is Null.
    const bool direct = type == QMetaType::Int || type == QMetaType::Double || type == QMetaType::QDate;
    if (!direct && value.isNull()) {
        c.type = Null;
        return;
    }
    switch (type) {
    case QMetaType::Int:
        c.type = Integer;
        c.i = *static_cast<const int *>(value.constData());
        return;
    case QMetaType::Double:
        c.type = Real;
        c.d = *static_cast<const double *>(value.constData());
        return;
    case QMetaType::QDate: {
        const QDate &d = *static_cast<const QDate *>(value.constData());
        setDateTime(c, d.isValid(), d, QTime(0, 0));
        return;
    }
    case QMetaType::QString: {
        const QString &s = *static_cast<const QString *>(value.constData());
        const qsizetype offset = arena_.size();
        arena_.resize(offset + s.size() * 3);
        char *end = encodeUtf8(s, arena_.data() + offset);
        arena_.resize(end - arena_.constData());
        c.type = Text;
        c.bytes = {std::uint32_t(offset), std::uint32_t(arena_.size() - offset)};
        return;
    }
    case QMetaType::Bool:
        c.type = Integer;
        c.i = value.toBool() ? 1 : 0;
        return;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
        c.type = Integer;
        c.i = value.toLongLong();
        return;
    case QMetaType::ULongLong:
        c.type = Integer;
        c.i = std::int64_t(value.toULongLong());
        return;
    case QMetaType::Float:
        c.type = Real;
        c.d = value.toDouble();
        return;
    case QMetaType::QDateTime: {
        const QDateTime &dt = *static_cast<const QDateTime *>(value.constData());
        setDateTime(c, dt.isValid(), dt.date(), dt.time());   // its wall clock, never converted
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray &b = *static_cast<const QByteArray *>(value.constData());
        setText(c, b.constData(), std::size_t(b.size()));
        c.type = Blob;
        return;
    }
    default: {
        const QByteArray t = value.toString().toUtf8();
        setText(c, t.constData(), std::size_t(t.size()));
        return;
    }
    }
}

QVariant ValueBuffer::get(int col, ColumnKind kind) const
{
    const Cell &c = cells_[std::size_t(col)];
    switch (c.type) {
    case Unset:
    case Null:
        return QVariant();
    case Integer:
        return kind == ColumnKind::Double ? QVariant(double(c.i)) : integerValue(c.i);
    case Real:
        return QVariant(c.d);
    case Blob:
        return QByteArray(arena_.data() + c.bytes.offset, qsizetype(c.bytes.length));
    case Text:
    default:
        return textValue(arena_.data() + c.bytes.offset, int(c.bytes.length), kind);
    }
}

int ValueBuffer::bind(sqlite3_stmt *stmt, int index, int col, Binding binding) const
{
    const Cell &c = cells_[std::size_t(col)];
    const sqlite3_destructor_type keep = binding == Binding::Copied ? SQLITE_TRANSIENT : SQLITE_STATIC;
    switch (c.type) {
    case Unset:
    case Null:
        return sqlite3_bind_null(stmt, index);
    case Integer:
        return sqlite3_bind_int64(stmt, index, c.i);
    case Real:
        return sqlite3_bind_double(stmt, index, c.d);
    case Blob:
        return sqlite3_bind_blob(stmt, index, arena_.data() + c.bytes.offset, int(c.bytes.length), keep);
    case Text:
    default:
        return sqlite3_bind_text(stmt, index, arena_.data() + c.bytes.offset, int(c.bytes.length), keep);
    }
}

} // namespace db::detail
