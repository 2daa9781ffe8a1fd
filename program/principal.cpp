/*
 * Asks the registered source for the main window on each call, keeping no window pointer here.
 */
#include "program/principal.h"

#include <utility>

namespace principal {

namespace {
Fuente &fuenteRegistrada()
{
    // Built on first use, whatever the order of static initialisation.
    static Fuente fuente;
    return fuente;
}
} // namespace

Fuente registra(Fuente fuente)
{
    return std::exchange(fuenteRegistrada(), std::move(fuente));
}

Ventana *ventana()
{
    const Fuente &fuente = fuenteRegistrada();
    return fuente ? fuente() : nullptr;
}

QColor colorListado()
{
    if (const Ventana *v = ventana())
        return v->colorElegido();
    return QColor(0, 0, 255);
}

} // namespace principal
