// The student list's date boxes take a date as the program's other date
// boxes do: a click into an empty box, wherever it falls, then the digits
// fill it from its start.
#include "lists_test.h"

#include "lists/flistalum.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace lists_test;

TEST_F(ListsTest, AClickIntoAnEmptyDateBoxTypesTheDateFromItsStart)
{
    flistalum *w = showLoggedIn<flistalum>(QStringLiteral("ADMIN"), 1);
    const struct { int box; double at; QString digits; QString shown; } cases[] = {
        {1, 0.5, QStringLiteral("1412"), QStringLiteral("14/12")},       // a birthday, day and month
        {2, 0.5, QStringLiteral("141226"), QStringLiteral("14/12/26")},
        {3, 0.9, QStringLiteral("150301"), QStringLiteral("15/03/01")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        QLineEdit *box = w->MaskEdBox1[c.box];
        box->clear();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(int(box->width() * c.at), box->height() / 2));
        settle();
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClicks(box, c.digits);
        EXPECT_EQ(box->displayText(), c.shown);
    }
}
