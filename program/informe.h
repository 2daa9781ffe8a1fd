#pragma once
// A report asked of the printing dialog. The window that wants one calls
// Module1::hayImpresora() and then pide() with the report's kind and itself
// as the report's source (each report reads its window through an interface
// the window implements: printing::FuenteCursos for the main window ...):
//
//     if (!Module1::hayImpresora())
//         return;
//     informe::pide(informe::Tipo::Cursos, *this);
//
// pide() sets Module1::tipoImpresion to the kind's code, as the program has
// always handed the dialog its report, and shows the dialog modally with the
// request; the report reads the window it was handed, which stays open
// beneath. The printing subsystem registers the dialog at start, so no window
// includes it.
#include <functional>

namespace informe {

// The reports; each value is the report's code (Module1::tipoImpresion).
enum class Tipo {
    Ninguno = 0,
    AsistenciaParcial = 1,    // the partial attendance sheet (class-day window)
    AsistenciaCompleta = 2,   // the complete attendance list (class-day window)
    Cursos = 3,               // the course list (main window)
    Interesados = 4,          // the prospects list (availability listing)
    Alumnos = 5,              // the student list (student-list window)
    Ficha = 6,                // the student card (a student code, no window)
    Listado = 7,              // the listing of the listings window
    CobranzasDuplicado = 8,   // its collections in duplicate
    Certificados = 18,        // the certificates (certificate list)
};

// What a window that asks for a report hands it: the report reads it through
// its own interface, derived from this one.
class Fuente
{
public:
    virtual ~Fuente() = default;
};

struct Pedido
{
    Tipo tipo = Tipo::Ninguno;
    const Fuente *fuente = nullptr;   // the window the report reads; none for the card
    long alumno = 0;                  // the student of the card
};

// Where requests go: the printing dialog, which shows itself modally for the
// request and returns when it has closed. Registering an empty one leaves
// none; returns the previous one.
using Dialogo = std::function<void(const Pedido &pedido)>;
Dialogo registra(Dialogo dialogo);

// Sets Module1::tipoImpresion to the request's code and shows the printing
// dialog for it; nothing else when the program has no dialog.
void pide(const Pedido &pedido);
void pide(Tipo tipo, const Fuente &fuente);
// The student card of `codalu`.
void pideFicha(long codalu);

} // namespace informe
