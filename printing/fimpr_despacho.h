#pragma once
// What the printing dialog does apart from its widgets: the caption title of
// each report, the printer it preselects, and the table from report kind to
// the procedure that prints the report. No widgets here.
//
// The report kinds are informe::Tipo, whose values are the report codes of
// Module1::tipoImpresion: 1 and 2 the attendance sheets, 3 the course list,
// 4 the prospects list, 5 the student list, 6 the student card, 7 the listing
// of the listings window, 8 its collections in duplicate, 18 the
// certificates. Each report unit registers its procedure here; a kind
// without one prints nothing.
#include "program/informe.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace printing { class Impresion; }

namespace fimpr_despacho {

// The title the dialog's caption starts with for a report (the branch name
// follows it); empty for 7, 8, 18 and every kind without a title, whose
// caption stays empty.
QString titulo(informe::Tipo tipo);

// The entry to preselect among the printers listed: the one named `elegida`
// (the printer chosen last in the dialog), else the one named `enUso` (the
// printer in use); -1 when neither is listed.
int preseleccion(const QStringList &nombres, const QString &elegida, const QString &enUso);

// The report procedures by kind. A procedure takes the window it reads from
// the run's request (printing::Impresion::fuente()).
using Reporte = std::function<void(printing::Impresion &)>;
void registra(informe::Tipo tipo, Reporte reporte);
// The procedure of a kind; nullptr when the kind has none.
const Reporte *reporte(informe::Tipo tipo);

} // namespace fimpr_despacho
