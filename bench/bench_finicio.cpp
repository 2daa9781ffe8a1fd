// The main window's course list with 20 000 course instances, on the file as
// the start-up leaves it (its index step run): a filter chosen in its box as
// the user does (the click handler builds the query, the grid reads the
// course numbers in the list's order and the rows it shows, the count is
// shown) against a raw statement written for the same rows, side by side on
// the same keyed file.
//
// raw:    a connection of its own (same key and page cache as the program's),
//         the statement with its value bound, stepped over every row, every
//         column read by its type.
// window: finicio loaded and shown on the program's connection; the box's
//         entry chosen, every other box on its all-entries choice.
// Both read the same number of rows and run in turns after a warm-up, nine
// rounds or more (bench/interleaved.h). The long lists (every course instance, the open ones) hold
// when the fastest run of the window takes at most 1.5 times the fastest of
// the raw statement, and not much more in most rounds (judgeRatio()); a
// course code's or a teacher's list, a few rows whose time is the window's
// own fixed work, holds by its plan. Every case's plans,
// of the window's list and of the reference, must read through the indexes
// named (the course instances of a course code or teacher through theirs,
// each row's course and teacher by key). Exits with 1 otherwise.
#include "program_context.h"
#include "raw_read.h"
#include "database/makedb.h"
#include "database/schema_steps.h"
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
constexpr bench::Rounds kRounds{9, 36};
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
    datamodel::creaIndices(db);   // as the next start does
}

// The reference: the course instances with their course and teacher, by
// description and number.
QString referencia(const char *condicion)
{
    return QStringLiteral("select bc.nrocur, bc.codcur, mc.descri, bc.estado, bc.fecini, bc.fecfin, bc.horario,"
                          " bc.codpro, mp.nombre from bascur bc join maecur mc on mc.codcur = bc.codcur"
                          " join maepro mp on mp.codigo = bc.codpro")
        + QLatin1String(condicion) + QStringLiteral(" order by mc.descri, bc.nrocur");
}

struct Caso
{
    const char *nombre;
    int caja;             // the filter box chosen in
    int entrada;          // and its entry
    QString referencia;
    bool porCociente;     // held to the ratio (a long list) or by its plan alone
    QStringList indices;  // what the plans read through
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

    finicio *w = ui::form<finicio>();
    w->show();
    app.processEvents();
    sqlite3 *raw = bench::openRaw(path, kKey);

    const QStringList porClave{QStringLiteral("maecur__PrimaryKey"), QStringLiteral("maepro__PrimaryKey")};
    const std::vector<Caso> casos = {
        {"every course instance", 1, 0, referencia(""), true, porClave},
        {"state \"A-Abierto\"", 1, 1, referencia(" where bc.estado = ?"), true, porClave},
        {"a course code", 0, 5, referencia(" where bc.codcur = ?"), false,
         porClave + QStringList{QStringLiteral("bascur__codcur")}},
        {"a teacher", 5, 5, referencia(" where bc.codpro = ?"), false,
         porClave + QStringList{QStringLiteral("bascur__codpro")}},
    };
    bool ok = true;
    qint64 check = 0;
    std::printf("%-24s %7s %10s %10s %6s %6s %5s\n", "filter (fastest, ms)", "rows", "raw", "window", "ratio",
                "median", "runs");
    for (const Caso &c : casos) {
        // Every other box on its all-entries choice, then the case's entry.
        for (int caja : {0, 1, 5})
            if (caja != c.caja)
                w->Combo1[caja]->setListIndex(0);
        w->Combo1[c.caja]->setListIndex(c.entrada);
        QVariantList valores;
        if (c.caja == 1 && c.entrada != 0)
            valores << QStringLiteral("A");
        else if (c.caja != 1)
            valores << w->Combo1[c.caja]->itemData(c.entrada);
        // Warm-up, and the same rows on both sides.
        qint64 suma = 0;
        const int filasRaw = bench::readAllRaw(raw, c.referencia, valores, suma);
        if (!bench::sameRows(c.nombre, w->cantidadCursos(), filasRaw)) {
            ok = false;
            continue;
        }
        const bench::Times t = bench::alternately(kRounds, raw, c.referencia, valores, [&] {
            w->Combo1[c.caja]->setListIndex(c.entrada);
            return qint64(w->cantidadCursos());
        }, check);
        const bench::RatioVerdict v = bench::judgeRatio(t, bench::kWindow, bench::kRaw, kLimit);
        const bool bien = !c.porCociente || v.ok();
        ok = ok && bien;
        std::printf("%-24s %7d %10.1f %10.1f %6.2f %6.2f %5d %s\n", c.nombre, filasRaw, t.fastest(bench::kRaw),
                    t.fastest(bench::kWindow), v.fastest, v.median, t.rounds(),
                    !c.porCociente ? "(held by its plan)" : v.word());
        ok = bench::planReads(raw, QStringLiteral("the window's list"), w->consultaCursos().sql, c.indices) && ok;
        ok = bench::planReads(raw, QStringLiteral("the reference"), c.referencia, c.indices) && ok;
    }
    sqlite3_close(raw);
    ui::unloadAll();
    Module1::baseDatos.reset();
    std::printf("course instances: %d (checksum %lld); limit: the long lists within %.2f times the raw statement"
                " (the fastest runs and the median of the rounds' ratios), every list read through its indexes:"
                " %s\n",
                kCourses, static_cast<long long>(check), kLimit, ok ? "ok" : "TOO SLOW");
    return ok ? 0 : 1;
}
