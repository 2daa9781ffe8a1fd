// One keystroke in the quick-search dialog over 100 000 students, against the
// same SQL run with raw SQLCipher statements, side by side on the same keyed
// file.
//
// dialog: the search text of an open fBusqRapida (students, the whole student
//         table, no where clause) changes by one keystroke: the filter is
//         built, the grid runs the query on the program's connection and
//         reads its rows in one pass, and the grid is painted.
// raw:    a connection of its own (same key and page cache, the program's
//         NOCASE collation and like() registered, so both sides do the same
//         matching and sorting) prepares the very SQL the dialog ran, binds
//         the same values and steps over every row, reading every column.
// The file is the one the start-up leaves: its schema steps have made the
// students' indexes (with --sin-indices they are left out, to see what they
// bring). The keystrokes are those of typing "GARCIA M", "ÑO" and "120" into
// an empty box, the first letters "M", "S", "R" and "Z", plus a blank
// (every student, sorted). Each is measured in turns with its raw
// statements, fifteen rounds or more (bench/interleaved.h), after a warm-up
// that fills both page caches. Prints the query plan of each keystroke, the
// fastest run of each side and their ratio (for information: the dialog
// holds every row it lists, the raw statements only step over them) and the
// median time of the dialog's keystroke, and exits with 1 when a keystroke's
// fastest run is above 100 ms or its plan does not read the
// students through the surname index (a sort of the whole table in a
// temporary tree is the slow plan it guards). For reference it also prints
// the raw time with SQLite's own ASCII like() and NOCASE.
#include "program_context.h"
#include "interleaved.h"
#include "raw_read.h"
#include "students.h"
#include "database/schema_steps.h"
#include "database/shipped_tables.h"
#include "platform/db/collation.h"
#include "platform/db/database.h"
#include "platform/ui/controls.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "shell/fBusqRapida.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kRows = bench::kStudents;
constexpr bench::Rounds kRounds{15, 45};
constexpr double kLimitMs = 100.0;
const QString kKey = QStringLiteral("clave de prueba");
const QString kSql = QStringLiteral("select codalu, apellido, nombres from maealu");

struct Raw
{
    sqlite3 *h = nullptr;
    Raw(const QString &path, bool programText) : h(bench::openRaw(path, kKey))
    {
        if (programText && db::detail::registerTextFunctions(h) != SQLITE_OK) {
            std::fprintf(stderr, "raw open: %s\n", sqlite3_errmsg(h));
            std::exit(2);
        }
    }
    ~Raw() { sqlite3_close(h); }

    int run(const QString &sql, const QVariantList &params, qint64 &sum)
    {
        return bench::readAllRaw(h, sql, params, sum);
    }
};

struct Keystroke
{
    QString before;   // the box's text before the key
    QString after;    // and after it
    std::vector<double> dialogMs, rawMs, asciiMs;
    int rows = 0;
    fBusqRapida_filtro::Consulta query;   // what the dialog ran for it
};

} // namespace

int main(int argc, char **argv)
{
    bench::sinPantalla();
    QApplication app(argc, argv);
    bench::preparaInterfaz();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("base1.mdb"));

    const bool conIndices = !(argc > 1 && std::strcmp(argv[1], "--sin-indices") == 0);
    Module1::baseDatos = db::Database::create(path, kKey);
    Module1::baseDatos->createTable(datamodel::maealu());
    bench::fillStudents(*Module1::baseDatos);
    if (conIndices)
        datamodel::creaIndices(*Module1::baseDatos);   // as the start-up does
    Raw raw(path, true);
    Raw ascii(path, false);

    // The dialog as a caller opens it (shown without the modal loop, which
    // would wait for the user).
    fBusqRapida::sql = kSql;
    fBusqRapida::parametros = {};
    Module1::modoBusqueda = 0;
    fBusqRapida *d = ui::form<fBusqRapida>();
    d->show();
    QImage image(d->Dg->size(), QImage::Format_ARGB32_Premultiplied);

    std::vector<Keystroke> keys;
    const QString typed = QStringLiteral("GARCIA M");
    for (int i = 1; i <= typed.size(); ++i)
        keys.push_back({typed.left(i - 1), typed.left(i), {}, {}, {}, 0, {}});
    for (const QString &t : {QStringLiteral("Ñ"), QStringLiteral("ÑO"), QStringLiteral("1"), QStringLiteral("12"),
                             QStringLiteral("120"), QStringLiteral("M"), QStringLiteral("S"), QStringLiteral("R"),
                             QStringLiteral("Z")})
        keys.push_back({t.left(t.size() - 1), t, {}, {}, {}, 0, {}});
    keys.push_back({QString(), QStringLiteral(" "), {}, {}, {}, 0, {}});

    qint64 check = 0;
    auto dialogKey = [&](Keystroke &k) {
        d->TxBusqueda->setText(k.before);   // not timed
        bench::Stopwatch t;
        d->TxBusqueda->setText(k.after);
        d->Dg->render(&image);
        const double ms = t.ms();
        k.rows = d->Dg->recordCount();
        k.query = d->consultaActual();
        check += k.rows + image.pixel(5, 5);
        return ms;
    };
    auto rawKey = [&](Raw &r, const Keystroke &k) {
        // The very SQL and values the dialog ran for this keystroke.
        const fBusqRapida_filtro::Consulta &c = k.query;
        bench::Stopwatch t;
        const int rows = r.run(c.sql, c.parametros, check);
        const double ms = t.ms();
        if (rows != k.rows) {
            std::fprintf(stderr, "row counts differ for \"%s\": %d raw, %d dialog\n",
                         qPrintable(k.after), rows, k.rows);
            std::exit(2);
        }
        return ms;
    };

    // Warm-up: both page caches hold the table.
    for (Keystroke &k : keys) {
        dialogKey(k);
        rawKey(raw, k);
    }
    // Each keystroke in turns with its raw statements.
    int rounds = 0;
    for (Keystroke &k : keys) {
        const bench::Times t = bench::interleaved(
            {[&] { return dialogKey(k); }, [&] { return rawKey(raw, k); }, [&] { return rawKey(ascii, k); }},
            kRounds);
        k.dialogMs = t.ms[0];
        k.rawMs = t.ms[1];
        k.asciiMs = t.ms[2];
        rounds = std::max(rounds, t.rounds());
    }
    d->unload();

    std::printf("students: %d, %s (checksum %lld); fastest and median of %d to %d runs in turns, in ms\n", kRows,
                conIndices ? "with the students' indexes" : "WITHOUT the students' indexes",
                static_cast<long long>(check), kRounds.least, rounds);
    // Every keystroke reads the students in the surname order through their
    // index: no sort of the table in a temporary tree.
    bool ok = true;
    for (const Keystroke &k : keys)
        ok = bench::planReads(raw.h, QStringLiteral("\"%1\"").arg(k.after), k.query.sql,
                              {QStringLiteral("maealu__apellido")}, {QStringLiteral("TEMP B-TREE")})
             && ok;
    std::printf("%-16s %7s %8s %8s %6s %9s %9s\n", "keystroke", "rows", "dialog", "raw", "ratio",
                "dialog(m)", "raw ASCII");
    double worstTyping = 0;
    for (const Keystroke &k : keys) {
        const double dm = bench::fastest(k.dialogMs);
        const double rm = bench::fastest(k.rawMs);
        const double ratio = dm / rm;
        const bool keyOk = dm <= kLimitMs;
        ok = ok && keyOk;
        if (!k.after.trimmed().isEmpty())
            worstTyping = std::max(worstTyping, dm);
        QString key = k.after.right(1);
        if (key == QLatin1String(" "))
            key = QStringLiteral("space");
        const QString label = QLatin1Char('"') + k.before + QStringLiteral("\" + ") + key;
        std::printf("%-16s %7d %8.1f %8.1f %6.2f %9.1f %9.1f %s\n", qPrintable(label), k.rows, dm, rm, ratio,
                    bench::median(k.dialogMs), bench::fastest(k.asciiMs), keyOk ? "ok" : "TOO SLOW");
    }
    std::printf("slowest keystroke with a search text (fastest run): %.1f ms\n", worstTyping);
    std::printf("limit: each keystroke's fastest run at most %.0f ms, each read through the surname index: %s\n",
                kLimitMs, ok ? "ok" : "TOO SLOW");
    Module1::baseDatos.reset();
    return ok ? 0 : 1;
}
