// The student list over 100 000 students (one or two enrolments each, 3 000
// course instances, eight class days an enrolment: 1.35 million rows of
// basasi), on the file as the start-up leaves it (its index step run): for
// every combination of filters the query builder covers, the window's
// rebuild (the conditions set and the list rebuilt: the query built, run on
// the program's connection, the codes or rows read into the grid's model,
// the count shown) against raw statements written for the same rows, side by
// side on the same keyed file.
//
// raw:    a connection of its own (same key and page cache as the program's),
//         a statement written for the rows of the combination (the enrolment
//         rows read through their index by date, the course instances of a
//         course code or teacher through theirs), its values bound, stepped
//         over every row, every column read by its type. Its plan must read
//         through those indexes and never scan basasi (the class days are
//         history the list must not read): a file without them fails.
//         Nor may the plan of any statement the window runs for the list
//         scan basasi.
// window: flistalum loaded and shown on the program's connection; the
//         conditions set and the list rebuilt.
// Both read the same number of rows; both run in turns after a warm-up, nine
// rounds or more (bench/interleaved.h); the fastest runs are compared per
// combination, and the median of the rounds' ratios (judgeRatio()). Prints
// each and its ratios, and exits with 1 when the window takes more than 1.5
// times the raw statements and more than a quarter of the slow path's time
// for any of them, in its fastest run or in most rounds. The slow path is what the plans guard
// against: reading every student, or scanning basasi for the enrolment rows;
// both are timed raw on the same file in the same run, and any window that
// takes either takes at least that long. A short list is read raw in a few
// milliseconds, where the ratio measures the timer, the machine's other work
// and the grid's fixed work, not the plan; a quarter of the slower path's
// cheaper read is far above that, and far below what a window that took a slow
// path costs.
#include "program_context.h"
#include "raw_read.h"
#include "statements.h"
#include "database/makedb.h"
#include "database/schema_steps.h"
#include "platform/dates.h"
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
constexpr int kClassDays = 8;   // class days of an enrolment
constexpr bench::Rounds kRounds{9, 36};
constexpr double kLimit = 1.5;
constexpr double kSlowShare = 0.25;   // of the slow path: a window this quick passes whatever its ratio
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
            for (int d = 0; d < kClassDays; ++d)
                db.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste) values (?, ?, ?, ?)"),
                           {nrocur, i, dates::canonical(start.addDays(7 * d)), (i + d) % 5 ? 1 : 0});
        }
    }
    db.commit();
    datamodel::creaIndices(db);   // as the next start does
}

// The references: statements written for the rows of each combination.
const QString kColumnas = QStringLiteral("select ma.codalu, ma.apellido, ma.nombres, ma.obs1, ma.telefono,"
                                         " ma.fechanacimiento, ma.estado, ma.email");
// A student once per enrolment of the course instances that `condicion`
// picks, by course instance and student: the course instances first (the
// cross join keeps that order), then their enrolment rows.
QString porInscripcion(const char *condicion)
{
    return kColumnas
           + QStringLiteral(" from bascur bc cross join basasi ba cross join maealu ma where ba.nrocur = bc.nrocur"
                            " and ba.feccla = '1900-01-01 00:00:00' and ma.codalu = ba.codalu and ")
           + QLatin1String(condicion) + QStringLiteral(" order by ba.nrocur, ba.codalu");
}
// Each student once, by code, who has an enrolment that meets `condicion`.
QString porAlumno(const char *condicion)
{
    return kColumnas
           + QStringLiteral(" from maealu ma where ma.codalu in (select ba.codalu from basasi ba"
                            " join bascur bc on bc.nrocur = ba.nrocur where ba.feccla = '1900-01-01 00:00:00' and ")
           + QLatin1String(condicion) + QStringLiteral(") order by ma.codalu");
}

struct Caso
{
    const char *nombre;
    std::function<void(Filtros &)> fija;
    QString referencia;       // the raw statement for the same rows
    QVariantList valores;     // its values
    QStringList indices;      // what its plan reads through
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
    bench::recordStatements();   // what the window runs, for its plans
    bench::abreComoPrograma(dir.path(), path, kKey);

    flistalum *w = ui::form<flistalum>();
    w->show();
    app.processEvents();

    // The combinations of the query builder's table.
    const QStringList inscripciones{QStringLiteral("basasi__feccla")};
    const QStringList porCodigo{QStringLiteral("bascur__codcur"), QStringLiteral("basasi__feccla")};
    const std::vector<Caso> casos = {
        {"no filter", [](Filtros &) {}, kColumnas + QStringLiteral(" from maealu ma"), {}, {}},
        {"course code", [](Filtros &f) { f.codigo = 101; }, porInscripcion("bc.codcur = ?"), {101}, porCodigo},
        {"course code + extra codes", [](Filtros &f) { f.codigo = 101; f.codigosExtra = {102, 5}; },
         porInscripcion("bc.codcur in (?, ?, ?)"), {101, 102, 5}, porCodigo},
        {"course number", [](Filtros &f) { f.nrocur = 1001; }, porInscripcion("bc.nrocur = ?"), {1001}, {}},
        {"course code + number", [](Filtros &f) { f.codigo = 101; f.nrocur = 100; },
         porInscripcion("bc.codcur = ? and bc.nrocur = ?"), {101, 100}, {}},
        {"situation", [](Filtros &f) { f.situacion = Situacion::Abandono; }, porAlumno("ba.asiste = 1"), {},
         inscripciones},
        {"start date (grouped)", [](Filtros &f) { f.iniDesde = QStringLiteral("200101"); },
         porAlumno("substr(ba.ini, 1, 6) >= ?"), {QStringLiteral("200101")}, inscripciones},
        {"teacher", [](Filtros &f) { f.profesor = 2; }, porInscripcion("bc.codpro = ?"), {2},
         {QStringLiteral("bascur__codpro"), QStringLiteral("basasi__feccla")}},
        {"value filters + birthdays",
         [](Filtros &f) {
             f.estado = QLatin1Char('A');
             f.sexo = QLatin1Char('F');
             f.localidad = QStringLiteral("CENTRO");
             f.barrio = QStringLiteral("PALERMO");
             f.codest[0] = QStringLiteral("03");
             f.cumpleDesde = QStringLiteral("0301");
             f.cumpleHasta = QStringLiteral("0930");
         },
         kColumnas + QStringLiteral(" from maealu ma where ma.estado = ? and ma.sexo = ? and ma.localidad = ?"
                                    " and ma.barriop = ? and ma.codest1 = ? and substr(ma.fechanacimiento, 6, 5)"
                                    " between ? and ?"),
         {QStringLiteral("A"), QStringLiteral("F"), QStringLiteral("CENTRO"), QStringLiteral("PALERMO"),
          QStringLiteral("03"), QStringLiteral("03-01"), QStringLiteral("09-30")},
         {}},
        {"end range + situation",
         [](Filtros &f) {
             f.finDesde = QStringLiteral("180101");
             f.finHasta = QStringLiteral("221231");
             f.situacion = Situacion::Finalizo;
         },
         porAlumno("substr(ba.fin, 1, 6) between ? and ? and ba.asiste = 2"),
         {QStringLiteral("180101"), QStringLiteral("221231")}, inscripciones},
    };

    sqlite3 *raw = bench::openRaw(path, kKey);
    bool todoBien = true;
    qint64 check = 0;
    // The slow paths, raw: every student read, and basasi scanned for the
    // enrolment rows (its index set aside); the fastest run of each, in turns.
    const QString todosLosAlumnos = kColumnas + QStringLiteral(" from maealu ma");
    const QString inscripcionesRecorriendo =
        QStringLiteral("select ba.nrocur, ba.codalu from basasi ba not indexed"
                       " where ba.feccla = '1900-01-01 00:00:00'");
    const bench::Times lentos =
        bench::interleaved({bench::timed([&] { check += bench::readChecksum(raw, todosLosAlumnos, {}); }),
                            bench::timed([&] { check += bench::readChecksum(raw, inscripcionesRecorriendo, {}); })},
                           kRounds);
    const double alumnosMs = lentos.fastest(0);
    const double recorridoMs = lentos.fastest(1);
    const double pisoMs = kSlowShare * std::min(alumnosMs, recorridoMs);
    std::printf("the slow paths, raw: every student read %.1f ms, basasi scanned for the enrolment rows %.1f ms;"
                " a window within %.1f ms passes whatever its ratio\n",
                alumnosMs, recorridoMs, pisoMs);
    std::printf("%-28s %8s %10s %10s %7s %7s %5s\n", "filters", "rows", "raw ms", "window ms", "ratio", "median",
                "runs");
    for (const Caso &caso : casos) {
        Filtros f;
        caso.fija(f);
        // Warm-up, and the same rows on both sides.
        qint64 suma = 0;
        const int filasRaw = bench::readAllRaw(raw, caso.referencia, caso.valores, suma);
        bench::Recording sentencias;
        w->armaLista(f);
        if (!bench::sameRows(caso.nombre, w->cantidadListada(), filasRaw)) {
            todoBien = false;
            continue;
        }
        // The fastest run of each side, the least disturbed by other work on
        // the machine, and the median of the rounds' ratios; where the
        // ratio is over its limit, the window's fastest run, or its median,
        // within the floor.
        const bench::Times t = bench::alternately(kRounds, raw, caso.referencia, caso.valores, [&] {
            w->armaLista(f);
            return qint64(w->cantidadListada());
        }, check);
        const bench::RatioVerdict v = bench::judgeRatio(t, bench::kWindow, bench::kRaw, kLimit);
        const bool rapido = v.fastestOk() || t.fastest(bench::kWindow) <= pisoMs;
        const bool mayoria = v.medianOk() || t.median(bench::kWindow) <= pisoMs;
        todoBien = todoBien && rapido && mayoria;
        std::printf("%-28s %8d %10.1f %10.1f %7.2f %7.2f %5d %s\n", caso.nombre, filasRaw, t.fastest(bench::kRaw),
                    t.fastest(bench::kWindow), v.fastest, v.median, t.rounds(),
                    !rapido ? "TOO SLOW" : !mayoria ? "TOO SLOW in most rounds"
                    : v.ok()  ? "ok" : "ok (far below the slow path)");
        todoBien = bench::planReads(raw, QStringLiteral("the reference"), caso.referencia, caso.indices,
                                    {QStringLiteral("SCAN TABLE basasi")})
                   && todoBien;
        // Nor does any statement the window ran for the list scan basasi
        // (those on its connection's own tables cannot be planned here and
        // read no basasi).
        int planeadas = 0;
        int recorren = 0;
        for (const QString &sql : sentencias.statements()) {
            QString plan;
            if (!bench::planOf(raw, sql, &plan))
                continue;
            ++planeadas;
            if (plan.contains(QStringLiteral("SCAN TABLE basasi"))) {
                std::printf("  the window's statement %s: FAILED: its plan scans basasi: %s\n", qPrintable(sql),
                            qPrintable(plan));
                ++recorren;
            }
        }
        todoBien = todoBien && recorren == 0;
        std::printf("  the window's statements on the file: %d, scanning basasi: %d\n", planeadas, recorren);
    }
    sqlite3_close(raw);
    ui::unloadAll();
    Module1::baseDatos.reset();
    std::printf("students: %d (checksum %lld); limit: the window within %.2f times the raw statements (the fastest"
                " runs and the median of the rounds' ratios) or within %.1f ms, each reference read through its"
                " indexes: %s\n",
                kStudents, static_cast<long long>(check), kLimit, pisoMs, todoBien ? "ok" : "TOO SLOW");
    return todoBien ? 0 : 1;
}
