// The main window's course list with 20 000 course instances: applying a
// filter (the state box's "A-Abierto" chosen, which runs the list's query
// with its bound value and fills the grid's model) against the same SQL with
// the same value stepped with raw SQLCipher statements, side by side on the
// same keyed file.
//
// raw:    a connection of its own (same key and page cache as the program's),
//         the list's statement with the state bound, stepped over every row,
//         every column read by its type.
// window: finicio loaded and shown on the program's connection; the state
//         box's entry chosen as the user does (the click handler builds the
//         query, fills the grid and the count).
// Both run several times, alternately, after a warm-up; the medians are
// compared. Prints both and their ratio, and exits with 1 when the window
// takes more than 1.5 times the raw statements.
#include "program_context.h"
#include "raw_read.h"
#include "database/makedb.h"
#include "platform/db/database.h"
#include "platform/settings.h"
#include "platform/ui/controls.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "shell/finicio.h"
#include "shell/finicio_consulta.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kCourses = 20000;
constexpr int kCatalogue = 300;
constexpr int kTeachers = 120;
constexpr int kRuns = 9;
constexpr double kLimit = 1.5;
const QString kKey = QStringLiteral("clave de prueba");

void fill(db::Database &db)
{
    static const char *const words[] = {"PEINADO", "COLORIMETRIA", "MAQUILLAJE", "MANICURIA", "CORTE",
                                        "BARBERIA", "ESTETICA", "DEPILACION", "UÑAS", "PERMANENTE"};
    static const char *const surnames[] = {"GARCIA", "FERNANDEZ", "GONZALEZ", "RODRIGUEZ", "LOPEZ",
                                           "MARTINEZ", "SANCHEZ", "PEREZ", "GOMEZ", "MUÑOZ"};
    static const char states[] = {'A', 'A', 'A', 'T', 'C', 'R', 'A', 'A', 'N', 'A'};
    db.begin();
    db.execute(QStringLiteral("insert into tatitulomaefil (tatitulo, maefil1, maefil2) values (?, ?, '')"),
               {QStringLiteral("ORV"), QStringLiteral("012") + QStringLiteral("CENTRO").leftJustified(40)});
    for (int c = 1; c <= kCatalogue; ++c)
        db.execute(QStringLiteral("insert into maecur (codcur, descri) values (?, ?)"),
                   {c, QStringLiteral("%1 NIVEL %2").arg(QString::fromUtf8(words[c % 10])).arg(c)});
    for (int t = 1; t <= kTeachers; ++t)
        db.execute(QStringLiteral("insert into maepro (codigo, nombre) values (?, ?)"),
                   {t, QStringLiteral("%1 %2").arg(QString::fromUtf8(surnames[t % 10])).arg(t)});
    for (int i = 1; i <= kCourses; ++i) {
        const QDate start = QDate(2015, 1, 5).addDays(i % 3650);
        db.execute(QStringLiteral("insert into bascur (nrocur, codcur, codpro, codfil, estado, fecini, fecfin, "
                                  "horario) values (?, ?, ?, 12, ?, ?, ?, ?)"),
                   {i, 1 + i % kCatalogue, 1 + i % kTeachers, QString(QLatin1Char(states[i % 10])),
                    i % 17 ? QVariant(start) : QVariant(), i % 5 ? QVariant(start.addMonths(6)) : QVariant(),
                    QStringLiteral("LU-MI %1 A %2").arg(8 + i % 10).arg(10 + i % 10)});
    }
    db.commit();
}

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

    finicio *w = ui::form<finicio>();
    w->show();
    app.processEvents();
    w->Combo1[1]->setListIndex(1);   // "A-Abierto"
    const finicio_consulta::Consulta consulta = w->consultaCursos();

    sqlite3 *raw = bench::openRaw(path, kKey);

    qint64 check = bench::readChecksum(raw, consulta.sql, consulta.parametros);
    std::vector<double> rawMs, windowMs;
    QElapsedTimer t;
    for (int i = 0; i < kRuns; ++i) {
        t.start();
        check += bench::readChecksum(raw, consulta.sql, consulta.parametros);
        rawMs.push_back(t.nsecsElapsed() / 1e6);
        t.start();
        w->Combo1[1]->setListIndex(1);
        check += w->cantidadCursos();
        windowMs.push_back(t.nsecsElapsed() / 1e6);
    }
    sqlite3_close(raw);
    const int listed = w->cantidadCursos();
    ui::unloadAll();
    Module1::baseDatos.reset();

    const double r = bench::median(rawMs);
    const double g = bench::median(windowMs);
    const double ratio = g / r;
    std::printf("course instances: %d, listed by the filter: %d (checksum %lld)\n", kCourses, listed,
                static_cast<long long>(check));
    std::printf("raw statements:       %8.1f ms (median of %d)\n", r, kRuns);
    std::printf("filter and grid fill: %8.1f ms (median of %d)\n", g, kRuns);
    std::printf("ratio window/raw:     %8.2f (limit %.2f) %s\n", ratio, kLimit, ratio <= kLimit ? "ok" : "TOO SLOW");
    return ratio <= kLimit ? 0 : 1;
}
