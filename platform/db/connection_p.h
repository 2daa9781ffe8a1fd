#pragma once
// Internal to the database layer: one open SQLCipher connection with its lock
// file, its cache of prepared statements and its transaction depth. Shared by
// the Database and the recordsets opened on it, so a recordset that outlives
// its Database fails cleanly instead of touching a closed handle.
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/db/turn_p.h"
#include "platform/db/values_p.h"

#include <QElapsedTimer>
#include <QString>
#include <QVariant>
#include <sqlite3.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace db::detail {

class Connection
{
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    sqlite3 *handle() const { return db_; }
    bool isOpen() const { return db_ != nullptr; }
    void close();

    // What the call that failed does to the file: only a call that may write
    // makes a rollback journal.
    enum class Work { MayWrite, Reads };
    // Throws db::Error for the connection's last error (rc is the result
    // code): the busy refusal, a refused write in words that name the file
    // or folder that cannot be written (refuseUnwritable()), or the engine's
    // code and message.
    [[noreturn]] void fail(int rc, Work work = Work::MayWrite) const;
    // Whether the engine holds the file read-only (this user may not write
    // it, or it was opened so): no write can be made until it is opened again.
    bool heldReadOnly() const { return db_ && sqlite3_db_readonly(db_, "main") == 1; }
    // The refusal of a write on such a connection (kFileNotWritable), naming
    // the folder too when this user cannot write that either.
    [[noreturn]] void refuseHeldReadOnly() const;
    // The folder where every write makes its rollback journal and removes it
    // at its end: realPath's, a symbolic link's target's (not the link's).
    QString journalFolder() const;
    // Whether this user may write that folder now (asked of the file system
    // by this process's effective user, as the engine's own opening is).
    bool folderWritable() const;
    // The refusal of a write in that folder (kFolderNotWritable).
    [[noreturn]] void refuseUnwritableFolder() const;
    // Throws when the connection has been closed, and the busy refusal when
    // it is used by the events of its own wait for another workstation
    // (which the engine does not allow).
    sqlite3 *checked() const;

    // The engine's busy handler (set when the file is opened): another
    // connection holds the lock a statement needs (a read during another
    // workstation's commit, a commit while others read, a write where no
    // turn can be taken). It waits as a writer waits for its turn: up to the
    // limits, reported to the observer (database.h), and refused at once
    // when this thread is already waiting. Within a user action (ActionWait:
    // an import's write transaction, importWait) its waits count against one
    // limit together.
    static int busyHandler(void *connection, int count);
    // To be called after every call into the engine that may have waited:
    // tells the observer that the wait is over, and throws the busy refusal
    // when the wait was refused, also where the engine went on without the
    // lock (an import's changes past what it keeps in memory, left there).
    void engineCallEnded()
    {
        if (engineWait_.isValid() || engineRefused_)
            endEngineWait();
    }

    struct Entry
    {
        sqlite3_stmt *stmt = nullptr;
        bool inUse = false;
    };
    // A prepared statement from the cache (prepared on first use). Must be
    // given back with release(), which resets it and clears its bindings.
    // `entry` is null for a statement made for one use only.
    sqlite3_stmt *acquire(const QString &sql, Entry **entry);
    void release(sqlite3_stmt *stmt, Entry *entry);

    // The outermost transaction has ended (or the engine ended it): the
    // writers' turn goes, and an import's page cache is the usual one again.
    void transactionEnded();

    QString path;
    // The file the engine opens (realFilePath() of `path`): where `path` is
    // a symbolic link, the file it leads to. The engine's journal and the
    // lock and turn files are beside it.
    QString realPath;
    bool readOnly = false;
    bool exclusive = false;
    int lockFd = -1;
    int transactionDepth = 0;
    // The writers' turn of a shared connection (a read-only one only asks
    // it whether another connection imports); null for an exclusive one.
    std::unique_ptr<WriterTurn> turn;
    bool spillHeld = false;             // an import keeps its changes in memory (its page cache)
    // A step of the start-up began without the writers' turn, in a folder
    // this user cannot write (Database::beginSetUp()). Ends with the
    // transaction.
    bool setUpWithoutTurn = false;
    // An import's write transaction is one user action: every wait of the
    // engine for the others (its changes put into the file past what it
    // keeps in memory, its commit) counts against one limit with the waits
    // before it, as one wait. Ends with the transaction.
    std::optional<ActionWait> importWait;
    sqlite3 *db_ = nullptr;
    // Called now and then while a statement runs (Database::setProgressHandler).
    std::function<void()> progress;

private:
    void endEngineWait();
    // Throws the refusal of a write that a file or folder this user cannot
    // write stopped (database.h: kFileNotWritable, kFolderNotWritable), found
    // by what the engine holds and what the file system allows now; returns
    // when the error is none of these, or when it cannot tell which file.
    void refuseUnwritable(int rc, Work work) const;

    mutable QByteArray journalFolderName_;   // folderWritable()'s, made once per opening
    QElapsedTimer engineWait_;          // valid while the engine waits in busyHandler
    bool engineWaitImporting_ = false;  // another connection was seen importing meanwhile
    bool engineRefused_ = false;        // busyHandler refused the engine's wait
    bool inBusyHandler_ = false;        // the observer runs inside busyHandler
    std::exception_ptr observerError_;  // what the observer threw inside busyHandler
    std::unordered_map<QString, Entry> cache_;
    // The texts used last, looked at before hashing: a loop runs one text
    // many times, and comparing is cheaper than hashing a long text.
    static constexpr int kRecent = 4;
    struct Recent
    {
        QString sql;
        Entry *entry = nullptr;
    };
    Recent recent_[kRecent];
    int nextRecent_ = 0;
};

// A statement taken from the cache for one use; reset and given back when it
// goes out of scope, so no statement stays active after a call of the layer.
class Statement
{
public:
    Statement(Connection &conn, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Values as ValueBuffer::set() takes them.
    void bind(const QVariantList &params);
    void bind(int index, const QVariant &value);   // 1-based; the engine keeps a copy
    void bind(int index, const ValueBuffer &values, int col);
    void bindInt64(int index, qint64 value);
    // Steps once: true for a row, false when done; throws on error.
    bool step();
    sqlite3_stmt *get() const { return stmt_; }

private:
    Connection &conn_;
    Connection::Entry *entry_ = nullptr;
    sqlite3_stmt *stmt_;
    ValueBuffer values_;   // bound values, kept until the statement is reset
};

} // namespace db::detail
