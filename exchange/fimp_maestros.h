#pragma once
// The catalogue readers of the import: MAECUR.TXT (courses, 740 positions a
// line) into maecur, MAEPRO.TXT (teachers, 465) into maepro, MAEACT.TXT
// (activities, 781) into maeact and PROCUR.TXT (teacher and course pairs,
// 66) into procur.
//
// Each merges its file by the record's code: a code the table lacks is
// inserted, a code it holds is overwritten; there is no branch rule and no
// date rule. A record whose code or whole-number fields cannot be read is bad
// (message 508, nothing of it stored). Rows the file does not name stay.
// A pair of procur is overwritten in its remark only.
#include "exchange/lectura.h"

#include <QByteArray>

namespace db { class Database; }

namespace fimp_maestros {

// One line of each file as the record its merge writes; a bad record throws
// lectura::RegistroMalo.
lectura::Registro cargaMaecur(const lectura::Linea &linea);
lectura::Registro cargaMaepro(const lectura::Linea &linea);
lectura::Registro cargaMaeact(const lectura::Linea &linea);
lectura::Registro cargaProcur(const lectura::Linea &linea);

const lectura::TablaPorClave &tablaMaecur();
const lectura::TablaPorClave &tablaMaepro();
const lectura::TablaPorClave &tablaMaeact();
const lectura::TablaPorClave &tablaProcur();

void importaMaecur(db::Database &base, const QByteArray &contenido, lectura::Cuentas &cuentas,
                   const lectura::AvisoRegistroMalo &registroMalo);
void importaMaepro(db::Database &base, const QByteArray &contenido, lectura::Cuentas &cuentas,
                   const lectura::AvisoRegistroMalo &registroMalo);
void importaMaeact(db::Database &base, const QByteArray &contenido, lectura::Cuentas &cuentas,
                   const lectura::AvisoRegistroMalo &registroMalo);
void importaProcur(db::Database &base, const QByteArray &contenido, lectura::Cuentas &cuentas,
                   const lectura::AvisoRegistroMalo &registroMalo);

} // namespace fimp_maestros
