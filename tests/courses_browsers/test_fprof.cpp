// The teacher browser: positioning on the teacher of the handed-over course,
// the detail, the header re-sort.
#include "browsers_test.h"

#include "support/param_name.h"

using namespace browsers_test;

namespace {

// The selection given to `open` is a course number here too, not a teacher's code; the browser
// finds the teacher through the instance.
class FprofTest : public BrowsersTest
{
protected:
    fprof *open(const QString &seleccion = QString()) { return w = openBrowser<fprof>(seleccion); }
    QString box(int i) const { return w->text1[i]->text(); }

    fprof *w = nullptr;
};

} // namespace

// Teacher 8 has a null name and sorts before all others. The two named PEREZ follow by first name,
// 7 ANA before 2 JUAN. The tests that click by row rely on this order, in which row 0 is teacher 8
// and row 4 is teacher 7.
TEST_F(FprofTest, ListsEveryTeacherByName)
{
    open();
    EXPECT_EQ(listed(w->DBGrid1), (QList<int>{8, 9, 1, 3, 7, 2}));
    EXPECT_EQ(w->windowTitle(), res(297) + QStringLiteral(" - CENTRO"));
    EXPECT_EQ(w->DBGrid1->columnCaption(1), QString(9, QLatin1Char(' ')) + res(298));
}

// Instance 40123 names teacher 7, and that is the key the grid must show. The locality in box 2 is
// the stored text, SALTA, while box 8 is the province, worked out from the letter A. The null
// birth date and the empty hire date look the same in their boxes.
TEST_F(FprofTest, OpensOnTheTeacherOfTheHandedOverCourseAndClearsTheSelection)
{
    open(QStringLiteral("40123"));
    EXPECT_EQ(currentKey(w->DBGrid1), 7);
    EXPECT_TRUE(Module1::seleccion.isEmpty());

    EXPECT_EQ(box(0), QStringLiteral("7"));
    EXPECT_EQ(box(10), QStringLiteral("PEREZ ANA"));
    EXPECT_EQ(box(2), QStringLiteral("SALTA"));
    EXPECT_EQ(box(1), QStringLiteral("BELGRANO 45"));
    EXPECT_EQ(box(6), QStringLiteral("4400"));
    EXPECT_EQ(box(8), QStringLiteral("Salta"));
    EXPECT_EQ(box(12), QStringLiteral("4221100"));
    EXPECT_EQ(box(16), QStringLiteral("155001122"));
    EXPECT_EQ(box(5), QStringLiteral("ana@correo.com"));
    EXPECT_EQ(box(11), QStringLiteral("UNO"));
    EXPECT_EQ(box(18), QStringLiteral("DOS"));
    EXPECT_EQ(box(3), QStringLiteral("TRES"));
    EXPECT_EQ(box(4), QStringLiteral("Inactivo"));
    EXPECT_EQ(box(7), QString());   // no birth date
    EXPECT_EQ(box(9), QString());   // an empty hire date
    EXPECT_EQ(box(13), QStringLiteral("MAESTRA"));
    EXPECT_EQ(box(14), QStringLiteral("B"));
}

namespace {

// `codigo` is the teacher on whom the grid must end. An empty `course` means that nothing is
// handed over and the teacher's own row is clicked.
struct ProfDetailCase
{
    const char *name;
    const char *course;   // handed over: the browser goes to its teacher
    int codigo;
    int box;
    QString expected;
};

class FprofDetail : public FprofTest, public ::testing::WithParamInterface<ProfDetailCase> {};

// Courses 1001, 1002 and 40125 lead to teachers 1, 2 and 8. Teacher 9 is reached by his row, as
// none of the added instances names him; his province is a lower-case x, which gives no text,
// while teacher 1 with X shows Córdoba.
const ProfDetailCase kProfDetailCases[] = {
    {"province_X", "1001", 1, 8, QStringLiteral("Córdoba")},
    {"province_I", "40125", 8, 8, QStringLiteral("Otro País")},
    {"lower_case_province", "", 9, 8, QString()},
    {"active", "1002", 2, 4, QStringLiteral("Activo")},
    {"birth_date", "1001", 1, 7, QStringLiteral("17/05/1980")},
    {"hire_date", "40125", 8, 9, QStringLiteral("04/03/2001")},
    {"no_name", "40125", 8, 10, QString()},
};

} // namespace

TEST_P(FprofDetail, ShowsProvinceStateAndDates)
{
    const ProfDetailCase &c = GetParam();
    open(QStringLiteral("40123"));
    Module1::seleccion = QString::fromLatin1(c.course);
    // With a course pending, row 0 is just a place to click, and the course's teacher decides the
    // end row: 1002 ends on teacher 2, the last row. Without one, the row is looked up by code, so
    // the case does not depend on the sort order.
    const int row = c.course[0] ? 0 : w->DBGrid1->findRow(QStringLiteral("codigo"), c.codigo);
    clickCell(w->DBGrid1, row, 0);
    ASSERT_EQ(currentKey(w->DBGrid1), c.codigo);
    EXPECT_EQ(box(c.box), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FprofDetail, ::testing::ValuesIn(kProfDetailCases), ParamName{});

// A course whose teacher is missing from maepro, a course without teacher
// and a number that names no course: the grid goes to its first row and the
// selection is cleared.
TEST_F(FprofTest, ASelectionWithoutItsTeacherGoesToTheFirstRow)
{
    for (const char *course : {"40124", "40126", "77777"}) {
        SCOPED_TRACE(course);
        open(QStringLiteral("40123"));
        // The browser opens on teacher 7, who is row 4. This click moves it to row 3, so the next
        // one, on row 4, is a change of row, and the end on row 0 is neither the old row nor the
        // clicked one.
        clickCell(w->DBGrid1, 3, 0);
        ASSERT_EQ(w->DBGrid1->currentRow(), 3);
        Module1::seleccion = QString::fromLatin1(course);
        clickCell(w->DBGrid1, 4, 0);
        EXPECT_EQ(w->DBGrid1->currentRow(), 0);
        EXPECT_EQ(box(0), QStringLiteral("8"));
        EXPECT_TRUE(Module1::seleccion.isEmpty());
        w->unload();
        settle();
    }
}

// Text that is no number is not looked up as a course, so it stays pending and the grid remains on
// its first row. A number without a teacher is different: it is cleared.
TEST_F(FprofTest, ASelectionThatIsNoNumberStays)
{
    open(QStringLiteral("X1"));
    EXPECT_EQ(w->DBGrid1->currentRow(), 0);
    EXPECT_EQ(Module1::seleccion, QStringLiteral("X1"));
}

// Columns 2 and 3 have no order of their own, so a click there must change neither the list nor
// the current row. Course 1002 puts the browser on teacher 2, row 5, so a jump to the first row
// would be noticed. The code is sorted before the name because the name is also the opening order.
TEST_F(FprofTest, OnlyCodeAndNameHeadersSort)
{
    open(QStringLiteral("1002"));
    ASSERT_EQ(currentKey(w->DBGrid1), 2);
    const int row = w->DBGrid1->currentRow();
    for (int column : {2, 3}) {
        clickHeader(w->DBGrid1, column);
        EXPECT_EQ(listed(w->DBGrid1), (QList<int>{8, 9, 1, 3, 7, 2})) << column;
        EXPECT_EQ(w->DBGrid1->currentRow(), row) << column;
    }
    clickHeader(w->DBGrid1, 0);
    EXPECT_EQ(listed(w->DBGrid1), (QList<int>{1, 2, 3, 7, 8, 9}));
    EXPECT_EQ(box(0), QStringLiteral("1"));
    clickHeader(w->DBGrid1, 1);
    EXPECT_EQ(listed(w->DBGrid1), (QList<int>{8, 9, 1, 3, 7, 2}));
    EXPECT_EQ(box(0), QStringLiteral("8"));
}
