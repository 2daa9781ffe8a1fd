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

namespace printing {

void registerForms()
{
    ui::registerFormMaker(QStringLiteral("fimpr"), [] { return ui::form<fimpr>(); });
    fimpr_despacho::registra(1, [](Impresion &impresion) { imprimeAsistenciaParcial(impresion); });
    fimpr_despacho::registra(2, [](Impresion &impresion) { imprimeAsistenciaCompleta(impresion); });
    fimpr_despacho::registra(3, [](Impresion &impresion) { imprimeCursos(impresion); });
    fimpr_despacho::registra(4, [](Impresion &impresion) { imprimeInteresados(impresion); });
    fimpr_despacho::registra(5, [](Impresion &impresion) { imprimeAlumnos(impresion); });
    fimpr_despacho::registra(6, [](Impresion &impresion) { imprimeFicha(impresion); });
    fimpr_despacho::registra(7, [](Impresion &impresion) { imprimeListado(impresion); });
    fimpr_despacho::registra(8, [](Impresion &impresion) { imprimeCobranzasDuplicado(impresion); });
    fimpr_despacho::registra(18, [](Impresion &impresion) { imprimeCertificados(impresion); });
}

} // namespace printing
