#pragma once
// One report run from the printing dialog: the printers the dialog listed and
// the position of the entry the user chose, from which a report takes its
// printer; the request the dialog was shown for, from which a report takes
// the window it reads; and the end of the document with its failure shown to
// the user.
#include "platform/print/canvas.h"
#include "platform/print/printers.h"
#include "program/informe.h"

#include <memory>

namespace ui { class Form; }

namespace printing {

class Impresion
{
public:
    // `indice`: the position of the chosen entry in the dialog's list, which
    // is the printer's position in impresoras.names(). `dialogo` is the
    // printing dialog (null when a report runs without it, as in tests);
    // `pedido` the request it was shown for.
    Impresion(print::Printers &impresoras, int indice, ui::Form *dialogo = nullptr,
              const informe::Pedido &pedido = {});

    print::Printers &impresoras() { return impresoras_; }
    int indice() const { return indice_; }
    ui::Form *dialogo() const { return dialogo_; }
    const informe::Pedido &pedido() const { return pedido_; }
    // The window the report was asked for with, as the report's own kind of
    // source; null when the request handed none, or another kind.
    template <class F>
    const F *fuente() const
    {
        return dynamic_cast<const F *>(pedido_.fuente);
    }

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
    informe::Pedido pedido_;
};

} // namespace printing
