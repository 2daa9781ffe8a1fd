// The listings window over six years of a branch: 20 000 enrolments, each
// with 12 payments and 24 class days spread over the six years (240 000
// payments, 480 000 attendance rows, written in the order of their dates as
// a branch's file holds them), on the file as the start-up leaves it (its
// index step run). The window lists the last year, as a user sets its
// from date, in each mode and type (collections detailed and summary,
// attendance detailed and summary, and the debts computed for the whole
// branch): its rebuild of the listing (query, grid fill, layout and totals,
// run by the listing-type list's click as a user's choice does) against raw
// statements written for the same rows, which read the year through the
// date's index, on a connection of its own; in turns after a warm-up, seven
// rounds or more (bench/interleaved.h).
//
// Each case holds when the fastest run of the window takes at most 1.5 times
// the fastest of the raw statements, and not much more in most rounds
// (judgeRatio()), both read the same number of rows, and
// the plans of the window's listing and of the reference read the year's
// rows through the date's index (the payments' key, the attendance rows'
// index by date): the rest of the file is history the listing must not read.
// Exits with 1 otherwise.
#include "program_context.h"
#include "raw_read.h"
#include "attendance/fpag.h"
#include "database/makedb.h"
#include "database/schema_steps.h"
#include "database/upgrade.h"
#include "platform/dates.h"
#include "platform/db/collation.h"
#include "platform/db/database.h"
#include "platform/ui/controls.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datebox.h"
#include "platform/ui/form.h"
#include "program/Module1.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kCatalogue = 300;
constexpr int kCourses = 2000;
constexpr int kStudents = 20000;      // one enrolment each
constexpr int kClassDays = 24;        // 480 000 attendance rows
constexpr int kPayments = 12;         // 240 000 payments
constexpr int kDays = 6 * 365;        // the file's history
constexpr bench::Rounds kRounds{7, 28};
constexpr double kLimit = 1.5;
const QString kKey = QStringLiteral("clave de prueba");

QString stamp(const QDate &d, int second)
{
    return dates::canonical(d, QTime(8 + second / 3600 % 12, second / 60 % 60, second % 60));
}

void fill(db::Database &db, const QDate &start)
{
    static const char *const words[] = {"PEINADO", "COLORIMETRIA", "MAQUILLAJE", "MANICURIA", "CORTE",
                                        "BARBERIA", "ESTETICA", "DEPILACION", "UÑAS", "PERMANENTE"};
    static const char *const surnames[] = {"GARCIA", "FERNANDEZ", "GONZALEZ", "RODRIGUEZ", "LOPEZ",
                                           "MARTINEZ", "SANCHEZ", "PEREZ", "GOMEZ", "MUÑOZ"};
    static const int codes[] = {1, 2, 3, 4, 5, 6, 91, 92, 50, 80};
    db.execute(QStringLiteral("alter table usuarios rename to usuarios_1"));
    db.createTable(datamodel::pagos());
    db.createTable(datamodel::deudas());
    db.begin();
    db.execute(QStringLiteral("insert into usuarios_1 (usuario, contrasena, nivel, estado) values ('ADMIN', 1, 1, 'A')"));
    for (int c = 1; c <= kCatalogue; ++c)
        db.execute(QStringLiteral("insert into maecur (codcur, descri, tipo) values (?, ?, ?)"),
                   {c, QStringLiteral("%1 NIVEL %2").arg(QString::fromUtf8(words[c % 10])).arg(c),
                    c % 2 ? QStringLiteral("S") : QStringLiteral("N")});
    for (int i = 1; i <= kCourses; ++i)
        db.execute(QStringLiteral("insert into bascur (nrocur, codcur, codfil, estado, fecini, cancuo, impcuo, valcur)"
                                  " values (?, ?, 12, 'A', ?, 8, 1500, 14000)"),
                   {i, 1 + i % kCatalogue, stamp(start.addDays(i % kDays), 0)});
    for (int a = 1; a <= kStudents; ++a) {
        db.execute(QStringLiteral("insert into maealu (codalu, apellido, nombres) values (?, ?, ?)"),
                   {a, QString::fromUtf8(surnames[a % 10]) + QString::number(a % 997),
                    QStringLiteral("NOMBRE %1").arg(a)});
        db.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste, ini, fin) values (?, ?, ?, 0, ?, '')"),
                   {1 + a % kCourses, a, QStringLiteral("1900-01-01 00:00:00"),
                    start.addDays(a % kDays).toString(QStringLiteral("yyMMdd"))});
    }
    // The class days and the payments in the order of their dates, as a
    // branch's file holds them (each written on its day).
    struct Movimiento
    {
        QString fecha;
        int alumno;
        int n;
    };
    std::vector<Movimiento> dias, pagos;
    for (int a = 1; a <= kStudents; ++a) {
        for (int d = 0; d < kClassDays; ++d)
            dias.push_back({dates::canonical(start.addDays((a + d * 91) % kDays)), a, d});
        for (int p = 0; p < kPayments; ++p)
            pagos.push_back({stamp(start.addDays((a * 7 + p * 182) % kDays), a % 40000), a, p});
    }
    auto porFecha = [](const Movimiento &x, const Movimiento &y) { return x.fecha < y.fecha; };
    std::stable_sort(dias.begin(), dias.end(), porFecha);
    std::stable_sort(pagos.begin(), pagos.end(), porFecha);
    for (const Movimiento &m : dias)
        db.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste) values (?, ?, ?, ?)"),
                   {1 + m.alumno % kCourses, m.alumno, m.fecha, (m.alumno + m.n) % 4 ? 1 : 0});
    for (const Movimiento &m : pagos)
        db.execute(QStringLiteral("insert into pagos (fechahora, curso, alu, descrip, codpag, importe, aux1) "
                                  "values (?, ?, ?, ?, ?, ?, ?)"),
                   {m.fecha, 1 + m.alumno % kCourses, m.alumno, QStringLiteral("PAGO %1").arg(m.n),
                    codes[(m.alumno + m.n) % 10], 100.0 + (m.alumno + m.n) % 50, QStringLiteral("ADMIN     ")});
    db.commit();
    datamodel::creaIndices(db);   // as the next start does
}

// The reference of each listing: raw statements for the rows the window
// lists, the year bound by both ends so that it is read through the date's
// index (the payments' key, the attendance rows' index by date).
const char *const kNombre = "(a.apellido || ' ' || a.nombres)";
const char *const kCurso = "(b.nrocur || ' ' || ifnull(m.descri, ''))";

QString cobranzasDetalladas()
{
    return QStringLiteral("select strftime('%d/%m/', p.fechahora) || substr(strftime('%Y', p.fechahora), 3, 2),"
                          " %1, a.codalu, %2, p.descrip, p.codpag, p.importe"
                          " from pagos p join maealu a on a.codalu = p.alu join bascur b on b.nrocur = p.curso"
                          " join maecur m on m.codcur = b.codcur where p.fechahora between ? and ?"
                          " order by %2 collate NOCASE")
        .arg(QLatin1String(kCurso), QLatin1String(kNombre));
}

QString cobranzasResumidas()
{
    // The unary plus keeps the grouping from reading every payment through
    // the index by student instead of the year through the key.
    return QStringLiteral("select a.codalu, %2, s.codpag, s.impo, %1"
                          " from (select alu, curso, codpag, sum(importe) as impo from pagos"
                          " where fechahora between ? and ? group by +alu, +curso, +codpag) s"
                          " join maealu a on a.codalu = s.alu join bascur b on b.nrocur = s.curso"
                          " join maecur m on m.codcur = b.codcur order by %2 collate NOCASE, a.codalu")
        .arg(QLatin1String(kCurso), QLatin1String(kNombre));
}

QString asistenciaDetallada()
{
    return QStringLiteral("select strftime('%d/%m/', s.feccla) || substr(strftime('%Y', s.feccla), 3, 2),"
                          " a.codalu, %1, s.asiste, s.nrocur"
                          " from basasi s join maealu a on a.codalu = s.codalu join bascur b on b.nrocur = s.nrocur"
                          " where s.feccla between ? and ? order by %1 collate NOCASE")
        .arg(QLatin1String(kNombre));
}

QString asistenciaResumida()
{
    return QStringLiteral("select a.codalu, %1, s.asiste, s.nrocur"
                          " from (select s.codalu, s.nrocur, sum(s.asiste) as asiste from basasi s"
                          " join bascur b on b.nrocur = s.nrocur where s.feccla between ? and ?"
                          " group by s.nrocur, s.codalu) s join maealu a on a.codalu = s.codalu"
                          " order by %1 collate NOCASE")
        .arg(QLatin1String(kNombre));
}

QString deudas()
{
    return QStringLiteral("select d.DEUDAS_NROCUR, d.DEUDAS_DESCRI, d.DEUDAS_FECINI, d.DEUDAS_PAGADOCUOTA,"
                          " d.DEUDAS_PAGADOCARPETA, d.DEUDAS_PAGADOOPAGOS, d.DEUDAS_DEUDACUOTA,"
                          " d.DEUDAS_DEUDACARPETA, d.DEUDAS_TOTAL, d.DEUDAS_CODALU, %1"
                          " from temp.deudas d left join maealu a on a.codalu = d.DEUDAS_CODALU"
                          " order by d.DEUDAS_NROCUR")
        .arg(QLatin1String(kNombre));
}

// The raw connection's copy of the debts the window computed into its own
// connection's work table.
bool copiaDeudas(sqlite3 *raw)
{
    if (sqlite3_exec(raw,
                     "create temp table deudas (DEUDAS_NROCUR DOUBLE, DEUDAS_DESCRI TEXT, DEUDAS_CODALU DOUBLE,"
                     " DEUDAS_PAGADOCUOTA DOUBLE, DEUDAS_PAGADOOPAGOS DOUBLE, DEUDAS_DEUDACUOTA DOUBLE,"
                     " DEUDAS_TOTAL DOUBLE, DEUDAS_FECINI TEXT, DEUDAS_TIPOCUR TEXT, DEUDAS_PAGADOCARPETA DOUBLE,"
                     " DEUDAS_DEUDACARPETA DOUBLE, DEUDAS_CODALU2 DOUBLE, DEUDAS_PROMOCUOTAS DOUBLE,"
                     " DEUDAS_PROMOCARPMAT DOUBLE, DEUDAS_PROMOVARIOS DOUBLE)",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    sqlite3_stmt *insert = nullptr;
    if (sqlite3_prepare_v2(raw, "insert into temp.deudas values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1,
                           &insert, nullptr) != SQLITE_OK)
        return false;
    bool ok = sqlite3_exec(raw, "begin", nullptr, nullptr, nullptr) == SQLITE_OK;
    Module1::baseDatos->forEachRow(
        QStringLiteral("select DEUDAS_NROCUR, DEUDAS_DESCRI, DEUDAS_CODALU, DEUDAS_PAGADOCUOTA, DEUDAS_PAGADOOPAGOS,"
                       " DEUDAS_DEUDACUOTA, DEUDAS_TOTAL, DEUDAS_FECINI, DEUDAS_TIPOCUR, DEUDAS_PAGADOCARPETA,"
                       " DEUDAS_DEUDACARPETA, DEUDAS_CODALU2, DEUDAS_PROMOCUOTAS, DEUDAS_PROMOCARPMAT,"
                       " DEUDAS_PROMOVARIOS from temp.deudas order by rowid"),
        {}, [&](const db::Row &fila) {
            for (int c = 0; c < 15; ++c) {
                if (fila.type(c) == db::Row::Type::Null) {
                    sqlite3_bind_null(insert, c + 1);
                } else if (fila.type(c) == db::Row::Type::Text) {
                    const QByteArray t = fila.value(c).toString().toUtf8();
                    sqlite3_bind_text(insert, c + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                } else {
                    sqlite3_bind_double(insert, c + 1, fila.toDouble(c));
                }
            }
            ok = sqlite3_step(insert) == SQLITE_DONE && ok;
            sqlite3_reset(insert);
        });
    sqlite3_finalize(insert);
    return sqlite3_exec(raw, "commit", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
}

struct Caso
{
    const char *nombre;
    int modo;                 // Option1 index
    int tipo;                 // Combo1(1): 0 detailed, 1 summary
    QString referencia;       // its two "?" the year's first and last moment; none for the debts
    const char *indice;       // what the window's listing and the reference read the year through
};

} // namespace

int main(int argc, char **argv)
{
    bench::sinPantalla();
    QApplication app(argc, argv);
    bench::preparaInterfaz();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("base1.mdb"));
    // Six years up to today; the listing of the last year, from its
    // first day (no to date, as the window leaves it).
    const QDate hoy = QDate::currentDate();
    const QDate start = hoy.addDays(1 - kDays);
    const QDate desde = hoy.addDays(-364);
    bench::creaBase(path, kKey, [&](db::Database &db) { fill(db, start); });
    bench::abreComoPrograma(dir.path(), path, kKey);

    fpag *w = ui::form<fpag>();
    w->show();
    app.processEvents();
    w->MaskEdBox1[0]->setDate(desde);
    sqlite3 *raw = bench::openRaw(path, kKey);
    if (db::detail::registerTextFunctions(raw) != SQLITE_OK) {
        std::fprintf(stderr, "raw open: %s\n", sqlite3_errmsg(raw));
        return 2;
    }
    const QVariantList anio{dates::canonical(desde), dates::canonical(hoy.addYears(1000))};

    const Caso casos[] = {
        {"collections, detailed", 0, 0, cobranzasDetalladas(), "pagos__PrimaryKey"},
        {"collections, summary", 0, 1, cobranzasResumidas(), "pagos__PrimaryKey"},
        {"attendance, detailed", 1, 0, asistenciaDetallada(), "basasi__feccla"},
        {"attendance, summary", 1, 1, asistenciaResumida(), "basasi__feccla"},
        {"debts", 2, 1, deudas(), "maealu__PrimaryKey"},
    };
    bool ok = true;
    qint64 check = 0;
    std::printf("%-22s %7s %10s %10s %6s %6s %5s\n", "listing (fastest, ms)", "rows", "raw", "window", "ratio",
                "median", "runs");
    for (const Caso &c : casos) {
        w->Option1[c.modo]->click();
        QVariantList valores = anio;
        if (c.modo == 2) {
            // The debts of the whole branch computed first, as the button
            // does; the listing then shows the work table.
            w->MaskEdBox1[0]->clearDate();
            w->command1[3]->click();
            if (!copiaDeudas(raw)) {
                std::fprintf(stderr, "debts copy: %s\n", sqlite3_errmsg(raw));
                return 2;
            }
            valores.clear();
        }
        w->Combo1[1]->setListIndex(c.tipo);
        // Warm-up, and the same rows on both sides.
        const int filas = w->DBGrid1->recordCount();
        qint64 suma = 0;
        const int filasRaw = bench::readAllRaw(raw, c.referencia, valores, suma);
        if (!bench::sameRows(c.nombre, filas, filasRaw)) {
            ok = false;
            continue;
        }
        const bench::Times t = bench::alternately(kRounds, raw, c.referencia, valores, [&] {
            w->Combo1[1]->setListIndex(c.tipo);
            return qint64(w->DBGrid1->recordCount());
        }, check);
        const bench::RatioVerdict v = bench::judgeRatio(t, bench::kWindow, bench::kRaw, kLimit);
        ok = ok && v.ok();
        std::printf("%-22s %7d %10.1f %10.1f %6.2f %6.2f %5d %s\n", c.nombre, filas, t.fastest(bench::kRaw),
                    t.fastest(bench::kWindow), v.fastest, v.median, t.rounds(), v.word());
        const QStringList indice{QString::fromLatin1(c.indice)};
        ok = bench::planReads(raw, QStringLiteral("the window's listing"), w->consultaListado.sql, indice) && ok;
        ok = bench::planReads(raw, QStringLiteral("the reference"), c.referencia, indice) && ok;
    }
    std::printf("limit: the window within %.2f times the raw statements (the fastest runs and the median of the"
                " rounds' ratios), each listing read through its index: %s (checksum %lld)\n",
                kLimit, ok ? "ok" : "TOO SLOW", static_cast<long long>(check));
    sqlite3_close(raw);
    ui::unloadAll();
    Module1::baseDatos.reset();
    return ok ? 0 : 1;
}
