// Keystrokes in the quick-search dialog over 100 000 students: each against
// the same SQL run with raw SQLCipher statements, side by side on the same
// keyed file, and a user's typing in a dialog just opened in a new process.
//
// dialog: the search text of an open fBusqRapida (students, the whole student
//         table, no where clause) changes by one keystroke: the filter is
//         built, the grid reads the rows that fill it in the list's order
//         on the program's connection and counts the rest of the list, so
//         that its scroll bar spans the whole list (the codes of the rest
//         are read as the user scrolls on), and the grid is painted.
// raw:    a connection of its own (same key and page cache, the program's
//         NOCASE collation and like() registered, so both sides do the same
//         matching and sorting) prepares the very SQL of the dialog's rows,
//         binds the same values and steps over every row, reading every
//         column.
// The file is the one the start-up leaves: its schema steps have made the
// students' indexes (with --sin-indices they are left out, to see what they
// bring). The keystrokes are those of typing "GARCIA M", "ÑO" and "120" into
// an empty box, the first letters "M", "S", "R" and "Z", plus a blank
// (every student, sorted). Each is measured in turns with its raw
// statements, fifteen rounds or more (bench/interleaved.h), after a warm-up
// that fills both page caches. Prints the query plans of each keystroke, the
// fastest run of each side and their ratio (for information: the dialog
// reads the rows it shows, the raw statements step over every row), the
// median time of the dialog's keystroke and that of reading the codes of the
// whole list after it (what the user's scrolling to its end reads, for
// information). For reference it also prints the raw time with SQLite's own
// ASCII like() and NOCASE.
//
// Then the typing as a user does it the first time: a new process of this
// program (--secuencia FILE) opens the file and the dialog over every
// student and types "GARCIA M" letter by letter, empties the box (every
// student again), types "120" and empties the box again; each keystroke is
// timed as above (text changed, grid painted). No warm-up: the sequence runs
// in five new processes or more, up to fifteen while a keystroke's fastest
// run still falls (bench::repeated), and each keystroke is judged by its
// median over the processes (over the limit in most processes is too slow;
// one process the machine disturbed is not). Beside each keystroke it prints
// that median, its fastest and slowest run and the most pages of fresh
// memory it took in one process (a loaded machine gives each new page
// slowly). One more process types the same and counts every row of each
// step after it (untimed: the count reads the codes the grid leaves for the
// user's scrolling), and each step must have as many rows as its query.
//
// Exits with 1 when a keystroke's fastest run warm or the median of its warm
// runs (bench::judgeLimit()), or its median over the new processes, took
// more than 100 ms, when a plan does not read the
// students through the surname index (a sort of the whole table in a
// temporary tree is the slow plan it guards) or the rows read later through
// the key, when the count of a keystroke's rows reads the students' rows
// instead of the entries of an index that covers its condition, or when the
// rows differ.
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
#include <QProcess>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <sys/resource.h>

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

// A user's typing in a dialog just opened in a new process, on a database
// just opened: repeated in as many processes (bench::repeated), the least
// disturbed judged; no warm-up.
constexpr bench::Rounds kFreshRounds{5, 15, false};
const char kSequenceOption[] = "--secuencia";
// The same typing, each step followed by a count of every row the grid has
// (which reads the keys the grid leaves for the user's scrolling): the rows
// checked, the times not judged.
const char kCountOption[] = "--secuencia-contada";

// One step of that typing: the text typed at the caret (one character), or
// the whole box selected and deleted (empty `typed`).
struct Step
{
    QString typed;
};

// Letters narrowing, the box emptied (every student again), digits, the box
// emptied again.
std::vector<Step> sequence()
{
    std::vector<Step> steps;
    for (const QString &text : {QStringLiteral("GARCIA M"), QString(), QStringLiteral("120"), QString()}) {
        if (text.isEmpty())
            steps.push_back({QString()});
        for (const QChar c : text)
            steps.push_back({QString(c)});
    }
    return steps;
}

// The box's text after each step, from an empty box.
std::vector<QString> textsOf(const std::vector<Step> &steps)
{
    std::vector<QString> texts;
    QString box;
    for (const Step &s : steps) {
        box = s.typed.isEmpty() ? QString() : box + s.typed;
        texts.push_back(box);
    }
    return texts;
}

// The pages of memory this process has been given so far (its minor page
// faults): what a step takes of fresh memory, which a loaded machine gives
// slowly.
long pagesGiven()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// The child's side: opens the database at `path`, the dialog over every
// student, and types the sequence; prints the opening's time and then each
// step's (ms, rows, pages of fresh memory), one line each. The rows are those
// the grid has read (what fills it); with `count`, every row its query has,
// counted after the step's time.
int typeInNewProcess(const QString &path, bool count)
{
    Module1::baseDatos = db::Database::open(path, kKey);
    fBusqRapida::sql = kSql;
    fBusqRapida::parametros = {};
    Module1::modoBusqueda = 0;
    fBusqRapida *d = ui::form<fBusqRapida>();
    QImage image(d->Dg->size(), QImage::Format_ARGB32_Premultiplied);
    long pages = pagesGiven();
    bench::Stopwatch opening;
    d->show();
    d->Dg->render(&image);
    const double openingMs = opening.ms();
    auto rows = [&] { return count ? d->Dg->recordCount() : d->Dg->hasRows() ? 1 : 0; };
    std::printf("%.3f %d %ld\n", openingMs, rows(), pagesGiven() - pages);
    for (const Step &s : sequence()) {
        if (s.typed.isEmpty())
            d->TxBusqueda->selectAll();   // not timed: what the user selects to delete
        pages = pagesGiven();
        bench::Stopwatch t;
        if (s.typed.isEmpty())
            d->TxBusqueda->del();
        else
            d->TxBusqueda->insert(s.typed);
        d->Dg->render(&image);
        const double ms = t.ms();
        const long taken = pagesGiven() - pages;
        std::printf("%.3f %d %ld\n", ms, rows(), taken);
    }
    std::fflush(stdout);
    d->unload();
    Module1::baseDatos.reset();
    return 0;
}

// One run of the sequence in a new process: the times of the opening and of
// each step, the rows shown after each and the pages of fresh memory each took.
struct Typing
{
    std::vector<double> ms;
    std::vector<int> rows;
    std::vector<long> pages;
};

Typing typeInChild(const QString &path, bool count = false)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(count ? kCountOption : kSequenceOption), path});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "the typing's process failed\n");
        std::exit(2);
    }
    Typing t;
    for (const QByteArray &line : child.readAllStandardOutput().trimmed().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() != 3)
            break;
        t.ms.push_back(f[0].toDouble());
        t.rows.push_back(f[1].toInt());
        t.pages.push_back(f[2].toLong());
    }
    if (t.ms.size() != sequence().size() + 1) {
        std::fprintf(stderr, "the typing's process said too little\n");
        std::exit(2);
    }
    return t;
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

struct Keystroke
{
    QString before;   // the box's text before the key
    QString after;    // and after it
    std::vector<double> dialogMs, rawMs, asciiMs;
    std::vector<double> restMs;   // every code of the list, as the user's scrolling to its end reads them
    int rows = 0;
    fBusqRapida_filtro::Consulta query;     // what the dialog ran for it
    fBusqRapida_filtro::Consulta counted;   // and counted, for its scroll bar
};

// The count of a keystroke's rows reads the entries of an index that holds
// every column its condition tests, never the students' rows.
bool countReadsAnIndex(sqlite3 *handle, const QString &what, const QString &sql)
{
    const QString plan = bench::queryPlan(handle, sql);
    std::printf("  plan of %s: %s\n", qPrintable(what), qPrintable(plan));
    const bool ok =
        plan.contains(QStringLiteral("USING COVERING INDEX")) && !plan.contains(QStringLiteral("TEMP B-TREE"));
    if (!ok)
        std::printf("  %s: FAILED: its plan does not count through an index that covers the condition\n",
                    qPrintable(what));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    bench::sinPantalla();
    QApplication app(argc, argv);
    bench::preparaInterfaz();
    if (argc > 2 && std::strcmp(argv[1], kSequenceOption) == 0)
        return typeInNewProcess(QString::fromLocal8Bit(argv[2]), false);
    if (argc > 2 && std::strcmp(argv[1], kCountOption) == 0)
        return typeInNewProcess(QString::fromLocal8Bit(argv[2]), true);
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
        keys.push_back({typed.left(i - 1), typed.left(i), {}, {}, {}, {}, 0, {}, {}});
    for (const QString &t : {QStringLiteral("Ñ"), QStringLiteral("ÑO"), QStringLiteral("1"), QStringLiteral("12"),
                             QStringLiteral("120"), QStringLiteral("M"), QStringLiteral("S"), QStringLiteral("R"),
                             QStringLiteral("Z")})
        keys.push_back({t.left(t.size() - 1), t, {}, {}, {}, {}, 0, {}, {}});
    keys.push_back({QString(), QStringLiteral(" "), {}, {}, {}, {}, 0, {}, {}});

    qint64 check = 0;
    auto dialogKey = [&](Keystroke &k) {
        d->TxBusqueda->setText(k.before);   // not timed
        bench::Stopwatch t;
        d->TxBusqueda->setText(k.after);
        d->Dg->render(&image);
        const double ms = t.ms();
        bench::Stopwatch rest;
        k.rows = d->Dg->recordCount();
        k.restMs.push_back(rest.ms());
        k.query = d->consultaActual();
        k.counted = d->consultaSinOrden();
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
    // index, no sort of the table in a temporary tree: the dialog's grid the
    // rows that fill it, and the codes of the rest as the user scrolls on
    // (each read stops where its rows end), the raw statements every row.
    // The dialog counts the rows of the list on the entries of an index that
    // holds the columns its condition tests. A row read later is read by its
    // code alone, through the key.
    bool ok = true;
    for (const Keystroke &k : keys) {
        const QString what = QStringLiteral("\"%1\"").arg(k.after);
        ok = bench::planReads(raw.h, what + QStringLiteral(" (the dialog's first rows)"),
                              QStringLiteral("select * from (") + k.query.sql + QStringLiteral("\n) limit ?"),
                              {QStringLiteral("maealu__apellido")}, {QStringLiteral("TEMP B-TREE")})
             && ok;
        ok = bench::planReads(raw.h, what + QStringLiteral(" (the dialog's further codes)"),
                              QStringLiteral("select \"codalu\" from (") + k.query.sql
                                  + QStringLiteral("\n) limit ?"),
                              {QStringLiteral("maealu__apellido")}, {QStringLiteral("TEMP B-TREE")})
             && ok;
        ok = countReadsAnIndex(raw.h, what + QStringLiteral(" (the dialog's count)"),
                               QStringLiteral("select count(*) from (") + k.counted.sql + QStringLiteral("\n)"))
             && ok;
        ok = bench::planReads(raw.h, what + QStringLiteral(" (raw)"), k.query.sql,
                              {QStringLiteral("maealu__apellido")}, {QStringLiteral("TEMP B-TREE")})
             && ok;
    }
    ok = bench::planReads(raw.h, QStringLiteral("the dialog's rows read later, by code"),
                          QStringLiteral("select * from (") + fBusqRapida_filtro::sinOrden(kSql)
                              + QStringLiteral("\n) where \"codalu\" in (?, ?, ?, ?)"),
                          {QStringLiteral("maealu__PrimaryKey")})
         && ok;
    std::printf("%-16s %7s %8s %8s %6s %9s %9s %9s\n", "keystroke", "rows", "dialog", "raw", "ratio",
                "dialog(m)", "raw ASCII", "rest(m)");
    double worstTyping = 0;
    for (const Keystroke &k : keys) {
        const bench::LimitVerdict v = bench::judgeLimit(k.dialogMs, kLimitMs);
        const double dm = v.fastest;
        const double rm = bench::fastest(k.rawMs);
        const double ratio = dm / rm;
        ok = ok && v.ok();
        if (!k.after.trimmed().isEmpty())
            worstTyping = std::max(worstTyping, dm);
        QString key = k.after.right(1);
        if (key == QLatin1String(" "))
            key = QStringLiteral("space");
        const QString label = QLatin1Char('"') + k.before + QStringLiteral("\" + ") + key;
        std::printf("%-16s %7d %8.1f %8.1f %6.2f %9.1f %9.1f %9.1f %s\n", qPrintable(label), k.rows, dm, rm,
                    ratio, v.median, bench::fastest(k.asciiMs), bench::median(k.restMs), v.word());
    }
    std::printf("rest: the codes of every row of the list after the keystroke, read as the user's scrolling to"
                " its end reads them (for information)\n");
    std::printf("slowest keystroke with a search text (fastest run): %.1f ms\n", worstTyping);
    std::printf("limit: each keystroke's fastest run and the median of its runs at most %.0f ms, each read through"
                " the surname index: %s\n",
                kLimitMs, ok ? "ok" : "TOO SLOW");

    // A user's typing in a dialog just opened in a new process.
    const std::vector<Step> steps = sequence();
    const std::vector<QString> texts = textsOf(steps);
    // The rows each step has, counted in a process of their own (the count
    // reads every code, which the typing's processes leave for the user's
    // scrolling).
    const std::vector<int> rowsShown = typeInChild(path, true).rows;
    std::vector<int> rowsFound;    // whether each step found a row, in every process alike
    std::vector<long> mostPages;   // each step's, in the process that took the most
    const bench::Times fresh = bench::repeated(
        [&] {
            const Typing t = typeInChild(path);
            if (rowsFound.empty()) {
                rowsFound = t.rows;
                mostPages = t.pages;
            }
            if (t.rows != rowsFound) {
                std::fprintf(stderr, "the typing showed other rows in another process\n");
                std::exit(2);
            }
            for (std::size_t i = 0; i < t.pages.size(); ++i)
                mostPages[i] = std::max(mostPages[i], t.pages[i]);
            return t.ms;
        },
        kFreshRounds);
    // The rows each step must show: the same query counted raw.
    auto expected = [&](const QString &text) {
        const QString base = text.trimmed().isEmpty() ? kSql : fBusqRapida_filtro::sinOrden(kSql);
        const fBusqRapida_filtro::Consulta c = fBusqRapida_filtro::armaConsulta(
            base, {}, fBusqRapida_filtro::armaFiltro(fBusqRapida_filtro::Modo::Alumnos, text,
                                                     fBusqRapida_filtro::tieneWhere(base)),
            fBusqRapida_filtro::ordenInicial());
        return raw.run(c.sql, c.parametros, check);
    };
    // Each keystroke is judged by its median over the processes, as a ratio
    // is by the median of its rounds: over the limit in most processes is
    // too slow, one process the machine disturbed is not.
    std::printf("typing in a dialog just opened in a new process on a database just opened, %d to %d processes,"
                " in ms:\n",
                kFreshRounds.least, fresh.rounds());
    std::printf("%-22s %7s %8s %8s %8s %6s\n", "keystroke", "rows", "median", "fastest", "slowest", "pages");
    bool freshOk = true;
    if (rowsShown[0] != kRows) {
        std::printf("the opening shows %d students, not %d: FAILED\n", rowsShown[0], kRows);
        freshOk = false;
    }
    auto slowest = [&](std::size_t i) { return *std::max_element(fresh.ms[i].begin(), fresh.ms[i].end()); };
    std::printf("%-22s %7d %8.1f %8.1f %8.1f %6ld (opening, for information)\n", "opening", rowsShown[0],
                fresh.median(0), fresh.fastest(0), slowest(0), mostPages[0]);
    QString before;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const QString label = steps[i].typed.isEmpty()
                                  ? QLatin1Char('"') + before + QStringLiteral("\" emptied")
                                  : QLatin1Char('"') + before + QStringLiteral("\" + ")
                                        + (steps[i].typed == QLatin1String(" ") ? QStringLiteral("space")
                                                                                 : steps[i].typed);
        const int rows = rowsShown[i + 1];
        const int want = expected(texts[i]);
        const double ms = fresh.median(i + 1);
        const bool rowsOk = rows == want && rowsFound[i + 1] == (want > 0 ? 1 : 0);
        const bool keyOk = rowsOk && ms <= kLimitMs;
        freshOk = freshOk && keyOk;
        std::printf("%-22s %7d %8.1f %8.1f %8.1f %6ld %s\n", qPrintable(label), rows, ms, fresh.fastest(i + 1),
                    slowest(i + 1), mostPages[i + 1],
                    !rowsOk ? "FAILED (rows)" : keyOk ? "ok" : "TOO SLOW");
        before = texts[i];
    }
    std::printf("median, fastest and slowest: of the processes; rows: every row of the step's query (counted in a"
                " process of its own);\npages: the most pages of fresh memory (4 KiB) a step took in one process\n");
    std::printf("limit: each keystroke's median over the processes at most %.0f ms: %s\n", kLimitMs,
                freshOk ? "ok" : "TOO SLOW");
    ok = ok && freshOk;
    Module1::baseDatos.reset();
    return ok ? 0 : 1;
}
