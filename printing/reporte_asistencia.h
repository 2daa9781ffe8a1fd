#pragma once
// Reports 1 and 2, the attendance sheets of one class day of one course
// instance, as the class-day window shows its roll: the partial sheet
// (code, surname, names, and empty "Presente" and "Observaciones" cells to
// fill in by hand) and the complete list (with the presence of the day and
// each student's payments in the month of the class and in the whole course
// instance, and the day's counts and collections as the footer). Portrait
// list frame, 43 rows a page, each row ruled.
#include "program/informe.h"

#include <QString>
#include <QVariant>

namespace printing {

class Impresion;

// What the attendance sheets read of the class-day window.
class FuenteAsistencia : public informe::Fuente
{
public:
    virtual ~FuenteAsistencia() = default;
    // The roll, in its order, by column: 0 codalu, 1 apellido, 2 nombres,
    // 3 asiste. No rows before a course and date are shown.
    virtual int filasLista() const = 0;
    virtual QVariant valorLista(int fila, int columna) const = 0;
    // The student's payments in the course instance in the month of the
    // class date, and in the whole course instance; Null when none.
    virtual QVariant importeMes(qint64 codalu) const = 0;
    virtual QVariant importeCurso(qint64 codalu) const = 0;
    // The texts of the course and date lists.
    virtual QString textoCursoAsistencia() const = 0;
    virtual QString textoFechaAsistencia() const = 0;
    // The captions of the count and total labels: 0 students, 1 absent,
    // 2 present, 4 the course's collection, 5 the month's collection.
    virtual QString etiquetaAsistencia(int indice) const = 0;
};

void imprimeAsistenciaParcial(Impresion &impresion, const FuenteAsistencia &fuente);
void imprimeAsistenciaCompleta(Impresion &impresion, const FuenteAsistencia &fuente);
// As the printing dialog runs them: the source is the window the report was
// asked for with (the class-day window).
void imprimeAsistenciaParcial(Impresion &impresion);
void imprimeAsistenciaCompleta(Impresion &impresion);

} // namespace printing
