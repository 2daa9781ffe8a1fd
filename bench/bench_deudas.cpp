// The debts of the listings window: 10 000 enrolments (one per student, 500
// course instances of four course masters, every other one of permanent
// enrolment) with ten payments each, 100 000 movements of every payment
// group, and twenty class days each (200 000 attendance rows the debts do
// not read), on the file as the start-up leaves it (its index step run). The
// window's computation (the enrolments, their course instances and their
// movements read by three queries and joined in the program, the quota
// rule, the rows written into the work table in one transaction) against
// raw statements written for the same sums (the enrolments read with their
// six sums in one grouped pass over the payments' index by student and
// course instance) on a connection of its own, the same rule applied and the
// same rows inserted by one raw prepared statement into a temporary table in
// one transaction; in turns after a warm-up, nine rounds or more
// (bench/interleaved.h); the fastest run of each is compared, and the
// median of the rounds' ratios (judgeRatio()).
// Both sides must reach the same totals, and the plans of the window's
// queries and of the reference must read the enrolment rows through their
// index by date and the payments through their index by student and course
// instance. Exits with 1 when the window takes more than 1.5 times the raw
// statements (or more than that in most rounds) or a plan does not. The whole "&Actualizar Listado"
// (computation, totals, grid) is printed beside it (the median of seven runs,
// for information).
#include "program_context.h"
#include "raw_read.h"
#include "attendance/fpag.h"
#include "attendance/fpag_deudas.h"
#include "database/makedb.h"
#include "database/schema_steps.h"
#include "database/upgrade.h"
#include "platform/dates.h"
#include "platform/db/database.h"
#include "platform/settings.h"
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

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kCatalogue = 4;
constexpr int kCourses = 500;
constexpr int kEnrolments = 10000;
constexpr int kPayments = 10;
constexpr int kClassDays = 20;
constexpr bench::Rounds kRounds{9, 36};
constexpr int kButtonRuns = 7;
constexpr double kLimit = 1.5;
const QString kKey = QStringLiteral("clave de prueba");

void fill(db::Database &db, const QDate &start)
{
    static const int codes[] = {1, 2, 3, 80, 91, 92, 81, 50, 82, 99};
    db.execute(QStringLiteral("alter table usuarios rename to usuarios_1"));
    db.createTable(datamodel::pagos());
    db.createTable(datamodel::deudas());
    db.begin();
    db.execute(QStringLiteral("insert into usuarios_1 (usuario, contrasena, nivel, estado) values ('ADMIN', 1, 1, 'A')"));
    for (int c = 1; c <= kCatalogue; ++c)
        db.execute(QStringLiteral("insert into maecur (codcur, descri, tipo) values (?, ?, ?)"),
                   {c, QStringLiteral("CURSO %1").arg(c), c % 2 ? QStringLiteral("S") : QStringLiteral("N")});
    for (int i = 1; i <= kCourses; ++i)
        db.execute(QStringLiteral("insert into bascur (nrocur, codcur, codfil, estado, fecini, cancuo, impcuo, valcur) "
                                  "values (?, ?, 12, 'A', ?, 8, 1500, 14000)"),
                   {i, 1 + i % kCatalogue, i % 3 ? QVariant(dates::canonical(start.addDays(i % 200))) : QVariant()});
    for (int a = 1; a <= kEnrolments; ++a) {
        db.execute(QStringLiteral("insert into maealu (codalu, apellido, nombres) values (?, ?, ?)"),
                   {a, QStringLiteral("APELLIDO %1").arg(a % 997), QStringLiteral("NOMBRE %1").arg(a)});
        const int curso = 1 + a % kCourses;
        const QDate ini = start.addDays(a % 300);
        const QString fin = a % 5 ? QString() : ini.addDays(120).toString(QStringLiteral("yyMMdd"));
        db.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste, ini, fin) values (?, ?, ?, 0, ?, ?)"),
                   {curso, a, QStringLiteral("1900-01-01 00:00:00"), ini.toString(QStringLiteral("yyMMdd")), fin});
        for (int p = 0; p < kPayments; ++p)
            db.execute(QStringLiteral("insert into pagos (fechahora, curso, alu, descrip, codpag, importe, aux1) "
                                      "values (?, ?, ?, 'PAGO', ?, ?, 'ADMIN     ')"),
                       {dates::canonical(ini.addDays(p * 20), QTime(10, 0, p)), curso, a, codes[(a + p) % 10],
                        100.0 + (a + p) % 50 + 0.25});
        for (int d = 0; d < kClassDays; ++d)
            db.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste) values (?, ?, ?, ?)"),
                       {curso, a, dates::canonical(ini.addDays(7 * d)), (a + d) % 4 ? 1 : 0});
    }
    db.commit();
    datamodel::creaIndices(db);   // as the next start does
}

// The enrolments with their sums: the reference.
const char *const kSql =
    "select bascur.valcur, bascur.cancuo, bascur.impcuo, basasi.nrocur, basasi.codalu,"
    " maecur.descri, maecur.tipo, basasi.ini, cast(bascur.fecini as text), basasi.fin,"
    " p.cuotas, p.carpeta, p.otros, p.bcuotas, p.bcarpeta, p.botros"
    " from basasi inner join bascur on basasi.nrocur = bascur.nrocur"
    " inner join maecur on bascur.codcur = maecur.codcur"
    " left join (select alu, curso,"
    " sum(case when (codpag >= 1 and codpag <= 48) or codpag = 80 then importe end) as cuotas,"
    " sum(case when codpag = 91 or codpag = 92 or codpag = 81 then importe end) as carpeta,"
    " sum(case when not ((codpag >= 1 and codpag <= 48)"
    " or (codpag = 91 or codpag = 92 or codpag = 80 or codpag = 81)) then importe end) as otros,"
    " sum(case when codpag = 80 then importe end) as bcuotas,"
    " sum(case when codpag = 81 then importe end) as bcarpeta,"
    " sum(case when codpag = 82 then importe end) as botros"
    " from pagos where 1 = 1 group by alu, curso) p on p.alu = basasi.codalu and p.curso = basasi.nrocur"
    " where basasi.feccla = '1900-01-01 00:00:00'";

sqlite3 *openRawReadWrite(const QString &path, const QString &key)
{
    sqlite3 *h = nullptr;
    const QByteArray k = key.toUtf8();
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_key(h, k.constData(), int(k.size())) != SQLITE_OK
        || sqlite3_exec(h, QByteArray("PRAGMA cache_size = -" + QByteArray::number(db::kPageCacheKiB)).constData(),
                        nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_exec(h, "create temp table deudas (DEUDAS_NROCUR DOUBLE, DEUDAS_DESCRI TEXT, DEUDAS_CODALU DOUBLE,"
                           " DEUDAS_PAGADOCUOTA DOUBLE, DEUDAS_PAGADOOPAGOS DOUBLE, DEUDAS_DEUDACUOTA DOUBLE,"
                           " DEUDAS_TOTAL DOUBLE, DEUDAS_FECINI TEXT, DEUDAS_TIPOCUR TEXT,"
                           " DEUDAS_PAGADOCARPETA DOUBLE, DEUDAS_DEUDACARPETA DOUBLE, DEUDAS_CODALU2 DOUBLE,"
                           " DEUDAS_PROMOCUOTAS DOUBLE, DEUDAS_PROMOCARPMAT DOUBLE, DEUDAS_PROMOVARIOS DOUBLE)",
                        nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw open: %s\n", sqlite3_errmsg(h));
        std::exit(2);
    }
    return h;
}

double column(sqlite3_stmt *s, int c)
{
    return sqlite3_column_double(s, c);
}

QString text(sqlite3_stmt *s, int c)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
}

void bindText(sqlite3_stmt *s, int i, const QString &t)
{
    if (t.isNull()) {
        sqlite3_bind_null(s, i);
        return;
    }
    const QByteArray b = t.toUtf8();
    sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// The same computation with raw statements: returns the sum of the totals.
double computeRaw(sqlite3 *h, const QDate &corte)
{
    sqlite3_exec(h, "begin", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "delete from temp.deudas", nullptr, nullptr, nullptr);
    sqlite3_stmt *q = nullptr;
    sqlite3_stmt *ins = nullptr;
    sqlite3_prepare_v2(h, kSql, -1, &q, nullptr);
    sqlite3_prepare_v2(h,
                       "insert into temp.deudas values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &ins,
                       nullptr);
    double total = 0;
    while (sqlite3_step(q) == SQLITE_ROW) {
        fpag_deudas::Inscripcion i;
        i.valcur = column(q, 0);
        i.cancuo = sqlite3_column_int(q, 1);
        i.impcuo = column(q, 2);
        i.nrocur = sqlite3_column_int64(q, 3);
        i.codalu = sqlite3_column_int64(q, 4);
        i.descri = text(q, 5);
        i.tipo = text(q, 6);
        i.ini = text(q, 7);
        if (sqlite3_column_type(q, 8) != SQLITE_NULL)
            i.fecini = text(q, 8);
        i.fin = text(q, 9);
        i.sumas = {column(q, 10), column(q, 11), column(q, 12), column(q, 13), column(q, 14), column(q, 15)};
        const fpag_deudas::Fila f = fpag_deudas::calculaFila(i, corte);
        sqlite3_reset(ins);
        sqlite3_bind_double(ins, 1, double(f.nrocur));
        bindText(ins, 2, f.descri);
        sqlite3_bind_double(ins, 3, double(f.codalu));
        sqlite3_bind_double(ins, 4, f.sumas.pagadoCuotas);
        sqlite3_bind_double(ins, 5, f.sumas.pagadoOtros);
        sqlite3_bind_double(ins, 6, f.deudaCuota);
        sqlite3_bind_double(ins, 7, f.total);
        bindText(ins, 8, f.fecini.isValid() ? dates::canonical(f.fecini) : QString());
        bindText(ins, 9, f.tipocur);
        sqlite3_bind_double(ins, 10, f.sumas.pagadoCarpeta);
        sqlite3_bind_double(ins, 11, f.deudaCarpeta);
        sqlite3_bind_double(ins, 12, 0);
        sqlite3_bind_double(ins, 13, f.sumas.bonifCuotas);
        sqlite3_bind_double(ins, 14, f.sumas.bonifCarpeta);
        sqlite3_bind_double(ins, 15, f.sumas.bonifOtros);
        sqlite3_step(ins);
        total += f.total;
    }
    sqlite3_finalize(q);
    sqlite3_finalize(ins);
    sqlite3_exec(h, "commit", nullptr, nullptr, nullptr);
    return total;
}

double totalOf(db::Database &db)
{
    return db.scalar(QStringLiteral("select sum(DEUDAS_TOTAL) from temp.deudas")).toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    bench::sinPantalla();
    QApplication app(argc, argv);
    bench::preparaInterfaz();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("base1.mdb"));
    const QDate corte = QDate::currentDate();
    const QDate start = corte.addDays(-400);
    bench::creaBase(path, kKey, [&](db::Database &db) {
        fill(db, start);
    });
    bench::abreComoPrograma(dir.path(), path, kKey);
    sqlite3 *raw = openRawReadWrite(path, kKey);

    // Warm-up, and both sides must agree.
    const int rows = fpag_deudas::calcula(*Module1::baseDatos, {}, corte);
    const double ours = totalOf(*Module1::baseDatos);
    const double theirs = computeRaw(raw, corte);
    if (rows != kEnrolments || std::fabs(ours - theirs) > 1e-6 * std::fabs(theirs)) {
        std::fprintf(stderr, "the sides disagree: %d rows, totals %.2f and %.2f\n", rows, ours, theirs);
        return 2;
    }

    double check = 0;
    const bench::Times veces =
        bench::interleaved({bench::timed([&] { check += computeRaw(raw, corte); }),
                            bench::timed([&] { check += fpag_deudas::calcula(*Module1::baseDatos, {}, corte); })},
                           kRounds);
    const bench::RatioVerdict v = bench::judgeRatio(veces, 1, 0, kLimit);
    bool ok = v.ok();
    std::printf("debts of %d enrolments, %d payments (fastest of %d runs each): raw %8.1f ms  window %8.1f ms"
                "  ratio %5.2f, median of the rounds' %5.2f %s\n",
                kEnrolments, kEnrolments * kPayments, veces.rounds(), veces.fastest(0), veces.fastest(1), v.fastest,
                v.median, v.word());
    const QStringList inscripciones{QStringLiteral("basasi__feccla")};
    const QStringList movimientos{QStringLiteral("pagos__alucurso")};
    const QStringList sinRecorrer{QStringLiteral("SCAN TABLE basasi"), QStringLiteral("TEMP B-TREE")};
    ok = bench::planReads(raw, QStringLiteral("the window's enrolments"),
                          fpag_deudas::consultaInscripciones({}).sql, inscripciones, sinRecorrer)
         && ok;
    ok = bench::planReads(raw, QStringLiteral("the window's movements"), fpag_deudas::consultaMovimientos({}).sql,
                          movimientos, sinRecorrer)
         && ok;
    ok = bench::planReads(raw, QStringLiteral("the reference"), QString::fromLatin1(kSql),
                          inscripciones + movimientos, {QStringLiteral("SCAN TABLE basasi")})
         && ok;

    // The whole button, for information: computation, totals and the grid.
    fpag *w = ui::form<fpag>();
    w->show();
    app.processEvents();
    w->Option1[2]->click();
    w->MaskEdBox1[0]->clearDate();
    std::vector<double> buttonMs;
    for (int i = 0; i < kButtonRuns; ++i) {
        bench::Stopwatch t;
        w->command1[3]->click();
        buttonMs.push_back(t.ms());
        check += w->DBGrid1->recordCount();
    }
    std::printf("\"&Actualizar Listado\": %8.1f ms for %d rows (checksum %.0f)\n", bench::median(buttonMs),
                w->DBGrid1->recordCount(), check);
    std::printf("limit: the window within %.2f times the raw statements (its fastest run and the median of the"
                " rounds), the plans through their indexes: %s\n",
                kLimit, ok ? "ok" : "TOO SLOW");
    sqlite3_close(raw);
    ui::unloadAll();
    Module1::baseDatos.reset();
    return ok ? 0 : 1;
}
