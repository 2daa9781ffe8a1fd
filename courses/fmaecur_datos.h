#pragma once
// The course-master browser's queries and detail, without widgets.
//
// The grid lists every master course of maecur, whatever its state. Its
// columns: 0 codcur, 1 descri, 2 estado, 3 basper.
#include "courses/visor_datos.h"

#include <QString>
#include <optional>

namespace db { class Recordset; }

namespace fmaecur_datos {

// The query the browser opens with: by description.
QString consultaInicial();
// The query a click on the header of `columna` runs; nullopt for a column
// without a sort key.
std::optional<QString> consultaOrdenada(int columna);

// The detail of the master course `curso` (a current maecur record). The
// extended description is desext1, desext2 and desext3 one after the other;
// the quota amount is a plain number.
visor_datos::Detalle detalle(const db::Recordset &curso);

} // namespace fmaecur_datos
