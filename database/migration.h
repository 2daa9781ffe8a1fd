#pragma once
// The migration of an earlier working database into a newly shipped file.
//
// A newer layout of the branch tables can come as a new database file,
// BASEN.MDB, placed in the program folder beside the working database
// base1.mdb. The start-up calls migraBaseNueva() when that file is there
// (found without regard to letter case), after it has installed the update
// files and before its own password rotation:
//
// 1. The working database gets the current password where it still carries
//    the older one (every failure ignored, as in the start-up's rotation).
// 2. The layout test: bascur.nrocur declared LONG INTEGER is the newer
//    layout; then nothing else happens and BASEN.MDB stays.
// 3. The working file is taken to itself through the "in use" lock. When
//    another program holds it, nothing is migrated (outcome InUse, whose
//    message says so); the start goes on with the working database as it is.
// 4. BASEN.MDB itself is never written: it is copied to a hidden private
//    copy in the program folder, whose text indexes are rebuilt in this
//    program's order (a UNIQUE index that cannot be, fails the migration)
//    and whose integrity is checked (a damaged page fails it).
//    Then, in one transaction on that copy, the rows of the fourteen tables
//    of migratedTables() are copied field by field by position (the users from
//    "usuarios", or "usuarios_1" where the start-up has renamed it, into
//    "usuarios"). A table the working file lacks counts as empty; a source
//    with fewer fields than are copied gives the fields it has and the rest
//    take the new file's defaults. The prospects' 48 shift columns are
//    carried over (added to the new file's intcur first), the certificate
//    catalogue maecerti and the log certiemitidos whole when the new file
//    lacks them, and when the copied version marker says the version-2.0.0
//    upgrade is done, its stored queries are made in the new file (the
//    upgrade, which otherwise makes them, will not run again). Work tables
//    (deudas, tablati, the per-computer certificate tables) stay behind.
// 5. The working file is kept as "baseant" + number + ".mdb" (the first free
//    number from 0 up), the copy takes the name base1.mdb and BASEN.MDB is
//    deleted. If the copy cannot be put in place, the kept file is put back.
//    A start that stopped before the swap (a crash after the commit) leaves
//    BASEN.MDB as shipped: the next start makes a fresh copy and migrates.
//
// A failure from the copying of the new file to the swap discards the copy,
// leaves the working database untouched under its own name and sets
// BASEN.MDB aside as "BASEN.MDB.failed" (or
// ".failed2", ... when that name is taken), so the next start does not fail
// the same way. The outcome (Failed) carries the reason and the name given,
// for the message the start-up shows; the start then goes on with the working
// database. The migration itself shows nothing. A shipped file that cannot be
// used (empty, damaged, under another key) is named so in the reason, whether
// its open or the copy found it. The exception is a working database found
// damaged while its rows are read: that error is thrown as the engine gave
// it (db::fileProblem), the copy discarded and BASEN.MDB left as it came.
//
// After a migration base1.mdb is the new file under the older password (the
// start-up's rotation that follows gives it the current one) and the kept
// file carries the current password. No connection stays open on return.
#include "platform/db/database.h"
#include "program/installation.h"

#include <QList>
#include <QString>

#include <functional>

namespace datamodel {

// The newly shipped file in the program folder, as the program spells it (the
// working file's name is installation::kWorkingDatabaseFile).
inline constexpr const char *kNewDatabaseFile = "BASEN.MDB";

// How a migration ended, when it did not throw.
enum class MigrationResult {
    NotNeeded,   // the working database has the newer layout (or BASEN.MDB went meanwhile)
    Migrated,    // BASEN.MDB is the working database now
    InUse,       // another program holds the working database: nothing was migrated
    Failed,      // nothing was migrated and BASEN.MDB was set aside
};

struct MigrationOutcome
{
    MigrationResult result = MigrationResult::NotNeeded;
    QString reason;         // Failed: why
    QString setAside;       // Failed: the name BASEN.MDB was given; empty when it could not be renamed
    QString asideProblem;   // Failed, not set aside: why it could not be renamed
};

// The message box text for an outcome: migrationInUseText() or
// migrationFailedText(); empty when there is nothing to tell.
QString migrationMessage(const MigrationOutcome &outcome);

// Runs the migration in `programFolder`. `password` is the current database
// password, `oldPassword` the older one (which also opens BASEN.MDB).
// Returns with base1.mdb in the folder and no connection open, and shows
// nothing: the caller shows migrationMessage() of the outcome. Throws
// db::Error when the working database cannot be opened with the current
// password (or has no bascur.nrocur) or is found damaged, and
// files::FileError when a kept file cannot be put back after a failed swap;
// the caller reports it and ends.
MigrationOutcome migraBaseNueva(const QString &programFolder, const QString &password,
                                const QString &oldPassword);

// Runs, when set, once the copy is committed and before any file is renamed:
// tests stop the process there to see what an interruption at that moment
// leaves for the next start. Returns the one set before.
using CopyCommittedHook = std::function<void()>;
CopyCommittedHook setCopyCommittedHook(CopyCommittedHook hook);

// The layout test: true when bascur.nrocur is declared LONG INTEGER. Throws
// db::Error when bascur or its field nrocur is missing.
bool hasNewerLayout(db::Database &database);

// A table of the copy and the number of fields copied from its first
// positions.
struct MigratedTable
{
    QString name;
    int fields;
};

// The tables of the copy in their order: basasi 8, bascur 16, clases 7,
// intcur 89 (41 shipped and the 48 shift columns), maeact 12, maealu 56,
// maecur 18, maepro 17, pagos 8, procur 3, Tabla1 4, tanumero 3,
// tatitulomaefil 3, usuarios 4.
QList<MigratedTable> migratedTables();

// The message for InUse: another program holds the working database.
QString migrationInUseText();
// The message for Failed: `reason` says why; `setAside`
// is the name BASEN.MDB was given, or empty when it could not be renamed, and
// then `asideProblem` says why.
QString migrationFailedText(const QString &reason, const QString &setAside,
                            const QString &asideProblem = QString());

} // namespace datamodel
