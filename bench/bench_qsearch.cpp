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
// The keystrokes are those of typing "GARCIA M" and "120" into an empty box,
// plus a blank (every student, sorted). Each is measured several times,
// alternately, after a warm-up that fills both page caches; the fastest run
// of each side is compared (the least disturbed by other work on the
// machine). Prints both, their ratio, the median time of the dialog's
// keystroke, and exits with 1 when the dialog takes more than 1.5 times the
// raw statements. For reference it also prints the raw time with SQLite's
// own ASCII like() and NOCASE.
#include "raw_read.h"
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
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 15;
constexpr double kLimit = 1.5;
const QString kKey = QStringLiteral("clave de prueba");
const QString kSql = QStringLiteral("select codalu, apellido, nombres from maealu");

const char *const kSurnames[] = {
    "GARCIA", "FERNANDEZ", "GONZALEZ", "RODRIGUEZ", "LOPEZ", "MARTINEZ", "SANCHEZ", "PEREZ",
    "GOMEZ", "MUÑOZ", "DIAZ", "ALVAREZ", "ROMERO", "SOSA", "TORRES", "RUIZ", "BENITEZ",
    "ACOSTA", "MEDINA", "HERRERA", "SUAREZ", "AGUIRRE", "GIMENEZ", "GUTIERREZ", "PEREYRA",
    "ROJAS", "MOLINA", "CASTRO", "ORTIZ", "SILVA", "NUÑEZ", "LUNA", "JUAREZ", "CABRERA",
    "RIOS", "FERREYRA", "GODOY", "MORALES", "DOMINGUEZ", "O'GARA"};
const char *const kNames[] = {
    "MARIA", "ANA", "LAURA", "SOFIA", "LUCIA", "VALENTINA", "CAMILA", "MARTINA", "JULIETA",
    "FLORENCIA", "MICAELA", "AGUSTINA", "CAROLINA", "PAULA", "NATALIA", "ROCIO", "BELEN",
    "MILAGROS", "VICTORIA", "JUAN", "CARLOS", "JOSE", "LUIS", "MATIAS", "NICOLAS"};

template <std::size_t N>
QString pick(const char *const (&list)[N], quint32 &seed)
{
    seed = seed * 1103515245u + 12345u;
    return QString::fromUtf8(list[(seed >> 16) % N]);
}

// 100 000 students in the program's layout, with the address, telephone,
// e-mail and dates filled as a branch's file has them.
void fill(db::Database &db)
{
    db.createTable(datamodel::maealu());
    quint32 seed = 7;
    db.begin();
    for (int i = 1; i <= kRows; ++i) {
        QString surname = pick(kSurnames, seed);
        if (i % 4 == 0)
            surname += QLatin1Char(' ') + pick(kSurnames, seed);
        QString names = pick(kNames, seed);
        if (i % 3 != 0)
            names += QLatin1Char(' ') + pick(kNames, seed);
        db.execute(QStringLiteral("insert into maealu (codalu, apellido, nombres, callep, nrop, localidad,"
                                  " telefono, nrodocumento, fechanacimiento, fechaalta, estado, obs1, email)"
                                  " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {i, surname.left(20), names.left(30), QStringLiteral("AV. SIEMPRE VIVA"),
                    QString::number(100 + i % 5000), QStringLiteral("SAN MARTIN"),
                    QStringLiteral("011-4%1").arg(i, 7, 10, QLatin1Char('0')), 20000000 + i,
                    QDate(1970 + i % 35, 1 + i % 12, 1 + i % 28), QDate(2015 + i % 10, 1 + i % 12, 1),
                    QStringLiteral("A"), QStringLiteral("SIN OBSERVACIONES"),
                    QStringLiteral("alumno%1@correo.com").arg(i)});
    }
    db.commit();
}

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

double fastest(const std::vector<double> &v)
{
    return *std::min_element(v.begin(), v.end());
}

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::applyProgramFont();
    Module1::conectaInterfaz();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("base1.mdb"));

    Module1::baseDatos = db::Database::create(path, kKey);
    fill(*Module1::baseDatos);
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
    for (const QString &t : {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("120")})
        keys.push_back({t.left(t.size() - 1), t, {}, {}, {}, 0, {}});
    keys.push_back({QString(), QStringLiteral(" "), {}, {}, {}, 0, {}});

    qint64 check = 0;
    auto dialogKey = [&](Keystroke &k) {
        d->TxBusqueda->setText(k.before);   // not timed
        QElapsedTimer t;
        t.start();
        d->TxBusqueda->setText(k.after);
        d->Dg->render(&image);
        const double ms = t.nsecsElapsed() / 1e6;
        k.rows = d->Dg->recordCount();
        k.query = d->consultaActual();
        check += k.rows + image.pixel(5, 5);
        return ms;
    };
    auto rawKey = [&](Raw &r, const Keystroke &k) {
        // The very SQL and values the dialog ran for this keystroke.
        const fBusqRapida_filtro::Consulta &c = k.query;
        QElapsedTimer t;
        t.start();
        const int rows = r.run(c.sql, c.parametros, check);
        const double ms = t.nsecsElapsed() / 1e6;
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
    for (int run = 0; run < kRuns; ++run) {
        for (Keystroke &k : keys) {
            k.dialogMs.push_back(dialogKey(k));
            k.rawMs.push_back(rawKey(raw, k));
            k.asciiMs.push_back(rawKey(ascii, k));
        }
    }
    d->unload();

    std::printf("students: %d (checksum %lld); fastest and median of %d runs, in ms\n", kRows,
                static_cast<long long>(check), kRuns);
    std::printf("%-16s %7s %8s %8s %6s %9s %9s\n", "keystroke", "rows", "dialog", "raw", "ratio",
                "dialog(m)", "raw ASCII");
    bool ok = true;
    double worstTyping = 0;
    for (const Keystroke &k : keys) {
        const double dm = fastest(k.dialogMs);
        const double rm = fastest(k.rawMs);
        const double ratio = dm / rm;
        ok = ok && ratio <= kLimit;
        if (!k.after.trimmed().isEmpty())
            worstTyping = std::max(worstTyping, bench::median(k.dialogMs));
        QString key = k.after.right(1);
        if (key == QLatin1String(" "))
            key = QStringLiteral("space");
        const QString label = QLatin1Char('"') + k.before + QStringLiteral("\" + ") + key;
        std::printf("%-16s %7d %8.1f %8.1f %6.2f %9.1f %9.1f %s\n", qPrintable(label), k.rows, dm, rm, ratio,
                    bench::median(k.dialogMs), fastest(k.asciiMs), ratio <= kLimit ? "ok" : "TOO SLOW");
    }
    std::printf("slowest keystroke with a search text (median): %.1f ms\n", worstTyping);
    std::printf("ratio dialog/raw, limit %.2f: %s\n", kLimit, ok ? "ok" : "TOO SLOW");
    Module1::baseDatos.reset();
    return ok ? 0 : 1;
}
