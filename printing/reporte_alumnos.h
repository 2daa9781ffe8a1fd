#pragma once
// Report 5, the student list: the students the student-list window lists, in
// its order, one line each (code, surname and names, phone, birth date,
// e-mail, first remark, a state other than "A"), on the portrait list frame,
// with the window's count line as the footer.
#include "program/informe.h"

#include <QString>
#include <QVariant>

namespace printing {

class Impresion;

// What the student list reads of the student-list window: its rows by column
// position - 0 codalu, 1 apellido, 2 nombres, 3 obs1, 4 telefono,
// 5 fechanacimiento, 6 estado, 7 email - the text of its course-code filter
// and the caption of its count label.
class FuenteAlumnos : public informe::Fuente
{
public:
    virtual ~FuenteAlumnos() = default;
    virtual int cantidadAlumnos() const = 0;
    virtual QVariant valorAlumno(int fila, int columna) const = 0;
    virtual QString textoFiltroAlumnos() const = 0;
    virtual QString textoTotalAlumnos() const = 0;
};

void imprimeAlumnos(Impresion &impresion, const FuenteAlumnos &fuente);
// As the printing dialog runs it: the source is the window the report was
// asked for with (the student-list window).
void imprimeAlumnos(Impresion &impresion);

} // namespace printing
