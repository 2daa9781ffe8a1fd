// The filter boxes: each alone and combined, the typed dates and their check.
#include "finicio_test.h"

#include <QLineEdit>

using namespace finicio_test;

namespace {

struct Choice
{
    // Index into Combo1: 0 course, 1 state, 5 teacher, 2 and 3 the start date from and up to, 6
    // and 7 the end date from and up to.
    int box;
    QString entry;
};

struct FilterCase
{
    const char *name;
    // Applied in this order, so a later choice in the same box replaces the earlier one.
    QList<Choice> choices;
    QList<int> expected;
};

// Builds a date box entry with the month in two digits: month(3) in 2026 gives "03/2026".
QString month(int m)
{
    return QStringLiteral("%1/%2").arg(m, 2, 10, QLatin1Char('0')).arg(QDate::currentDate().year());
}

} // namespace

// The window opens with the open state chosen, so a case that leaves box 1 alone lists open
// instances only. A month stands for its first day in the "up to" boxes too: up to March keeps
// 1008, which starts on the 1st, and drops 1009, which starts on the 15th. Instances without the
// date pass either bound, as 1002 does for the end date and 1005 for both.
TEST_F(FinicioTest, EachFilterAloneAndCombined)
{
    const FilterCase cases[] = {
        {"every state", {{1, res(109)}}, {1002, 1005, 1006, 1003, 1009, 1001, 1007, 1008}},
        {"finished", {{1, res(256)}}, {1003}},
        {"cancelled", {{1, res(257)}}, {1005}},
        {"reserved", {{1, res(258)}}, {1006}},
        {"cancelled reservation", {{1, res(259)}}, {}},
        {"course 101", {{0, QStringLiteral("101-PEINADO")}}, {1001, 1008}},
        {"teacher 2", {{5, QStringLiteral("002-PEREZ JUAN")}}, {1002, 1008}},
        {"starts from March", {{2, month(3)}}, {1009, 1008}},
        {"starts up to March", {{3, month(3)}}, {1002, 1001, 1008}},
        {"ends from March", {{6, month(3)}}, {1002, 1009, 1008}},
        {"ends up to March", {{7, month(3)}}, {1002, 1001}},
        {"every state, starts from March", {{1, res(109)}, {2, month(3)}}, {1005, 1009, 1008}},
        {"every state, ends up to March", {{1, res(109)}, {7, month(3)}}, {1002, 1005, 1006, 1003, 1001, 1007}},
        {"teacher 1, every state", {{5, QStringLiteral("001-GOMEZ MARIA")}, {1, res(109)}}, {1003, 1009, 1001, 1007}},
        {"course 101 back to all", {{0, QStringLiteral("101-PEINADO")}, {0, res(108)}}, {1002, 1009, 1001, 1008}},
        {"a bound back to TODAS", {{2, month(3)}, {2, res(254)}}, {1002, 1009, 1001, 1008}},
    };
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        for (const Choice &choice : c.choices)
            ASSERT_TRUE(w->Combo1[choice.box]->selectText(choice.entry)) << choice.entry.toStdString();
        EXPECT_EQ(listed(), c.expected);
        EXPECT_EQ(w->Label4->text(), res(102) + QString::number(c.expected.size()));
        ui::unloadAll();
        // Carries out the pending deletions now, without waiting for an event loop, so that the
        // next case starts from a new window with its default choices.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(FinicioTest, CourseAndTeacherBoxesShowTheirTextAsTooltip)
{
    open();
    w->Combo1[0]->selectText(QStringLiteral("101-PEINADO"));
    w->Combo1[5]->selectText(QStringLiteral("002-PEREZ JUAN"));
    EXPECT_EQ(w->Combo1[0]->toolTip(), QStringLiteral("101-PEINADO"));
    EXPECT_EQ(w->Combo1[5]->toolTip(), QStringLiteral("002-PEREZ JUAN"));
}

TEST_F(FinicioTest, ATypedDateFiltersOnThatDayAndBlankingRemovesTheBound)
{
    open();
    QComboBox *box = w->Combo1[2];
    box->setFocus();
    settle();
    // The typed keys must replace the entry shown, not be added to it.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, QStringLiteral("15/03/") + QString::number(year()));
    // The typed text takes effect on leaving the box. Of the open instances 1008 starts on the 1st
    // and falls out, while 1009 starts on the 15th itself and stays, the bound being inclusive.
    key(box, Qt::Key_Tab);
    EXPECT_EQ(w->filtros().iniDesde, QDate(year(), 3, 15));
    EXPECT_EQ(listed(), (QList<int>{1009}));

    box->setFocus();
    settle();
    // An empty box reads as a valid text without a date, so the bound goes and the default list
    // comes back.
    box->lineEdit()->clear();
    key(box, Qt::Key_Tab);
    EXPECT_FALSE(w->filtros().iniDesde.has_value());
    EXPECT_EQ(listed(), (QList<int>{1002, 1009, 1001, 1008}));
}

TEST_F(FinicioTest, LeavingADateBoxUnchangedDoesNotRunTheQuery)
{
    open();
    // A header click on a listed grid reorders at once; on leaving the box
    // unchanged nothing reruns, so the order given afterwards stays unseen.
    w->Combo1[3]->setFocus();
    settle();
    const QString before = w->consultaCursos().sql;
    key(w->Combo1[3], Qt::Key_Tab);
    EXPECT_EQ(w->consultaCursos().sql, before);
    // The entry left as it was passes the check, so the focus moves on.
    EXPECT_NE(focusName(), QStringLiteral("Combo1(3)"));
}

// A refused text shows message 260, brings the focus back to its box and leaves the list as it
// was. Each answer is queued before the action that raises the message, because the message is
// answered while that action is still running.
TEST_F(FinicioTest, ATypedTextThatIsNoDateIsRefusedAndKeepsTheFocus)
{
    open();
    QComboBox *box = w->Combo1[6];
    box->setFocus();
    settle();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, QStringLiteral("31/02/2024"));
    script().answer(ui::Answer::Ok);
    key(box, Qt::Key_Tab);
    EXPECT_EQ(script().messageTexts(), QStringList{res(260)});
    EXPECT_EQ(focusName(), QStringLiteral("Combo1(6)"));
    EXPECT_EQ(listed(), (QList<int>{1002, 1009, 1001, 1008}));

    // A click on another control is refused the same way.
    script().answer(ui::Answer::Ok);
    QTest::mouseClick(w->Combo1[0], Qt::LeftButton);
    settle();
    EXPECT_EQ(script().messageTexts().size(), 2);
    EXPECT_EQ(focusName(), QStringLiteral("Combo1(6)"));

    // The exit button does not wait for the check.
    QTest::mouseClick(w->butsalir, Qt::LeftButton);
    settle();
    EXPECT_EQ(ends, QList<int>{0});
    // Still the two earlier messages: the exit button ended the program with code 0 although the
    // refused text was still in the box.
    EXPECT_EQ(script().messageTexts().size(), 2);
}

TEST_F(FinicioTest, AfterARefusedTextTheNextAcceptedOneRunsTheQuery)
{
    open();
    QComboBox *box = w->Combo1[7];
    box->setFocus();
    settle();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, QStringLiteral("XX"));
    script().answer(ui::Answer::Ok);
    key(box, Qt::Key_Tab);
    // The refusal left the focus in this box with "XX" in it; without selecting it the date would
    // be added to that text and refused as well.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, QStringLiteral("01/03/") + QString::number(year()));
    key(box, Qt::Key_Tab);
    EXPECT_EQ(w->filtros().finHasta, QDate(year(), 3, 1));
    // 1002 has no end date and 1001 ended in 2024, so both pass the bound of 1 March.
    EXPECT_EQ(listed(), (QList<int>{1002, 1001}));
}

// Whether a text has changed must be judged against the same box's earlier content. If it were
// compared with the box that receives the focus, the equal dates would look unchanged and the
// query would be skipped.
TEST_F(FinicioTest, ADateTypedLikeTheNextBoxsRunsTheQuery)
{
    open();
    const QString marzo15 = QStringLiteral("15/03/") + QString::number(year());
    QComboBox *hasta = w->Combo1[3];
    hasta->setFocus();
    settle();
    hasta->lineEdit()->selectAll();
    QTest::keyClicks(hasta, marzo15);
    // Up to the 15th, inclusive, still lets all four open instances through.
    key(hasta, Qt::Key_Tab);
    const QList<int> antes = listed();

    // Typed into the box before, and left for the box that holds the same.
    QComboBox *desde = w->Combo1[2];
    desde->setFocus();
    settle();
    desde->lineEdit()->selectAll();
    QTest::keyClicks(desde, marzo15);
    key(desde, Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("Combo1(3)"));
    // Only 1009 starts on the 15th, the one day that meets both bounds.
    EXPECT_EQ(listed(), (QList<int>{1009}));
    EXPECT_NE(listed(), antes);
}
