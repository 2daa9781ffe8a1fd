#pragma once
// The course-instance browser's queries and detail, without widgets.
//
// The grid lists every course instance whose course code is in the catalogue
// (bascur joined with maecur), whatever its state or teacher, with the master
// course's type as a fifth, hidden column. Its columns: 0 nrocur, 1 codcur,
// 2 descri, 3 estado, 4 tipo.
#include "courses/visor_datos.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace db { class Database; class Recordset; }

namespace fcursos_datos {

// The query the browser opens with: by description, then course number.
QString consultaInicial();
// The query a click on the header of `columna` runs; nullopt for a column
// without a sort key.
std::optional<QString> consultaOrdenada(int columna);

// The detail of the course instance `curso` (a current bascur record): its
// number, the master course's type `tipo` (from the grid's row), the teacher
// (code, " - " and name from maepro; the code alone when maepro has no such
// teacher), remarks, quotas, dates, students, schedule, classes and value.
visor_datos::Detalle detalle(const db::Recordset &curso, const QVariant &tipo, db::Database &base);

} // namespace fcursos_datos
