#include "attendance/fpag_asistencia.h"

#include "platform/db/collation.h"
#include "platform/db/database.h"

#include <QByteArray>

#include <algorithm>
#include <deque>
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
    qint64 codalu;
    int rango;           // the place of his student's name
    double asiste;
};

// Student codes bound in one read of their names.
constexpr std::size_t kPorLectura = 500;

} // namespace

std::optional<Filas> porNombre(db::Database &base, const fpag_consulta::Filtros &filtros)
{
    // The class days in the index's order (kept in blocks: a growing table
    // of this size would be copied over and over into fresh memory). A
    // student code that is Null joins no student; one that is no whole
    // number leaves it to the engine.
    bool enteros = true;
    std::deque<Dia> dias;
    const fpag_consulta::Consulta consulta = fpag_consulta::consultaDiasAsistencia(filtros);
    base.forEachRow(consulta.sql, consulta.parametros, [&](const db::Row &r) {
        if (!enteros)
            return;
        const db::Row::Type codigo = r.type(1);
        if (codigo != db::Row::Type::Integer) {
            enteros = codigo == db::Row::Type::Null;
            return;
        }
        const db::Row::Type tipo = r.type(2);
        const double asiste = tipo == db::Row::Type::Integer || tipo == db::Row::Type::Real || tipo == db::Row::Type::Null
                                  ? r.toDouble(2)
                                  : r.value(2).toDouble();
        dias.push_back({r.value(0), r.toInt64(1), -1, asiste});
    });
    if (!enteros)
        return std::nullopt;

    // Their students, each once, with their name, read by code a group at a
    // time.
    std::vector<qint64> codigos;
    codigos.reserve(dias.size());
    for (const Dia &d : dias)
        codigos.push_back(d.codalu);
    std::sort(codigos.begin(), codigos.end());
    codigos.erase(std::unique(codigos.begin(), codigos.end()), codigos.end());
    std::vector<Alumno> alumnos;
    alumnos.reserve(codigos.size());
    std::unordered_map<qint64, int> porCodigo;
    porCodigo.reserve(codigos.size());
    for (std::size_t desde = 0; desde < codigos.size(); desde += kPorLectura) {
        const std::size_t hasta = std::min(codigos.size(), desde + kPorLectura);
        QVariantList valores;
        valores.reserve(qsizetype(hasta - desde));
        for (std::size_t k = desde; k < hasta; ++k)
            valores << codigos[k];
        base.forEachRow(fpag_consulta::consultaNombres(int(hasta - desde)), valores, [&](const db::Row &r) {
            if (r.type(0) != db::Row::Type::Integer)
                return;
            Alumno a;
            a.nulo = r.isNull(1);
            if (!a.nulo)
                a.nombre = r.utf8(1).toByteArray();
            porCodigo.emplace(r.toInt64(0), int(alumnos.size()));
            alumnos.push_back(std::move(a));
        });
    }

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

    // The days of an existing student, by the place of his name, equal ones
    // in the index's order: counted per place, then each put in its place.
    std::vector<std::size_t> desdeRango(alumnos.size() + 1, 0);
    for (Dia &d : dias) {
        const auto alumno = porCodigo.find(d.codalu);
        if (alumno == porCodigo.end())
            continue;
        d.rango = alumnos[std::size_t(alumno->second)].rango;
        ++desdeRango[std::size_t(d.rango) + 1];
    }
    for (std::size_t r = 1; r < desdeRango.size(); ++r)
        desdeRango[r] += desdeRango[r - 1];
    const std::size_t total = desdeRango.back();
    Filas filas;
    filas.claves.resize(total);
    filas.asistencias.resize(qsizetype(total));
    for (const Dia &d : dias) {
        if (d.rango < 0)
            continue;
        const std::size_t k = desdeRango[std::size_t(d.rango)]++;
        filas.claves[k] = d.fila;
        filas.asistencias[qsizetype(k)] = d.asiste;
    }
    return filas;
}

} // namespace fpag_asistencia
