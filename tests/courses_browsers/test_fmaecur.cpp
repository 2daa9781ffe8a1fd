// The course-master browser: positioning on the handed-over course code, the
// detail's texts, the header re-sort.
#include "browsers_test.h"

#include "support/param_name.h"

using namespace browsers_test;

namespace {

// Works on the master browser as `FcursosTest` does on the instances: `open` must come before
// `box`, which reads through `w`.
class FmaecurTest : public BrowsersTest
{
protected:
    fmaecur *open(const QString &seleccion = QString()) { return w = openBrowser<fmaecur>(seleccion); }
    QString box(int i) const { return w->text1[i]->text(); }

    fmaecur *w = nullptr;
};

} // namespace

// Every course of the catalogue appears once, with or without instances. The descriptions give 12,
// 200, 102, 103, 101, 201, and the tests that click by row count on it: row 3 is 103.
TEST_F(FmaecurTest, ListsEveryMasterCourseByDescription)
{
    open();
    EXPECT_EQ(listed(w->DBGrid1), (QList<int>{12, 200, 102, 103, 101, 201}));
    EXPECT_EQ(w->windowTitle(), res(280) + QStringLiteral(" - CENTRO"));
    EXPECT_EQ(w->DBGrid1->columnCaption(1), QString(9, QLatin1Char(' ')) + res(282));
    EXPECT_EQ(w->DBGrid1->columnCaption(3), res(290));
}

// The quota is shown with the decimals it has, 1500,5, unlike the instance browser, which writes
// money with two. The extended description is its three parts joined with nothing between them:
// "PRIMERA ", an empty part and "TERCERA" give "PRIMERA TERCERA".
TEST_F(FmaecurTest, OpensOnTheHandedOverCodeWithItsDetailAndClearsTheSelection)
{
    open(QStringLiteral("12"));
    EXPECT_EQ(currentKey(w->DBGrid1), 12);
    EXPECT_TRUE(Module1::seleccion.isEmpty());
    // The grid shows the letters; the detail their texts.
    EXPECT_EQ(w->DBGrid1->text(w->DBGrid1->currentRow(), 2), QStringLiteral("I"));
    EXPECT_EQ(w->DBGrid1->text(w->DBGrid1->currentRow(), 3), QStringLiteral("P"));

    EXPECT_EQ(box(0), QStringLiteral("12"));
    EXPECT_EQ(box(10), QStringLiteral("Inactivo"));
    EXPECT_EQ(box(7), QString());   // no type
    EXPECT_EQ(box(1), QStringLiteral("ATELIER DE UÑAS"));
    EXPECT_EQ(box(2), QStringLiteral("PRIMERA TERCERA"));
    EXPECT_EQ(box(6), QStringLiteral("10"));
    EXPECT_EQ(box(8), QStringLiteral("1"));
    EXPECT_EQ(box(12), QStringLiteral("3"));
    EXPECT_EQ(box(16), QStringLiteral("30"));
    EXPECT_EQ(box(5), QStringLiteral("SOLO TARDE"));
    EXPECT_EQ(box(11), QStringLiteral("Perfeccionamiento"));
    EXPECT_EQ(box(18), QStringLiteral("5"));
    EXPECT_EQ(box(3), QStringLiteral("1500,5"));
    EXPECT_EQ(box(4), QStringLiteral("Diploma"));
}

namespace {

// `codcur` is handed over as the selection and is also the key the grid must reach before the box
// is compared.
struct MaecurDetailCase
{
    const char *name;
    int codcur;
    int box;
    QString expected;
};

class FmaecurDetail : public FmaecurTest, public ::testing::WithParamInterface<MaecurDetailCase> {};

const MaecurDetailCase kMaecurDetailCases[] = {
    {"state_active", 200, 10, QStringLiteral("Activo")},
    {"level_basic", 200, 11, QStringLiteral("Básico")},
    {"level_I", 201, 11, QStringLiteral("Incorp. Permanente")},
    {"type_S", 200, 7, QStringLiteral("Incorporación Permanente")},
    {"type_N", 101, 7, QStringLiteral("Peíodo determinado")},
    {"type_outside_the_list", 201, 7, QString()},
    {"hands_certificate", 200, 4, QStringLiteral("Certificado")},
    {"hands_card", 201, 4, QStringLiteral("Carnet")},
    {"whole_quota_plain", 200, 3, QStringLiteral("1500")},
    {"empty_extended_description", 200, 2, QString()},
};

} // namespace

// Course 12 is row 0, so the click goes to row 1, course 200. The code that was made pending just
// before decides where the grid ends, so the case for 101 leaves the clicked row and goes to
// PEINADO.
TEST_P(FmaecurDetail, ShowsTheTextsOfTheStoredLetters)
{
    const MaecurDetailCase &c = GetParam();
    open(QStringLiteral("12"));
    Module1::seleccion = QString::number(c.codcur);
    clickCell(w->DBGrid1, w->DBGrid1->currentRow() == 0 ? 1 : 0, 1);
    ASSERT_EQ(currentKey(w->DBGrid1), c.codcur);
    EXPECT_EQ(box(c.box), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FmaecurDetail, ::testing::ValuesIn(kMaecurDetailCases), ParamName{});

// The main window hands over course numbers when it is activated again: one
// above the range of a course code stays pending, and the grid goes where the
// user clicked.
TEST_F(FmaecurTest, ACourseNumberAboveACodesRangeStaysPending)
{
    open(QStringLiteral("12"));
    // 40123 is more than 32767, the most a 16-bit code can hold, so it is not read at all. The
    // click then counts as usual, and row 3 is course 103.
    Module1::seleccion = QStringLiteral("40123");
    clickCell(w->DBGrid1, 3, 0);
    EXPECT_EQ(currentKey(w->DBGrid1), 103);
    EXPECT_EQ(box(0), QStringLiteral("103"));
    EXPECT_EQ(Module1::seleccion, QStringLiteral("40123"));
}

// A number within the range is read as a code, also when it is a course
// number of the main window (the sample's 1001 is no code: nothing moves).
TEST_F(FmaecurTest, ANumberWithinTheRangeIsReadAsACode)
{
    open(QStringLiteral("101"));
    EXPECT_EQ(currentKey(w->DBGrid1), 101);
    // 1001 fits 16 bits and is therefore read and cleared, although no course has that code. With
    // nothing to move to, the clicked row 0, course 12, remains current.
    Module1::seleccion = QStringLiteral("1001");
    clickCell(w->DBGrid1, 0, 0);
    EXPECT_EQ(currentKey(w->DBGrid1), 12);
    EXPECT_TRUE(Module1::seleccion.isEmpty());
}

// PEINADO is the description of course 101, but a selection is only read as a number and is not
// searched for among the descriptions.
TEST_F(FmaecurTest, ASelectionThatIsNoNumberStays)
{
    open(QStringLiteral("PEINADO"));
    EXPECT_EQ(w->DBGrid1->currentRow(), 0);
    EXPECT_EQ(box(0), QStringLiteral("12"));
    EXPECT_EQ(Module1::seleccion, QStringLiteral("PEINADO"));
}

// Description comes last because it is also the opening order: only after another sort does the
// check show that the click sorted. Equal values follow the description: by state, the active
// courses run 200, 102, 101, 201, so COLORIMETRIA stands before PEINADO in spite of its higher
// code. The browser opens on 103, row 3, so the first click has to move the current row.
TEST_F(FmaecurTest, HeaderClicksSortByLevelStateCodeAndDescription)
{
    open(QStringLiteral("103"));
    const struct { int column; QList<int> order; } cases[] = {
        {3, {200, 103, 101, 201, 12, 102}},
        {2, {200, 102, 101, 201, 12, 103}},
        {0, {12, 101, 102, 103, 200, 201}},
        {1, {12, 200, 102, 103, 101, 201}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        clickHeader(w->DBGrid1, c.column);
        EXPECT_EQ(listed(w->DBGrid1), c.order);
        EXPECT_EQ(w->DBGrid1->currentRow(), 0);
        EXPECT_EQ(box(0), QString::number(c.order.first()));
    }
}
