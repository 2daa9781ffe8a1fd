#pragma once
// The shell's answer to the quick search the other windows ask for
// (busqueda_rapida::elige, program/busqueda_rapida.h): it hands the dialog
// (fBusqRapida) the request, shows it modally and reads the choice from the
// results the dialog leaves in Module1.
//
// fBusqRapida::titulo, sql and parametros hold the request and
// Module1::modoBusqueda its mode, as the dialog's callers have always left
// them.
#include "program/busqueda_rapida.h"

#include <optional>

namespace busqueda_rapida {

// Shows the dialog for `pedido` and returns the choice (eleccionDe() of the
// dialog's results).
std::optional<Eleccion> muestraDialogo(const Pedido &pedido);

} // namespace busqueda_rapida
