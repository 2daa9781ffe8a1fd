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

const char *const kJoin = "ba.codalu = ma.codalu and ba.feccla = '1900-01-01 00:00:00' and ba.nrocur = bc.nrocur";
const char *const kGroup = " group by ma.codalu, ma.apellido, ma.nombres, ma.obs1, ma.telefono, "
                           "ma.fechanacimiento, ma.estado, ma.email";

QString join()
{
    return QLatin1String(kJoin);
}

struct TextCase
{
    std::string name;
    std::function<void(Filtros &)> set;
    QString from;            // what follows "from maealu ma"
    QVariantList params;
};

const TextCase kTextCases[] = {
    {"NoFilter", [](Filtros &) {}, QString(), {}},
    {"CourseCodeAloneHasNoGrouping", [](Filtros &f) { f.codigo = 12; },
     QStringLiteral(", basasi ba, bascur bc where (bc.codcur = ?) and ") + join(), {12}},
    {"ExtraCourseCodesGoInTheSameParenthesis",
     [](Filtros &f) {
         f.codigo = 12;
         f.codigosExtra = {34, 5};
     },
     QStringLiteral(", basasi ba, bascur bc where (bc.codcur = ? or bc.codcur = ? or bc.codcur = ?) and ") + join(),
     {12, 34, 5}},
    {"CourseNumberAloneCarriesTheJoin", [](Filtros &f) { f.nrocur = 123; },
     QStringLiteral(", basasi ba, bascur bc where ba.nrocur = ? and ") + join(), {qint64(123)}},
    {"CourseNumberWithACourseCodeLeavesTheJoinToIt",
     [](Filtros &f) {
         f.codigo = 12;
         f.nrocur = 123;
     },
     QStringLiteral(", basasi ba, bascur bc where (bc.codcur = ?) and ") + join() + QStringLiteral(" and ba.nrocur = ?"),
     {12, qint64(123)}},
    {"SituationGroups", [](Filtros &f) { f.situacion = Situacion::Abandono; },
     QStringLiteral(", basasi ba, bascur bc where ba.asiste = 1 and ") + join() + QLatin1String(kGroup), {}},
    {"AStartDateWithAllSituationsGroups", [](Filtros &f) { f.iniDesde = QStringLiteral("240101"); },
     QStringLiteral(", basasi ba, bascur bc where substr(ba.ini, 1, 6) >= ? and ") + join() + QLatin1String(kGroup),
     {QStringLiteral("240101")}},
    {"TeacherAloneJoinsFirst", [](Filtros &f) { f.profesor = 2; },
     QStringLiteral(", basasi ba, bascur bc where ") + join() + QStringLiteral(" and bc.codpro = ?"), {2}},
    {"ValuesAreBoundInTheOrderOfThePieces",
     [](Filtros &f) {
         f.estado = QLatin1Char('A');
         f.sexo = QLatin1Char('F');
         f.localidad = QStringLiteral("SAN \"JOSE\"");
         f.barrio = QStringLiteral("NORTE");
         f.codest[5] = QStringLiteral("07");
         f.cumpleDesde = QStringLiteral("0815");
         f.cumpleHasta = QStringLiteral("0820");
     },
     QStringLiteral(" where ma.estado = ? and ma.sexo = ? and ma.localidad = ? and ma.barriop = ? and "
                    "ma.codest6 = ? and substr(ma.fechanacimiento, 6, 2) || substr(ma.fechanacimiento, 9, 2) >= ? "
                    "and substr(ma.fechanacimiento, 6, 2) || substr(ma.fechanacimiento, 9, 2) <= ?"),
     {QStringLiteral("A"), QStringLiteral("F"), QStringLiteral("SAN \"JOSE\""), QStringLiteral("NORTE"),
      QStringLiteral("07"), QStringLiteral("0815"), QStringLiteral("0820")}},
};

class QueryText : public ::testing::TestWithParam<TextCase> {};

} // namespace

TEST_P(QueryText, BuildsTheTablesConditionsAndGroupingWithBoundValues)
{
    Filtros f;
    GetParam().set(f);
    const auto c = flistalum_consulta::consultaAlumnos(f);
    EXPECT_EQ(c.desde, GetParam().from);
    EXPECT_EQ(c.sql, QStringLiteral("select ma.codalu, ma.apellido, ma.nombres, ma.obs1, ma.telefono, "
                                    "ma.fechanacimiento, ma.estado, ma.email from maealu ma")
                         + GetParam().from);
    EXPECT_EQ(c.parametros, GetParam().params);
}

INSTANTIATE_TEST_SUITE_P(Pieces, QueryText, ::testing::ValuesIn(kTextCases), ParamName{});

namespace {

struct RowsCase
{
    std::string name;
    std::function<void(Filtros &)> set;
    QList<int> codes;   // sorted
};

const RowsCase kRowsCases[] = {
    {"EveryStudentOnce", [](Filtros &) {}, {10, 20, 30, 40}},
    {"ACourseCodeListsAStudentOncePerEnrolment", [](Filtros &f) { f.codigo = 101; }, {10, 10, 20}},
    {"ASituationListsEachStudentOnce",
     [](Filtros &f) {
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
         f.codigo = 101;
         f.codigosExtra = {102};
     },
     {10, 10, 20, 30}},
    {"ACourseNumber", [](Filtros &f) { f.nrocur = 1001; }, {10, 20}},
    {"ATeacherThroughTheEnrolments", [](Filtros &f) { f.profesor = 1; }, {10, 10, 20}},
    {"ATeacherWithASituation",
     [](Filtros &f) {
         f.profesor = 1;
         f.situacion = Situacion::Finalizo;
     },
     {10}},
    {"ABirthdayRange",
     [](Filtros &f) {
         f.cumpleDesde = QStringLiteral("0815");
         f.cumpleHasta = QStringLiteral("0820");
     },
     {10}},
    {"ABirthdayRangeAcrossTheYearEndListsNobody",
     [](Filtros &f) {
         f.cumpleDesde = QStringLiteral("1201");
         f.cumpleHasta = QStringLiteral("0131");
     },
     {}},
    {"AStartRangeAcross2000ListsNobody",
     [](Filtros &f) {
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

class QueryRows : public ListsTest, public ::testing::WithParamInterface<RowsCase> {};

} // namespace

TEST_P(QueryRows, ListsTheStudentsTheFiltersMean)
{
    Filtros f;
    GetParam().set(f);
    const auto c = flistalum_consulta::consultaAlumnos(f);
    QList<int> got = codes(c.sql, c.parametros);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, GetParam().codes);
}

INSTANTIATE_TEST_SUITE_P(Fixture, QueryRows, ::testing::ValuesIn(kRowsCases), ParamName{});

TEST(StudentQueryOrder, HeaderClausesAddTheSecondKeyWithoutDirection)
{
    EXPECT_EQ(flistalum_consulta::ordenPorColumna(0, false), QStringLiteral(" order by ma.codalu asc"));
    EXPECT_EQ(flistalum_consulta::ordenPorColumna(1, true), QStringLiteral(" order by ma.apellido desc, ma.nombres"));
    EXPECT_EQ(flistalum_consulta::ordenPorColumna(6, false), QStringLiteral(" order by ma.estado asc, ma.apellido"));
    EXPECT_EQ(flistalum_consulta::ordenPorColumna(8, false), QString());
}

TEST(StudentQueryDates, BoxesReadDayFirstAndKeepTheirDigits)
{
    EXPECT_EQ(flistalum_consulta::leeCumple(QStringLiteral("15/08"), 2025), QStringLiteral("0815"));
    EXPECT_EQ(flistalum_consulta::leeCumple(QStringLiteral("29/02"), 2024), QStringLiteral("0229"));
    EXPECT_EQ(flistalum_consulta::leeCumple(QStringLiteral("29/02"), 2025), std::nullopt);
    EXPECT_EQ(flistalum_consulta::leeCumple(QStringLiteral("15/__"), 2025), std::nullopt);
    EXPECT_EQ(flistalum_consulta::leeCumple(QStringLiteral("__/__"), 2025), std::nullopt);
    EXPECT_EQ(flistalum_consulta::leeFechaCorta(QStringLiteral("31/12/05")), QStringLiteral("051231"));
    EXPECT_EQ(flistalum_consulta::leeFechaCorta(QStringLiteral("01/01/99")), QStringLiteral("990101"));
    EXPECT_EQ(flistalum_consulta::leeFechaCorta(QStringLiteral("29/02/01")), std::nullopt);
    EXPECT_EQ(flistalum_consulta::leeFechaCorta(QStringLiteral("15/__/__")), std::nullopt);
}
