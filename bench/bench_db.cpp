// The database layer against raw prepared SQLCipher statements, side by side:
// 100 000 keyed inserts in one transaction, 100 000 seeks, and a full scan
// with LIKE over 100 000 student rows (56 columns), with the page cache the
// layer sets on both sides, each pair in turns (bench/interleaved.h). Prints
// each ratio layer/raw at the end, from the fastest run of each side, and the
// median of the rounds' ratios, and exits with 1 when the inserts or the
// seeks take more than 1.5 times the raw statements, or more than that in
// most rounds (judgeRatio()); the scan compares two like() functions, for
// information.
#include "interleaved.h"
#include "platform/dates.h"
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kTemplates = 1000;
constexpr double kLimit = 1.5;   // the layer against raw statements, inserts and seeks
// The rounds of a pair: the inserts and the seeks take seconds a run (each
// on a new file or a new connection), the scan a few dozen milliseconds (its
// warm-up fills the page caches). The inserts write and sync a new file each
// run, so the disk's other work weighs on them as well as the processors':
// they get more rounds than the seeks for their fastest runs to show.
constexpr bench::Rounds kInsertRounds{9, 27, false};
constexpr bench::Rounds kLongRounds{5, 15, false};
constexpr bench::Rounds kShortRounds{15, 45, true};
const QString kKey = QStringLiteral("clave de prueba");

// The student table: name, type, text width.
struct Column { const char *name; db::FieldType type; int size; };
const Column kColumns[] = {
    {"codalu", db::FieldType::Long, 0}, {"apellido", db::FieldType::Text, 20},
    {"nombres", db::FieldType::Text, 30}, {"codposp", db::FieldType::Text, 8},
    {"callep", db::FieldType::Text, 20}, {"nrop", db::FieldType::Text, 10},
    {"pisop", db::FieldType::Text, 5}, {"dptop", db::FieldType::Text, 5},
    {"barriop", db::FieldType::Text, 15}, {"provinciap", db::FieldType::Text, 1},
    {"localidad", db::FieldType::Text, 20}, {"telefono", db::FieldType::Text, 20},
    {"entre1", db::FieldType::Text, 20}, {"entre2", db::FieldType::Text, 20},
    {"horari", db::FieldType::Text, 30}, {"filori", db::FieldType::Integer, 0},
    {"filact", db::FieldType::Integer, 0}, {"estpri", db::FieldType::Text, 1},
    {"estsec", db::FieldType::Text, 1}, {"estter", db::FieldType::Text, 1},
    {"estuni", db::FieldType::Text, 1}, {"tipodocumento", db::FieldType::Byte, 0},
    {"nrodocumento", db::FieldType::Long, 0}, {"nacionalidad", db::FieldType::Text, 20},
    {"fechanacimiento", db::FieldType::Date, 0}, {"fechaalta", db::FieldType::Date, 0},
    {"fechamodificacion", db::FieldType::Date, 0}, {"sexo", db::FieldType::Text, 1},
    {"estciv", db::FieldType::Text, 1}, {"estado", db::FieldType::Text, 1},
    {"codest1", db::FieldType::Text, 2}, {"codest2", db::FieldType::Text, 2},
    {"codest3", db::FieldType::Text, 2}, {"codest4", db::FieldType::Text, 2},
    {"codest5", db::FieldType::Text, 2}, {"codest6", db::FieldType::Text, 2},
    {"obs1", db::FieldType::Text, 60}, {"obs2", db::FieldType::Text, 60},
    {"obs3", db::FieldType::Text, 60}, {"alergi", db::FieldType::Text, 1},
    {"epilep", db::FieldType::Text, 1}, {"diabet", db::FieldType::Text, 1},
    {"asmati", db::FieldType::Text, 1}, {"hipert", db::FieldType::Text, 1},
    {"embara", db::FieldType::Text, 1}, {"tratam", db::FieldType::Text, 1},
    {"causa", db::FieldType::Text, 50}, {"cobmed", db::FieldType::Text, 1},
    {"nomcob", db::FieldType::Text, 30}, {"nrocob", db::FieldType::Text, 15},
    {"telcob", db::FieldType::Text, 20}, {"clave1", db::FieldType::Long, 0},
    {"clave2", db::FieldType::Long, 0}, {"clave3", db::FieldType::Text, 10},
    {"clave4", db::FieldType::Text, 20}, {"email", db::FieldType::Text, 30},
};
constexpr int kColumnCount = int(std::size(kColumns));
static_assert(kColumnCount == 56);

// One value in both forms: as a caller of the layer holds it and as raw code binds it.
struct RawValue
{
    enum Type { Null, Int, Text } type = Null;
    long long i = 0;
    std::string text;
};

struct Data
{
    std::vector<std::vector<QVariant>> layer;   // kTemplates rows
    std::vector<std::vector<RawValue>> raw;
    std::vector<int> seekOrder;                   // a permutation of 1..kRows
    QStringList names;
};

const Data &data()
{
    static const Data d = [] {
        Data d;
        std::mt19937 rng(42);
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        const char *surnames[] = {"GARCÍA", "FERNÁNDEZ", "GONZÁLEZ", "RODRÍGUEZ", "LÓPEZ", "MARTÍNEZ",
                                  "SÁNCHEZ", "PÉREZ", "GÓMEZ", "MUÑOZ", "NÚÑEZ", "ÁLVAREZ", "ROMERO",
                                  "DÍAZ", "TORRES", "RUIZ", "BAEZ", "OBAL", "ACUÑA", "SOSA"};
        const char *given[] = {"MARÍA JOSÉ", "ANA", "LUCÍA", "SOFÍA", "JUAN PABLO", "CAROLINA", "VALERIA",
                               "MARTÍN", "NOELIA", "FLORENCIA"};
        const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ ");
        auto word = [&](int len) {
            QString s;
            for (int i = 0; i < len; ++i)
                s += letters[pick(letters.size())];
            return s;
        };
        for (const Column &c : kColumns)
            d.names << QString::fromLatin1(c.name);
        for (int t = 0; t < kTemplates; ++t) {
            std::vector<QVariant> row;
            for (int c = 0; c < kColumnCount; ++c) {
                const Column &col = kColumns[c];
                QVariant v;
                switch (col.type) {
                case db::FieldType::Long:
                case db::FieldType::Integer:
                    v = pick(col.type == db::FieldType::Long ? 40000000 : 900);
                    break;
                case db::FieldType::Byte:
                    v = 1 + pick(4);
                    break;
                case db::FieldType::Date:
                    v = QDate(1950, 1, 1).addDays(pick(27000));
                    break;
                default:
                    if (c == 1)
                        v = QString::fromUtf8(surnames[pick(20)]) + (pick(3) ? QString() : QStringLiteral(" ") + word(5));
                    else if (c == 2)
                        v = QString::fromUtf8(given[pick(10)]);
                    else if (col.size == 1)
                        v = pick(2) ? QStringLiteral("S") : QStringLiteral("N");
                    else if (c == 53 || c == 54)
                        v = QVariant();   // clave3, clave4: Null for students of the branch
                    else if (col.size >= 50)
                        v = pick(3) ? QString() : word(10 + pick(col.size - 10));
                    else
                        v = word(std::max(1, col.size / 2 + pick(col.size / 2 + 1)));
                }
                row.push_back(v);
            }
            std::vector<RawValue> raw;
            for (const QVariant &v : row) {
                RawValue r;
                if (!v.isValid()) {
                    r.type = RawValue::Null;
                } else if (v.typeId() == QMetaType::Int) {
                    r.type = RawValue::Int;
                    r.i = v.toInt();
                } else if (v.typeId() == QMetaType::QDate) {
                    r.type = RawValue::Text;
                    r.text = dates::canonical(v.toDate()).toStdString();
                } else {
                    r.type = RawValue::Text;
                    r.text = v.toString().toStdString();
                }
                raw.push_back(r);
            }
            d.layer.push_back(row);
            d.raw.push_back(raw);
        }
        for (int i = 1; i <= kRows; ++i)
            d.seekOrder.push_back(i);
        std::shuffle(d.seekOrder.begin(), d.seekOrder.end(), rng);
        return d;
    }();
    return d;
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A new keyed file with the empty student table and its primary key.
QString newStudentFile(const QString &name)
{
    const QString path = folder().filePath(name);
    QFile::remove(path);
    auto db = db::Database::create(path, kKey);
    db::TableDef def{QStringLiteral("maealu"), {}, {{QStringLiteral("PrimaryKey"), {QStringLiteral("codalu")}}}};
    for (const Column &c : kColumns)
        def.fields << db::Field(QString::fromLatin1(c.name), c.type, c.size,
                                c.type == db::FieldType::Date || c.type == db::FieldType::Text ? QVariant() : QVariant(0));
    db->createTable(def);
    return path;
}

// A raw connection set up as the layer sets its own: key, busy timeout, page cache.
struct Raw
{
    sqlite3 *h = nullptr;
    explicit Raw(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        const QByteArray k = kKey.toUtf8();
        sqlite3_key(h, k.constData(), int(k.size()));
        sqlite3_busy_timeout(h, 5000);   // the bare engine's own wait
        exec(("PRAGMA cache_size = -" + std::to_string(db::kPageCacheKiB)).c_str());
    }
    ~Raw() { sqlite3_close_v2(h); }
    void exec(const char *sql)
    {
        if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(h));
            std::abort();
        }
    }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(h));
            std::abort();
        }
        return s;
    }
};

void rawInsertAll(const QString &path)
{
    const Data &d = data();
    Raw raw(path);
    std::string sql = "INSERT INTO maealu VALUES (?";
    for (int c = 1; c < kColumnCount; ++c)
        sql += ", ?";
    sql += ")";
    sqlite3_stmt *st = raw.prepare(sql.c_str());
    raw.exec("BEGIN IMMEDIATE");
    for (int i = 0; i < kRows; ++i) {
        const std::vector<RawValue> &row = d.raw[std::size_t(i % kTemplates)];
        sqlite3_bind_int64(st, 1, i + 1);
        for (int c = 1; c < kColumnCount; ++c) {
            const RawValue &v = row[std::size_t(c)];
            switch (v.type) {
            case RawValue::Null: sqlite3_bind_null(st, c + 1); break;
            case RawValue::Int: sqlite3_bind_int64(st, c + 1, v.i); break;
            case RawValue::Text:
                sqlite3_bind_text(st, c + 1, v.text.data(), int(v.text.size()), SQLITE_STATIC);
                break;
            }
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(st);
    }
    raw.exec("COMMIT");
    sqlite3_finalize(st);
}

// The filled file the seeks and scans read (made once).
const QString &filledFile()
{
    static const QString path = [] {
        const QString p = newStudentFile(QStringLiteral("filled.mdb"));
        rawInsertAll(p);
        return p;
    }();
    return path;
}

bool rowsMissing = false;   // the layer's inserts lost rows

// The pairs compared: one run of each side, each in ms. What puts a side
// where it starts (a new file, a connection opened) is not timed. The
// inserts and the seeks open a connection of their own each run, so a seek
// run reads its pages into an empty page cache; the scan is repeated on a
// connection whose page cache holds the table.

// --- 1. keyed inserts --------------------------------------------------------------------

double insertLayer()
{
    const Data &d = data();
    const QString path = newStudentFile(QStringLiteral("insert_layer.mdb"));
    auto db = db::Database::open(path, kKey);
    bench::Stopwatch t;
    {
        db::Transaction tr(*db);
        db::TableRecordset rs = db->table(QStringLiteral("maealu"));
        for (int i = 0; i < kRows; ++i) {
            const std::vector<QVariant> &row = d.layer[std::size_t(i % kTemplates)];
            rs.addNew();
            rs.setValue(d.names[0], i + 1);
            for (int c = 1; c < kColumnCount; ++c)
                rs.setValue(d.names[c], row[std::size_t(c)]);
            rs.update();
        }
        tr.commit();
    }
    const double ms = t.ms();
    if (db->scalar(QStringLiteral("SELECT count(*) FROM maealu")).toInt() != kRows)
        rowsMissing = true;
    return ms;
}

double insertRaw()
{
    const QString path = newStudentFile(QStringLiteral("insert_raw.mdb"));
    bench::Stopwatch t;
    rawInsertAll(path);
    return t.ms();
}

// --- 2. seeks -------------------------------------------------------------------------------

double seekLayer()
{
    const Data &d = data();
    auto db = db::Database::open(filledFile(), kKey);
    db::TableRecordset rs = db->table(QStringLiteral("maealu"));
    rs.setIndex(QStringLiteral("PrimaryKey"));
    const QString apellido = QStringLiteral("apellido"), nombres = QStringLiteral("nombres");
    long long chars = 0;
    bench::Stopwatch t;
    for (int key : d.seekOrder) {
        if (!rs.seek(key))
            std::abort();
        chars += rs.value(apellido).toString().size() + rs.value(nombres).toString().size();
    }
    const double ms = t.ms();
    benchmark::DoNotOptimize(chars);
    return ms;
}

double seekRaw()
{
    const Data &d = data();
    Raw raw(filledFile());
    sqlite3_stmt *st = raw.prepare("SELECT * FROM maealu WHERE codalu = ?");
    long long chars = 0;
    bench::Stopwatch t;
    for (int key : d.seekOrder) {
        sqlite3_bind_int64(st, 1, key);
        if (sqlite3_step(st) != SQLITE_ROW)
            std::abort();
        chars += sqlite3_column_bytes(st, 1) + sqlite3_column_bytes(st, 2);
        sqlite3_reset(st);
    }
    const double ms = t.ms();
    benchmark::DoNotOptimize(chars);
    sqlite3_finalize(st);
    return ms;
}

// --- 3. full scan with LIKE, repeated -------------------------------------------------------

const char *kScanSql = "SELECT codalu, apellido, nombres FROM maealu WHERE apellido LIKE ?";

// Each side keeps its connection from run to run; the warm-up fills its
// page cache.
struct ScanLayer
{
    std::unique_ptr<db::Database> db = db::Database::open(filledFile(), kKey);
    int found = 0;

    double operator()()
    {
        bench::Stopwatch t;
        db::Snapshot s = db->snapshot(QString::fromLatin1(kScanSql), {QStringLiteral("%ez%")});
        const double ms = t.ms();
        found = s.recordCount();
        return ms;
    }
};

struct ScanRaw
{
    Raw raw{filledFile()};
    sqlite3_stmt *st = raw.prepare(kScanSql);
    int found = 0;

    ScanRaw() = default;
    ScanRaw(const ScanRaw &) = delete;
    ScanRaw &operator=(const ScanRaw &) = delete;
    ~ScanRaw() { sqlite3_finalize(st); }

    double operator()()
    {
        bench::Stopwatch t;
        int n = 0;
        sqlite3_bind_text(st, 1, "%ez%", -1, SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW)
            ++n;
        sqlite3_reset(st);
        const double ms = t.ms();
        found = n;
        return ms;
    }
};

// --- for information: the first scan after opening, and the page cache's size --------------

void ScanLayerCold(benchmark::State &state)
{
    for (auto _ : state) {
        auto db = db::Database::open(filledFile(), kKey);
        const auto start = std::chrono::steady_clock::now();
        db->snapshot(QString::fromLatin1(kScanSql), {QStringLiteral("%ez%")});
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// The page cache needed for the scan: a scan repeated on a connection whose
// cache cannot hold the table reads and decrypts every page again.
void ScanWithCache(benchmark::State &state)
{
    Raw raw(filledFile());
    raw.exec(("PRAGMA cache_size = -" + std::to_string(state.range(0))).c_str());
    sqlite3_stmt *st = raw.prepare(kScanSql);
    auto scan = [&] {
        sqlite3_bind_text(st, 1, "%ez%", -1, SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_reset(st);
    };
    scan();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scan();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    sqlite3_finalize(st);
}

void registerAll()
{
    benchmark::RegisterBenchmark("scan/layer, first scan after opening", ScanLayerCold)
        ->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
    benchmark::RegisterBenchmark("scan/raw, second scan with a page cache of KiB:", ScanWithCache)
        ->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime()
        ->Arg(2000)->Arg(32 * 1024)->Arg(48 * 1024)->Arg(64 * 1024)->Arg(72 * 1024)->Arg(80 * 1024)
        ->Arg(96 * 1024)->Arg(128 * 1024);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    data();
    filledFile();

    // Each pair runs in turns, layer and raw (bench/interleaved.h), so that
    // the rest of the machine weighs on both sides alike; the ratio takes the
    // fastest run of each side. The inserts and the seeks are held to the
    // limit; the scan compares the program's Spanish like() with the engine's
    // own, for information.
    struct Pair
    {
        const char *what;
        bench::Run layer, raw;
        bench::Rounds rounds;
        bool held;
    };
    ScanLayer scanLayer;
    ScanRaw scanRaw;
    const Pair pairs[] = {
        {"100 000 keyed inserts", insertLayer, insertRaw, kInsertRounds, true},
        {"100 000 seeks", seekLayer, seekRaw, kLongRounds, true},
        {"full scan with LIKE", [&] { return scanLayer(); }, [&] { return scanRaw(); }, kShortRounds, false},
    };
    std::vector<bench::Times> times;
    for (const Pair &p : pairs) {
        times.push_back(bench::interleaved({p.layer, p.raw}, p.rounds));
        const bench::Times &t = times.back();
        std::printf("%-24s layer %8.1f ms, raw %8.1f ms (fastest of %d runs each; medians %.1f and %.1f ms)\n",
                    p.what, t.fastest(0), t.fastest(1), t.rounds(), t.median(0), t.median(1));
        std::fflush(stdout);
    }
    std::printf("full scan with LIKE: %d rows through the layer, %d raw\n\n", scanLayer.found, scanRaw.found);

    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    {
        auto db = db::Database::open(filledFile(), kKey);
        const qint64 pages = db->scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
        const qint64 pageSize = db->scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        std::printf("\n%d student rows: file of %lld pages of %lld bytes (%.1f MiB); page cache %d KiB\n",
                    kRows, pages, pageSize, double(pages * pageSize) / 1048576.0, db::kPageCacheKiB);
    }
    std::printf("\nratio layer/raw (fastest run of each, in turns; the median of the rounds' ratios):\n");
    bool ok = !rowsMissing;
    if (rowsMissing)
        std::printf("  the layer's inserts: FAILED: rows missing\n");
    for (std::size_t i = 0; i < std::size(pairs); ++i) {
        const Pair &p = pairs[i];
        const bench::Times &t = times[i];
        const bench::RatioVerdict v = bench::judgeRatio(t, 0, 1, kLimit);
        const bool within = !p.held || v.ok();
        ok = ok && within;
        std::printf("  %-24s %.2f  (%.0f ms / %.0f ms); median %.2f %s\n", p.what, v.fastest, t.fastest(0),
                    t.fastest(1), v.median, !p.held ? "(information)" : v.word());
    }
    std::printf("limit: inserts and seeks within %.2f times the raw statements (the fastest runs and the median"
                " of the rounds): %s\n",
                kLimit, ok ? "ok" : "TOO SLOW");
    return ok ? 0 : 1;
}
