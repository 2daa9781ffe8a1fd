#pragma once
// The schema steps that the start-up runs at every start, in this order, on
// the open working database, before the log-in:
//
//   actualizaDeudasYTurnos  the debts work table and the prospects' shift columns
//   creaTablasCertificados  the certificate catalogue and the printed-certificate log
//   importaCatalogo         the catalogue update file V009.ORV
//   (the version upgrade, when the file asks for it)
//   creaIndices             the indexes of the students' lists and of the history
//
// The indexes come after the upgrade: it rebuilds basasi without its columns
// ini and fin, which the attendance index names (and drops that index first).
//
// Each step brings the file up to date only where something is missing and
// changes nothing on a file that is up to date. Each runs in one write
// transaction (BEGIN IMMEDIATE) and makes its "is it missing?" tests inside
// it, so a start that stops half-way leaves the step undone rather than half
// done, and of two workstations starting at once the second waits and then
// finds the work done. Tables and columns are looked for by their exact
// names, letter case included. An engine failure is thrown as db::Error
// (nothing of the step stays); the caller ends the start. The index step is
// the exception: it makes each index in a transaction of its own and never
// throws (see creaIndices).
#include "platform/db/schema.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace db { class Database; }

namespace datamodel {

// --- Tables the steps make -----------------------------------------------------

// The debts work table in the layouts a file may hold: the earlier one (11
// columns, key DEUDAS_NROCUR), the rebuilt one (12 columns, key DEUDAS_NROCUR
// and DEUDAS_CODALU) and the final one (15 columns, the bonus columns last).
// The listings window empties and refills it; no column has a default.
enum class DeudasLayout { Earlier, Rebuilt, Final };
db::TableDef deudas(DeudasLayout layout = DeudasLayout::Final);

// The 48 shift columns of intcur (Text 1), in the order they are appended:
// each availability column followed by "2" and then "3" (lma2, lma3, lme2, ...
// sn3). "1" available in that shift, "0" not.
QStringList intcurShiftColumns();

// The certificate catalogue: CERT_COD (Double), CERT_TIPO (Text 1, "A" atelier,
// "T" workshop), CERT_DESCRI (Text 150); key CERT_COD, CERT_TIPO. Rows are
// inserted by position.
db::TableDef maecerti();
// The log of printed certificates, 7 columns; key CERTEMI_COD.
db::TableDef certiemitidos();

// --- The steps ---------------------------------------------------------------------

// Debts table and shift columns. In order: drops a table "deudas2" left by an
// interrupted rebuild of an older release; creates "deudas" in the earlier
// layout when there is none; when it has no DEUDAS_CODALU2, replaces it by an
// empty table in the rebuilt layout (no row is carried over: the table holds
// only work data); when it has no DEUDAS_PROMOCUOTAS, appends the three bonus
// columns (rows kept, the new columns Null); when intcur has no "lma2",
// appends the 48 shift columns, each set to '0' in every row present.
// Requires the table intcur.
void actualizaDeudasYTurnos(db::Database &database);

// Certificate tables. Creates certiemitidos when missing; creates maecerti
// when missing and fills it with the seed catalogue; then adds each
// championship atelier (155, then 156) that the catalogue lacks, each looked
// for on its own. An existing catalogue is never seeded again, even when empty.
void creaTablasCertificados(db::Database &database);

// Name of the catalogue update file in the program folder (found without
// regard to letter case; hidden files do not count).
inline constexpr const char *kCatalogueUpdateFile = "V009.ORV";

// The message for an update file that cannot be opened.
QString catalogueUpdateOpenFailedText();

// How importaCatalogo() ended, when it did not throw.
struct CatalogueImport
{
    bool found = false;    // the program folder held the update file
    bool opened = false;   // it opened with the database password and could be read
    int added = 0;         // catalogue rows added to maecerti
    int skipped = 0;       // rows of the file that could not be added
    // Not opened because the file itself cannot be used (empty, damaged, no
    // database of this program or under another key, db::fileProblem): the
    // file named, what is wrong with it and what to do. Empty otherwise.
    QString problem;
};

// The message box text for an outcome: catalogueUpdateOpenFailedText() when
// the file was there and did not open, followed on a line of its own by the
// outcome's problem when it has one; empty otherwise.
QString catalogueImportMessage(const CatalogueImport &outcome);

// Catalogue update file. When the program folder holds V009.ORV, opens it
// on a connection of its own with `password` (the current database
// password), rebuilds its text indexes in this program's order (see
// db::Database::reindex) and adds to maecerti every atelier ("A") and then
// every workshop ("T") of the file's maecerti whose code the branch lacks for that type, each
// type in ascending code, with its title trimmed of blanks; rows of other
// types are ignored and rows the branch has keep their own title. A row that
// cannot be added (no numeric code, an empty title or one longer than
// CERT_DESCRI, or refused by the database) is skipped and counted; the others
// are added. Then the file is deleted.
//
// When the file cannot be opened (another password, damaged, not a database,
// in use) nothing is added and the file stays for the next start; the
// outcome (found, not opened) gives the caller catalogueImportMessage() to
// show. Damage past the pages its open reads is the same: every page is
// checked before the file is reindexed, and the file cannot be used, nothing
// written into it, whatever the moment the engine finds the damage. The step
// itself shows nothing. Any other failure to rebuild or read the file (a
// UNIQUE index holding two values equal for this program) or of the merge
// itself is thrown (db::Error): nothing is added and the file stays as it
// was. The file is deleted only after the rows are committed; a failed
// deletion is thrown (files::FileError), and the next start finds nothing
// left to add. A file already gone at that point (another workstation
// merged it too) counts as deleted.
CatalogueImport importaCatalogo(db::Database &database, const QString &programFolder,
                                const QString &password);

// The indexes that keep the daily windows quick on a file with years of
// history (none is unique: an extra index changes nothing another program
// reads):
//  - the students' "apellido" (apellido, nombres, codalu) and "nombres"
//    (nombres, apellido, codalu), ordered by the program's text order, so
//    that a list sorted by surname and names, or by names and surname, is read
//    in index order instead of being sorted on every read, and a search over
//    code, surname and names reads the index alone;
//  - those of indicesHistoria: the enrolment and attendance rows by date and
//    by student (one student's attendance without reading the history), the
//    payments by student and course instance, the course instances by course
//    and by teacher.
//
// The start-up's index step makes each one the file lacks, and brings one
// that an earlier version of this program made with other columns to its
// present columns; an index of that name with any other columns is left as
// it is. A table the file does not hold (pagos before the version upgrade)
// is passed over: the next start makes its index.
//
// Each index is made in a write transaction of its own, so another
// workstation waits at most for one index, never for the whole step: between
// two indexes the step lets the workstations that wait to write have their
// turn first (db::Database::letWaitingWritersFirst, kEsperaIndicesMs at
// most) before it takes the file again. The step never stops the start: an
// index that cannot be made (the file busy, any error) is left for the next
// start and told in the outcome; once another workstation holds the file,
// the indexes after it are left too.
// Every wait of the step that follows the limits of db::WaitLimits, its
// writers' turn first of all, lasts kEsperaIndicesMs at most, even behind
// another workstation's import, whose write may last minutes: the start goes
// on without the indexes it could not make.
// `avance` is told before each index is made (its number from 1, and how
// many this start makes), so the start-up can say what it does; a start on a
// file with every index tells nothing and takes no write lock.
inline constexpr int kEsperaIndicesMs = 1000;
struct IndiceTabla
{
    QString tabla;
    db::Index indice;
    QList<QStringList> anteriores;   // the columns earlier versions gave it
};
QList<IndiceTabla> indicesHistoria();
// The students' indexes, by name.
QList<db::Index> indicesAlumnos();
// Every index of the step, the students' first.
QList<IndiceTabla> indicesDelPaso();

struct IndicesResultado
{
    int hechos = 0;            // indexes made at this start
    QStringList pendientes;    // "tabla.indice: why", left for the next start
                               // ("los que falten: why" when the file could
                               // not even be read)
};
using AvanceIndices = std::function<void(int cual, int cuantos)>;
IndicesResultado creaIndices(db::Database &database, const AvanceIndices &avance = {});

} // namespace datamodel
