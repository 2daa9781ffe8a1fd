#include "platform/db/database.h"

#include "platform/db/collation.h"
#include "platform/db/connection_p.h"
#include "platform/db/cursor_p.h"
#include "platform/db/values_p.h"
#include "platform/dates.h"
#include "platform/fs/files.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace db {

using detail::Connection;
using detail::Statement;

namespace {

[[noreturn]] void systemError(int err, const QString &what)
{
    throw Error(Error::Origin::System, err,
                QStringLiteral("%1: %2").arg(what, files::systemErrorText(err)));
}

void requireKey(const QString &key)
{
    // SQLCipher takes an empty key as "no encryption": never write a file in the clear.
    if (key.isEmpty())
        throw Error(Error::Origin::Engine, SQLITE_MISUSE, QStringLiteral("a database key is required"));
}

// The key as bytes for the engine, wiped when it goes out of scope.
class KeyBytes
{
public:
    explicit KeyBytes(const QString &key) : bytes_(key.toUtf8()) {}
    ~KeyBytes() { std::memset(bytes_.data(), 0, std::size_t(bytes_.size())); }
    const char *data() const { return bytes_.constData(); }
    int size() const { return int(bytes_.size()); }

private:
    QByteArray bytes_;
};

const QLatin1String kLockSuffix(".lck");
const QLatin1String kTurnSuffix(".esc");

// "<name><suffix>" beside the file `realFile` (realFilePath()).
QString besideTheFile(const QString &realFile, QLatin1String suffix)
{
    const QFileInfo fi(realFile);
    return QDir(fi.absolutePath()).filePath(fi.completeBaseName() + suffix);
}

void takeLock(Connection &conn, Sharing sharing, Access access)
{
    // Beside the file itself, whatever path reached it.
    const QString lockPath = besideTheFile(conn.realPath, kLockSuffix);
    const QByteArray lock = QFile::encodeName(lockPath);
    int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    int notMade = 0;   // why it could not be made or opened for writing
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        notMade = errno;
        fd = ::open(lock.constData(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        // A read-only open on a medium where nobody can make the lock file:
        // nobody can hold it either.
        if (access == Access::ReadOnly && errno == ENOENT)
            return;
        // Missing, and this user may not make it: the folder is what to
        // grant (one made once by a user who may stays for every user).
        if (notMade != 0 && errno == ENOENT)
            throw Error(Error::Origin::System, notMade,
                        lockFileNotMadeMessage(lockPath, QFileInfo(lockPath).absolutePath()));
        systemError(errno, QStringLiteral("no se puede abrir el archivo de bloqueo %1").arg(lockPath));
    }
    const int op = (sharing == Sharing::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    while (::flock(fd, op) != 0) {
        const int err = errno;
        if (err == EINTR)
            continue;
        ::close(fd);
        if (err == EWOULDBLOCK)
            throw Error(Error::Origin::System, err,
                        QStringLiteral("el archivo %1 está siendo usado por otro programa").arg(conn.path));
        systemError(err, QStringLiteral("no se puede bloquear %1").arg(conn.path));
    }
    conn.lockFd = fd;
}

// Whether the file at `path` reads under `key`, asked on a connection of its
// own (the engine lets two connections of one process share the file's
// locks). Only a file that is no database under it says no: one another
// workstation keeps busy a moment is taken as read.
bool readsUnderKey(const QString &path, const QString &key)
{
    sqlite3 *probe = nullptr;
    bool reads = true;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &probe, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr)
        == SQLITE_OK) {
        const KeyBytes k(key);
        if (sqlite3_key(probe, k.data(), k.size()) == SQLITE_OK) {
            const int rc = sqlite3_exec(probe, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
            reads = (rc & 0xFF) != SQLITE_NOTADB;
        }
    }
    sqlite3_close_v2(probe);
    return reads;
}

// Whether the file holds whole pages, as every file the engine wrote does.
bool wholePages(Connection &conn)
{
    sqlite3_stmt *stmt = nullptr;
    qint64 pageSize = 0;
    if (sqlite3_prepare_v2(conn.handle(), "PRAGMA page_size", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        pageSize = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    const qint64 size = QFileInfo(conn.path).size();
    return pageSize <= 0 || size % pageSize == 0;
}

// Reads the schema once: with a wrong key this is where the engine finds
// that the file does not decrypt, and a file cut short that it is damaged.
// Nothing is written.
void verifyKey(Connection &conn)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(conn.handle(), "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            rc = SQLITE_OK;
    }
    // A file cut short within its last page reads its schema all the same:
    // its size, taken while the read holds the file, tells it.
    if (rc == SQLITE_OK && !wholePages(conn))
        rc = SQLITE_CORRUPT;
    sqlite3_finalize(stmt);
    conn.engineCallEnded();   // another workstation's commit may have kept it waiting
    if ((rc & 0xFF) == SQLITE_NOTADB)
        throw Error(Error::Origin::Engine, SQLITE_NOTADB,
                    QStringLiteral("contraseña incorrecta, o %1 no es una base de datos").arg(conn.path));
    if ((rc & 0xFF) == SQLITE_CORRUPT)
        throw Error(Error::Origin::Engine, SQLITE_CORRUPT,
                    QStringLiteral("el archivo %1 %2").arg(conn.path, fileProblemText(FileProblem::Damaged)));
    if (rc != SQLITE_OK)
        conn.fail(rc, Connection::Work::Reads);
}

void configure(Connection &conn)
{
    sqlite3 *db = conn.handle();
    int rc = detail::registerTextFunctions(db);
    if (rc != SQLITE_OK)
        conn.fail(rc);
    const QByteArray cache = "PRAGMA cache_size = -" + QByteArray::number(kPageCacheKiB);
    rc = sqlite3_exec(db, cache.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        conn.fail(rc);
}

void rollbackJournal(Database &db)
{
    if (db.scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(
            QLatin1String("wal"), Qt::CaseInsensitive) == 0)
        db.scalar(QStringLiteral("PRAGMA journal_mode = DELETE"));
}

QString literal(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Long:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return QLatin1Char('\'') + dates::canonical(v.toDate()) + QLatin1Char('\'');
    case QMetaType::QDateTime:
        return QLatin1Char('\'') + dates::canonical(v.toDateTime()) + QLatin1Char('\'');
    default: {
        QString s = v.toString();
        s.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    }
}

QString fieldSql(const Field &f)
{
    if (f.type == FieldType::Text && f.size <= 0)
        throw Error(Error::Origin::Engine, SQLITE_ERROR,
                    QStringLiteral("text field %1 needs a size").arg(f.name));
    QString s = quoteIdentifier(f.name) + QLatin1Char(' ') + declaredType(f);
    if (f.required)
        s += QLatin1String(" NOT NULL");
    if (f.defaultValue.isValid() && !f.defaultValue.isNull())
        s += QLatin1String(" DEFAULT ") + literal(f.defaultValue);
    return s;
}

QVariant parseDefault(const char *text)
{
    if (!text)
        return QVariant();
    QString t = QString::fromUtf8(text).trimmed();
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')')))
        t = t.mid(1, t.size() - 2).trimmed();
    if (t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QVariant();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\''))) {
        QString s = t.mid(1, t.size() - 2);
        s.replace(QLatin1String("''"), QLatin1String("'"));
        return s;
    }
    bool ok = false;
    const qlonglong i = t.toLongLong(&ok);
    if (ok)
        return (i >= INT_MIN && i <= INT_MAX) ? QVariant(int(i)) : QVariant(i);
    const double d = t.toDouble(&ok);
    if (ok)
        return d;
    return t;
}

// A test's bound in place of every import's own (0: none).
int &importInMemoryOverride()
{
    static int kib = 0;
    return kib;
}

// Where a chain of links that ends at no file leads: the file a write
// through it makes, in its folder's canonical path; empty where the chain
// cannot be followed (a loop, a folder missing on the way). Each link's
// text is taken as the system takes it, relative to the folder the link is
// reached by, its ".." climbing from where that folder really lies.
QString endOfChainToNoFile(const QString &path)
{
    QByteArray at =
        QFile::encodeName(QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path);
    for (int hop = 0;; ++hop) {
        char text[PATH_MAX];
        const ssize_t length = ::readlink(at.constData(), text, sizeof text);
        if (length < 0) {
            if (errno != ENOENT)
                return {};   // a file after all (made meanwhile), or no way through
            break;           // nothing there: the end of the chain
        }
        // No more links than the system follows in one path (a loop), and
        // no text longer than a path.
        if (hop == 40 || std::size_t(length) == sizeof text)
            return {};
        const QByteArray target(text, length);
        at = target.startsWith('/') ? target : at.left(at.lastIndexOf('/') + 1) + target;
    }
    const qsizetype slash = at.lastIndexOf('/');
    char folder[PATH_MAX];
    if (slash < 0 || !::realpath(at.left(qMax<qsizetype>(slash, 1)).constData(), folder))
        return {};
    return QDir(QFile::decodeName(folder)).filePath(QFile::decodeName(at.mid(slash + 1)));
}

QString text(sqlite3_stmt *stmt, int col)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, col)));
}

} // namespace

int setImportInMemoryKiB(int kib)
{
    return std::exchange(importInMemoryOverride(), kib);
}

QString realFilePath(const QString &path)
{
    const QFileInfo fi(path);
    // A link is followed as the system follows it, link after link, each
    // relative target from its own link's folder, to the file itself: every
    // path to one file names it alike. Any other path is kept as given, so
    // that the words that name its folder name it as the user does.
    if (fi.isSymLink()) {
        if (const QString canonical = fi.canonicalFilePath(); !canonical.isEmpty())
            return canonical;
        // A link made before its file: the file a write through it makes.
        if (const QString end = endOfChainToNoFile(path); !end.isEmpty())
            return end;
    }
    return fi.absoluteFilePath();
}

QString lockFilePath(const QString &path)
{
    return besideTheFile(realFilePath(path), kLockSuffix);
}

QString lockFileNotMadeMessage(const QString &lockFile, const QString &folder)
{
    return QStringLiteral("No se puede crear el archivo de bloqueo %1 en la carpeta de la base de datos (%2); pida "
                          "al administrador permiso de escritura en esa carpeta e intente nuevamente.")
        .arg(QDir::toNativeSeparators(lockFile), QDir::toNativeSeparators(folder));
}

QString writerTurnFilePath(const QString &path)
{
    return besideTheFile(realFilePath(path), kTurnSuffix);
}

// --- Opening and closing --------------------------------------------------------------

Database::Database(std::shared_ptr<Connection> conn) : conn_(std::move(conn)) {}

Database::~Database()
{
    close();
}

std::unique_ptr<Database> Database::open(const QString &path, const QString &key, Sharing sharing,
                                         Access access)
{
    return open(path, key, sharing, access, Content::Existing);
}

std::unique_ptr<Database> Database::open(const QString &path, const QString &key, Sharing sharing,
                                         Access access, Content content)
{
    requireKey(key);
    const QFileInfo fi(path);
    if (!fi.exists())
        systemError(ENOENT, QStringLiteral("no se puede abrir %1").arg(path));
    if (fi.isDir())
        systemError(EISDIR, QStringLiteral("no se puede abrir %1").arg(path));

    auto conn = std::make_shared<Connection>();
    conn->path = fi.absoluteFilePath();
    conn->realPath = realFilePath(conn->path);
    conn->readOnly = access == Access::ReadOnly;
    conn->exclusive = sharing == Sharing::Exclusive;
    takeLock(*conn, sharing, access);
    // The engine would take a file of no bytes for a new database, and a
    // change of key would write one into it: only create() opens one.
    if (content == Content::Existing && QFileInfo(conn->path).size() == 0)
        throw Error(Error::Origin::Engine, SQLITE_EMPTY,
                    QStringLiteral("el archivo %1 %2").arg(conn->path, fileProblemText(FileProblem::Empty)));

    // No SQLITE_OPEN_CREATE: a missing file is never made into an empty database.
    // No connection mutex: a connection is only ever used by the thread that
    // opened it, and the engine would otherwise lock and unlock it around
    // every column read.
    const int flags = (access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE)
                      | SQLITE_OPEN_NOMUTEX;
    // The file beside which the lock was taken, even where a link was
    // pointed elsewhere meanwhile.
    const int rc = sqlite3_open_v2(QFile::encodeName(conn->realPath).constData(), &conn->db_, flags, nullptr);
    if (rc != SQLITE_OK)
        conn->fail(rc);
    // A file held exclusively has no other writer to take turns with; a
    // read-only connection takes none either, but asks the turn file
    // whether another connection imports.
    if (sharing == Sharing::Shared)
        conn->turn = std::make_unique<detail::WriterTurn>(besideTheFile(conn->realPath, kTurnSuffix));
    // Set before the first read: another workstation may be committing, and
    // the start waits for it as a write does.
    sqlite3_busy_handler(conn->handle(), &Connection::busyHandler, conn.get());
    {
        const KeyBytes k(key);
        const int krc = sqlite3_key(conn->handle(), k.data(), k.size());
        if (krc != SQLITE_OK)
            conn->fail(krc);
    }
    // A file that stays busy past the wait is the busy refusal, as for a
    // write: the caller has no connection, and may try again.
    verifyKey(*conn);
    configure(*conn);
    std::unique_ptr<Database> db(new Database(conn));
    if (access == Access::ReadWrite)
        rollbackJournal(*db);
    return db;
}

std::unique_ptr<Database> Database::create(const QString &path, const QString &key)
{
    requireKey(key);
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        systemError(errno, QStringLiteral("cannot create %1").arg(path));
    ::close(fd);
    try {
        std::unique_ptr<Database> db = open(path, key, Sharing::Shared, Access::ReadWrite, Content::New);
        // Writes the first page, so the new file is a keyed database at once.
        db->execute(QStringLiteral("PRAGMA user_version = 0"));
        return db;
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

void Database::close()
{
    if (conn_)
        conn_->close();
}

bool Database::isOpen() const
{
    return conn_ && conn_->isOpen();
}

QString Database::path() const
{
    return conn_->path;
}

bool Database::isReadOnly() const
{
    return conn_->readOnly;
}

bool Database::isExclusive() const
{
    return conn_->exclusive;
}

void Database::rekey(const QString &newKey)
{
    requireKey(newKey);
    sqlite3 *db = conn_->checked();
    // A change that did not take and left the file whole under its old key
    // (a disk without room even for the journal of one page, or for the
    // journal of the whole file) is told as such, never in the engine's
    // words for the write that failed.
    const auto keptItsKey = [this] {
        return Error(Error::Origin::Engine, SQLITE_IOERR,
                     QStringLiteral("No se pudo cambiar la contraseña de la base de datos (%1); el archivo sigue como "
                                    "estaba, con la contraseña anterior. Compruebe que haya espacio libre en el disco "
                                    "y vuelva a abrir el programa.")
                         .arg(QDir::toNativeSeparators(conn_->path)));
    };
    // What says why nothing can be written here (a file or folder this user
    // cannot write, another workstation's hold) and a file that cannot be
    // used keep their own words.
    const auto toldAsItIs = [](const Error &e) { return isRefusedWrite(e) || fileProblem(e) != FileProblem::None; };
    const auto readsAsBefore = [this] {
        try {
            scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            return true;
        } catch (const Error &) {
            return false;
        }
    };
    // The engine's change of key says it succeeded where it could not write
    // the file: it undoes what it began and reports nothing. A write made and
    // undone first meets a file or folder this user cannot write, and is
    // refused in the words of any write. It never reaches the file: once it
    // failed, the file is as it was, under its old key, as long as the
    // connection still reads it.
    try {
        Transaction trial(*this);
        const qint64 version = scalar(QStringLiteral("PRAGMA user_version")).toLongLong();
        execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
    } catch (const Error &e) {
        if (toldAsItIs(e) || !readsAsBefore())
            throw;
        throw keptItsKey();
    }
    {
        const KeyBytes k(newKey);
        const int rc = sqlite3_rekey(db, k.data(), k.size());
        conn_->engineCallEnded();
        if (rc != SQLITE_OK) {
            try {
                conn_->fail(rc);
            } catch (const Error &e) {
                if (toldAsItIs(e) || readsUnderKey(conn_->path, newKey))
                    throw;
            }
            throw keptItsKey();
        }
    }
    // A change that did not take for another reason (a disk without room for
    // its journal) leaves the file under its old key: read under the new one,
    // it is no database.
    if (!readsUnderKey(conn_->path, newKey))
        throw keptItsKey();
}

void Database::checkWritable() const
{
    conn_->checked();
    if (conn_->heldReadOnly())
        conn_->refuseHeldReadOnly();
    // Every write makes its rollback journal beside the file: in a folder
    // this user cannot write, none can be made.
    if (!conn_->folderWritable())
        conn_->refuseUnwritableFolder();
}

// --- SQL ------------------------------------------------------------------------

int Database::execute(const QString &sql, const QVariantList &params)
{
    sqlite3 *db = conn_->checked();
    const int before = sqlite3_total_changes(db);
    {
        Statement st(*conn_, sql);
        st.bind(params);
        while (st.step()) {
        }
    }
    return sqlite3_total_changes(db) == before ? 0 : sqlite3_changes(db);
}

Status Database::tryExecute(const QString &sql, const QVariantList &params)
{
    Status status;
    try {
        status.changes = execute(sql, params);
    } catch (const Error &e) {
        status.code = e.code();
        status.message = e.message();
    }
    return status;
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    conn_->checked();
    Statement st(*conn_, sql);
    st.bind(params);
    if (!st.step() || sqlite3_column_count(st.get()) == 0)
        return QVariant();
    return detail::columnValue(st.get(), 0,
                               detail::kindOfDeclaredType(sqlite3_column_decltype(st.get(), 0)));
}

qint64 Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(conn_->checked());
}

Snapshot Database::snapshot(const QString &sql, const QVariantList &params)
{
    return Snapshot(detail::openSnapshot(conn_, sql, params));
}

TableRecordset Database::table(const QString &name)
{
    return TableRecordset(detail::openTable(conn_, name));
}

// --- Transactions ------------------------------------------------------------------

void Database::begin()
{
    beginLevel(Kind::Write);
}

void Database::beginSetUp()
{
    beginLevel(Kind::SetUp);
}

void Database::beginImport(int inMemoryKiB)
{
    beginLevel(Kind::Import, inMemoryKiB);
}

void Database::beginTemporary()
{
    beginLevel(Kind::Temporary);
}

void Database::beginRead()
{
    beginLevel(Kind::Read);
}

void Database::beginLevel(Kind kind, int inMemoryKiB)
{
    sqlite3 *db = conn_->checked();
    if (sqlite3_get_autocommit(db) && conn_->transactionDepth != 0) {
        conn_->transactionDepth = 0;   // the engine ended it after an error
        conn_->transactionEnded();
    }
    if (conn_->transactionDepth > 0) {
        execute(QStringLiteral("SAVEPOINT filial_%1").arg(conn_->transactionDepth));
        ++conn_->transactionDepth;
        return;
    }
    // A file the engine holds read-only (this user may not write it, or it
    // was opened so), or a folder this user cannot write, where every write
    // makes its journal, can have no writer's transaction. A write is
    // refused before it reads anything or takes its turn, which would wait
    // for another workstation's commit only to be refused after it. A step
    // of the start-up reads as any other transaction, and each write in it
    // is refused where it is made (kFileNotWritable, kFolderNotWritable):
    // one that finds nothing left to write so goes through.
    const bool writes = kind == Kind::Write || kind == Kind::Import;
    if (writes)
        checkWritable();
    if (kind == Kind::SetUp && !conn_->readOnly && !conn_->heldReadOnly() && !conn_->folderWritable()) {
        execute(QStringLiteral("BEGIN DEFERRED"));
        conn_->setUpWithoutTurn = true;
        ++conn_->transactionDepth;
        return;
    }
    if (kind == Kind::Temporary || kind == Kind::Read || sqlite3_db_readonly(db, "main") == 1) {
        execute(QStringLiteral("BEGIN DEFERRED"));
        ++conn_->transactionDepth;
        return;
    }
    if (conn_->turn && !conn_->readOnly)
        conn_->turn->take(kind == Kind::Import);
    try {
        if (kind == Kind::Import) {
            // The changes wait in memory for the commit, up to a bound: the
            // file is locked against the others' reads before it only past
            // it (negative sizes count KiB of pages). The page cache is the
            // bound meanwhile: the engine looks for pages to put into the
            // file only once its cache is nearly full of changes.
            const int bound = importInMemoryOverride() > 0 ? importInMemoryOverride() : inMemoryKiB;
            conn_->spillHeld = true;
            execute(QStringLiteral("PRAGMA cache_size = -%1").arg(bound));
            execute(QStringLiteral("PRAGMA cache_spill = -%1").arg(bound));
        }
        execute(QStringLiteral("BEGIN IMMEDIATE"));
        // Its waits for the others' reads, where its changes go into the
        // file and at its commit, are one wait within one limit.
        if (kind == Kind::Import)
            conn_->importWait.emplace();
    } catch (...) {
        conn_->transactionEnded();
        throw;
    }
    ++conn_->transactionDepth;
}

void Database::letWaitingWritersFirst(int maxMs)
{
    sqlite3 *db = conn_->checked();
    if (!sqlite3_get_autocommit(db) || !conn_->turn || conn_->readOnly)
        return;
    conn_->turn->letWaitersFirst(maxMs);
}

void Database::keepTemporaryTablesInMemory()
{
    if (!sqlite3_get_autocommit(conn_->checked()))
        return;
    if (scalar(QStringLiteral("pragma temp_store")).toInt() != 2
        && scalar(QStringLiteral("select count(*) from sqlite_temp_master")).toInt() == 0)
        execute(QStringLiteral("pragma temp_store = memory"));
}

void Database::commit()
{
    sqlite3 *db = conn_->checked();
    if (sqlite3_get_autocommit(db) || conn_->transactionDepth == 0) {
        conn_->transactionDepth = 0;
        conn_->transactionEnded();
        throw Error(Error::Origin::Engine, SQLITE_ERROR, QStringLiteral("commit without a transaction"));
    }
    if (conn_->transactionDepth == 1) {
        execute(QStringLiteral("COMMIT"));   // a refused commit keeps the transaction (and the turn)
        conn_->transactionEnded();
    } else {
        execute(QStringLiteral("RELEASE filial_%1").arg(conn_->transactionDepth - 1));
    }
    --conn_->transactionDepth;
}

void Database::rollback()
{
    sqlite3 *db = conn_->checked();
    if (sqlite3_get_autocommit(db) || conn_->transactionDepth == 0) {
        // The engine may already have rolled back after an error.
        conn_->transactionDepth = 0;
        conn_->transactionEnded();
        return;
    }
    if (conn_->transactionDepth == 1) {
        struct Ended
        {
            Connection &c;
            ~Ended() { c.transactionEnded(); }
        } ended{*conn_};
        execute(QStringLiteral("ROLLBACK"));
    } else {
        const QString sp = QStringLiteral("filial_%1").arg(conn_->transactionDepth - 1);
        execute(QStringLiteral("ROLLBACK TO ") + sp);
        execute(QStringLiteral("RELEASE ") + sp);
    }
    --conn_->transactionDepth;
}

int Database::transactionDepth() const
{
    if (!conn_->isOpen() || sqlite3_get_autocommit(conn_->handle()))
        return 0;
    return conn_->transactionDepth;
}

QString unchangedCondition(const QString &column, const QVariant &old, QVariantList *params)
{
    const QString col = quoteIdentifier(column);
    *params << old;
    const int type = old.typeId();
    if (!old.isNull() && (type == QMetaType::QDateTime || type == QMetaType::QDate))
        return QStringLiteral("julianday(%1) IS julianday(?)").arg(col);
    return col + QLatin1String(" IS ? COLLATE BINARY");
}

Transaction::Transaction(Database &db) : db_(db)
{
    db_.begin();
}

Transaction::Transaction(Database &db, Temporary) : db_(db)
{
    db_.beginTemporary();
}

Transaction::Transaction(Database &db, Import, int inMemoryKiB) : db_(db)
{
    db_.beginImport(inMemoryKiB);
}

Transaction::Transaction(Database &db, Read) : db_(db)
{
    db_.beginRead();
}

Transaction::Transaction(Database &db, SetUp) : db_(db)
{
    db_.beginSetUp();
}

Transaction::~Transaction()
{
    if (active_) {
        try {
            db_.rollback();
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    db_.commit();
    active_ = false;
}

void Transaction::rollback()
{
    active_ = false;
    db_.rollback();
}

// --- Table definitions -----------------------------------------------------------------

QStringList Database::tables()
{
    QStringList names;
    Statement st(*conn_, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    while (st.step()) {
        const QString n = text(st.get(), 0);
        if (!n.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            names << n;
    }
    return names;
}

bool Database::hasTable(const QString &name)
{
    return tables().contains(name, Qt::CaseInsensitive);
}

bool Database::hasField(const QString &table, const QString &name)
{
    if (!hasTable(table))
        return false;
    for (const Field &f : fields(table))
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<Field> Database::fields(const QString &table)
{
    conn_->checked();
    QList<Field> result;
    Statement st(*conn_, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
    while (st.step()) {
        Field f;
        f.name = text(st.get(), 1);
        parseDeclaredType(text(st.get(), 2), &f.type, &f.size);
        f.required = sqlite3_column_int(st.get(), 3) != 0;
        f.defaultValue = parseDefault(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 4)));
        if (f.defaultValue.isValid()) {
            // The default as a value of the field's type ("0" of a Double is 0.0).
            switch (f.type) {
            case FieldType::Byte:
            case FieldType::Integer:
            case FieldType::Long:
                if (f.defaultValue.typeId() == QMetaType::Double)
                    break;
                f.defaultValue = f.defaultValue.toInt();
                break;
            case FieldType::Double:
                f.defaultValue = f.defaultValue.toDouble();
                break;
            case FieldType::Date: {
                const QDateTime dt = dates::toDateTime(f.defaultValue.toString());
                if (dt.isValid())
                    f.defaultValue = dt;
                break;
            }
            case FieldType::Text:
            case FieldType::Memo:
                f.defaultValue = f.defaultValue.toString();
                break;
            }
        }
        result << f;
    }
    if (result.isEmpty())
        throw Error(Error::Origin::Engine, SQLITE_ERROR, QStringLiteral("no such table: %1").arg(table));
    return result;
}

namespace {
struct PhysicalIndex
{
    QString name;
    bool unique = false;
    QStringList columns;
};

std::vector<PhysicalIndex> physicalIndexes(Connection &conn, const QString &table)
{
    std::vector<PhysicalIndex> result;
    {
        Statement st(conn, QStringLiteral(
            "SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' ORDER BY rowid"));
        while (st.step()) {
            const QString name = text(st.get(), 0);
            if (text(st.get(), 1).compare(table, Qt::CaseInsensitive) == 0
                && !name.startsWith(QLatin1String("sqlite_autoindex"), Qt::CaseInsensitive))
                result.push_back({name, false, {}});
        }
    }
    {
        Statement st(conn, QStringLiteral("PRAGMA index_list(%1)").arg(quoteIdentifier(table)));
        while (st.step()) {
            const QString name = text(st.get(), 1);
            for (PhysicalIndex &i : result)
                if (i.name == name)
                    i.unique = sqlite3_column_int(st.get(), 2) != 0;
        }
    }
    for (PhysicalIndex &i : result) {
        Statement st(conn, QStringLiteral("PRAGMA index_info(%1)").arg(quoteIdentifier(i.name)));
        while (st.step())
            i.columns << text(st.get(), 2);
    }
    return result;
}
} // namespace

QList<Index> Database::indexes(const QString &table)
{
    conn_->checked();
    QList<Index> result;
    for (const PhysicalIndex &p : physicalIndexes(*conn_, table))
        result << Index{logicalIndexName(p.name), p.columns, p.unique};
    return result;
}

QString Database::findIndex(const QString &table, const QString &index)
{
    conn_->checked();
    const QString suffix = QLatin1String("__") + index;
    Statement st(*conn_, QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index'"));
    while (st.step()) {
        const QString name = text(st.get(), 0);
        if (text(st.get(), 1).compare(table, Qt::CaseInsensitive) == 0
            && name.endsWith(suffix, Qt::CaseInsensitive))
            return name;
    }
    return QString();
}

TableDef Database::tableDef(const QString &name)
{
    TableDef def;
    def.name = name;
    for (const QString &t : tables())
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            def.name = t;
    def.fields = fields(name);
    def.indexes = indexes(name);
    return def;
}

void Database::createTable(const TableDef &def)
{
    if (def.fields.isEmpty())
        throw Error(Error::Origin::Engine, SQLITE_ERROR,
                    QStringLiteral("table %1 has no fields").arg(def.name));
    QStringList cols;
    for (const Field &f : def.fields)
        cols << fieldSql(f);
    Transaction t(*this);
    execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(def.name), cols.join(QLatin1String(", "))));
    for (const Index &i : def.indexes)
        createIndex(def.name, i);
    t.commit();
}

void Database::addField(const QString &table, const Field &field)
{
    execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteIdentifier(table), fieldSql(field)));
}

void Database::createIndex(const QString &table, const Index &index)
{
    if (index.fields.isEmpty() || index.name.isEmpty() || index.name.contains(QLatin1String("__")))
        throw Error(Error::Origin::Engine, SQLITE_ERROR,
                    QStringLiteral("invalid index %1 of table %2").arg(index.name, table));
    // SQLite would take an unknown name in double quotes for a text constant.
    QStringList known;
    for (const Field &f : fields(table))
        known << f.name;
    for (const QString &f : index.fields)
        if (!known.contains(f, Qt::CaseInsensitive))
            throw Error(Error::Origin::Engine, SQLITE_ERROR,
                        QStringLiteral("table %1 has no field %2").arg(table, f));
    if (!findIndex(table, index.name).isEmpty())
        throw Error(Error::Origin::Engine, SQLITE_ERROR,
                    QStringLiteral("table %1 already has an index %2").arg(table, index.name));
    // A renamed table keeps its old index names, so "T__X" may belong to another
    // table by now: then take "T_2__X", "T_3__X", ...
    QString physical = physicalIndexName(table, index.name);
    for (int n = 2; scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE lower(name) = lower(?)"),
                           {physical}).toInt() > 0; ++n)
        physical = physicalIndexName(table + QLatin1Char('_') + QString::number(n), index.name);
    const bool unique = index.unique || index.name.compare(QLatin1String("PrimaryKey"), Qt::CaseInsensitive) == 0;
    QStringList cols;
    for (const QString &f : index.fields)
        cols << quoteIdentifier(f);
    execute(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                .arg(unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(physical),
                     quoteIdentifier(table), cols.join(QLatin1String(", "))));
}

void Database::dropIndex(const QString &table, const QString &index)
{
    const QString physical = findIndex(table, index);
    if (physical.isEmpty())
        throw Error(Error::Origin::Engine, SQLITE_ERROR,
                    QStringLiteral("table %1 has no index %2").arg(table, index));
    execute(QStringLiteral("DROP INDEX %1").arg(quoteIdentifier(physical)));
}

void Database::renameTable(const QString &from, const QString &to)
{
    execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdentifier(from), quoteIdentifier(to)));
}

void Database::dropTable(const QString &name)
{
    execute(QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(name)));
}

void Database::dropField(const QString &table, const QString &field)
{
    conn_->checked();
    struct Column
    {
        QString name, type, defaultSql, collation;
        bool notNull = false;
        int pk = 0;
    };
    std::vector<Column> columns;
    {
        Statement st(*conn_, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
        while (st.step()) {
            Column c;
            c.name = text(st.get(), 1);
            c.type = text(st.get(), 2);
            c.notNull = sqlite3_column_int(st.get(), 3) != 0;
            if (sqlite3_column_type(st.get(), 4) != SQLITE_NULL)
                c.defaultSql = text(st.get(), 4);
            c.pk = sqlite3_column_int(st.get(), 5);
            columns.push_back(c);
        }
    }
    if (columns.empty())
        throw Error(Error::Origin::Engine, SQLITE_ERROR, QStringLiteral("no such table: %1").arg(table));
    const auto dropped = std::find_if(columns.begin(), columns.end(), [&](const Column &c) {
        return c.name.compare(field, Qt::CaseInsensitive) == 0;
    });
    if (dropped == columns.end())
        throw Error(Error::Origin::Engine, SQLITE_ERROR,
                    QStringLiteral("table %1 has no field %2").arg(table, field));
    if (columns.size() == 1)
        throw Error(Error::Origin::Engine, SQLITE_ERROR,
                    QStringLiteral("cannot delete the only field of table %1").arg(table));
    const std::vector<PhysicalIndex> indexList = physicalIndexes(*conn_, table);
    for (const PhysicalIndex &i : indexList)
        if (i.columns.contains(dropped->name, Qt::CaseInsensitive))
            throw Error(Error::Origin::Engine, SQLITE_ERROR,
                        QStringLiteral("cannot delete field %1: it is part of index %2")
                            .arg(dropped->name, logicalIndexName(i.name)));
    columns.erase(dropped);

    QStringList defs, names, pk;
    for (Column &c : columns) {
        const char *coll = nullptr;
        sqlite3_table_column_metadata(conn_->handle(), nullptr, table.toUtf8().constData(),
                                      c.name.toUtf8().constData(), nullptr, &coll, nullptr, nullptr,
                                      nullptr);
        QString def = quoteIdentifier(c.name);
        if (!c.type.isEmpty())
            def += QLatin1Char(' ') + c.type;
        if (coll && qstricmp(coll, "BINARY") != 0)
            def += QLatin1String(" COLLATE ") + QString::fromUtf8(coll);
        if (c.notNull)
            def += QLatin1String(" NOT NULL");
        if (!c.defaultSql.isEmpty())
            def += QLatin1String(" DEFAULT ") + c.defaultSql;
        defs << def;
        names << quoteIdentifier(c.name);
        if (c.pk > 0)
            pk << quoteIdentifier(c.name);
    }
    if (!pk.isEmpty())
        defs << QStringLiteral("PRIMARY KEY (%1)").arg(pk.join(QLatin1String(", ")));

    QStringList triggers;
    {
        Statement st(*conn_, QStringLiteral(
            "SELECT sql, tbl_name FROM sqlite_master WHERE type = 'trigger' AND sql IS NOT NULL"));
        while (st.step())
            if (text(st.get(), 1).compare(table, Qt::CaseInsensitive) == 0)
                triggers << text(st.get(), 0);
    }

    QString work = table + QLatin1String("__rebuild");
    while (hasTable(work))
        work += QLatin1Char('_');
    const QString list = names.join(QLatin1String(", "));
    // The work table is renamed to the name of the table just dropped. An
    // engine that rewrites the views and triggers naming a renamed table
    // checks them first, and fails on those that name the dropped one; the
    // legacy rename leaves them as they are, naming the rebuilt table again.
    // The setting is the connection's, so it goes back to what it was.
    struct LegacyRename
    {
        explicit LegacyRename(Database &db) : db(db)
        {
            {
                Statement st(*db.connection(), QStringLiteral("PRAGMA legacy_alter_table"));
                wasOn = st.step() && sqlite3_column_int(st.get(), 0) != 0;
            }
            db.execute(QStringLiteral("PRAGMA legacy_alter_table=ON"));
        }
        ~LegacyRename()
        {
            if (!wasOn)
                db.tryExecute(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
        }
        Database &db;
        bool wasOn = false;
    } legacyRename(*this);
    Transaction t(*this);
    execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(work), defs.join(QLatin1String(", "))));
    execute(QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT rowid, %2 FROM %3")
                .arg(quoteIdentifier(work), list, quoteIdentifier(table)));
    execute(QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(table)));
    execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdentifier(work), quoteIdentifier(table)));
    for (const PhysicalIndex &i : indexList) {
        QStringList cols;
        for (const QString &c : i.columns)
            cols << quoteIdentifier(c);
        execute(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                    .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(i.name),
                         quoteIdentifier(table), cols.join(QLatin1String(", "))));
    }
    for (const QString &sql : triggers)
        execute(sql);
    t.commit();
}

QStringList Database::views()
{
    QStringList names;
    Statement st(*conn_, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'"));
    while (st.step())
        names << text(st.get(), 0);
    return names;
}

void Database::createView(const QString &name, const QString &selectSql)
{
    execute(QStringLiteral("CREATE VIEW %1 AS %2").arg(quoteIdentifier(name), selectSql));
}

void Database::dropView(const QString &name)
{
    execute(QStringLiteral("DROP VIEW %1").arg(quoteIdentifier(name)));
}

// --- Upkeep ----------------------------------------------------------------------------

namespace {

int progressTick(void *context)
{
    auto *conn = static_cast<Connection *>(context);
    try {
        if (conn->progress)
            conn->progress();
    } catch (...) {
    }
    return 0;   // never interrupts the statement
}

// Engine steps between two ticks: a few milliseconds of an index build.
constexpr int kProgressSteps = 20000;

} // namespace

std::function<void()> Database::setProgressHandler(std::function<void()> tick)
{
    sqlite3 *db = conn_->checked();
    std::function<void()> previous = std::move(conn_->progress);
    conn_->progress = std::move(tick);
    if (conn_->progress)
        sqlite3_progress_handler(db, kProgressSteps, progressTick, conn_.get());
    else
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
    return previous;
}

QString Database::integrityCheck()
{
    conn_->checked();
    QStringList lines;
    Statement st(*conn_, QStringLiteral("PRAGMA integrity_check"));
    while (st.step())
        lines << text(st.get(), 0);
    return lines.join(QLatin1Char('\n'));
}

void Database::checkPages()
{
    if (scalar(QStringLiteral("PRAGMA quick_check")).toString() != QLatin1String("ok"))
        throw Error(Error::Origin::Engine, SQLITE_CORRUPT, QStringLiteral("quick check failed"));
}

void Database::reindex()
{
    conn_->checked();
    struct TextIndex
    {
        QString name, table;
    };
    std::vector<TextIndex> textIndexes;
    {
        std::vector<TextIndex> all;
        {
            Statement st(*conn_, QStringLiteral(
                "SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' ORDER BY rowid"));
            while (st.step())
                all.push_back({text(st.get(), 0), text(st.get(), 1)});
        }
        for (const TextIndex &i : all) {
            // Columns: seqno, cid, name, desc, coll, key.
            Statement st(*conn_, QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoteIdentifier(i.name)));
            bool ordersText = false;
            while (st.step())
                if (sqlite3_column_int(st.get(), 5) != 0
                    && qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 4)), "NOCASE") == 0)
                    ordersText = true;
            if (ordersText)
                textIndexes.push_back(i);
        }
    }
    if (textIndexes.empty())
        return;
    Transaction t(*this);
    for (const TextIndex &i : textIndexes) {
        try {
            execute(QStringLiteral("REINDEX %1").arg(quoteIdentifier(i.name)));
        } catch (const Error &e) {
            if (e.origin() != Error::Origin::Engine || e.code() != SQLITE_CONSTRAINT)
                throw;
            throw Error(Error::Origin::Engine, SQLITE_CONSTRAINT,
                        QStringLiteral("no se puede usar %1: la tabla %2 tiene valores repetidos en su "
                                       "índice %3, que no los admite (mayúsculas y minúsculas cuentan "
                                       "como iguales)")
                            .arg(QFileInfo(conn_->path).fileName(), i.table, logicalIndexName(i.name)));
        }
    }
    t.commit();
}

void Database::vacuum()
{
    execute(QStringLiteral("VACUUM"));
}

void Database::compactInto(const QString &newPath, const QString &key)
{
    requireKey(key);
    conn_->checked();
    // The connection opens files without creating them, so the new file is
    // made here, empty (which SQLite reads as an empty database).
    const int fd = ::open(QFile::encodeName(newPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        systemError(errno, QStringLiteral("no se puede crear %1").arg(newPath));
    ::close(fd);
    bool attached = false;
    try {
        execute(QStringLiteral("ATTACH ? AS c KEY ?"), {newPath, key});
        attached = true;
        scalar(QStringLiteral("SELECT sqlcipher_export('c')"));
        // The export copies the schema and the rows, not the header's user
        // version, which marks a first import begun: the copy keeps it, as a
        // vacuum in place does. (A pragma takes no bound value; this is an
        // integer read from the file.)
        const qint64 version = scalar(QStringLiteral("PRAGMA main.user_version")).toLongLong();
        execute(QStringLiteral("PRAGMA c.user_version = %1").arg(version));
        execute(QStringLiteral("DETACH c"));
        attached = false;
    } catch (...) {
        if (attached)
            tryExecute(QStringLiteral("DETACH c"));
        QFile::remove(newPath);
        throw;
    }
}

} // namespace db
