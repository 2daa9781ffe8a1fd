// The export's text files against writing the same bytes from raw queries,
// side by side in one run.
//
// export: generaArchivosTexto over 100 000 students (every field filled),
//         200 000 enrolment rows (and as many class-date rows, not exported)
//         and 20 000 prospects of two courses each: the three queries read
//         forward-only through the layer, every field formatted and
//         encoded, the four files written.
// raw:    one prepared query per file stepped with the bare engine (same
//         key, page cache and collation), each row formatted into the same
//         bytes by a writer that knows only this data, the files written.
// The files of both sides must be equal. The sides run in turns, five rounds
// or more (bench/interleaved.h); the fastest runs are compared, and the
// median of the rounds' ratios (judgeRatio()). Exits with 1 when the export
// takes more than twice the raw writer, or more than that in most rounds.
//
// Then the export's read of the enrolment rows alone, on a file where each
// enrolment has a year of weekly class days beside it (40 rows of basasi to
// one enrolment row, as a branch keeps them), so that a read that scans
// basasi instead of the enrolment index takes several times as long: without
// the enrolment index, with the one an earlier version made, and as the
// start-up leaves it now; exits with 1 when the present one does not read the
// rows from the index alone, or takes more than half the time of the read
// without the index. (On the export's own file, whose enrolments and class
// days are as many, the two reads are nearly tied, whatever the plan.) With
// --base FILE the same on a copy of the large-file benchmark's file, whose
// enrolments have 13 class days each: there the present read must not take
// longer than the one without the index (5 % allowed for the timer).
#include "interleaved.h"
#include "raw_read.h"
#include "database/schema_steps.h"
#include "database/shipped_tables.h"
#include "exchange/fexp_textos.h"
#include "platform/db/collation.h"
#include "platform/db/database.h"
#include "platform/fs/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kStudents = 100000;
constexpr int kEnrolments = 200000;
constexpr int kProspects = 20000;
constexpr bench::Rounds kRounds{5, 20};       // the export against the raw writer
constexpr bench::Rounds kReadRounds{7, 28};   // the enrolment read in its three states
constexpr int kRuns = 5;                      // the export's files on the enrolment read's file
constexpr double kLimit = 2.0;
constexpr int kReadEnrolments = 40000;   // the file of the enrolment read
constexpr int kReadClassDays = 40;       // a year of weekly classes
constexpr double kReadLimit = 0.5;       // the indexed read against the scan, there
const QString kKey = QStringLiteral("clave de prueba");
const QDate kToday(2025, 2, 20);

void fill(const QString &path)
{
    auto base = db::Database::create(path, kKey);
    for (const db::TableDef &t : {datamodel::maealu(), datamodel::basasi(), datamodel::intcur()})
        base->createTable(t);
    db::Transaction tx(*base);
    QStringList cols;
    QStringList marks;
    for (const db::Field &f : datamodel::maealu().fields) {
        cols << f.name;
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("insert into maealu (%1) values (%2)")
                               .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    for (int i = 1; i <= kStudents; ++i) {
        QVariantList v;
        for (const db::Field &f : datamodel::maealu().fields) {
            switch (f.type) {
            case db::FieldType::Date:
                v << QStringLiteral("20%1-0%2-1%3 00:00:00").arg(10 + i % 15).arg(1 + i % 9).arg(i % 9);
                break;
            case db::FieldType::Text:
                v << (f.name == QLatin1String("apellido") ? QStringLiteral("MUÑOZ %1").arg(i)
                                                          : QStringLiteral("Texto de %1 %2").arg(f.name).arg(i))
                         .left(f.size);
                break;
            default:
                v << (f.name == QLatin1String("codalu") ? i : (i % 7));
                break;
            }
        }
        base->execute(insert, v);
    }
    for (int i = 0; i < kEnrolments; ++i) {
        const QVariantList v{1000 + i / 50, 1 + i % kStudents, QStringLiteral("1900-01-01 00:00:00"), i % 10,
                             (i % 100000) / 100.0, i % 3, QStringLiteral("240301"), QVariant()};
        base->execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, cuopag, imppag, asiste, ini, fin) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                      v);
        QVariantList c = v;
        c[2] = QStringLiteral("2024-03-05 00:00:00");
        base->execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, cuopag, imppag, asiste, ini, fin) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                      c);
    }
    for (int i = 0; i < kProspects; ++i)
        base->execute(QStringLiteral("insert into intcur (codfil, tipdni, nrodni, codcur1, codcur2, fecfor, memo, "
                                     "defasi, estado, nomint, domint, telint, emaint, lma, sn) "
                                     "values (12, 1, ?, ?, ?, '2024-05-06 00:00:00', 'Llamar a la tarde', 'S', "
                                     "'A', 'PEÑA ANA', 'Calle 123', '4444', 'a@b.c', '1', '0')"),
                      {30000000 + i, 1 + i % 300, 301 + i % 300});
    tx.commit();
}

// The file of the enrolment read: kReadEnrolments enrolment rows, each with
// kReadClassDays class days beside it in basasi, written by the engine itself.
void fillForRead(const QString &path)
{
    auto base = db::Database::create(path, kKey);
    for (const db::TableDef &t : {datamodel::maealu(), datamodel::basasi(), datamodel::intcur()})
        base->createTable(t);
    db::Transaction tx(*base);
    base->execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, cuopag, imppag, asiste, ini, fin) "
                                 "with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < ?) "
                                 "select 1000 + i / 50, 1 + i, '1900-01-01 00:00:00', i % 10, (i % 100000) / 100.0, "
                                 "i % 3, '240301', null from n"),
                  {kReadEnrolments});
    base->execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, cuopag, imppag, asiste) "
                                 "with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < ?), "
                                 "d(k) as (select 0 union all select k + 1 from d where k + 1 < ?) "
                                 "select 1000 + i / 50, 1 + i, "
                                 "strftime('%Y-%m-%d 00:00:00', '2024-03-04', '+' || (7 * k) || ' days'), 0, 0, "
                                 "(i + k) % 2 from n, d"),
                  {kReadEnrolments, kReadClassDays});
    tx.commit();
}

// ---- the raw writer

struct Out
{
    QFile file;
    QByteArray block;
    void open(const QString &path)
    {
        file.setFileName(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::exit(2);
    }
    void line(const QByteArray &l)
    {
        block += l;
        block += "\r\n";
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    void close()
    {
        file.write(block);
        block.clear();
        file.close();
    }
};

void digits(char *o, int width, qint64 n, bool zeros = true)
{
    char tmp[24];
    int len = 0;
    do {
        tmp[len++] = char('0' + n % 10);
        n /= 10;
    } while (n);
    while (zeros && len < width)
        tmp[len++] = '0';
    for (int i = 0; i < len && i < width; ++i)
        o[i] = tmp[len - 1 - i];
}

// UTF-8 text of characters below U+0100 (all this data holds) into bytes.
void text(char *o, int width, sqlite3_stmt *st, int c)
{
    const unsigned char *s = sqlite3_column_text(st, c);
    const int n = sqlite3_column_bytes(st, c);
    int w = 0;
    for (int i = 0; i < n && w < width; ++i) {
        unsigned char b = s[i];
        if (b >= 0x80)
            b = char(((b & 0x1F) << 6) | (s[++i] & 0x3F));
        o[w++] = char(b);
    }
}

void date(char *o, sqlite3_stmt *st, int c)
{
    const char *s = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
    std::memcpy(o, s, 4);
    std::memcpy(o + 4, s + 5, 2);
    std::memcpy(o + 6, s + 8, 2);
}

sqlite3_stmt *prepare(sqlite3 *h, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(h));
        std::exit(2);
    }
    return st;
}

void rawExport(const QString &dbPath, const QString &folder)
{
    sqlite3 *h = bench::openRaw(dbPath, kKey);
    db::detail::registerTextFunctions(h);
    {
        Out out;
        out.open(folder + QStringLiteral("/BASASI.TXT"));
        sqlite3_stmt *st = prepare(h, "select nrocur, codalu, feccla, cuopag, imppag, asiste, ini, fin from basasi "
                                      "where feccla = '1900-01-01 00:00:00'");
        QByteArray l;
        while (sqlite3_step(st) == SQLITE_ROW) {
            l.fill(' ', 64);
            char *o = l.data();
            digits(o, 6, sqlite3_column_int64(st, 0));
            digits(o + 6, 6, sqlite3_column_int64(st, 1));
            date(o + 12, st, 2);
            digits(o + 20, 2, sqlite3_column_int64(st, 3));
            digits(o + 22, 6, qint64(std::round(sqlite3_column_double(st, 4) * 100)));
            digits(o + 29, 1, sqlite3_column_int64(st, 5));
            if (sqlite3_column_type(st, 6) != SQLITE_NULL)
                text(o + 30, 6, st, 6);
            if (sqlite3_column_type(st, 7) != SQLITE_NULL)
                text(o + 36, 6, st, 7);
            out.line(l);
        }
        sqlite3_finalize(st);
        out.close();
    }
    {
        Out out;
        out.open(folder + QStringLiteral("/INTCUR.TXT"));
        sqlite3_stmt *st = prepare(h, "select codfil, tipdni, nrodni, codcur1, codcur2, fecfor, memo, defasi, "
                                      "estado, nomint, domint, telint, emaint, lma, sn from intcur");
        QByteArray l;
        while (sqlite3_step(st) == SQLITE_ROW) {
            l.fill(' ', 512);
            char *o = l.data();
            digits(o + 3, 3, sqlite3_column_int64(st, 0));
            digits(o + 6, 1, sqlite3_column_int64(st, 1));
            digits(o + 7, 8, sqlite3_column_int64(st, 2));
            date(o + 15, st, 5);
            text(o + 23, 120, st, 6);
            text(o + 143, 1, st, 7);
            text(o + 144, 1, st, 8);
            text(o + 145, 30, st, 9);
            text(o + 175, 40, st, 10);
            text(o + 215, 30, st, 11);
            text(o + 245, 30, st, 12);
            text(o + 275, 1, st, 13);
            text(o + 298, 1, st, 14);
            for (int c : {3, 4}) {
                std::memset(o, ' ', 3);
                digits(o, 3, sqlite3_column_int64(st, c), false);
                out.line(l);
            }
        }
        sqlite3_finalize(st);
        out.close();
    }
    {
        Out out;
        out.open(folder + QStringLiteral("/MAEALU.TXT"));
        const db::TableDef def = datamodel::maealu();
        QByteArray sql = "select ";
        for (int i = 0; i < def.fields.size(); ++i)
            sql += (i ? ", " : "") + def.fields[i].name.toLatin1();
        sql += " from maealu";
        sqlite3_stmt *st = prepare(h, sql.constData());
        // Widths of the layout, in the order of the fields.
        const int widths[] = {6, 20, 30, 8, 20, 10, 5, 5, 15, 1, 20, 20, 20, 20, 30, 3, 3, 1, 1, 1, 1, 1, 9, 20,
                              8, 8, 8, 1, 1, 1, 2, 2, 2, 2, 2, 2, 60, 60, 60, 1, 1, 1, 1, 1, 1, 1, 50, 1, 30, 15,
                              20, 6, 6, 10, 20, 30};
        QByteArray l;
        while (sqlite3_step(st) == SQLITE_ROW) {
            l.fill(' ', 1024);
            char *o = l.data();
            for (int c = 0; c < def.fields.size(); ++c) {
                if (sqlite3_column_type(st, c) != SQLITE_NULL) {
                    switch (def.fields[c].type) {
                    case db::FieldType::Text: text(o, widths[c], st, c); break;
                    case db::FieldType::Date: date(o, st, c); break;
                    default: digits(o, widths[c], sqlite3_column_int64(st, c)); break;
                    }
                }
                o += widths[c];
            }
            out.line(l);
        }
        sqlite3_finalize(st);
        out.close();
    }
    Out pagos;
    pagos.open(folder + QStringLiteral("/PAGOS.TXT"));
    pagos.close();
    sqlite3_close_v2(h);
}

void programExport(const QString &dbPath, const QString &folder, int &photos)
{
    auto base = db::Database::open(dbPath, kKey, db::Sharing::Shared, db::Access::ReadOnly);
    fexp_textos::Avisos avisos;
    avisos.copiaFoto = [&photos](qint32) { ++photos; };
    fexp_textos::generaArchivosTexto(*base, folder, kToday, avisos);
}

// The export's read of the enrolment rows (BASASI.TXT's query, every column
// read through the layer) on `base`, in ms; `rows` gets the rows read.
double enrolmentRead(db::Database &base, qint64 &rows)
{
    bench::Stopwatch t;
    qint64 n = 0;
    double sum = 0;
    base.forEachRow(fexp_textos::sqlInscripciones(), {QStringLiteral("1900-01-01 00:00:00")},
                    [&](const db::Row &r) {
                        ++n;
                        sum += r.toDouble(0) + r.toDouble(3) + r.toDouble(4) + r.toDouble(5);
                    });
    const double ms = t.ms();
    rows = n + (sum < 0 ? 1 : 0);
    return ms;
}

QString enrolmentPlan(const QString &path, const QString &key)
{
    auto base = db::Database::open(path, key, db::Sharing::Shared, db::Access::ReadOnly);
    db::Snapshot s = base->snapshot(QStringLiteral("explain query plan ") + fexp_textos::sqlInscripciones(),
                                    {QStringLiteral("1900-01-01 00:00:00")});
    QStringList plan;
    for (; !s.eof(); s.moveNext())
        plan << s.value(s.fieldCount() - 1).toString();
    return plan.join(QStringLiteral("; "));
}

// The enrolment read in three states, each on a copy of `source` of its own
// (`copies` followed by 0, 1 and 2 and ".mdb"): without the enrolment index
// (before the start-up made it), with the index an earlier version made
// (without cuopag and imppag, so every row is looked up in the table), and as
// the start-up leaves that file now; the three read in turns
// (bench/interleaved.h), each timed by its fastest run. Prints each time, its
// plan, and the ratios of the present one to the two others; true when the
// present one reads from the index alone within `limit` times the read
// without the index.
bool enrolmentReads(const QString &source, const QString &key, const QString &copies, double limit)
{
    struct State
    {
        const char *name;
        std::function<void(db::Database &)> prepare;
    };
    const State states[] = {
        {"without the enrolment index",
         [](db::Database &d) {
             if (!d.findIndex(QStringLiteral("basasi"), QStringLiteral("feccla")).isEmpty())
                 d.dropIndex(QStringLiteral("basasi"), QStringLiteral("feccla"));
         }},
        {"with the earlier enrolment index",
         [](db::Database &d) {
             d.createIndex(QStringLiteral("basasi"),
                           db::Index(QStringLiteral("feccla"),
                                     {QStringLiteral("feccla"), QStringLiteral("nrocur"), QStringLiteral("codalu"),
                                      QStringLiteral("ini"), QStringLiteral("fin"), QStringLiteral("asiste")}));
         }},
        {"as the start-up leaves it", [](db::Database &d) { datamodel::creaIndices(d); }},
    };
    constexpr int kStates = 3;
    QString paths[kStates];
    std::unique_ptr<db::Database> bases[kStates];
    qint64 rows[kStates] = {0, 0, 0};
    std::vector<bench::Run> reads;
    for (int i = 0; i < kStates; ++i) {
        paths[i] = copies + QString::number(i) + QStringLiteral(".mdb");
        QFile::remove(paths[i]);
        if (!QFile::copy(source, paths[i]))
            return false;
        {
            // Each state as the one before it leaves the file: the present
            // one is the start-up's step on a file with the earlier index.
            auto d = db::Database::open(paths[i], key);
            for (int j = 0; j <= i; ++j)
                states[j].prepare(*d);
        }
        bases[i] = db::Database::open(paths[i], key, db::Sharing::Shared, db::Access::ReadOnly);
        reads.push_back([&base = *bases[i], &n = rows[i]] { return enrolmentRead(base, n); });
    }
    const bench::Times times = bench::interleaved(reads, kReadRounds);
    for (auto &base : bases)
        base.reset();
    double ms[kStates];
    QString plan;
    for (int i = 0; i < kStates; ++i) {
        ms[i] = times.fastest(std::size_t(i));
        plan = enrolmentPlan(paths[i], key);
        std::printf("  %-30s %8.0f ms (%lld rows)  %s\n", states[i].name, ms[i], rows[i], qPrintable(plan));
    }
    std::printf("  (fastest of %d runs each, in turns)\n", times.rounds());
    // As the start-up leaves the file, the rows are read from the index alone.
    const bool porIndice = plan.contains(QStringLiteral("COVERING INDEX basasi__feccla"));
    if (!porIndice)
        std::printf("  the enrolment read: FAILED: its plan does not read from the index basasi__feccla alone\n");
    const bench::RatioVerdict v = bench::judgeRatio(times, 2, 0, limit);
    const bool pronto = v.ok();
    std::printf("  ratio now/without the index: %.2f (limit %.2f), median of the rounds' %.2f (limit %.2f) %s;"
                " now/earlier index: %.2f\n",
                v.fastest, v.limit, v.median, v.medianLimit, v.word(), ms[2] / ms[1]);
    // The three files in one read transaction: what a workstation that
    // commits meanwhile waits for, at most.
    QTemporaryDir ocen;
    const bench::Times exports = bench::interleaved({bench::timed([&] {
                                                         auto base = db::Database::open(paths[2], key);
                                                         fexp_textos::generaArchivosTexto(*base, ocen.path(), kToday,
                                                                                          {});
                                                     })},
                                                    bench::Rounds::exactly(kRuns));
    std::printf("  the export's text files (their one read transaction): %.0f ms\n", exports.fastest(0));
    // The copies, and the files the program's layer keeps beside them.
    for (const QString &path : paths) {
        const QString beside = path.chopped(int(std::strlen(".mdb")));
        for (const QString &f : {path, beside + QStringLiteral(".lck"), beside + QStringLiteral(".esc")})
            QFile::remove(f);
    }
    return porIndice && pronto;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    // --base FILE: also the enrolment read on a copy of the large-file
    // benchmark's file (filial_bench_historia --base FILE).
    QString historia;
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--base"))
        historia = args[2];
    const QString dbPath = dir.filePath(QStringLiteral("base1.mdb"));
    fill(dbPath);
    const QString a = dir.filePath(QStringLiteral("programa"));
    const QString b = dir.filePath(QStringLiteral("raw"));
    QDir().mkpath(a);
    QDir().mkpath(b);

    int photos = 0;
    const bench::Times times = bench::interleaved(
        {bench::timed([&] { programExport(dbPath, a, photos); }), bench::timed([&] { rawExport(dbPath, b); })},
        kRounds);
    for (const char *name : {"BASASI.TXT", "INTCUR.TXT", "MAEALU.TXT", "PAGOS.TXT"}) {
        const QByteArray x = files::readAll(a + QLatin1Char('/') + QLatin1String(name));
        const QByteArray y = files::readAll(b + QLatin1Char('/') + QLatin1String(name));
        if (x != y) {
            std::fprintf(stderr, "%s differs (%lld and %lld bytes)\n", name, qint64(x.size()), qint64(y.size()));
            return 2;
        }
    }
    const bench::RatioVerdict v = bench::judgeRatio(times, 0, 1, kLimit);
    std::printf("\n%d students, %d enrolments, %d prospects (fastest of %d runs each, in turns):\n", kStudents,
                kEnrolments, kProspects, times.rounds());
    std::printf("  export (generaArchivosTexto): %8.0f ms\n", times.fastest(0));
    std::printf("  raw queries, same bytes:      %8.0f ms\n", times.fastest(1));
    std::printf("  ratio export/raw: %.2f (limit %.1f), median of the rounds' %.2f (limit %.1f) %s\n", v.fastest,
                v.limit, v.median, v.medianLimit, v.word());

    std::printf("\nthe enrolment read, %d enrolments with %d class days each:\n", kReadEnrolments,
                kReadClassDays);
    const QString readPath = dir.filePath(QStringLiteral("lectura.mdb"));
    fillForRead(readPath);
    bool enrolmentsOk = enrolmentReads(readPath, kKey, dir.filePath(QStringLiteral("indices")), kReadLimit);
    if (!historia.isEmpty()) {
        std::printf("the enrolment read on %s:\n", qPrintable(historia));
        enrolmentsOk =
            enrolmentReads(historia, QStringLiteral("clave de prueba"), historia + QStringLiteral(".export"), 1.05)
            && enrolmentsOk;
    }
    return v.ok() && enrolmentsOk ? 0 : 1;
}
