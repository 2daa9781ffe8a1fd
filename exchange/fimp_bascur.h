#pragma once
// The course-instance reader of the import: BASCUR.TXT, one course instance
// a line of 3825 positions, merged into bascur by nrocur, and the class
// calendar clases rebuilt from the 160 class slots of the lines.
//
// - A line whose course number (1-6) is no whole number is passed over: it
//   counts as read and nothing else.
// - The branch rule: the instance belongs to the branch when codfil (13-15)
//   is the branch's code; another branch's instance is a bad record.
// - A new number is inserted, a stored one wholly overwritten (all but
//   nrocur), whatever the row held.
// - Class slot k (1-160) starts at 236 + 22 (k - 1): its date written day
//   first; a slot whose date is no calendar date adds nothing, and a date the
//   course already has from an earlier slot (or line) adds nothing either.
// - A bad record (message 508) stores nothing: neither its bascur row nor
//   its class rows.
//
// The whole file is read and checked first, its bad records told while no
// transaction is open; then one write transaction empties clases and writes
// the good records and their class rows. A file that cannot be read leaves
// the calendar as it was.
#include "exchange/lectura.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QVariant>

#include "platform/fs/cp1252.h"

#include <array>
#include <optional>

namespace db { class Database; }

namespace fimp_bascur {

inline constexpr int kLargoLinea = 3825;
// Its records: that long, the course instance in positions 1-6.
const cp1252::RecordLayout &diseno();
inline constexpr int kClases = 160;

// Where class slot `k` (1-based) begins.
constexpr int inicioClase(int k)
{
    return 236 + 22 * (k - 1);
}

// One class row of clases (without nrocur). Held compactly (a first import
// stages hundreds of thousands): its numbers and date read, its texts kept
// as the slot's bytes and cut when the row is written.
struct Clase
{
    QDate feccla;
    quint8 aula = 0;
    quint8 cancla = 0;
    quint8 largo = 0;               // bytes of the slot within the line
    std::array<char, 22> slot{};

    QString diasem() const;   // upper case, not trimmed
    QString hordes() const;   // as cut
    QString horhas() const;   // as cut
};

// The class of slot `k`, or none when the slot's date is no calendar date
// (or its eight characters are not all within the line).
std::optional<Clase> clase(const lectura::Linea &linea, int k);

// One line read.
struct Curso
{
    qint32 nrocur = 0;
    QVariantList valores;   // the 15 columns of columnas(), in their order
    QList<Clase> clases;    // the line's class rows, first date first
};

// The columns cargaBascur sets (all but nrocur), in the order of the layout.
const QStringList &columnas();

// Reads a line whose key reads. Throws lectura::RegistroMalo for a bad
// record (another branch, a field that fails).
Curso lee(const lectura::Linea &linea, int nroFilial);

// Reads and checks `archivo` (BASCUR.TXT read by diseno()), telling its bad
// records, and stages its good course instances.
QList<Curso> prepara(const lectura::Archivo &archivo, int nroFilial, lectura::Cuentas &cuentas,
                     const lectura::AvisoRegistroMalo &registroMalo);

// The apply step of bascur and clases: the calendar emptied, each course
// instance inserted or overwritten by nrocur and its classes added. Even a
// file without a good record empties the calendar.
void aplica(db::Database &base, const QList<Curso> &cursos, lectura::Cuentas &cuentas, QList<int> &tardios);

// Merges `contenido` (the bytes of BASCUR.TXT) into bascur and rebuilds
// clases; adds to `cuentas`; `registroMalo` is told of every bad record.
void importa(db::Database &base, const QByteArray &contenido, int nroFilial,
             lectura::Cuentas &cuentas, const lectura::AvisoRegistroMalo &registroMalo);

} // namespace fimp_bascur
