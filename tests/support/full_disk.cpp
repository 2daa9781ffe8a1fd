#include "support/full_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a file system keeps for a file of `bytes`, at most: whole pages.
qint64 pages(qint64 bytes)
{
    constexpr qint64 kPage = 4096;
    return (bytes + kPage - 1) / kPage * kPage;
}

QString systemText(const char *what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// The filler's name, which no test's file has.
const QString kFiller = QStringLiteral(".disco-lleno");

// Writes until the file system has no byte left: large pieces first, then
// ever smaller ones, so that no room is left that a small write could take.
bool fillUp(const QString &folder)
{
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(kFiller));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(64 * 1024, 'x');
    qint64 size = block.size();
    while (size > 0) {
        const ssize_t n = ::write(fd, block.constData(), std::size_t(size));
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != ENOSPC) {
            ::close(fd);
            return false;
        }
        size /= 2;
    }
    ::close(fd);
    return true;
}

bool writeFile(const QString &path, const QByteArray &bytes, int mode)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

} // namespace

FullDisk &FullDisk::shared()
{
    static FullDisk disk;
    return disk;
}

QList<FullDisk::File> FullDisk::filesOf(const QString &folder, QString *why)
{
    QList<File> files;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (info.fileName() == kFiller)
            continue;
        QFile f(info.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("cannot read %1").arg(info.absoluteFilePath());
            return {};
        }
        struct stat st;
        const int mode = ::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) == 0
                             ? int(st.st_mode & 07777)
                             : 0644;
        files.append({info.fileName(), f.readAll(), mode});
    }
    return files;
}

bool FullDisk::fill(const QString &folder, QString *why)
{
    giveBack();
    QString unreadable;
    const QList<File> files = filesOf(folder, &unreadable);
    if (!unreadable.isEmpty()) {
        *why = unreadable;
        return false;
    }
    struct stat dirStat;
    if (::stat(QFile::encodeName(folder).constData(), &dirStat) != 0) {
        *why = systemText("stat");
        return false;
    }
    const int saved = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
    if (saved < 0) {
        *why = QStringLiteral("this machine cannot give the test a file system of its own: ") + systemText("open");
        return false;
    }
    // Going back to a namespace moves the thread to its root: the folder it
    // works in is kept to come back to.
    const int savedDirectory = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (savedDirectory < 0) {
        *why = QStringLiteral("cannot keep the folder the test works in: ") + systemText("open");
        ::close(saved);
        return false;
    }
    savedNamespace_ = saved;
    savedDirectory_ = savedDirectory;
    // A mount namespace of this thread alone, whose mounts reach no other.
    if (::unshare(CLONE_NEWNS) != 0) {
        *why = QStringLiteral("this machine does not let the test mount a file system (it needs root): ")
               + systemText("unshare");
        goBack();
        return false;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        *why = QStringLiteral("this machine does not let the test keep its mounts to itself: ")
               + systemText("mount");
        goBack();
        return false;
    }
    qint64 size = 16 * 4096;   // room for the filler to take, and for new empty files' pages
    for (const File &f : files)
        size += pages(f.bytes.size());
    const QByteArray options = "size=" + QByteArray::number(size) + ",mode="
                               + QByteArray::number(int(dirStat.st_mode & 07777), 8);
    const QByteArray target = QFile::encodeName(folder);
    if (::mount("filial-disco-lleno", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        *why = QStringLiteral("this machine does not let the test mount a file system: ") + systemText("mount");
        goBack();
        return false;
    }
    folder_ = folder;
    for (const File &f : files) {
        if (!writeFile(QDir(folder).filePath(f.name), f.bytes, f.mode)) {
            *why = QStringLiteral("cannot copy %1 onto the test's file system").arg(f.name);
            giveBack();
            return false;
        }
    }
    if (!fillUp(folder)) {
        *why = QStringLiteral("cannot fill the test's file system: ") + systemText("write");
        giveBack();
        return false;
    }
    return true;
}

void FullDisk::goBack()
{
    ::setns(savedNamespace_, CLONE_NEWNS);
    ::close(savedNamespace_);
    savedNamespace_ = -1;
    ::fchdir(savedDirectory_);
    ::close(savedDirectory_);
    savedDirectory_ = -1;
}

void FullDisk::giveBack()
{
    if (folder_.isEmpty())
        return;
    QFile::remove(QDir(folder_).filePath(kFiller));
    QString unreadable;
    const QList<File> files = filesOf(folder_, &unreadable);
    // Unmounted first: even a thread that could not go back to the namespace
    // it came from sees the folder as it is on the disk.
    ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    goBack();
    const QDir dir(folder_);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(name));
    for (const File &f : files)
        writeFile(dir.filePath(f.name), f.bytes, f.mode);
    folder_.clear();
}
