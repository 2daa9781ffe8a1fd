// The student list over 100 000 students: for every combination of filters
// the query builder's table covers, the window's rebuild (the query built
// from the conditions, run on the program's connection, every row read into
// the grid's model, the count shown) against the same SQL with the same
// values stepped with raw SQLCipher statements, side by side on the same
// keyed file.
//
// raw:    a connection of its own (same key and page cache as the program's),
//         the list's statement with its values bound, stepped over every
//         row, every column read by its type.
// window: flistalum loaded and shown on the program's connection; the
//         conditions set and the list rebuilt.
// Both run several times, alternately, after a warm-up; the fastest runs
// are compared per combination. Prints each and its ratio, and exits with 1 when
// the window takes more than 1.5 times the raw statements for any of them.
#include "program_context.h"
#include "raw_read.h"
#include "database/makedb.h"
#include "lists/flistalum.h"
#include "lists/flistalum_consulta.h"
#include "platform/db/database.h"
#include "platform/settings.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "program/Module1.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using flistalum_consulta::Filtros;
using flistalum_consulta::Situacion;

constexpr int kStudents = 100000;
constexpr int kCatalogue = 300;
constexpr int kInstances = 3000;
constexpr int kTeachers = 120;
constexpr int kRuns = 9;
constexpr double kLimit = 1.5;
const QString kKey = QStringLiteral("clave de prueba");

void fill(db::Database &db)
{
    static const char *const surnames[] = {"GARCIA", "FERNANDEZ", "GONZALEZ", "RODRIGUEZ", "LOPEZ",
                                           "MARTINEZ", "SANCHEZ", "PEREZ", "GOMEZ", "MUÑOZ"};
    static const char *const places[] = {"CENTRO", "SAN MARTIN", "BELGRANO", "PALERMO", "FLORES"};
    db.begin();
    db.execute(QStringLiteral("insert into tatitulomaefil (tatitulo, maefil1, maefil2) values (?, ?, '')"),
               {QStringLiteral("ORV"), QStringLiteral("012") + QStringLiteral("CENTRO").leftJustified(40)});
    for (int c = 1; c <= kCatalogue; ++c)
        db.execute(QStringLiteral("insert into maecur (codcur, descri) values (?, ?)"),
                   {c, QStringLiteral("CURSO %1").arg(c)});
    for (int t = 1; t <= kTeachers; ++t)
        db.execute(QStringLiteral("insert into maepro (codigo, nombre) values (?, ?)"),
                   {t, QStringLiteral("PROFESOR %1").arg(t)});
    for (int i = 1; i <= kInstances; ++i)
        db.execute(QStringLiteral("insert into bascur (nrocur, codcur, codpro, codfil, estado) values (?, ?, ?, 12, 'A')"),
                   {i, 1 + i % kCatalogue, 1 + i % kTeachers});
    for (int i = 1; i <= kStudents; ++i) {
        db.execute(QStringLiteral("insert into maealu (codalu, apellido, nombres, obs1, telefono, fechanacimiento, "
                                  "estado, email, sexo, localidad, barriop, codest1) "
                                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {i, QString::fromUtf8(surnames[i % 10]), QStringLiteral("NOMBRE %1").arg(i % 997),
                    QStringLiteral("SIN OBSERVACIONES"), QStringLiteral("011-4%1").arg(i, 7, 10, QLatin1Char('0')),
                    QDate(1970 + i % 35, 1 + i % 12, 1 + i % 28), QString(QLatin1Char(i % 7 ? 'A' : 'I')),
                    QStringLiteral("alumno%1@correo.com").arg(i), QString(QLatin1Char(i % 2 ? 'F' : 'M')),
                    QString::fromUtf8(places[i % 5]), QString::fromUtf8(places[(i / 5) % 5]),
                    QStringLiteral("%1").arg(i % 9, 2, 10, QLatin1Char('0'))});
        // One or two enrolments a student.
        for (int k = 0; k < 1 + i % 2; ++k) {
            const int nrocur = 1 + (i * 7 + k * 13) % kInstances;
            const QDate start = QDate(2015, 1, 5).addDays((i + k * 40) % 3650);
            db.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste, ini, fin) "
                                      "values (?, ?, '1900-01-01 00:00:00', ?, ?, ?)"),
                       {nrocur, i, i % 3, start.toString(QStringLiteral("yyMMdd")),
                        i % 3 == 0 ? QVariant() : QVariant(start.addMonths(6).toString(QStringLiteral("yyMMdd")))});
        }
    }
    db.commit();
}

struct Caso
{
    const char *nombre;
    std::function<void(Filtros &)> fija;
};

} // namespace

int main(int argc, char **argv)
{
    bench::sinPantalla();
    QApplication app(argc, argv);
    bench::preparaInterfaz();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("base1.mdb"));
    bench::creaBase(path, kKey, [&](db::Database &db) {
        fill(db);
    });
    bench::abreComoPrograma(dir.path(), path, kKey);

    flistalum *w = ui::form<flistalum>();
    w->show();
    app.processEvents();

    // The combinations of the query builder's table.
    const std::vector<Caso> casos = {
        {"no filter", [](Filtros &) {}},
        {"course code", [](Filtros &f) { f.codigo = 101; }},
        {"course code + extra codes", [](Filtros &f) { f.codigo = 101; f.codigosExtra = {102, 5}; }},
        {"course number", [](Filtros &f) { f.nrocur = 1001; }},
        {"course code + number", [](Filtros &f) { f.codigo = 101; f.nrocur = 100; }},
        {"situation", [](Filtros &f) { f.situacion = Situacion::Abandono; }},
        {"start date (grouped)", [](Filtros &f) { f.iniDesde = QStringLiteral("200101"); }},
        {"teacher", [](Filtros &f) { f.profesor = 2; }},
        {"value filters + birthdays", [](Filtros &f) {
             f.estado = QLatin1Char('A');
             f.sexo = QLatin1Char('F');
             f.localidad = QStringLiteral("CENTRO");
             f.barrio = QStringLiteral("PALERMO");
             f.codest[0] = QStringLiteral("03");
             f.cumpleDesde = QStringLiteral("0301");
             f.cumpleHasta = QStringLiteral("0930");
         }},
        {"end range + situation", [](Filtros &f) {
             f.finDesde = QStringLiteral("180101");
             f.finHasta = QStringLiteral("221231");
             f.situacion = Situacion::Finalizo;
         }},
    };

    sqlite3 *raw = bench::openRaw(path, kKey);
    bool todoBien = true;
    qint64 check = 0;
    std::printf("%-28s %8s %10s %10s %7s\n", "filters", "rows", "raw ms", "window ms", "ratio");
    for (const Caso &caso : casos) {
        Filtros f;
        caso.fija(f);
        const flistalum_consulta::Consulta c = flistalum_consulta::consultaAlumnos(f);
        // Warm-up, and the same rows on both sides.
        qint64 suma = 0;
        const int filasRaw = bench::readAllRaw(raw, c.sql, c.parametros, suma);
        w->armaLista(f);
        if (w->cantidadListada() != filasRaw) {
            std::fprintf(stderr, "%s: window %d rows, raw %d\n", caso.nombre, w->cantidadListada(), filasRaw);
            return 2;
        }
        std::vector<double> rawMs, windowMs;
        QElapsedTimer t;
        for (int i = 0; i < kRuns; ++i) {
            t.start();
            check += bench::readChecksum(raw, c.sql, c.parametros);
            rawMs.push_back(t.nsecsElapsed() / 1e6);
            t.start();
            w->armaLista(f);
            check += w->cantidadListada();
            windowMs.push_back(t.nsecsElapsed() / 1e6);
        }
        // The fastest run of each side: the least disturbed by other work on the machine.
        const double r = *std::min_element(rawMs.begin(), rawMs.end());
        const double g = *std::min_element(windowMs.begin(), windowMs.end());
        const double ratio = g / r;
        const bool ok = ratio <= kLimit;
        todoBien = todoBien && ok;
        std::printf("%-28s %8d %10.1f %10.1f %7.2f %s\n", caso.nombre, filasRaw, r, g, ratio, ok ? "ok" : "TOO SLOW");
    }
    sqlite3_close(raw);
    ui::unloadAll();
    Module1::baseDatos.reset();
    std::printf("students: %d (checksum %lld), limit %.2f: %s\n", kStudents, static_cast<long long>(check), kLimit,
                todoBien ? "ok" : "TOO SLOW");
    return todoBien ? 0 : 1;
}
