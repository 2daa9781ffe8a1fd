#pragma once
// The student list's query: its twenty filter conditions as values, the
// student query built from them with bound parameters, the header orders and
// the reading of the filter date boxes. No widgets here.
//
// The query lists eight columns in a fixed order that the printed list and
// the selection export read by position: 0 codalu, 1 apellido, 2 nombres,
// 3 obs1, 4 telefono, 5 fechanacimiento, 6 estado, 7 email. It takes one of
// three forms:
// - no course-related filter: maealu (ma) alone, in the table's order;
// - a situation or a start or end date: each student once, in code order,
//   the students with an enrolment row (basasi ba, feccla 01/01/1900) of an
//   existing course instance (bascur bc) that meets the enrolment conditions;
// - a course code, a course number or a teacher alone: a student once per
//   matching enrolment, in course instance and student code order.
// The enrolment rows are reached from the course instances (a course code,
// teacher or number picks those through an index).
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace db { class Database; }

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

// The form of the query (see above).
enum class Forma { Alumnos, PorAlumno, PorInscripcion };

// A query text (fixed skeleton) with the values of its "?" marks, in order.
struct Consulta
{
    QString sql;   // the list, in its own order
    QVariantList parametros;
    // What follows the column list: the tables, the conditions (the extended
    // export and the header orders reuse it).
    QString desde;
    QString orden;       // the list's own order ("" for the table's order)
    // What a header order adds after its own keys, so that rows equal in
    // them keep the list's own order.
    QString desempate;
    Forma forma = Forma::Alumnos;
    // The codes the query lists, in its order, when they were read while it
    // was built (the grid need not read them again); empty otherwise.
    std::shared_ptr<const std::vector<QVariant>> codigos;
    // Where a row of the list is read by its code, when not from the query
    // itself: the students' columns alone, for a query whose engine's read
    // by code would read every enrolment again (empty otherwise).
    QString filasPorCodigo;

    // Each row is another student: the grid can read the rows by codalu.
    bool porCodigo() const { return forma != Forma::PorInscripcion; }
};

// The student query of the list, complete in itself.
Consulta consultaAlumnos(const Filtros &filtros);

// The same list as the window reads it: where each student comes once for
// an enrolment condition, the codes of the matching students are read first,
// each once and in order, so that reading the list's rows again and again by
// code does not read the enrolments again. Where no condition is on the
// student, those codes are the list: they come with it, its rows are read by
// code from the students alone (filasPorCodigo), and the query is
// consultaAlumnos()'s, complete in itself (conTablaDeCodigos() gives the
// list for a header order). Otherwise the codes are put into a temporary
// table of the connection of `db` (never the shared file) and the query
// reads that table; it holds only while no other list is built on the
// connection.
Consulta consultaLista(db::Database &db, const Filtros &filtros);

// The list `lista` of consultaLista() read through the table of its codes,
// for a header order (ordenada()): where its codes came with it, they are put
// into that table now, as for a list with a condition on the student (an
// order of the query complete in itself would read the enrolment rows again
// with every order, and with every screenful of it); `lista` itself
// otherwise.
Consulta conTablaDeCodigos(db::Database &db, const Consulta &lista);

// The clause a click on header `columna` (0-7) appends to the list's query:
// ascending or descending on that column, then the surname or the names
// (ascending) for the text columns. Empty for any other column.
QString ordenPorColumna(int columna, bool descendente);

// The list `lista` in the order of header `columna` (ordenPorColumna, then
// the list's own order for rows equal in those keys); empty for a column
// without an order.
QString ordenada(const Consulta &lista, int columna, bool descendente);

// The extended export's query: the listed students with their address and
// contact data (codalu, apellido, nombres, codposp, callep, nrop, pisop,
// dptop, localidad, email, telefono) under the list's conditions, in the
// list's own order, each student once when the list lists each once.
Consulta consultaAmpliada(const Consulta &lista);

// The all-enrolments export's query: every enrolment row whose course
// instance and catalogue course exist, with its student where one exists,
// in student order: codalu (of maealu), apellido, nombres, codcur, descri,
// nrocur, ini, fin, telefono, email.
Consulta consultaTodos();

// ---- the lists of stored values

// The columns of maealu whose distinct values fill the locality, quarter and
// statistical-code lists, in this order.
inline constexpr std::array<const char *, 8> kColumnasDistintas = {
    "localidad", "barriop", "codest1", "codest2", "codest3", "codest4", "codest5", "codest6"};

// For each column of kColumnasDistintas, read in one pass over maealu: the
// values that are not blank (trim() of them not empty), once for all values
// the database's text collation takes as equal, in that collation's order.
// Of equal values the one of the last row read stands for them. This is
// what "select c from maealu where trim(c) <> '' group by c order by c"
// gives for each column c.
std::array<QStringList, 8> valoresDistintos(db::Database &db);

// ---- the filter boxes' texts

// A birthday box "dd/mm" read as a day and a month, whatever the year
// ("29/02" is a birthday in every year): "mmdd", or none when no year has
// that day.
std::optional<QString> leeCumple(const QString &texto);
// A start or end box "dd/mm/yy" read with the program's two-digit-year rule:
// "yymmdd" as typed, or none when it is no date.
std::optional<QString> leeFechaCorta(const QString &texto);

} // namespace flistalum_consulta
