#pragma once
// The teacher browser: the teachers (maepro) in a read-only grid, and the
// details of the current one: address, locality, postcode, province,
// telephones, e-mail, remarks, state, birth and hire dates, title and grade.
// On the browser frame (courses/visor.h).
//
// The main window opens it from "Pro&fesores" with the course number of its
// current row in Module1::seleccion: the browser goes to its first row, then
// to the teacher of that course instance (none when the course or its
// teacher is unknown), and clears the selection. A selection that is no
// number stays pending and moves nothing.
#include "courses/visor.h"

class fprof : public courses::Visor
{
    Q_OBJECT
public:
    fprof();

protected:
    QString consultaInicial() const override;
    std::optional<QString> consultaOrdenada(int columna) const override;
    void aplicaSeleccion() override;
    visor_datos::Detalle detalle(const db::TableRecordset &tabla) override;

private:
    // The browser's table, grid columns and detail boxes.
    static Definicion definicion();
};
