#pragma once
// The course-master browser: the course catalogue (maecur) in a read-only
// grid, and the details of the current master course: code, state, type,
// descriptions, classes, weekly frequency, hours, remarks, level, quotas and
// what the student receives at the end. On the browser frame
// (courses/visor.h).
//
// The main window opens it from "&Cursos (gral.)" with the course code of its
// current row in Module1::seleccion: the browser opens on that master course
// (the selection read as a 16-bit integer; a value that is no such number,
// such as a course number above 32767 that the main window stores when it is
// activated again, stays pending and moves nothing) and clears it.
#include "courses/visor.h"

class fmaecur : public courses::Visor
{
    Q_OBJECT
public:
    fmaecur();

protected:
    QString consultaInicial() const override;
    std::optional<QString> consultaOrdenada(int columna) const override;
    void aplicaSeleccion() override;
    visor_datos::Detalle detalle(const db::TableRecordset &tabla) override;

private:
    // The browser's table, grid columns and detail boxes.
    static Definicion definicion();
};
