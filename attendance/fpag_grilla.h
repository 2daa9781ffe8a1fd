#pragma once
// The listings window's grid layouts and totals as data: the columns of each
// listing (caption, width in twips, alignment, format, visibility) and the
// texts of the count and totals labels, which the printed listings print as
// they stand. No widgets here.
#include "attendance/fpag_consulta.h"

#include <QList>
#include <QString>
#include <Qt>

namespace fpag_grilla {

struct Columna
{
    QString titulo;
    int ancho = 0;                                // twips
    Qt::Alignment alineacion;                     // empty: general (texts left, numbers right)
    QString formato;                              // empty: none
    bool visible = true;
};

// The layout of the listing of `modo` and type. `todosLosCursos`: the
// course-number list is on its first entry (or none), which shows the course
// column of the attendance listings.
QList<Columna> disposicion(fpag_consulta::Modo modo, bool detallado, bool todosLosCursos);

// The labels Label1(5), (6), (8), (9), (22) and (25) after a listing.
struct Totales
{
    QString registros;   // Label1(5)
    QString l6;          // Label1(6)
    QString total;       // Label1(8)
    QString promedio;    // Label1(9)
    QString bonif;       // Label1(22)
    QString cobrado;     // Label1(25)
};

// A payment of the collections listing: its amount and payment code.
struct Pago
{
    double importe = 0;
    int codpag = 0;
};
// Collections: the total, the average per row, the bonuses (the bonus codes
// of codigos_pago, which are part of the total; shown with their sign
// inverted) and what was collected; all empty without rows.
Totales totalesCobranzas(const QList<Pago> &pagos);
// Attendance: the presences (or days present per row in the summary) as a
// whole number, the average as a share ("0%", detailed) or a mean ("0.00",
// summary); the bonus labels empty.
Totales totalesAsistencia(const QList<double> &valores, bool detallado);

// A number as "0.00" with the system's decimal separator.
QString dosDecimales(double valor);

} // namespace fpag_grilla
