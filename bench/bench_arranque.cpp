// The first start of this version on an old large file, what other
// workstations see meanwhile, and every later start.
//
//   filial_bench_arranque [--base FILE] [--estaciones N]
//
// FILE is the file of the large-file benchmark (filial_bench_historia
// --base FILE writes it); without --base the benchmark writes that file
// itself into a temporary folder first. A copy of it loses the indexes of
// the start-up's index step, as a file of an earlier version has none of
// them, and each part below runs on a copy of that copy:
//
// 1. the first start: N other workstations (processes of this program, 2 by
//    default) each write a short transaction (one row of tanumero) and read
//    a few students, in turn, every 100 ms, through the program's database
//    layer; meanwhile the start-up's steps run (the schema steps and the
//    index step). It prints the start's total, each index's time, and each
//    workstation's longest wait for a write and for a read, and its refused
//    operations;
// 2. every later start on that file: the file opened and the same steps run
//    with every index there, timed five times or more (bench/interleaved.h);
// 3. a read transaction held by another workstation (20 s) while the index
//    step runs: it prints how the step ended (an error, or the indexes it
//    left for the next start) and its time.
//
// Its goals, from what the program promises: the first start makes every
// index while the workstations work, and none of their operations is
// refused (each waits, at most the program's wait limit); a later start
// takes at most 300 ms (the fastest of its runs and their median), as an
// opening does; the
// index step never ends the program when another workstation holds the
// file. Exits with 1 when one is not met.
//
// A workstation process is this program with --estacion FILE STOPFILE.
#include "bench/historia/historia.h"
#include "bench/interleaved.h"
#include "database/schema_steps.h"
#include "platform/db/database.h"
#include "platform/db/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kPausaMs = 100;
constexpr int kLecturaRetenidaMs = 20000;

// One workstation: until `parada` exists, a write and a read in turn. Prints
// "writes reads max_write_ms max_read_ms refused" on its output.
int estacion(const QString &path, const QString &parada)
{
    auto base = db::Database::open(path, historia::kKey);
    int escrituras = 0;
    int lecturas = 0;
    int rechazos = 0;
    double maxEscritura = 0;
    double maxLectura = 0;
    QString primerRechazo;
    for (int i = 0; !QFile::exists(parada); ++i) {
        QElapsedTimer t;
        t.start();
        try {
            if (i % 2 == 0) {
                db::Transaction tx(*base);
                base->execute(QStringLiteral("update tanumero set numero = numero where codcom = 'A' and period = 99"));
                tx.commit();
                ++escrituras;
                maxEscritura = std::max(maxEscritura, t.nsecsElapsed() / 1e6);
            } else {
                base->scalar(QStringLiteral("select count(*) from maealu where codalu between ? and ?"),
                             {1000 + i % 5000, 1010 + i % 5000});
                ++lecturas;
                maxLectura = std::max(maxLectura, t.nsecsElapsed() / 1e6);
            }
        } catch (const db::Error &e) {
            ++rechazos;
            if (primerRechazo.isEmpty())
                primerRechazo = QStringLiteral("%1 after %2 ms").arg(e.message()).arg(t.elapsed());
        }
        QThread::msleep(kPausaMs);
    }
    std::printf("%d %d %.0f %.0f %d %s\n", escrituras, lecturas, maxEscritura, maxLectura, rechazos,
                qPrintable(primerRechazo));
    return 0;
}

// Holds a read transaction for `ms`.
int lectura(const QString &path, int ms)
{
    auto base = db::Database::open(path, historia::kKey);
    db::Transaction tx(*base, db::Transaction::Temporary::Only);
    base->scalar(QStringLiteral("select count(*) from maealu where codalu < 100"));
    std::printf("reading\n");
    std::fflush(stdout);
    QThread::msleep(ms);
    tx.commit();
    return 0;
}

// A copy of `origen` without the index step's indexes, at `copia`.
void copiaSinIndices(const QString &origen, const QString &copia)
{
    QFile::remove(copia);
    if (!QFile::copy(origen, copia)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(origen));
        std::exit(2);
    }
    auto base = db::Database::open(copia, historia::kKey);
    QStringList nombres;
    db::Snapshot s = base->snapshot(QStringLiteral("select name from sqlite_master where type = 'index' and ("
                                                   "name like 'maealu__apellido' or name like 'maealu__nombres' or "
                                                   "name like 'basasi__feccla%' or name like 'basasi__codalu' or "
                                                   "name like 'pagos__alucurso' or name like 'bascur__codcur' or "
                                                   "name like 'bascur__codpro')"));
    for (; !s.eof(); s.moveNext())
        nombres << s.value(0).toString();
    for (const QString &n : nombres)
        base->execute(QStringLiteral("drop index \"%1\"").arg(n));
    base->execute(QStringLiteral("vacuum"));
    std::printf("copy without the index step's %lld indexes: %.0f MB\n", qint64(nombres.size()),
                QFileInfo(copia).size() / 1e6);
}

// A fresh copy of the file without indexes, for one part of the benchmark.
QString copiaDe(const QString &sinIndices, const char *parte)
{
    const QString copia = sinIndices + QLatin1Char('.') + QLatin1String(parte);
    QFile::remove(copia);
    if (!QFile::copy(sinIndices, copia)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(sinIndices));
        std::exit(2);
    }
    return copia;
}

int indicesEn(db::Database &base)
{
    return base.scalar(QStringLiteral("select count(*) from sqlite_master where type = 'index' and ("
                                      "name in ('maealu__apellido', 'maealu__nombres', 'basasi__feccla', "
                                      "'basasi__codalu', 'pagos__alucurso', 'bascur__codcur', 'bascur__codpro'))"))
        .toInt();
}

// The start-up's steps on the open file: the schema steps and the index step.
datamodel::IndicesResultado pasosDelArranque(db::Database &base, const datamodel::AvanceIndices &avance = {})
{
    datamodel::actualizaDeudasYTurnos(base);
    datamodel::creaTablasCertificados(base);
    return datamodel::creaIndices(base, avance);
}

constexpr int kIndices = 7;         // the index step's indexes
constexpr double kEsperaMaximaMs = 30000;   // what a workstation waits before it is refused
constexpr double kAperturaMs = 300;         // a later start, as an opening
constexpr bench::Rounds kArranques{5, 20, false};

// The first start, with `estaciones` workstations at work on the file;
// then every later start on it. False when a goal is not met.
bool primerArranque(const QString &copia, int estaciones)
{
    bool ok = true;
    const QString parada = copia + QStringLiteral(".parar");
    QFile::remove(parada);
    std::vector<std::unique_ptr<QProcess>> hijos;
    for (int i = 0; i < estaciones; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--estacion"), copia, parada});
        p->waitForStarted();
        hijos.push_back(std::move(p));
    }
    QThread::msleep(1000);

    QElapsedTimer total;
    total.start();
    double indicesMs = 0;
    int hechos = 0;
    {
        auto base = db::Database::open(copia, historia::kKey);
        QElapsedTimer cada;
        cada.start();
        int anterior = 0;
        const auto pendientes = pasosDelArranque(*base, [&](int cual, int cuantos) {
            if (anterior)
                std::printf("  index %d of %d: %.1f s\n", anterior, cuantos, cada.nsecsElapsed() / 1e9);
            else
                indicesMs = -total.nsecsElapsed() / 1e6;
            anterior = cual;
            cada.restart();
        });
        if (anterior)
            std::printf("  index %d: %.1f s\n", anterior, cada.nsecsElapsed() / 1e9);
        for (const QString &p : pendientes.pendientes)
            std::printf("  left for the next start: %s\n", qPrintable(p));
        indicesMs += total.nsecsElapsed() / 1e6;
        hechos = indicesEn(*base);
    }
    const double totalMs = total.nsecsElapsed() / 1e6;
    QThread::msleep(1000);
    QFile f(parada);
    f.open(QIODevice::WriteOnly);
    f.close();
    std::printf("first start: %.1f s in all, the index step %.1f s\n", totalMs / 1000, indicesMs / 1000);
    if (hechos == kIndices) {
        std::printf("  indexes made: %d of %d ok\n", hechos, kIndices);
    } else {
        std::printf("  indexes made: %d of %d FAILED\n", hechos, kIndices);
        ok = false;
    }
    for (std::size_t i = 0; i < hijos.size(); ++i) {
        hijos[i]->waitForFinished(-1);
        const QList<QByteArray> v = hijos[i]->readAllStandardOutput().trimmed().split(' ');
        if (v.size() < 5) {
            std::printf("  workstation %zu: FAILED: no report\n", i + 1);
            ok = false;
            continue;
        }
        const bool bien = v[4].toInt() == 0 && v[2].toDouble() < kEsperaMaximaMs && v[3].toDouble() < kEsperaMaximaMs;
        ok = ok && bien;
        std::printf("  workstation %zu: %s writes (longest %s ms), %s reads (longest %s ms), %s refused %s%s\n", i + 1,
                    v[0].constData(), v[2].constData(), v[1].constData(), v[3].constData(), v[4].constData(),
                    v.mid(5).join(' ').constData(), bien ? " ok" : " FAILED");
    }
    QFile::remove(parada);

    // Every later start: the file opened, the steps find every index there.
    const bench::Run arranque = [&] {
        bench::Stopwatch t;
        auto base = db::Database::open(copia, historia::kKey);
        const auto resultado = pasosDelArranque(*base);
        base->close();
        const double ms = t.ms();
        if (resultado.hechos != 0 || !resultado.pendientes.isEmpty()) {
            std::printf("a later start: FAILED: it made %d indexes and left %lld\n", resultado.hechos,
                        qint64(resultado.pendientes.size()));
            ok = false;
        }
        return ms;
    };
    const bench::Times arranques = bench::interleaved({arranque}, kArranques);
    const bench::LimitVerdict v = bench::judgeLimit(arranques, 0, kAperturaMs);
    ok = ok && v.ok();
    std::printf("a later start (the file opened, its steps with every index there): %.0f ms (fastest of %d),"
                " median %.0f ms (limit %.0f ms for both) %s\n",
                v.fastest, arranques.rounds(), v.median, kAperturaMs, v.word());
    QFile::remove(copia);
    return ok;
}

// The index step while another workstation holds a read: it returns, the
// indexes it could not make left for the next start. False when it throws
// (the program would end).
bool lecturaRetenida(const QString &copia)
{
    bool ok = true;
    QProcess lector;
    lector.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    lector.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--lectura"), copia, QString::number(kLecturaRetenidaMs)});
    lector.waitForReadyRead(-1);
    QElapsedTimer t;
    t.start();
    auto base = db::Database::open(copia, historia::kKey);
    try {
        datamodel::creaIndices(*base);
        std::printf("a read held 20 s: the index step returned after %.1f s with %d of %d indexes ok\n",
                    t.nsecsElapsed() / 1e9, indicesEn(*base), kIndices);
    } catch (const db::Error &e) {
        std::printf("a read held 20 s: FAILED: the index step threw after %.1f s: %s (the program would end)\n",
                    t.nsecsElapsed() / 1e9, qPrintable(e.message()));
        ok = false;
    }
    lector.waitForFinished(-1);
    base.reset();
    QFile::remove(copia);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("--estacion"))
        return estacion(args[1], args[2]);
    if (args.size() == 3 && args[0] == QLatin1String("--lectura"))
        return lectura(args[1], args[2].toInt());
    QString base;
    int estaciones = 2;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--base") && i + 1 < args.size())
            base = args[++i];
        else if (args[i] == QLatin1String("--estaciones") && i + 1 < args.size())
            estaciones = std::max(1, args[++i].toInt());
        else {
            std::fprintf(stderr, "usage: filial_bench_arranque [--base FILE] [--estaciones N]\n"
                                 "FILE: the large-file benchmark's file (filial_bench_historia --base FILE);\n"
                                 "without it the benchmark writes that file into a temporary folder\n");
            return 2;
        }
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    if (base.isEmpty()) {
        base = dir.filePath(QStringLiteral("base1.mdb"));
        historia::creaArchivo(base);
    } else if (!QFileInfo::exists(base)) {
        std::fprintf(stderr, "%s: no such file\n", qPrintable(base));
        return 2;
    }
    const QString sinIndices = dir.filePath(QStringLiteral("arranque.mdb"));
    copiaSinIndices(QFileInfo(base).absoluteFilePath(), sinIndices);
    bool ok = primerArranque(copiaDe(sinIndices, "primero"), estaciones);
    ok = lecturaRetenida(copiaDe(sinIndices, "lectura")) && ok;
    std::printf("goals: every index made, no workstation refused (each wait under %.0f s), a later start within"
                " %.0f ms, the index step never ending the program: %s\n",
                kEsperaMaximaMs / 1000, kAperturaMs, ok ? "ok" : "NOT MET, FAILED");
    return ok ? 0 : 1;
}
