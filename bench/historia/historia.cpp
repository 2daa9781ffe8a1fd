/*
 * Builds a large, repeatable test database and times window actions on it against raw SQL reads.
 * Dates hang on one stored day: the instance formulas count back from it, and llena() derives
 * enrolments, attendance, payments and certificates from those formulas, so related rows agree
 * without being read back. The day has to be set before dates are computed, by creaArchivo() for a
 * new file or by fijaHoy() for a kept one. Groups register themselves during static
 * initialisation; the caller then runs them with a Medidor, which collects one result per measured
 * action or failed group, and informa() turns these into a table and a verdict.
 */
#include "historia.h"

#include "../raw_read.h"
#include "../students.h"
#include "database/makedb.h"
#include "database/schema_steps.h"
#include "database/shipped_tables.h"
#include "database/upgrade.h"
#include "platform/db/database.h"
#include "platform/dates.h"
#include "platform/ui/form.h"
#include "program/installation.h"
#include "shell/flogo_arranque.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace historia {

namespace {

// The lengths of these lists are written out as moduli in llena(): 10 for this one, 11 for
// kApellidos and 8 for kNombres. A word added or removed means changing the modulus too, or the
// index runs past the end or misses words.
const char *const kPalabras[] = {"PEINADO", "COLORIMETRIA", "MAQUILLAJE", "MANICURIA", "CORTE",
                                 "BARBERIA", "ESTETICA", "DEPILACION", "UÑAS", "PERMANENTE"};
const char *const kApellidos[] = {"GARCIA", "FERNANDEZ", "GONZALEZ", "RODRIGUEZ", "LOPEZ",
                                  "MARTINEZ", "SANCHEZ", "PEREZ", "GOMEZ", "MUÑOZ", "ÁLVAREZ"};
const char *const kNombres[] = {"MARIA", "ANA", "LAURA", "SOFIA", "LUCIA", "JUAN", "CARLOS", "JOSE"};
const char *const kDias[] = {"L", "M", "X", "J", "V", "S", "D"};

// Days between the first and the last instance's start, and from the last
// start to the file's day.
constexpr int kDiasInicios = 2870;
// With 38 days, the last instance has had its classes 0 to 5 (class 5 falls on day 35, three days
// before the file's day) and has class 6 four days ahead. An enrolment given up at class 5
// therefore ends in the past even there. diaDelArchivo() adds the same number back, so changing it
// misdates files already written.
constexpr int kDiasUltimoInicio = 38;

// Invalid until fijaHoy() is called; hoy() follows the clock until then. Changing it moves every
// date the instance formulas give.
QDate hoy_;

QDate primerInicio()
{
    // The product is divided in whole numbers just as in inicioInstancia(), so the last instance
    // starts exactly 38 days before hoy(): 19999 * 2870 / 20000 gives 2869, and the first start
    // lies 2869 + 38 = 2907 days back.
    return hoy().addDays(-kDiasUltimoInicio - qint64(kInstancias - 1) * kDiasInicios / kInstancias);
}

// The year comes first, so the order of the texts is the order of the dates; the max(fecini) in
// diaDelArchivo() depends on that.
QString dia(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QString momento(const QDate &d, int segundos)
{
    // The hour stays between 9 and 20 whatever the count of seconds: 3725 gives 10:02:05, and 12
    // hours' worth wraps round to 09:00:00.
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" %1:%2:%3")
        .arg(9 + segundos / 3600 % 12, 2, 10, QLatin1Char('0'))
        .arg(segundos / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

QString yymmdd(const QDate &d)
{
    return d.toString(QStringLiteral("yyMMdd"));
}

// Prints the time from its construction to the end of its scope, so the braces around a step
// decide what is counted. The line also appears when an exception leaves the block.
class Reloj
{
public:
    explicit Reloj(const char *que) : que_(que) { t_.start(); }
    ~Reloj() { std::printf("  %-40s %7.1f s\n", que_, t_.nsecsElapsed() / 1e9); std::fflush(stdout); }

private:
    // Just the pointer is kept, so the text must outlive the object; the callers pass literals.
    const char *que_;
    QElapsedTimer t_;
};

// Fills the tables in order of dependence, with values computed from the row numbers rather than
// drawn at random. The same day thus gives the same courses, enrolments and payments, and a later
// step can work out what an earlier one wrote.
void llena(db::Database &db)
{
    {
        Reloj r("students");
        bench::fillStudents(db, kAlumnos);
    }
    // One transaction holds all the inserts from here to the commit at the end; without it SQLite
    // would commit each row on its own, which is far slower over millions of rows.
    db.begin();
    // The students' numbering, as head office's first import leaves it.
    db.execute(QStringLiteral("insert into tanumero (codcom, period, numero) values ('A', 99, ?)"), {kAlumnos});
    {
        Reloj r("courses, teachers, instances, class dates");
        for (int c = 1; c <= kCursos; ++c)
            db.execute(QStringLiteral("insert into maecur (codcur, descri, estado, cancla, vezsem, horcla, hortot,"
                                      " cancuo, impcuo, certif, impcur, impder, tipo)"
                                      " values (?, ?, 'A', 14, 1, 2, 28, 4, 1500, 'S', 6000, 500, ?)"),
                       {c, QStringLiteral("%1 NIVEL %2").arg(QString::fromUtf8(kPalabras[c % 10])).arg(c),
                        c % 5 == 0 ? QStringLiteral("S") : QStringLiteral("C")});
        for (int p = 1; p <= kProfesores; ++p) {
            db.execute(QStringLiteral("insert into maepro (codigo, nombre, estado) values (?, ?, 'A')"),
                       {p, QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(kApellidos[p % 11]),
                                                          QString::fromUtf8(kNombres[p % 8])).arg(p)});
            // Three neighbouring courses per teacher, wrapping at 300: teacher 1 gets 4, 5 and 6,
            // teacher 100 gets 1, 2 and 3. Over 200 teachers each course comes up exactly twice.
            for (int j = 0; j < 3; ++j)
                db.execute(QStringLiteral("insert into procur (codpro, codcur) values (?, ?)"),
                           {p, 1 + (p * 3 + j) % kCursos});
        }
        const QDate fin = hoy();
        for (int i = 1; i <= kInstancias; ++i) {
            const QDate inicio = inicioInstancia(i);
            const QDate ultima = claseInstancia(i, kClases - 1);
            // An instance is 'T' once its last class lies before the file's day, otherwise 'A'.
            // The total of 14 classes is written out in the SQL here and in maecur, so it has to
            // follow kClases. The hours in the timetable text match those of the class rows below:
            // instance 3 reads 12 to 14 here and 1200 to 1400 there.
            db.execute(QStringLiteral("insert into bascur (nrocur, codcur, codpro, codfil, observ, estado, cancuo,"
                                      " impcuo, fecres, fecini, canini, fecfin, canfin, horario, clatot, valcur)"
                                      " values (?, ?, ?, 12, '', ?, 4, 1500, ?, ?, 8, ?, 7, ?, 14, 6000)"),
                       {i, 1 + (i * 7) % kCursos, 1 + (i * 13) % kProfesores,
                        ultima < fin ? QStringLiteral("T") : QStringLiteral("A"), dia(inicio.addDays(-20)),
                        dia(inicio), dia(ultima),
                        QStringLiteral("%1 %2 A %3 HS").arg(QString::fromLatin1(kDias[inicio.dayOfWeek() - 1]))
                            .arg(9 + i % 10).arg(11 + i % 10)});
            // The classes are a week apart, so the weekday of the start holds for every one of
            // them.
            for (int n = 0; n < kClases; ++n)
                db.execute(QStringLiteral("insert into clases (nrocur, feccla, diasem, aula, cancla, hordes, horhas)"
                                          " values (?, ?, ?, ?, 1, ?, ?)"),
                           {i, dia(claseInstancia(i, n)), QString::fromLatin1(kDias[inicio.dayOfWeek() - 1]),
                            1 + i % 6, QStringLiteral("%1").arg(900 + 100 * (i % 10), 4, 10, QLatin1Char('0')),
                            QStringLiteral("%1").arg(1100 + 100 * (i % 10), 4, 10, QLatin1Char('0'))});
        }
    }
    {
        Reloj r("enrolments, attendance, payments");
        const QDate fin = hoy();
        int pagos = 0;
        for (int k = 0; k < kInscripciones; ++k) {
            const int nrocur = instanciaDeInscripcion(k);
            const int alumno = alumnoDeInscripcion(k);
            const bool termino = claseInstancia(nrocur, kClases - 1) < fin;
            // Under way, gave up (1) or finished (2).
            const int situacion = termino ? (k % 9 == 0 ? 1 : 2) : (k % 23 == 0 ? 1 : 0);
            // The enrolment's own row is told from its attendance rows by the date 1900-01-01, and
            // its asiste column carries the situation (0, 1 or 2) instead of an attendance. The
            // end date stays empty while the course is under way; it is class 5 for one who gave
            // up and the last class for one who finished.
            db.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, cuopag, imppag, asiste, ini, fin)"
                                      " values (?, ?, '1900-01-01 00:00:00', 0, 0, ?, ?, ?)"),
                       {nrocur, alumno, situacion, yymmdd(inicioInstancia(nrocur)),
                        situacion == 0 ? QString() : yymmdd(claseInstancia(nrocur, situacion == 1 ? 5 : kClases - 1))});
            // Here asiste is 0 or 1: one date in five gets 0, shifted by the enrolment number so
            // that the absences do not all fall on the same class.
            for (int n = 0; n < kAsistencias; ++n)
                db.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, cuopag, imppag, asiste)"
                                          " values (?, ?, ?, 0, 0, ?)"),
                           {nrocur, alumno, dia(claseInstancia(nrocur, n)), (k + n) % 5 == 0 ? 0 : 1});
            // Two payments an enrolment: the first quota on the first day, then
            // another quota, the material, an allowance or an extra.
            static const int segundos[] = {1, 4};
            static const int codigos[] = {2, 50, 80, 91, 3, 2, 92};
            // The entries of segundos are class numbers, not seconds. Multiplied by j they give
            // class 0 for the first payment and class 4 for the second. Two payments for each of
            // 150 000 enrolments reach kPagos exactly; with a smaller kPagos the last enrolments
            // would go without.
            for (int j = 0; j < 2 && pagos < kPagos; ++j, ++pagos) {
                const int codigo = j == 0 ? 1 : codigos[k % 7];
                db.execute(QStringLiteral("insert into pagos (fechahora, curso, alu, descrip, codpag, importe, aux1, aux2)"
                                          " values (?, ?, ?, ?, ?, ?, 'ADMIN', 0)"),
                           {momento(claseInstancia(nrocur, segundos[j] * j), k % 7200 + j), nrocur, alumno,
                            QStringLiteral("PAGO %1").arg(codigo), codigo,
                            codigo == 80 ? -300.0 : (codigo == 50 ? 850.5 : 1500.0)});
            }
        }
    }
    {
        Reloj r("prospects, certificates");
        for (int i = 1; i <= kInteresados; ++i) {
            QVariantList v{12, 1, 25000000 + i};
            // One to three of the six course columns are filled and the rest are 0. The step of 41
            // keeps a prospect's courses distinct: prospect 2 gets 3, 44 and 85.
            for (int c = 0; c < 6; ++c)
                v << (c < 1 + i % 3 ? 1 + (i + c * 41) % kCursos : 0);
            v << dia(primerInicio().addDays(i * kDiasInicios / kInteresados))
              << QStringLiteral("LLAMAR POR LA TARDE") << QStringLiteral("N") << QStringLiteral("A")
              << QStringLiteral("%1 %2").arg(QString::fromUtf8(kApellidos[i % 11]), QString::fromUtf8(kNombres[i % 8]))
              << QStringLiteral("CALLE %1").arg(i) << QStringLiteral("011-5%1").arg(i, 7, 10, QLatin1Char('0'))
              << QStringLiteral("interesado%1@correo.com").arg(i);
            QString columnas = QStringLiteral("codfil, tipdni, nrodni, codcur1, codcur2, codcur3, codcur4, codcur5,"
                                              " codcur6, fecfor, memo, defasi, estado, nomint, domint, telint, emaint");
            QString marcas = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?");
            const QStringList turnos = datamodel::intcurSlotColumns();
            // The column list, the markers and the values must grow together, in the same order,
            // because the binding goes by position. The fixed part has 17 of each.
            for (int t = 0; t < turnos.size(); ++t) {
                columnas += QStringLiteral(", ") + turnos[t];
                marcas += QStringLiteral(", ?");
                v << ((i + t) % 4 == 0 ? QStringLiteral("1") : QStringLiteral("0"));
            }
            db.execute(QStringLiteral("insert into intcur (%1) values (%2)").arg(columnas, marcas), v);
        }
        for (int i = 1; i <= kCertificados; ++i) {
            // Takes every third enrolment, none twice: 50 000 steps of 3 go exactly once round the
            // 150 000, and the last one lands on enrolment 0.
            const int k = (i * 3) % kInscripciones;
            const int nrocur = instanciaDeInscripcion(k);
            const QDate fecha = claseInstancia(nrocur, kClases - 1);
            // The course number repeats the formula used for bascur, 1 + (nrocur * 7) % kCursos;
            // if one changes alone, certificates name a course other than that of their instance.
            db.execute(QStringLiteral("insert into certiemitidos (CERTEMI_COD, CERTEMI_CODALU, CERTEMI_CODCUR, CERTEMI_TIPO,"
                                      " CERTEMI_FECHAIMPRESA, CERTEMI_MOMENTODEIMPRESION, CERTEMI_NOMBREALU)"
                                      " values (?, ?, ?, ?, ?, ?, ?)"),
                       {i, alumnoDeInscripcion(k), 1 + (nrocur * 7) % kCursos, i % 4 == 0 ? QStringLiteral("T") : QStringLiteral("A"),
                        dia(fecha), momento(fecha, i % 7200),
                        QStringLiteral("%1 %2").arg(QString::fromUtf8(kApellidos[i % 11]), QString::fromUtf8(kNombres[i % 8]))});
        }
    }
    db.commit();
}

} // namespace

QDate hoy()
{
    return hoy_.isValid() ? hoy_ : QDate::currentDate();
}

void fijaHoy(const QDate &dia)
{
    hoy_ = dia;
}

// Opens read-only, so looking at a file does not alter it. A database error, such as a wrong key
// or a missing table, gives a null date, as does a bascur with no start date. The caller then
// refuses the file instead of deleting and rewriting it.
QDate diaDelArchivo(const QString &path)
{
    QDate ultimo;
    try {
        auto db = db::Database::open(path, kKey, db::Sharing::Shared, db::Access::ReadOnly);
        ultimo = dates::toDate(db->scalar(QStringLiteral("select max(fecini) from bascur")));
        db->close();
    } catch (const db::Error &) {
        return QDate();
    }
    return ultimo.isValid() ? ultimo.addDays(kDiasUltimoInicio) : QDate();
}

// A null date or one ahead of the clock does not count. The year must match as well as the week: a
// file of 30 December is no longer current on 2 January.
bool vigente(const QDate &dia)
{
    const QDate reloj = QDate::currentDate();
    return dia.isValid() && dia.year() == reloj.year() && dia <= reloj && dia.daysTo(reloj) <= 7;
}

QDate inicioInstancia(int nrocur)
{
    // About seven instances share each start day: numbers 1 to 7 start on the first day and number
    // 8 on the next.
    return primerInicio().addDays(qint64(nrocur - 1) * kDiasInicios / kInstancias);
}

QDate claseInstancia(int nrocur, int n)
{
    return inicioInstancia(nrocur).addDays(7 * n);
}

int instanciaDeInscripcion(int k)
{
    // Enrolments go round the instances, so those of one instance lie 20 000 apart; 150 000 of
    // them give instances 1 to 10 000 eight each and the others seven.
    return 1 + k % kInstancias;
}

// For instance 1, enrolments 0, 20 000 and 100 000 give students 1, 80 001 and 14. The 13 is what
// parts the last from the first, since 100 000 * 7919 is a multiple of kAlumnos.
int alumnoDeInscripcion(int k)
{
    // A bijection of the first 100 000 enrolments onto the students, and the
    // rest shifted: no student is enrolled twice in one instance.
    return 1 + (qint64(k) * 7919 + (k >= kAlumnos ? 13 : 0)) % kAlumnos;
}

void creaArchivo(const QString &path)
{
    QElapsedTimer total;
    total.start();
    // Fixed once before anything is written, so a run that passes midnight still uses a single day
    // throughout.
    fijaHoy(QDate::currentDate());
    std::printf("writing %s for %s\n", qPrintable(path), qPrintable(hoy().toString(Qt::ISODate)));
    datamodel::makeShippedDatabase(path, kKey, {datamodel::Account{QStringLiteral("ADMIN"), 1, 1}});
    auto db = db::Database::open(path, kKey);
    {
        Reloj r("start-up steps and version upgrade");
        flogo_arranque::renombraUsuarios(*db);
        datamodel::actualizaDeudasYTurnos(*db);
        datamodel::creaTablasCertificados(*db);
        db->execute(QStringLiteral("insert into usuarios_1 (usuario, contrasena) values (?, ?)"),
                    {QString::fromLatin1(installation::kVersionMarker), datamodel::kVersionBefore200});
        datamodel::upgradeTo200(*db, hoy());
    }
    llena(*db);
    {
        Reloj r("the next start's index step");
        datamodel::creaIndices(*db);
    }
    db->close();
    std::printf("  written in %.1f s\n", total.nsecsElapsed() / 1e9);
}

int Contexto::leeCrudo(const QString &sql, const QVariantList &params)
{
    return bench::readAllRaw(raw, sql, params, check);
}

QString Contexto::plan(const QString &sql)
{
    return bench::queryPlan(raw, sql);
}

void Contexto::pinta(QWidget &w)
{
    // The image is kept between calls and replaced when the size changes, so repeated runs of one
    // action do not each pay for a new one.
    if (imagen_.size() != w.size())
        imagen_ = QImage(w.size(), QImage::Format_ARGB32_Premultiplied);
    w.render(&imagen_);
    check += imagen_.pixel(1, 1);
}

Medidor::Medidor(Contexto &contexto, int corridas, const QString &filtro)
    : contexto_(contexto), corridas_(corridas), filtro_(filtro)
{
}

bool Medidor::incluye(const QString &nombre) const
{
    return filtro_.isEmpty() || nombre.contains(filtro_, Qt::CaseInsensitive);
}

// Either side's failure, by exception or through falla(), stops the rounds and is stored as the
// action's result; it does not propagate, so the group goes on to its next action.
void Medidor::mide(const QString &nombre, double limiteMs, const std::function<void()> &prepara,
                   const std::function<void()> &ventana, const std::function<void()> &referencia)
{
    if (!incluye(nombre))
        return;
    const bool propia = bool(referencia);
    const std::function<void()> crudo = propia ? referencia : [this] {
        contexto_.leeCrudo(QStringLiteral("select * from maealu"));
    };
    // One run, or the reason it failed.
    auto vez = [&](const std::function<void()> &f, bool conPrepara, double *ms) -> QString {
        // Cleared before the preparation, so an error reported while the window is being put back
        // fails the run too.
        falloPendiente_.clear();
        try {
            if (conPrepara && prepara)
                prepara();
            // Started after the preparation, which thus stays out of the time.
            bench::Stopwatch t;
            f();
            *ms = t.ms();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("an unknown exception");
        }
        // A handler may have stopped the error and let the action return normally; the reason left
        // by falla() still makes the run a failure.
        return falloPendiente_;
    };
    // A run that failed ends the rounds, with its reason.
    struct Fallo
    {
        QString porque;
    };
    const bench::Run ladoVentana = [&] {
        double ms = 0;
        const QString porque = vez(ventana, true, &ms);
        if (!porque.isEmpty())
            throw Fallo{porque};
        return ms;
    };
    const bench::Run ladoCrudo = [&] {
        double ms = 0;
        const QString porque = vez(crudo, false, &ms);
        if (!porque.isEmpty())
            throw Fallo{porque};
        return ms;
    };
    bench::Times veces;
    QString fallo;
    try {
        // The position in this list is the index used below: 0 is the window, 1 the reference.
        // With 7 runs asked for, the rounds number from 7 to 28.
        veces = bench::interleaved({ladoVentana, ladoCrudo}, {corridas_, kMasCorridas * corridas_, true});
    } catch (const Fallo &f) {
        fallo = f.porque;
    }
    falloPendiente_.clear();
    if (!fallo.isEmpty()) {
        std::printf("  %-58s FAILED: %s\n", qPrintable(nombre), qPrintable(fallo));
        std::fflush(stdout);
        resultados_.push_back({nombre, limiteMs, 0, 0, 0, propia, fallo, 0});
        return;
    }
    const bench::LimitVerdict v = bench::judgeLimit(veces, 0, limiteMs);
    const Resultado res{nombre, limiteMs, v.median, v.fastest, veces.fastest(1), propia, {}, veces.rounds()};
    std::printf("  %-58s %9.1f %9.1f %9.1f %5d %s\n", qPrintable(nombre), res.ventanaMs, res.ventanaMinMs,
                res.referenciaMs, res.corridas, v.ok() ? "" : v.word());
    std::fflush(stdout);
    resultados_.push_back(res);
}

void Medidor::falla(const QString &porque)
{
    // The first error of a run is kept, as later ones are often its consequences.
    if (falloPendiente_.isEmpty())
        falloPendiente_ = porque;
}

void Medidor::fallaGrupo(const QString &grupo, const QString &porque)
{
    std::printf("  %-58s FAILED: %s\n", qPrintable(grupo), qPrintable(porque));
    std::fflush(stdout);
    resultados_.push_back({grupo, 0, 0, 0, 0, false, porque, 0});
}

bool Medidor::informa() const
{
    bool ok = true;
    std::printf("\n%-60s %9s %9s %9s %6s %5s %7s\n", "action (ms)", "window", "fastest", "reference", "ratio",
                "runs", "limit");
    for (const Resultado &r : resultados_) {
        // Has to come before the ratio is worked out: a failed result holds zero for its times,
        // the divisor included.
        if (!r.fallo.isEmpty()) {
            ok = false;
            std::printf("%-60s FAILED: %s\n", qPrintable(r.nombre), qPrintable(r.fallo));
            continue;
        }
        // Judged again from the stored times, fastest first and then the median, so the table and
        // the line printed by mide() rest on the same figures.
        const bench::LimitVerdict v{r.ventanaMinMs, r.ventanaMs, r.limiteMs};
        ok = ok && v.ok();
        std::printf("%-60s %9.1f %9.1f %9.1f%1s %6.2f %5d %7.0f %s\n", qPrintable(r.nombre), r.ventanaMs,
                    r.ventanaMinMs, r.referenciaMs, r.referenciaPropia ? "" : "*", r.ventanaMinMs / r.referenciaMs,
                    r.corridas, r.limiteMs, v.word());
    }
    std::printf("window: the median of the runs; fastest: the fastest run (the run least disturbed by other work\n"
                "on the machine); the limit holds both; reference: the fastest of its runs; ratio: fastest to\n"
                "fastest; runs: of each side, in turns; every time less the run's waits for a processor\n");
    std::printf("* reference: a raw read of every row and column of maealu\n");
    std::printf("every action ran and kept within its limit: %s\n", ok ? "yes" : "NO");
    return ok;
}

// Throws, so that inside an action mide() records the reason, and elsewhere in a group the
// caller's catch passes it to fallaGrupo().
void exige(bool cumple, const QString &porque)
{
    if (!cumple)
        throw std::runtime_error(porque.toStdString());
}

void exigeAbierta(const ui::Form *ventana, const QString &nombre)
{
    // The null test comes first, so a missing window gives the same message instead of being
    // dereferenced.
    exige(ventana && ventana->isLoaded() && ventana->isVisible(), nombre + QStringLiteral(" did not open"));
}

namespace {

// A static inside the function is built at the first call. The Registro objects are globals of
// several source files, whose order of construction is not fixed, so a global map might not exist
// yet when the first one registers.
std::map<QString, Grupo> &grupos()
{
    static std::map<QString, Grupo> g;
    return g;
}

} // namespace

Registro::Registro(const char *nombre, Grupo grupo)
{
    // A name already taken leaves the first group in place, and the new one is dropped without
    // notice; names must therefore be unique.
    grupos().emplace(QString::fromUtf8(nombre), std::move(grupo));
}

const std::map<QString, Grupo> &gruposRegistrados()
{
    return grupos();
}

} // namespace historia
