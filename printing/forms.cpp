#include "printing/forms.h"

#include "platform/ui/form.h"
#include "printing/fimpr.h"
#include "printing/fimpr_despacho.h"
#include "printing/reporte_certificados.h"
#include "printing/reporte_cursos.h"
#include "printing/reporte_ficha.h"

namespace printing {

void registerForms()
{
    ui::registerFormMaker(QStringLiteral("fimpr"), [] { return ui::form<fimpr>(); });
    fimpr_despacho::registra(3, [](Impresion &impresion) { imprimeCursos(impresion); });
    fimpr_despacho::registra(6, [](Impresion &impresion) { imprimeFicha(impresion); });
    fimpr_despacho::registra(18, [](Impresion &impresion) { imprimeCertificados(impresion); });
}

} // namespace printing
