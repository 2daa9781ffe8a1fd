#pragma once
// Another workstation holding the database file until the test lets it go:
// what it holds is another program's lock, as a workstation beside this one
// holds it (an OtherStation in one of its holds).
#include "support/other_station.h"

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
    OtherWorkstation(const QString &path, const QString &key, Holds holds)
        : station_(path, key, what(holds))
    {
    }
    // Lets go (release()).
    ~OtherWorkstation() { release(); }
    OtherWorkstation(const OtherWorkstation &) = delete;
    OtherWorkstation &operator=(const OtherWorkstation &) = delete;

    // Waits up to `ms` for the process to hold the file; false when it does
    // not (what it printed is in failure()).
    bool holding(int ms = 60000)
    {
        if (!holding_ && !released_) {
            holding_ = station_.started() && station_.waitForLine("listo", ms);
            if (!holding_)
                failure_ = QString::fromUtf8(station_.printed() + '\n' + station_.errors());
        }
        return holding_;
    }
    // Lets go of the file, as the other workstation's commit (or end) does,
    // and waits for the process to end.
    void release()
    {
        if (released_)
            return;
        released_ = true;
        station_.letGo();
        station_.finish(30000);
    }
    bool released() const { return released_; }
    QString failure() const { return failure_; }

private:
    static QString what(Holds holds)
    {
        switch (holds) {
        case Holds::Read: return QStringLiteral("lee");
        case Holds::Write: return QStringLiteral("retiene");
        case Holds::Import: return QStringLiteral("retiene-importacion");
        case Holds::Exclusive: return QStringLiteral("exclusiva");
        }
        return {};
    }

    OtherStation station_;
    bool holding_ = false;
    bool released_ = false;
    QString failure_;
};
