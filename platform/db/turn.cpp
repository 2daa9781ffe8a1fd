#include "platform/db/turn_p.h"

#include "platform/db/database.h"

#include <QElapsedTimer>
#include <QFile>
#include <QDir>

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace db {

namespace {

WaitLimits &limits()
{
    static WaitLimits l;
    return l;
}

WaitObserver &observer()
{
    static WaitObserver o;
    return o;
}

constexpr off_t kTurnByte = 0;
constexpr off_t kImportByte = 1;
constexpr off_t kWaitByte = 2;

struct flock lockOn(off_t byte, short type)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    fl.l_pid = 0;   // required by OFD locks
    return fl;
}

// The waiting thread's and the waiter's shared state. The thread blocks in
// the system until the turn is granted; a waiter that gives up leaves it
// there, and it lets the turn go as soon as it gets it.
struct Request
{
    std::mutex mutex;
    std::condition_variable granted;
    bool done = false;
    bool abandoned = false;
    int error = 0;
    int fd = -1;
};

void waitInSystem(const std::shared_ptr<Request> &r)
{
    struct flock fl = lockOn(kTurnByte, F_WRLCK);
    int rc;
    do {
        rc = ::fcntl(r->fd, F_OFD_SETLKW, &fl);
    } while (rc != 0 && errno == EINTR);
    const int error = rc == 0 ? 0 : errno;
    if (rc == 0) {
        // No longer one that waits: the holder of the turn.
        struct flock waiting = lockOn(kWaitByte, F_UNLCK);
        ::fcntl(r->fd, F_OFD_SETLK, &waiting);
    }
    std::lock_guard<std::mutex> lock(r->mutex);
    if (r->abandoned) {
        ::close(r->fd);   // lets the turn go at once, or was never granted it
        return;
    }
    r->done = true;
    r->error = error;
    r->granted.notify_all();
}

// What the user action under way on this thread has waited (ActionWait);
// null outside one.
thread_local qint64 *actionWaited = nullptr;

// Every report of a wait passes here: within an action its time is the
// action's, and a wait that ends adds its own to it.
void tell(WaitState state)
{
    if (actionWaited) {
        const qint64 own = state.waitedMs;
        state.waitedMs += *actionWaited;
        if (state.finished)
            *actionWaited += own;
    }
    if (const WaitObserver &o = observer())
        o(state);
}

// Reports of a wait under way on this thread (see waitingOnThisThread()).
thread_local int waitsHere = 0;

} // namespace

WaitLimits setWaitLimits(WaitLimits l)
{
    const WaitLimits previous = limits();
    limits() = l;
    return previous;
}

WaitLimits waitLimits()
{
    return limits();
}

WaitObserver setWaitObserver(WaitObserver o)
{
    WaitObserver previous = std::move(observer());
    observer() = std::move(o);
    return previous;
}

void reportWait(const WaitState &state)
{
    detail::tellWait(state);
}

ActionWait::ActionWait()
{
    if (!actionWaited)
        actionWaited = &waited_;
}

ActionWait::~ActionWait()
{
    if (actionWaited == &waited_)
        actionWaited = nullptr;
}

qint64 ActionWait::waitedMs() const
{
    return actionWaited ? *actionWaited : waited_;
}

void ActionWait::add(qint64 ms)
{
    (actionWaited ? *actionWaited : waited_) += qMax<qint64>(ms, 0);
}

void ActionWait::addToCurrent(qint64 ms)
{
    if (actionWaited)
        *actionWaited += qMax<qint64>(ms, 0);
}

QString busyMessage(bool importing)
{
    if (importing)
        return QStringLiteral("Otra estación está importando los datos de la casa central y la base de datos "
                              "sigue ocupada; intente nuevamente en unos minutos.");
    return QStringLiteral("La base de datos está ocupada por otra estación; intente nuevamente.");
}

bool isBusyError(const std::exception &error)
{
    const auto *e = dynamic_cast<const Error *>(&error);
    return e && e->origin() == Error::Origin::Engine && (e->code() & 0xFF) == SQLITE_BUSY;
}

QString folderNotWritableMessage(const QString &folder)
{
    return QStringLiteral("No se puede escribir en la carpeta de la base de datos (%1); pida al administrador "
                          "permiso de escritura en esa carpeta e intente nuevamente.")
        .arg(QDir::toNativeSeparators(folder));
}

#ifdef SQLITE_READONLY_DIRECTORY
static_assert(kFolderNotWritable == SQLITE_READONLY_DIRECTORY);
#endif
static_assert(kFileNotWritable == SQLITE_READONLY);

QString fileNotWritableMessage(const QString &file)
{
    // The engine keeps the file read-only for as long as it is open: the
    // permission helps from the next opening on.
    return QStringLiteral("No se puede escribir en el archivo de la base de datos (%1); pida al administrador "
                          "permiso de escritura en ese archivo y vuelva a abrir el programa.")
        .arg(QDir::toNativeSeparators(file));
}

QString fileAndFolderNotWritableMessage(const QString &file, const QString &folder)
{
    return QStringLiteral("No se puede escribir en el archivo de la base de datos (%1) ni en la carpeta de la base "
                          "de datos (%2); pida al administrador permiso de escritura en ese archivo y en esa carpeta "
                          "y vuelva a abrir el programa.")
        .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(folder));
}

QString interruptedWriteMessage(const QString &file)
{
    // Undoing it writes the file: only a workstation whose user may write it
    // can, and until then nobody may read past it.
    return QStringLiteral("La base de datos (%1) tiene pendiente una escritura interrumpida de otra estación, que "
                          "se deshará cuando la abra una estación que pueda escribir en ese archivo; hasta entonces "
                          "no se puede usar desde esta estación. Abra el programa en una estación que pueda escribir "
                          "en el archivo, o pida al administrador permiso de escritura en ese archivo, y vuelva a "
                          "abrir el programa.")
        .arg(QDir::toNativeSeparators(file));
}

QString journalLeftMessage(const QString &folder, const QString &journal)
{
    return QStringLiteral("No se puede escribir en la carpeta de la base de datos (%1) para quitar el archivo %2, "
                          "que dejó una escritura interrumpida; pida al administrador permiso de escritura en esa "
                          "carpeta e intente nuevamente.")
        .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(journal));
}

QString companionNotWritableMessage(const QString &file)
{
    return QStringLiteral("No se puede escribir en el archivo %1, que la base de datos necesita; pida al "
                          "administrador permiso de escritura en ese archivo e intente nuevamente.")
        .arg(QDir::toNativeSeparators(file));
}

QString companionAndFolderNotWritableMessage(const QString &file, const QString &folder)
{
    return QStringLiteral("No se puede escribir en el archivo %1, que la base de datos necesita, ni en la carpeta "
                          "de la base de datos (%2); pida al administrador permiso de escritura en ese archivo y "
                          "en esa carpeta e intente nuevamente.")
        .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(folder));
}

QString movedMessage(const QString &file)
{
    return QStringLiteral("El archivo de la base de datos (%1) fue movido o borrado mientras el programa lo "
                          "usaba y ya no se puede escribir en él; vuelva a abrir el programa.")
        .arg(QDir::toNativeSeparators(file));
}

QString readOnlyMessage(const QString &file)
{
    return QStringLiteral("La base de datos (%1) está abierta solo para lectura; no se puede escribir en ella.")
        .arg(QDir::toNativeSeparators(file));
}

bool isRefusedWriteCode(int code)
{
    // The folder's code is of the read-only family too.
    return (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_READONLY;
}

bool isRefusedWrite(const std::exception &error)
{
    const auto *e = dynamic_cast<const Error *>(&error);
    return e && e->origin() == Error::Origin::Engine && isRefusedWriteCode(e->code());
}

namespace detail {

bool waitingOnThisThread()
{
    return waitsHere > 0;
}

void tellWait(const WaitState &state)
{
    struct Mark
    {
        Mark() { ++waitsHere; }
        ~Mark() { --waitsHere; }
    } mark;
    tell(state);
}

qint64 waitLimitMs(bool importing)
{
    // Once an import was seen ahead, a wait stays an import's: the moment
    // the import lets the file go, before this wait ends, must not shorten
    // it to the ordinary limit long since passed.
    const qint64 limit = importing ? qMax(limits().importMs, limits().ordinaryMs) : limits().ordinaryMs;
    // Within a user action, what its earlier waits left of it.
    return qMax<qint64>(limit - (actionWaited ? *actionWaited : 0), 0);
}

void refuseBusy(bool importing)
{
    throw Error(Error::Origin::Engine, SQLITE_BUSY, busyMessage(importing));
}

WriterTurn::~WriterTurn()
{
    release();
    if (probeFd_ >= 0)
        ::close(probeFd_);
}

void WriterTurn::release()
{
    if (fd_ >= 0) {
        ::close(fd_);   // releases both bytes
        fd_ = -1;
    }
}

int WriterTurn::probe()
{
    // The file on disk is asked: one opened before it was deleted and made
    // again would never see an import.
    if (probeFd_ >= 0 && !isOnDisk(probeFd_)) {
        ::close(probeFd_);
        probeFd_ = -1;
    }
    if (probeFd_ < 0)
        probeFd_ = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
    return probeFd_;
}

int WriterTurn::openForTurn() const
{
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    // Every user who shares the folder needs it open for writing to take the
    // turn, whatever the umask of the one who made it; its owner puts that
    // right (a file an earlier version made too).
    struct stat st;
    if (::fstat(fd, &st) == 0 && (st.st_mode & 0666) != 0666 && st.st_uid == ::geteuid())
        ::fchmod(fd, (st.st_mode & 07777) | 0666);
    return fd;
}

bool WriterTurn::isOnDisk(int fd) const
{
    struct stat held;
    struct stat onDisk;
    return ::fstat(fd, &held) == 0 && ::stat(QFile::encodeName(path_).constData(), &onDisk) == 0
           && held.st_dev == onDisk.st_dev && held.st_ino == onDisk.st_ino;
}

bool WriterTurn::heldElsewhere(off_t byte)
{
    const int fd = probe();
    if (fd < 0)
        return false;
    struct flock fl = lockOn(byte, F_WRLCK);
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

bool WriterTurn::otherImporting()
{
    // Only the holder of the turn takes the import's byte: while this
    // connection holds the turn, the byte the probe sees is its own.
    if (fd_ >= 0)
        return false;
    return heldElsewhere(kImportByte);
}

void WriterTurn::letWaitersFirst(int maxMs)
{
    // While this connection holds the turn, nobody else can write.
    if (fd_ >= 0 || !heldElsewhere(kWaitByte))
        return;
    QElapsedTimer clock;
    clock.start();
    // Those that wait are granted the turn one after the other as each lets
    // it go, and the last has written once nobody holds it.
    while ((heldElsewhere(kWaitByte) || heldElsewhere(kTurnByte)) && clock.elapsed() < maxMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void WriterTurn::take(bool import)
{
    if (fd_ >= 0)
        return;
    // A write started by the events of this program's own wait (a window
    // activated meanwhile): it would be granted only after the first one,
    // which cannot go on until it ends, and the others would wait behind a
    // turn nobody uses.
    if (waitingOnThisThread())
        refuseBusy(otherImporting());
    QElapsedTimer clock;
    bool importing = false;
    int fd = -1;
    // A turn granted on a file deleted meanwhile is asked again of the one
    // on disk now (a few times at most: someone deleting it over and over
    // gets a turn on what there is).
    for (int attempt = 0; attempt < 10; ++attempt) {
        fd = openForTurn();
        if (fd < 0)
            break;   // nobody can take a turn here: the engine's own lock alone
        if (!grant(fd, clock, importing)) {
            ::close(fd);
            fd = -1;
            break;   // no such locks on this file system
        }
        if (isOnDisk(fd))
            break;
        ::close(fd);
        fd = -1;
    }
    if (clock.isValid())
        tell({clock.elapsed(), importing, true});
    if (fd < 0)
        return;
    fd_ = fd;
    if (import) {
        struct flock mark = lockOn(kImportByte, F_WRLCK);
        ::fcntl(fd_, F_OFD_SETLK, &mark);   // only the holder of the turn asks for it
    }
}

bool WriterTurn::grant(int fd, QElapsedTimer &clock, bool &importing)
{
    struct flock fl = lockOn(kTurnByte, F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
        return true;
    if (errno != EAGAIN && errno != EACCES)
        return false;
    // Others may see that this connection waits (letWaitersFirst) from now
    // until it is granted the turn.
    struct flock waiting = lockOn(kWaitByte, F_RDLCK);
    ::fcntl(fd, F_OFD_SETLK, &waiting);
    // The request waits in the system on its own thread; a wait given up
    // leaves the descriptor to that thread, which lets the turn go as soon as
    // it is granted.
    auto request = std::make_shared<Request>();
    request->fd = fd;
    std::thread(waitInSystem, request).detach();
    if (!clock.isValid())
        clock.start();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(request->mutex);
            request->granted.wait_for(lock, std::chrono::milliseconds(50), [&] { return request->done; });
            if (request->done)
                break;
            importing = importing || otherImporting();
            if (clock.elapsed() >= waitLimitMs(importing)) {
                request->abandoned = true;
                lock.unlock();
                tell({clock.elapsed(), importing, true});
                refuseBusy(importing);
            }
        }
        tellWait({clock.elapsed(), importing, false});
    }
    return request->error == 0;
}

} // namespace detail

} // namespace db
