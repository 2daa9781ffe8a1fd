/*
 * Passes a search to the registered services and turns the dialog's texts into a choice.
 */
#include "program/busqueda_rapida.h"

#include "program/aplicacion.h"

namespace busqueda_rapida {

std::optional<Eleccion> elige(const Pedido &pedido)
{
    if (aplicacion::Servicios *s = aplicacion::servicios())
        return s->buscaRapida(pedido);
    return std::nullopt;
}

std::optional<Eleccion> eleccionDe(const QString &codigo, const QString &descripcion, const QString &nombre)
{
    const QString recortado = codigo.trimmed();
    if (recortado.isEmpty())
        return std::nullopt;
    Eleccion eleccion{std::nullopt, descripcion, nombre};
    bool numero = false;
    const qint64 n = recortado.toLongLong(&numero);
    // A text such as "12a" fails the conversion and still gives a choice, but one without a code.
    if (numero)
        eleccion.codigo = n;
    return eleccion;
}

} // namespace busqueda_rapida
