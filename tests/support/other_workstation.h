#pragma once
// Another workstation holding the database file, in a process of its own
// (tests/helpers/db_holder.cpp): what it holds is another program's lock, as
// a workstation beside this one holds it.
#include <QProcess>
#include <QString>

class OtherWorkstation
{
public:
    enum class Holds {
        Read,        // a read transaction that has read: commits wait for its end
        Write,       // a write transaction: writers wait for its end
        Import,      // an import's write transaction
        Exclusive,   // the file to itself, as a backup has it, taken as soon
                     // as no other program has the file open
    };
    // Starts the process; holding() tells when it holds the file.
    OtherWorkstation(const QString &path, const QString &key, Holds holds);
    // Lets go (release()).
    ~OtherWorkstation();
    OtherWorkstation(const OtherWorkstation &) = delete;
    OtherWorkstation &operator=(const OtherWorkstation &) = delete;

    // Waits up to `ms` for the process to hold the file; false when it does
    // not (what it printed is in failure()).
    bool holding(int ms = 60000);
    // Lets go of the file, as the other workstation's commit (or end) does,
    // and waits for the process to end.
    void release();
    bool released() const { return released_; }
    QString failure() const { return failure_; }

private:
    QProcess process_;
    bool holding_ = false;
    bool released_ = false;
    QString failure_;
};
