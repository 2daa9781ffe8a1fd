// Editing the availability grid: click, double click and the keys s, n, d, h.
#include "fintcur_test.h"

namespace {

// Checks how clicks and keys change the availability grid, a table of 12 slot rows by 6 day
// columns whose cells read "Si" on yellow or "No" on cyan. The tests put the window in adding
// mode, prepare a cell, send real mouse or key events, then count the "Si" cells by column and
// row. Text and colour are set separately, so both are checked. A last test shows that the same
// events do nothing in view mode.
const QColor kYellow(255, 255, 0);
const QColor kCyan(0, 255, 255);

} // namespace

class GridTest : public FintcurTest
{
protected:
    // Adding starts with every cell at "No", which the counts rely on. A failed ASSERT here leaves
    // only this helper; the calling test goes on.
    void openAdding()
    {
        open();
        click(w->command1[3]);
        ASSERT_EQ(w->modo(), QLatin1Char('a'));
    }
    // The cell made current, as a click would, without switching it.
    void current(int row, int col)
    {
        w->MSFlexGrid1->setCol(col);
        w->MSFlexGrid1->setRow(row);
        w->MSFlexGrid1->setFocus();
        settle();
    }
    // Writes the cell directly, without the click handling, and leaves it as the current cell.
    void set(int row, int col, bool yes)
    {
        w->MSFlexGrid1->setCol(col);
        w->MSFlexGrid1->setRow(row);
        w->MSFlexGrid1->setText(yes ? QStringLiteral("Si") : QStringLiteral("No"));
        w->MSFlexGrid1->setCellBackColor(yes ? kYellow : kCyan);
    }
    // Both ends of each range are included: 1 to 12 with 5 to 5 is the whole of day 5.
    int countSi(int fromRow, int toRow, int fromCol, int toCol)
    {
        int n = 0;
        for (int r = fromRow; r <= toRow; ++r)
            for (int c = fromCol; c <= toCol; ++c)
                n += cell(r, c) == QLatin1String("Si");
        return n;
    }
};

TEST_F(GridTest, AClickSwitchesTheCell)
{
    openAdding();
    clickCell(4, 2);
    EXPECT_EQ(cell(4, 2), QStringLiteral("Si"));
    EXPECT_EQ(cellColor(4, 2), kYellow);
    clickCell(4, 2);
    EXPECT_EQ(cell(4, 2), QStringLiteral("No"));
    EXPECT_EQ(cellColor(4, 2), kCyan);
    EXPECT_EQ(countSi(1, 12, 1, 6), 0);
}

TEST_F(GridTest, ADoubleClickGivesTheDayTheCellsEarlierState)
{
    openAdding();
    // The helper sends a click and then a double click. The click alone turns "No" into "Si", yet
    // the day must get the state before it: "No" gives 0 cells, "Si" gives 12.
    doubleClickCell(1, 5);   // Friday, Mañana T.1, read "No"
    EXPECT_EQ(countSi(1, 12, 5, 5), 0);
    set(1, 5, true);
    doubleClickCell(1, 5);   // read "Si"
    EXPECT_EQ(countSi(1, 12, 5, 5), 12);
    EXPECT_EQ(cellColor(7, 5), kYellow);
    EXPECT_EQ(countSi(1, 12, 1, 4) + countSi(1, 12, 6, 6), 0);
    // The current cell ends on the last slot of the day, not on the one clicked.
    EXPECT_EQ(w->MSFlexGrid1->row(), 12);
    EXPECT_EQ(w->MSFlexGrid1->col(), 5);
}

// Both counts include the current cell. With d on a "Si" at row 8, column 3, the column has 12 and
// row 8 has 1; with h at row 10, column 1, the column has 1 and the row 6.
struct KeyCase
{
    const char *name;
    char key;
    bool cellWasSi;
    int row, col;           // the current cell
    int siDay, siRow;       // cells "Si" afterwards: whole column / whole row counts
    int endRow, endCol;
};

class GridKeyTest : public GridTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(GridKeyTest, KeysSetTheCellTheDayOrTheSlot)
{
    const KeyCase &k = GetParam();
    openAdding();
    set(k.row, k.col, k.cellWasSi);
    current(k.row, k.col);
    QTest::keyClicks(w->MSFlexGrid1, QString(QLatin1Char(k.key)));
    settle();
    EXPECT_EQ(countSi(1, 12, k.col, k.col), k.siDay);
    EXPECT_EQ(countSi(k.row, k.row, 1, 6), k.siRow);
    EXPECT_EQ(w->MSFlexGrid1->row(), k.endRow);
    EXPECT_EQ(w->MSFlexGrid1->col(), k.endCol);
    // Covers untouched cells too, so a key that changed a text without its colour, or the reverse,
    // is caught.
    for (int r = 1; r <= 12; ++r)
        for (int c = 1; c <= 6; ++c)
            EXPECT_EQ(cellColor(r, c), cell(r, c) == QLatin1String("Si") ? kYellow : kCyan) << r << "," << c;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GridKeyTest,
    ::testing::Values(
        KeyCase{"s", 's', false, 4, 2, 1, 1, 4, 2},
        KeyCase{"S", 'S', false, 4, 2, 1, 1, 4, 2},
        KeyCase{"n", 'n', true, 4, 2, 0, 0, 4, 2},
        KeyCase{"N", 'N', true, 4, 2, 0, 0, 4, 2},
        // Wednesday's Tarde T.2: the whole Wednesday, ending on Noche T.3.
        KeyCase{"dOnSi", 'd', true, 8, 3, 12, 1, 12, 3},
        KeyCase{"DOnNo", 'D', false, 8, 3, 0, 0, 12, 3},
        // Monday's Noche T.1: the same slot every day, ending on Saturday.
        KeyCase{"hOnSi", 'h', true, 10, 1, 1, 6, 10, 6},
        KeyCase{"HOnNo", 'H', false, 10, 1, 0, 0, 10, 6},
        KeyCase{"x", 'x', false, 4, 2, 0, 0, 4, 2},
        KeyCase{"digit", '1', true, 4, 2, 1, 1, 4, 2},
        KeyCase{"space", ' ', true, 4, 2, 1, 1, 4, 2}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

TEST_F(GridTest, InViewModeTheGridTakesNothing)
{
    open();
    // The 72 cells as one string, so a change anywhere in the grid shows up.
    const QString before = cells();
    clickCell(1, 1);
    doubleClickCell(2, 2);
    QTest::keyClicks(w->MSFlexGrid1, QStringLiteral("sdh"));
    settle();
    EXPECT_EQ(cells(), before);
}
