#pragma once
// One report run from the printing dialog: the printers the dialog listed and
// the position of the entry the user chose, from which a report takes its
// printer, and the end of the document with its failure shown to the user.
#include "platform/print/canvas.h"
#include "platform/print/printers.h"

#include <memory>

namespace ui { class Form; }

namespace printing {

class Impresion
{
public:
    // `indice`: the position of the chosen entry in the dialog's list, which
    // is the printer's position in impresoras.names(). `dialogo` is the
    // printing dialog (null when a report runs without it, as in tests).
    Impresion(print::Printers &impresoras, int indice, ui::Form *dialogo = nullptr);

    print::Printers &impresoras() { return impresoras_; }
    int indice() const { return indice_; }
    ui::Form *dialogo() const { return dialogo_; }

    // A canvas on the chosen printer, which becomes the printer in use
    // (Module1::impresoraEnUso) for every later print. Null, after a message,
    // when that printer cannot be opened any more.
    std::unique_ptr<print::PageCanvas> eligeImpresora();

    // Ends the document and sends it to the printer. When the printer refuses
    // it, a message names the printer and the reason, and the result is false.
    bool terminaDocumento(print::PageCanvas &canvas);

private:
    print::Printers &impresoras_;
    int indice_;
    ui::Form *dialogo_;
};

} // namespace printing
