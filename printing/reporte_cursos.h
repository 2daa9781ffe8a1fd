#pragma once
// Report 3, the course list: the course instances the main window lists, in
// its order and under its filters, on the portrait list frame (43 rows a
// page, no footer rule), with the count of courses listed as the footer.
#include "program/informe.h"

#include <QString>
#include <QVariant>

namespace printing {

class Impresion;

// What the course list reads of the window that asks for it (the main
// window): its listed rows, read by column position - 0 nrocur, 1 codcur,
// 2 descri, 3 estado, 4 fecini, 5 fecfin, 6 horario, 7 codpro, 8 nombre -
// and the text of its course filter.
class FuenteCursos : public informe::Fuente
{
public:
    virtual ~FuenteCursos() = default;
    virtual int cantidadFilas() const = 0;
    virtual QVariant valorCurso(int fila, int columna) const = 0;
    virtual QString textoFiltroCurso() const = 0;
};

// Prints the list of `fuente` on the printer chosen in `impresion`; without
// rows it shows string 473 and prints nothing.
void imprimeCursos(Impresion &impresion, const FuenteCursos &fuente);

// The report as the printing dialog runs it: the source is the window the
// report was asked for with (the main window); without one nothing is
// printed.
void imprimeCursos(Impresion &impresion);

} // namespace printing
