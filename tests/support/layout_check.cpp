/*
 * Measures a window as it stands on screen and reports misplaced or cut controls through gtest
 * expectations, which record a failure and go on, so one run can list several problems. A second
 * function asks the list's own style how much room it leaves for the chosen text.
 */
#include "layout_check.h"
#include "window_manager.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>
#include <gtest/gtest.h>

void expectTidyLayout(QWidget *window, const QString &picture, int comboSlack)
{
    QList<QWidget *> controls;
    // isVisible() is false for the children of a window not shown yet, so the caller shows the
    // window first; otherwise the loops below have nothing to check.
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
            EXPECT_LE(list->sizeHint().width(), list->width() + comboSlack);
        }
        // Each pair is compared from both sides, so an overlap is reported under both names.
        for (QWidget *other : controls) {
            if (other != c) {
                EXPECT_FALSE(c->geometry().intersects(other->geometry())) << other->objectName().toStdString();
            }
        }
    }
    // The smallest screen the branches have: the whole window, frame included.
    const QRect frame = window_manager::frameOf(window);
    EXPECT_LE(frame.width(), 1024) << "window width with its frame";
    EXPECT_LE(frame.height(), 768) << "window height with its frame";
    const QString dir = QStringLiteral(FILIAL_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(window->grab().save(dir + QLatin1Char('/') + picture));
}

bool showsChoiceWhole(const QComboBox *list)
{
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    option.frame = list->hasFrame();
    option.currentText = list->currentText();
    const QRect field =
        list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    // One pixel goes on each side: a field 100 wide holds a text of 98, not one of 99.
    return field.width() - 2 >= list->fontMetrics().horizontalAdvance(list->currentText());
}
