#pragma once
// What the shell does for every other window: shows the main window again
// when a window closes, minimises it while the import or the export runs and
// shows it again after them, ends the program ("&Salir de la Aplicación"),
// and runs the quick search. The shell implements Servicios and registers it
// at start, so no window includes the shell.
//
// Without registered services (nothing registered yet) each call does
// nothing and the quick search gives no choice.
#include "program/busqueda_rapida.h"

#include <optional>

namespace ui { class Form; }

namespace aplicacion {

class Servicios
{
public:
    virtual ~Servicios() = default;
    // Shows the main window, loading it when it is not loaded, restored to
    // its normal size when minimised.
    virtual void muestraPrincipal() = 0;
    // Minimises the loaded main window (nothing when none is loaded).
    virtual void minimizaPrincipal() = 0;
    // Shows the loaded main window again, restored (nothing when none is
    // loaded: it is not loaded for this).
    virtual void restauraPrincipal() = 0;
    // Closes the database and ends the program, every window unloaded, once
    // each window that holds typing agreed (ui::queryCloseAll): after a "No"
    // the program goes on as it was.
    virtual void saleDelPrograma() = 0;
    // The quick search (busqueda_rapida::elige).
    virtual std::optional<busqueda_rapida::Eleccion> buscaRapida(const busqueda_rapida::Pedido &pedido) = 0;
};

// Registers the services (nullptr: none); returns the previous ones. The
// shell registers its own once at start.
Servicios *registra(Servicios *servicios);
// The registered services, or nullptr.
Servicios *servicios();

// The services' actions, each nothing without registered services.
void muestraPrincipal();
void minimizaPrincipal();
void restauraPrincipal();
void saleDelPrograma();
// "&Salir de la Aplicación" of a window that goes first: each window that
// holds typing is asked (ui::queryCloseAll; a "No" ends nothing and closes
// nothing), then `ventana` is unloaded and the program ended.
void saleDelProgramaDesde(ui::Form &ventana);

// Ends the event loop with `codigo`, queued: an end asked for while a window
// loads, before the loop runs, still ends it as soon as the loop starts. What
// the windows that end the program do unless a test puts its stand-in there.
void terminaPrograma(int codigo);

} // namespace aplicacion
