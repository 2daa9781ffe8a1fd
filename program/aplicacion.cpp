#include "program/aplicacion.h"

#include <utility>

namespace aplicacion {

namespace {
Servicios *&registrados()
{
    static Servicios *actuales = nullptr;
    return actuales;
}
} // namespace

Servicios *registra(Servicios *servicios)
{
    return std::exchange(registrados(), servicios);
}

Servicios *servicios()
{
    return registrados();
}

void muestraPrincipal()
{
    if (Servicios *s = servicios())
        s->muestraPrincipal();
}

void minimizaPrincipal()
{
    if (Servicios *s = servicios())
        s->minimizaPrincipal();
}

void restauraPrincipal()
{
    if (Servicios *s = servicios())
        s->restauraPrincipal();
}

void saleDelPrograma()
{
    if (Servicios *s = servicios())
        s->saleDelPrograma();
}

} // namespace aplicacion
