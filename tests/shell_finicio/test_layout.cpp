// The window as the user sees it: no two visible controls overlap, every
// caption fits, everything lies inside the window. The picture is written
// beside the build for a look.
#include "finicio_test.h"

#include "support/layout_check.h"

using namespace finicio_test;

TEST_F(FinicioTest, Layout)
{
    open();
    // The grid shows every column; the option buttons fit their frame.
    int width = 0;
    for (int c = 0; c < 9; ++c)
        width += ui::twips(w->DBGrid1->columnWidth(c));
    EXPECT_LE(width, w->DBGrid1->viewport()->width());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(w->Frame1->rect().contains(w->Option1[i]->geometry())) << i;
    expectTidyLayout(w, QStringLiteral("finicio.png"), 40);
}
