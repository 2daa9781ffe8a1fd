#pragma once
// The main window's button panel as data: which buttons a user level may use,
// which window each button opens and which grid column it hands over. No
// widgets here.
#include <QString>
#include <optional>

namespace finicio_panel {

constexpr int kBotones = 14;   // command1(0) .. command1(13)

// Whether command1(boton) is enabled for `nivel`: levels 1 and 2 use every
// button; any other level only 7, 8, 9, 10, 11 and 13. The exit button is
// enabled for every level.
bool habilitado(int nivel, int boton);

// What a button does before it shows its window.
struct Boton
{
    const char *ventana;                   // the window it opens by name
    std::optional<int> columnaSeleccion;   // grid column copied into seleccion
    std::optional<int> columnaCurso;       // grid column copied into cursoSeleccionado
};
// The table of the fourteen buttons (0 backup: no window of its own).
const Boton &boton(int indice);

} // namespace finicio_panel
