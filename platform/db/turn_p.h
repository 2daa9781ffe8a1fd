#pragma once
// Internal to the database layer: the writers' turn on a database file.
//
// Under the rollback journal a writer that meets another writer's lock polls
// (SQLite's busy handler sleeps and tries again), and a stream of short
// commits from other workstations can keep it out past any timeout: the
// lock is almost never free at the moment it looks. So before BEGIN
// IMMEDIATE every connection of the program takes its turn: an exclusive
// lock on byte 0 of the turn file beside the database ("<name>.esc", see
// writerTurnFilePath()), asked of the system with a blocking request, which
// the system grants to the waiters as the holder lets go; the turn is held
// to the end of the transaction.
//
// The locks are open-file-description locks (F_OFD_SETLKW): they belong to
// the descriptor that took them, so two connections of one process exclude
// each other, and closing another descriptor of the file does not release
// them (as it would a process's POSIX record locks). Each turn is taken on a
// descriptor of its own, so that a wait given up (its thread still blocked
// in the system) can never release or share a later turn of the same
// connection. The file is separate from the "in use" lock file: where flock
// is emulated by whole-file record locks (NFS), a record lock on the lock
// file would conflict with every program's shared "in use" lock.
//
// An import's write also holds byte 1 while it holds the turn, so that the
// others can tell the user why they wait, and wait longer. A connection that
// waits for the turn holds byte 2 shared from before its request until it is
// granted (or, given up, until its thread lets the turn go), so that a long
// piece of work made in short transactions can let those who wait write
// between two of them (letWaitersFirst): the system grants a lock to
// whoever asks first once it is free, and the one that has just let it go
// would otherwise take it again before a waiter's thread even runs.
//
// The file is the one on disk: a turn granted on a file that was deleted (or
// replaced) meanwhile is given up and asked again of the file there now, and
// the question whether another connection imports is asked of it too.
#include <QElapsedTimer>
#include <QString>

#include <sys/types.h>

namespace db {
struct WaitState;
}

namespace db::detail {

// Whether this thread is waiting for another workstation now (inside the
// wait's report to the observer, which keeps the windows painting): work
// that the events run meanwhile must not wait in turn, since the first wait
// could not go on until the second ends.
bool waitingOnThisThread();
// Reports `state` to the observer (database.h); meanwhile the thread counts
// as waiting.
void tellWait(const WaitState &state);
// How long a wait may last: behind an import, or not; within a user action
// (ActionWait), what the action's earlier waits left of that.
qint64 waitLimitMs(bool importing);
// The busy refusal (db::Error SQLITE_BUSY with busyMessage()).
[[noreturn]] void refuseBusy(bool importing);

class WriterTurn
{
public:
    explicit WriterTurn(QString path) : path_(std::move(path)) {}
    ~WriterTurn();
    WriterTurn(const WriterTurn &) = delete;
    WriterTurn &operator=(const WriterTurn &) = delete;

    // Takes the turn, waiting (and reporting the wait to the observer, see
    // database.h) up to the limits; throws db::Error (SQLITE_BUSY) when they
    // run out, and at once when this thread is already waiting (a write
    // started by the events of another write's wait). The file is made
    // writable by every user, whatever the umask. Where it cannot be opened
    // for writing or locked (a read-only folder, a file made by another user
    // that this one cannot write, a file system without these locks) it goes
    // on without one: the engine's lock is then waited for with the same
    // limits (Connection::busyHandler).
    void take(bool import);
    void release();
    bool held() const { return fd_ >= 0; }

    // Whether another connection holds the import's byte now (never while
    // this one holds the turn).
    bool otherImporting();

    // Outside the turn: when other connections wait for it, waits until none
    // waits any more and none holds it (they have written), or for `maxMs`
    // at most; returns at once when none waits. Nobody is told of this wait
    // (it is no wait for the file, which is free to the others meanwhile).
    void letWaitersFirst(int maxMs);

private:
    int probe();
    // Whether another descriptor than the probe's holds a lock on `byte` of
    // the turn file on disk now (on the waiting byte: whether a connection
    // waits for the turn).
    bool heldElsewhere(off_t byte);
    // Opens the turn file (made when missing, writable by all); -1 when it
    // cannot be opened for writing.
    int openForTurn() const;
    // Whether `fd` is still the file on disk at path_.
    bool isOnDisk(int fd) const;
    // Locks the turn byte of `fd`, waiting up to the limits (`clock` starts
    // at the first wait, `importing` once an import was seen ahead); false
    // when the system has no such locks. Throws the busy refusal when the
    // wait runs out, leaving `fd` to the thread that waits in the system.
    bool grant(int fd, QElapsedTimer &clock, bool &importing);

    QString path_;
    int fd_ = -1;        // the descriptor holding the turn
    int probeFd_ = -1;   // kept for asking who holds the file
};

} // namespace db::detail
