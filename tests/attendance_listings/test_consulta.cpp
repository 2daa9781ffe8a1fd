// The listing query built from the filters, run on the sample installation:
// each filter alone and combined, each mode and type, the user restriction
// per level, the sort texts; and the queries of the filter lists.
#include "listings_test.h"
#include "attendance/fpag_deudas.h"
#include "support/param_name.h"

using namespace listings_test;
using fpag_consulta::Concepto;
using fpag_consulta::Filtros;
using fpag_consulta::Modo;

namespace {

// A case is a change to the filters that admin() prepares plus the payments that must come out.
// Both collections tests run the same rows, so a new case has to hold for the detailed listing
// and, through its total, for the summary.
struct CollectionsCase
{
    std::string name;
    std::function<void(Filtros &)> set;
    // Written in ascending order: column() sorts what it reads and the two lists are compared
    // element by element, so the order of the listing itself is not checked here.
    QList<double> amounts;   // the amounts listed, sorted
};

// Starting point of the cases: detailed payments with no date, course, student or concept set.
// Level 1 lets the chosen user act, and with none chosen everybody's payments come out. The
// current user carries trailing blanks, as the user names stored with the fixture's payments do.
Filtros admin()
{
    Filtros f;
    f.modo = Modo::Cobranzas;
    f.detallado = true;
    f.nivelUsuario = 1;
    f.usuarioActual = QStringLiteral("ADMIN     ");
    return f;
}

// Codes 50 and 51 explain the less obvious lists. With every concept they pass the course filters
// whatever their course: instance 1002 gives its own 30 and 40 plus the 20 of code 51, paid in
// 1001. The student filter does hold them back, so student 1 keeps the 20 but not the 30 of
// student 3. The workshops concept drops even that: course 1001 with student 1 still gives the 30.
// The bonus of code 80 is not a quota, so its 10 is missing from Quotas.
const QList<CollectionsCase> kCollections = {
    {"EveryPaymentOnce", [](Filtros &) {}, {5, 10, 20, 30, 40, 50, 70, 100}},
    {"FromDate", [](Filtros &f) { f.desde = QDate(year(), 1, 1); }, {5, 10, 20, 30, 40, 50, 100}},
    {"ToDateTakesTheWholeDay", [](Filtros &f) { f.hasta = QDate(year(), 2, 14); }, {10, 20, 30, 40, 50, 70, 100}},
    {"ToDateBeforeTheDay", [](Filtros &f) { f.hasta = QDate(year(), 2, 13); }, {20, 30, 50, 70, 100}},
    {"CourseNumberKeepsEveryWorkshop", [](Filtros &f) { f.nroCurso = 1002; }, {20, 30, 40}},
    {"CourseCode", [](Filtros &f) { f.codCurso = 101; }, {5, 10, 20, 30, 50, 70, 100}},
    {"StudentWithHisOwnWorkshops", [](Filtros &f) { f.alumno = 1; }, {5, 10, 20, 100}},
    {"OneConcept", [](Filtros &f) { f.concepto = Concepto::Codigo; f.codigoConcepto = 92; }, {50}},
    {"WorkshopsOfEveryCourseAndStudent",
     [](Filtros &f) { f.concepto = Concepto::Talleres; f.nroCurso = 1001; f.alumno = 1; }, {30}},
    {"Ateliers", [](Filtros &f) { f.concepto = Concepto::Atelieres; f.codCurso = 102; }, {20}},
    {"Quotas", [](Filtros &f) { f.concepto = Concepto::Cuotas; }, {5, 40, 70, 100}},
    {"QuotasOfACourse", [](Filtros &f) { f.concepto = Concepto::Cuotas; f.nroCurso = 1001; }, {5, 70, 100}},
    {"CombinedFilters",
     [](Filtros &f) { f.desde = QDate(year(), 1, 1); f.codCurso = 101; f.alumno = 1; f.concepto = Concepto::Cuotas; },
     {5, 100}},
    {"ChosenUserOfLevel1", [](Filtros &f) { f.usuario = QStringLiteral("ANA"); }, {20, 50}},
    {"ChosenUserWithAQuote", [](Filtros &f) { f.usuario = QStringLiteral("O'BRIEN"); }, {40}},
    {"Level2SeesOwnWhateverTheList",
     [](Filtros &f) { f.nivelUsuario = 2; f.usuarioActual = QStringLiteral("ANA       "); f.usuario = QStringLiteral("ADMIN"); },
     {20, 50}},
    {"Level3SeesOwnWithoutAList",
     [](Filtros &f) { f.nivelUsuario = 3; f.usuarioActual = QStringLiteral("O'BRIEN   "); }, {40}},
    {"Level2NotInTheListSeesOwnOnly",
     [](Filtros &f) { f.nivelUsuario = 2; f.usuarioActual = QStringLiteral("NADIE     "); }, {}},
};

class Collections : public ListingsTest, public ::testing::WithParamInterface<CollectionsCase> {};

} // namespace

// The case is applied after admin() because it may replace the level and the current user. At
// level 2, with ANA as current user and ADMIN chosen, ANA's 20 and 50 must come out: the choice in
// the list is disregarded.
TEST_P(Collections, DetailedListsEachPaymentOfTheFilters)
{
    Filtros f = admin();
    GetParam().set(f);
    const auto c = fpag_consulta::consultaListado(f, fpag_consulta::ordenNombre(), {});
    EXPECT_EQ(column(c, QStringLiteral("impo")), GetParam().amounts) << c.sql.toStdString();
}

// Totals are compared instead of rows because the summary joins payments: the 100 and the 5 that
// student 1 paid with code 1 become one row of 105. Whatever the grouping, the sum has to match
// that of the detailed amounts.
TEST_P(Collections, SummaryTotalsTheSamePayments)
{
    Filtros f = admin();
    GetParam().set(f);
    f.detallado = false;
    const auto c = fpag_consulta::consultaListado(f, fpag_consulta::ordenNombre(), {});
    const QList<double> sums = column(c, QStringLiteral("impo"));
    double total = 0;
    for (double v : sums)
        total += v;
    // For student 1 with every concept the detailed amounts make 5 + 10 + 20 + 100 = 135, while
    // the summary gives 165, with the 30 that student 3 paid for code 50. CombinedFilters sets a
    // student too, but its concept is the quotas, so nothing is added there.
    double expected = 0;
    for (double v : GetParam().amounts)
        expected += v;
    // The summary's second part keeps the workshops of every student.
    if (f.alumno != 0 && f.concepto == Concepto::Todos)
        expected += 30;
    EXPECT_DOUBLE_EQ(total, expected) << c.sql.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Filters, Collections, ::testing::ValuesIn(kCollections), ParamName{});

TEST_F(ListingsTest, ValuesAreBoundNeverWrittenIntoTheQuery)
{
    Filtros f = admin();
    f.usuario = QStringLiteral("O'BRIEN");
    f.nroCurso = 1002;
    f.codCurso = 102;
    f.alumno = 3;
    f.desde = QDate(year(), 1, 1);
    f.hasta = QDate(year(), 12, 31);
    const auto c = fpag_consulta::consultaListado(f, fpag_consulta::ordenNombre(), {});
    // The name is searched without its quote, so a text written into the SQL is found whether the
    // quote stands alone or doubled. The parameter must hold it with one quote, as chosen.
    EXPECT_FALSE(c.sql.contains(QStringLiteral("BRIEN")));
    EXPECT_FALSE(c.sql.contains(QStringLiteral("1002")));
    EXPECT_FALSE(c.sql.contains(QString::number(year())));
    EXPECT_TRUE(c.parametros.contains(QStringLiteral("O'BRIEN")));
    // The 30 of course 1002 also meets the course, student and dates, but it is ADMIN's, so the 40
    // remains alone.
    EXPECT_EQ(column(c, QStringLiteral("impo")), (QList<double>{40}));
}

TEST_F(ListingsTest, SummaryGroupsByStudentCourseAndCode)
{
    Filtros f = admin();
    f.detallado = false;
    f.desde = QDate(year(), 1, 1);
    const auto c = fpag_consulta::consultaListado(f, fpag_consulta::ordenNombre(), {});
    // The 105 is 100 + 5, two payments of the same student, course and code. The 70 of last
    // December falls before the from date, and the other five payments are each alone in their
    // group.
    EXPECT_EQ(column(c, QStringLiteral("impo")), (QList<double>{10, 20, 30, 40, 50, 105}));
    db::Snapshot rows = Module1::baseDatos->snapshot(c.sql, c.parametros);
    ASSERT_EQ(rows.fieldCount(), 5);
    EXPECT_EQ(rows.fieldName(0), QStringLiteral("codalu"));
    EXPECT_EQ(rows.fieldName(1), QStringLiteral("nom"));
    EXPECT_EQ(rows.fieldName(2), QStringLiteral("codpag"));
    // Position matters as well as name: the header order of column 3 sorts by sum(importe), so the
    // amount has to stay there.
    EXPECT_EQ(rows.fieldName(3), QStringLiteral("impo"));
}

// Three days hold three payments of three students, so the names show the order and the dates tell
// which payment each row is. Fields are read by position: 0 the date, 1 the course number with its
// name, 3 the student, 5 the payment code.
TEST_F(ListingsTest, DetailedColumnsAndTheNameOrder)
{
    Filtros f = admin();
    f.desde = QDate(year(), 2, 10);
    f.hasta = QDate(year(), 2, 12);
    const auto c = fpag_consulta::consultaListado(f, fpag_consulta::ordenNombre(), {});
    db::Snapshot rows = Module1::baseDatos->snapshot(c.sql, c.parametros);
    ASSERT_EQ(rows.fieldCount(), 7);
    QStringList names;
    QStringList dates;
    for (; !rows.eof(); rows.moveNext()) {
        names << rows.value(3).toString();
        dates << rows.value(0).toString();
        if (rows.value(5).toInt() == 1) {
            EXPECT_EQ(rows.value(1).toString(), QStringLiteral("1001 PEINADO"));
        }
    }
    // Spanish order: Ñ after N, whatever the case.
    EXPECT_EQ(names, (QStringList{QStringLiteral("GARCIA ANA"), QStringLiteral("MUÑOZ MARIA"),
                                  QStringLiteral("PEREZ JOSE LUIS")}));
    // Two digits, padded: a year ending in 5 is written "05".
    const QString yy = QString::number(year() % 100).rightJustified(2, QLatin1Char('0'));
    // The payment of the 12th comes before that of the 11th because MUÑOZ sorts before PEREZ; rows
    // in payment order would fail here.
    EXPECT_EQ(dates, (QStringList{QStringLiteral("10/02/") + yy, QStringLiteral("12/02/") + yy,
                                  QStringLiteral("11/02/") + yy}));
}

struct AttendanceCase
{
    std::string name;
    std::function<void(Filtros &)> set;
    int rows;
    // Attended days among those rows, and also the one total the summary must give. A negative
    // value skips both checks, for the case whose days belong to more than one course.
    double present;
};

// The fixture's days are 2 to 5 March with presences 1, 0, 1, 1. An end on 3 March leaves the
// first two: 2 rows and 1 presence. The last case sets a concept and a user that would empty a
// payments listing, and attendance must not change.
const QList<AttendanceCase> kAttendance = {
    // Sample: three class days of 1001 in 2024; the fixture: four of 1002.
    {"EveryClassDayNoEnrolment", [](Filtros &) {}, 7, -1},
    {"CourseNumber", [](Filtros &f) { f.nroCurso = 1002; }, 4, 3},
    {"CourseCode", [](Filtros &f) { f.codCurso = 102; }, 4, 3},
    {"Student", [](Filtros &f) { f.alumno = 3; }, 4, 3},
    {"Dates", [](Filtros &f) { f.desde = QDate(year(), 1, 1); f.hasta = QDate(year(), 3, 3); }, 2, 1},
    {"ConceptAndUserPlayNoPart",
     [](Filtros &f) { f.nroCurso = 1002; f.concepto = Concepto::Codigo; f.codigoConcepto = 99; f.nivelUsuario = 2;
                      f.usuarioActual = QStringLiteral("NADIE"); }, 4, 3},
};

class Attendance : public ListingsTest, public ::testing::WithParamInterface<AttendanceCase> {};

TEST_P(Attendance, DetailedAndSummary)
{
    Filtros f = admin();
    f.modo = Modo::Asistencia;
    GetParam().set(f);
    const auto detailed = fpag_consulta::consultaListado(f, fpag_consulta::ordenNombre(), {});
    const QList<double> days = column(detailed, QStringLiteral("asiste"));
    EXPECT_EQ(days.size(), GetParam().rows) << detailed.sql.toStdString();
    // Enrolments share the table with the class days under the date 1 January 1900, which would
    // show as 01/01/00; none may be listed.
    db::Snapshot rows = Module1::baseDatos->snapshot(detailed.sql, detailed.parametros);
    for (; !rows.eof(); rows.moveNext())
        EXPECT_FALSE(rows.value(QStringLiteral("Expr1")).toString().startsWith(QStringLiteral("01/01/00")));
    if (GetParam().present >= 0) {
        double sum = 0;
        for (double d : days)
            sum += d;
        EXPECT_DOUBLE_EQ(sum, GetParam().present);
        f.detallado = false;
        const auto summary = fpag_consulta::consultaListado(f, fpag_consulta::ordenNombre(), {});
        EXPECT_EQ(column(summary, QStringLiteral("sumasist")), (QList<double>{GetParam().present}));
    }
}

INSTANTIATE_TEST_SUITE_P(Filters, Attendance, ::testing::ValuesIn(kAttendance), ParamName{});

TEST_F(ListingsTest, EveryHeaderOrderRuns)
{
    // The debts queries read temp.deudas, and no debts are computed in this test; after this call
    // the table is there and empty.
    fpag_deudas::vacia(*Module1::baseDatos);
    for (Modo m : {Modo::Cobranzas, Modo::Asistencia, Modo::Deudas}) {
        for (bool detailed : {true, false}) {
            // Twelve goes one past the widest listing, the eleven columns of the debts.
            for (int col = 0; col < 12; ++col) {
                Filtros f = admin();
                f.modo = m;
                f.detallado = detailed;
                const std::optional<QString> orden = fpag_consulta::ordenPorColumna(m, detailed, col);
                // No value means the header gives no order. An empty text is another answer, a
                // listing without an order clause, and it is run.
                if (!orden)
                    continue;
                // The debts take their order in the third argument, the other modes in the second.
                const auto c = m == Modo::Deudas ? fpag_consulta::consultaListado(f, {}, *orden)
                                                 : fpag_consulta::consultaListado(f, *orden, {});
                SCOPED_TRACE(c.sql.toStdString());
                EXPECT_NO_THROW(count(c));
            }
        }
    }
}

TEST(ListingOrders, ByHeader)
{
    using fpag_consulta::ordenPorColumna;
    EXPECT_EQ(ordenPorColumna(Modo::Cobranzas, true, 4), QString());          // the description: no order
    EXPECT_EQ(ordenPorColumna(Modo::Cobranzas, true, 5), QStringLiteral(" order by codpag"));
    EXPECT_EQ(ordenPorColumna(Modo::Cobranzas, false, 3), QStringLiteral(" order by sum(importe)"));
    EXPECT_EQ(ordenPorColumna(Modo::Asistencia, false, 3), QStringLiteral(" order by basasi.nrocur"));
    EXPECT_EQ(ordenPorColumna(Modo::Deudas, true, 8), QStringLiteral(" order by DEUDAS_TOTAL"));
    EXPECT_EQ(ordenPorColumna(Modo::Deudas, false, 9), std::nullopt);
    EXPECT_EQ(ordenPorColumna(Modo::Deudas, false, 10), std::nullopt);
    EXPECT_EQ(ordenPorColumna(Modo::Cobranzas, false, 5), std::nullopt);
}

TEST_F(ListingsTest, DebtsListingReadsTheWorkTableWithTheName)
{
    fpag_deudas::vacia(*Module1::baseDatos);
    Module1::baseDatos->execute(QStringLiteral("insert into temp.deudas (DEUDAS_NROCUR, DEUDAS_CODALU, DEUDAS_TOTAL) values (1001, 1, 5)"));
    // Inserted after 1001, so finding 1000 first shows that the initial order acts. Student 77 has
    // no name to find, and the row must still be listed, with the name empty.
    Module1::baseDatos->execute(QStringLiteral("insert into temp.deudas (DEUDAS_NROCUR, DEUDAS_CODALU, DEUDAS_TOTAL) values (1000, 77, 9)"));
    Filtros f = admin();
    f.modo = Modo::Deudas;
    f.nroCurso = 1002;   // the filters act when the table is computed
    const auto c = fpag_consulta::consultaListado(f, fpag_consulta::ordenNombre(), fpag_consulta::ordenDeudasInicial());
    db::Snapshot rows = Module1::baseDatos->snapshot(c.sql, c.parametros);
    ASSERT_EQ(rows.fieldCount(), 11);
    ASSERT_FALSE(rows.eof());
    EXPECT_EQ(rows.value(0).toInt(), 1000);
    EXPECT_TRUE(rows.value(10).isNull() || rows.value(10).toString().isEmpty());
    rows.moveNext();
    EXPECT_EQ(rows.value(10).toString(), QStringLiteral("GARCIA ANA"));
}

TEST_F(ListingsTest, FilterListQueries)
{
    auto texts = [](const fpag_consulta::Consulta &c, int col) {
        QStringList out;
        db::Snapshot rows = Module1::baseDatos->snapshot(c.sql, c.parametros);
        for (; !rows.eof(); rows.moveNext())
            out << rows.value(col).toString();
        return out;
    };
    // The order is not by number: 1003, MAQUILLAJE SOCIAL, comes before 1001, PEINADO.
    EXPECT_EQ(texts(fpag_consulta::consultaNumerosCurso(0), 0),
              (QStringList{QStringLiteral("1002"), QStringLiteral("1003"), QStringLiteral("1001")}));
    EXPECT_EQ(texts(fpag_consulta::consultaNumerosCurso(102), 0), QStringList{QStringLiteral("1002")});
    EXPECT_EQ(texts(fpag_consulta::consultaAlumnos(0, 0), 1),
              (QStringList{QStringLiteral("GARCIA"), QStringLiteral("MUÑOZ"), QStringLiteral("PEREZ")}));
    EXPECT_EQ(texts(fpag_consulta::consultaAlumnos(1001, 0), 0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(texts(fpag_consulta::consultaAlumnos(0, 101), 0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // Both filters must hold at once: instance 1002 belongs to code 102, so with code 101 nobody
    // is left.
    EXPECT_EQ(texts(fpag_consulta::consultaAlumnos(1002, 101), 0), QStringList{});
    const QStringList users = texts(fpag_consulta::consultaUsuarios(), 0);
    EXPECT_TRUE(users.contains(QStringLiteral("ADMIN")));
    EXPECT_TRUE(users.contains(QStringLiteral("O'BRIEN")));
    for (const QString &u : users) {
        EXPECT_FALSE(u.startsWith(QStringLiteral("ZUL0")));
        EXPECT_NE(u, QStringLiteral("QX"));
    }
    const auto search = fpag_consulta::busquedaAlumnos(1001);
    EXPECT_EQ(search.parametros.first().toLongLong(), 1001);
    QStringList found = texts(search, 0);
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST(ListEntries, NumbersAndTexts)
{
    EXPECT_EQ(fpag_consulta::entradaCodigo(12, QStringLiteral(" PEINADO  ")), QStringLiteral("012-PEINADO"));
    EXPECT_EQ(fpag_consulta::entradaNumero(345, QStringLiteral("PEINADO")), QStringLiteral("00345-PEINADO"));
    EXPECT_EQ(fpag_consulta::entradaAlumno(123, QStringLiteral("PEREZ"), QStringLiteral("ANA")),
              QStringLiteral("000123-PEREZ ANA"));
    // Long codes, empty names and texts that look like placeholders are put
    // in as they stand.
    const struct { long codigo; const char *apellido; const char *nombres; const char *entrada; } alumnos[] = {
        {1234567, "MUÑOZ", "EVA", "1234567-MUÑOZ EVA"},
        {0, "", "", "000000- "},
        {42, "%2 %3", "%1", "000042-%2 %3 %1"},
        {-5, "X", "Y", "-00005-X Y"},
    };
    // Filling the pieces in one after another would replace the "%2" inside a surname again. The
    // number takes at least six places, sign included: -5 gives "-00005", while 1234567 stays
    // whole.
    for (const auto &a : alumnos)
        EXPECT_EQ(fpag_consulta::entradaAlumno(a.codigo, QString::fromUtf8(a.apellido), QString::fromUtf8(a.nombres)),
                  QString::fromUtf8(a.entrada));
    // The code is read back just where the concept is Codigo. Position 1 stands for code 99 and
    // position 12 for code 73, so the filter list and this mapping have to change together.
    int code = 0;
    EXPECT_EQ(fpag_consulta::conceptoDePosicion(0, &code), Concepto::Todos);
    EXPECT_EQ(fpag_consulta::conceptoDePosicion(1, &code), Concepto::Codigo);
    EXPECT_EQ(code, 99);
    EXPECT_EQ(fpag_consulta::conceptoDePosicion(12, &code), Concepto::Codigo);
    EXPECT_EQ(code, 73);
    EXPECT_EQ(fpag_consulta::conceptoDePosicion(13, &code), Concepto::Talleres);
    EXPECT_EQ(fpag_consulta::conceptoDePosicion(14, &code), Concepto::Atelieres);
    EXPECT_EQ(fpag_consulta::conceptoDePosicion(15, &code), Concepto::Cuotas);
}
