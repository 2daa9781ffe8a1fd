// The window's layout in each mode: no two visible controls overlap, every
// text fits its control, everything lies inside the window. The pictures are
// written beside the build for a look.
#include "fseg_test.h"

#include "support/layout_check.h"

TEST_F(FsegTest, LayoutInEveryMode)
{
    open(QStringLiteral("PEDRO"), 2);
    choose(w->Combo1[0], QStringLiteral("LUIS"));   // "Inactivo", the longest state
    expectTidyLayout(w, QStringLiteral("fseg_browsing.png"));
    click(w->Command1[1]);
    type(QStringLiteral("NUEVO"));
    expectTidyLayout(w, QStringLiteral("fseg_adding.png"));
    key(Qt::Key_Escape);
    choose(w->Combo1[0], QStringLiteral("PEDRO"));
    click(w->Command1[0]);
    expectTidyLayout(w, QStringLiteral("fseg_modifying.png"));
}
