// Typing a payment as the secretary does: a click on the code cell of the new
// line, then the cells one after another with Tab or with Enter; both store
// the same movement, and the focus leaves the grid only past its last cell.
// A line the window refuses to store is said once per try, and the cursor
// stays on it.
#include "pagos_test.h"

#include "attendance/fasist_pagos.h"
#include "platform/dates.h"
#include "support/param_name.h"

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

// A line the window refuses, left with the keys that move along the line:
// the refusal's words show once for each try, the cursor stays on the line's
// amount and the keyboard in the grid, and nothing is stored.
struct RefusedLine
{
    const char *name;
    int level;
    bool yesterdays;   // a movement of yesterday, without description, stored first
    int col;           // the cell typed into, on the first line
    const char *text;
    Qt::Key way;
    const char *message;
};

const RefusedLine kRefusedLines[] = {
    {"NoCodeEnter", 1, false, 3, "100", Qt::Key_Return, "Debe ingresar el código de operación"},
    {"NoCodeTab", 1, false, 3, "100", Qt::Key_Tab, "Debe ingresar el código de operación"},
    {"YesterdaysLineByLevelThreeEnter", 3, true, 2, "nota", Qt::Key_Return, "Error en la fecha ingresada"},
    {"YesterdaysLineByLevelThreeTab", 3, true, 2, "nota", Qt::Key_Tab, "Error en la fecha ingresada"},
};

class PagosRefusedLine : public PagosTypingTest, public ::testing::WithParamInterface<RefusedLine> {};

TEST_P(PagosRefusedLine, IsSaidOnceAndKeepsTheCursor)
{
    const RefusedLine &c = GetParam();
    if (c.yesterdays)
        pay(dates::canonical(QDate::currentDate().addDays(-1)), 1001, 1, 1, 500);
    open(c.level);
    loadMode();
    detailView();
    const int stored = count(QStringLiteral("select count(*) from pagos"));
    clickPayments(0, c.col);
    type(QString::fromUtf8(c.text));
    // On along the line to its amount, then past it.
    for (int col = c.col; col < 3; ++col) {
        key(c.way);
        ASSERT_EQ(w->DBGrid4->currentColumn(), col + 1);
    }
    EXPECT_EQ(script().messageTexts(), QStringList{});
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        script().answer(ui::Answer::Ok);
        key(c.way);
        EXPECT_EQ(script().messageTexts(), QStringList(attempt, QString::fromUtf8(c.message)));
        EXPECT_EQ(script().pendingAnswers(), 0);
        EXPECT_TRUE(inPayments());
        EXPECT_EQ(w->DBGrid4->currentRow(), 0);
        EXPECT_EQ(w->DBGrid4->currentColumn(), 3);
        EXPECT_TRUE(w->DBGrid4->isLineDirty());
        EXPECT_EQ(count(QStringLiteral("select count(*) from pagos")), stored);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from pagos where descrip = 'NOTA'")), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, PagosRefusedLine, ::testing::ValuesIn(kRefusedLines), ParamName{});

// The Delete key on a line a level three user may not delete: said once, the
// line stays, and so does the keyboard.
TEST_F(PagosTypingTest, ADeleteRefusedIsSaidOnce)
{
    pay(dates::canonical(QDate::currentDate()), 1001, 1, 1, 500);
    open(3);
    loadMode();
    detailView();
    ASSERT_EQ(w->DBGrid4->recordCount(), 1);
    clickPayments(0, 2);
    QTest::mouseClick(w->DBGrid4->viewport(), Qt::LeftButton, {}, w->DBGrid4->selectorRect(0).center());
    settle();
    script().answer(ui::Answer::Ok);
    key(Qt::Key_Delete);
    EXPECT_EQ(script().messageTexts(), QStringList{fasist_pagos::textoNoSeElimina()});
    EXPECT_EQ(script().pendingAnswers(), 0);
    EXPECT_TRUE(inPayments());
    EXPECT_EQ(w->DBGrid4->recordCount(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from pagos")), 1);
}

} // namespace
