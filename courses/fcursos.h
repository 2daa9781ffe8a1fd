#pragma once
// The course-instance browser: the branch's course instances (bascur with the
// description and type of their master course) in a read-only grid, and the
// details of the current one: type, teacher, remarks, quotas, reservation
// deadline, dates, students at the start and at the end, schedule, classes
// and value. On the browser frame (courses/visor.h).
//
// The main window opens it from "Cursos (de la fi&lial)" and from a double
// click on its grid, with the course number of its current row in
// Module1::seleccion: the browser opens on that course instance (the
// selection read as a long integer) and clears it.
#include "courses/visor.h"

class fcursos : public courses::Visor
{
    Q_OBJECT
public:
    fcursos();

protected:
    QString consultaInicial() const override;
    std::optional<QString> consultaOrdenada(int columna) const override;
    void aplicaSeleccion() override;
    visor_datos::Detalle detalle(const db::TableRecordset &tabla) override;

private:
    // The browser's table, grid columns and detail boxes.
    static Definicion definicion();
};
