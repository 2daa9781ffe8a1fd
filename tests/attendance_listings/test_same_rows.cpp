// The long listings as the window reads them now (the debts' enrolments and
// sums in two passes joined in the program, the detailed attendance ordered
// in the program and read by key, the attendance summary summed per course
// instance before the student is looked up, the debts read by key) against
// the queries they replace, run whole by the engine: the same rows in the
// same order with the same figures, on a fixture of several months, course
// instances of both kinds, students with equal names, Null sums, amounts
// whose sum depends on the order they are added in, and rows without their
// student or course instance; with the start-up's indexes and without them.
#include "listings_test.h"
#include "attendance/codigos_pago.h"
#include "attendance/fpag_asistencia.h"
#include "attendance/fpag_deudas.h"
#include "database/schema_steps.h"
#include "platform/dates.h"
#include "platform/ui/numbers.h"
#include "support/param_name.h"

#include <QRegularExpression>
#include <functional>
#include <utility>
#include <vector>

using namespace listings_test;
using fpag_consulta::Filtros;
using fpag_consulta::Modo;
using fpag_deudas::Inscripcion;
using fpag_deudas::Seleccion;

namespace {

// Midnight of the given day as text. The fixture uses it for the start dates of the course
// instances and for the class day of instance 2010.
QString dia(int y, int m, int d)
{
    return stamp(y, m, d, "00:00:00");
}

// Each test runs twice, by its bool parameter: with the start-up's indexes and without them. The
// functions ending in "Antes" rebuild the earlier queries as the reference, and the tests compare
// their rows with what the program reads now, as text and in order.
class SameRowsTest : public ListingsTest, public ::testing::WithParamInterface<bool>
{
protected:
    // The base class's rows go in first, because the rows added here lean on them: course code 101
    // and students 1, 2 and 3 are used below but not inserted here.
    void addData(db::Database &database) override
    {
        ListingsTest::addData(database);
        // Values are bound, not written into the SQL. The SQL itself is decoded as UTF-8, so that
        // the Ñ of UÑAS reaches the table whole.
        auto run = [&](const char *sql, const QVariantList &values) {
            database.execute(QString::fromUtf8(sql), values);
        };
        // Course masters of both kinds and instances: one without a course
        // master, one without a start.
        run("insert into maecur (codcur, descri, tipo) values (104, 'CORTE', 'S'), (105, 'UÑAS', 'N')", {});
        // The start is a QVariant so that it can be Null, as for 2002. Instance 2009 points at
        // course code 999, which gets no maecur row, so an inner join with the masters drops it
        // although it has an enrolment, class days and a payment.
        struct Instancia { int nrocur; int codcur; QVariant fecini; int cancuo; double impcuo; double valcur; };
        for (const Instancia &i : {Instancia{2001, 104, dia(2024, 1, 8), 4, 1000, 5000},
                                   Instancia{2002, 105, QVariant(), 3, 700.5, 2500},
                                   Instancia{2003, 101, dia(2024, 2, 5), 6, 1500, 10000},
                                   Instancia{2004, 104, dia(2024, 3, 4), 2, 900, 2000},
                                   Instancia{2009, 999, dia(2024, 1, 8), 4, 1000, 5000}})
            run("insert into bascur (nrocur, codcur, codfil, estado, fecini, cancuo, impcuo, valcur)"
                " values (?, ?, 12, 'A', ?, ?, ?, ?)",
                {i.nrocur, i.codcur, i.fecini, i.cancuo, i.impcuo, i.valcur});
        // Students: one whose name equals GARCIA ANA's but for its case, an
        // accent, Ñ against N, one without a surname.
        struct Alumno { int codalu; QVariant apellido; const char *nombres; };
        // Student 8 has a Null surname, so apellido || ' ' || nombres is Null for him and the name
        // order has to place a Null. Students 1 and 4 differ in case alone, which tests how the
        // program's sort treats near ties against the engine's.
        for (const Alumno &a : {Alumno{4, QStringLiteral("garcia"), "ana"},
                                Alumno{5, QString::fromUtf8("ÁLVAREZ"), "LUIS"},
                                Alumno{6, QString::fromUtf8("NUÑEZ"), "EVA"},
                                Alumno{7, QStringLiteral("NUNEZ"), "EVA"},
                                Alumno{8, QVariant(), "SIN APELLIDO"}})
            run("insert into maealu (codalu, apellido, nombres) values (?, ?, ?)",
                {a.codalu, a.apellido, QString::fromLatin1(a.nombres)});
        // Enrolments, student 99 not in maealu; every instance but 2004 has
        // class days of its students, some of them on the same days.
        struct Inscrito { int nrocur; int codalu; const char *ini; const char *fin; };
        // The row dated 1900-01-01 is the enrolment itself; rows of the same table with another
        // date are class days. The debts queries select that date and the attendance queries
        // exclude it, so both kinds share basasi without mixing.
        const Inscrito inscritos[] = {
            {2001, 1, "240108", ""},       {2001, 4, "240115", "240320"}, {2001, 5, "240201", ""},
            {2001, 8, "240108", ""},       {2001, 99, "240108", ""},      {2002, 2, "240301", ""},
            {2002, 6, "240301", "240501"}, {2002, 7, "", ""},             {2003, 1, "240205", ""},
            {2003, 3, "240205", ""},       {2004, 5, "240304", ""},       {2009, 6, "240108", ""},
        };
        for (const Inscrito &i : inscritos) {
            run("insert into basasi (nrocur, codalu, feccla, asiste, ini, fin) values (?, ?, '1900-01-01 00:00:00', 0, ?, ?)",
                {i.nrocur, i.codalu, QString::fromLatin1(i.ini), QString::fromLatin1(i.fin)});
            // Student 5 is enrolled in 2004 and pays for it but has no class day there, so the
            // instance shows in the debts and not in the attendance.
            if (i.nrocur == 2004)
                continue;
            // Weekly from January to May, each instance on its own weekday.
            for (int semana = 0; semana < 20; ++semana) {
                // The last digit of the instance number shifts the day: 2001 meets from 9 January
                // 2024, its twentieth class falling on 21 May, and 2003 from 11 January.
                const QDate d = QDate(2024, 1, 8).addDays(7 * semana + i.nrocur % 10);
                // Absences fall on a different week by student, so the sums differ. Student 1
                // misses weeks 2, 5, 8, 11, 14 and 17, which leaves 14 presences of 20; student 3
                // misses seven, beginning with week 0, and keeps 13.
                run("insert into basasi (nrocur, codalu, feccla, asiste) values (?, ?, ?, ?)",
                    {i.nrocur, i.codalu, dates::canonical(d), (semana + i.codalu) % 3 == 0 ? 0 : 1});
            }
        }
        // Class days of an instance that is not in bascur.
        run("insert into basasi (nrocur, codalu, feccla, asiste) values (2010, 1, ?, 1)", {dia(2024, 2, 6)});
        // Payments over several months: every payment group, Null codes and
        // amounts, tenths whose sum depends on the order they are added in,
        // movements of an instance the student is not enrolled in.
        struct Pago { int curso; int alu; QVariant codpag; QVariant importe; };
        // The tenths of code 91 show why the adding order matters: as doubles, 0.1 + 0.2 + 0.3
        // gives 0.6000000000000001, while 0.3 + 0.2 + 0.1 gives 0.6. A sum taken in another order
        // than the engine's would differ in its last bit.
        const Pago pagos[] = {
            {2001, 1, 1, 1000},   {2001, 1, 2, 1000},    {2001, 1, 91, 0.1},   {2001, 1, 91, 0.2},
            {2001, 1, 91, 0.3},   {2001, 1, 80, -100},   {2001, 1, 50, 850.5}, {2001, 4, 92, 300},
            {2001, 4, QVariant(), 40}, {2001, 4, 3, QVariant()}, {2001, 5, 82, -25.25}, {2001, 5, 99, 60},
            {2001, 99, 1, 1000},  {2002, 2, 1, 700.5},   {2002, 2, 2, 700.5},  {2002, 2, 81, -50},
            {2002, 6, 48, 0.7},   {2002, 6, 48, 0.1},    {2002, 6, 48, 0.2},   {2003, 1, 1, 1500},
            {2003, 3, 73, 12.5},  {2004, 5, 1, 900},     {2003, 5, 1, 1500},   {2009, 6, 1, 1000},
        };
        // Counts the payments, to spread them over time and give each its own second.
        int n = 0;
        for (const Pago &p : pagos) {
            // The payments lie nine days apart, so the 24 of them run from 10 January to 4 August
            // 2024 and a period filter keeps some and drops others. The increment happens here, so
            // the time below starts at second 1.
            const QDate d = QDate(2024, 1, 10).addDays(9 * n++);
            run("insert into pagos (fechahora, curso, alu, descrip, codpag, importe, aux1) values (?, ?, ?, 'x', ?, ?, 'ADMIN')",
                {dates::canonical(d, QTime(10, 0, n % 60)), p.curso, p.alu, p.codpag, p.importe});
        }
        // An index can change the order in which the engine visits rows, and with it the order of
        // an unsorted result or of a sum. Hence the same comparisons have to hold in both runs.
        if (GetParam())
            datamodel::creaIndices(database);   // as the start-up leaves the file
    }

    // ---- the debts' enrolments as the single query read them

    static double numero(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }

    // The reference for fpag_deudas::inscripciones: one query joins enrolments, instances and
    // masters with the payments grouped by student and instance. The conditions and their values
    // grow in two parallel pairs, one for the grouped subquery and one for the outer query.
    static QList<Inscripcion> inscripcionesAntes(const Seleccion &s)
    {
        // The "where 1 = 1" lets each filter below append its " and ..." without asking whether it
        // is the first.
        QString sumas = QStringLiteral("select alu, curso,") + codigos_pago::columnasSumas()
                        + QStringLiteral(" from pagos where 1 = 1");
        QVariantList valoresSumas;
        QString condiciones;
        // The enrolment date is the outer query's first placeholder, so it has to stand before the
        // values of the filters.
        QVariantList valores{QStringLiteral("1900-01-01 00:00:00")};
        // Each filter goes into both places. The outer condition decides which enrolments are
        // listed; the one in the subquery merely keeps it from grouping payments that no listed
        // enrolment would join.
        if (s.nroCurso != 0) {
            sumas += QStringLiteral(" and curso = ?");
            valoresSumas << s.nroCurso;
            condiciones += QStringLiteral(" and basasi.nrocur = ?");
            valores << s.nroCurso;
        }
        // Payments carry the instance number but no course code, so the subquery reaches the code
        // through bascur.
        if (s.codCurso != 0) {
            sumas += QStringLiteral(" and curso in (select nrocur from bascur where codcur = ?)");
            valoresSumas << s.codCurso;
            condiciones += QStringLiteral(" and bascur.codcur = ?");
            valores << s.codCurso;
        }
        if (s.alumno != 0) {
            sumas += QStringLiteral(" and alu = ?");
            valoresSumas << s.alumno;
            condiciones += QStringLiteral(" and basasi.codalu = ?");
            valores << s.alumno;
        }
        sumas += QStringLiteral(" group by alu, curso");
        // There is no order by, so the rows come in the order the engine joins them, and the
        // comparison holds the program to that order too. The student table is not joined, which
        // keeps the enrolment of student 99, who is not in maealu.
        const QString sql =
            QStringLiteral("select bascur.valcur, bascur.cancuo, bascur.impcuo, basasi.nrocur, basasi.codalu,"
                           " maecur.descri, maecur.tipo, basasi.ini, cast(bascur.fecini as text), basasi.fin,"
                           " p.cuotas, p.carpeta, p.otros, p.bcuotas, p.bcarpeta, p.botros"
                           " from basasi inner join bascur on basasi.nrocur = bascur.nrocur"
                           " inner join maecur on bascur.codcur = maecur.codcur"
                           " left join (%1) p on p.alu = basasi.codalu and p.curso = basasi.nrocur"
                           " where basasi.feccla = ?%2")
                .arg(sumas, condiciones);
        QList<Inscripcion> lista;
        // The subquery stands before the where clause in the text, so its values are bound first.
        // For instance 2002 with code 105 the list is 2002, 105, the enrolment date, 2002, 105.
        db::Snapshot filas = Module1::baseDatos->snapshot(sql, valoresSumas + valores);
        for (; !filas.eof(); filas.moveNext()) {
            Inscripcion i;
            // The fields are read by position, so this block has to follow the select list:
            // columns 0 to 9 describe the enrolment and 10 to 15 are the six sums.
            i.valcur = numero(filas.value(0));
            i.cancuo = filas.value(1).toInt();
            i.impcuo = numero(filas.value(2));
            // An instance number that is a text, such as X1, becomes 0 here. The test that inserts
            // one therefore looks for its row by an amount and not by its number.
            i.nrocur = filas.value(3).toLongLong();
            i.codalu = filas.value(4).toLongLong();
            i.descri = filas.value(5).toString();
            i.tipo = filas.value(6).toString();
            i.ini = filas.value(7).toString();
            // Kept as a QVariant so that a Null start can still be told from an empty text.
            i.fecini = filas.value(8);
            i.fin = filas.value(9).toString();
            i.sumas = {numero(filas.value(10)), numero(filas.value(11)), numero(filas.value(12)),
                       numero(filas.value(13)), numero(filas.value(14)), numero(filas.value(15))};
            // The start date is worked out in the program from three fields, so this limit cannot
            // be part of the SQL. With a limit set, an enrolment without a valid start is left
            // out; without one it stays.
            if (s.desde) {
                const QDate inicio = fpag_deudas::fechaInicio(i.tipo, i.ini, i.fecini);
                if (!inicio.isValid() || inicio < *s.desde)
                    continue;
            }
            lista.append(i);
        }
        return lista;
    }

    // Every field, the amounts to the last bit.
    static QStringList texto(const QList<Inscripcion> &lista)
    {
        // Seventeen significant digits are enough to tell any two different doubles apart, so
        // equal texts mean equal values.
        auto n = [](double d) { return QString::number(d, 'g', 17); };
        QStringList out;
        // Null and empty strings join to the same text, hence the extra "Null" marks for the start
        // and the description. The test patterns rely on the layout: instance and student come
        // first, the six sums last.
        for (const Inscripcion &i : lista)
            out << QStringList{QString::number(i.nrocur), QString::number(i.codalu), i.descri, i.tipo, n(i.valcur),
                               QString::number(i.cancuo), n(i.impcuo), i.ini, i.fecini.toString(),
                               i.fecini.isNull() ? QStringLiteral("Null") : QString(), i.fin,
                               i.descri.isNull() ? QStringLiteral("Null") : QString(), n(i.sumas.pagadoCuotas),
                               n(i.sumas.pagadoCarpeta), n(i.sumas.pagadoOtros), n(i.sumas.bonifCuotas),
                               n(i.sumas.bonifCarpeta), n(i.sumas.bonifOtros)}
                       .join(QLatin1Char('|'));
        return out;
    }

    // ---- the attendance listings as the earlier queries read them

    static QString asistenciaResumidaAntes(const Filtros &f, QVariantList *params)
    {
        // The reference for the attendance summary: students, class days and instances are joined
        // first and grouped afterwards. The inner joins drop student 99, who is not in maealu, and
        // instance 2010, which is not in bascur.
        QString sql = QStringLiteral(
            "select maealu.codalu, (apellido || ' ' || nombres) as nom, sum(basasi.asiste) as sumasist, basasi.nrocur"
            " from maealu, basasi, bascur where maealu.codalu = basasi.codalu and bascur.nrocur = basasi.nrocur"
            " and basasi.feccla <> ?");
        *params = {QStringLiteral("1900-01-01 00:00:00")};
        // The fixture writes its weekly class days with the same dates::canonical, so a class on
        // the limit day itself compares as equal and is kept, at both ends of the period.
        if (f.desde) {
            sql += QStringLiteral(" and basasi.feccla >= ?");
            *params << dates::canonical(*f.desde);
        }
        if (f.hasta) {
            sql += QStringLiteral(" and basasi.feccla <= ?");
            *params << dates::canonical(*f.hasta);
        }
        if (f.nroCurso != 0) {
            sql += QStringLiteral(" and basasi.nrocur = ?");
            *params << qlonglong(f.nroCurso);
        }
        if (f.codCurso != 0) {
            sql += QStringLiteral(" and bascur.codcur = ?");
            *params << qlonglong(f.codCurso);
        }
        if (f.alumno != 0) {
            sql += QStringLiteral(" and maealu.codalu = ?");
            *params << qlonglong(f.alumno);
        }
        // Grouping by the student's code as well as by the name keeps students with equal names
        // apart. The text ends in the group by, so the caller can append an order directly.
        return sql + QStringLiteral(" group by maealu.codalu, (apellido || ' ' || nombres), basasi.nrocur");
    }

    // Every row of the grid, every field.
    QStringList filasGrilla() const { return filas(w->DBGrid1); }

    // Needed just by the test that drives the window; the others go straight to the database and
    // leave w null.
    void open()
    {
        w = showLoggedIn<fpag>(QStringLiteral("ADMIN"), 1);
        settle();
    }

    fpag *w = nullptr;
};

// One choice of filters, shared by the debts and attendance tests. A number of 0 or an invalid
// date stands for no limit.
struct Seleccionada
{
    std::string name;
    long nroCurso = 0;
    long codCurso = 0;
    long alumno = 0;
    QDate desde;
    QDate hasta;
};

// Each entry has to match rows in the debts, the detailed attendance and the summary, because the
// tests also check that the expected rows are not empty. Two empty results would otherwise agree
// and prove nothing.
const Seleccionada kSelecciones[] = {
    {"Everything", 0, 0, 0, {}, {}},
    {"Period", 0, 0, 0, QDate(2024, 2, 1), QDate(2024, 3, 31)},
    {"FromDate", 0, 0, 0, QDate(2024, 2, 1), {}},
    {"CourseInstance", 2001, 0, 0, {}, {}},
    {"CourseCode", 0, 104, 0, {}, {}},
    {"Student", 0, 0, 1, {}, {}},
    {"StudentInAPeriod", 0, 0, 1, QDate(2024, 1, 20), QDate(2024, 4, 10)},
    {"CodeAndInstance", 2002, 105, 0, {}, {}},
};

// The same choice as attendance filters; detallado picks between one row per class day and one row
// per student and instance.
Filtros filtros(const Seleccionada &s, bool detallado)
{
    return filtrosDe(Modo::Asistencia, detallado, s.nroCurso, s.codCurso, s.alumno, s.desde, s.hasta);
}

} // namespace

// Covers both halves of the debts: the enrolments with their sums, compared with the single query,
// and then the totals calcula reports, compared with those read back from its work table.
TEST_P(SameRowsTest, DebtsEnrolmentsAndSumsAsTheSingleQueryReadThem)
{
    for (const Seleccionada &sel : kSelecciones) {
        SCOPED_TRACE(sel.name);
        Seleccion s;
        s.nroCurso = sel.nroCurso;
        s.codCurso = sel.codCurso;
        s.alumno = sel.alumno;
        // The end of the period has no counterpart here, so Period and FromDate ask the same thing
        // of the debts.
        if (sel.desde.isValid())
            s.desde = sel.desde;
        const QStringList antes = texto(inscripcionesAntes(s));
        EXPECT_EQ(texto(fpag_deudas::inscripciones(*Module1::baseDatos, s)), antes);
        EXPECT_FALSE(antes.isEmpty());
    }
    // The totals of what is written, as the engine sums the work table.
    fpag_deudas::Totales escritos;
    // calcula has to run before totales, which takes no selection and sums whatever the last
    // calculation left in the table.
    const int filas = fpag_deudas::calcula(*Module1::baseDatos, {}, QDate(2024, 6, 30), &escritos);
    const fpag_deudas::Totales leidos = fpag_deudas::totales(*Module1::baseDatos);
    EXPECT_EQ(escritos.filas, filas);
    EXPECT_EQ(leidos.filas, filas);
    for (const auto &[a, b] : {std::pair{escritos.pagadoCuotas, leidos.pagadoCuotas},
                               std::pair{escritos.pagadoCarpeta, leidos.pagadoCarpeta},
                               std::pair{escritos.pagadoOtros, leidos.pagadoOtros},
                               std::pair{escritos.deudaCuotas, leidos.deudaCuotas},
                               std::pair{escritos.deudaCarpeta, leidos.deudaCarpeta},
                               std::pair{escritos.total, leidos.total},
                               std::pair{escritos.bonifCuotas, leidos.bonifCuotas},
                               std::pair{escritos.bonifCarpeta, leidos.bonifCarpeta},
                               std::pair{escritos.bonifOtros, leidos.bonifOtros}})
        EXPECT_EQ(QString::number(a.toDouble(), 'g', 17), QString::number(b.toDouble(), 'g', 17));
    // Nobody has this code, so the calculation writes no row. Its totals have to be Null and not
    // 0, and totales has to agree, which also shows that the rows of the calculation before are
    // gone.
    fpag_deudas::Seleccion nadie;
    nadie.alumno = 12345;
    fpag_deudas::calcula(*Module1::baseDatos, nadie, QDate(2024, 6, 30), &escritos);
    EXPECT_EQ(escritos.filas, 0);
    EXPECT_TRUE(escritos.total.isNull());
    EXPECT_TRUE(fpag_deudas::totales(*Module1::baseDatos).total.isNull());

    // The fixture holds what the comparison is about: an enrolment without
    // movements sums 0, an instance without a course master is left out.
    const QStringList todas = texto(fpag_deudas::inscripciones(*Module1::baseDatos, {}));
    // Student 8 is enrolled in 2001 and has no payment. The pattern is anchored at both ends, so
    // the six zeros can be nothing but the six sums.
    EXPECT_EQ(todas.filter(QRegularExpression(QStringLiteral("^2001\\|8\\|.*\\|0\\|0\\|0\\|0\\|0\\|0$"))).size(), 1);
    EXPECT_TRUE(todas.filter(QRegularExpression(QStringLiteral("^2009\\|"))).isEmpty());
}

// The program joins the enrolments with their sums itself, so its keys have to match as the
// engine's values do. A key forced into a whole number would read X1 as 0.
TEST_P(SameRowsTest, AnInstanceNumberThatIsNoWholeNumberJoinsAsTheEngineJoinsIt)
{
    // Written by another program: a course instance numbered by a text, with
    // an enrolment and payments of its own.
    auto &db = *Module1::baseDatos;
    db.execute(QStringLiteral("insert into bascur (nrocur, codcur, fecini, cancuo, impcuo, valcur)"
                              " values ('X1', 104, '2024-01-08 00:00:00', 2, 500, 1500)"));
    // Just the enrolment row, without class days: the debts read nothing else from this table.
    db.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste, ini, fin)"
                              " values ('X1', 5, '1900-01-01 00:00:00', 0, '240108', '')"));
    db.execute(QStringLiteral("insert into pagos (fechahora, curso, alu, descrip, codpag, importe, aux1)"
                              " values ('2024-02-01 10:00:00', 'X1', 5, 'x', 1, 500, 'ADMIN')"));
    // Everything and CourseCode can reach the new instance, whose code is 104. The remaining
    // selections show that its presence does not disturb the other rows.
    for (const Seleccionada &sel : kSelecciones) {
        SCOPED_TRACE(sel.name);
        Seleccion s;
        s.nroCurso = sel.nroCurso;
        s.codCurso = sel.codCurso;
        s.alumno = sel.alumno;
        if (sel.desde.isValid())
            s.desde = sel.desde;
        EXPECT_EQ(texto(fpag_deudas::inscripciones(db, s)), texto(inscripcionesAntes(s)));
    }
    // The row is found by its instalment of 500, since its number does not survive as a whole
    // number. The filter counts rows, not matches, so a second 500 among the sums of the same row
    // does no harm.
    EXPECT_EQ(texto(fpag_deudas::inscripciones(db, {})).filter(QStringLiteral("|500|")).size(), 1);
}

// Compares the order the program works out for itself with the engine's order by, row key by row
// key. Equal keys in equal sequence also mean that ties were broken the same way.
TEST_P(SameRowsTest, DetailedAttendanceInTheNameOrderAsTheQuerySortsIt)
{
    for (const Seleccionada &sel : kSelecciones) {
        SCOPED_TRACE(sel.name);
        const Filtros f = filtros(sel, true);
        // The listing's query with its key, sorted by the engine.
        const fpag_consulta::Consulta grilla = fpag_consulta::consultaGrilla(f, fpag_consulta::ordenNombre(), {});
        // Keys and attendance values are collected side by side: entry i of one list belongs to
        // entry i of the other, as in the result of porNombre.
        std::vector<QVariant> claves;
        QList<double> asistencias;
        db::Snapshot s = Module1::baseDatos->snapshot(grilla.sql, grilla.parametros);
        for (; !s.eof(); s.moveNext()) {
            claves.push_back(s.value(fpag_consulta::claveListado()));
            asistencias << s.value(QStringLiteral("asiste")).toDouble();
        }
        const std::optional<fpag_asistencia::Filas> filas = fpag_asistencia::porNombre(*Module1::baseDatos, f);
        // An assertion and not an expectation, because the lines below dereference the optional.
        ASSERT_TRUE(filas.has_value());
        EXPECT_EQ(filas->claves, claves);
        EXPECT_EQ(filas->asistencias, asistencias);
        EXPECT_FALSE(claves.empty());
    }
}

// The program sums per instance before it looks up the student; the reference joins first and
// groups afterwards. Both have to agree for each of the eight selections in five orders, 40
// comparisons in each run.
TEST_P(SameRowsTest, AttendanceSummaryAsTheSingleGroupingGaveIt)
{
    for (const Seleccionada &sel : kSelecciones) {
        SCOPED_TRACE(sel.name);
        const Filtros f = filtros(sel, false);
        // Column -1 stands for the name order the listing starts with; 0 to 3 are the four columns
        // of the summary.
        for (int columna = -1; columna < 4; ++columna) {
            // The result of ordenPorColumna is dereferenced unchecked, so the loop has to stay
            // within columns that have an order.
            const QString orden = columna < 0 ? fpag_consulta::ordenNombre()
                                              : *fpag_consulta::ordenPorColumna(Modo::Asistencia, false, columna);
            SCOPED_TRACE(orden.toStdString());
            QVariantList params;
            // asistenciaResumidaAntes has to be called before params is used; it replaces the list
            // and fills in the values in the order of the placeholders.
            const QString antes = asistenciaResumidaAntes(f, &params) + orden;
            const fpag_consulta::Consulta ahora = fpag_consulta::consultaListado(f, orden, {});
            const QStringList esperadas = filas(antes, params);
            EXPECT_EQ(filas(ahora.sql, ahora.parametros), esperadas);
            EXPECT_FALSE(esperadas.isEmpty());
        }
    }
}

// Here the reference is not a separate query but the listing's own SQL asked for without an order,
// with the name order appended afterwards.
TEST_P(SameRowsTest, CollectionsSummaryByNameAsSortingItsGroupsGaveIt)
{
    using fpag_consulta::Concepto;
    // Each case is a function that changes a fresh Filtros, so a case names no more than the
    // fields it is about.
    struct Caso { const char *name; std::function<void(Filtros &)> set; };
    const Caso casos[] = {
        {"Everything", [](Filtros &) {}},
        {"Period", [](Filtros &f) { f.desde = QDate(2024, 2, 1); f.hasta = QDate(2024, 4, 30); }},
        {"CourseInstance", [](Filtros &f) { f.nroCurso = 2001; }},
        {"CourseCode", [](Filtros &f) { f.codCurso = 104; }},
        {"Student", [](Filtros &f) { f.alumno = 5; }},
        {"OneCode", [](Filtros &f) { f.concepto = Concepto::Codigo; f.codigoConcepto = 91; }},
        {"Workshops", [](Filtros &f) { f.concepto = Concepto::Talleres; }},
        {"Quotas", [](Filtros &f) { f.concepto = Concepto::Cuotas; f.codCurso = 104; }},
        {"OwnMovementsOfALevel2User", [](Filtros &f) { f.nivelUsuario = 2; f.usuarioActual = QStringLiteral("ADMIN"); }},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.name);
        // Built anew in each pass, so that no filter of one case carries over into the next.
        Filtros f;
        f.modo = Modo::Cobranzas;
        f.detallado = false;
        caso.set(f);
        // The groups as the listing made them, then sorted by name.
        fpag_consulta::Consulta antes = fpag_consulta::consultaListado(f, QString(), {});
        // The text has to end in the last column of its group by, or the order appended next would
        // land inside another clause and the reference would mean something else.
        ASSERT_TRUE(antes.sql.endsWith(QStringLiteral(" codpag")));
        antes.sql += fpag_consulta::ordenNombre();
        const fpag_consulta::Consulta ahora = fpag_consulta::consultaListado(f, fpag_consulta::ordenNombre(), {});
        const QStringList esperadas = filas(antes.sql, antes.parametros);
        EXPECT_EQ(filas(ahora.sql, ahora.parametros), esperadas);
        EXPECT_FALSE(esperadas.isEmpty());
    }
}

// The grid is compared with the window's own current SQL run whole. This checks how the rows are
// fetched and shown; whether that SQL is right is the matter of the tests above.
TEST_P(SameRowsTest, TheWindowShowsTheListingsAsTheirQueriesReadWhole)
{
    open();
    // Attendance, both types, over the whole history and over a period.
    QTest::mouseClick(w->Option1[1], Qt::LeftButton);
    settle();
    for (const auto &[desde, hasta] : {std::pair{QDate(), QDate()}, std::pair{QDate(2024, 2, 1), QDate(2024, 3, 31)}}) {
        w->MaskEdBox1[0]->setDate(desde);
        w->MaskEdBox1[1]->setDate(hasta);
        // Type 0 is the detailed listing with five fields, type 1 the summary with four.
        for (int tipo : {0, 1}) {
            SCOPED_TRACE(tipo);
            w->Combo1[1]->setListIndex(tipo);
            settle();
            const QStringList esperadas = filas(w->consultaListado.sql, w->consultaListado.parametros);
            EXPECT_EQ(filasGrilla(), esperadas);
            EXPECT_EQ(w->DBGrid1->fieldCount(), tipo == 0 ? 5 : 4);
            // The totals of what is listed.
            double total = 0;
            // The presences stand in field 3 of a detailed row and in field 2 of a summary row.
            for (const QString &fila : esperadas)
                total += fila.split(QLatin1Char('|'))[tipo == 0 ? 3 : 2].toDouble();
            EXPECT_EQ(w->Label1[5]->text(), res(583) + QString::number(esperadas.size()));
            EXPECT_EQ(w->Label1[8]->text(), res(581) + ui::plainNumber(total));   // a count
            // Another order by its header, and back.
            emit w->DBGrid1->headClick(tipo == 0 ? 0 : 1);
            settle();
            // Another order moves the rows but must not touch the total, which is checked again on
            // the next line.
            EXPECT_EQ(filasGrilla(), filas(w->consultaListado.sql, w->consultaListado.parametros));
            EXPECT_EQ(w->Label1[8]->text(), res(581) + ui::plainNumber(total));
        }
    }

    // The debts of the whole branch, in their first order and by a header.
    QTest::mouseClick(w->Option1[2], Qt::LeftButton);
    settle();
    w->MaskEdBox1[0]->clearDate();
    // The debts are worked out on request: this button fills the work table that the listing then
    // reads.
    w->command1[3]->click();
    settle();
    EXPECT_EQ(w->DBGrid1->fieldCount(), 11);
    const QStringList deudas = filas(w->consultaListado.sql, w->consultaListado.parametros);
    EXPECT_EQ(filasGrilla(), deudas);
    // As many rows listed as the work table holds, so no join of the listing loses or doubles a
    // debt.
    EXPECT_EQ(deudas.size(),
              Module1::baseDatos->scalar(QStringLiteral("select count(*) from temp.deudas")).toInt());
    emit w->DBGrid1->headClick(8);
    settle();
    EXPECT_EQ(filasGrilla(), filas(w->consultaListado.sql, w->consultaListado.parametros));
}

// true builds the indexes and false leaves them out. The lambda turns the value into the last part
// of the test name, where GoogleTest accepts letters, digits and underscores but no spaces.
INSTANTIATE_TEST_SUITE_P(Indexes, SameRowsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &i) {
                             return std::string(i.param ? "AsTheStartUpLeavesTheFile" : "WithoutTheStartUpsIndexes");
                         });
