#include "program/informe.h"

#include "program/Module1.h"

#include <utility>

namespace informe {

namespace {
// Registered at start, when every window layer is in place.
Dialogo dialogoRegistrado;
} // namespace

Dialogo registra(Dialogo dialogo)
{
    return std::exchange(dialogoRegistrado, std::move(dialogo));
}

void pide(const Pedido &pedido)
{
    Module1::tipoImpresion = static_cast<int>(pedido.tipo);
    // A copy: the dialog may be registered anew while it runs (a test's).
    const Dialogo dialogo = dialogoRegistrado;
    if (dialogo)
        dialogo(pedido);
}

void pide(Tipo tipo, const Fuente &fuente)
{
    pide(Pedido{tipo, &fuente, 0});
}

void pideFicha(long codalu)
{
    pide(Pedido{Tipo::Ficha, nullptr, codalu});
}

} // namespace informe
