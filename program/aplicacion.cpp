/*
 * Forwards the windows' requests to the one registered Servicios object, which is not owned here:
 * whoever registers it must keep it alive or register another before destroying it.
 */
#include "program/aplicacion.h"

#include "platform/ui/form.h"

#include <QCoreApplication>

#include <utility>

namespace aplicacion {

namespace {

Servicios *serviciosRegistrados = nullptr;

// Runs `accion` of the registered services, when there are any.
void llamaServicio(void (Servicios::*accion)())
{
    if (serviciosRegistrados)
        (serviciosRegistrados->*accion)();
}

} // namespace

Servicios *registra(Servicios *servicios)
{
    return std::exchange(serviciosRegistrados, servicios);
}

Servicios *servicios()
{
    return serviciosRegistrados;
}

void muestraPrincipal() { llamaServicio(&Servicios::muestraPrincipal); }
void minimizaPrincipal() { llamaServicio(&Servicios::minimizaPrincipal); }
void restauraPrincipal() { llamaServicio(&Servicios::restauraPrincipal); }
void saleDelPrograma() { llamaServicio(&Servicios::saleDelPrograma); }

void saleDelProgramaDesde(ui::Form &ventana)
{
    // Asked before anything is unloaded, so a refusal leaves `ventana` open.
    if (!ui::queryCloseAll())
        return;
    ventana.unload();
    saleDelPrograma();
}

void terminaPrograma(int codigo)
{
    // Queued because QCoreApplication::exit() does nothing before the event loop runs.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [codigo] { QCoreApplication::exit(codigo); }, Qt::QueuedConnection);
}

} // namespace aplicacion
