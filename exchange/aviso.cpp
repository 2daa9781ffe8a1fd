/*
 * Puts an Aviso on the screen through the common message box.
 */
#include "exchange/aviso.h"

namespace aviso {

void muestra(const Aviso &aviso)
{
    ui::msgBox(aviso.texto, ui::Buttons::Ok, aviso.icono, aviso.titulo);
}

} // namespace aviso
