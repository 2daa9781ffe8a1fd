// The checks as the user leaves a box: dates, document, branch of origin,
// and the form's reactions.
#include "registration_test.h"

using namespace registration_test;

TEST_F(RegistrationTest, ADateOutsideItsWindowKeepsTheFocus)
{
    open();
    // The years are counted from today, so the cases hold whenever the test runs. 1 January of y -
    // 10 is at least ten years back on any day of year y, while 1 January of y - 9 is always less
    // than ten.
    const int y = QDate::currentDate().year();
    const struct { int box; QString digits; bool accepted; } cases[] = {
        {0, QStringLiteral("0101%1").arg(y - 9), false},
        {0, QStringLiteral("0101%1").arg(y - 10), true},
        {0, QStringLiteral("3102%1").arg(y - 20), false},
        {0, QStringLiteral("0503"), false},   // partly typed
        {1, QStringLiteral("0101%1").arg(y - 16), false},
        {1, QStringLiteral("0101%1").arg(y + 1), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.digits.toStdString());
        ui::DateBox *box = w->MaskEdBox1[c.box];
        box->clearDate();
        typeDate(box, c.digits);
        // Forgets what was shown so far, so that the check below sees only the messages of leaving
        // the box.
        script().clearShown();
        // An answer is queued only where a message is due; an accepted date must show none.
        if (!c.accepted)
            script().answer(ui::Answer::Ok);
        leave(box);
        EXPECT_EQ(script().messageTexts(), c.accepted ? QStringList{} : QStringList{res(260)});
        // Compares two truths: the focus is still in the box exactly when the date was refused.
        EXPECT_EQ(focusName() == box->objectName(), !c.accepted);
        // Emptied so that the next case, which may click into the other box, does not leave a
        // refused date behind and raise its message again.
        box->clearDate();
    }
    // An empty box passes without a check.
    w->MaskEdBox1[0]->clearDate();
    leave(w->MaskEdBox1[0]);
    EXPECT_NE(focusName(), QStringLiteral("MaskEdBox1(0)"));
}

TEST_F(RegistrationTest, AClickAnywhereInAnEmptyDateBoxTypesTheDateFromItsStart)
{
    open();
    // The click lands at the fraction `at` of the box's width, so 0.9 falls near the right edge,
    // well past where the first digit belongs.
    const struct { int box; double at; QString digits; QString shown; } cases[] = {
        {1, 0.5, QStringLiteral("14122026"), QStringLiteral("14/12/2026")},
        {0, 0.3, QStringLiteral("15032001"), QStringLiteral("15/03/2001")},
        {0, 0.9, QStringLiteral("15032001"), QStringLiteral("15/03/2001")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        ui::DateBox *box = w->MaskEdBox1[c.box];
        box->clearDate();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(int(box->width() * c.at), box->height() / 2));
        QTest::keyClicks(box, c.digits);
        // The state is checked as well as the text: the digits must have made a real date, not
        // just filled the mask.
        settle();
        EXPECT_EQ(box->maskedText(), c.shown);
        EXPECT_EQ(box->state(), ui::DateBox::State::Date);
    }
    // Going from box 1 to box 0 also leaves box 1 with its date, which must pass quietly.
    EXPECT_TRUE(script().messageTexts().isEmpty());
}

TEST_F(RegistrationTest, TheDocumentMustBeANumberNoStudentHolds)
{
    open();
    // Left empty: refused.
    QTest::mouseClick(w->text1[14], Qt::LeftButton);
    settle();
    // The answer has to be waiting before the box is left, since the message opens during that
    // step.
    script().answer(ui::Answer::Ok);
    leave(w->text1[14]);
    EXPECT_EQ(script().messageTexts(), QStringList{res(524)});
    EXPECT_EQ(focusName(), QStringLiteral("text1(14)"));

    // The DNI of student 1: refused, with the student shown.
    script().clearShown();
    // The refusal kept the focus here, so the digits are typed without another click.
    keys(w->text1[14], QStringLiteral("30111222"));
    script().answer(ui::Answer::Ok);
    leave(w->text1[14]);
    // The message is followed by a carriage return and then the holder's code, surname and names.
    EXPECT_EQ(script().messageTexts(), QStringList{res(525) + QStringLiteral("\r1 GARCIA ANA")});
    EXPECT_EQ(focusName(), QStringLiteral("text1(14)"));

    // The same number as an LC: accepted.
    script().clearShown();
    // Only the document type changes; the box still holds 30111222 and the focus. Leaving it again
    // shows that the number is compared together with its type.
    w->Combo1[2]->selectText(QStringLiteral("LC"));
    leave(w->text1[14]);
    EXPECT_TRUE(script().messageTexts().isEmpty());
    EXPECT_NE(focusName(), QStringLiteral("text1(14)"));
}

TEST_F(RegistrationTest, ABadValueStopsTheSaveButNotTheCancel)
{
    open();
    fillRequired();
    type(w->text1[34], QStringLiteral("AB"));
    script().answer(ui::Answer::Ok);
    // Clicking the button takes the focus from text1(34), so its check runs and stops the save.
    // One Ok is enough because the save's own questions are never reached.
    click(w->command1[1]);
    EXPECT_EQ(script().messageTexts(), QStringList{res(326)});
    EXPECT_EQ(focusName(), QStringLiteral("text1(34)"));
    // The counter stands at 3, so a saved student would have received code 4.
    EXPECT_TRUE(student(4).isEmpty());

    // Blank is accepted.
    script().clearShown();
    w->text1[34]->clear();
    leave(w->text1[34]);
    EXPECT_TRUE(script().messageTexts().isEmpty());

    // Esc leaves with a refused value in a box, without its message.
    type(w->text1[14], QStringLiteral("X"));
    // No answer is queued: leaving through Esc must not raise the message that Tab would.
    QTest::keyClick(w->text1[14], Qt::Key_Escape);
    settle();
    EXPECT_TRUE(script().messageTexts().isEmpty());
    // Looked up by name and not through w, because Esc has closed the window.
    EXPECT_EQ(ui::findForm(QStringLiteral("faltalum")), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
}

TEST_F(RegistrationTest, TheFormReactsToSexAndStudies)
{
    open();
    // The state on opening: frames 5 and 9 show, 11 does not. isHidden() reads the frame's own
    // flag, so a hidden parent does not affect the result.
    EXPECT_FALSE(w->Frame1[5]->isHidden());
    EXPECT_TRUE(w->Frame1[11]->isHidden());
    EXPECT_FALSE(w->Frame1[9]->isHidden());
    w->Combo1[3]->selectText(QStringLiteral("Masculino"));
    EXPECT_TRUE(w->Frame1[5]->isHidden());
    w->Combo1[3]->selectText(QStringLiteral("Femenino"));
    EXPECT_FALSE(w->Frame1[5]->isHidden());

    // Option2(8) hides all three study frames at once, and Option1(8) brings all three back.
    QTest::mouseClick(w->Option2[8], Qt::LeftButton);
    settle();
    for (int i : {9, 10, 11})
        EXPECT_TRUE(w->Frame1[i]->isHidden()) << i;
    QTest::mouseClick(w->Option1[8], Qt::LeftButton);
    settle();
    for (int i : {9, 10, 11})
        EXPECT_FALSE(w->Frame1[i]->isHidden()) << i;
    EXPECT_TRUE(w->Option2[10]->isChecked());   // the university frame shows anyway
    // Option2(10) is already checked, so Option1(10) is chosen first to make the later click a
    // real change.
    QTest::mouseClick(w->Option1[10], Qt::LeftButton);
    settle();
    EXPECT_FALSE(w->Frame1[11]->isHidden());
    QTest::mouseClick(w->Option2[10], Qt::LeftButton);
    settle();
    EXPECT_TRUE(w->Frame1[11]->isHidden());
    // Option2(10) hides frame 11 alone; frame 10 stays.
    EXPECT_FALSE(w->Frame1[10]->isHidden());
}

TEST_F(RegistrationTest, BoxesTakeTheirWidthAndTheCodePageOnly)
{
    open();
    type(w->text1[0], QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // Of the 26 letters typed, the first 20 stay and U to Z are dropped.
    EXPECT_EQ(w->text1[0]->text(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    w->text1[1]->clear();
    // Both last characters lie outside ASCII, so keys() sends them as raw key events. The box
    // drops Ω and keeps €, so it filters by code page and not by ASCII.
    type(w->text1[1], QStringLiteral("ANAΩ€"));
    EXPECT_EQ(w->text1[1]->text(), QStringLiteral("ANA€"));
    EXPECT_EQ(w->text1[14]->maxLength(), 9);
    EXPECT_EQ(w->text1[34]->maxLength(), 3);
    EXPECT_TRUE(w->text1[32]->isReadOnly());
}

TEST_F(RegistrationTest, EnterMovesToTheNextBox)
{
    open();
    type(w->text1[0], QStringLiteral("ROMERO"));
    // Return moves on as Tab does, and the text typed must survive the move.
    QTest::keyClick(w->text1[0], Qt::Key_Return);
    settle();
    EXPECT_EQ(focusName(), QStringLiteral("text1(1)"));
    EXPECT_EQ(w->text1[0]->text(), QStringLiteral("ROMERO"));
}
