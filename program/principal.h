#pragma once
// What the other windows read of the main window: the text colour the user
// chose for the grids, whether its course-state filter is on "A-Abierto", and
// the course instance of its grid's current row. The main window implements
// Ventana; the shell registers, at start, where the loaded one is found, so
// the windows that read it never include the main window.
//
// Without a main window loaded (a window opened on its own, as in a test)
// ventana() is nullptr and colorListado() gives blue, the choice at every
// start.
#include <QColor>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace principal {

// The course instance of the current row that "Trae Curso" takes: its course
// number (column 0) and course code (column 1) as numbers, none where the
// cell holds none; and the two cells' texts as the grid shows them, which
// Module1::seleccion and cursoSeleccionado take.
struct CursoActual
{
    std::optional<qint32> nrocur;
    std::optional<qint32> codcur;
    QString textoNumero;
    QString textoCodigo;
};

class Ventana
{
public:
    virtual ~Ventana() = default;
    // The grids' text colour by the list-colour option: blue, dark blue or
    // black.
    virtual QColor colorElegido() const = 0;
    // Whether the course-state filter is on its entry 1, "A-Abierto".
    virtual bool filtroEstadoAbierto() const = 0;
    // The current row's course number and code, read as "Trae Curso" reads
    // them: the grid's current column is set to 0, then to 1 (where it
    // stays). None without a current row.
    virtual std::optional<CursoActual> tomaCursoActual() = 0;
};

// Where the loaded main window is found: nullptr while none is loaded.
using Fuente = std::function<Ventana *()>;
// Sets the source (an empty one: never a main window); returns the previous
// one. The shell sets it once at start.
Fuente registra(Fuente fuente);

// The loaded main window, or nullptr.
Ventana *ventana();

// The grids' text colour: the main window's choice, blue without it.
QColor colorListado();

} // namespace principal
