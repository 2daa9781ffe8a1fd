// The test window as drawn: no control overlaps another or is cut off by the
// window; a picture of it is left in the build folder for a look.
#include "testwindow.h"
#include "ui_test.h"

#include <QDir>

TEST_F(UiTest, TestWindowControlsNeitherOverlapNorAreCut)
{
    ftest *w = ui::form<ftest>();
    w->show();
    w->resize(w->sizeHint());
    QCoreApplication::processEvents();

    QList<QWidget *> controls;
    for (QWidget *c : w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (c->isVisible())
            controls << c;
    ASSERT_GE(controls.size(), 15);
    for (int i = 0; i < controls.size(); ++i) {
        const QRect a = controls.at(i)->geometry();
        EXPECT_TRUE(w->rect().contains(a)) << controls.at(i)->objectName().toStdString();
        EXPECT_GE(a.width(), controls.at(i)->minimumSizeHint().width()) << controls.at(i)->objectName().toStdString();
        for (int j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(a.intersects(controls.at(j)->geometry()))
                << controls.at(i)->objectName().toStdString() << " / "
                << controls.at(j)->objectName().toStdString();
    }
    // Every cell of the flexible grid is in view, without scrolling.
    const ui::FlexGrid *g = w->MSFlexGrid1;
    EXPECT_TRUE(g->viewport()->rect().contains(g->cellRect(12, 6)))
        << g->viewport()->width() << "x" << g->viewport()->height() << " "
        << g->cellRect(12, 6).right() << "," << g->cellRect(12, 6).bottom();

    // No cell text is cut: each fits its column (3 pixels of margin each side).
    for (int r = 0; r < g->rows(); ++r)
        for (int c = 0; c < g->cols(); ++c)
            EXPECT_LE(g->fontMetrics().horizontalAdvance(g->textMatrix(r, c)) + 6, g->colWidth(c))
                << g->textMatrix(r, c).toStdString();

    const QString png = QDir(QStringLiteral(FILIAL_BINARY_DIR)).filePath(QStringLiteral("ui_testwindow.png"));
    EXPECT_TRUE(w->grab().save(png));
}
