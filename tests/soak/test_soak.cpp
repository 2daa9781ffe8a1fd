// Several workstations at the busy hour: processes of the program's own
// windows (tests/helpers/soak_station.cpp) working on one file at once, one
// of them exporting and then importing the head office's set of students in
// the middle; half way in the first one stops inside a commit (a hung
// network share) until the coordinator continues it, and later the second
// one holds a read of the file (a long listing on a loaded machine), each
// for a pause of FILIAL_SOAK_PARADA seconds (20, or a fifth of the run when
// that is shorter). Afterwards nothing any of them stored, nor anything a
// window told its user it stored, is missing or stored twice, no refusal went
// unsaid, no program would have ended, the export and the import ended well,
// and the file is whole.
//
// Those events are planned, not timed: each station does its own whatever
// its operations take (on a slow or busy machine after the run's time, as
// soon as the operation under way ends), and ends only after them; only a
// hang keeps one from coming, and the stations and this coordinator say so
// FILIAL_SOAK_LIMITE seconds (600 when not set) after the run's end.
//
// In CI time by default (three workstations and the exchange one, 25
// seconds). The longer run of bench/README.md sets the environment:
//   FILIAL_SOAK_ESTACIONES=8 FILIAL_SOAK_SEGUNDOS=600 FILIAL_SOAK_SALIDA=<folder> test_soak
// and prints the figures (operations, refusals by kind, latency median, p99
// and worst, the frozen workstation's pause) whatever the checks find.
// FILIAL_SOAK_IMPORTADOS sets the size of the head office's set (2000
// students when not set), and FILIAL_SOAK_PROGRAMA_ESTACION another build of
// the workstation program.
#include "database/makedb.h"
#include "database/schema_steps.h"
#include "database/upgrade.h"
#include "exchange/fexp_textos.h"
#include "platform/dates.h"
#include "platform/db/database.h"
#include "platform/fs/cp1252.h"
#include "shell/flogo_arranque.h"
#include "support/fixtures_database.h"
#include "support/tempdir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

const QString kClave = QStringLiteral("Soak.Clave#1");
constexpr int kAlumnosPorCurso = 40;
constexpr int kDiasDeClase = 10;
constexpr int kPrimerImportado = 600001;

int entorno(const char *nombre, int porDefecto)
{
    bool ok = false;
    const int valor = qEnvironmentVariableIntValue(nombre, &ok);
    return ok && valor > 0 ? valor : porDefecto;
}

QString yymmdd(const QDate &d)
{
    return d.toString(QStringLiteral("yyMMdd"));
}

void escribe(const QString &ruta, const QByteArray &contenido)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(ruta);
    f.write(contenido);
}

// A line of BASCUR.TXT for a course instance of branch 012 with its class dates.
QByteArray lineaCurso(int nrocur, int codcur, const QDate &inicio, const QDate &fin, const QList<QDate> &clases)
{
    QByteArray l(3825, ' ');
    auto pon = [&l](int posicion, const QByteArray &v) { l.replace(posicion - 1, v.size(), v); };
    pon(1, QByteArray::number(nrocur).rightJustified(6, '0'));
    pon(7, QByteArray::number(codcur).rightJustified(3, '0'));
    pon(10, "001");
    pon(13, "012");
    pon(196, "A");
    pon(197, "10");
    pon(199, "000150000");
    pon(216, inicio.toString(QStringLiteral("yyyyMMdd")).toLatin1());
    pon(224, "00");
    pon(226, fin.toString(QStringLiteral("yyyyMMdd")).toLatin1());
    pon(234, "00");
    for (int k = 0; k < clases.size(); ++k)
        pon(236 + 22 * k, clases[k].toString(QStringLiteral("ddMMyyyy")).toLatin1());
    pon(3756, "LU 9 A 11");
    return l;
}

// A line of MAEALU.TXT: a student of branch 012.
QByteArray lineaAlumno(int codalu)
{
    QByteArray l(684, ' ');
    auto pon = [&l](int posicion, const QByteArray &v) { l.replace(posicion - 1, v.size(), v); };
    pon(1, QByteArray::number(codalu).rightJustified(6, '0'));
    pon(7, "CENTRAL " + QByteArray::number(codalu));
    pon(231, "012012");
    pon(241, "1");
    pon(242, QByteArray::number(30000000 + codalu).rightJustified(9, '0'));
    pon(287, "20250101");
    pon(613, "000000000000");
    return l;
}

struct Operacion
{
    int estacion = 0;
    qint64 t = 0;   // ms from the run's start to the operation's end
    QString tipo;
    qint64 ms = 0;
    QString clase;
    QString texto;
};

class Soak : public ::testing::Test
{
protected:
    // A run of its own figures, whatever the environment says (the slow
    // machine's run): set before SetUp.
    struct Figuras
    {
        int estaciones;
        int segundos;
        int demoraMs;   // added to each operation of each station
    };
    std::optional<Figuras> propias;

    void SetUp() override
    {
        estaciones = propias ? propias->estaciones : entorno("FILIAL_SOAK_ESTACIONES", 3);
        segundos = propias ? propias->segundos : entorno("FILIAL_SOAK_SEGUNDOS", 25);
        demora = propias ? propias->demoraMs : 0;
        importados = entorno("FILIAL_SOAK_IMPORTADOS", 2000);
        parada = entorno("FILIAL_SOAK_PARADA", std::max(1, std::min(20, segundos / 5)));
        limite = entorno("FILIAL_SOAK_LIMITE", 600);
        estacion = qEnvironmentVariable("FILIAL_SOAK_PROGRAMA_ESTACION", QStringLiteral(FILIAL_SOAK_STATION));
        salida = propias ? QString() : qEnvironmentVariable("FILIAL_SOAK_SALIDA");
        if (salida.isEmpty())
            salida = dir.file(QStringLiteral("salida"));
        // A folder named by the caller is emptied only when an earlier soak
        // wrote it (its mark is there): any other folder with something in
        // it is left as it is and the run refused.
        const QString marca = QDir(salida).filePath(QStringLiteral(".filial-soak"));
        if (QFileInfo::exists(marca))
            QDir(salida).removeRecursively();
        ASSERT_TRUE(QDir(salida).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << qPrintable(salida) << " holds files of something else than a soak: name a new or empty folder";
        ASSERT_TRUE(QDir().mkpath(salida));
        escribe(marca, QByteArray());
        programa = QDir(salida).filePath(QStringLiteral("programa"));
        orv = QDir(salida).filePath(QStringLiteral("ORV"));
        for (const char *sub : {"FILIAL", "OCEN", "FOTOS"})
            ASSERT_TRUE(QDir().mkpath(QDir(orv).filePath(QString::fromLatin1(sub))));
        ASSERT_TRUE(QDir().mkpath(QDir(programa).filePath(QStringLiteral("juego"))));
        escribe(QDir(programa).filePath(QStringLiteral("filial.ini")),
                QStringLiteral("[database]\npassword=%1\nold_password=abc\n[courses]\nunlink_word=W\n"
                               "[folders]\norv_root=%2\n[programs]\narchiver=/usr/bin/arj\n"
                               "cobol_runtime=/opt/runcobol\n")
                    .arg(kClave, orv)
                    .toUtf8());
        QElapsedTimer reloj;
        reloj.start();
        instala();
        std::printf("installation: %lld ms\n", qlonglong(reloj.elapsed()));
    }

    QString base1() const { return QDir(programa).filePath(QStringLiteral("base1.mdb")); }

    // The branch as the start-up leaves it, with a course instance of its own
    // for each workstation (2000 + n, open, ten class days up to today, forty
    // students studying it), forty students of a shared pool (900001...) that
    // every workstation may enrol, and the head office's next set of files.
    void instala()
    {
        datamodel::makeShippedDatabase(base1(), kClave, {});
        auto d = db::Database::open(base1(), kClave);
        flogo_arranque::renombraUsuarios(*d);
        fixtures::addSampleData(*d);
        d->createTable(datamodel::pagos());
        d->createTable(datamodel::tabla1());
        datamodel::recreateStoredQueries(*d);
        datamodel::actualizaDeudasYTurnos(*d);
        datamodel::creaTablasCertificados(*d);

        const QDate hoy = QDate::currentDate();
        const QDate inicio = hoy.addDays(-60);
        const QDate fin = hoy.addDays(120);
        QList<QDate> clases;
        for (int k = kDiasDeClase - 1; k >= 0; --k)
            clases << hoy.addDays(-k);
        QList<QByteArray> cursos;
        db::Transaction t(*d);
        for (int n = 1; n <= estaciones + 1; ++n) {
            const int nrocur = 2000 + n;
            const int codcur = n % 2 ? 101 : 102;
            d->execute(QStringLiteral("insert into bascur (nrocur, codcur, codpro, codfil, estado, horario, fecini,"
                                      " fecfin, cancuo, impcuo) values (?, ?, 1, 12, 'A', 'LU 9 A 11', ?, ?, 10, 1500)"),
                       {nrocur, codcur, inicio, fin});
            for (const QDate &c : std::as_const(clases))
                d->execute(QStringLiteral("insert into clases (nrocur, feccla) values (?, ?)"), {nrocur, c});
            for (int i = 1; i <= kAlumnosPorCurso; ++i) {
                const int codalu = 100000 + n * 100 + i;
                d->execute(QStringLiteral("insert into maealu (codalu, apellido, nombres, filact, estado)"
                                          " values (?, ?, 'CURSANTE', 12, 'A')"),
                           {codalu, QStringLiteral("ALUMNO%1").arg(codalu)});
                d->execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste, ini)"
                                          " values (?, ?, ?, 0, ?)"),
                           {nrocur, codalu, QDate(1900, 1, 1), yymmdd(inicio)});
            }
            cursos << lineaCurso(nrocur, codcur, inicio, fin, clases);
        }
        for (int i = 1; i <= 40; ++i)
            d->execute(QStringLiteral("insert into maealu (codalu, apellido, nombres, filact, estado)"
                                      " values (?, ?, 'COMUN', 12, 'A')"),
                       {900000 + i, QStringLiteral("COMUN%1").arg(i)});
        t.commit();
        instalados = d->scalar(QStringLiteral("select count(*) from maealu")).toInt();
        datamodel::creaIndices(*d);
        d->close();

        // A regular import: the files the previous one left, the archive,
        // and the set its converter would write.
        const QString filial = QDir(orv).filePath(QStringLiteral("FILIAL"));
        escribe(QDir(filial).filePath(QStringLiteral("TATITULO.TXT")), "ORV FILIAL 012\r\n");
        escribe(QDir(filial).filePath(QStringLiteral("MAEFIL.TXT")), "012CENTRO\r\n");
        const QString juego = QDir(programa).filePath(QStringLiteral("juego"));
        escribe(QDir(juego).filePath(QStringLiteral("MAEFIL.TXT")), "012CENTRO\r\n");
        QList<QByteArray> alumnos;
        for (int i = 0; i < importados; ++i)
            alumnos << lineaAlumno(kPrimerImportado + i);
        escribe(QDir(juego).filePath(QStringLiteral("MAEALU.TXT")), cp1252::joinLines(alumnos));
        escribe(QDir(juego).filePath(QStringLiteral("BASCUR.TXT")), cp1252::joinLines(cursos));
        for (const char *nombre : {"MAECUR.TXT", "MAEPRO.TXT", "MAEACT.TXT", "PROCUR.TXT"})
            escribe(QDir(juego).filePath(QString::fromLatin1(nombre)), QByteArray());
    }

    // The role of station n: the last one exchanges, the first one stops
    // inside a commit, the second one holds a read.
    QString papel(int n) const
    {
        if (n == estaciones + 1)
            return QStringLiteral("intercambio");
        if (n == 1)
            return QStringLiteral("congelada");
        if (n == 2)
            return QStringLiteral("lectura");
        return {};
    }

    QString errores(int n) const { return QDir(salida).filePath(QStringLiteral("estacion-%1.err").arg(n)); }

    // The end of station n's error output, for a failure's message.
    std::string finDeErrores(int n) const
    {
        QFile f(errores(n));
        if (!f.open(QIODevice::ReadOnly))
            return "(no error output)";
        const QList<QByteArray> lineas = f.readAll().trimmed().split('\n');
        return lineas.mid(std::max<qsizetype>(0, lineas.size() - 10)).join('\n').toStdString();
    }

    // Station n started with its role and the run's figures.
    std::unique_ptr<QProcess> arranca(int n, const QString &rol)
    {
        auto p = std::make_unique<QProcess>();
        // Its error output into a file beside its operations: a pipe
        // nobody reads while the others run would stop it once full.
        p->setStandardErrorFile(errores(n));
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("FILIAL_SOAK_IMPORTADOS"), QString::number(importados));
        entorno.insert(QStringLiteral("FILIAL_SOAK_PARADA"), QString::number(parada));
        entorno.insert(QStringLiteral("FILIAL_SOAK_LIMITE"), QString::number(limite));
        entorno.insert(QStringLiteral("FILIAL_SOAK_DEMORA_MS"), QString::number(demora));
        p->setProcessEnvironment(entorno);
        QStringList args{programa, QString::number(n), QString::number(segundos), salida, QString::number(1000 + n)};
        if (!rol.isEmpty())
            args << rol;
        p->start(estacion, args);
        return p;
    }

    // Every station started, let go together, and waited for: a station
    // that has not said it is ready, or has not ended, FILIAL_SOAK_LIMITE
    // seconds after it should have is told as a hang and ended.
    void corre()
    {
        std::vector<std::unique_ptr<QProcess>> procesos;
        for (int n = 1; n <= estaciones + 1; ++n) {
            procesos.push_back(arranca(n, papel(n)));
            ASSERT_TRUE(procesos.back()->waitForStarted()) << "station " << n;
        }
        QElapsedTimer arranque;
        arranque.start();
        for (std::size_t i = 0; i < procesos.size(); ++i) {
            QProcess &p = *procesos[i];
            while (!p.canReadLine()) {
                const qint64 resta = qint64(limite) * 1000 - arranque.elapsed();
                ASSERT_TRUE(resta > 0 && p.waitForReadyRead(int(resta)))
                    << "station " << i + 1 << " ended, or had not said it was ready " << limite
                    << " s after it started (a hang); its error output ends:\n" << finDeErrores(int(i) + 1);
            }
            ASSERT_EQ(p.readLine(), QByteArray("listo\n"));
        }
        for (auto &p : procesos) {
            p->write("\n");
            ASSERT_TRUE(p->waitForBytesWritten());
        }
        QElapsedTimer desdeLaLargada;
        desdeLaLargada.start();
        // The first station stops itself inside a commit: it is continued
        // after the pause, as a hung share that comes back.
        std::atomic<bool> terminado{false};
        std::thread vigia([this, &terminado, pid = procesos.front()->processId()] {
            QElapsedTimer reloj;
            reloj.start();
            while (!terminado) {
                if (estado(pid) == 'T') {
                    detenida = reloj.elapsed();
                    std::this_thread::sleep_for(std::chrono::seconds(parada));
                    ::kill(pid_t(pid), SIGCONT);
                    continuada = reloj.elapsed();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        struct Fin
        {
            std::atomic<bool> &terminado;
            std::thread &vigia;
            ~Fin()
            {
                terminado = true;
                vigia.join();
            }
        } fin{terminado, vigia};
        // The stations end after the run's time and their planned events,
        // however long those take; they tell a hang themselves at the
        // limit, between two operations, and this tells one inside an
        // operation a while later.
        const qint64 plazo = (qint64(segundos) + limite + 120) * 1000;
        for (std::size_t i = 0; i < procesos.size(); ++i) {
            QProcess &p = *procesos[i];
            p.closeWriteChannel();
            if (!p.waitForFinished(int(std::max<qint64>(plazo - desdeLaLargada.elapsed(), 1)))) {
                ADD_FAILURE() << "station " << i + 1 << " had not ended " << plazo / 1000
                              << " s after the run began (" << segundos << " s of run, then its planned events, "
                              << limite << " s at most): a hang; its error output ends:\n"
                              << finDeErrores(int(i) + 1);
                p.kill();
                p.waitForFinished();
                continue;
            }
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "station " << i + 1;
            EXPECT_EQ(p.exitCode(), 0) << "station " << i + 1 << "; its error output ends:\n"
                                       << finDeErrores(int(i) + 1);
            EXPECT_TRUE(p.readAllStandardOutput().contains("fin\n")) << "station " << i + 1;
        }
    }

    QList<Operacion> operaciones() const
    {
        QList<Operacion> todas;
        for (int n = 1; n <= estaciones + 1; ++n) {
            QFile f(QDir(salida).filePath(QStringLiteral("estacion-%1.ops").arg(n)));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            for (const QByteArray &l : f.readAll().split('\n')) {
                const QString s = QString::fromUtf8(l);
                const QStringList campos = s.split(QLatin1Char(' '));
                if (campos.size() < 4)
                    continue;
                todas.append({n, campos[0].toLongLong(), campos[1], campos[2].toLongLong(), campos[3],
                              s.section(QLatin1Char(' '), 4).trimmed()});
            }
        }
        return todas;
    }

    // The state letter of process `pid` ('T' while stopped).
    static char estado(qint64 pid)
    {
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray s = f.readAll();
        const qsizetype cierre = s.lastIndexOf(')');
        return cierre >= 0 && cierre + 2 < s.size() ? s.at(cierre + 2) : 0;
    }

    // The journal of station `estacion`, or of all of them (0).
    QStringList diario(int estacion = 0) const
    {
        QStringList lineas;
        for (int n = 1; n <= estaciones + 1; ++n) {
            if (estacion != 0 && n != estacion)
                continue;
            QFile f(QDir(salida).filePath(QStringLiteral("estacion-%1.diario").arg(n)));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            for (const QByteArray &l : f.readAll().split('\n'))
                if (!l.isEmpty())
                    lineas << QString::fromUtf8(l);
        }
        return lineas;
    }

    // The figures of the run, printed for bench/README.md.
    static void cifras(const QList<Operacion> &ops)
    {
        QMap<QString, int> porClase;
        QMap<QString, int> porTipo;
        std::vector<qint64> ms;
        for (const Operacion &o : ops) {
            ++porTipo[o.tipo];
            if (o.clase != QLatin1String("ok"))
                ++porClase[o.clase];
            if (o.tipo != QLatin1String("exportacion") && o.tipo != QLatin1String("importacion")
                && o.tipo != QLatin1String("backup") && o.tipo != QLatin1String("lectura"))
                ms.push_back(o.ms);
        }
        std::sort(ms.begin(), ms.end());
        const auto cuantil = [&ms](double q) {
            return ms.empty() ? 0 : ms[std::min(ms.size() - 1, std::size_t(q * double(ms.size())))];
        };
        std::printf("operations: %d\n", int(ops.size()));
        for (auto it = porTipo.cbegin(); it != porTipo.cend(); ++it)
            std::printf("  %-13s %d\n", qPrintable(it.key()), it.value());
        std::printf("refusals:\n");
        for (auto it = porClase.cbegin(); it != porClase.cend(); ++it)
            std::printf("  %-13s %d\n", qPrintable(it.key()), it.value());
        std::printf("latency of the action that writes (ms): median %lld, p99 %lld, worst %lld\n",
                    qlonglong(cuantil(0.5)), qlonglong(cuantil(0.99)), qlonglong(ms.empty() ? 0 : ms.back()));
        for (const Operacion &o : ops)
            if (o.clase != QLatin1String("ok") && o.clase != QLatin1String("ocupada")
                && o.clase != QLatin1String("conflicto"))
                std::printf("  %s %s: %s\n", qPrintable(o.tipo), qPrintable(o.clase), qPrintable(o.texto));
        std::fflush(stdout);
    }

    // The checks of a run: its planned events happened, every refusal was
    // said, nothing stored was lost or stored twice, the file is whole.
    void comprueba(const QList<Operacion> &ops)
    {
        ASSERT_FALSE(ops.isEmpty());
        // The planned events, each one: the stop inside a commit, the held
        // read, the exchange (below, with the file), every station's backup.
        EXPECT_GE(detenida.load(), 0) << "the first station never stopped inside a commit";
        EXPECT_GE(continuada.load() - detenida.load(), qint64(parada) * 1000);
        if (estaciones >= 2) {
            EXPECT_TRUE(std::any_of(ops.cbegin(), ops.cend(), [](const Operacion &o) {
                return o.estacion == 2 && o.tipo == QLatin1String("lectura") && o.clase == QLatin1String("ok");
            })) << "the second station held no read";
        }
        for (int n = 1; n <= estaciones + 1; ++n)
            EXPECT_TRUE(std::any_of(ops.cbegin(), ops.cend(), [n](const Operacion &o) {
                return o.estacion == n && o.tipo == QLatin1String("backup");
            })) << "station " << n << " tried no backup";

        // Every refusal was said (the file busy, another user's change, a
        // movement whose key another one of the same second holds); no program
        // would have ended.
        for (const Operacion &o : ops)
            EXPECT_TRUE(o.clase == QLatin1String("ok") || o.clase == QLatin1String("ocupada")
                        || o.clase == QLatin1String("conflicto") || o.clase == QLatin1String("otro"))
                << qPrintable(o.tipo) << " " << qPrintable(o.clase) << ": " << qPrintable(o.texto);

        // What each one stored is in the file, once.
        auto d = db::Database::open(base1(), kClave);
        auto cuenta = [&d](const QString &sql, const QVariantList &params) { return d->scalar(sql, params).toInt(); };
        // course, student, date -> the last mark checked, then those written
        // after it whose check was refused: any of them may be in the file ("*"
        // first: no mark was checked before, so whatever the file held too).
        QMap<QString, QStringList> marcas;
        QMap<QString, QStringList> telefonos;   // student -> the same for the telephone
        auto dudoso = [](QStringList &posibles, const QString &valor) {
            if (posibles.isEmpty())
                posibles << QStringLiteral("*");
            posibles << valor;
        };
        bool importada = false;
        QString exportada;   // the folder the export wrote
        for (const QString &l : diario()) {
            const QStringList c = l.split(QLatin1Char(' '));
            if (c[0] == QLatin1String("alumno")) {
                EXPECT_EQ(cuenta(QStringLiteral("select count(*) from maealu where apellido = ?"), {c[2]}), 1) << qPrintable(l);
                EXPECT_EQ(cuenta(QStringLiteral("select count(*) from maealu where codalu = ? and apellido = ?"),
                                 {c[1].toInt(), c[2]}), 1) << qPrintable(l);
            } else if (c[0] == QLatin1String("pago")) {
                EXPECT_EQ(cuenta(QStringLiteral("select count(*) from pagos where descrip = ?"), {c[1]}), 1) << qPrintable(l);
            } else if (c[0] == QLatin1String("inscripcion")) {
                EXPECT_EQ(cuenta(QStringLiteral("select count(*) from basasi where nrocur = ? and codalu = ? and feccla = ?"),
                                 {c[1].toInt(), c[2].toInt(), QDate(1900, 1, 1)}), 1) << qPrintable(l);
            } else if (c[0] == QLatin1String("marca")) {
                marcas.insert(c[1] + QLatin1Char(' ') + c[2] + QLatin1Char(' ') + c[3], {c[4]});
            } else if (c[0] == QLatin1String("marca-dudosa")) {
                dudoso(marcas[c[1] + QLatin1Char(' ') + c[2] + QLatin1Char(' ') + c[3]], c[4]);
            } else if (c[0] == QLatin1String("telefono")) {
                telefonos.insert(c[1], {c[2]});
            } else if (c[0] == QLatin1String("telefono-dudoso")) {
                dudoso(telefonos[c[1]], c[2]);
            } else if (c[0] == QLatin1String("importacion")) {
                importada = true;
            } else if (c[0] == QLatin1String("exportacion")) {
                exportada = l.section(QLatin1Char(' '), 1);
            }
        }
        auto esUnoDe = [](const QString &enArchivo, const QStringList &posibles) {
            return posibles.contains(enArchivo) || posibles.constFirst() == QLatin1String("*");
        };
        for (auto it = marcas.cbegin(); it != marcas.cend(); ++it) {
            const QStringList k = it.key().split(QLatin1Char(' '));
            const QVariant enArchivo = d->scalar(
                QStringLiteral("select asiste from basasi where nrocur = ? and codalu = ? and feccla = ?"),
                {k[0].toInt(), k[1].toInt(), QDate::fromString(k[2], Qt::ISODate)});
            EXPECT_TRUE(esUnoDe(enArchivo.toString(), it.value()))
                << qPrintable(it.key()) << ": " << qPrintable(enArchivo.toString()) << " not one of "
                << qPrintable(it.value().join(' '));
        }
        for (auto it = telefonos.cbegin(); it != telefonos.cend(); ++it) {
            const QString enArchivo =
                d->scalar(QStringLiteral("select telefono from maealu where codalu = ?"), {it.key().toInt()}).toString();
            EXPECT_TRUE(esUnoDe(enArchivo, it.value()))
                << qPrintable(it.key()) << ": " << qPrintable(enArchivo) << " not one of " << qPrintable(it.value().join(' '));
        }

        // Each station's registrations: those its window said were saved
        // are the ones the file holds, each once (its surnames are its own).
        for (int n = 1; n <= estaciones + 1; ++n) {
            QStringList dichos;
            for (const QString &l : diario(n))
                if (l.startsWith(QLatin1String("dicho alumno ")))
                    dichos << l.section(QLatin1Char(' '), 2);
            QStringList enArchivo;
            d->forEachRow(QStringLiteral("select apellido from maealu where apellido like ?"),
                          {QStringLiteral("SOAK%1X%").arg(n)},
                          [&enArchivo](const db::Row &r) { enArchivo << QString::fromUtf8(r.utf8(0)); });
            QStringList faltan = dichos;
            QStringList sobran;
            for (const QString &a : std::as_const(enArchivo))
                if (!faltan.removeOne(a))
                    sobran << a;
            EXPECT_TRUE(faltan.isEmpty() && sobran.isEmpty())
                << "station " << n << " was told " << dichos.size() << " registrations were saved; the file holds "
                << enArchivo.size() << " of its students; told saved, not in the file: "
                << qPrintable(faltan.join(' ')) << "; in the file, not told saved (or twice): "
                << qPrintable(sobran.join(' '));
        }

        // The exchange: its export and its import ended well (the last try
        // of each: one refused because the file stayed busy is tried again),
        // the export's files whole, and every student of the import stored.
        const int intercambio = estaciones + 1;
        for (const QString &tipo : {QStringLiteral("exportacion"), QStringLiteral("importacion")}) {
            std::optional<Operacion> ultima;
            for (const Operacion &o : ops)
                if (o.estacion == intercambio && o.tipo == tipo)
                    ultima = o;
            ASSERT_TRUE(ultima.has_value()) << "no " << qPrintable(tipo);
            EXPECT_EQ(ultima->clase.toStdString(), "ok") << qPrintable(tipo) << ": " << qPrintable(ultima->texto);
        }
        ASSERT_FALSE(exportada.isEmpty()) << "the export wrote nothing";
        for (const char *nombre : {"BASASI.TXT", "INTCUR.TXT", "MAEALU.TXT", "PAGOS.TXT"})
            EXPECT_TRUE(QFileInfo::exists(QDir(exportada).filePath(QString::fromLatin1(nombre)))) << nombre;
        // Every student the file held then, in whole lines: at least those
        // installed, at most those it holds now less the import's.
        const qint64 bytes = QFileInfo(QDir(exportada).filePath(QStringLiteral("MAEALU.TXT"))).size();
        EXPECT_EQ(bytes % (fexp_textos::kAnchoMaealu + 2), 0) << bytes;
        const qint64 exportados = bytes / (fexp_textos::kAnchoMaealu + 2);
        EXPECT_GE(exportados, instalados);
        EXPECT_LE(exportados, cuenta(QStringLiteral("select count(*) from maealu where codalu not between ? and ?"),
                                     {kPrimerImportado, kPrimerImportado + importados - 1}));
        EXPECT_TRUE(importada) << "the import never said it finished";
        EXPECT_EQ(cuenta(QStringLiteral("select count(*) from maealu where codalu between ? and ?"),
                         {kPrimerImportado, kPrimerImportado + importados - 1}),
                  importados);
        EXPECT_EQ(d->integrityCheck(), QStringLiteral("ok"));
    }

    // The run, its figures printed, and its checks.
    void corridaCompleta()
    {
        QElapsedTimer reloj;
        reloj.start();
        corre();
        std::printf("run: %lld ms\n", qlonglong(reloj.elapsed()));
        const QList<Operacion> ops = operaciones();
        cifras(ops);
        std::printf("station 1 stopped inside a commit at %lld ms, continued at %lld ms\n",
                    qlonglong(detenida.load()), qlonglong(continuada.load()));
        for (const Operacion &o : ops)
            if (o.tipo == QLatin1String("lectura"))
                std::printf("station 2 held a read for %lld ms: %s\n", qlonglong(o.ms), qPrintable(o.clase));
        std::fflush(stdout);
        comprueba(ops);
        std::printf("run and checks: %lld ms\n", qlonglong(reloj.elapsed()));
    }

    TestDir dir;
    int estaciones = 3;
    int segundos = 25;
    int demora = 0;                      // ms added to each operation (a slow machine)
    int importados = 2000;
    int instalados = 0;                  // the students of the installation
    int parada = 5;                      // seconds the first station stays frozen, the second reads
    int limite = 600;                    // seconds after the run's end by which only a hang keeps an event
    std::atomic<qint64> detenida{-1};    // when the first station stopped inside its commit
    std::atomic<qint64> continuada{-1};  // when it was continued
    QString estacion;   // the workstation program
    QString salida;
    QString programa;
    QString orv;
};

TEST_F(Soak, WorkstationsAtTheBusyHourLoseNothingAndEndNothing)
{
    corridaCompleta();
}

// A machine so slow that every operation takes longer than the whole run
// (each one made 2.5 s longer, the run 2 s): no operation begins inside any
// event's moment, and still each station stops inside its commit, holds its
// read, exchanges and tries its backup, after the run's time, and ends only
// then; the checks are those of every run.
class SlowSoak : public Soak
{
protected:
    SlowSoak() { propias = Figuras{2, 2, 2500}; }
};

TEST_F(SlowSoak, EveryPlannedEventStillHappens)
{
    corridaCompleta();
    for (const Operacion &o : operaciones()) {
        if (o.tipo == QLatin1String("lectura") || o.tipo == QLatin1String("backup")
            || o.tipo == QLatin1String("importacion")) {
            EXPECT_GT(o.t, qint64(segundos) * 1000)
                << "station " << o.estacion << "'s " << qPrintable(o.tipo) << " came inside the run's time";
        }
    }
}

// Only a hang keeps a planned event from coming: a station whose event has
// not come by the limit after the run's end (here one second, its first
// operation made three seconds long) says which, as a hang, and ends with
// status 3.
class HungSoak : public Soak
{
protected:
    HungSoak() { propias = Figuras{1, 1, 3000}; }
};

TEST_F(HungSoak, AStationWhoseEventsDoNotComeBeforeTheLimitSaysItHung)
{
    limite = 1;
    auto p = arranca(2, QStringLiteral("lectura"));
    ASSERT_TRUE(p->waitForStarted());
    while (!p->canReadLine())
        ASSERT_TRUE(p->waitForReadyRead(600000)) << finDeErrores(2);
    ASSERT_EQ(p->readLine(), QByteArray("listo\n"));
    p->write("\n");
    p->closeWriteChannel();
    ASSERT_TRUE(p->waitForFinished(600000)) << finDeErrores(2);
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 3);
    const std::string dicho = finDeErrores(2);
    EXPECT_NE(dicho.find("station 2: "), std::string::npos) << dicho;
    EXPECT_NE(dicho.find("the held read"), std::string::npos) << dicho;
    EXPECT_NE(dicho.find("the backup"), std::string::npos) << dicho;
    EXPECT_NE(dicho.find("had not happened: a hang"), std::string::npos) << dicho;
}

} // namespace
