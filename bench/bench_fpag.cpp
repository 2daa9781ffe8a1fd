// The listings window over a year of a large branch at ten times its size:
// 200 000 payments, 20 000 enrolments and 400 000 attendance rows. For each
// mode and type (collections detailed and summary, attendance detailed and
// summary, debts) the window's rebuild of the listing (query, grid fill,
// layout and totals, run by the listing-type list's click as a user's choice
// does) against the same SQL with the same values stepped with raw SQLCipher
// statements on a connection of its own, alternately, after a warm-up; the
// medians are compared. Exits with 1 when a mode takes more than 1.5 times
// the raw statements or more than 200 ms.
#include "program_context.h"
#include "raw_read.h"
#include "attendance/fpag.h"
#include "database/makedb.h"
#include "database/schema_steps.h"
#include "database/upgrade.h"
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

#include <cstdio>
#include <vector>

namespace {

constexpr int kCatalogue = 300;
constexpr int kCourses = 2000;
constexpr int kStudents = 20000;      // one enrolment each
constexpr int kClassDays = 20;        // 400 000 attendance rows
constexpr int kPayments = 10;         // 200 000 payments
constexpr int kRuns = 7;
constexpr double kLimit = 1.5;
constexpr double kMaxMs = 200;
const QString kKey = QStringLiteral("clave de prueba");

QString stamp(const QDate &d, int second)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" %1:%2:%3")
        .arg(8 + second / 3600 % 12, 2, 10, QLatin1Char('0'))
        .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(second % 60, 2, 10, QLatin1Char('0'));
}

void fill(db::Database &db, const QDate &start, int days)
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
        db.execute(QStringLiteral("insert into maecur (codcur, descri) values (?, ?)"),
                   {c, QStringLiteral("%1 NIVEL %2").arg(QString::fromUtf8(words[c % 10])).arg(c)});
    for (int i = 1; i <= kCourses; ++i)
        db.execute(QStringLiteral("insert into bascur (nrocur, codcur, codfil, estado, fecini) values (?, ?, 12, 'A', ?)"),
                   {i, 1 + i % kCatalogue, stamp(start, 0)});
    for (int a = 1; a <= kStudents; ++a) {
        db.execute(QStringLiteral("insert into maealu (codalu, apellido, nombres) values (?, ?, ?)"),
                   {a, QString::fromUtf8(surnames[a % 10]) + QString::number(a % 997),
                    QStringLiteral("NOMBRE %1").arg(a)});
        const int curso = 1 + a % kCourses;
        db.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste, ini, fin) values (?, ?, ?, 0, '', '')"),
                   {curso, a, QStringLiteral("1900-01-01 00:00:00")});
        for (int d = 0; d < kClassDays; ++d)
            db.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste) values (?, ?, ?, ?)"),
                       {curso, a, stamp(start.addDays((a + d * 17) % days), 0).left(10) + QStringLiteral(" 00:00:00"),
                        (a + d) % 4 ? 1 : 0});
        for (int p = 0; p < kPayments; ++p)
            db.execute(QStringLiteral("insert into pagos (fechahora, curso, alu, descrip, codpag, importe, aux1) "
                                      "values (?, ?, ?, ?, ?, ?, ?)"),
                       {stamp(start.addDays((a * 7 + p * 31) % days), a % 40000), curso, a,
                        QStringLiteral("PAGO %1").arg(p), codes[(a + p) % 10], 100.0 + (a + p) % 50,
                        QStringLiteral("ADMIN     ")});
    }
    db.commit();
}

struct Caso
{
    const char *nombre;
    int modo;        // Option1 index
    int tipo;        // Combo1(1): 0 detailed, 1 summary
};

} // namespace

int main(int argc, char **argv)
{
    bench::sinPantalla();
    QApplication app(argc, argv);
    bench::preparaInterfaz();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("base1.mdb"));
    // The year up to today, all of it listed (the from date set to its
    // first day, no to date).
    const int days = 365;
    const QDate start = QDate::currentDate().addDays(1 - days);
    bench::creaBase(path, kKey, [&](db::Database &db) {
        fill(db, start, days);
    });
    bench::abreComoPrograma(dir.path(), path, kKey);

    fpag *w = ui::form<fpag>();
    w->show();
    app.processEvents();
    w->MaskEdBox1[0]->setDate(start);
    sqlite3 *raw = bench::openRaw(path, kKey);
    // The debts listing reads the connection's own work table.
    sqlite3_exec(raw,
                 "create temp table deudas (DEUDAS_NROCUR DOUBLE, DEUDAS_DESCRI TEXT, DEUDAS_CODALU DOUBLE,"
                 " DEUDAS_PAGADOCUOTA DOUBLE, DEUDAS_PAGADOOPAGOS DOUBLE, DEUDAS_DEUDACUOTA DOUBLE,"
                 " DEUDAS_TOTAL DOUBLE, DEUDAS_FECINI TEXT, DEUDAS_TIPOCUR TEXT, DEUDAS_PAGADOCARPETA DOUBLE,"
                 " DEUDAS_DEUDACARPETA DOUBLE, DEUDAS_CODALU2 DOUBLE, DEUDAS_PROMOCUOTAS DOUBLE,"
                 " DEUDAS_PROMOCARPMAT DOUBLE, DEUDAS_PROMOVARIOS DOUBLE)",
                 nullptr, nullptr, nullptr);

    const Caso casos[] = {{"collections, detailed", 0, 0}, {"collections, summary", 0, 1},
                          {"attendance, detailed", 1, 0},  {"attendance, summary", 1, 1},
                          {"debts", 2, 1}};
    bool ok = true;
    qint64 check = 0;
    for (const Caso &c : casos) {
        w->Option1[c.modo]->click();
        w->Combo1[1]->setListIndex(c.tipo);
        const fpag_consulta::Consulta consulta = w->consultaListado;
        check += bench::readChecksum(raw, consulta.sql, consulta.parametros);
        std::vector<double> rawMs, windowMs;
        QElapsedTimer t;
        for (int i = 0; i < kRuns; ++i) {
            t.start();
            check += bench::readChecksum(raw, consulta.sql, consulta.parametros);
            rawMs.push_back(t.nsecsElapsed() / 1e6);
            t.start();
            w->Combo1[1]->setListIndex(c.tipo);
            check += w->DBGrid1->recordCount();
            windowMs.push_back(t.nsecsElapsed() / 1e6);
        }
        const double r = bench::median(rawMs);
        const double g = bench::median(windowMs);
        const double ratio = r > 0 ? g / r : 1;
        const bool bien = (ratio <= kLimit || g < 5) && g <= kMaxMs;
        ok = ok && bien;
        std::printf("%-22s rows %7d  raw %8.1f ms  window %8.1f ms  ratio %5.2f %s\n", c.nombre,
                    w->DBGrid1->recordCount(), r, g, ratio, bien ? "ok" : "TOO SLOW");
    }
    std::printf("limits: ratio %.2f, %.0f ms a fill (checksum %lld)\n", kLimit, kMaxMs, static_cast<long long>(check));
    sqlite3_close(raw);
    ui::unloadAll();
    Module1::baseDatos.reset();
    return ok ? 0 : 1;
}
