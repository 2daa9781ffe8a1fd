#pragma once
// Backup of the working database: a weekday backup file in a folder the user
// chooses, the working database checked and compacted on the way.
//
// The main window's backup button calls iniciaBackup() while no other
// counted window is open. It asks for the destination with the save dialog
// (only the folder of the chosen path counts), closes every connection to
// base1.mdb and shows the progress window fbac modally, which runs
// runBackup() about two seconds later and shows how it went.
//
// The job holds base1.mdb exclusively ("in use" lock) from its first step to
// its last, so no other program or workstation works on the file meanwhile;
// when another one has it open the job fails at once. Steps:
//   1. a base2.mdb left in the program folder by an older, interrupted backup
//      is deleted;
//   2. an existing backup file of the day that cannot be written (read-only)
//      fails the job before anything is changed;
//   3. "repair": the text indexes are rebuilt in this program's order
//      (db::Database::reindex) and the engine's integrity check runs, both
//      in one transaction; a UNIQUE index that cannot be rebuilt, or any
//      finding, fails the job and undoes the rebuild;
//   4. the backup: a compacted, encrypted copy (keyed with the current
//      database password) is written to a hidden temporary file in the
//      destination folder and renamed onto the backup file, which so holds
//      either last week's backup or the whole new one; an error of this step
//      names the backup file, never the temporary one;
//   5. "compact": base1.mdb is rebuilt in place (VACUUM, inside the engine's
//      own journal), so there is never a moment without a whole base1.mdb.
// A failure leaves base1.mdb whole and in place (byte for byte unchanged
// when it comes before step 4; after step 3 its indexes may have been
// rebuilt, its rows unchanged) and the temporary file removed; a failure of
// step 5 alone leaves the new backup file in place.
#include <QDate>
#include <QString>

namespace backup {

// What the job needs, all taken when it starts.
struct Request
{
    QString programFolder;      // holds base1.mdb
    QString destinationFolder;  // the folder chosen in the dialog (cadenafile)
    QString branchCode;         // characters 1-3 of the branch record
    QDate date;                 // the day whose weekday names the file
    QString password;           // the current database password
};

// How the job ended: on failure the error number (the engine's code for a
// database error, errno for a file error), its description and its cause.
struct Outcome
{
    // Why a job failed, for the words that tell it.
    enum class Cause {
        Other,
        InUse,        // another program (another workstation's windows) has base1.mdb open
        CannotWrite,  // this user may not write a folder or file the job writes:
                      // the description names it and whom to ask
    };
    bool ok = true;
    int code = 0;
    QString description;
    Cause cause = Cause::Other;
};

// "01" (Sunday), "02" (Monday) ... "07" (Saturday).
QString weekdayCode(const QDate &date);

// "bk" + branch code + "d" + weekday + ".bck", e.g. "bk012d03.bck" for branch
// 012 on a Tuesday. The branch code must be three digits; an empty (or blank)
// one, before the branch's first import, gives "bkd03.bck". Any other code is
// refused: an empty result.
QString backupFileName(const QString &branchCode, const QDate &date);

// Runs the job. Catches every failure of the database layer and of the file
// operations and gives it back in the outcome; never shows anything. Nothing
// of the program may have base1.mdb open while it runs.
Outcome runBackup(const Request &request);

// The text of the message box after a failed job. Where another program has
// the file open (Cause::InUse), string 342, whose advice is about open
// windows, then in parentheses the error's number and description as every
// message words them ("Error 11: el archivo … está siendo usado por otro
// programa"), and the final period: after the parenthesis, or inside it where
// the words in it end their own sentence. Where this user may not write a
// folder or file (Cause::CannotWrite), "Error al intentar hacer backup."
// and the words of every refused write, which name it and whom to ask. Any
// other failure: "Error al intentar hacer backup." and the parenthesis as
// for 342. The number of an engine's error is its primary code, never an
// extended one.
QString failureMessage(const Outcome &outcome);

// "/a/b/BACKUP" -> "/a/b/": the folder of a path chosen in the dialog, with
// its trailing separator. The file name itself is not used.
QString folderOf(const QString &chosenPath);

} // namespace backup

// What the backup asks of the window it is started from (the main window).
class BackupHost
{
public:
    virtual ~BackupHost() = default;
    // The window's public text cadenafile: the destination folder with its
    // trailing separator, kept until the next backup. (Accessors, so that the
    // window can keep a member named cadenafile itself.)
    virtual QString getCadenafile() const = 0;
    virtual void setCadenafile(const QString &folder) = 0;
    // Lets go of every result set and data control the window holds on
    // base1.mdb (its grid's data control); Module1::baseDatos is closed by
    // iniciaBackup right after.
    virtual void cierraDatos() = 0;
    // Opens Module1::baseDatos again on base1.mdb (shared, current password)
    // and refreshes the window's data. Throws db::Error as db::Database::open
    // does.
    virtual void activa() = 0;
};

// The backup start. Counts the backup as an open window from the moment the
// dialog shows (Module1::ventanasAbiertas + 1; the progress window's unload,
// or a cancelled dialog, takes it off), asks for the destination (title 312,
// filter 313 "(*.bck)", the program folder, proposed name 314), and on a
// chosen path sets cadenafile, closes the connections and shows fbac
// modally. Once the job has run and fbac has gone, the connection is
// reopened exactly once (host.activa(), through reabrePendiente(): the main
// window's activation as fbac goes, or this), whether the job succeeded or
// failed, and then message 316, or the failure's (failureMessage(), told as
// every refused write is: ui::tellRefusedWrite()), tells how it went, over the main
// window. Returns when all that is done. A cancelled dialog
// changes nothing.
void iniciaBackup(BackupHost &host);

namespace backup {
// Serves a pending reopening request (Module1::reabrirBase, which the
// progress window sets when it loads): clears it and calls host.activa().
// Nothing when there is none, so whoever comes first (this, or the main
// window's own activation, which serves the request through this same
// function) reopens the connection, and only once. While the job waits to run
// it does nothing: the job needs the file to itself; the reopen comes after.
//
// While another program has the file to itself (another workstation's backup
// that won it over this one's) the reopening waits for it, the windows
// painting and the user's clicks dropped, trying again every moment, and
// tells the wait as every wait for another workstation is told (db::
// reportWait(): the wait notice names the other workstation and counts the
// seconds waited, the questions' time left out); after
// each ordinary wait (db::waitLimits()) the user is asked whether to end the
// program (preguntaBaseOcupada(), Enter and Esc answering "No"): "No" waits
// on, the same again, until the file opens; "Sí" ends the program the way
// "&Salir de la Aplicación" does (aplicacion::saleDelPrograma: every window
// asked and unloaded, the database closed) and returns false. A busy file
// never ends the program without the user's word. Should a window keep the
// program running, the reopening waits on. True when the connection is open
// again or there was nothing to reopen. Any other failure of host.activa()
// goes on to the caller.
bool reabrePendiente(BackupHost &host);

// The question after each ordinary wait of the reopening.
QString preguntaBaseOcupada();
} // namespace backup
