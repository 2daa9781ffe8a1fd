// The student query as a pure function of the filters: its text and values,
// and what it lists on the fixture.
#include "lists_test.h"

#include "lists/flistalum_consulta.h"
#include "support/param_name.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace lists_test;
using flistalum_consulta::Filtros;
using flistalum_consulta::Situacion;

namespace {

// The tables and join of the queries that list one row per enrolment. The fixed feccla keeps
// enrolment rows and leaves out the class rows stored in the same table. The joins drop enrolments
// whose student or course instance does not exist, such as (1002,99) and (1005,30).
const char *const kInscripciones = " from bascur bc cross join basasi ba cross join maealu ma "
                                   "where ba.feccla = '1900-01-01 00:00:00' and ba.nrocur = bc.nrocur "
                                   "and ba.codalu = ma.codalu";
// Such a list runs by course instance, then by student, so a student's rows need not be adjacent.
const char *const kPorInscripcion = " order by ba.nrocur, ba.codalu";

// The text after the column list when a filter lists each enrolment. The where is already open, so
// condiciones has to start with " and".
QString inscripciones(const char *condiciones)
{
    return QLatin1String(kInscripciones) + QLatin1String(condiciones);
}

// The text when each student must come once: the enrolments move into a subquery, so several
// matching ones still give a single row. The closing parenthesis is added here, so condiciones
// holds only the conditions inside it.
QString alumnosInscriptos(const char *condiciones)
{
    return QStringLiteral(" from maealu ma where ma.codalu in (select ba.codalu from basasi ba cross join bascur bc "
                          "where ba.feccla = '1900-01-01 00:00:00' and ba.nrocur = bc.nrocur")
           + QLatin1String(condiciones) + QLatin1Char(')');
}

// One setting of the filters and the exact text and values expected from it. set changes a default
// Filtros, so whatever it leaves alone counts as not filtered.
struct TextCase
{
    std::string name;
    std::function<void(Filtros &)> set;
    QString from;            // what follows the column list
    QString order;           // the list's own order
    QVariantList params;
};

// The comparison is on exact text: blanks, table order and parentheses count. The cases go from no
// filter, through each kind of listing, to the order in which the pieces are joined.
const TextCase kTextCases[] = {
    {"NoFilter", [](Filtros &) {}, QStringLiteral(" from maealu ma"), QString(), {}},
    {"CourseCodeAloneListsEachEnrolment", [](Filtros &f) { f.codigo = 12; },
     inscripciones(" and (bc.codcur = ?)"), QLatin1String(kPorInscripcion), {12}},
    {"ExtraCourseCodesGoInTheSameParenthesis",
     [](Filtros &f) {
         // The main code is bound first and the extras follow in the order given, not sorted: 12,
         // then 34 and 5. The parenthesis keeps the "or" terms together, because "and" binds
         // tighter and would otherwise apply the join to one of them only.
         f.codigo = 12;
         f.codigosExtra = {34, 5};
     },
     inscripciones(" and (bc.codcur = ? or bc.codcur = ? or bc.codcur = ?)"), QLatin1String(kPorInscripcion),
     {12, 34, 5}},
    {"CourseNumberAlone", [](Filtros &f) { f.nrocur = 123; }, inscripciones(" and ba.nrocur = ?"),
     QLatin1String(kPorInscripcion), {qint64(123)}},
    {"CourseNumberAfterACourseCode",
     [](Filtros &f) {
         f.codigo = 12;
         f.nrocur = 123;
     },
     inscripciones(" and (bc.codcur = ?) and ba.nrocur = ?"), QLatin1String(kPorInscripcion), {12, qint64(123)}},
    {"SituationListsEachStudentOnce", [](Filtros &f) { f.situacion = Situacion::Abandono; },
     alumnosInscriptos(" and ba.asiste = 1"), QStringLiteral(" order by ma.codalu"), {}},
    {"AStartDateWithAllSituationsListsEachStudentOnce", [](Filtros &f) { f.iniDesde = QStringLiteral("240101"); },
     alumnosInscriptos(" and substr(ba.ini, 1, 6) >= ?"), QStringLiteral(" order by ma.codalu"),
     {QStringLiteral("240101")}},
    {"TeacherAlone", [](Filtros &f) { f.profesor = 2; }, inscripciones(" and bc.codpro = ?"),
     QLatin1String(kPorInscripcion), {2}},
    {"ValuesAreBoundInTheOrderOfThePieces",
     [](Filtros &f) {
         // The single letters of state and sex are expected among the values as strings, "A" and
         // "F".
         f.estado = QLatin1Char('A');
         f.sexo = QLatin1Char('F');
         f.localidad = QStringLiteral("SAN \"JOSE\"");
         f.barrio = QStringLiteral("NORTE");
         // The array counts from 0 and the columns from 1, so index 5 filters codest6.
         f.codest[5] = QStringLiteral("07");
         // Birthdays are compared as month and day text. Characters 6-7 and 9-10 of 1990-08-15
         // give "0815", so text order is calendar order within a year.
         f.cumpleDesde = QStringLiteral("0815");
         f.cumpleHasta = QStringLiteral("0820");
     },
     QStringLiteral(" from maealu ma where ma.estado = ? and ma.sexo = ? and ma.localidad = ? and ma.barriop = ? and "
                    "ma.codest6 = ? and substr(ma.fechanacimiento, 6, 2) || substr(ma.fechanacimiento, 9, 2) >= ? "
                    "and substr(ma.fechanacimiento, 6, 2) || substr(ma.fechanacimiento, 9, 2) <= ?"),
     QString(),
     {QStringLiteral("A"), QStringLiteral("F"), QStringLiteral("SAN \"JOSE\""), QStringLiteral("NORTE"),
      QStringLiteral("07"), QStringLiteral("0815"), QStringLiteral("0820")}},
    {"StudentConditionsComeBeforeTheEnrolmentOnes",
     [](Filtros &f) {
         // The filters are set in the reverse of the expected order, to show that the builder
         // decides it: sex is bound before the teacher. With a teacher inside the subquery bascur
         // comes before basasi, unlike in alumnosInscriptos, so this text is written out in full.
         f.profesor = 2;
         f.situacion = Situacion::Cursando;
         f.sexo = QLatin1Char('F');
     },
     QStringLiteral(" from maealu ma where ma.sexo = ? and ma.codalu in (select ba.codalu from bascur bc cross join "
                    "basasi ba where ba.feccla = '1900-01-01 00:00:00' and ba.nrocur = bc.nrocur and ba.asiste = 0 "
                    "and bc.codpro = ?)"),
     QStringLiteral(" order by ma.codalu"), {QStringLiteral("F"), 2}},
};

// Only text and values are compared, so these cases need no database and do not derive from
// ListsTest.
class QueryText : public ::testing::TestWithParam<TextCase> {};

} // namespace

TEST_P(QueryText, BuildsTheTablesConditionsAndOrderWithBoundValues)
{
    Filtros f;
    GetParam().set(f);
    const auto c = flistalum_consulta::consultaAlumnos(f);
    EXPECT_EQ(c.desde, GetParam().from);
    EXPECT_EQ(c.orden, GetParam().order);
    // sql must be exactly the column list, then desde, then orden. The column positions matter
    // elsewhere: header clicks are tested by index, and rowsOf in the export tests reads these
    // eight columns by number.
    EXPECT_EQ(c.sql, QStringLiteral("select ma.codalu, ma.apellido, ma.nombres, ma.obs1, ma.telefono, "
                                    "ma.fechanacimiento, ma.estado, ma.email")
                         + GetParam().from + GetParam().order);
    EXPECT_EQ(c.parametros, GetParam().params);
}

INSTANTIATE_TEST_SUITE_P(Pieces, QueryText, ::testing::ValuesIn(kTextCases), ParamName{});

namespace {

// The same kind of setting, judged by the rows it gives. Repeated codes are kept, since whether a
// student comes once or once per enrolment is part of the answer.
struct RowsCase
{
    std::string name;
    std::function<void(Filtros &)> set;
    QList<int> codes;   // sorted
};

// Course 101 has instances 1001 and 1004. Student 10 is in both and 20 in the first, hence 10, 10,
// 20; counting the class row of 1001 would give a third 10.
const RowsCase kRowsCases[] = {
    {"EveryStudentOnce", [](Filtros &) {}, {10, 20, 30, 40}},
    {"ACourseCodeListsAStudentOncePerEnrolment", [](Filtros &f) { f.codigo = 101; }, {10, 10, 20}},
    {"ASituationListsEachStudentOnce",
     [](Filtros &f) {
         // Student 10 abandoned 1004 and 20 abandoned 1001. Student 10 also matches the next case,
         // because 1001 is still being studied: the situation belongs to the enrolment, not to the
         // student.
         f.codigo = 101;
         f.situacion = Situacion::Abandono;
     },
     {10, 20}},
    {"StudyingInTheCourse",
     [](Filtros &f) {
         f.codigo = 101;
         f.situacion = Situacion::Cursando;
     },
     {10}},
    {"ExtraCourseCodes",
     [](Filtros &f) {
         // Course 102 adds student 30 through 1002. The enrolment of student 99 there adds
         // nothing, as no such student exists.
         f.codigo = 101;
         f.codigosExtra = {102};
     },
     {10, 10, 20, 30}},
    {"ACourseNumber", [](Filtros &f) { f.nrocur = 1001; }, {10, 20}},
    {"ATeacherThroughTheEnrolments", [](Filtros &f) { f.profesor = 1; }, {10, 10, 20}},
    {"ATeacherWithASituation",
     [](Filtros &f) {
         // Both conditions must hold for the same enrolment. Teacher 1 has 1001 and 1003, and only
         // (1003,10) is finished.
         f.profesor = 1;
         f.situacion = Situacion::Finalizo;
     },
     {10}},
    {"ABirthdayRange",
     [](Filtros &f) {
         // Both ends are included: student 10, born on 15/08, sits exactly on the lower one.
         // Student 40 has no birth date and matches no range.
         f.cumpleDesde = QStringLiteral("0815");
         f.cumpleHasta = QStringLiteral("0820");
     },
     {10}},
    {"ABirthdayRangeAcrossTheYearEndListsNobody",
     [](Filtros &f) {
         // No text is both at least "1201" and at most "0131", so the range does not wrap round
         // the year, although 20/12 and 10/01 lie between those days.
         f.cumpleDesde = QStringLiteral("1201");
         f.cumpleHasta = QStringLiteral("0131");
     },
     {}},
    {"AStartRangeAcross2000ListsNobody",
     [](Filtros &f) {
         // Dates are compared as yymmdd text, so 99 sorts after 05. The start 990315 passes the
         // lower end but not the upper one.
         f.iniDesde = QStringLiteral("990101");
         f.iniHasta = QStringLiteral("051231");
     },
     {}},
    {"AStartFromListsEachStudentOnce", [](Filtros &f) { f.iniDesde = QStringLiteral("240101"); }, {10, 20, 30}},
    {"AnEndRange",
     [](Filtros &f) {
         f.finDesde = QStringLiteral("230101");
         f.finHasta = QStringLiteral("231231");
     },
     {10}},
    {"ALocalityWithDoubleQuotes", [](Filtros &f) { f.localidad = QStringLiteral("SAN \"JOSE\""); }, {20}},
    {"SexAndState",
     [](Filtros &f) {
         f.sexo = QLatin1Char('F');
         f.estado = QLatin1Char('A');
     },
     {10, 30}},
    {"AStatisticalCode", [](Filtros &f) { f.codest[0] = QStringLiteral("01"); }, {10}},
};

// ListsTest is already a test class, so the parameter comes through WithParamInterface instead of
// TestWithParam.
class QueryRows : public ListsTest, public ::testing::WithParamInterface<RowsCase> {};

} // namespace

TEST_P(QueryRows, ListsTheStudentsTheFiltersMean)
{
    Filtros f;
    GetParam().set(f);
    const auto c = flistalum_consulta::consultaAlumnos(f);
    QList<int> got = codes(c.sql, c.parametros);
    // Enrolment lists come by course instance: course 101 gives 10, 20, 10. Sorting lets one
    // expected list serve every case; the order itself is tested separately.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, GetParam().codes);
}

INSTANTIATE_TEST_SUITE_P(Fixture, QueryRows, ::testing::ValuesIn(kRowsCases), ParamName{});

// The index is the position in the select list. The second key has no direction of its own, so it
// stays ascending even under a descending first key. Index 8 is past the last column and gives no
// clause.
TEST(StudentQueryOrder, HeaderClausesAddTheSecondKeyWithoutDirection)
{
    EXPECT_EQ(flistalum_consulta::ordenPorColumna(0, false), QStringLiteral(" order by ma.codalu asc"));
    EXPECT_EQ(flistalum_consulta::ordenPorColumna(1, true), QStringLiteral(" order by ma.apellido desc, ma.nombres"));
    EXPECT_EQ(flistalum_consulta::ordenPorColumna(6, false), QStringLiteral(" order by ma.estado asc, ma.apellido"));
    EXPECT_EQ(flistalum_consulta::ordenPorColumna(8, false), QString());
}

TEST(StudentQueryOrder, AHeaderOrderFollowsTheListsQueryAndKeepsItsOwnOrderForEqualRows)
{
    Filtros alumnos;
    alumnos.estado = QLatin1Char('A');
    const auto a = flistalum_consulta::consultaAlumnos(alumnos);
    // The students alone: the list's query with the clause, as it reads.
    EXPECT_EQ(flistalum_consulta::ordenada(a, 1, true), a.sql + QStringLiteral(" order by ma.apellido desc, ma.nombres"));
    Filtros situacion;
    situacion.situacion = Situacion::Finalizo;
    // This query already ends in an order of its own, so the clause cannot simply be appended to
    // sql. The text is rebuilt from desde, and ma.codalu becomes the last key, which settles ties.
    const auto s = flistalum_consulta::consultaAlumnos(situacion);
    EXPECT_EQ(flistalum_consulta::ordenada(s, 6, false),
              QStringLiteral("select ma.codalu, ma.apellido, ma.nombres, ma.obs1, ma.telefono, ma.fechanacimiento, "
                             "ma.estado, ma.email")
                  + s.desde + QStringLiteral(" order by ma.estado asc, ma.apellido, ma.codalu"));
    Filtros curso;
    curso.codigo = 101;
    const auto c = flistalum_consulta::consultaAlumnos(curso);
    EXPECT_TRUE(flistalum_consulta::ordenada(c, 0, false).endsWith(
        QStringLiteral(" order by ma.codalu asc, ba.nrocur, ba.codalu")));
    // For an unknown column the whole query comes back empty, not the list in its usual order.
    EXPECT_EQ(flistalum_consulta::ordenada(c, 8, false), QString());
}

// The result is month first, or year first, so that it compares as text: 31/12/05 becomes 051231.
// A box with unfilled places gives no value, and so does 29/02/01, because 2001 is not a leap
// year.
TEST(StudentQueryDates, BoxesReadDayFirstAndKeepTheirDigits)
{
    EXPECT_EQ(flistalum_consulta::leeCumple(QStringLiteral("15/08")), QStringLiteral("0815"));
    EXPECT_EQ(flistalum_consulta::leeCumple(QStringLiteral("15/__")), std::nullopt);
    EXPECT_EQ(flistalum_consulta::leeCumple(QStringLiteral("__/__")), std::nullopt);
    EXPECT_EQ(flistalum_consulta::leeFechaCorta(QStringLiteral("31/12/05")), QStringLiteral("051231"));
    EXPECT_EQ(flistalum_consulta::leeFechaCorta(QStringLiteral("01/01/99")), QStringLiteral("990101"));
    EXPECT_EQ(flistalum_consulta::leeFechaCorta(QStringLiteral("29/02/01")), std::nullopt);
    EXPECT_EQ(flistalum_consulta::leeFechaCorta(QStringLiteral("15/__/__")), std::nullopt);
}

// A birthday is a day and a month, read the same whatever the year: the
// days of February are those of a leap year.
TEST(StudentQueryDates, ABirthdayIsADayOfAnyYear)
{
    // Each accepted day stands next to its limit: 29/02 passes and 30/02 does not. Day 00 and
    // month 13 are refused as well.
    const struct { const char *texto; std::optional<QString> mmdd; } casos[] = {
        {"28/02", QStringLiteral("0228")}, {"29/02", QStringLiteral("0229")}, {"01/03", QStringLiteral("0301")},
        {"31/12", QStringLiteral("1231")}, {"30/02", std::nullopt},           {"31/04", std::nullopt},
        {"00/01", std::nullopt},           {"01/13", std::nullopt},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(flistalum_consulta::leeCumple(QString::fromLatin1(c.texto)), c.mmdd);
    }
}
