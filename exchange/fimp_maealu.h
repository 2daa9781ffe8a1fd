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
// The reader first reads the whole file, each line cut once into its
// record, and reports its bad records in line order (no transaction open
// meanwhile); then the apply step writes the good ones in the import's
// write transaction, reading the stored modification dates there once and
// deciding each record once on them (another workstation may have changed a
// student since the file was read); a record that turns out bad only then
// is reported after the commit. Whether a line whose whole-number fields
// fail is bad depends on the stored row, so for those lines alone (a sound
// file has none) the reading looks the stored row up before it tells.
#include "exchange/lectura.h"

#include <QByteArray>
#include "platform/fs/cp1252.h"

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
// Its records: that long, the student code in positions 1-6.
const cp1252::RecordLayout &diseno();

// The 55 fields cargaMaealu sets, in the order of the layout (all but codalu).
const QStringList &columnasCarga();

// One line read: the key, the branch codes, the numbers and the dates,
// each converted once, and the line itself, a view of the file's bytes,
// whose texts are cut once, when its row is written (so a file of tens of
// thousands of students is held in memory once, not once more as values).
struct Alumno
{
    qint32 codalu = 0;
    qint32 filori = 0;
    qint32 filact = 0;
    // Whether every whole-number field of the line holds a number of its
    // range: only then can the line be inserted or make a full update, and
    // only then do the four below hold the line's numbers.
    bool cargable = false;
    qint32 tipodocumento = 0;
    qint32 nrodocumento = 0;
    qint32 clave1 = 0;
    qint32 clave2 = 0;
    QVariant nacimiento;   // 271-278: the date, or Null
    QVariant alta;         // 279-286: the date, or Null
    QDate modificacion;    // 287-294; null when no valid date
    // The fechamodificacion an insertion or a full update stores: the line's
    // modification date, else its registration date, else Null.
    QDate modificacionCargada;
    lectura::Linea linea;
};

// Reads one line (with the branch's code): the key and the branch rule
// throw lectura::RegistroMalo when they fail. The record keeps a view of the
// line's bytes, which must outlive it.
Alumno lee(const lectura::Linea &linea, int nroFilial);

// cargaMaealu: the values of columnasCarga() for a line that can be stored
// (Alumno::cargable), in their order, appended to `valores`: the texts cut
// from the line, the numbers and dates as lee() read them.
void carga(const Alumno &alumno, QVariantList &valores);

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

// The good lines of MAEALU.TXT staged for the writes: their records, each
// with its number in the file, and the file's bytes they are views of (the
// reading's content, shared, not copied).
struct Lote
{
    struct Leido
    {
        int numero = 0;
        Alumno alumno;
    };
    QByteArray contenido;
    QList<Leido> leidos;
};

// Reads and checks `archivo` (MAEALU.TXT read by diseno()), telling its bad
// records, and stages the good ones.
Lote prepara(db::Database &base, const lectura::Archivo &archivo, int nroFilial, lectura::Cuentas &cuentas,
             const lectura::AvisoRegistroMalo &registroMalo);

// The apply step of maealu: each staged line decided once on what the table
// holds inside the write transaction, then inserted, overwritten, partly
// updated or left; one that turns out bad is added to `tardios`.
void aplica(db::Database &base, const Lote &lote, lectura::Cuentas &cuentas, QList<int> &tardios);

// Merges `contenido` (the bytes of MAEALU.TXT) into maealu; adds to
// `cuentas`; `registroMalo` is told of every bad record by its number.
void importa(db::Database &base, const QByteArray &contenido, int nroFilial,
             lectura::Cuentas &cuentas, const lectura::AvisoRegistroMalo &registroMalo);

} // namespace fimp_maealu
