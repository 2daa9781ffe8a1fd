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
// others can tell the user why they wait, and wait longer.
#include <QString>

namespace db::detail {

class WriterTurn
{
public:
    explicit WriterTurn(QString path) : path_(std::move(path)) {}
    ~WriterTurn();
    WriterTurn(const WriterTurn &) = delete;
    WriterTurn &operator=(const WriterTurn &) = delete;

    // Takes the turn, waiting (and reporting the wait to the observer, see
    // database.h) up to the limits; throws db::Error (SQLITE_BUSY) when they
    // run out. Where the turn file cannot be made or locked (a read-only
    // folder, a file system without these locks) it goes on without one.
    void take(bool import);
    void release();
    bool held() const { return fd_ >= 0; }

    // Whether another connection holds the import's byte now (never while
    // this one holds the turn).
    bool otherImporting();

private:
    int probe();

    QString path_;
    int fd_ = -1;        // the descriptor holding the turn
    int probeFd_ = -1;   // kept for asking who holds the file
};

} // namespace db::detail
