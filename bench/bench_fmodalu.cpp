// The student modification window over 100 000 students, against the same
// SQL run with raw SQLCipher statements, side by side on the same keyed file.
//
// window: fmodalu opened as the main window opens it (made, loaded, its full
//         student list read in surname order on the program's connection,
//         the first student shown, the grid painted), and a click on each
//         sorting header (code, names, surname: the list read again in that
//         order, the first student shown, the grid painted). The grid reads
//         every code in the list's order and the rows it shows by code.
// raw:    a connection of its own (same key and page cache, the program's
//         NOCASE collation and like() registered, so both sides sort alike)
//         steps the very SQL of the list in that order over every row,
//         reading every column.
// The file is the one the start-up leaves: its schema steps have made the
// students' indexes. With --sin-indices they are left out, to see what they
// bring. Each case runs in turns with its raw statement, eleven rounds or
// more (bench/interleaved.h), after a warm-up that fills both page caches.
// Prints the query plans of each order, the median and the fastest run of
// each side and the ratio of the fastest runs; exits with 1 when the fastest
// run of the window, or the median of its runs, is above 100 ms
// (bench::judgeLimit()) or the codes of an order are not read through that
// order's index (the sort of the whole table by name,
// the slow plan it guards).
#include "program_context.h"
#include "interleaved.h"
#include "raw_read.h"
#include "students.h"
#include "database/makedb.h"
#include "database/schema_steps.h"
#include "platform/db/collation.h"
#include "platform/db/database.h"
#include "platform/settings.h"
#include "platform/ui/controls.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "students/fbuscaalu.h"
#include "students/fmodalu.h"
#include "students/fmodalu_datos.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using fmodalu_datos::Orden;

constexpr bench::Rounds kRounds{11, 44};
constexpr double kLimitMs = 100.0;
const QString kKey = QStringLiteral("clave de prueba");

struct Caso
{
    const char *nombre;
    Orden orden;                      // the list's order the case reads
    std::function<double()> window;   // one run of the window, in ms
    std::vector<double> windowMs, rawMs;
};

} // namespace

int main(int argc, char **argv)
{
    bench::sinPantalla();
    QApplication app(argc, argv);
    const bool conIndices = !(argc > 1 && std::strcmp(argv[1], "--sin-indices") == 0);
    bench::preparaInterfaz();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("base1.mdb"));
    bench::creaBase(path, kKey, [&](db::Database &db) {
        bench::fillStudents(db);
        if (conIndices)
            datamodel::creaIndices(db);   // as the start-up does
    });
    bench::abreComoPrograma(dir.path(), path, kKey);

    sqlite3 *raw = bench::openRaw(path, kKey);
    if (db::detail::registerTextFunctions(raw) != SQLITE_OK) {
        std::fprintf(stderr, "raw open: %s\n", sqlite3_errmsg(raw));
        return 2;
    }

    qint64 check = 0;
    fmodalu *w = nullptr;
    QImage image;
    auto paint = [&] {
        if (image.size() != w->DBGrid1->size())
            image = QImage(w->DBGrid1->size(), QImage::Format_ARGB32_Premultiplied);
        w->DBGrid1->render(&image);
        check += w->DBGrid1->recordCount() + image.pixel(5, 5);
    };
    auto abre = [&] {
        if (w)
            w->unload();   // not timed
        bench::Stopwatch t;
        w = ui::form<fmodalu>();
        w->show();
        paint();
        return t.ms();
    };
    // A click on the header of a column, as the grid reports it.
    auto clic = [&](int columna, Orden antes) {
        return [&, columna, antes] {
            if (w->orden() != antes)
                w->ordena(antes);   // not timed
            bench::Stopwatch t;
            emit w->DBGrid1->headClick(columna);
            paint();
            return t.ms();
        };
    };

    // The student search for a surname that no student has, as the search
    // dialog makes it: the list set back to surname order, the surname
    // looked for through the surname index.
    auto busca = [&] {
        bench::Stopwatch t;
        w->ordena(Orden::Apellido);
        if (const auto codalu = fbuscaalu_busqueda::primeroConApellido(*Module1::baseDatos, QStringLiteral("ZZZ")))
            check += w->DBGrid1->findRow(QStringLiteral("codalu"), QVariant(*codalu));
        return t.ms();
    };

    std::vector<Caso> casos;
    casos.push_back({"open (surname order)", Orden::Apellido, abre, {}, {}});
    casos.push_back({"click code", Orden::Codigo, clic(0, Orden::Apellido), {}, {}});
    casos.push_back({"click names", Orden::Nombres, clic(2, Orden::Codigo), {}, {}});
    casos.push_back({"click surname", Orden::Apellido, clic(1, Orden::Nombres), {}, {}});
    casos.push_back({"search (info)", Orden::Apellido, busca, {}, {}});

    auto rawRun = [&](Caso &c) {
        bench::Stopwatch t;
        const int rows = bench::readAllRaw(raw, fmodalu_datos::sqlLista(c.orden), {}, check);
        const double ms = t.ms();
        if (rows != w->DBGrid1->recordCount()) {
            std::fprintf(stderr, "%s: window %d rows, raw %d\n", c.nombre, w->DBGrid1->recordCount(), rows);
            std::exit(2);
        }
        return ms;
    };

    // Warm-up: both page caches hold the table and its indexes.
    for (Caso &c : casos) {
        c.window();
        rawRun(c);
    }
    // Each case in turns with its raw statement.
    int rounds = 0;
    for (Caso &c : casos) {
        const bench::Times t = bench::interleaved({c.window, [&] { return rawRun(c); }}, kRounds);
        c.windowMs = t.ms[0];
        c.rawMs = t.ms[1];
        rounds = std::max(rounds, t.rounds());
    }
    w->unload();

    std::printf("students: %d, %s (checksum %lld); %d to %d runs each in turns, in ms\n", bench::kStudents,
                conIndices ? "with the students' indexes" : "WITHOUT the students' indexes",
                static_cast<long long>(check), kRounds.least, rounds);
    // The list's SQL as the raw side runs it; the window's grid reads the
    // codes alone in that order, and the rows shown by code.
    // The codes of each order read through that order's index, without a
    // sort of the whole table: the slow plan this benchmark guards.
    bool ok = true;
    const std::pair<Orden, const char *> indices[] = {{Orden::Apellido, "maealu__apellido"},
                                                      {Orden::Codigo, "maealu__PrimaryKey"},
                                                      {Orden::Nombres, "maealu__nombres"}};
    for (const auto &[o, indice] : indices) {
        const QString sql = fmodalu_datos::sqlLista(o);
        std::printf("%s\n  plan:       %s\n", qPrintable(sql), qPrintable(bench::queryPlan(raw, sql)));
        ok = bench::planReads(raw, QStringLiteral("its codes"), QStringLiteral("select \"codalu\" from (") + sql + ")",
                              {QString::fromLatin1(indice)}, {QStringLiteral("TEMP B-TREE")})
             && ok;
        std::printf("  rows shown: %s\n",
                    qPrintable(bench::queryPlan(raw, QStringLiteral("select * from (") + sql
                                                         + ") where \"codalu\" in (?, ?, ?, ?)")));
    }
    std::printf("%-22s %9s %9s %9s %9s %6s\n", "case", "window(m)", "raw(m)", "window(f)", "raw(f)", "ratio");
    for (const Caso &c : casos) {
        const bench::LimitVerdict v = bench::judgeLimit(c.windowMs, kLimitMs);
        const double rf = bench::fastest(c.rawMs);
        const bool info = std::strstr(c.nombre, "(info)") != nullptr;   // not held to the limit
        const bool caseOk = info || v.ok();
        ok = ok && caseOk;
        std::printf("%-22s %9.1f %9.1f %9.1f %9.1f %6.2f %s\n", c.nombre, v.median, bench::median(c.rawMs),
                    v.fastest, rf, v.fastest / rf, info ? "(information)" : v.word());
    }
    std::printf("ratio: the window's fastest run against the raw statement's (for information)\n");
    std::printf("limit: the window's fastest run and the median of its runs at most %.0f ms, the codes of each"
                " order read through its index: %s\n",
                kLimitMs, ok ? "ok" : "TOO SLOW");
    sqlite3_close(raw);
    ui::unloadAll();
    Module1::baseDatos.reset();
    return ok ? 0 : 1;
}
