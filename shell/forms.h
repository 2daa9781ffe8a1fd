#pragma once
// The program's windows by name: registerForms() tells the window registry how
// to make each window that another window opens by name. Every new window is
// added to the list in forms.cpp.
namespace shell {
void registerForms();

// Shows the main window again, restored when minimised: what a secondary
// window does when it closes. Does nothing while the program has no main window.
void muestraPrincipal();
}
