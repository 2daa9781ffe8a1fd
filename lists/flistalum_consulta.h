#pragma once
// The student list's query: its twenty filter conditions as values, the
// student query built from them with bound parameters, the header orders and
// the reading of the filter date boxes. No widgets here.
//
// The query lists eight columns in a fixed order that the printed list and
// the selection export read by position: 0 codalu, 1 apellido, 2 nombres,
// 3 obs1, 4 telefono, 5 fechanacimiento, 6 estado, 7 email. It reads maealu
// (ma) alone while no course-related filter is set; a course code, a course
// number, a situation, a start or end date or a teacher joins the enrolment
// rows (basasi ba, feccla 01/01/1900) and the course instances (bascur bc).
// Only a situation or a start or end date groups the rows (each student
// once); a course code, course number or teacher alone lists a student once
// per matching enrolment.
#include <QChar>
#include <QList>
#include <QString>
#include <QVariantList>

#include <array>
#include <optional>

namespace flistalum_consulta {

// The situation list (Combo1(12)): the student's status in the course.
enum class Situacion { Todos, Cursando, Abandono, Finalizo };

// One condition per list or date box; an empty value is no condition.
struct Filtros
{
    std::optional<int> codigo;          // Combo1(0): bc.codcur
    QList<int> codigosExtra;            // the extra course lists chosen, left to right
    std::optional<qint64> nrocur;       // Combo1(1): ba.nrocur
    std::optional<QChar> estado;        // Combo1(10): 'A' or 'I'
    std::optional<QChar> sexo;          // Combo1(11): 'M' or 'F'
    std::optional<QString> localidad;   // Combo1(3), as stored
    std::optional<QString> barrio;      // Combo1(2), as stored
    std::array<std::optional<QString>, 6> codest;   // Combo1(4)..(9): codest1..codest6
    std::optional<QString> cumpleDesde; // MaskEdBox1(1): "mmdd"
    std::optional<QString> cumpleHasta; // MaskEdBox1(0): "mmdd"
    std::optional<QString> iniDesde;    // MaskEdBox1(2): "yymmdd"
    std::optional<QString> iniHasta;    // MaskEdBox1(3)
    std::optional<QString> finDesde;    // MaskEdBox1(4)
    std::optional<QString> finHasta;    // MaskEdBox1(5)
    Situacion situacion = Situacion::Todos;
    std::optional<int> profesor;        // Combo1(19): bc.codpro

    bool hayFechasCurso() const { return iniDesde || iniHasta || finDesde || finHasta; }
};

// A query text (fixed skeleton) with the values of its "?" marks, in order.
struct Consulta
{
    QString sql;
    QVariantList parametros;
    // What follows "from maealu ma": the joined tables, the conditions and
    // the grouping (the extended export reuses it).
    QString desde;
    bool agrupa = false;   // the rows are grouped: each student once
};

// The student query of the list, without an order.
Consulta consultaAlumnos(const Filtros &filtros);

// The clause a click on header `columna` (0-7) appends to the list's query:
// ascending or descending on that column, then the surname or the names
// (ascending) for the text columns. Empty for any other column.
QString ordenPorColumna(int columna, bool descendente);

// The extended export's query: the listed students with their address and
// contact data (codalu, apellido, nombres, codposp, callep, nrop, pisop,
// dptop, localidad, email, telefono) under the list's conditions, each
// student once when the list groups its rows.
Consulta consultaAmpliada(const Consulta &lista);

// The all-enrolments export's query: every enrolment row whose course
// instance and catalogue course exist, with its student where one exists,
// in student order: codalu (of maealu), apellido, nombres, codcur, descri,
// nrocur, ini, fin, telefono, email.
Consulta consultaTodos();

// ---- the filter boxes' texts

// A birthday box "dd/mm" read as the day of `anio` ("29/02" is no date in a
// year that is not a leap year): "mmdd", or none when it is no date.
std::optional<QString> leeCumple(const QString &texto, int anio);
// A start or end box "dd/mm/yy" read with the program's two-digit-year rule:
// "yymmdd" as typed, or none when it is no date.
std::optional<QString> leeFechaCorta(const QString &texto);

// The code at the start of an entry ("012-PEINADO" -> 12): its first `ancho`
// characters as a number; none when they are not one.
std::optional<qint64> codigoDeEntrada(const QString &entrada, int ancho);

} // namespace flistalum_consulta
