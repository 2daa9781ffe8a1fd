#pragma once
// What the three read-only browsers (course instances, course master,
// teachers) share of their logic, without widgets: how a pending selection is
// read, and how a stored value is written into a detail box.
//
// The detail boxes show values as stored: numbers plainly (no zero-fill, no
// fixed decimals, the locale's decimal separator), two-decimal amounts where a
// browser asks for them, dates day first, coded letters as their texts. A Null
// shows as an empty box; so does a coded value outside its list (a box that
// kept the previous row's text would describe the wrong record).
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace visor_datos {

// The texts of a detail: (index of the text1 box, text), in the order the
// boxes are filled.
using Detalle = std::vector<std::pair<int, QString>>;

// A coded list: (stored letter, string number of its text).
using Codigos = std::vector<std::pair<QString, int>>;

// The pending selection read as a long (32-bit) or a 16-bit integer: a whole
// number, blanks around it allowed. Anything else, or a number outside the
// range, is no selection (nullopt).
std::optional<qint32> leeSeleccionLarga(const QString &seleccion);
std::optional<qint16> leeSeleccionCorta(const QString &seleccion);

// A text field as stored; Null gives "".
QString texto(const QVariant &valor);
// A number shown plainly: 1500 as "1500", 1500.5 as "1500,5" (the locale's
// decimal separator); Null gives "".
QString numero(const QVariant &valor);
// A number with two decimals ("0.00"): 1500 as "1500,00"; Null gives "".
QString importe(const QVariant &valor);
// A stored date day first ("dd/mm/yyyy"); Null, an empty text or no date give "".
QString fecha(const QVariant &valor);
// The text of the letter stored in `valor`, compared exactly; "" for Null and
// for a letter outside the list.
QString codificado(const QVariant &valor, const Codigos &codigos);

// The coded lists the browsers share.
const Codigos &estadosActivo();   // A "Activo", I "Inactivo"
const Codigos &tiposDeCurso();    // S "Incorporación Permanente", N "Peíodo determinado"

} // namespace visor_datos
