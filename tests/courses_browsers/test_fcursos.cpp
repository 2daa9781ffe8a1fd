// The course-instance browser: positioning on the handed-over course, the
// detail, the header re-sort and the current column.
#include "browsers_test.h"

#include "support/param_name.h"

using namespace browsers_test;

namespace {

// `open` keeps the browser in `w`, and `box` reads from it, so a test must open the browser before
// it reads a box. Opening again replaces the pointer.
class FcursosTest : public BrowsersTest
{
protected:
    fcursos *open(const QString &seleccion = QString()) { return w = openBrowser<fcursos>(seleccion); }
    QString box(int i) const { return w->text1[i]->text(); }

    fcursos *w = nullptr;
};

} // namespace

// The descriptions run ATELIER, BARBERIA, COLORIMETRIA, MAQUILLAJE, PEINADO, ZZ. The two instances
// of course 12 share one, and the number decides: 40123 before 40125. Other tests click by row and
// count on this order, in which row 2 is 40124.
TEST_F(FcursosTest, ListsEveryInstanceOfACatalogueCourseByDescriptionThenNumber)
{
    open();
    EXPECT_EQ(listed(w->DBGrid1), (QList<int>{40123, 40125, 40124, 1002, 1003, 1001, 40126}));
    EXPECT_EQ(w->windowTitle(), res(280) + QStringLiteral(" - CENTRO"));
    EXPECT_EQ(w->DBGrid1->columnCaption(0), res(122) + QStringLiteral("  "));
    EXPECT_EQ(w->DBGrid1->columnCaption(2), QString(22, QLatin1Char(' ')) + res(282));
    EXPECT_FALSE(w->DBGrid1->isColumnVisible(4));   // the course type
    // The state as its letter, numbers as stored.
    EXPECT_EQ(w->DBGrid1->text(2, 3), QStringLiteral("T"));
    EXPECT_EQ(w->DBGrid1->text(0, 1), QStringLiteral("12"));
}

// The amounts are those of the instance, not of its master course: course 12 has 5 quotas of
// 1500.5, while the boxes show the instance's 10 and 1500,00. Counts stay plain and money gets two
// decimals. The expected texts have a decimal comma, so the test needs a locale that uses one.
TEST_F(FcursosTest, OpensOnTheHandedOverCourseWithItsDetailAndClearsTheSelection)
{
    open(QStringLiteral("40123"));
    EXPECT_EQ(currentKey(w->DBGrid1), 40123);
    EXPECT_EQ(w->DBGrid1->currentColumn(), 0);
    EXPECT_TRUE(Module1::seleccion.isEmpty());

    EXPECT_EQ(box(0), QStringLiteral("40123"));
    EXPECT_EQ(box(1), QString());   // the master course has no type
    // The code is the instance's; the name is looked up in maepro.
    EXPECT_EQ(box(10), QStringLiteral("7 - PEREZ ANA"));
    EXPECT_EQ(box(2), QStringLiteral("TURNO MAÑANA"));
    EXPECT_EQ(box(6), QStringLiteral("10"));
    EXPECT_EQ(box(8), QStringLiteral("1500,00"));
    EXPECT_EQ(box(12), QStringLiteral("20/02/2026"));
    EXPECT_EQ(box(16), QString());   // no start date
    EXPECT_EQ(box(5), QStringLiteral("30/11/2026"));
    EXPECT_EQ(box(4), QStringLiteral("12"));
    EXPECT_EQ(box(11), QStringLiteral("0"));
    EXPECT_EQ(box(18), QStringLiteral("LU 9 A 11"));
    EXPECT_EQ(box(3), QStringLiteral("40"));
    EXPECT_EQ(box(7), QStringLiteral("15000,50"));
}

namespace {

// `nrocur` is the number handed over and also the key on which the grid must end; `box` is the
// index of the one detail box compared.
struct CursosDetailCase
{
    const char *name;
    int nrocur;
    int box;
    QString expected;
};

class FcursosDetail : public FcursosTest, public ::testing::WithParamInterface<CursosDetailCase> {};

// The teacher cases cover each way the lookup can go: code and name, the bare code when maepro has
// no row, "8 - " when the row has a null name, and nothing when the instance has no teacher. The
// type comes from the master course, so 40124 shows the one of course 200.
const CursosDetailCase kCursosDetailCases[] = {
    {"teacher_found", 1001, 10, QStringLiteral("1 - GOMEZ MARIA")},
    {"teacher_missing_from_maepro", 40124, 10, QStringLiteral("99")},
    {"teacher_without_name", 40125, 10, QStringLiteral("8 - ")},
    {"no_teacher", 40126, 10, QString()},
    {"type_S", 40124, 1, QStringLiteral("Incorporación Permanente")},
    {"type_N", 1001, 1, QStringLiteral("Peíodo determinado")},
    {"type_outside_the_list", 40126, 1, QString()},
    {"whole_amount_two_decimals", 40124, 8, QStringLiteral("1200,00")},
    {"quota_count_plain", 40124, 6, QStringLiteral("8")},
    {"start_date", 40124, 16, QStringLiteral("07/04/2025")},
    {"no_end_date", 1002, 5, QString()},
};

} // namespace

// Each case is reached from another row, so a box that kept the previous
// row's text would show.
TEST_P(FcursosDetail, ShowsTheCodedAndFormattedFields)
{
    const CursosDetailCase &c = GetParam();
    open(QStringLiteral("40123"));
    Module1::seleccion = QString::number(c.nrocur);
    // A pending selection is taken up on the click and wins over the clicked row. Row 0 is current
    // after opening, so the click goes to row 1, course 40125, yet the case for 1001 must end on
    // 1001.
    clickCell(w->DBGrid1, w->DBGrid1->currentRow() == 0 ? 1 : 0, 0);
    ASSERT_EQ(currentKey(w->DBGrid1), c.nrocur);
    EXPECT_EQ(box(c.box), c.expected);
    EXPECT_TRUE(Module1::seleccion.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FcursosDetail, ::testing::ValuesIn(kCursosDetailCases), ParamName{});

// Text that cannot be read as a 32-bit number is left pending: letters, a blank, and 99999999999,
// which is above 2147483647. The browser still opens on its first row with that row's detail. Each
// round unloads the window, so the next one starts with a new browser.
TEST_F(FcursosTest, ASelectionThatIsNoNumberStaysAndMovesNothing)
{
    for (const QString &seleccion : {QStringLiteral("ABC"), QStringLiteral("99999999999"), QStringLiteral(" ")}) {
        SCOPED_TRACE(seleccion.toStdString());
        open(seleccion);
        EXPECT_EQ(w->DBGrid1->currentRow(), 0);
        EXPECT_EQ(box(0), QStringLiteral("40123"));
        EXPECT_EQ(Module1::seleccion, seleccion);
        w->unload();
        settle();
    }
}

// 50000 is a readable number, and this is what decides that the selection is cleared, whether or
// not a listed row has it.
TEST_F(FcursosTest, ASelectionThatMatchesNoRowLeavesTheGridWhereItIsAndIsCleared)
{
    open(QStringLiteral("50000"));   // its course is not in the catalogue
    EXPECT_EQ(w->DBGrid1->currentRow(), 0);
    EXPECT_EQ(box(0), QStringLiteral("40123"));
    EXPECT_TRUE(Module1::seleccion.isEmpty());
}

namespace {

// `order` holds the keys expected from top to bottom after a click on the header of `column`; its
// first key must also be the one in box 0.
struct SortCase
{
    const char *name;
    int column;
    QList<int> order;
};

class FcursosSort : public FcursosTest, public ::testing::WithParamInterface<SortCase> {};

// Keys repeat in some columns, so the order within equal values is checked as well: by code, both
// instances of course 12 come first, 40123 before 40125. By state the added rows run A, C, R, T,
// that is 40123, 40125, 40126, 40124.
const SortCase kSortCases[] = {
    {"number", 0, {1001, 1002, 1003, 40123, 40124, 40125, 40126}},
    {"code", 1, {40123, 40125, 1001, 1002, 1003, 40124, 40126}},
    {"description", 2, {40123, 40125, 40124, 1002, 1003, 1001, 40126}},
    {"state", 3, {40123, 1002, 1001, 40125, 40126, 40124, 1003}},
};

} // namespace

// A header click lists the instances in its order, makes the first current
// and shows its detail; a second click gives the same order.
TEST_P(FcursosSort, HeaderClickReSortsAndShowsTheFirstRow)
{
    const SortCase &c = GetParam();
    // The browser starts on 1003, row 4 of the opening order, so the move to row 0 after the click
    // is a real one.
    open(QStringLiteral("1003"));
    ASSERT_EQ(currentKey(w->DBGrid1), 1003);
    for (int click = 0; click < 2; ++click) {
        clickHeader(w->DBGrid1, c.column);
        EXPECT_EQ(listed(w->DBGrid1), c.order);
        EXPECT_EQ(w->DBGrid1->currentRow(), 0);
        EXPECT_EQ(w->DBGrid1->currentColumn(), 0);
        EXPECT_EQ(box(0), QString::number(c.order.first()));
    }
}

INSTANTIATE_TEST_SUITE_P(Columns, FcursosSort, ::testing::ValuesIn(kSortCases), ParamName{});

// The click lands in the description column of row 2. The row is kept and only the column goes
// back to 0.
TEST_F(FcursosTest, ClickingIntoAnotherColumnMovesBackToTheKeyColumn)
{
    open();
    clickCell(w->DBGrid1, 2, 2);
    EXPECT_EQ(w->DBGrid1->currentRow(), 2);
    EXPECT_EQ(w->DBGrid1->currentColumn(), 0);
    EXPECT_EQ(box(0), QStringLiteral("40124"));
}

TEST_F(FcursosTest, WithNoListedInstanceTheBoxesStayEmptyAndTheSelectionPending)
{
    // What remains is instance 50000, whose course 999 is not in the catalogue, so the table has a
    // row but the list has none. Without a row to move from, even a readable number such as 1001
    // is not used up.
    Module1::baseDatos->execute(QStringLiteral("delete from bascur where codcur <> 999"));
    open(QStringLiteral("1001"));
    EXPECT_EQ(w->DBGrid1->recordCount(), 0);
    for (const auto &[index, box] : w->text1)
        EXPECT_EQ(box->text(), QString()) << index;
    EXPECT_EQ(Module1::seleccion, QStringLiteral("1001"));
}

// The boxes are for reading only.
TEST_F(FcursosTest, TheDetailBoxesTakeNoTyping)
{
    open(QStringLiteral("40123"));
    w->text1[2]->setFocus();
    QTest::keyClicks(w->text1[2], QStringLiteral("XYZ"));
    EXPECT_EQ(box(2), QStringLiteral("TURNO MAÑANA"));
    EXPECT_TRUE(w->text1[0]->isReadOnly());
}

// Another workstation's import may take a listed row away meanwhile: its
// detail shows nothing rather than the previous course's.
TEST_F(FcursosTest, ARowGoneFromTheTableShowsAnEmptyDetail)
{
    open(QStringLiteral("40123"));
    {
        // A second connection deletes the row while the browser is open. The grid keeps the rows
        // it has listed, so 40124 can still be clicked, but the detail looks the instance up at
        // that moment and finds nothing.
        auto other = db::Database::open(base1(), kKey);
        other->execute(QStringLiteral("delete from bascur where nrocur = 40124"));
    }
    clickCell(w->DBGrid1, 2, 0);
    ASSERT_EQ(currentKey(w->DBGrid1), 40124);
    for (const auto &[index, box] : w->text1)
        EXPECT_EQ(box->text(), QString()) << index;
    // Going back to a row that still exists must fill the boxes again: the empty detail is not a
    // lasting state.
    clickCell(w->DBGrid1, 0, 0);
    EXPECT_EQ(box(0), QStringLiteral("40123"));
}
