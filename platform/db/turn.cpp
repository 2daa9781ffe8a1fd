#include "platform/db/turn_p.h"

#include "platform/db/database.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QDir>

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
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
    std::lock_guard<std::mutex> lock(r->mutex);
    if (r->abandoned) {
        ::close(r->fd);   // lets the turn go at once, or was never granted it
        return;
    }
    r->done = true;
    r->error = error;
    r->granted.notify_all();
}

void tell(const WaitState &state)
{
    if (const WaitObserver &o = observer())
        o(state);
}

} // namespace

QString writerTurnFilePath(const QString &path)
{
    const QFileInfo fi(path);
    return QDir(fi.absolutePath()).filePath(fi.completeBaseName() + QLatin1String(".esc"));
}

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

namespace detail {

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
    if (probeFd_ < 0)
        probeFd_ = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
    return probeFd_;
}

bool WriterTurn::otherImporting()
{
    // Only the holder of the turn takes the import's byte: while this
    // connection holds the turn, the byte the probe sees is its own.
    if (fd_ >= 0)
        return false;
    const int fd = probe();
    if (fd < 0)
        return false;
    struct flock fl = lockOn(kImportByte, F_WRLCK);
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

void WriterTurn::take(bool import)
{
    if (fd_ >= 0)
        return;
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;   // nobody can take a turn here: the engine's own wait alone
    struct flock fl = lockOn(kTurnByte, F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        if (errno != EAGAIN && errno != EACCES) {
            ::close(fd);
            return;   // no such locks on this file system
        }
        auto request = std::make_shared<Request>();
        request->fd = fd;
        std::thread(waitInSystem, request).detach();
        QElapsedTimer clock;
        clock.start();
        bool importing = false;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(request->mutex);
                request->granted.wait_for(lock, std::chrono::milliseconds(50), [&] { return request->done; });
                if (request->done)
                    break;
                // Once an import was seen ahead, the wait stays an import's:
                // the moment the import lets the turn go, before this
                // writer's request is granted, must not shorten it to the
                // ordinary limit long since passed.
                importing = importing || otherImporting();
                const qint64 limit = importing ? qMax(limits().importMs, limits().ordinaryMs) : limits().ordinaryMs;
                if (clock.elapsed() >= limit) {
                    request->abandoned = true;
                    lock.unlock();
                    tell({clock.elapsed(), importing, true});
                    throw Error(Error::Origin::Engine, SQLITE_BUSY, busyMessage(importing));
                }
            }
            tell({clock.elapsed(), importing, false});
        }
        tell({clock.elapsed(), importing, true});
        if (request->error != 0) {
            ::close(fd);
            return;
        }
    }
    fd_ = fd;
    if (import) {
        struct flock mark = lockOn(kImportByte, F_WRLCK);
        ::fcntl(fd_, F_OFD_SETLK, &mark);   // only the holder of the turn asks for it
    }
}

} // namespace detail

} // namespace db
