#pragma once
// The student reader of the import: MAEALU.TXT, one student a line of 684
// positions in the order of the fields of maealu, merged into maealu.
//
// For each record:
// - the branch rule: the student concerns the branch when filori (231-233)
//   or filact (234-236) is the branch's code; otherwise, or when either is
//   not a whole number, the record is bad (nothing stored);
// - a new code is inserted with every field of the line;
// - a stored student is wholly overwritten (all but codalu) when the line's
//   modification date (287-294) is later than the stored one; when it is the
//   same day or earlier, or the stored one is Null, only codest4 and obs2
//   take the line's values; when the line's date is no date, the row is left
//   untouched and the record counts as updated.
// An insertion or a full update needs every whole-number field of the line;
// one that is blank, not a number or out of range makes the record bad.
//
// The reader first reads the whole file and reports its bad records in line
// order (no transaction open meanwhile), then writes the good ones in one
// short write transaction, deciding each again inside it (another
// workstation may have changed a student in between); a record that turns
// out bad only then is reported after the commit.
#include "exchange/lectura.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace db { class Database; }

namespace fimp_maealu {

// Length of a full line.
inline constexpr int kLargoLinea = 684;

// The 55 fields cargaMaealu sets, in the order of the layout (all but codalu).
const QStringList &columnasCarga();

// One line read: what every decision needs.
struct Alumno
{
    qint32 codalu = 0;
    // Whether every whole-number field of the line holds a number of its
    // range: only then can the line be inserted or make a full update.
    bool cargable = false;
    QDate modificacion;   // 287-294; null when no valid date
    // The fechamodificacion an insertion or a full update stores: the line's
    // modification date, else its registration date (279-286), else Null.
    QDate modificacionCargada;
};

// Reads one line (with the branch's code): the key and the branch rule
// throw lectura::RegistroMalo when they fail.
Alumno lee(const lectura::Linea &linea, int nroFilial);

// cargaMaealu: the values of columnasCarga() from the line, in their order,
// appended to `valores`. A whole-number field that fails throws
// lectura::RegistroMalo.
void carga(const lectura::Linea &linea, QVariantList &valores);
QVariantList carga(const lectura::Linea &linea);

// What a line does to the table.
enum class Accion {
    Alta,          // inserted
    Completa,      // every field overwritten (counts as updated)
    Parcial,       // codest4 and obs2 only (counts nothing)
    Intacto,       // no valid modification date: untouched, counts as updated
    Malo,          // the fields an insertion or a full update needs fail
};
// `guardada`: none when the code is not in maealu; otherwise the stored
// fechamodificacion (a null QDate when Null).
Accion decide(const Alumno &alumno, const std::optional<QDate> &guardada);

// Reads and checks `contenido` (the bytes of MAEALU.TXT), telling its bad
// records, and gives its writes into maealu (lectura::Escritura).
lectura::Escritura prepara(db::Database &base, const QByteArray &contenido, int nroFilial,
                           lectura::Cuentas &cuentas, const lectura::AvisoRegistroMalo &registroMalo);

// Merges `contenido` (the bytes of MAEALU.TXT) into maealu; adds to
// `cuentas`; `registroMalo` is told of every bad record by its number.
void importa(db::Database &base, const QByteArray &contenido, int nroFilial,
             lectura::Cuentas &cuentas, const lectura::AvisoRegistroMalo &registroMalo);

} // namespace fimp_maealu
