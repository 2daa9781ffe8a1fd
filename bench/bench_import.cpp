// The head office import against raw prepared SQLCipher statements, side by
// side in one run, in two parts.
//
// Students (--alumnos): a MAEALU.TXT of 50 000 students of the branch (684
//   positions a line, Windows-1252, every field filled as the head office
//   fills it) is read from disk and merged into an empty maealu by the
//   import's student reader: the file read, each line read once and checked,
//   then one write transaction that reads the stored students' dates once,
//   decides each line on them and inserts it. Raw: the same 50 000 rows,
//   converted beforehand (not timed), inserted into an empty maealu of a file
//   of the same layout through one prepared INSERT in one transaction on a
//   bare connection with the same key, page cache and collation. Seven runs
//   of each or more, in turns (bench/interleaved.h), each into a new file;
//   the fastest of each compared, and the median of the rounds' ratios
//   (judgeRatio()).
//
// First import (--inicial): the whole first import of a large branch at ten
//   times its size (see import_files.h: 100 000 students, 20 000 course
//   instances with 280 000 class days, 2 100 000 enrolment and attendance
//   lines, 20 000 prospects, the catalogues and the set-up) through the
//   import's run, on a database as the start-up leaves it, in a process of
//   its own: its time and the peak of its resident memory. Raw: every row the
//   import wrote, read back from its file beforehand (not timed), inserted
//   table by table into a copy of the same empty database through one
//   prepared INSERT a table in one transaction. Three runs of each, in turns
//   (bench/interleaved.h); since a run takes a minute or more, the ratio is
//   the median of the three rounds' (the two runs of a round follow each
//   other, the fastest runs of the two sides may be minutes apart); and the
//   highest peak.
//
// Regular import (--regular): a regular import of the same branch at ten
//   times its size after its first import (import_files.h: MAEALU.TXT with
//   every tenth student modified since and 1 000 new ones, BASCUR.TXT and the
//   catalogues as the first import brought them), through the import's run on
//   the file the first import left, in a process of its own: its time and its
//   peak. Three runs, each on a copy of that file.
//
// While each import runs, another workstation (a thread of this process,
// with a connection of its own through the program's database layer) reads
// one student by key every 20 ms, as a window reads: the longest of its
// reads is how long the import held the others' reads (behind its lock on
// the file, from its first write into the file, past what it keeps in
// memory, to its commit). That read, and when it began, are set against the
// import's time by the clock: the import holds its lock while other work
// on the machine keeps it waiting for a processor as well, so the hold
// takes in those waits, which the import's time for the ratio leaves out.
//
// Exits with 1 when an import takes more than twice the raw inserts, when an
// import's peak is above 500 MB, or when a regular import holds the others'
// reads for more than 5 s in each of its runs (only its commit may: a
// regular import is made while the branch works; a first import, made when
// the branch is set up, may hold them longer, and its figure is printed).
// Without an option every part runs.
#include "import_files.h"
#include "interleaved.h"
#include "database/makedb.h"
#include "database/schema_steps.h"
#include "database/shipped_tables.h"
#include "database/upgrade.h"
#include "exchange/fimp_maealu.h"
#include "exchange/fimp_secuencia.h"
#include "platform/db/collation.h"
#include "platform/db/database.h"
#include "platform/dates.h"
#include "platform/fs/files.h"
#include "platform/settings.h"
#include "program/installation.h"
#include "resources/strings.h"
#include "shell/flogo_arranque.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kStudents = 50000;
constexpr bench::Rounds kRounds{7, 21, false};
constexpr int kRunsFirstImport = 3;
constexpr int kRunsRegularImport = 3;
constexpr double kLimit = 2.0;
// An import's peak of resident memory, in bytes.
constexpr qint64 kPeakLimit = 500LL * 1000 * 1000;
// The longest a regular import may hold another workstation's read, in ms:
// its commit's.
constexpr double kReadHeldLimitMs = 5000;
constexpr int kBranch = bench::import_files::kBranch;
const QString kKey = QStringLiteral("clave de prueba");
const char *const kChildOption = "--importa";

void check(int rc, sqlite3 *h, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(h));
        std::exit(2);
    }
}

sqlite3 *openRaw(const QString &path)
{
    sqlite3 *h = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), h, "open");
    const QByteArray k = kKey.toUtf8();
    check(sqlite3_key(h, k.constData(), int(k.size())), h, "key");
    sqlite3_busy_timeout(h, 5000);   // the bare engine's own wait
    check(sqlite3_exec(h, ("PRAGMA cache_size = -" + std::to_string(db::kPageCacheKiB)).c_str(), nullptr,
                       nullptr, nullptr),
          h, "cache");
    check(db::detail::registerTextFunctions(h), h, "collation");
    return h;
}

// The rows of one table as raw code binds them, row after row in one buffer:
// each value a type byte, then 8 bytes of its integer or real, or the 4
// bytes of its length and its bytes (so the rows made beforehand take little
// room and leave the heap as the program would find it).
class RawTable
{
public:
    enum Type : char { Null, Int, Real, Text };

    RawTable(QString name, int columns) : name_(std::move(name)), columns_(columns) {}

    const QString &name() const { return name_; }
    qint64 rows() const { return rows_; }

    void addNull() { data_.append(char(Null)); }
    void addInt(qint64 v) { addFixed(Int, &v); }
    void addReal(double v) { addFixed(Real, &v); }
    void addText(const char *p, int n)
    {
        data_.append(char(Text));
        data_.append(reinterpret_cast<const char *>(&n), sizeof n);
        data_.append(p, n);
    }
    // A value as the program hands it to the engine.
    void add(const QVariant &v)
    {
        if (!v.isValid()) {
            addNull();
        } else if (v.typeId() == QMetaType::QDate) {
            const QByteArray t = dates::canonical(v.toDate()).toUtf8();
            addText(t.constData(), int(t.size()));
        } else if (v.typeId() == QMetaType::QString) {
            const QByteArray t = v.toString().toUtf8();
            addText(t.constData(), int(t.size()));
        } else if (v.typeId() == QMetaType::Double) {
            addReal(v.toDouble());
        } else {
            addInt(v.toLongLong());
        }
    }
    // Column `c` of the statement's current row.
    void add(sqlite3_stmt *st, int c)
    {
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_NULL: addNull(); break;
        case SQLITE_INTEGER: addInt(sqlite3_column_int64(st, c)); break;
        case SQLITE_FLOAT: addReal(sqlite3_column_double(st, c)); break;
        default:
            addText(reinterpret_cast<const char *>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
            break;
        }
    }
    void endRow() { ++rows_; }

    // Inserts every row through one prepared INSERT on `h`.
    void insert(sqlite3 *h) const
    {
        std::string sql = "INSERT INTO " + name_.toStdString() + " VALUES (?";
        for (int c = 1; c < columns_; ++c)
            sql += ", ?";
        sql += ")";
        sqlite3_stmt *st = nullptr;
        check(sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr), h, "prepare");
        const char *p = data_.constData();
        for (qint64 r = 0; r < rows_; ++r) {
            for (int c = 1; c <= columns_; ++c) {
                const Type type = Type(*p++);
                switch (type) {
                case Null: sqlite3_bind_null(st, c); break;
                case Int: sqlite3_bind_int64(st, c, take<qint64>(p)); break;
                case Real: sqlite3_bind_double(st, c, take<double>(p)); break;
                case Text: {
                    const int n = take<int>(p);
                    sqlite3_bind_text(st, c, p, n, SQLITE_STATIC);
                    p += n;
                    break;
                }
                }
            }
            check(sqlite3_step(st), h, "insert");
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }

private:
    // The value of type T at `p`, which moves past it.
    template <class T>
    static T take(const char *&p)
    {
        T v;
        std::memcpy(&v, p, sizeof v);
        p += sizeof v;
        return v;
    }

    void addFixed(Type type, const void *v)
    {
        data_.append(char(type));
        data_.append(static_cast<const char *>(v), 8);
    }

    QString name_;
    int columns_;
    qint64 rows_ = 0;
    QByteArray data_;
};

// Inserts every table's rows into the file at `path` in one transaction.
void rawInsert(const QString &path, const std::vector<RawTable> &tables)
{
    sqlite3 *h = openRaw(path);
    check(sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), h, "begin");
    for (const RawTable &t : tables)
        t.insert(h);
    check(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), h, "commit");
    sqlite3_close_v2(h);
}

double elapsedMs(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The machine's monotonic clock, in ns: the same in every process, so that
// the import's process and the reading thread beside it place their times
// on one clock.
qint64 monotonicNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// ---- students ----------------------------------------------------------------

QString newStudentsFile(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    auto base = db::Database::create(path, kKey);
    base->createTable(datamodel::maealu());
    return path;
}

// The rows the import stores, converted beforehand for the raw side.
RawTable studentRows(const QByteArray &content)
{
    RawTable rows(QStringLiteral("maealu"), int(fimp_maealu::columnasCarga().size()) + 1);
    QVariantList values;
    for (const lectura::Renglon &line : lectura::registros(content, fimp_maealu::diseno())) {
        const fimp_maealu::Alumno a = fimp_maealu::lee(lectura::Linea(line.bytes), kBranch);
        values.clear();
        fimp_maealu::carga(a, values);
        rows.addInt(a.codalu);
        for (const QVariant &v : std::as_const(values))
            rows.add(v);
        rows.endRow();
    }
    return rows;
}

void importStudents(const QString &dbPath, const QString &textPath)
{
    auto base = db::Database::open(dbPath, kKey);
    lectura::Cuentas cuentas;
    int bad = 0;
    fimp_maealu::importa(*base, files::readAll(textPath), kBranch, cuentas, [&bad](int) { ++bad; });
    if (bad != 0 || cuentas.altas != kStudents) {
        std::fprintf(stderr, "import: %d bad records, %lld added\n", bad, qint64(cuentas.altas));
        std::exit(2);
    }
}

bool students(const QTemporaryDir &dir)
{
    const QString textPath = dir.filePath(QStringLiteral("MAEALU.TXT"));
    bench::import_files::writeStudents(textPath, kStudents);
    std::vector<RawTable> rows;
    rows.push_back(studentRows(files::readAll(textPath)));

    // Each run into a new file, made and removed untimed.
    int run = 0;
    const bench::Times times = bench::interleaved(
        {[&] {
             const QString path = newStudentsFile(dir, QStringLiteral("import%1.mdb").arg(++run));
             bench::Stopwatch t;
             importStudents(path, textPath);
             const double ms = t.ms();
             QFile::remove(path);
             std::printf("import: %.0f ms\n", ms);
             std::fflush(stdout);
             return ms;
         },
         [&] {
             const QString path = newStudentsFile(dir, QStringLiteral("raw%1.mdb").arg(++run));
             bench::Stopwatch t;
             rawInsert(path, rows);
             const double ms = t.ms();
             QFile::remove(path);
             std::printf("raw:    %.0f ms\n", ms);
             std::fflush(stdout);
             return ms;
         }},
        kRounds);
    // For reference: how much of the import is reading and converting the lines.
    bench::Stopwatch parse;
    qint64 sum = 0;
    const QByteArray again = files::readAll(textPath);
    for (const lectura::Renglon &line : lectura::registros(again, fimp_maealu::diseno())) {
        QVariantList values;
        fimp_maealu::carga(fimp_maealu::lee(lectura::Linea(line.bytes), kBranch), values);
        sum += values.size();
    }
    const double parseMs = parse.ms();

    const bench::RatioVerdict v = bench::judgeRatio(times, 0, 1, kLimit);
    std::printf("\n%d students of MAEALU.TXT (fastest of %d runs each, in turns):\n", kStudents, times.rounds());
    std::printf("  import (read, check, merge):   %8.0f ms\n", times.fastest(0));
    std::printf("    of which reading the lines:  %8.0f ms (%lld fields)\n", parseMs, sum);
    std::printf("  raw prepared INSERTs:          %8.0f ms\n", times.fastest(1));
    std::printf("  ratio import/raw: %.2f (limit %.1f); median of the rounds' %.2f (limit %.1f)\n", v.fastest,
                v.limit, v.median, v.medianLimit);
    if (!v.fastestOk())
        std::printf("  TOO SLOW: the students' import takes %.2f times the raw inserts\n", v.fastest);
    else if (!v.medianOk())
        std::printf("  TOO SLOW in most rounds: the students' import takes %.2f times the raw inserts in the median"
                    " round\n",
                    v.median);
    return v.ok();
}

// ---- the first import --------------------------------------------------------

// The tables a first import writes.
const char *const kImportedTables[] = {"tatitulomaefil", "tanumero", "basasi", "intcur", "maealu", "bascur",
                                       "clases", "maecur", "maepro", "maeact", "procur"};

// An empty working database as the start-up leaves it: the schema steps, the
// version upgrade and the index step.
void makeEmptyDatabase(const QString &path)
{
    datamodel::makeShippedDatabase(path, kKey, {datamodel::Account{QStringLiteral("ADMIN"), 1, 1}});
    auto db = db::Database::open(path, kKey);
    flogo_arranque::renombraUsuarios(*db);
    datamodel::actualizaDeudasYTurnos(*db);
    datamodel::creaTablasCertificados(*db);
    db->execute(QStringLiteral("insert into usuarios_1 (usuario, contrasena) values (?, ?)"),
                {QString::fromLatin1(installation::kVersionMarker), datamodel::kVersionBefore200});
    datamodel::upgradeTo200(*db, QDate::currentDate());
    datamodel::creaIndices(*db);
    for (const char *table : kImportedTables)
        if (db->scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt() != 0) {
            std::fprintf(stderr, "the empty database already holds rows of %s\n", table);
            std::exit(2);
        }
}

// The archiver and the converters, as far as the import sees them: the
// archive's files are there, and the import's first converter (ORV901 in a
// first import, ORV902 in a regular one) leaves the text files (hard links
// to the ones the benchmark wrote, so a run costs no copy).
class Converters : public fimp_secuencia::PasosExternos
{
public:
    Converters(QString source, int converter) : source_(std::move(source)), converter_(converter) {}

    fimp_secuencia::Extraccion descomprimeArchivo(int, const QString &, const fimp_secuencia::Entorno &) override
    {
        return fimp_secuencia::Extraccion::Hecha;
    }
    bool convierte(int converter, const QString &folder, const fimp_secuencia::Entorno &) override
    {
        if (converter != converter_)
            return true;
        for (const QString &name : QDir(source_).entryList(QDir::Files)) {
            const QByteArray from = QFile::encodeName(source_ + QLatin1Char('/') + name);
            const QByteArray to = QFile::encodeName(folder + QLatin1Char('/') + name);
            ::unlink(to.constData());   // the previous import's file
            if (::link(from.constData(), to.constData()) != 0) {
                std::fprintf(stderr, "cannot link %s\n", to.constData());
                std::exit(2);
            }
        }
        return true;
    }
    void borraConvertidos(const QString &) override {}

private:
    QString source_;
    int converter_;
};

// This process's peak of resident memory, in bytes.
qint64 peakResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// The child process: an import of mode `mode` (a first or a regular one) of
// the files of `source` into the program folder `folder` (its base1.mdb
// ready, and for a regular import the files the first one left in its FILIAL
// folder). Prints its time (a Stopwatch's, and by the clock), when it began
// (monotonicNs()) and its peak.
int runImport(fimp_secuencia::Modo mode, const QString &source, const QString &folder)
{
    settings::setProgramFolder(folder);
    settings::Settings s;
    s.password = kKey;
    s.orvRoot = folder;
    settings::setCurrent(s);
    QDir().mkpath(s.filialFolder());
    auto base = db::Database::open(folder + QStringLiteral("/base1.mdb"), kKey);
    Converters converters(source, mode == fimp_secuencia::kImportacionInicial ? 1 : 2);
    int bad = 0;
    fimp_secuencia::Entorno entorno;
    entorno.estado = [](const QString &) {};
    entorno.avisa = [&bad](const aviso::Aviso &a) {
        if (a.texto.startsWith(res(508)))
            ++bad;
    };
    const qint64 before = peakResident();
    const qint64 startNs = monotonicNs();
    bench::Stopwatch t;
    const fimp_secuencia::Resultado r = fimp_secuencia::importa(*base, QStringLiteral("12"), QStringLiteral("12"),
                                                                converters, entorno);
    const double ms = t.ms();
    const double clockMs = double(monotonicNs() - startNs) / 1e6;
    if (r.fin != fimp_secuencia::Fin::Terminada || r.modo != mode || bad != 0) {
        std::fprintf(stderr, "the import did not finish as one of mode %d: end %d, mode %d, %d bad records\n",
                     int(mode), int(r.fin), int(r.modo), bad);
        return 2;
    }
    std::printf("%.0f %.0f %lld %lld %lld\n", ms, clockMs, startNs, peakResident(), before);
    return 0;
}

// Another workstation reading while an import runs: a thread with a
// connection of its own to the file through the program's database layer,
// which reads one student by key every 20 ms until it is stopped, and keeps
// the longest of its reads and when it began. Both by the clock: a read
// waits for the import's lock, which the import holds while the machine's
// other work keeps it waiting for a processor too.
class ReadWatch
{
public:
    struct Result
    {
        double longestMs = 0;   // the longest read
        qint64 atNs = 0;        // when it began (monotonicNs())
        qint64 reads = 0;
        QString error;          // a read refused or failed
    };

    explicit ReadWatch(const QString &path) : thread_([this, path] { run(path); }) {}
    ~ReadWatch() { stop(); }
    ReadWatch(const ReadWatch &) = delete;
    ReadWatch &operator=(const ReadWatch &) = delete;

    Result stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return result_;
    }

private:
    void run(const QString &path)
    {
        try {
            auto base = db::Database::open(path, kKey);
            for (qint64 k = 0; !stop_; ++k) {
                const qint64 start = monotonicNs();
                base->scalar(QStringLiteral("select apellido from maealu where codalu = ?"),
                             {int(1 + k * 7919 % bench::import_files::kStudents)});
                const double ms = double(monotonicNs() - start) / 1e6;
                if (ms > result_.longestMs) {
                    result_.longestMs = ms;
                    result_.atNs = start;
                }
                ++result_.reads;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        } catch (const std::exception &e) {
            result_.error = QString::fromUtf8(e.what());
        }
    }

    std::atomic<bool> stop_{false};
    Result result_;
    std::thread thread_;
};

// What an import's process tells: its time (less its waits for a
// processor, which the ratio to the raw inserts takes, and by the clock,
// which the reads held are set against), when it began, its peak of
// resident memory and its resident memory before the import; and the
// longest read of another workstation meanwhile.
struct ChildRun
{
    double ms = 0;
    double clockMs = 0;
    qint64 startNs = 0;
    qint64 peak = 0;
    qint64 before = 0;
    ReadWatch::Result reads;

    // When the longest read began, from the import's start, by the clock.
    double heldFromS() const { return double(reads.atNs - startNs) / 1e9; }
};

// An import of mode `mode` of the files of `source` into the program folder
// `folder`, in a process of its own, while another workstation reads.
ChildRun importInChild(fimp_secuencia::Modo mode, const QString &source, const QString &folder)
{
    ReadWatch watch(folder + QStringLiteral("/base1.mdb"));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kChildOption), QString::number(int(mode)), source, folder});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "the import's process failed\n");
        std::exit(2);
    }
    ChildRun run;
    run.reads = watch.stop();
    if (!run.reads.error.isEmpty()) {
        std::fprintf(stderr, "a read beside the import failed: %s\n", qPrintable(run.reads.error));
        std::exit(2);
    }
    const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
    if (f.size() != 5) {
        std::fprintf(stderr, "the import's process said nothing\n");
        std::exit(2);
    }
    run.ms = f[0].toDouble();
    run.clockMs = f[1].toDouble();
    run.startNs = f[2].toLongLong();
    run.peak = f[3].toLongLong();
    run.before = f[4].toLongLong();
    return run;
}

// Every row of the tables the import wrote, read back from its file.
std::vector<RawTable> importedRows(const QString &path)
{
    sqlite3 *h = openRaw(path);
    std::vector<RawTable> tables;
    for (const char *name : kImportedTables) {
        sqlite3_stmt *st = nullptr;
        check(sqlite3_prepare_v2(h, (std::string("SELECT * FROM ") + name).c_str(), -1, &st, nullptr), h,
              "prepare");
        const int columns = sqlite3_column_count(st);
        RawTable t(QString::fromLatin1(name), columns);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                t.add(st, c);
            t.endRow();
        }
        sqlite3_finalize(st);
        tables.push_back(std::move(t));
    }
    sqlite3_close_v2(h);
    return tables;
}

double mib(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// An import's times and the longest read of another workstation during it,
// and when it began, for a line of a run.
QString importRun(const ChildRun &run)
{
    return QStringLiteral("%1 ms (%2 ms by the clock), peak %3 MiB (%4 MiB before it), longest read held %5 ms"
                          " (from %6 s into the import by the clock, %7 reads)")
        .arg(run.ms, 0, 'f', 0)
        .arg(run.clockMs, 0, 'f', 0)
        .arg(mib(run.peak), 0, 'f', 0)
        .arg(mib(run.before), 0, 'f', 0)
        .arg(run.reads.longestMs, 0, 'f', 0)
        .arg(run.heldFromS(), 0, 'f', 1)
        .arg(run.reads.reads);
}

// Each round's ratio of the import to the raw inserts, for a line.
QString roundRatios(const bench::Times &times)
{
    QStringList r;
    for (std::size_t i = 0; i < times.ms[0].size() && i < times.ms[1].size(); ++i)
        r << QString::number(times.ms[0][i] / times.ms[1][i], 'f', 2);
    return r.join(QStringLiteral(", "));
}

// The runs of one kind of import: their times, the highest peak, and the
// run that held another workstation's read the longest; and the run that
// held the reads the least, the least disturbed by other work on the
// machine (a commit slowed by it holds the reads longer, never shorter),
// which a limit on the reads holds.
struct ImportRuns
{
    std::vector<double> ms;
    qint64 peak = 0;
    ChildRun longest;
    ChildRun least;

    void add(const ChildRun &child)
    {
        ms.push_back(child.ms);
        peak = std::max(peak, child.peak);
        if (ms.size() == 1 || child.reads.longestMs > longest.reads.longestMs)
            longest = child;
        if (ms.size() == 1 || child.reads.longestMs < least.reads.longestMs)
            least = child;
    }
    double fastest() const { return *std::min_element(ms.begin(), ms.end()); }
    void printPeak() const
    {
        std::printf("  peak resident memory of the import's process: %.0f MiB = %.0f MB (limit %.0f MB)\n", mib(peak),
                    double(peak) / 1e6, double(kPeakLimit) / 1e6);
    }
};

// The first import's files and its empty database, written once in `dir`.
struct FirstImportFiles
{
    QString source;
    QString empty;
};

FirstImportFiles firstImportFiles(const QTemporaryDir &dir)
{
    FirstImportFiles f{dir.filePath(QStringLiteral("fuente")), dir.filePath(QStringLiteral("vacia.mdb"))};
    if (QFileInfo::exists(f.empty))
        return f;
    QDir().mkpath(f.source);
    QElapsedTimer writing;
    writing.start();
    bench::import_files::writeFirstImport(f.source);
    makeEmptyDatabase(f.empty);
    std::printf("files and empty database written in %.1f s\n", elapsedMs(writing) / 1000);
    return f;
}

// The program folder that a first import left (its base1.mdb, and the files
// in its FILIAL folder), which the regular imports start from.
QString afterFirstImport(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("inicial"));
}

bool firstImport(const QTemporaryDir &dir)
{
    namespace f = bench::import_files;
    const FirstImportFiles inputs = firstImportFiles(dir);

    std::vector<RawTable> rows;
    ImportRuns imports;
    int run = 0;
    // The first round runs the import first: the raw side inserts the rows
    // that the first import wrote.
    bench::Times times;
    try {
        times = bench::interleaved(
            {[&] {
                 const QString folder = dir.filePath(QStringLiteral("importacion%1").arg(++run));
                 QDir().mkpath(folder);
                 const QString path = folder + QStringLiteral("/base1.mdb");
                 files::copy(inputs.empty, path);
                 const ChildRun child = importInChild(fimp_secuencia::kImportacionInicial, inputs.source, folder);
                 if (rows.empty()) {
                     rows = importedRows(path);
                     const auto count = [&rows](const char *name) {
                         for (const RawTable &t : rows)
                             if (t.name() == QLatin1String(name))
                                 return t.rows();
                         return qint64(0);
                     };
                     if (count("basasi") != f::kAttendanceLines || count("maealu") != f::kStudents
                         || count("bascur") != f::kInstances
                         || count("clases") != qint64(f::kInstances) * f::kClassDays
                         || count("intcur") != f::kProspects)
                         throw std::runtime_error("the first import wrote other rows than the files hold");
                 }
                 if (!QFileInfo::exists(afterFirstImport(dir)))
                     QDir().rename(folder, afterFirstImport(dir));
                 else
                     QDir(folder).removeRecursively();
                 imports.add(child);
                 std::printf("first import %s\n", qPrintable(importRun(child)));
                 std::fflush(stdout);
                 return child.ms;
             },
             [&] {
                 const QString path = dir.filePath(QStringLiteral("raw%1.mdb").arg(++run));
                 files::copy(inputs.empty, path);
                 bench::Stopwatch t;
                 rawInsert(path, rows);
                 const double ms = t.ms();
                 QFile::remove(path);
                 std::printf("raw %.0f ms\n", ms);
                 std::fflush(stdout);
                 return ms;
             }},
            bench::Rounds::exactly(kRunsFirstImport));
    } catch (const std::runtime_error &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
    qint64 rowsWritten = 0;
    for (const RawTable &t : rows)
        rowsWritten += t.rows();
    const double bestImport = times.fastest(0);
    const double bestRaw = times.fastest(1);
    // A run takes a minute or more, so there are three rounds: the ratio is
    // the median of each round's, whose two runs follow each other.
    const double ratio = times.roundRatio(0, 1);
    std::printf("\nfirst import at ten times a large branch, %lld rows (fastest of %d runs each, in turns):\n",
                rowsWritten, times.rounds());
    std::printf("  first import (read, check, write): %8.0f ms\n", bestImport);
    std::printf("  raw prepared INSERTs:              %8.0f ms\n", bestRaw);
    std::printf("  ratio import/raw: %.2f (limit %.1f), the median of each round's (%s); of the fastest runs %.2f\n",
                ratio, kLimit, qPrintable(roundRatios(times)), bestImport / bestRaw);
    imports.printPeak();
    std::printf("  another workstation's read held the longest: %.1f s, from %.1f s into an import of %.1f s by the"
                " clock (%.1f s less its waits for a processor; no limit: a first import is made when the branch is"
                " set up)\n",
                imports.longest.reads.longestMs / 1000, imports.longest.heldFromS(), imports.longest.clockMs / 1000,
                imports.longest.ms / 1000);
    if (ratio > kLimit)
        std::printf("  TOO SLOW: the first import takes %.2f times the raw inserts\n", ratio);
    if (imports.peak > kPeakLimit)
        std::printf("  FAILED: the first import's peak is over its limit\n");
    return ratio <= kLimit && imports.peak <= kPeakLimit;
}

bool regularImport(const QTemporaryDir &dir)
{
    namespace f = bench::import_files;
    const FirstImportFiles inputs = firstImportFiles(dir);
    const QString first = afterFirstImport(dir);
    if (!QFileInfo::exists(first)) {
        QDir().mkpath(first);
        files::copy(inputs.empty, first + QStringLiteral("/base1.mdb"));
        const ChildRun child = importInChild(fimp_secuencia::kImportacionInicial, inputs.source, first);
        std::printf("first import made in %.0f ms\n", child.ms);
    }
    const QString source = dir.filePath(QStringLiteral("regular"));
    QDir().mkpath(source);
    f::writeRegularImport(source);

    ImportRuns imports;
    for (int run = 0; run < kRunsRegularImport; ++run) {
        const QString folder = dir.filePath(QStringLiteral("regular%1").arg(run));
        QDir().mkpath(folder + QStringLiteral("/FILIAL"));
        const QString path = folder + QStringLiteral("/base1.mdb");
        files::copy(first + QStringLiteral("/base1.mdb"), path);
        // What the first import left in the FILIAL folder that tells a
        // regular import and its branch.
        for (const char *name : {"TATITULO.TXT", "MAEFIL.TXT"})
            files::copy(first + QStringLiteral("/FILIAL/") + QLatin1String(name),
                        folder + QStringLiteral("/FILIAL/") + QLatin1String(name));
        const ChildRun child = importInChild(fimp_secuencia::kImportacionRegular, source, folder);
        if (run == 0) {
            auto base = db::Database::open(path, kKey);
            const int students = base->scalar(QStringLiteral("select count(*) from maealu")).toInt();
            const int changed =
                base->scalar(QStringLiteral("select count(*) from maealu where telefono like '4666-%'")).toInt();
            if (students != f::kStudents + f::kNewStudents || changed != f::kStudents / f::kChangedEvery) {
                std::fprintf(stderr, "the regular import wrote other students than its file holds: %d, %d changed\n",
                             students, changed);
                return false;
            }
        }
        QDir(folder).removeRecursively();
        imports.add(child);
        std::printf("run %d: regular import %s\n", run + 1, qPrintable(importRun(child)));
        std::fflush(stdout);
    }
    const double bestImport = imports.fastest();
    std::printf("\nregular import at ten times a large branch (%d students, every %dth modified, %d new; "
                "%d course instances; fastest of %d runs):\n",
                f::kStudents + f::kNewStudents, f::kChangedEvery, f::kNewStudents, f::kInstances,
                kRunsRegularImport);
    std::printf("  regular import (read, check, write): %8.0f ms\n", bestImport);
    imports.printPeak();
    std::printf("  another workstation's read held the longest, in the run that held it the least: %.0f ms, from %.1f s"
                " into an import of %.1f s by the clock (limit %.0f ms); in any run: %.0f ms\n",
                imports.least.reads.longestMs, imports.least.heldFromS(), imports.least.clockMs / 1000,
                kReadHeldLimitMs, imports.longest.reads.longestMs);
    if (imports.peak > kPeakLimit)
        std::printf("  FAILED: the regular import's peak is over its limit\n");
    if (imports.least.reads.longestMs > kReadHeldLimitMs)
        std::printf("  FAILED: the regular import held another workstation's read past its limit\n");
    return imports.peak <= kPeakLimit && imports.least.reads.longestMs <= kReadHeldLimitMs;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 4 && args[0] == QLatin1String(kChildOption))
        return runImport(fimp_secuencia::Modo(args[1].toInt()), args[2], args[3]);
    const bool all = args.isEmpty();
    const QStringList parts{QStringLiteral("--alumnos"), QStringLiteral("--inicial"), QStringLiteral("--regular")};
    if (!all && (args.size() != 1 || !parts.contains(args[0]))) {
        std::fprintf(stderr, "usage: filial_bench_import [--alumnos | --inicial | --regular]\n");
        return 2;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    bool within = true;
    if (all || args[0] == QLatin1String("--alumnos"))
        within = students(dir) && within;
    if (all || args[0] == QLatin1String("--inicial")) {
        if (all)
            std::printf("\n");
        within = firstImport(dir) && within;
    }
    if (all || args[0] == QLatin1String("--regular")) {
        if (all)
            std::printf("\n");
        within = regularImport(dir) && within;
    }
    return within ? 0 : 1;
}
