/*
 * Finds files and folders regardless of letter case and reads, writes, copies, renames and deletes
 * them through POSIX calls. A path that should exist goes through resolve(), which falls back on
 * findName() one component at a time; the path of an entry still to be created comes from
 * targetPath(). Copies and writes meet in writeThroughTemporary(), which takes a callback that
 * supplies the bytes. Failed operations throw FileError with an errno, while the lookups answer
 * with an empty optional. Nothing is cached between calls, so each lookup reads the disk anew.
 */
#include "platform/fs/files.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace files {

namespace {

QString errnoText(int code)
{
    return systemErrorText(code);
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

bool lstatPath(const QString &path, struct stat *st)
{
    // The encoded bytes live until the end of the full expression, so constData() stays valid
    // during the call. lstat describes a link itself, so a link whose target is gone still counts
    // as an entry.
    return ::lstat(native(path).constData(), st) == 0;
}

bool statPath(const QString &path, struct stat *st)
{
    return ::stat(native(path).constData(), st) == 0;
}

bool isHidden(const QString &name)
{
    return name.startsWith(QLatin1Char('.'));
}

// Works on the text alone: with "/srv/data" as current folder, "../x/./a.mdb" becomes
// "/srv/x/a.mdb". Links are not followed when ".." is folded away.
QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

// A file descriptor closed when it goes out of scope.
class Fd
{
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    // Two owners of one number would close it twice, and the second close could hit a descriptor
    // opened in between.
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes now and reports the error of the close (a write error can show
    // only here on some file systems).
    int closeChecked()
    {
        const int fd = fd_;
        // Ownership is given up before the close, so neither the destructor nor a later reset()
        // closes the number again, even when the close reports an error.
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// The path where a new entry named like `path` goes: its folder resolved, its
// own name as given.
QString targetPath(const QString &operation, const QString &path)
{
    const QString abs = absoluteClean(path);
    const QFileInfo info(abs);
    const QString name = info.fileName();
    // A path such as "/" has no last component, so there is no name to create.
    if (name.isEmpty())
        throw FileError(EINVAL, operation, path);
    const auto folder = resolve(info.path());
    if (!folder)
        throw FileError(ENOENT, operation, info.path());
    return joinPath(*folder, name);
}

// Inode numbers are unique only within one file system, hence the device is compared too. An entry
// that cannot be examined equals nothing.
bool sameEntry(const QString &a, const QString &b)
{
    struct stat sa, sb;
    return lstatPath(a, &sa) && lstatPath(b, &sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void syncFolder(const QString &folder)
{
    // Makes the rename itself durable; not every file system allows it, and
    // the data is already safe, so a failure here is no error.
    Fd fd(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

// write() may accept fewer bytes than asked: if 65536 of 100000 go out, the pointer moves on by
// 65536 and the loop runs again for the other 34464. A call interrupted by a signal is repeated,
// and a size of 0 writes nothing.
void writeAllTo(int fd, const char *data, qint64 size, const QString &operation, const QString &path)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(errno, operation, path);
        }
        data += n;
        size -= n;
    }
}

// Writes a whole new file at `target` through a hidden temporary file in the
// same folder. `fill` writes the content into the descriptor it is given.
template<typename Fill>
void writeThroughTemporary(const QString &target, mode_t mode, const QString &operation, Fill fill)
{
    const QFileInfo info(target);
    const QString folder = info.path();
    QString temporary;
    Fd fd;
    for (int attempt = 0; attempt < 100 && fd.get() < 0; ++attempt) {
        temporary = joinPath(folder, QStringLiteral(".%1.tmp%2")
                                         .arg(info.fileName())
                                         .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        // O_EXCL makes open fail when the name is taken, so an existing file is never overwritten.
        // Only that case draws another random suffix, up to 100 times; other errors end the
        // operation at once.
        const int raw = ::open(native(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (raw >= 0)
            fd.reset(raw);
        else if (errno != EEXIST)
            throw FileError(errno, operation, target);
    }
    if (fd.get() < 0)
        throw FileError(EEXIST, operation, target);

    try {
        fill(fd.get(), temporary);
        // The mode given to open() is cut down by the umask, so the exact bits are set here.
        if (::fchmod(fd.get(), mode) != 0)
            throw FileError(errno, operation, temporary);
        if (::fsync(fd.get()) != 0)
            throw FileError(errno, operation, temporary);
        if (const int err = fd.closeChecked())
            throw FileError(err, operation, temporary);
        if (::rename(native(temporary).constData(), native(target).constData()) != 0)
            throw FileError(errno, operation, target);
    } catch (...) {
        // The exception already carries its errno, so these clean-up calls cannot disturb it.
        // After closeChecked() the descriptor is gone and reset() does nothing.
        fd.reset();
        ::unlink(native(temporary).constData());
        throw;
    }
    syncFolder(folder);
}

// umask() can be read only by setting it, so it is set to 0 and put back at once. With a umask of
// 022 the result is 0644.
mode_t newFileMode()
{
    // New files get the usual permissions under the process's umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void copyInto(const QString &source, const QString &target, const QString &operation)
{
    Fd in(::open(native(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        throw FileError(errno, operation, source);
    struct stat st;
    if (::fstat(in.get(), &st) != 0)
        throw FileError(errno, operation, source);
    // Opening a folder read-only succeeds, so it has to be refused here, before a temporary file
    // is created.
    if (S_ISDIR(st.st_mode))
        throw FileError(EISDIR, operation, source);

    // The copy takes the source's permission bits, even over an existing target. The mask drops
    // the set-id and sticky bits.
    writeThroughTemporary(target, st.st_mode & 0777, operation, [&](int out, const QString &temporary) {
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        for (;;) {
            const ssize_t n = ::read(in.get(), buffer.data(), size_t(buffer.size()));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw FileError(errno, operation, source);
            }
            if (n == 0)
                break;
            writeAllTo(out, buffer.constData(), n, operation, temporary);
        }
    });
}

} // namespace

QString systemErrorText(int code)
{
    switch (code) {
    case ENOENT: return QStringLiteral("no existe el archivo o la carpeta");
    case EACCES: return QStringLiteral("permiso denegado");
    case EPERM: return QStringLiteral("operación no permitida");
    case ENOSPC: return QStringLiteral("no queda espacio en el disco");
    case EDQUOT: return QStringLiteral("se superó la cuota de disco");
    case EROFS: return QStringLiteral("el disco es de solo lectura");
    case EEXIST: return QStringLiteral("el archivo ya existe");
    case ENAMETOOLONG: return QStringLiteral("el nombre del archivo es demasiado largo");
    case EISDIR: return QStringLiteral("es una carpeta");
    case ENOTDIR: return QStringLiteral("no es una carpeta");
    case ENOTEMPTY: return QStringLiteral("la carpeta no está vacía");
    case EBUSY: return QStringLiteral("el archivo está en uso");
    // Linux gives EAGAIN the same number, so this case covers both.
    case EWOULDBLOCK: return QStringLiteral("el archivo está siendo usado por otro programa");
    case EIO: return QStringLiteral("error de lectura o escritura en el disco");
    case EXDEV: return QStringLiteral("no se puede mover a otro disco");
    case EMFILE:
    case ENFILE: return QStringLiteral("demasiados archivos abiertos");
    default: return QString::fromLocal8Bit(std::system_category().message(code));
    }
}

QString joinPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// The text of what() is UTF-8 and is built once; the parts are also kept separately for sentence()
// and detail().
FileError::FileError(int code, const QString &operation, const QString &path)
    : std::runtime_error(QStringLiteral("%1 %2: %3 (error %4)")
                             .arg(operation, path, errnoText(code))
                             .arg(code)
                             .toStdString())
    , code_(code)
    , message_(errnoText(code))
    , operation_(operation)
    , path_(path)
{
}

QString FileError::sentence() const
{
    return cannotText(operation_, path_, code_);
}

QString FileError::detail() const
{
    return QStringLiteral("%1 (%2 %3)").arg(errorText(code_), operation_, path_);
}

QString errorText(int code, const QString &text)
{
    return QStringLiteral("Error %1: %2").arg(code).arg(text);
}

QString errorText(int code)
{
    return errorText(code, systemErrorText(code));
}

QString cannotText(const QString &operation, const QString &path, int code)
{
    // The three-argument arg() fills the places in one pass, so a path containing "%3" is left
    // alone. The operation is a Spanish infinitive that has to fit after "No se puede", as in "No
    // se puede borrar el archivo /srv/a.mdb. Error 2: no existe el archivo o la carpeta."
    return QStringLiteral("No se puede %1 el archivo %2. %3.").arg(operation, path, errorText(code));
}

std::optional<QString> findName(const QString &folder, const QString &name)
{
    // A name with a slash would reach outside the folder being searched.
    if (name.isEmpty() || isHidden(name) || name.contains(QLatin1Char('/')))
        return std::nullopt;
    struct stat st;
    if (lstatPath(joinPath(folder, name), &st))
        return name;
    // System is needed to list broken links and special files as well, which lstat would also find
    // under their exact name.
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    std::optional<QString> best;
    for (const QString &entry : entries) {
        if (isHidden(entry) || entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The listing has no set order, so the smallest spelling is kept to give the same answer
        // each time: "BASE1.MDB" wins over "Base1.mdb", since capitals sort before small letters.
        if (!best || entry < *best)
            best = entry;
    }
    return best;
}

std::optional<QString> resolve(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QString abs = absoluteClean(path);
    const QFileInfo info(abs);
    if (isHidden(info.fileName()))
        return std::nullopt;
    // Fast path: a path spelt exactly needs no folder listing.
    struct stat st;
    if (lstatPath(abs, &st))
        return abs;

    // Walk from the root, matching each component that is not spelt exactly.
    const QStringList parts = abs.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = QStringLiteral("/");
    // For "/srv/DATA/base1.mdb" with "/srv/data/BASE1.MDB" on disk, "srv" is taken as it is,
    // "DATA" becomes "data" and the last part "BASE1.MDB". The walk never goes back: once a folder
    // is chosen, a file missing there is not sought in a sibling that differs only in case.
    for (const QString &part : parts) {
        const QString exact = joinPath(current, part);
        // Hidden folders in the middle of a path pass only here, by exact spelling, because
        // findName() rejects them.
        if (lstatPath(exact, &st)) {
            current = exact;
            continue;
        }
        const auto found = findName(current, part);
        if (!found)
            return std::nullopt;
        current = joinPath(current, *found);
    }
    return current;
}

bool exists(const QString &path)
{
    return resolve(path).has_value();
}

bool fileExists(const QString &path)
{
    const auto found = resolve(path);
    struct stat st;
    // stat follows links, so a broken link satisfies exists() but not this test.
    return found && statPath(*found, &st) && S_ISREG(st.st_mode);
}

bool folderExists(const QString &path)
{
    const auto found = resolve(path);
    struct stat st;
    return found && statPath(*found, &st) && S_ISDIR(st.st_mode);
}

void rename(const QString &from, const QString &to)
{
    const QString operation = QStringLiteral("renombrar");
    const auto source = resolve(from);
    if (!source)
        throw FileError(ENOENT, operation, from);
    const QString target = targetPath(operation, to);
    // When only the case changes, resolve(to) may find the source itself, which must not count as
    // a conflict.
    if (const auto existing = resolve(to); existing && !sameEntry(*existing, *source))
        throw FileError(EEXIST, operation, to);
    if (::rename(native(*source).constData(), native(target).constData()) != 0)
        throw FileError(errno, operation, from);
    syncFolder(QFileInfo(target).path());
}

void remove(const QString &path)
{
    const QString operation = QStringLiteral("borrar");
    const auto found = resolve(path);
    if (!found)
        throw FileError(ENOENT, operation, path);
    // unlink() removes a link rather than the file it points to, and fails on a folder.
    if (::unlink(native(*found).constData()) != 0)
        throw FileError(errno, operation, *found);
}

void copy(const QString &from, const QString &to)
{
    const QString operation = QStringLiteral("copiar");
    const auto source = resolve(from);
    if (!source)
        throw FileError(ENOENT, operation, from);
    if (exists(to))
        throw FileError(EEXIST, operation, to);
    copyInto(*source, targetPath(operation, to), operation);
}

void replace(const QString &from, const QString &to)
{
    const QString operation = QStringLiteral("reemplazar");
    const auto source = resolve(from);
    if (!source)
        throw FileError(ENOENT, operation, from);
    const auto existing = resolve(to);
    // The source stays open while it is read, so replacing a file with itself works too.
    copyInto(*source, existing ? *existing : targetPath(operation, to), operation);
}

void writeAtomically(const QString &path, const QByteArray &data)
{
    const QString operation = QStringLiteral("escribir");
    const auto existing = resolve(path);
    const QString target = existing ? *existing : targetPath(operation, path);
    mode_t mode = newFileMode();
    struct stat st;
    if (existing && statPath(target, &st)) {
        if (S_ISDIR(st.st_mode))
            throw FileError(EISDIR, operation, target);
        // The rename puts a new file in place of the old one, so the old permission bits have to
        // be carried over by hand.
        mode = st.st_mode & 0777;
    }
    writeThroughTemporary(target, mode, operation, [&](int out, const QString &temporary) {
        writeAllTo(out, data.constData(), data.size(), operation, temporary);
    });
}

QByteArray readAll(const QString &path)
{
    const QString operation = QStringLiteral("leer");
    const auto found = resolve(path);
    if (!found)
        throw FileError(ENOENT, operation, path);
    Fd fd(::open(native(*found).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        throw FileError(errno, operation, *found);
    QByteArray content;
    // Read straight into a buffer of the file's size when it is known, so a
    // large file is neither copied again nor grown step by step.
    struct stat st;
    // The size is only a hint for the allocation. The loop reads to the end of file, so a file
    // that grows meanwhile or reports size 0 is still read in full.
    if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        content.reserve(qsizetype(st.st_size) + 1);
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer.data(), size_t(buffer.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(errno, operation, *found);
        }
        if (n == 0)
            break;
        content.append(buffer.constData(), n);
    }
    return content;
}

QString makeFolders(const QString &path)
{
    const QString operation = QStringLiteral("crear la carpeta");
    const QString abs = absoluteClean(path);
    const QStringList parts = abs.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = QStringLiteral("/");
    struct stat st;
    for (const QString &part : parts) {
        QString next = joinPath(current, part);
        if (!lstatPath(next, &st)) {
            if (const auto found = findName(current, part)) {
                // Going on with the spelling on disk avoids a twin folder: asked for
                // "/srv/DATA/new" beside an existing "/srv/data", it creates and returns
                // "/srv/data/new".
                next = joinPath(current, *found);
            } else if (::mkdir(native(next).constData(), 0777) != 0 && errno != EEXIST) {
                throw FileError(errno, operation, next);
            }
        }
        // Follows links, so a link to a folder is accepted as a component.
        if (!statPath(next, &st))
            throw FileError(errno, operation, next);
        if (!S_ISDIR(st.st_mode))
            throw FileError(ENOTDIR, operation, next);
        current = next;
    }
    return current;
}

} // namespace files
