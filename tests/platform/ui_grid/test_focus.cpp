// Where the keyboard is, as the user sees it: the grid's current cell has a
// focus frame while the grid has the focus (from the first moment, not only
// after a key), and a box focused by the program shows its focus at once.
#include "gridtest.h"

#include <QImage>
#include <QStyleOption>

namespace {

class GridFocusTest : public GridTest
{
protected:
    QImage cellPicture()
    {
        settle();
        const QRect cell = g->cellRect(g->currentRow(), g->currentColumn());
        return g->viewport()->grab(cell).toImage();
    }
};

TEST_F(GridFocusTest, CurrentCellHasAFrameWhileTheGridHasTheFocus)
{
    g->setSql(QStringLiteral("select nrocur, codcur, descri from cursos order by nrocur"));
    g->setCurrentCell(2, 2);
    ASSERT_TRUE(g->hasFocus());
    const QImage focused = cellPicture();

    w->Text1->setFocus();
    const QImage unfocused = cellPicture();
    EXPECT_NE(focused, unfocused);   // the frame is gone with the focus

    g->setFocus();
    EXPECT_EQ(cellPicture(), focused);
    const QString dir = QStringLiteral(FILIAL_BINARY_DIR "/screenshots");
    g->grab().save(dir + QStringLiteral("/grid_focus.png"));
}

TEST_F(GridFocusTest, BoxFocusedByTheProgramShowsItsFocusAtOnce)
{
    w->Text1->setFocus();
    settle();
    QStyleOption option;
    option.initFrom(w->Text1);
    EXPECT_TRUE(option.state & QStyle::State_HasFocus);
    EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange);

    // Also when a click gave it the focus.
    g->setFocus();
    settle();
    QTest::mouseClick(w->Text1, Qt::LeftButton);
    settle();
    option.initFrom(w->Text1);
    EXPECT_TRUE(option.state & QStyle::State_HasFocus);
    EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange);
}

} // namespace
