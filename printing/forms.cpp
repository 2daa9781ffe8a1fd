/*
 * Connects the printing dialog and the reports to the rest of the program. registerForms() hands
 * over a maker for the dialog, the procedure that shows it and one print procedure for each report
 * kind it names. A later request goes to muestraDialogo(), which gives it to the dialog and shows
 * the dialog modally. Each report lambda just forwards the run's Impresion to its report unit.
 */
#include "printing/forms.h"

#include "platform/ui/form.h"
#include "printing/fimpr.h"
#include "printing/fimpr_despacho.h"
#include "printing/reporte_alumnos.h"
#include "printing/reporte_asistencia.h"
#include "printing/reporte_certificados.h"
#include "printing/reporte_cursos.h"
#include "printing/reporte_ficha.h"
#include "printing/reporte_interesados.h"
#include "printing/reporte_listado.h"
#include "program/informe.h"

namespace printing {

namespace {

// The dialog shown for a request: loaded by name, so that a window standing
// in for it (a test's) is shown the same way; the program's own is handed
// the request first.
void muestraDialogo(const informe::Pedido &pedido)
{
    ui::Form *dialogo = ui::formByName(QStringLiteral("fimpr"));
    if (!dialogo)
        return;
    if (auto *impresion = qobject_cast<fimpr *>(dialogo))
        impresion->pide(pedido);
    dialogo->showModal();
}

} // namespace

void registerForms()
{
    using informe::Tipo;
    ui::registerFormMaker(QStringLiteral("fimpr"), [] { return ui::form<fimpr>(); });
    informe::registra(muestraDialogo);
    // The lambda selects the overload taking just an Impresion. The bare function name would not
    // do, because std::function cannot choose among overloads.
    fimpr_despacho::registra(Tipo::AsistenciaParcial, [](Impresion &impresion) { imprimeAsistenciaParcial(impresion); });
    fimpr_despacho::registra(Tipo::AsistenciaCompleta, [](Impresion &impresion) { imprimeAsistenciaCompleta(impresion); });
    fimpr_despacho::registra(Tipo::Cursos, [](Impresion &impresion) { imprimeCursos(impresion); });
    fimpr_despacho::registra(Tipo::Interesados, [](Impresion &impresion) { imprimeInteresados(impresion); });
    fimpr_despacho::registra(Tipo::Alumnos, [](Impresion &impresion) { imprimeAlumnos(impresion); });
    fimpr_despacho::registra(Tipo::Ficha, [](Impresion &impresion) { imprimeFicha(impresion); });
    fimpr_despacho::registra(Tipo::Listado, [](Impresion &impresion) { imprimeListado(impresion); });
    fimpr_despacho::registra(Tipo::CobranzasDuplicado, [](Impresion &impresion) { imprimeCobranzasDuplicado(impresion); });
    fimpr_despacho::registra(Tipo::Certificados, [](Impresion &impresion) { imprimeCertificados(impresion); });
}

} // namespace printing
