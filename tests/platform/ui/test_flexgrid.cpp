// The flexible grid: fixed header cells, cells addressed through the current
// cell, colours, mouse and keys, scrolling.
#include "testwindow.h"
#include "ui_test.h"

#include <QSignalSpy>

// Tests the grid inside a real window, so that its signals pass through the window's handlers,
// which write to the shared test log. The fixture shows and activates the window and empties the
// log; the tests then send mouse and key events and compare the current cell, the cell contents
// and the log. Cells are numbered from 0 with the fixed ones included, so the first scrolling cell
// is 1,1. The scrolling test builds a grid of its own, too small for its contents.
class FlexGridTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        w = ui::form<ftest>();
        w->Text1[0]->setText(QStringLiteral("PEREZ"));   // its check passes
        w->show();
        // A fatal failure here leaves g null, but googletest then skips the test body, so no test
        // uses it.
        ASSERT_TRUE(activate(w));
        g = w->MSFlexGrid1;
        // Drops what loading and activating the window logged; from here on the log holds only the
        // test's own events.
        testLog().clear();
    }
    // Mouse events go to the viewport, whose coordinates cellRect() uses. The cell has to be in
    // view for its centre to be hit.
    void click(int row, int col) { QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->cellRect(row, col).center()); }
    void doubleClick(int row, int col)
    {
        const QPoint at = g->cellRect(row, col).center();
        // A user's double click begins with an ordinary click, so one is sent first.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    }

    ftest *w = nullptr;
    ui::FlexGrid *g = nullptr;
};

const QColor cyan(0, 255, 255);
const QColor yellow(255, 255, 0);

TEST_F(FlexGridTest, CellsAddressedThroughTheCurrentCell)
{
    EXPECT_EQ(g->rows(), 13);
    EXPECT_EQ(g->cols(), 7);
    EXPECT_EQ(g->fixedRows(), 1);
    EXPECT_EQ(g->fixedCols(), 1);
    EXPECT_EQ(g->textMatrix(0, 0), QStringLiteral("Horarios\\Días"));
    EXPECT_EQ(g->textMatrix(0, 3), QStringLiteral("Miércoles"));
    EXPECT_EQ(g->textMatrix(11, 0), QStringLiteral("Noche T.2"));
    EXPECT_EQ(g->textMatrix(5, 4), QStringLiteral("No"));
    EXPECT_EQ(g->backColorAt(5, 4), cyan);

    g->setCol(2);
    g->setRow(11);
    g->setText(QStringLiteral("Si"));
    g->setCellBackColor(yellow);
    EXPECT_EQ(g->text(), QStringLiteral("Si"));
    EXPECT_EQ(g->cellBackColor(), yellow);
    EXPECT_EQ(g->textMatrix(11, 2), QStringLiteral("Si"));
    EXPECT_EQ(g->backColorAt(11, 2), yellow);
    // The row above keeps its colour: only the current cell was painted.
    EXPECT_EQ(g->backColorAt(10, 2), cyan);
    // Writing by row and column does not move the current cell: the text colour set next still
    // lands on 11,2.
    g->setTextMatrix(3, 6, QStringLiteral("x"));
    EXPECT_EQ(g->textMatrix(3, 6), QStringLiteral("x"));
    g->setCellForeColor(Qt::red);
    EXPECT_EQ(g->foreColorAt(11, 2), QColor(Qt::red));

    // Fixed cells have the button colour unless told otherwise.
    EXPECT_EQ(g->backColorAt(0, 1), g->palette().color(QPalette::Button));
    // Out of range: nothing.
    EXPECT_EQ(g->textMatrix(13, 0), QString());
}

TEST_F(FlexGridTest, GrowingKeepsTheCells)
{
    g->setRows(15);
    g->setCols(8);
    EXPECT_EQ(g->textMatrix(0, 6), QStringLiteral("Sábado"));
    EXPECT_EQ(g->textMatrix(14, 7), QString());
    // Shrinking from 15 rows to 2 leaves the fixed row and row 1, with its caption intact.
    g->setRows(2);
    EXPECT_EQ(g->textMatrix(1, 0), QStringLiteral("Mañana T.1"));
}

TEST_F(FlexGridTest, ClickMakesTheCellCurrentAndRaisesClick)
{
    QSignalSpy changed(g, &ui::FlexGrid::currentCellChanged);
    click(7, 3);
    EXPECT_EQ(g->row(), 7);
    EXPECT_EQ(g->col(), 3);
    // Row and column both changed, yet the signal comes once for the whole move.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("flex click 7,3")}));
    EXPECT_EQ(QApplication::focusWidget(), g);
}

TEST_F(FlexGridTest, ClickOnAFixedCellDoesNothing)
{
    click(4, 2);
    testLog().clear();
    // A column caption, a row caption and the corner: none may move the current cell from 4,2 or
    // reach the click handler.
    for (auto [r, c] : {std::pair{0, 3}, std::pair{5, 0}, std::pair{0, 0}}) {
        click(r, c);
        EXPECT_EQ(g->row(), 4);
        EXPECT_EQ(g->col(), 2);
    }
    EXPECT_TRUE(testLog().isEmpty());
}

TEST_F(FlexGridTest, DoubleClickComesAfterTheClickOfItsFirstPress)
{
    doubleClick(2, 5);
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("flex click 2,5"), QStringLiteral("flex dblclick 2,5")}));
}

TEST_F(FlexGridTest, ArrowKeysMoveWithinTheScrollingCells)
{
    // Starts in the first scrolling cell, where Up and Left have nowhere to go.
    click(1, 1);
    struct Step { int key; int row; int col; };
    const Step steps[] = {
        {Qt::Key_Up, 1, 1},      // never onto the fixed row
        {Qt::Key_Left, 1, 1},    // nor the fixed column
        {Qt::Key_Down, 2, 1},
        {Qt::Key_Right, 2, 2},
        {Qt::Key_End, 2, 6},
        {Qt::Key_Right, 2, 6},
        {Qt::Key_Home, 2, 1},
    };
    for (const Step &s : steps) {
        QTest::keyClick(g, Qt::Key(s.key));
        EXPECT_EQ(g->row(), s.row) << s.key;
        EXPECT_EQ(g->col(), s.col) << s.key;
    }
    // The last step left the cell at 2,1, so both row and column must change to reach the last
    // cell, 12,6.
    QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(g->row(), 12);
    EXPECT_EQ(g->col(), 6);
}

TEST_F(FlexGridTest, TypedCharactersGoToTheWindowsHandler)
{
    click(3, 3);
    testLog().clear();
    QTest::keyClicks(g, QStringLiteral("sD"));
    QTest::keyClick(g, Qt::Key_Down);
    // Upper and lower case arrive as typed, and the Down key adds no entry.
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("flex key s"), QStringLiteral("flex key D")}));
}

TEST_F(FlexGridTest, FixedRowAndColumnStayWhileScrolling)
{
    ui::FlexGrid grid;
    grid.setRows(40);
    grid.setCols(20);
    grid.resize(200, 150);
    grid.show();
    QCoreApplication::processEvents();
    // Positions before any scrolling, to compare with later: one cell of the fixed row, one of the
    // fixed column.
    const QRect header = grid.cellRect(0, 5);
    const QRect rowCaption = grid.cellRect(30, 0);
    grid.setFocus();
    grid.setRow(1);
    grid.setCol(1);
    // 35 steps down from row 1 end on row 36, and 10 to the right from column 1 on column 11, both
    // well outside the 200 by 150 window at the start.
    for (int i = 0; i < 35; ++i)
        QTest::keyClick(&grid, Qt::Key_Down);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.row(), 36);
    EXPECT_EQ(grid.col(), 11);
    // The current cell was scrolled into view...
    EXPECT_TRUE(grid.viewport()->rect().contains(grid.cellRect(36, 11)));
    // ...the fixed row kept its height on screen, the fixed column its place.
    EXPECT_EQ(grid.cellRect(0, 5).top(), header.top());
    // The caption of column 5 moved left with its column, as that of row 30 moved up with its row.
    EXPECT_LT(grid.cellRect(0, 5).left(), header.left());
    EXPECT_EQ(grid.cellRect(30, 0).left(), rowCaption.left());
    EXPECT_LT(grid.cellRect(30, 0).top(), rowCaption.top());
}
