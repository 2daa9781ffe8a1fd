// The dialog's layout in each mode: nothing overlaps, every text fits its
// control, the grid's visible columns fit beside its scroll bar, everything
// lies inside the window. The pictures are written beside the build.
#include "qsearch_test.h"

#include <QDir>
#include <QScrollBar>

namespace {

void checkLayout(fBusqRapida &d, const QString &picture)
{
    QList<QWidget *> controls;
    for (QWidget *c : d.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (c->isVisible())
            controls << c;
    EXPECT_EQ(controls.size(), 4);
    for (QWidget *c : controls) {
        SCOPED_TRACE(c->objectName().toStdString());
        EXPECT_TRUE(d.rect().contains(c->geometry()));
        if (auto *button = qobject_cast<QPushButton *>(c)) {
            EXPECT_LE(button->sizeHint().width(), button->width());
        }
        EXPECT_GE(c->height(), c->minimumSizeHint().height());
        for (QWidget *other : controls)
            if (other != c) {
                EXPECT_FALSE(c->geometry().intersects(other->geometry())) << other->objectName().toStdString();
            }
    }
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

    const QString dir = QStringLiteral(FILIAL_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(d.grab().save(dir + QLatin1Char('/') + picture));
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
