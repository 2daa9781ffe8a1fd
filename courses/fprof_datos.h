#pragma once
// The teacher browser's queries, detail and selection, without widgets.
//
// The grid lists every teacher of maepro, whatever the state. Its columns:
// 0 codigo, 1 nombre, 2 telefo, 3 celular.
#include "courses/visor_datos.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace db { class Database; class Recordset; }

namespace fprof_datos {

// The query the browser opens with: by name.
QString consultaInicial();
// The query a click on the header of `columna` runs; nullopt for a column
// without a sort key (the telephones).
std::optional<QString> consultaOrdenada(int columna);

// The teacher code (bascur.codpro) of course instance `nrocur`; nullopt when
// there is no such course instance or its teacher code is Null.
std::optional<qint64> profesorDelCurso(db::Database &base, qint32 nrocur);

// The province named by a letter of maepro.codpro, compared exactly as an
// upper-case letter; "" for Null and for any other value.
QString provincia(const QVariant &letra);

// The detail of the teacher `profesor` (a current maepro record).
visor_datos::Detalle detalle(const db::Recordset &profesor);

} // namespace fprof_datos
