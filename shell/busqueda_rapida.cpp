#include "shell/busqueda_rapida.h"

#include "program/Module1.h"
#include "shell/fBusqRapida.h"

namespace busqueda_rapida {

std::optional<Eleccion> muestraDialogo(const Pedido &pedido)
{
    fBusqRapida::titulo = pedido.titulo;
    fBusqRapida::sql = pedido.sql;
    fBusqRapida::parametros = pedido.parametros;
    Module1::modoBusqueda = static_cast<int>(pedido.modo);
    // Shown through the window layer's modal seam, so a test script drives it.
    ui::form<fBusqRapida>()->showModal();
    return eleccionDe(Module1::busqCodigo, Module1::busqDescripcion, Module1::busqNombre);
}

} // namespace busqueda_rapida
