#pragma once
// The listings window's detailed attendance in the name order, without
// widgets: which class days it shows, in which order, and what each counts
// for the totals, worked out from one pass over the class days of the
// period (through the attendance rows' index by date) and a read of the
// names of their students by code, rather than the engine joining every
// class day with its student and sorting every row by name. The grid then reads the
// rows it shows by their key (fpag_consulta::consultaGrilla()).
//
// The same rows and order as the listing's query: a class day is listed
// when its course instance and its student exist; the rows go by the
// student's name as the database's collation sorts it (a Null name first),
// and rows of equal names keep the order in which the query finds them (the
// order of the attendance rows' index), as the engine's sort keeps it.
#include "attendance/fpag_consulta.h"

#include <QList>
#include <QVariant>
#include <optional>
#include <vector>

namespace db { class Database; }

namespace fpag_asistencia {

struct Filas
{
    std::vector<QVariant> claves;   // the listing's keys, in its order
    QList<double> asistencias;      // the asiste of each of those rows
};

// The detailed listing of `filtros` in the order of
// fpag_consulta::ordenNombre(). Nullopt when a student code is no whole
// number (then only the engine can tell what it joins).
std::optional<Filas> porNombre(db::Database &base, const fpag_consulta::Filtros &filtros);

} // namespace fpag_asistencia
