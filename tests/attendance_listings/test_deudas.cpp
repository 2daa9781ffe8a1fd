// The debts without widgets: the quota rule, the six sums over the payments,
// the work table of this connection, its totals, and the export's bytes.
#include "listings_test.h"
#include "attendance/fpag_deudas.h"
#include "attendance/fpag_exporta.h"
#include "attendance/fpag_grilla.h"
#include "platform/fs/cp1252.h"
#include "support/locale_guard.h"
#include "support/param_name.h"
#include "support/wait_limits.h"

#include <QElapsedTimer>
#include <QLocale>

using namespace listings_test;
using fpag_deudas::Inscripcion;

namespace {

// ---- the quota rule

struct CasoCuota
{
    const char *name;
    const char *tipo;
    const char *ini;          // basasi.ini
    QDate fecini;             // bascur.fecini (null: none)
    // An end before the cut-off becomes the limit: with 20/04/2008 the quotas of 15/03 and 14/04
    // count, and 200 - 150 leaves 50. A later end, or a text that is no date, leaves the cut-off
    // as the limit.
    const char *fin;          // basasi.fin
    // Caps the quotas due. From 01/01/2008 to 01/01/2009 there is room for 13 steps of 30 days,
    // but 8 quotas count, so 800 is owed.
    int cancuo;
    // Taken off the quotas due, and the result may go below zero: two quotas due on 14/04/2008
    // against 350 paid give -150.
    double pagadoCuotas;
    QDate corte;
    QDate inicioEsperado;     // null: no usable start
    // Exactly 0 when there are no quotas, no usable start, or a start after the limit. Those cases
    // have 150 paid, so subtracting the payment anyway would show as -150.
    double deudaCuota;
};

// A course of 8 quotas of 100 and a value of 1000, 200 paid on the folder.
const CasoCuota kCuotas[] = {
    // Due 15/03, 14/04 and 14/05; the next, 13/06, is not.
    {"ThreeQuotasDue", "S", "080315", {}, "", 8, 150, QDate(2008, 5, 20), QDate(2008, 3, 15), 150},
    {"QuotaDueOnTheCutOffDayCounts", "S", "080315", {}, "", 8, 150, QDate(2008, 5, 14), QDate(2008, 3, 15), 150},
    {"DayBeforeTheThirdQuota", "S", "080315", {}, "", 8, 150, QDate(2008, 5, 13), QDate(2008, 3, 15), 50},
    {"EndBeforeTheCutOff", "S", "080315", {}, "080420", 8, 150, QDate(2008, 5, 20), QDate(2008, 3, 15), 50},
    {"CutOffBeforeTheEnd", "S", "080315", {}, "081231", 8, 150, QDate(2008, 4, 1), QDate(2008, 3, 15), -50},
    {"StartAfterTheLimitOwesNothing", "S", "080601", {}, "", 8, 150, QDate(2008, 5, 20), QDate(2008, 6, 1), 0},
    {"NoQuotas", "S", "080315", {}, "", 0, 150, QDate(2009, 5, 20), QDate(2008, 3, 15), 0},
    {"NoMoreThanTheQuotas", "S", "080101", {}, "", 8, 0, QDate(2009, 1, 1), QDate(2008, 1, 1), 800},
    {"PaidAheadIsNegative", "S", "080315", {}, "", 8, 350, QDate(2008, 4, 14), QDate(2008, 3, 15), -150},
    {"StartOnTheCutOffDay", "S", "080315", {}, "", 8, 0, QDate(2008, 3, 15), QDate(2008, 3, 15), 100},
    {"YearOf1999", "S", "991231", {}, "", 8, 0, QDate(2000, 1, 30), QDate(1999, 12, 31), 200},
    {"YearOf2029", "S", "290101", {}, "", 8, 0, QDate(2029, 1, 1), QDate(2029, 1, 1), 100},
    {"EndThatIsNoDateIsNoEnd", "S", "080315", {}, "08041", 8, 0, QDate(2008, 5, 20), QDate(2008, 3, 15), 300},
    // Other types: the instance's start when it has one.
    {"InstanceStartWins", "N", "080315", QDate(2008, 4, 1), "", 8, 0, QDate(2008, 5, 20), QDate(2008, 4, 1), 200},
    {"InstanceWithoutStartTakesTheStudents", "N", "080315", {}, "", 8, 0, QDate(2008, 5, 20), QDate(2008, 3, 15), 300},
    {"TypeSIgnoresTheInstanceStart", "S", "080315", QDate(2008, 4, 1), "", 8, 0, QDate(2008, 5, 20),
     QDate(2008, 3, 15), 300},
    {"NoTypeIsNotS", "", "080315", QDate(2008, 4, 1), "", 8, 0, QDate(2008, 5, 20), QDate(2008, 4, 1), 200},
    // No usable start: no quota debt, the folder still owed.
    {"EmptyStart", "S", "", QDate(2008, 4, 1), "", 8, 150, QDate(2008, 5, 20), {}, 0},
    {"StartThatIsNoDate", "N", "080231", {}, "", 8, 150, QDate(2008, 5, 20), {}, 0},
    {"StartWithLetters", "S", "08A315", {}, "", 8, 150, QDate(2008, 5, 20), {}, 0},
};

class QuotaRule : public ::testing::TestWithParam<CasoCuota>
{
};

// Value, quota amount and folder payment stay fixed, so the case's dates, type, number of quotas
// and quota payments alone decide the result. The course and student numbers are there to show
// that they are carried over to the row.
TEST_P(QuotaRule, DueQuotasAgainstWhatWasPaid)
{
    const CasoCuota &c = GetParam();
    Inscripcion i;
    i.nrocur = 12;
    i.codalu = 345;
    i.descri = QStringLiteral("PEINADO");
    i.tipo = QString::fromLatin1(c.tipo);
    i.valcur = 1000;
    i.cancuo = c.cancuo;
    i.impcuo = 100;
    i.ini = QString::fromLatin1(c.ini);
    // An instance without a start is passed as a null QVariant, not as one holding an invalid
    // date.
    i.fecini = c.fecini.isValid() ? QVariant(QDateTime(c.fecini, QTime(0, 0))) : QVariant();
    i.fin = QString::fromLatin1(c.fin);
    i.sumas.pagadoCuotas = c.pagadoCuotas;
    i.sumas.pagadoCarpeta = 200;
    const fpag_deudas::Fila f = fpag_deudas::calculaFila(i, c.corte);
    // Two null dates compare equal, so this also checks the cases without a usable start.
    EXPECT_EQ(f.fecini, c.inicioEsperado);
    EXPECT_DOUBLE_EQ(f.deudaCuota, c.deudaCuota);
    // The folder: the value the quotas leave, less what was paid on it.
    EXPECT_DOUBLE_EQ(f.deudaCarpeta, 1000 - 100.0 * c.cancuo - 200);
    // With 8 quotas the folder comes to 1000 - 800 - 200 = 0 and the total equals the quota debt;
    // with none it comes to 800.
    EXPECT_DOUBLE_EQ(f.total, f.deudaCuota + f.deudaCarpeta);
    EXPECT_EQ(f.nrocur, 12);
    EXPECT_EQ(f.codalu, 345);
    EXPECT_EQ(f.tipocur, QString::fromLatin1(c.tipo));
}

INSTANTIATE_TEST_SUITE_P(Cases, QuotaRule, ::testing::ValuesIn(kCuotas), ParamName{});

TEST(QuotaRuleParts, YymmddTexts)
{
    // Two-digit years up to 29 belong to 2000 and those from 30 to 1900: "291231" is 2029 and
    // "300101" is 1930. Blanks around the text are dropped, but a seventh digit or a month 13
    // makes it no date.
    EXPECT_EQ(fpag_deudas::leeYymmdd(QStringLiteral("080315")), QDate(2008, 3, 15));
    EXPECT_EQ(fpag_deudas::leeYymmdd(QStringLiteral(" 300101 ")), QDate(1930, 1, 1));
    EXPECT_EQ(fpag_deudas::leeYymmdd(QStringLiteral("291231")), QDate(2029, 12, 31));
    EXPECT_FALSE(fpag_deudas::leeYymmdd(QString()).isValid());
    EXPECT_FALSE(fpag_deudas::leeYymmdd(QStringLiteral("0803150")).isValid());
    EXPECT_FALSE(fpag_deudas::leeYymmdd(QStringLiteral("081301")).isValid());
    // The first quota falls due on the start day and the next ones every 30 days: 30 January is 29
    // days on, still one quota; 31 January is 30 days on, two. A negative number of quotas counts
    // as none.
    EXPECT_EQ(fpag_deudas::cuotasVencidas(8, QDate(2008, 1, 1), QDate(2008, 1, 30)), 1);
    EXPECT_EQ(fpag_deudas::cuotasVencidas(8, QDate(2008, 1, 1), QDate(2008, 1, 31)), 2);
    EXPECT_EQ(fpag_deudas::cuotasVencidas(-1, QDate(2008, 1, 1), QDate(2009, 1, 31)), 0);
}

// ---- the sums and the work table

class DebtsTable : public ListingsTest
{
protected:
    void addData(db::Database &database) override
    {
        // Runs first because it creates the payments table that the insertions below fill.
        ListingsTest::addData(database);
        // Course 1003 (type "N", instance start 03/04/2023): student 2 with
        // every kind of movement; student 3 with none.
        const struct { int alu; QVariant codpag; QVariant importe; } pagos[] = {
            {2, 1, 100},   {2, 48, 50.5}, {2, 80, 25},  {2, 49, 7},   {2, 0, 3},    {2, 91, 200},
            {2, 92, 40},   {2, 81, 15},   {2, 50, 11},  {2, 82, 9},   {2, 99, 60},  {2, 73, 1.25},
            {2, QVariant(), 1000},        {2, 2, QVariant()},           {1, 1, 777},  // another student
        };
        // Puts each payment on its own day, from 1 to 15 May 2023.
        int s = 0;
        for (const auto &p : pagos)
            database.execute(QStringLiteral("insert into pagos (fechahora, curso, alu, descrip, codpag, importe, aux1) "
                                            "values (?, 1003, ?, 'x', ?, ?, 'ADMIN')"),
                             {stamp(2023, 5, 1 + s++), p.alu, p.codpag, p.importe});
        // The class day of 1 January 1900 marks these rows as enrolments. Their own start, 1 May
        // 2023, differs from the instance's 3 April, so a computation that took the wrong one
        // would count one quota less by 15 May.
        for (int alu : {2, 3})
            database.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste, ini, fin) "
                                            "values (1003, ?, '1900-01-01 00:00:00', 0, '230501', '')"),
                             {alu});
    }

    // The sums as the per-enrolment statements make them, one query each.
    static fpag_deudas::Sumas porEnunciados(qint64 nrocur, qint64 codalu)
    {
        // The condition is joined to the text and the two numbers are bound, the student before
        // the course, as the placeholders stand.
        auto suma = [&](const char *pieza) {
            const QVariant v = Module1::baseDatos->scalar(
                QStringLiteral("select sum(importe) from pagos where 1 = 1 and alu = ? and curso = ? and ")
                    + QLatin1String(pieza),
                {codalu, nrocur});
            // SQL gives Null for a sum over no rows or over Null amounts alone; here that counts
            // as 0.
            return v.isNull() ? 0.0 : v.toDouble();
        };
        // Filled by position, so the order must follow the fields of Sumas. Codes 80, 81 and 82
        // count twice, in a paid group and as a bonus. For a Null code every comparison is Null
        // and so is its negation, which keeps the 1000 out of the third sum too.
        return {suma("((codpag >= 1 and codpag <= 48) or codpag = 80)"),
                suma("(codpag = 91 or codpag = 92 or codpag = 81)"),
                suma("not ((codpag >= 1 and codpag <= 48) or (codpag = 91 or codpag = 92 or codpag = 80 or codpag = 81))"),
                suma("codpag = 80"), suma("codpag = 81"), suma("codpag = 82")};
    }

    // A missing enrolment is reported as a failure and an empty one returned, so the test goes on
    // and its later checks may fail as a consequence.
    static Inscripcion de(const QList<Inscripcion> &lista, qint64 nrocur, qint64 codalu)
    {
        for (const Inscripcion &i : lista)
            if (i.nrocur == nrocur && i.codalu == codalu)
                return i;
        ADD_FAILURE() << "no enrolment " << nrocur << "/" << codalu;
        return {};
    }

    // Hides the base fixture's functions of the same name. Fields are written as the export writes
    // them: dates as dd/mm/yyyy and Null as nothing, where the base writes "Null".
    static QStringList filas(const QString &sql = QStringLiteral(
                                 "select DEUDAS_NROCUR, DEUDAS_CODALU, DEUDAS_FECINI, DEUDAS_TOTAL from temp.deudas "
                                 "order by DEUDAS_NROCUR, DEUDAS_CODALU"))
    {
        QStringList out;
        db::Snapshot s = Module1::baseDatos->snapshot(sql);
        for (; !s.eof(); s.moveNext()) {
            QStringList campos;
            for (int c = 0; c < s.fieldCount(); ++c)
                campos << fpag_exporta::campo(s.value(c));
            out << campos.join(QLatin1Char('|'));
        }
        return out;
    }
};

void expectSums(const fpag_deudas::Sumas &a, const fpag_deudas::Sumas &b)
{
    EXPECT_DOUBLE_EQ(a.pagadoCuotas, b.pagadoCuotas);
    EXPECT_DOUBLE_EQ(a.pagadoCarpeta, b.pagadoCarpeta);
    EXPECT_DOUBLE_EQ(a.pagadoOtros, b.pagadoOtros);
    EXPECT_DOUBLE_EQ(a.bonifCuotas, b.bonifCuotas);
    EXPECT_DOUBLE_EQ(a.bonifCarpeta, b.bonifCarpeta);
    EXPECT_DOUBLE_EQ(a.bonifOtros, b.bonifOtros);
}

} // namespace

TEST_F(DebtsTable, SixSumsByPaymentGroup)
{
    const QList<Inscripcion> lista = fpag_deudas::inscripciones(*Module1::baseDatos, {});
    const Inscripcion dos = de(lista, 1003, 2);
    // Quotas 1-48 and the quota bonus 80; a Null amount adds nothing.
    EXPECT_DOUBLE_EQ(dos.sumas.pagadoCuotas, 175.5);
    // 200 of code 91, 40 of code 92 and 15 of the bonus 81.
    EXPECT_DOUBLE_EQ(dos.sumas.pagadoCarpeta, 255);
    // Every other code: 49, 0, 50, 82, 99, 73; a Null code is in no group.
    EXPECT_DOUBLE_EQ(dos.sumas.pagadoOtros, 7 + 3 + 11 + 9 + 60 + 1.25);
    // The three bonuses are also inside the paid sums above: this 25 is part of the 175.5.
    EXPECT_DOUBLE_EQ(dos.sumas.bonifCuotas, 25);
    EXPECT_DOUBLE_EQ(dos.sumas.bonifCarpeta, 15);
    EXPECT_DOUBLE_EQ(dos.sumas.bonifOtros, 9);
    // No movement: every sum 0.
    expectSums(de(lista, 1003, 3).sumas, {});
    // Every enrolment as the per-enrolment statements sum it.
    for (const Inscripcion &i : lista) {
        // The checks fail inside expectSums, so the trace is what tells which enrolment was wrong.
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(i.nrocur).arg(i.codalu).toStdString());
        expectSums(i.sumas, porEnunciados(i.nrocur, i.codalu));
    }
}

TEST_F(DebtsTable, FiltersNarrowTheEnrolmentsAndTheirSums)
{
    fpag_deudas::Seleccion s;
    s.alumno = 2;
    QList<Inscripcion> lista = fpag_deudas::inscripciones(*Module1::baseDatos, s);
    ASSERT_EQ(lista.size(), 2);   // 1001 and 1003
    expectSums(de(lista, 1003, 2).sumas, porEnunciados(1003, 2));

    // Starts again from an empty selection, so that each filter is tried alone and not on top of
    // the one before.
    s = {};
    s.codCurso = 103;
    lista = fpag_deudas::inscripciones(*Module1::baseDatos, s);
    EXPECT_EQ(lista.size(), 3);
    expectSums(de(lista, 1003, 2).sumas, porEnunciados(1003, 2));
    // Student 1 shares course 1003 with student 2, so this catches sums taken by course without
    // regard to the student.
    expectSums(de(lista, 1003, 1).sumas, porEnunciados(1003, 1));

    s = {};
    s.nroCurso = 1001;
    EXPECT_EQ(fpag_deudas::inscripciones(*Module1::baseDatos, s).size(), 2);
}

TEST_F(DebtsTable, FromDateComparesRealDates)
{
    // Starts: 1001 04/03/2024 (instance), 1002 03/03/2025 (type "S", the
    // student's), 1003 03/04/2023 (instance).
    Module1::baseDatos->execute(QStringLiteral("update basasi set ini = '991231' where nrocur = 1002 and codalu = 3"));
    fpag_deudas::Seleccion s;
    s.desde = QDate(2008, 1, 1);
    // 31/12/1999 is before 2008, though "991231" is the greater text.
    QList<Inscripcion> lista = fpag_deudas::inscripciones(*Module1::baseDatos, s);
    for (const Inscripcion &i : lista)
        EXPECT_NE(i.nrocur, 1002);
    // Six enrolments in all, less the one of course 1002 that now starts in 1999.
    EXPECT_EQ(lista.size(), 5);
    s.desde = QDate(2024, 3, 4);   // the day itself is taken
    lista = fpag_deudas::inscripciones(*Module1::baseDatos, s);
    // The two of course 1001, which start on that very day; those of 1003 start in 2023.
    EXPECT_EQ(lista.size(), 2);
}

TEST_F(DebtsTable, ComputesOneRowPerEnrolmentWithItsTotals)
{
    fpag_deudas::Seleccion s;
    s.nroCurso = 1003;
    // The next quota would fall on 02/06/2023, so 3000 is due from each student, and the folder is
    // 10000 - 6 x 1500 = 1000. Student 1 owes 3000 - 777 + 1000 = 3223. Student 2 owes 2824.5 on
    // quotas and 1000 - 255 = 745 on the folder, 3569.5 together.
    EXPECT_EQ(fpag_deudas::calcula(*Module1::baseDatos, s, QDate(2023, 5, 15)), 3);
    // Course 1003: 6 quotas of 1500, value 10000, start 03/04/2023: two
    // quotas due by 15/05/2023 (03/04, 03/05); student 1 paid 777 on quotas.
    EXPECT_EQ(filas(), (QStringList{QStringLiteral("1003|1|03/04/2023|3223"),
                                    QStringLiteral("1003|2|03/04/2023|3569.5"),
                                    QStringLiteral("1003|3|03/04/2023|4000")}));
    EXPECT_EQ(filas(QStringLiteral("select DEUDAS_DESCRI, DEUDAS_TIPOCUR, DEUDAS_PAGADOCUOTA, DEUDAS_PAGADOCARPETA,"
                                   " DEUDAS_PAGADOOPAGOS, DEUDAS_DEUDACUOTA, DEUDAS_DEUDACARPETA, DEUDAS_CODALU2,"
                                   " DEUDAS_PROMOCUOTAS, DEUDAS_PROMOCARPMAT, DEUDAS_PROMOVARIOS from temp.deudas"
                                   " where DEUDAS_CODALU = 2")),
              QStringList{QStringLiteral("MAQUILLAJE SOCIAL|N|175.5|255|91.25|2824.5|745|0|25|15|9")});

    const fpag_deudas::Textos t = fpag_deudas::textos(fpag_deudas::totales(*Module1::baseDatos));
    // 3223 + 3569.5 + 4000; the quotas paid below are 777 + 175.5.
    EXPECT_EQ(t.total, fpag_grilla::dosDecimales(10792.5));
    EXPECT_EQ(t.pagadoCuotas, fpag_grilla::dosDecimales(952.5));
    EXPECT_EQ(t.bonifCuotas, QStringLiteral("-") + fpag_grilla::dosDecimales(25));
    EXPECT_EQ(t.bonifOtros, QStringLiteral("-") + fpag_grilla::dosDecimales(9));
    EXPECT_EQ(t.registros, res(583) + QStringLiteral("3"));
    // The debts frame writes its amounts with the program's locale.
    for (const bool comma : {true, false}) {
        // The texts have to be made while the guard lives, since the amounts are formatted at that
        // moment.
        const LocaleGuard locale(comma ? commaLocale() : pointLocale());
        const fpag_deudas::Textos x = fpag_deudas::textos(fpag_deudas::totales(*Module1::baseDatos));
        EXPECT_EQ(x.total, comma ? QStringLiteral("10792,50") : QStringLiteral("10792.50"));
        EXPECT_EQ(x.bonifCuotas, comma ? QStringLiteral("-25,00") : QStringLiteral("-25.00"));
    }

    // A new computation replaces the rows; an empty one leaves no totals.
    s.nroCurso = 4711;
    // No enrolment has this course number. The three rows of the previous computation must go, and
    // with no rows the texts are empty, the record count too, instead of showing zeros.
    EXPECT_EQ(fpag_deudas::calcula(*Module1::baseDatos, s, QDate(2023, 5, 15)), 0);
    const fpag_deudas::Textos vacio = fpag_deudas::textos(fpag_deudas::totales(*Module1::baseDatos));
    EXPECT_TRUE(vacio.total.isEmpty());
    EXPECT_TRUE(vacio.bonifCuotas.isEmpty());
    EXPECT_TRUE(vacio.registros.isEmpty());
}

TEST(DebtsTexts, BonusesShowWithTheirSignInvertedAndZeroWithout)
{
    const LocaleGuard locale(commaLocale());
    fpag_deudas::Totales t;
    t.bonifCuotas = 25.0;
    t.bonifCarpeta = 0.0;
    // Inverting the sign makes this a plain 5,00, and the zero above must not turn into "-0,00".
    t.bonifOtros = -5.0;   // a bonus taken back
    const fpag_deudas::Textos x = fpag_deudas::textos(t);
    EXPECT_EQ(x.bonifCuotas, QStringLiteral("-25,00"));
    EXPECT_EQ(x.bonifCarpeta, QStringLiteral("0,00"));
    EXPECT_EQ(x.bonifOtros, QStringLiteral("5,00"));
    EXPECT_EQ(x.total, QString());   // Null: nothing
}

TEST_F(DebtsTable, EnrolmentWithoutAStartIsListedWithoutQuotaDebt)
{
    Module1::baseDatos->execute(QStringLiteral("update basasi set ini = '' where nrocur = 1002 and codalu = 3"));
    fpag_deudas::Seleccion s;
    s.nroCurso = 1002;
    // Student 3 has paid 40 on a quota of this course. Without a start the quota debt still stays
    // at 0 instead of -40, so the total is the 1000 of the folder.
    ASSERT_EQ(fpag_deudas::calcula(*Module1::baseDatos, s, QDate(2025, 12, 31)), 1);
    // Course 1002: 6 quotas of 1500, value 10000: the folder alone, 1000.
    EXPECT_EQ(filas(), QStringList{QStringLiteral("1002|3||1000")});
    // A from date cannot be compared with it: left out.
    s.desde = QDate(2000, 1, 1);
    EXPECT_EQ(fpag_deudas::calcula(*Module1::baseDatos, s, QDate(2025, 12, 31)), 0);
}

TEST_F(DebtsTable, ManyEnrolmentsAreAllWritten)
{
    // More rows than one insertion takes, and not a whole number of them.
    Module1::baseDatos->begin();
    // Students 100 to 220 are 121 new enrolments; with student 3, already in the course, 122 rows
    // are expected.
    for (int alu = 100; alu < 221; ++alu)
        Module1::baseDatos->execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste, ini, fin) "
                                                   "values (1002, ?, '1900-01-01 00:00:00', 0, '250303', '')"),
                                    {alu});
    Module1::baseDatos->commit();
    fpag_deudas::Seleccion s;
    s.nroCurso = 1002;
    EXPECT_EQ(fpag_deudas::calcula(*Module1::baseDatos, s, QDate(2025, 3, 3)), 122);
    // The count, the sum and the distinct students together would show a row lost or written
    // twice. The students add up to 121 x 160 + 3 = 19363. One quota is due on the start day
    // itself: 122 x 1500 less the 40 paid by student 3 gives 182960.
    EXPECT_EQ(filas(QStringLiteral("select count(*), sum(DEUDAS_CODALU), count(distinct DEUDAS_CODALU),"
                                   " sum(DEUDAS_DEUDACUOTA) from temp.deudas")),
              QStringList{QStringLiteral("122|19363|122|182960")});
}

TEST_F(DebtsTable, EachConnectionHasItsOwnTable)
{
    fpag_deudas::calcula(*Module1::baseDatos, {}, QDate(2025, 12, 31));
    const QStringList mine = filas();
    ASSERT_EQ(mine.size(), 6);
    {
        // Another workstation empties and fills its own.
        std::unique_ptr<db::Database> otra = db::Database::open(base1(), kKey);
        fpag_deudas::Seleccion s;
        s.alumno = 3;
        EXPECT_EQ(fpag_deudas::calcula(*otra, s, QDate(2025, 12, 31)), 2);
        fpag_deudas::vacia(*otra);
        // A computation takes no write lock of the shared file: it runs
        // while the other workstation is writing, without waiting.
        otra->begin();
        // This update makes the open transaction hold the write lock while the first connection
        // computes.
        otra->execute(QStringLiteral("update maealu set obs1 = 'X' where codalu = 3"));
        {
            // Must exist before the computation starts, to be told of a wait during it.
            WaitsTold esperas;
            EXPECT_EQ(fpag_deudas::calcula(*Module1::baseDatos, {}, QDate(2025, 12, 31)), 6);
            EXPECT_TRUE(esperas.seen.empty()) << "it waited for the other workstation";
        }
        // Ends the write without keeping the change.
        otra->rollback();
    }
    // The rows match although the other connection has filled and emptied its table, and although
    // this one has computed again in between.
    EXPECT_EQ(filas(), mine);
    // The shipped table is left alone.
    EXPECT_EQ(Module1::baseDatos->scalar(QStringLiteral("select count(*) from main.deudas")).toInt(), 0);
}

// ---- the export

TEST(DebtsExport, FileBytes)
{
    const QList<QVariantList> filas{
        {12.0, QStringLiteral("CORTE, COLOR"), QDateTime(QDate(2008, 3, 15), QTime(0, 0)), 150.5, 0.0, -20.25, 150.0,
         1000.0, 1150.0, 345.0, QStringLiteral("  O\"BRIEN, ANA MARÍA ")},
        {7.0, QStringLiteral("PEINADO"), QVariant(), 1e6, 0.1 + 0.2, 0.0, -150.0, 0.0, -150.0, 9.0, QVariant()},
    };
    // Commas inside a field are dropped, not quoted, and blanks at its ends go, while a double
    // quote stays. Numbers are written without exponent or rounding noise: 1e6 gives 1000000 and
    // 0.1 + 0.2 gives 0.3. The literal is split after \xCD because the following A would be read
    // as another hexadecimal digit.
    QByteArray esperado =
        "Nro. C.,Descrip. Curso,Fec. Ini,P. Cuotas,P. Carpeta,P. Otros,D. Cuotas,D. Carpeta,D. Total,Cod. Alu.,"
        "Apellido y Nom.\r\n"
        "12,CORTE COLOR,15/03/2008,150.5,0,-20.25,150,1000,1150,345,O\"BRIEN ANA MAR\xCD" "A\r\n"
        "7,PEINADO,,1000000,0.3,0,-150,0,-150,9,\r\n";
    EXPECT_EQ(fpag_exporta::archivo(filas), esperado);

    // The decimal point is "." whatever the program's locale.
    for (const QLocale &l : {commaLocale(), pointLocale()}) {
        const LocaleGuard locale(l);
        EXPECT_EQ(fpag_exporta::archivo(filas), esperado) << l.name().toStdString();
    }

    // A line break or a tab inside a field is written as a blank: one row, one line.
    for (const QString &control : {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r"),
                                   QStringLiteral("\t"), QString(QChar(QChar::LineSeparator))}) {
        // A carriage return with its line feed has to give one blank, not two, and the one at the
        // end of the name disappears.
        const QByteArray archivo = fpag_exporta::archivo(
            {{1.0, QStringLiteral("CORTE") + control + QStringLiteral("COLOR"), QVariant(), 0.0, 0.0, 0.0, 0.0, 0.0,
              0.0, 2.0, QStringLiteral("ANA") + control + QStringLiteral("MARIA") + control}});
        // The header and the single row.
        EXPECT_EQ(cp1252::splitLines(archivo).size(), 2);
        EXPECT_TRUE(archivo.endsWith("\r\n1,CORTE COLOR,,0,0,0,0,0,0,2,ANA MARIA\r\n")) << archivo.constData();
    }

    // The header alone for an empty listing.
    EXPECT_EQ(fpag_exporta::archivo({}), esperado.left(esperado.indexOf("\r\n") + 2));
    // A character the code page cannot hold is refused.
    EXPECT_THROW(fpag_exporta::archivo({{1.0, QStringLiteral("CURSO \u0141")}}), cp1252::EncodingError);
}
