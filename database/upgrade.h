#pragma once
// The version-2.0.0 upgrade of the working database: from the layout in which
// the payments lived in the attendance rows of basasi (cuopag, imppag) to the
// 2.0.0 layout with
//
// - the payments table pagos, filled with the old payments,
// - the class-day window's work table Tabla1 and its stored queries (views)
//   Consulta1, Consulta5 and Consulta6,
// - maecur.tipo, and basasi.ini and basasi.fin, made anew as the last columns
//   (empty), the enrolment rows' ini/fin then filled from their course
//   instance's dates,
// - the version marker row of usuarios_1 ("ZUL001") moved from 1001 to 1200.
//
// The start-up runs it after the schema steps when the marker is missing (it
// adds it with 1001 first) or holds 1001. Every piece is dropped and made
// again, and the sources it reads (cuopag/imppag of basasi, the dates of
// bascur) are never changed, so running it again gives the same result.
// The index step's indexes that name basasi.ini or basasi.fin are dropped
// before those columns are made anew (a column an index names cannot be
// dropped); the index step, which the start-up runs after the upgrade, makes
// them again.
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "program/installation.h"

#include <QDate>
#include <QString>

namespace datamodel {

// The version marker (installation::kVersionMarker) holds in its contrasena
// the layout version of the database.
inline constexpr int kVersionBefore200 = 1001;   // the upgrade is pending
inline constexpr int kVersion200 = 1200;         // the upgrade has been applied

// pagos as the upgrade makes it: fechahora, curso (a 32-bit integer: course
// numbers go above 32767), alu, descrip, codpag, importe, aux1, aux2; key
// (fechahora, curso, alu), indexes PrimaryKey, curso, alu, codpag.
db::TableDef pagos();
// Tabla1: nro, mest ("mm/yyyy"), cursot, impi; no key and no index.
db::TableDef tabla1();

// Drops the stored queries Consulta1, Consulta2, Consulta3, Consulta5 and
// Consulta6 (each passed over when it is missing or cannot be dropped) and
// creates Consulta1, Consulta5 and Consulta6 anew. Consulta1 takes changes of
// asiste (written into its basasi row) and refuses changes of its other
// columns. Runs in one transaction (a savepoint inside the caller's).
void recreateStoredQueries(db::Database &database);

// The database work of the upgrade, without messages, in one transaction:
// everything, the marker's move to 1200 included, or nothing. `today` decides
// which course instances have ended (fecfin on or before it).
// When the marker already holds another value than 1001 by the time the
// transaction has begun (another workstation upgraded the file meanwhile),
// nothing is changed. Throws db::Error on a failure (also when the marker row
// is missing), after rolling everything back: the marker stays at 1001.
void upgradeTo200(db::Database &database, const QDate &today);

// The notice the start-up shows before it calls actualizaVersion2(): an
// information box with the title upgradeNoticeTitle() ("Atención").
QString upgradeNoticeTitle();
QString upgradeNoticeText();

// How actualizaVersion2() ended, when it did not throw.
enum class UpgradeResult {
    Done,          // upgraded (or found upgraded by another workstation meanwhile)
    FileMissing,   // base1.mdb is not in the program folder: nothing was changed
};

struct UpgradeOutcome
{
    UpgradeResult result = UpgradeResult::Done;
};

// The message box text after the upgrade: the closing message when it is done,
// "not found in the program folder" when base1.mdb is missing (the start-up
// then ends the program without another message).
QString upgradeMessage(const UpgradeOutcome &outcome);

// The upgrade as the start-up runs it, after it has shown the notice: the
// test that base1.mdb is in the program folder (settings::programFolder()),
// then upgradeTo200(). Shows nothing. Returns FileMissing, with nothing
// changed, when base1.mdb is missing; throws db::Error when the upgrade fails
// (everything rolled back, marker at 1001, so the next start runs it again):
// the caller shows that error with its number and ends the program. No
// transaction is open on return.
UpgradeOutcome actualizaVersion2(db::Database &database, const QDate &today = QDate::currentDate());

} // namespace datamodel
