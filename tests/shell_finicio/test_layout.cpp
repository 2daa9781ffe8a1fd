// The window as the user sees it: no two visible controls overlap, every
// caption fits, everything lies inside the window. The picture is written
// beside the build for a look.
#include "finicio_test.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>

using namespace finicio_test;

namespace {

void checkLayout(QWidget *window, const QString &picture)
{
    QList<QWidget *> controls;
    for (QWidget *c : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (c->isVisible())
            controls << c;
    for (QWidget *c : controls) {
        SCOPED_TRACE(c->objectName().toStdString());
        EXPECT_TRUE(window->rect().contains(c->geometry()));
        if (auto *label = qobject_cast<QLabel *>(c)) {
            EXPECT_LE(label->sizeHint().width(), label->width());
        }
        if (auto *button = qobject_cast<QPushButton *>(c)) {
            EXPECT_LE(button->sizeHint().width(), button->width());
        }
        if (auto *list = qobject_cast<QComboBox *>(c)) {
            EXPECT_LE(list->sizeHint().width(), list->width() + 40);
        }
        for (QWidget *other : controls) {
            if (other != c) {
                EXPECT_FALSE(c->geometry().intersects(other->geometry())) << other->objectName().toStdString();
            }
        }
    }
    const QString dir = QStringLiteral(FILIAL_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(window->grab().save(dir + QLatin1Char('/') + picture));
}

} // namespace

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
    checkLayout(w, QStringLiteral("finicio.png"));
}
