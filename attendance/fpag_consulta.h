#pragma once
// The listings window's queries as data: the listing of collections, of
// attendance or of debts built from the filters the window holds, the sort
// texts of its header clicks, and the queries that fill its filter lists. No
// widgets here; every value from a list, a date box or the program state
// travels as a bound parameter.
//
// Collections. The payments of `pagos` joined with their student and course;
// a detailed listing (one row a payment) or a summary one (one row a student,
// course and payment code). The concept "Todos los pagos" lists every payment
// once: the payments other than workshops and ateliers (codes 50 and 51)
// within the course, course-code and student filters, and the workshop and
// atelier payments of every course (of the chosen student only in the
// detailed type). "50 - Talleres" and "51 - Atelieres" list the payments of
// that code of every course and student. Users of levels 2 and 3 list only
// the payments they entered or last changed, whatever the user list holds;
// a level-1 user narrows by the user chosen in the list. Users are compared
// without trailing spaces (`aux1` is padded to 10 characters).
//
// Dates. The payments and class days of a period are read through their
// date's index, also when one of its ends is left open (the from date alone,
// as the window opens): the open end is closed by a bound that every stored
// date passes. Without either date the whole history is read.
//
// Attendance. The class days of `basasi` (never the enrolment rows of
// 01/01/1900) with their student, detailed (one row a class day) or summary
// (days present per student and course instance); concept and user play no
// part. The summary sums the class days per course instance and student
// before it looks the student up.
//
// Debts. The rows of this connection's work table `temp.deudas` (which the
// debts computation creates) with the student's name, in the debts order;
// the filters act when the table is computed, not here.
#include <QDate>
#include <QString>
#include <QVariantList>
#include <optional>

namespace fpag_consulta {

enum class Modo { Cobranzas, Asistencia, Deudas };

// The concept list's choice.
enum class Concepto {
    Todos,      // "Todos los pagos"
    Codigo,     // one payment code (99 ... 71)
    Talleres,   // "50 - Talleres"
    Atelieres,  // "51 - Atelieres"
    Cuotas,     // "1 a 48 - Nro. de cuota"
};

struct Filtros
{
    Modo modo = Modo::Cobranzas;
    bool detallado = false;          // "Detallado"; otherwise "Resumido"
    long nroCurso = 0;               // 0: every course instance
    long codCurso = 0;               // 0: every course code
    long alumno = 0;                 // 0: every student
    Concepto concepto = Concepto::Todos;
    int codigoConcepto = 0;          // the payment code of Concepto::Codigo
    QString usuario;                 // the user chosen in the list; empty: none or "Todos"
    std::optional<QDate> desde;      // no limit when empty
    std::optional<QDate> hasta;
    int nivelUsuario = 1;            // the logged-in user's level
    QString usuarioActual;           // the logged-in user's name (padding ignored)
};

struct Consulta
{
    QString sql;
    QVariantList parametros;
};

// The sort text of the name order, the one every filter choice and mode
// change returns to.
QString ordenNombre();
// The debts order after every emptying of `deudas`.
QString ordenDeudasInicial();

// The listing of the filters' mode and type, ended by `orden` (the
// collections and attendance sort text) or, in the debts mode, by
// `ordenDeudas`.
Consulta consultaListado(const Filtros &filtros, const QString &orden, const QString &ordenDeudas);

// The listings that can be long (the debts, the detailed attendance) are
// read by the grid as it shows them, by a key: the listing as
// consultaGrilla() gives it then has the same columns followed by the key
// column claveListado() (the row's rowid), which the grid does not show.
bool leidoPorClave(const Filtros &filtros);
QString claveListado();
// The listing as the grid reads it: consultaListado() with the key column
// last when leidoPorClave(), else the same.
Consulta consultaGrilla(const Filtros &filtros, const QString &orden, const QString &ordenDeudas);

// What the detailed attendance listing in the name order is made of, read
// in the order of the attendance rows' index (the order in which the listing
// itself finds them, which its sort by name keeps among equal names):
// - its class days: rowid (the key), codalu and asiste, before the join
//   with the student;
Consulta consultaDiasAsistencia(const Filtros &filtros);
// - the name of each student of those days, as the listing makes it, for
//   `alumnos` student codes bound: codalu, nom.
QString consultaNombres(int alumnos);

// The sort text a click on header `columna` chooses for the listing of
// `modo` and type; nullopt when the click keeps the order as it is (debts
// columns 9 and 10, a column the listing lacks). An empty text means no order.
std::optional<QString> ordenPorColumna(Modo modo, bool detallado, int columna);

// The concept of a concept-list entry: its position in the list of 16 entries.
Concepto conceptoDePosicion(int posicion, int *codigo);

// ---- the filter lists

// Every course master by description: codcur, descri.
Consulta consultaCodigosCurso();
// The course instances of a course code (0: of every code) by description
// and number: nrocur, descri.
Consulta consultaNumerosCurso(long codCurso);
// The students for the student list: codalu, apellido, nombres (and with a
// course code only, also the course number), by surname and names.
Consulta consultaAlumnos(long nroCurso, long codCurso);
// The users to choose from: usuario, by name; no version marker, no "QX".
Consulta consultaUsuarios();
// The quick search of students from the student list: every student, or
// those enrolled in the course instance `nroCurso` when it is not 0.
Consulta busquedaAlumnos(long nroCurso);

// ---- the document search

// The number typed in the document box, the whole text read (a pasted one
// too): nullopt when it is blank, 0 or no whole number.
std::optional<qint64> leeDocumento(const QString &texto);
// The first student, in the table's stored order, of a document number:
// codalu, nrodocumento, obs1.
Consulta alumnoPorDocumento(qint64 documento);
// The student of a code: codalu, nrodocumento, obs1.
Consulta alumnoPorCodigo(qint64 codalu);

// Entries of the lists.
QString entradaCodigo(long codcur, const QString &descri);    // "012-PEINADO"
QString entradaNumero(long nrocur, const QString &descri);    // "00345-PEINADO"
QString entradaAlumno(long codalu, const QString &apellido, const QString &nombres);  // "000123-PEREZ ANA"

} // namespace fpag_consulta
