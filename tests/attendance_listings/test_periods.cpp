// The collections and attendance listings over every kind of period (no
// date, a from date alone, a to date alone, both) against the queries as
// they were built before a period open at one end was closed by a bound and
// before the collections summary summed its payments ahead of the names:
// the same rows in the same order with the same figures, run whole by the
// engine, on a fixture whose date columns hold Null, a date without its
// time, an empty text and numbers stored as text (as a file that another
// program wrote may hold them), with amounts whose sum depends on the order
// they are added in; with the start-up's indexes and without them. With
// them, a period open at one end is read through the date's index.
#include "listings_test.h"
#include "attendance/fpag_asistencia.h"
#include "database/schema_steps.h"
#include "database/shipped_tables.h"
#include "platform/dates.h"

#include <functional>
#include <vector>

using namespace listings_test;
using fpag_consulta::Filtros;
using fpag_consulta::Modo;

namespace {

const char *const kNom = "(apellido || ' ' || nombres)";
const char *const kCur = "(bascur.nrocur || ' ' || ifnull(maecur.descri,''))";

// ---- the listings as they were built before

// The date conditions: one for each date given.
void periodoAntes(const Filtros &f, const char *campo, const char *horaHasta, QString &sql, QVariantList &params)
{
    if (f.desde) {
        sql += QStringLiteral(" and %1 >= ?").arg(QLatin1String(campo));
        params << dates::canonical(*f.desde);
    }
    if (f.hasta) {
        sql += QStringLiteral(" and %1 <= ?").arg(QLatin1String(campo));
        params << f.hasta->toString(QStringLiteral("yyyy-MM-dd ")) + QLatin1String(horaHasta);
    }
}

// Collections of every concept ("Todos los pagos") for the level-1 user ADMIN.
fpag_consulta::Consulta cobranzasAntes(const Filtros &f, const QString &orden)
{
    fpag_consulta::Consulta c;
    if (f.detallado)
        c.sql = QStringLiteral("select strftime('%d/%m/',fechahora)||substr(strftime('%Y',fechahora),3,2) as Expr1000,"
                               " %2 as Expr1001, codalu, %1 as nom, descrip, codpag, importe as impo")
                    .arg(QLatin1String(kNom), QLatin1String(kCur));
    else
        c.sql = QStringLiteral("select codalu, %1 as nom, codpag, sum(importe) as impo, %2 as Expr1004")
                    .arg(QLatin1String(kNom), QLatin1String(kCur));
    c.sql += QStringLiteral(" from pagos, maealu, bascur, maecur"
                            " where codalu = alu and bascur.nrocur = pagos.curso and bascur.codcur = maecur.codcur");
    periodoAntes(f, "fechahora", "23:59:59", c.sql, c.parametros);
    c.sql += QStringLiteral(" and rtrim(aux1) = ?");
    c.parametros << QStringLiteral("ADMIN");
    QString propias;
    if (f.nroCurso != 0) {
        propias += QStringLiteral(" and curso = ?");
        c.parametros << qlonglong(f.nroCurso);
    }
    if (f.codCurso != 0) {
        propias += QStringLiteral(" and bascur.codcur = ?");
        c.parametros << qlonglong(f.codCurso);
    }
    if (f.alumno != 0) {
        propias += QStringLiteral(" and alu = ?");
        c.parametros << qlonglong(f.alumno);
    }
    c.sql += QStringLiteral(" and ((codpag not in (50, 51)") + propias + QStringLiteral(") or (codpag in (50, 51)");
    if (f.detallado && f.alumno != 0) {
        c.sql += QStringLiteral(" and alu = ?");
        c.parametros << qlonglong(f.alumno);
    }
    c.sql += QStringLiteral("))");
    if (f.detallado) {
        c.sql += orden;
    } else if (orden == fpag_consulta::ordenNombre()) {
        const QString claves = QStringLiteral(" %1 collate NOCASE, codalu, %1, %2, codpag")
                                   .arg(QLatin1String(kNom), QLatin1String(kCur));
        c.sql += QStringLiteral(" group by") + claves + QStringLiteral(" order by") + claves;
    } else {
        c.sql += QStringLiteral(" group by codalu, %1, %2, codpag").arg(QLatin1String(kNom), QLatin1String(kCur)) + orden;
    }
    return c;
}

void asistenciaAntes(const Filtros &f, const QString &alumno, QString &sql, QVariantList &params)
{
    sql += QStringLiteral(" and basasi.feccla <> ?");
    params << QStringLiteral("1900-01-01 00:00:00");
    periodoAntes(f, "basasi.feccla", "00:00:00", sql, params);
    if (f.nroCurso != 0) {
        sql += QStringLiteral(" and basasi.nrocur = ?");
        params << qlonglong(f.nroCurso);
    }
    if (f.codCurso != 0) {
        sql += QStringLiteral(" and bascur.codcur = ?");
        params << qlonglong(f.codCurso);
    }
    if (f.alumno != 0) {
        sql += QStringLiteral(" and %1 = ?").arg(alumno);
        params << qlonglong(f.alumno);
    }
}

// The attendance listings; the detailed one with the class day's key last
// when `conClave`.
fpag_consulta::Consulta asistenciasAntes(const Filtros &f, const QString &orden, bool conClave = false)
{
    fpag_consulta::Consulta c;
    if (f.detallado) {
        c.sql = QStringLiteral("select strftime('%d/%m/',feccla)||substr(strftime('%Y',feccla),3,2) as Expr1,"
                               " maealu.codalu, %1 as nom, basasi.asiste, basasi.nrocur")
                    .arg(QLatin1String(kNom));
        if (conClave)
            c.sql += QStringLiteral(", basasi.rowid as fila");
        c.sql += QStringLiteral(" from maealu, basasi, bascur"
                                " where maealu.codalu = basasi.codalu and bascur.nrocur = basasi.nrocur");
        asistenciaAntes(f, QStringLiteral("maealu.codalu"), c.sql, c.parametros);
        c.sql += orden;
        return c;
    }
    c.sql = QStringLiteral("select maealu.codalu, %1 as nom, sum(basasi.asiste) as sumasist, basasi.nrocur"
                           " from maealu, (select basasi.codalu, basasi.nrocur, sum(basasi.asiste) as asiste"
                           " from basasi, bascur where bascur.nrocur = basasi.nrocur")
                .arg(QLatin1String(kNom));
    asistenciaAntes(f, QStringLiteral("basasi.codalu"), c.sql, c.parametros);
    c.sql += QStringLiteral(" group by basasi.nrocur, basasi.codalu) as basasi"
                            " where maealu.codalu = basasi.codalu group by maealu.codalu, %1, basasi.nrocur")
                 .arg(QLatin1String(kNom))
        + orden;
    return c;
}

// ---- the fixture

struct Periodo
{
    const char *name;
    QDate desde;
    QDate hasta;
};

// Every kind of period, and periods open at one end beyond every canonical
// date (only the odd texts are left) and before every one of them.
const Periodo kPeriodos[] = {
    {"NoDate", {}, {}},
    {"FromDate", QDate(2024, 2, 1), {}},
    {"ToDate", {}, QDate(2024, 3, 31)},
    {"BothDates", QDate(2024, 2, 1), QDate(2024, 3, 31)},
    {"FromAfterEveryDate", QDate(2031, 1, 1), {}},
    {"ToBeforeEveryDate", {}, QDate(1899, 12, 31)},
};

struct Criterio
{
    const char *name;
    long nroCurso = 0;
    long codCurso = 0;
    long alumno = 0;
};

const Criterio kCriterios[] = {
    {"Everyone"}, {"Instance", 3001}, {"CourseCode", 0, 120}, {"Student", 0, 0, 601}, {"CodeAndStudent", 0, 120, 603},
};

class PeriodsTest : public ListingsTest, public ::testing::WithParamInterface<bool>
{
protected:
    // Date columns that take Null, as in a file that another program wrote.
    static db::TableDef sinRequeridos(db::TableDef t)
    {
        for (db::Field &f : t.fields)
            f.required = false;
        return t;
    }

    void addData(db::Database &database) override
    {
        database.execute(QStringLiteral("alter table usuarios rename to usuarios_1"));
        database.createTable(sinRequeridos(datamodel::pagos()));
        database.createTable(datamodel::deudas());
        database.dropTable(QStringLiteral("basasi"));
        database.createTable(sinRequeridos(datamodel::basasi()));
        auto run = [&](const char *sql, const QVariantList &values) {
            database.execute(QString::fromUtf8(sql), values);
        };
        run("insert into maecur (codcur, descri) values (120, 'PEINADO')", {});
        for (int nrocur : {3001, 3002})
            run("insert into bascur (nrocur, codcur, codfil, estado) values (?, 120, 12, 'A')", {nrocur});
        run("insert into bascur (nrocur, codcur, codfil, estado) values (3003, 101, 12, 'A')", {});
        // Equal names but for their case, Ñ and an accent.
        struct Alumno { int codalu; const char *apellido; const char *nombres; };
        for (const Alumno &a : {Alumno{601, "PEREZ", "ANA"}, Alumno{602, "perez", "ana"}, Alumno{603, "ÑANDU", "LUIS"},
                                Alumno{604, "NUNEZ", "EVA"}, Alumno{605, "NÚÑEZ", "EVA"}})
            run("insert into maealu (codalu, apellido, nombres) values (?, ?, ?)",
                {a.codalu, QString::fromUtf8(a.apellido), QString::fromUtf8(a.nombres)});
        struct Inscrito { int nrocur; int codalu; };
        const Inscrito inscritos[] = {{3001, 601}, {3001, 602}, {3002, 603}, {3002, 604}, {3003, 605}, {3003, 601}};
        // Dates as this program writes them, and as others may: Null, a date
        // without its time, an empty text, numbers stored as text (a serial
        // day, a day written as a number), a text of letters.
        const QVariant raras[] = {QVariant(), QStringLiteral("2024-02-10"), QStringLiteral(""), QStringLiteral("45000"),
                                  20240215, QStringLiteral("sin fecha")};
        int n = 0;
        for (const Inscrito &i : inscritos) {
            run("insert into basasi (nrocur, codalu, feccla, asiste) values (?, ?, '1900-01-01 00:00:00', 0)",
                {i.nrocur, i.codalu});
            for (int semana = 0; semana < 12; ++semana) {
                const QDate d = QDate(2024, 1, 8).addDays(7 * semana + i.nrocur % 10);
                run("insert into basasi (nrocur, codalu, feccla, asiste) values (?, ?, ?, ?)",
                    {i.nrocur, i.codalu, dates::canonical(d), (semana + i.codalu) % 3 == 0 ? 0 : 1});
            }
            // A class day at a time of day, on the last day of a period.
            run("insert into basasi (nrocur, codalu, feccla, asiste) values (?, ?, '2024-03-31 10:00:00', 1)",
                {i.nrocur, i.codalu});
            for (int r = 0; r < 6; ++r)
                if ((r + n) % 2 == 0)
                    run("insert into basasi (nrocur, codalu, feccla, asiste) values (?, ?, ?, 1)",
                        {i.nrocur, i.codalu, raras[r]});
            // Payments: a quota a month, a workshop, a bonus; then the odd dates.
            for (int mes = 1; mes <= 5; ++mes)
                run("insert into pagos (fechahora, curso, alu, descrip, codpag, importe, aux1) values (?, ?, ?, 'x', ?, ?, 'ADMIN')",
                    {QStringLiteral("2024-%1-15 10:%2:00").arg(mes, 2, 10, QLatin1Char('0')).arg(n, 2, 10, QLatin1Char('0')),
                     i.nrocur, i.codalu, mes, 100.0 + mes});
            run("insert into pagos (fechahora, curso, alu, descrip, codpag, importe, aux1) values (?, ?, ?, 'x', 50, 85.5, 'ADMIN')",
                {QStringLiteral("2024-02-20 11:%1:00").arg(n, 2, 10, QLatin1Char('0')), i.nrocur, i.codalu});
            run("insert into pagos (fechahora, curso, alu, descrip, codpag, importe, aux1) values (?, ?, ?, 'x', 80, -10, 'ADMIN')",
                {QStringLiteral("2024-03-31 23:%1:00").arg(n, 2, 10, QLatin1Char('0')), i.nrocur, i.codalu});
            for (int r = 0; r < 6; ++r)
                if ((r + n) % 2 == 1)
                    run("insert into pagos (fechahora, curso, alu, descrip, codpag, importe, aux1) values (?, ?, ?, 'x', 91, ?, 'ADMIN')",
                        {raras[r], i.nrocur, i.codalu, 7.25 + r});
            ++n;
        }
        // Tenths of one group whose sum depends on the order they are added
        // in: written in one order, dated in another; the sum in either is
        // not the sum in the order of the amounts (1.3).
        int k = 0;
        for (const auto &[dia, importe] : {std::pair{3, 0.1}, std::pair{4, 0.7}, std::pair{2, 0.3}, std::pair{1, 0.2}})
            run("insert into pagos (fechahora, curso, alu, descrip, codpag, importe, aux1) values (?, 3001, 601, 'x', 92, ?, 'ADMIN')",
                {QStringLiteral("2024-02-%1 09:00:0%2").arg(dia, 2, 10, QLatin1Char('0')).arg(k++), importe});
        // Another user's payment, and a payment of a student without his row.
        run("insert into pagos (fechahora, curso, alu, descrip, codpag, importe, aux1) values ('2024-02-05 10:00:00', 3001, 601, 'x', 2, 1, 'ANA')", {});
        run("insert into pagos (fechahora, curso, alu, descrip, codpag, importe, aux1) values ('2024-02-05 10:00:00', 3001, 699, 'x', 2, 1, 'ADMIN')", {});
        if (GetParam())
            datamodel::creaIndices(database);   // as the start-up leaves the file
    }

    static Filtros filtros(Modo modo, bool detallado, const Periodo &p, const Criterio &s)
    {
        Filtros f = filtrosDe(modo, detallado, s.nroCurso, s.codCurso, s.alumno, p.desde, p.hasta);
        f.usuario = QStringLiteral("ADMIN");
        return f;
    }

    static QString plan(const fpag_consulta::Consulta &c)
    {
        QStringList pasos;
        db::Snapshot s = Module1::baseDatos->snapshot(QStringLiteral("explain query plan ") + c.sql, c.parametros);
        for (; !s.eof(); s.moveNext())
            pasos << s.value(3).toString();
        return pasos.join(QStringLiteral("; "));
    }
};

} // namespace

TEST_P(PeriodsTest, ListingsOfEveryPeriodAsTheyWereBuiltBefore)
{
    // The fixture holds what the comparison is about.
    EXPECT_EQ(Module1::baseDatos->scalar(QStringLiteral("select count(*) from basasi where feccla is null")).toInt(), 3);
    EXPECT_EQ(Module1::baseDatos->scalar(QStringLiteral("select count(*) from pagos where fechahora = '20240215'")).toInt(), 3);
    EXPECT_EQ(Module1::baseDatos->scalar(QStringLiteral("select typeof(feccla) from basasi where feccla = '20240215' limit 1"))
                  .toString(),
              QStringLiteral("text"));

    for (const Periodo &p : kPeriodos) {
        for (const Criterio &s : kCriterios) {
            for (const Modo modo : {Modo::Cobranzas, Modo::Asistencia}) {
                for (const bool detallado : {true, false}) {
                    const Filtros f = filtros(modo, detallado, p, s);
                    // The name order, and the order of a header (the student's code).
                    const int columnaCodigo = modo == Modo::Cobranzas && detallado ? 2 : (detallado ? 1 : 0);
                    for (const QString &orden :
                         {fpag_consulta::ordenNombre(), *fpag_consulta::ordenPorColumna(modo, detallado, columnaCodigo)}) {
                        SCOPED_TRACE(std::string(p.name) + " " + s.name + (modo == Modo::Cobranzas ? " collections " : " attendance ")
                                     + (detallado ? "detailed" : "summary") + orden.toStdString());
                        const fpag_consulta::Consulta antes =
                            modo == Modo::Cobranzas ? cobranzasAntes(f, orden) : asistenciasAntes(f, orden);
                        const QStringList esperadas = filas(antes);
                        EXPECT_EQ(filas(fpag_consulta::consultaListado(f, orden, {})), esperadas);
                        if (std::string(p.name) != "ToBeforeEveryDate" && std::string(s.name) != "CodeAndStudent") {
                            EXPECT_FALSE(esperadas.isEmpty());
                        }
                    }
                }
            }
            // The detailed attendance as the window reads it: its class days'
            // keys in the order of the listing. (Without the start-up's
            // indexes the engine finds a student's class days in another
            // order than the window puts them in when a course code is
            // chosen, before the change as after it: only their order among
            // equal names differs.)
            if (!GetParam())
                continue;
            const Filtros f = filtros(Modo::Asistencia, true, p, s);
            const fpag_consulta::Consulta antes = asistenciasAntes(f, fpag_consulta::ordenNombre(), true);
            std::vector<QVariant> claves;
            db::Snapshot filasAntes = Module1::baseDatos->snapshot(antes.sql, antes.parametros);
            for (; !filasAntes.eof(); filasAntes.moveNext())
                claves.push_back(filasAntes.value(QStringLiteral("fila")));
            const std::optional<fpag_asistencia::Filas> leidas = fpag_asistencia::porNombre(*Module1::baseDatos, f);
            ASSERT_TRUE(leidas.has_value());
            EXPECT_EQ(leidas->claves, claves) << p.name << " " << s.name;
        }
    }

    // The odd dates stand where their text puts them: after every canonical
    // date (the numbers of 5 digits and more, the letters) and before them
    // (the empty text).
    const Periodo tarde = kPeriodos[4];
    const QStringList odd = filas(fpag_consulta::consultaListado(filtros(Modo::Cobranzas, true, tarde, kCriterios[0]),
                                                                 fpag_consulta::ordenNombre(), {}));
    EXPECT_EQ(odd.size(), 6);   // "45000" and "sin fecha" of three enrolments each
}

TEST_P(PeriodsTest, APeriodOpenAtOneEndIsReadThroughTheDatesIndex)
{
    // The payments' key begins with their date; the class days' date index is
    // one of the start-up's.
    const bool indiceClases = GetParam();
    for (const Periodo &p : {kPeriodos[1], kPeriodos[2], kPeriodos[3]}) {
        SCOPED_TRACE(p.name);
        for (const bool detallado : {true, false}) {
            const QString cobranzas = plan(fpag_consulta::consultaListado(
                filtros(Modo::Cobranzas, detallado, p, kCriterios[0]), fpag_consulta::ordenNombre(), {}));
            EXPECT_TRUE(cobranzas.contains(QStringLiteral("USING INDEX pagos__PrimaryKey (fechahora>? AND fechahora<?)")))
                << cobranzas.toStdString();
            const QString asistencia = plan(fpag_consulta::consultaListado(
                filtros(Modo::Asistencia, detallado, p, kCriterios[0]), fpag_consulta::ordenNombre(), {}));
            EXPECT_EQ(asistencia.contains(QStringLiteral("USING COVERING INDEX basasi__feccla (feccla>? AND feccla<?)")),
                      indiceClases)
                << asistencia.toStdString();
        }
        const QString dias =
            plan(fpag_consulta::consultaDiasAsistencia(filtros(Modo::Asistencia, true, p, kCriterios[0])));
        EXPECT_EQ(dias.contains(QStringLiteral("basasi__feccla (feccla>? AND feccla<?)")), indiceClases) << dias.toStdString();
    }
}

TEST_P(PeriodsTest, TheWindowListsTheYearSoFarAsItOpensAndOnTheSwitchToAttendance)
{
    // Class days and payments of this year, which the window lists as it
    // opens (from 1 January, no end).
    auto &db = *Module1::baseDatos;
    const int y = year();
    for (int d = 1; d <= 3; ++d) {
        db.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste) values (3001, 601, ?, ?)"),
                   {dates::canonical(QDate(y, 1, 1).addDays(d)), d % 2});
        db.execute(QStringLiteral("insert into pagos (fechahora, curso, alu, descrip, codpag, importe, aux1)"
                                  " values (?, 3002, 603, 'x', ?, 0.1, 'ADMIN')"),
                   {dates::canonical(QDate(y, 1, 1).addDays(d), QTime(9, 0)), d});
    }
    fpag *w = showLoggedIn<fpag>(QStringLiteral("ADMIN"), 1);
    settle();
    // This year's payments, and those dated by a text after every date.
    Filtros f = filtros(Modo::Cobranzas, false, {"AsOpened", QDate(y, 1, 1), {}}, kCriterios[0]);
    const QStringList cobros = filas(cobranzasAntes(f, fpag_consulta::ordenNombre()));
    EXPECT_EQ(cobros.filter(QStringLiteral("603|")).size(), 4);
    EXPECT_EQ(filas(w->DBGrid1), cobros);

    QTest::mouseClick(w->Option1[1], Qt::LeftButton);
    settle();
    f.modo = Modo::Asistencia;
    const QStringList resumen = filas(asistenciasAntes(f, fpag_consulta::ordenNombre()));
    EXPECT_EQ(resumen.filter(QStringLiteral("|3001")).size(), 2);
    EXPECT_EQ(filas(w->DBGrid1), resumen);

    w->Combo1[1]->setListIndex(0);
    settle();
    f.detallado = true;
    const QStringList detalle = filas(asistenciasAntes(f, fpag_consulta::ordenNombre()));
    EXPECT_FALSE(detalle.isEmpty());
    EXPECT_EQ(filas(w->DBGrid1), detalle);
}

INSTANTIATE_TEST_SUITE_P(Indexes, PeriodsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return std::string(i.param ? "AsTheStartUpLeavesTheFile" : "WithoutTheStartUpsIndexes");
                         });
