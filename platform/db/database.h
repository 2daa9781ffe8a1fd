#pragma once
// The database engine layer: one keyed SQLCipher file per db::Database.
//
// - Files are opened by path, shared or exclusive, read-write or read-only,
//   with a key (passed to sqlite3_key, never put into SQL text). A missing file
//   is an error; create() makes a new one. A wrong key fails and leaves the
//   file as it was.
// - "In use": every open holds a shared flock on "<name>.lck" beside the file
//   (base1.lck for base1.mdb; for a symbolic link, beside the file it leads
//   to, see lockFilePath()); an exclusive open takes it exclusively without
//   waiting and fails while anyone else (another program or another
//   connection of this one, by whatever path) has the file open. Where the
//   lock file is missing and this user may not make it in the file's
//   folder, the open is refused in words that name that folder
//   (lockFileNotMadeMessage()).
// - A write transaction first takes the writers' turn on the file (see
//   "Waiting for other workstations" below), so writers are served in the
//   order they ask, however many short commits the others make.
// - Every connection waits for another connection's lock as a writer waits
//   for its turn (see WaitLimits), has a page cache that holds the biggest table, a rollback journal, and the Spanish case-insensitive NOCASE
//   collation and like() in place of SQLite's ASCII ones (so a file another
//   program wrote is reindexed before use, see reindex()).
// - No statement stays active between two calls into the layer: snapshots are
//   read in full, table recordsets keep row ids and run a short keyed query
//   for each step (see recordset.h); forEachRow() steps a query from its
//   first row to its last inside the one call (see rows.h).
//   Statements are prepared once per connection and reused (a cache keyed by
//   SQL text).
// - SQL takes bound values as a QVariantList for the positional "?" marks:
//   invalid QVariant = NULL, QDate/QDateTime = "YYYY-MM-DD HH:MM:SS" text
//   (a QDateTime by its own wall clock). A DATETIME column reads back as the
//   local QDateTime of the stored wall clock (see platform/dates.h).
//
// Not thread-safe: one Database is used by one thread at a time.
#include "platform/db/error.h"
#include "platform/db/recordset.h"
#include "platform/db/rows.h"
#include "platform/db/schema.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace db {

namespace detail { class Connection; }

enum class Sharing { Shared, Exclusive };
enum class Access { ReadWrite, ReadOnly };

// Page cache of every connection, in KiB. The biggest table, 100 000 students
// of 56 columns, takes 52 MiB (1 KiB pages); a repeated full scan of it costs
// ~30 ms with a cache of 64 MiB or more and ~450 ms (every page read and
// decrypted again) with 48 MiB or less (bench/, "scan/raw, second scan").
// 96 MiB holds it with room for its indexes and the tables read beside it;
// memory is taken only as pages are read.
constexpr int kPageCacheKiB = 96 * 1024;
// How much of an import's changes waits in memory for its commit, in KiB of
// pages, unless the import asks for another bound (beginImport()): the
// whole import of a branch (a large branch's first import writes some 50
// MB), while the others go on reading. An import larger than its bound (a
// first import at ten times a large branch writes 460 MB) puts the rest
// into the file before its commit, and the others' reads wait for the
// commit as their writes do, so that the program's memory stays bounded.
// The import's page cache is its bound while it lasts.
constexpr int kImportInMemoryKiB = 128 * 1024;
// A bound in place of every import's own, in KiB (0: each import's own);
// returns the previous one. Tests set a small one.
int setImportInMemoryKiB(int kib);

// The database file that `path` names, one name for every path to it: where
// `path` is a symbolic link, the file it leads to (through a chain of links,
// relative targets and links in other folders included), by its canonical
// path, or, where the chain ends at no file yet, the file that writing
// through it makes, in its folder's canonical path; any other path made
// absolute. The files kept beside the database
// (the lock and turn files, the engine's rollback journal) are beside it, so
// that workstations that reach one file by different paths share them.
QString realFilePath(const QString &path);

// The "in use" lock file of the database file `path`: "<name>.lck" beside it
// (base1.lck for base1.mdb), or beside the file a symbolic link leads to,
// by that file's name (realFilePath()). Lock files are never deleted:
// another program may hold one, and a new file of the same name would be a
// lock of its own.
QString lockFilePath(const QString &path);
// The refusal of an open (db::Error of the system's code) where the lock
// file `lockFile` is missing and this user may not make it in `folder`, the
// folder of the database file: it names the folder to grant.
QString lockFileNotMadeMessage(const QString &lockFile, const QString &folder);

// --- Waiting for other workstations ------------------------------------------
// The writers' turn file of the database file `path`: "<name>.esc" beside it
// (base1.esc for base1.mdb), or beside the file a symbolic link leads to,
// as the lock file (realFilePath()). Each write transaction of a shared connection
// holds a lock on it from before its BEGIN IMMEDIATE to its end, and the
// system hands that lock to the waiting writers in turn (an exclusive
// connection has no other writer and takes none). It is made by the first
// write, writable by every user whatever the umask (the lock needs it open
// for writing), and, like the lock file, never deleted; one deleted all the
// same is made again by the next write, and every program goes on with the
// one on disk.
QString writerTurnFilePath(const QString &path);

// Waiting for another workstation is one rule for every access: a writer
// waiting for its turn, and any statement that meets another connection's
// lock in the engine (the open's first read or any read during another's
// commit, a commit while others read, a write where no turn can be taken),
// wait up to `ordinaryMs`, or `importMs` while another workstation's import
// holds the file (an import's one write of a large branch lasts minutes),
// and are then refused (db::Error SQLITE_BUSY, busyMessage()). A wait that
// the events of another wait of the same thread start (a window activated
// meanwhile) is refused at once: the first could not go on until it ends.
struct WaitLimits
{
    int ordinaryMs = 30000;
    int importMs = 15 * 60 * 1000;
};
// Returns the previous limits (tests shorten them).
WaitLimits setWaitLimits(WaitLimits limits);
WaitLimits waitLimits();

// One user action waits one limit in all, however many statements or opens
// it takes: while an ActionWait lives on this thread, each wait for another
// workstation may last only what the action's earlier waits left of the
// limits (WaitLimits, the import's as well), and the observer is told the
// time waited by the whole action, so that its notice counts on from one
// wait to the next. A wait the action makes by its own means (a lock it
// polls) counts in through add(). An ActionWait made while another lives
// on the thread is part of the outer one's action.
class ActionWait
{
public:
    ActionWait();
    ~ActionWait();
    ActionWait(const ActionWait &) = delete;
    ActionWait &operator=(const ActionWait &) = delete;

    // What the action has waited so far, in ms.
    qint64 waitedMs() const;
    void add(qint64 ms);
    // Adds to the action under way on this thread, if any.
    static void addToCurrent(qint64 ms);

private:
    qint64 waited_ = 0;
};

// What a wait for another workstation tells, on its own thread, about every
// 50 ms while it waits and once more when the wait ends (`finished`, granted
// or refused): how long it has waited and whether another workstation is
// importing, or has the file to itself. The window layer shows it and keeps
// the windows painting.
struct WaitState
{
    qint64 waitedMs = 0;
    bool importing = false;
    bool finished = false;
    // Another workstation holds the "in use" lock exclusively (its backup):
    // no open can reach the file, and the program waits by opening it again
    // and again (a wait of its own, told through reportWait()).
    bool heldExclusively = false;
};
using WaitObserver = std::function<void(const WaitState &)>;
WaitObserver setWaitObserver(WaitObserver observer);   // returns the previous one
// A wait for another workstation that the program makes by its own means
// (trying again to open a file another workstation has to itself) is told
// like the layer's own: through here, about every 50 ms while it waits and
// once more when it ends. Within a user action (ActionWait) its time counts
// as the action's, and while the observer runs this thread counts as
// waiting (a write started meanwhile is refused at once).
void reportWait(const WaitState &state);

// The text of a refused write: the file busy ("La base de datos está ocupada
// por otra estación; intente nuevamente."), or held by another
// workstation's import.
QString busyMessage(bool importing = false);
// Whether `error` is such a refusal (any SQLITE_BUSY of the engine): nothing
// was written, and the same work may be tried again.
bool isBusyError(const std::exception &error);

// A write refused because the folder of the database file cannot be written
// by this user: the engine cannot make the rollback journal beside the file
// (its "unable to open database file"). Thrown as db::Error with this code
// (the engine's later code for a read-only folder) and
// folderNotWritableMessage() of the file's folder: where the file is a
// symbolic link, of its target's folder, where the engine makes the journal.
// Nothing was written.
inline constexpr int kFolderNotWritable = 8 /* SQLITE_READONLY */ | (6 << 8);   // SQLITE_READONLY_DIRECTORY
QString folderNotWritableMessage(const QString &folder);
// The same code for a read that met the rollback journal of another
// workstation's interrupted write in a folder this user cannot write: the
// engine undid that write in the file, which this user may write, but cannot
// remove the journal, and refuses to go on while it is there
// (journalLeftMessage(), naming the folder and the journal).
QString journalLeftMessage(const QString &folder, const QString &journal);

// A write refused because a file it needs cannot be written: thrown as
// db::Error with this code (the engine's SQLITE_READONLY, which it gives for
// every write on a file it holds read-only) and words that name the file:
// - the database file itself, which this user may read but not write (made
//   by another user of a shared folder): the engine opened it read-only and
//   refuses every write, and every read that would first have to finish
//   another workstation's interrupted write; it stays so until the file is
//   opened again (fileNotWritableMessage(), or, when this user cannot
//   write its folder either, fileAndFolderNotWritableMessage(), naming both
//   to grant at once); while it holds another
//   workstation's interrupted write, which only a workstation that may write
//   the file can undo, it cannot be read either (interruptedWriteMessage());
// - a file the engine keeps beside the database, its rollback journal, that
//   another user left and this one cannot write (companionNotWritableMessage());
//   in a folder this user cannot write either, both are named at once
//   (companionAndFolderNotWritableMessage()): the engine can neither use that
//   journal nor remove it afterwards, and either permission alone would
//   only lead to the refusal that names the other;
// - the database file moved or deleted while it was open (movedMessage());
// - a connection opened read-only on purpose (readOnlyMessage()).
// Nothing was written; reading goes on where the engine can read.
inline constexpr int kFileNotWritable = 8;   // SQLITE_READONLY
QString fileNotWritableMessage(const QString &file);
QString fileAndFolderNotWritableMessage(const QString &file, const QString &folder);
QString interruptedWriteMessage(const QString &file);
QString companionNotWritableMessage(const QString &file);
QString companionAndFolderNotWritableMessage(const QString &file, const QString &folder);
QString movedMessage(const QString &file);
QString readOnlyMessage(const QString &file);

// Whether an error of the engine with `code`, or `error`, is a refused write:
// the busy refusal, or a file or folder that cannot be written. Nothing was
// written; the window keeps what was typed, and the same work may be tried
// again once the other workstation lets go or the file may be written.
bool isRefusedWriteCode(int code);
bool isRefusedWrite(const std::exception &error);

class Database
{
public:
    // Opens an existing file. Throws db::Error: the file is missing (System,
    // ENOENT), held by another user (System, EWOULDBLOCK: "in use"), the key
    // is wrong or the file is no database (Engine, SQLITE_NOTADB), the file
    // has no bytes (Engine, SQLITE_EMPTY) or is cut short (Engine,
    // SQLITE_CORRUPT), another workstation kept it busy past the wait (the
    // busy refusal), ... (fileProblem() tells a file that cannot be used;
    // nothing is written into it).
    static std::unique_ptr<Database> open(const QString &path, const QString &key,
                                          Sharing sharing = Sharing::Shared,
                                          Access access = Access::ReadWrite);
    // Creates a new, empty keyed file and opens it (shared, read-write).
    // Throws when the file already exists (System, EEXIST).
    static std::unique_ptr<Database> create(const QString &path, const QString &key);

    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Closes the file and releases the "in use" lock. Recordsets still open on
    // this database throw on their next keyed query; snapshots stay readable.
    void close();
    bool isOpen() const;
    QString path() const;
    bool isReadOnly() const;
    bool isExclusive() const;

    // Changes the key of the open file (the "database password"). A file or
    // folder that this user cannot write is refused as a write is
    // (kFileNotWritable, kFolderNotWritable) before anything changes; a
    // change that did not take for any other reason (the disk full, without
    // room even for the journal of one page) is thrown as db::Error
    // (SQLITE_IOERR) with words that say the file keeps its key. Either way
    // the file stays whole under the key it had.
    void rekey(const QString &newKey);
    // Throws the refusal of a write when no write can be made on this
    // connection now: the engine holds the file read-only (this user may not
    // write it, or it was opened so: kFileNotWritable, until the file is
    // opened again; its folder named too when this user cannot write that
    // either), or this user may not write the folder where every write makes
    // its rollback journal, the file's (a symbolic link's target's):
    // kFolderNotWritable. Returns otherwise.
    void checkWritable() const;

    // --- SQL ---------------------------------------------------------------
    // Runs one statement with fail-on-error: throws db::Error (SQLite code and
    // message). Returns the number of rows changed.
    int execute(const QString &sql, const QVariantList &params = {});
    // Runs one statement without fail-on-error: the error comes back in the
    // status instead of being thrown.
    Status tryExecute(const QString &sql, const QVariantList &params = {});
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    qint64 lastInsertRowId() const;

    // Read-only result read in full at once.
    Snapshot snapshot(const QString &sql, const QVariantList &params = {});
    // Forward-only: hands every row of the query to `callback` in turn,
    // nothing kept in memory; the statement is reset before it returns, also
    // when the engine or the callback throws (see rows.h).
    void forEachRow(const QString &sql, const QVariantList &params,
                    const std::function<void(const Row &)> &callback);
    // Table-type access: a table with a current index and seek.
    TableRecordset table(const QString &name);

    // --- Transactions --------------------------------------------------------
    // begin() starts a write transaction (BEGIN IMMEDIATE, after the
    // writers' turn); called again inside one it nests
    // (a savepoint). commit()/rollback() end the innermost level.
    // beginTemporary() is begin() for work that writes only this connection's
    // temporary tables: outside a transaction a deferred one, which takes no
    // write lock on the shared file, so another workstation's long write
    // neither waits for it nor makes it fail; inside one a savepoint.
    // The outermost begin() first waits for the writers' turn (see
    // WaitLimits), and throws the busy refusal when the wait runs out. Where
    // no write can be made (checkWritable(): a file the engine holds
    // read-only, a folder this user cannot write) the outermost begin() and
    // beginImport() are refused at once, in the words of checkWritable():
    // a write there can never be made, and it neither waits for the others
    // (nor marks itself as one that waits for the turn) nor lets its reads
    // wait for them first.
    // beginSetUp() is begin() for a step of the start-up that tests inside
    // the transaction whether something is missing and writes only that:
    // where no write can be made it starts a deferred transaction without a
    // turn, which reads as any other (and waits for the others as a read
    // does), so that a step with nothing left to do goes through, and each
    // write in it is refused where it is made (kFileNotWritable,
    // kFolderNotWritable), also when another workstation writes meanwhile.
    // beginImport() is begin() for the head office import's one long write:
    // the others are told that an import holds the file (they wait longer,
    // and say why), and its changes, up to `inMemoryKiB` (see
    // kImportInMemoryKiB), stay in memory until the commit, so that the
    // others go on reading meanwhile. Past that bound its changes go into the
    // file, which another workstation's read keeps it waiting for: its waits
    // there and at its commit count against one limit together, past which
    // it is refused (the busy refusal) wherever it is.
    void begin();
    void beginSetUp();
    void beginImport(int inMemoryKiB = kImportInMemoryKiB);
    void beginTemporary();
    void commit();
    void rollback();
    int transactionDepth() const;
    // A read transaction: BEGIN DEFERRED, which takes no write lock; its
    // first read takes the shared lock and keeps it to the end, so every read
    // inside it sees one moment of the file, with no other workstation's
    // commit in between (a writer waits for its end to commit: keep it short).
    // Inside a transaction, a savepoint.
    void beginRead();
    // Between two short write transactions of one long piece of work (the
    // start-up's index step), lets the other connections that wait for the
    // writers' turn now write first, so that one that waited through the
    // first transaction does not wait through the next as well: when another
    // waits, returns once none waits any more and none holds the turn, or
    // after `maxMs` at most; when none waits, at once. Nobody is told of
    // this pause, and it counts in no action's wait (ActionWait): the file
    // is free to the others meanwhile. Nothing to do inside a transaction,
    // on a connection without a turn (exclusive, read-only) or where the
    // turn file cannot be locked.
    void letWaitingWritersFirst(int maxMs);
    // Keeps this connection's temporary tables (its work tables) in memory.
    // The engine drops every temporary table when the setting changes and
    // refuses it inside a transaction, so it is changed only while there is
    // no temporary table and no transaction; otherwise it stays as it is.
    void keepTemporaryTablesInMemory();

    // --- Table definitions ----------------------------------------------------
    QStringList tables();                       // exact names, no sqlite_ tables
    // Names compared without case, as the engine does: "DEUDAS" is deudas.
    bool hasTable(const QString &name);
    bool hasField(const QString &table, const QString &name);  // false without the table
    TableDef tableDef(const QString &name);     // fields in order and indexes
    QList<Field> fields(const QString &table);
    QList<Index> indexes(const QString &table);
    // The physical name of index `index` of `table`; empty when it has none.
    QString findIndex(const QString &table, const QString &index);

    void createTable(const TableDef &def);      // no PRIMARY KEY: a rowid table
    void addField(const QString &table, const Field &field);   // appended last
    void createIndex(const QString &table, const Index &index);
    // Drops index `index` of `table` (found as findIndex() finds it); throws
    // when the table has none of that name.
    void dropIndex(const QString &table, const QString &index);
    void renameTable(const QString &from, const QString &to);
    void dropTable(const QString &name);
    // Rebuilds the table without the field, keeping the other columns' order,
    // types, defaults, the rows and the indexes, in one transaction. A field
    // that belongs to an index is refused.
    void dropField(const QString &table, const QString &field);

    // Stored queries are views.
    QStringList views();
    void createView(const QString &name, const QString &selectSql);
    void dropView(const QString &name);

    // While a statement of this connection runs, the engine calls `tick` every
    // few thousand of its steps, so that a statement that takes seconds (an
    // index made over millions of rows) lets the caller keep its window
    // painting. `tick` must not use this connection; what it throws is
    // dropped. An empty one removes it. Returns the one set before.
    std::function<void()> setProgressHandler(std::function<void()> tick);

    // --- Upkeep ---------------------------------------------------------------
    // "ok", or the engine's findings one per line.
    QString integrityCheck();
    // Every page of the file read once, as before anything is written into a
    // file another program made: a damaged one is thrown as db::Error
    // (SQLITE_CORRUPT: fileProblem() says Damaged). Whether the indexes match
    // the rows is left aside: another program's order of text fails that
    // until reindex().
    void checkPages();
    // Rebuilds every index that orders text by the NOCASE collation, in one
    // write transaction (a savepoint inside an open one). Another program
    // that wrote the file (the standard sqlcipher shell, the head office's
    // tools) ordered those indexes by SQLite's own NOCASE, so lookups and the
    // integrity check of this program would miss rows until they are rebuilt.
    // A UNIQUE index that holds two values equal under the Spanish order
    // ("ñandu", "ÑANDU") is refused with db::Error (SQLITE_CONSTRAINT, a
    // message naming the file, the table and the index) and nothing is
    // changed. Writes nothing when no index orders text.
    void reindex();
    // Rebuilds the file in place.
    void vacuum();
    // Writes a compacted copy into a new file keyed with `key` (the file must
    // not exist yet), the header's user version included. The key goes in as
    // a bound value.
    void compactInto(const QString &newPath, const QString &key);

    // The internal connection, for the layer's recordsets and its tests.
    const std::shared_ptr<detail::Connection> &connection() const { return conn_; }

private:
    explicit Database(std::shared_ptr<detail::Connection> conn);
    // Whether the file may be one of no bytes: only the one create() made.
    enum class Content { Existing, New };
    static std::unique_ptr<Database> open(const QString &path, const QString &key, Sharing sharing,
                                          Access access, Content content);
    // begin(), beginSetUp(), beginImport(), beginTemporary() and
    // beginRead(): the outermost level starts a transaction, a write one
    // after taking the writers' turn, a temporary or read one deferred.
    enum class Kind { Write, SetUp, Import, Temporary, Read };
    void beginLevel(Kind kind, int inMemoryKiB = 0);
    std::shared_ptr<detail::Connection> conn_;
};

// A condition that holds while `column` still holds `old`, a value this
// workstation read (Null-safe, texts compared exactly, dates as points in
// time so "2024-03-05" still equals the 2024-03-05 00:00:00 read from it).
// Appends the value it binds to *params. Writers put it in an UPDATE's WHERE
// for every column they change, so they never overwrite another user's change.
QString unchangedCondition(const QString &column, const QVariant &old, QVariantList *params);

// Rolls the transaction back when it goes out of scope without commit().
class Transaction
{
public:
    explicit Transaction(Database &db);
    // A transaction of Database::beginTemporary().
    enum class Temporary { Only };
    Transaction(Database &db, Temporary);
    // A transaction of Database::beginImport().
    enum class Import { Write };
    Transaction(Database &db, Import, int inMemoryKiB = kImportInMemoryKiB);
    // A read transaction (Database::beginRead()).
    enum class Read { Only };
    Transaction(Database &db, Read);
    // A step of the start-up (Database::beginSetUp()).
    enum class SetUp { Step };
    Transaction(Database &db, SetUp);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();
    void rollback();

private:
    Database &db_;
    bool active_ = true;
};

} // namespace db
