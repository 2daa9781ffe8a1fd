// Typing a payment as the secretary does: a click on the code cell of the new
// line, then the cells one after another with Tab or with Enter; both store
// the same movement, and the focus leaves the grid only past its last cell.
#include "pagos_test.h"

#include "platform/dates.h"

#include <QApplication>
#include <QListWidget>

using namespace pagos_test;

namespace {

class PagosTypingTest : public PagosTest
{
protected:
    void clickPayments(int row, int col)
    {
        QTest::mouseClick(w->DBGrid4->viewport(), Qt::LeftButton, {}, w->DBGrid4->cellRect(row, col).center());
        settle();
    }

    // The stored movement of one student, as its fields read.
    QStringList stored(int alu)
    {
        const db::Snapshot s = Module1::baseDatos->snapshot(
            QStringLiteral("select fechahora, curso, codpag, descrip, importe, aux1 from pagos where alu = ?"),
            {alu});
        EXPECT_EQ(s.recordCount(), 1);
        if (s.recordCount() != 1)
            return {};
        return {dates::toDateTime(s.value(0)).date().toString(Qt::ISODate), s.value(1).toString(),
                s.value(2).toString(), s.value(3).toString(), s.value(4).toString(), s.value(5).toString()};
    }
};

TEST_F(PagosTypingTest, ALineTypedWithTabIsStoredAsWithEnter)
{
    open(1);
    loadMode();
    detailView();
    ASSERT_GE(w->DBGrid2->recordCount(), 2);
    const int helpLines = w->List1->count();
    const Qt::Key ways[] = {Qt::Key_Tab, Qt::Key_Return};
    for (int student = 0; student < 2; ++student) {
        const Qt::Key way = ways[student];
        SCOPED_TRACE(way == Qt::Key_Tab ? "Tab" : "Enter");
        QTest::mouseClick(w->DBGrid2->viewport(), Qt::LeftButton, {},
                          w->DBGrid2->cellRect(student, 1).center());
        settle();
        ASSERT_EQ(w->DBGrid4->recordCount(), 0);
        clickPayments(0, 1);   // the "C." cell of the new line
        type(QStringLiteral("1"));
        key(way);
        EXPECT_EQ(w->DBGrid4->currentColumn(), 2);
        type(QStringLiteral("cuota septiembre"));
        key(way);
        EXPECT_EQ(w->DBGrid4->currentColumn(), 3);
        type(QStringLiteral("1500"));
        if (way == Qt::Key_Tab)
            w->grab().save(QStringLiteral(FILIAL_BINARY_DIR "/screenshots/fasist_pagos_tab.png"));
        key(Qt::Key_Return);
        EXPECT_TRUE(inPayments());
        EXPECT_EQ(w->DBGrid4->currentRow(), 1);   // the first cell of the next line
        EXPECT_EQ(w->DBGrid4->currentColumn(), 0);
        EXPECT_EQ(w->DBGrid4->text(0, 2), QStringLiteral("CUOTA SEPTIEMBRE"));
        EXPECT_EQ(w->DBGrid4->text(0, 3), QStringLiteral("1500,00"));   // the program's Spanish locale
    }
    EXPECT_EQ(script().messageTexts(), QStringList{});
    EXPECT_EQ(w->List1->count(), helpLines);
    const qint64 first = w->DBGrid2->value(0, 0).toLongLong();
    const qint64 second = w->DBGrid2->value(1, 0).toLongLong();
    const QStringList withTab = stored(int(first));
    EXPECT_EQ(withTab, stored(int(second)));
    EXPECT_EQ(withTab, (QStringList{QDate::currentDate().toString(Qt::ISODate), QStringLiteral("1001"),
                                    QStringLiteral("1"), QStringLiteral("CUOTA SEPTIEMBRE"),
                                    QStringLiteral("1500"), QStringLiteral("ANA       ")}));
    w->grab().save(QStringLiteral(FILIAL_BINARY_DIR "/screenshots/fasist_pagos_tab_guardado.png"));
}

TEST_F(PagosTypingTest, ShiftTabGoesBackAndTheFocusLeavesOnlyPastTheLastCell)
{
    open(1);
    loadMode();
    detailView();
    clickPayments(0, 1);
    type(QStringLiteral("1"));
    key(Qt::Key_Tab);
    type(QStringLiteral("carpeta"));
    key(Qt::Key_Tab, Qt::ShiftModifier);   // back to the code, the description kept
    EXPECT_EQ(w->DBGrid4->currentColumn(), 1);
    EXPECT_EQ(w->DBGrid4->text(0, 2), QStringLiteral("CARPETA"));
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(w->DBGrid4->currentColumn(), 0);
    EXPECT_TRUE(inPayments());
    EXPECT_EQ(count(QStringLiteral("select count(*) from pagos")), 0);

    // A click elsewhere before the amount was typed stores nothing.
    QTest::mouseClick(w->DBGrid5->viewport(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(inPayments());
    EXPECT_EQ(count(QStringLiteral("select count(*) from pagos")), 0);
    EXPECT_TRUE(w->DBGrid4->isAddingNew());

    // Finished with Tab, the line is saved and the cursor waits on the new line.
    clickPayments(0, 3);
    type(QStringLiteral("250"));
    key(Qt::Key_Tab);
    EXPECT_EQ(count(QStringLiteral("select count(*) from pagos where codpag = 1 and descrip = 'CARPETA' "
                                   "and importe = 250")),
              1);
    EXPECT_EQ(w->DBGrid4->currentRow(), 1);
    EXPECT_EQ(w->DBGrid4->currentColumn(), 0);
    for (int col = 1; col <= 3; ++col) {
        key(Qt::Key_Tab);
        EXPECT_TRUE(inPayments());
        EXPECT_EQ(w->DBGrid4->currentColumn(), col);
    }
    key(Qt::Key_Tab);
    EXPECT_FALSE(inPayments());   // past the last cell: on to the next control
    EXPECT_EQ(count(QStringLiteral("select count(*) from pagos")), 1);
    EXPECT_EQ(script().messageTexts(), QStringList{});
}

} // namespace
