// The window's layout in each mode: no two visible controls overlap, every
// text fits its control, everything lies inside the window, and the hidden
// password rows leave no gap. The pictures are written beside the build for
// a look.
#include "fseg_test.h"

#include "support/layout_check.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The level row follows the row above it at one row's step.
void expectNoGapAbove(fseg *w, QWidget *above)
{
    const int step = w->Label1[5]->y() - w->Label1[3]->y();   // level -> state
    EXPECT_EQ(w->Label1[3]->y() - above->y(), step);
}

} // namespace

TEST_F(FsegTest, LayoutInEveryMode)
{
    open(QStringLiteral("PEDRO"), 2);
    choose(w->Combo1[0], QStringLiteral("LUIS"));   // "Inactivo", the longest state
    expectTidyLayout(w, QStringLiteral("fseg_browsing.png"));
    expectNoGapAbove(w, w->Label1[0]);
    const int browsingHeight = w->height();

    click(w->Command1[1]);
    type(QStringLiteral("NUEVO"));
    expectTidyLayout(w, QStringLiteral("fseg_adding.png"));
    expectNoGapAbove(w, w->Label1[4]);
    EXPECT_GT(w->height(), browsingHeight);

    key(Qt::Key_Escape);
    EXPECT_EQ(w->height(), browsingHeight);
    expectNoGapAbove(w, w->Label1[0]);

    choose(w->Combo1[0], QStringLiteral("PEDRO"));
    click(w->Command1[0]);
    expectTidyLayout(w, QStringLiteral("fseg_modifying.png"));
    expectNoGapAbove(w, w->Label1[4]);
}

// Opened in the middle of the screen, on the background of the other windows.
TEST_F(FsegTest, OpensCentredOnTheProgramsBackground)
{
    open(QStringLiteral("PEDRO"), 2);
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QPoint off = w->geometry().center() - screen->availableGeometry().center();
    EXPECT_LE(off.manhattanLength(), 6);   // the frame's few pixels
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(0, 0, 128));
    EXPECT_TRUE(w->autoFillBackground());
}
