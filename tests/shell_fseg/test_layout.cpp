// The window's layout in each mode: no two visible controls overlap, every
// text fits its control, everything lies inside the window. The pictures are
// written beside the build for a look.
#include "fseg_test.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>

namespace {

QList<QWidget *> visibleControls(QWidget *window)
{
    QList<QWidget *> controls;
    for (QWidget *c : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (c->isVisible())
            controls << c;
    return controls;
}

void checkLayout(QWidget *window, const QString &picture)
{
    const QList<QWidget *> controls = visibleControls(window);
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
            EXPECT_LE(list->sizeHint().width(), list->width());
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

TEST_F(FsegTest, LayoutInEveryMode)
{
    open(QStringLiteral("PEDRO"), 2);
    choose(w->Combo1[0], QStringLiteral("LUIS"));   // "Inactivo", the longest state
    checkLayout(w, QStringLiteral("fseg_browsing.png"));
    click(w->Command1[1]);
    type(QStringLiteral("NUEVO"));
    checkLayout(w, QStringLiteral("fseg_adding.png"));
    key(Qt::Key_Escape);
    choose(w->Combo1[0], QStringLiteral("PEDRO"));
    click(w->Command1[0]);
    checkLayout(w, QStringLiteral("fseg_modifying.png"));
}
