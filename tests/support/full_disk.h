#pragma once
// A disk without room at all, as the machine lets a test have one: the files
// of a folder move onto a small file system of their own (tmpfs) mounted
// over that folder, which is then filled to its last byte, so that a write
// meets what it meets on a full disk ("database or disk is full"), not a
// limit of this process.
//
// The file system is mounted in a mount namespace of the calling thread
// alone (the test's), private to it: no other program of the machine sees
// it, and it goes with the thread's process however the test ends. Making
// one needs the right to mount (root, with the capability to administer the
// system); elsewhere fill() says why it could not.
#include <QByteArray>
#include <QList>
#include <QString>

class FullDisk
{
public:
    FullDisk() = default;
    ~FullDisk() { giveBack(); }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    // Moves the files of `folder` (a folder of plain files, as a test's
    // installation is) onto a file system of their own mounted over it, and
    // fills it: no byte is left for a new file, nor for a file to grow past
    // the room it already has. False, with the reason in *why, where the
    // machine does not let the test make one (nothing changed then).
    bool fill(const QString &folder, QString *why);
    // Brings the folder's files, as they are on the full disk now (a file
    // another write left there included), back onto the disk they came from,
    // and removes that file system; the thread works in the folder it worked
    // in before. Nothing to do when none was made.
    void giveBack();

    // The one a table of test cases shares (one at a time).
    static FullDisk &shared();

private:
    struct File
    {
        QString name;
        QByteArray bytes;
        int mode = 0;
    };
    static QList<File> filesOf(const QString &folder, QString *why);
    // Back to the mount namespace and the working folder of before.
    void goBack();

    QString folder_;
    int savedNamespace_ = -1;   // the thread's mount namespace before
    int savedDirectory_ = -1;   // and the folder it worked in
};
