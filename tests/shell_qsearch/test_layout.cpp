// The dialog's layout in each mode: nothing overlaps, every text fits its
// control, the grid's visible columns fit beside its scroll bar, everything
// lies inside the window. The pictures are written beside the build.
#include "qsearch_test.h"

#include "support/layout_check.h"

#include <QScrollBar>

namespace {

void checkLayout(fBusqRapida &d, const QString &picture)
{
    expectTidyLayout(&d, picture);
    int visible = 0;
    for (QWidget *c : d.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!c->isVisible())
            continue;
        ++visible;
        EXPECT_GE(c->height(), c->minimumSizeHint().height()) << c->objectName().toStdString();
    }
    EXPECT_EQ(visible, 4);
    // The columns shown fit the grid: no horizontal scrolling needed.
    int columns = 0;
    for (int i = 0; i < d.Dg->fieldCount(); ++i)
        columns += d.Dg->isColumnVisible(i) ? d.Dg->headerRect(i).width() : 0;
    EXPECT_LE(columns, d.Dg->viewport()->width());
    EXPECT_FALSE(d.Dg->horizontalScrollBar()->isVisible());
    EXPECT_GE(d.Dg->visibleRowCount(), 10);
    // Header captions fit their columns.
    for (int i = 0; i < d.Dg->fieldCount(); ++i) {
        if (d.Dg->headerRect(i).width() > 0) {
            EXPECT_LE(d.Dg->fontMetrics().horizontalAdvance(d.Dg->columnCaption(i)) + 4, d.Dg->headerRect(i).width())
                << i;
        }
    }
}

} // namespace

TEST_F(QsearchTest, LayoutInEveryMode)
{
    run(allStudents(), [&](fBusqRapida &d) {
        type(QStringLiteral("gar"));
        key(Qt::Key_Down);
        checkLayout(d, QStringLiteral("fBusqRapida_alumnos.png"));
        key(Qt::Key_Escape);
    });
    run(openCourses(), [&](fBusqRapida &d) {
        checkLayout(d, QStringLiteral("fBusqRapida_cursos.png"));
        key(Qt::Key_Escape);
    });
    run(workshops(), [&](fBusqRapida &d) {
        type(QStringLiteral("zzz"));
        checkLayout(d, QStringLiteral("fBusqRapida_certificados.png"));
        key(Qt::Key_Escape);
    });
}
