#pragma once
// The query logic of the quick-search dialog, kept apart from the window so
// it can be tested without widgets.
//
// The caller's query is a fixed text of the program with its own bound
// values; the search text never goes into SQL text. The filter is a fixed
// condition on the mode's fixed column names whose patterns are bound values
// (LIKE ? ESCAPE '\', with '%', '_' and '\' of the typed text escaped), and it
// is appended after the caller's query together with its values.
#include "program/busqueda_rapida.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <Qt>

namespace fBusqRapida_filtro {

// The modes of Module1::modoBusqueda.
using Modo = busqueda_rapida::Modo;

// Any value other than 1 and 2 searches students.
Modo modoDe(int modoBusqueda);

// One column of the dialog's grid.
struct Columna
{
    QString campo;        // the table field shown (and searched) in the column
    QString formato;      // number format of the grid; empty for none
    QString titulo;       // header caption
    int ancho;            // twips; 0 hides the column
    Qt::Alignment alineacion;
};

// The three grid columns of a mode. Courses and certificates keep the
// students' third column, hidden.
QList<Columna> columnas(Modo modo);

// The escape character of the filter's patterns.
inline constexpr char16_t kEscape = u'\\';

// The typed text with '%', '_' and the escape character escaped, so that a
// pattern built from it matches those characters as they stand.
QString escapaPatron(const QString &texto);

// The text reads as a number (blanks around it allowed): then it is looked
// for as the beginning of the code as well.
bool esNumero(const QString &texto);

// The caller's query without an order clause of its own: the part before the
// first "order by" (lower case, as the program writes it).
QString sinOrden(const QString &sql);

// Whether the query carries a where clause ("where", "Where" or "WHERE").
bool tieneWhere(const QString &consulta);

// A condition with its bound values, in the order of its "?" marks.
struct Filtro
{
    QString clausula;
    QVariantList parametros;
};

// The filter for a search text: empty when the text is blank. With a where
// clause in the query the condition begins "and (", otherwise "where (". A
// number is looked for as the beginning of the code or inside the
// description; any other text inside the description, and for students
// inside the given names too. Students in a query with a where clause have
// their code and surname qualified with "maealu.", since the query may join
// tables with fields of the same names.
Filtro armaFiltro(Modo modo, const QString &texto, bool conWhere);

// The order clause of a header click on column `columna` (from 0), by the
// direction flag: 0 sorts ascending and sets it to 1, 1 descending and sets
// it to 0.
QString ordenPorEncabezado(int columna, int &bandera);

// The order clause the dialog starts with: by the description, ascending.
QString ordenInicial();

// A query with its bound values.
struct Consulta
{
    QString sql;
    QVariantList parametros;
};

// The base query, one space, the filter and the order clause; the caller's
// values first, then the filter's.
Consulta armaConsulta(const QString &base, const QVariantList &parametrosBase, const Filtro &filtro,
                      const QString &orden);

// A code as the callers read it: the number without zero filling and without
// decimals when it is whole (a code stored as a double, 123.0, gives "123").
QString codigoComoTexto(const QVariant &valor);

// Surname and given names, each trimmed, joined by one space.
QString nombreCompleto(const QVariant &apellido, const QVariant &nombres);

// What the user is told on accepting a row that another workstation deleted
// since the list was read (the grid shows it "(eliminado)").
QString avisoEliminado(Modo modo);

// What the user is told on accepting a row past the list's end: the list was
// counted longer than it turned out to be when read, another workstation
// having deleted or changed rows meanwhile.
QString avisoFueraDeLista(Modo modo);

} // namespace fBusqRapida_filtro
