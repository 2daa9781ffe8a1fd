/*
 * Carries one print run from the chosen list entry to the finished document. A report calls
 * eligeImpresora() first, draws on the canvas it returns and passes that canvas to
 * terminaDocumento(). Both report a failure to the user themselves, so callers just stop.
 */
#include "printing/impresion.h"

#include "platform/ui/dialogs.h"
#include "program/Module1.h"

namespace printing {

Impresion::Impresion(print::Printers &impresoras, int indice, ui::Form *dialogo, const informe::Pedido &pedido)
    : impresoras_(impresoras), indice_(indice), dialogo_(dialogo), pedido_(pedido)
{
}

std::unique_ptr<print::PageCanvas> Impresion::eligeImpresora()
{
    // value() gives an empty name for an index outside the list, so that case ends in the same
    // message as a failed open.
    const QString nombre = impresoras_.names().value(indice_);
    std::unique_ptr<print::PageCanvas> canvas;
    if (!nombre.isEmpty())
        canvas = impresoras_.open(nombre);
    if (!canvas) {
        ui::msgBox(QStringLiteral("La impresora elegida ya no está disponible. No se imprimió nada."),
                   ui::Buttons::Ok, ui::Icon::Warning);
        return nullptr;
    }
    // Set after the open has succeeded, so a failed choice leaves the previous printer in use.
    Module1::impresoraEnUso = nombre;
    return canvas;
}

bool Impresion::terminaDocumento(print::PageCanvas &canvas)
{
    if (canvas.endDoc())
        return true;
    ui::msgBox(QStringLiteral("No se pudo imprimir en la impresora \"%1\".\n%2")
                   .arg(canvas.printerName(), canvas.errorString()),
               ui::Buttons::Ok, ui::Icon::Critical);
    return false;
}

} // namespace printing
