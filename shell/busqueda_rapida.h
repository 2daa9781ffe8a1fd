#pragma once
// The quick search as another window calls it: one call hands the dialog
// (fBusqRapida) its query, title and mode, shows it modally and gives back
// the row the user chose.
//
// The program-wide state stays as the dialog's callers have always left it:
// fBusqRapida::titulo, sql and parametros hold the request, Module1::
// modoBusqueda its mode (the caller puts it back where it must), and
// Module1::busqCodigo, busqDescripcion and busqNombre the dialog's results.
#include "shell/fBusqRapida_filtro.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace busqueda_rapida {

struct Pedido
{
    fBusqRapida_filtro::Modo modo = fBusqRapida_filtro::Modo::Alumnos;
    QString titulo;            // kept by the dialog, not shown
    QString sql;               // a fixed query of the program: code, description (, names); no order
    QVariantList parametros;   // the values of sql's "?" marks, in order
};

struct Eleccion
{
    QString codigo;        // the code as a number in text form, not zero-filled, trimmed
    QString descripcion;   // the row's description as stored
    QString nombre;        // students: surname and names; otherwise an earlier search's
};

// Shows the quick search for `pedido` and returns the choice: nullopt when
// Module1::busqCodigo is blank afterwards (the user cancelled). Closing the
// dialog from its title bar leaves the results of an earlier search, which
// come back as the choice, as they always have for the callers.
std::optional<Eleccion> elige(const Pedido &pedido);

} // namespace busqueda_rapida
