#pragma once
// The main window's course list: its filter conditions as values, the query
// built from them with bound parameters, the orders of the column headers and
// the reading of the filter boxes' texts. No widgets here.
//
// The list joins bascur (bc) with maecur (mc) and maepro (mp): a course
// instance whose course or teacher is missing from those tables is not
// listed. Its nine columns are a contract with other windows (the printed
// course list reads them by position): 0 nrocur, 1 codcur, 2 descri,
// 3 estado, 4 fecini, 5 fecfin, 6 horario, 7 codpro, 8 nombre.
#include <QChar>
#include <QDate>
#include <QString>
#include <QVariantList>
#include <optional>

namespace finicio_consulta {

// One condition per filter box; an empty value is no condition.
struct Filtros
{
    std::optional<int> codigo;      // Combo1(0): bc.codcur
    std::optional<QChar> estado;    // Combo1(1): bc.estado
    std::optional<int> profesor;    // Combo1(5): bc.codpro
    // Date bounds: the course instance passes when its date is within the
    // bound or when it has no date at all.
    std::optional<QDate> iniDesde;  // Combo1(2): fecini >= date
    std::optional<QDate> iniHasta;  // Combo1(3): fecini <= date
    std::optional<QDate> finDesde;  // Combo1(6): fecfin >= date
    std::optional<QDate> finHasta;  // Combo1(7): fecfin <= date
};

// A query text (fixed skeleton) with the values of its "?" marks, in order.
struct Consulta
{
    QString sql;
    QVariantList parametros;
};

// The order of the list when the window loads.
QString ordenInicial();   // "order by descri, nrocur"
// The order that a click on header `columna` (0-8) gives; the load's order
// for any other number.
QString ordenPorColumna(int columna);

// The list with its conditions and its order (one of the texts above).
Consulta consultaCursos(const Filtros &filtros, const QString &orden);
// The same conditions for the quick search: course number and description,
// without an order of its own.
Consulta consultaBusqueda(const Filtros &filtros);

// ---- the filter boxes' texts

// The code at the start of a course or teacher entry ("007-PEINADO" -> 7):
// its first three characters as a number; none when they are not one.
std::optional<int> codigoDeEntrada(const QString &entrada);

// The state letters of the state list's entries 1-5 (entry 0 is "all").
QChar estadoDeEntrada(int indice);   // 'A', 'T', 'C', 'R', 'N'; null for any other

// What a date box holds.
struct LecturaFecha
{
    bool valida = true;          // false: a text that is no date
    std::optional<QDate> fecha;  // none: no bound (" TODAS" or blank)
};
// Reads a date box's text: " TODAS" or blank is no bound; a date typed day
// first (d/m/yyyy, d/m/yy; "/", "-" or "." between the parts) is that day, a
// day and a month alone (d/m) that day of the current year; a month and a
// four-digit year ("03/2024", the lists' entries) is the first day of that
// month; anything else is no date.
LecturaFecha leeFecha(const QString &texto, const QString &todas);

// The twelve month entries of a date list for `anio`: "01/2026" ... "12/2026".
QStringList mesesDelAnio(int anio);

} // namespace finicio_consulta
