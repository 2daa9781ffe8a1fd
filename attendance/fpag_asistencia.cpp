#include "attendance/fpag_asistencia.h"

#include "platform/db/collation.h"
#include "platform/db/database.h"

#include <QByteArray>

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace fpag_asistencia {

namespace {

struct Alumno
{
    QByteArray nombre;   // UTF-8
    bool nulo = false;
    int rango = 0;       // its place among the names; equal names share it
};

struct Dia
{
    QVariant fila;       // as the grid reads the key back
    int alumno;          // index into the students
    double asiste;
};

} // namespace

std::optional<Filas> porNombre(db::Database &base, const fpag_consulta::Filtros &filtros)
{
    bool enteros = true;

    // The students of the period's class days, each once, with their name.
    std::vector<Alumno> alumnos;
    std::unordered_map<qint64, int> porCodigo;
    const fpag_consulta::Consulta nombres = fpag_consulta::consultaNombresAsistencia(filtros);
    base.forEachRow(nombres.sql, nombres.parametros, [&](const db::Row &r) {
        if (r.type(0) != db::Row::Type::Integer) {
            enteros = false;
            return;
        }
        Alumno a;
        a.nulo = r.isNull(1);
        if (!a.nulo)
            a.nombre = r.utf8(1).toByteArray();
        porCodigo.emplace(r.toInt64(0), int(alumnos.size()));
        alumnos.push_back(std::move(a));
    });
    if (!enteros)
        return std::nullopt;

    // Their places by name: Null first, then the collation's order.
    std::vector<int> orden(alumnos.size());
    std::iota(orden.begin(), orden.end(), 0);
    auto compara = [&](int a, int b) {
        const Alumno &x = alumnos[std::size_t(a)];
        const Alumno &y = alumnos[std::size_t(b)];
        if (x.nulo || y.nulo)
            return x.nulo == y.nulo ? 0 : (x.nulo ? -1 : 1);
        return db::detail::compareText(x.nombre.constData(), std::size_t(x.nombre.size()), y.nombre.constData(),
                                       std::size_t(y.nombre.size()));
    };
    std::sort(orden.begin(), orden.end(), [&](int a, int b) { return compara(a, b) < 0; });
    for (std::size_t i = 0; i < orden.size(); ++i)
        alumnos[std::size_t(orden[i])].rango =
            i > 0 && compara(orden[i - 1], orden[i]) == 0 ? alumnos[std::size_t(orden[i - 1])].rango : int(i);

    // The class days in the index's order, those of an existing student.
    std::vector<Dia> dias;
    const fpag_consulta::Consulta consulta = fpag_consulta::consultaDiasAsistencia(filtros);
    base.forEachRow(consulta.sql, consulta.parametros, [&](const db::Row &r) {
        if (!enteros)
            return;
        if (r.type(1) != db::Row::Type::Integer) {
            enteros = r.isNull(1);   // a Null code joins no student
            return;
        }
        const auto alumno = porCodigo.find(r.toInt64(1));
        if (alumno == porCodigo.end())
            return;
        const db::Row::Type tipo = r.type(2);
        const double asiste = tipo == db::Row::Type::Integer || tipo == db::Row::Type::Real || tipo == db::Row::Type::Null
                                  ? r.toDouble(2)
                                  : r.value(2).toDouble();
        dias.push_back({r.value(0), alumno->second, asiste});
    });
    if (!enteros)
        return std::nullopt;

    std::stable_sort(dias.begin(), dias.end(), [&](const Dia &a, const Dia &b) {
        return alumnos[std::size_t(a.alumno)].rango < alumnos[std::size_t(b.alumno)].rango;
    });
    Filas filas;
    filas.claves.reserve(dias.size());
    filas.asistencias.reserve(qsizetype(dias.size()));
    for (const Dia &d : dias) {
        filas.claves.push_back(d.fila);
        filas.asistencias.append(d.asiste);
    }
    return filas;
}

} // namespace fpag_asistencia
