#pragma once
// The page frame of the list reports: what every list report does alike.
//
// A list report prints the rows of its source one after the other, page after
// page, under a common header: the frame of the page, the branch name, "Página
// n/M", the report's title (12 points underlined), its filter line and date
// item, its column headings between two rules. The body is "Arial" 8 points.
// Coordinates are millimetres from the top left corner of the page; a text is
// placed by its top left corner.
//
// The run of a list report (ejecutaLista), in this order:
//  1. a source without rows shows the report's message and prints nothing:
//     no printer is chosen, the printer in use stays as it was;
//  2. the page count from the number of rows and the rows a page;
//  3. the printer of the entry chosen in the printing dialog, set up for A4,
//     "Arial" 8 points, the report's orientation;
//  4. the header of page 1; the row position (filaY) and the current y at 37;
//  5. each row: when the current y has reached the report's threshold a new
//     page starts with its header and filaY back at 37; filaY moves down by
//     the row pitch and the row is printed at it;
//  6. the footer, once, after the last row; the end of the document.
// The page-break test reads the canvas's current y, where the last row's last
// output left it: one text line below filaY after a text, the end of a rule
// after a rule. With rows every 5 mm from 42 and the threshold 255 a portrait
// page holds 43 rows.
//
// Numbers. A number printed on its own (a code, a count, without a format of
// its own) comes out after one blank, the place of its sign: numeroSolo(). A
// number joined into a text ("Página 3/7", "Cursos listados: 44") or printed
// through a format ("0000") has no blank.
#include "platform/print/canvas.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace printing {

class Impresion;

// The page count of the list reports: the rows divided by the rows a page,
// as text "00.00" (at least two digits before the separator, exactly two
// after it, rounded), and the pages that text gives: its integer part, one
// more when its decimals are not "00". 44 rows of 43 a page: "01.02", 2.
QString cocientePaginas(int filas, int filasPorPagina);
int totalPaginas(const QString &cociente);

// The number as a report prints it on its own: " 7", " 12345", "-3".
QString numeroSolo(qint64 numero);

// A value as a report prints it as text: nothing for a missing value.
QString textoDe(const QVariant &valor);

// Prints `texto` with its top left corner at (x, y).
void escribe(print::PageCanvas &canvas, double x, double y, const QString &texto);

// The dialog's variables that the list reports share while one of them runs.
struct Paginacion
{
    int totalPaginas = 0;        // M of "Página n/M"
    QString cocientePaginas;     // the text M was taken from
    int filaY = 0;               // y of the row (in the header: of the header line)
};

// The frame of a page and the places of the header's items.
struct Marco
{
    print::Orientation orientacion = print::Orientation::Portrait;
    double derecha = 198;    // x of the right side; the left side is at 10
    double abajo = 270;      // y of the bottom; the top is at 15
    double xPagina = 170;    // "Página n/M" at (xPagina, 18)
    double xTitulo = 85;     // the title at (xTitulo, 21)
    double xFecha = 170;     // the date item at (xFecha, 26)
    bool reglaPie = true;    // the rule above the footer at y 258
    double umbral = 255;     // a new page when the current y is at least this
};
// The portrait frame of the list reports (the course list has no footer rule).
Marco marcoVertical(bool reglaPie = true);
// The landscape frame of the prospects list.
Marco marcoApaisado();

// What a report puts in the header's places.
struct Encabezado
{
    QString titulo;    // 12 points underlined
    QString filtro;    // at (12, 26)
    QString fecha;     // the date item
};

// The upper part of the header, in the order printed: the top and the sides
// of the frame, the branch name at (12, 18), "Página n/M", the title, the
// filter line, the date item and the rule under the title band at y 30. The
// font is "Arial" 8 points, not underlined, afterwards.
void encabezadoSuperior(print::PageCanvas &canvas, const Marco &marco, const Encabezado &textos,
                        Paginacion &pag);
// The lower part: the rule under the headings at y 40, the footer rule at
// 258 when the frame has one, the bottom of the frame.
void encabezadoInferior(print::PageCanvas &canvas, const Marco &marco);
// The whole portrait header: the upper part, the column headings (each text
// at y 35 and its x) and the lower part.
struct Titulo
{
    double x;
    QString texto;
};
void encabezadoLista(print::PageCanvas &canvas, const Marco &marco, const Encabezado &textos,
                     const std::vector<Titulo> &columnas, Paginacion &pag);

// Today's date as the headers print it ("dd/mm/yyyy").
QString fechaDeHoy();

// One list report: its source's size and empty message, its frame and rows
// a page, and the procedures that print a page header, a row and the footer.
struct ReporteLista
{
    int filas = 0;                 // the rows of the source
    QString mensajeVacio;          // shown when there are none (empty: no message)
    Marco marco;
    int filasPorPagina = 43;
    int paso = 5;                  // filaY moves down this much before each row
    std::function<void(print::PageCanvas &, Paginacion &)> encabezado;
    // Prints row `fila` (0 first) at y pag.filaY.
    std::function<void(print::PageCanvas &, Paginacion &, int fila)> fila;
    std::function<void(print::PageCanvas &, Paginacion &)> pie;
};

// Runs the report as the frame says on the printer chosen in `impresion`.
// False when nothing was printed: an empty source (its message shown), no
// printer or a document the printer refused (a message says why).
bool ejecutaLista(Impresion &impresion, const ReporteLista &reporte);

// The two-copy variant: each page holds up to `filasPorPagina` rows twice, an
// upper and a lower copy. `encabezado` prints both headers of a page,
// `fila(canvas, fila, yArriba, yAbajo)` a row in both halves (the positions
// start at 37 and 175 on every page and move down by 5 before each row), and
// `totales` the totals of both halves: before every new page and after the
// last row. A new page starts only when one more row is due. The source's
// emptiness, the printer and the set-up are as in ejecutaLista.
struct ReporteDosCopias
{
    int filas = 0;
    QString mensajeVacio;
    int filasPorPagina = 15;
    std::function<void(print::PageCanvas &, Paginacion &)> encabezado;
    std::function<void(print::PageCanvas &, Paginacion &, int fila, int yArriba, int yAbajo)> fila;
    std::function<void(print::PageCanvas &, Paginacion &)> totales;
};
bool ejecutaDosCopias(Impresion &impresion, const ReporteDosCopias &reporte);

} // namespace printing
