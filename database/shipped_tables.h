#pragma once
// The tables that arrive inside a newly shipped base1.mdb, in their shipped
// layout. No start-up step creates them; the import, the entry windows and
// the migration rely on this layout:
//
// - columns stand in the order given here, since the migration copies every
//   table column by column by position;
// - declared types are the program's own (db::FieldType); Text columns take
//   the empty string as well as Null;
// - every numeric column defaults to 0 (several writers leave numeric
//   columns out of a new row and the readers expect 0); Date and Text columns
//   have no default;
// - the index "PrimaryKey" is the unique index on the table's key, in key
//   order, and key columns are required; other named indexes are listed at
//   their table.
//
// The users table is shipped as "usuarios"; the start-up renames it
// "usuarios_1" at the first start.
#include "platform/db/schema.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace datamodel {

// Name of the users table in a shipped file, and the name the start-up gives it.
inline constexpr const char *kUsuarios = "usuarios";
inline constexpr const char *kUsuarios1 = "usuarios_1";
// Name of the prospects table.
inline const QString kIntcur = QStringLiteral("intcur");

// Makes `columns` the key of `def`: required, and the unique index
// "PrimaryKey" on them in this order. A key column missing from the table is
// a fault of the program (std::logic_error).
void setKey(db::TableDef &def, const QStringList &columns);

db::TableDef maecur();          // course catalogue, 18 columns; "descri" index
db::TableDef bascur();          // course instances of the branch, 16 columns
db::TableDef clases();          // class calendar, 7 columns
db::TableDef maepro();          // teachers, 17 columns; "nombre" index
db::TableDef maeact();          // activities master, 12 columns
db::TableDef procur();          // teacher and course pairs, 3 columns
db::TableDef maealu();          // students, 56 columns
db::TableDef basasi();          // enrolments and attendance, 8 columns
db::TableDef tanumero();        // numbering counters, 3 columns
// Title and branch record, 3 columns, no key and no index. Readers take the
// first row, the one with the lowest rowid; the table must stay a rowid table.
db::TableDef tatitulomaefil();
// Users, 4 columns; index "usu" on the name (not unique: user management
// keeps names unique, and the migration may bring a second copy of a shipped
// account). No "PrimaryKey". `name` is kUsuarios or kUsuarios1.
db::TableDef usuarios(const QString &name = QString::fromLatin1(kUsuarios));
db::TableDef intcur();          // prospects, 41 shipped columns

// The twelve shipped tables in the order above, the users table as "usuarios".
QList<db::TableDef> shippedTables();

// The 24 availability columns of intcur (shift 1 of each day and period), in
// column order: lma, lme, lt, ln, mama, ... sn.
QStringList intcurSlotColumns();

} // namespace datamodel
