#pragma once
// The program's windows by name: each subsystem folder tells the window
// registry how to make the windows that another window opens by name, from
// one function of its own (students::registerForms() ...). registerAllForms()
// calls every one of them; a new window is added to its own folder's list.
namespace shell {
// The shell's windows: finicio, fseg, fBusqRapida; the loaded finicio as the
// main window the other windows read (principal::registra); and what the
// other windows ask of the shell - the main window shown, minimised and
// restored, the end of the program, the quick search (aplicacion::registra).
void registerForms();

// Every subsystem's windows: what the program and the tests call at start.
void registerAllForms();

// Shows the main window again, restored when minimised: what a secondary
// window does when it closes (aplicacion::muestraPrincipal). Does nothing
// while the program has no main window.
void muestraPrincipal();

// Closes the database and ends the program, every window unloaded: what
// "&Salir de la Aplicación" does in any window (aplicacion::saleDelPrograma).
void saleDelPrograma();
}
