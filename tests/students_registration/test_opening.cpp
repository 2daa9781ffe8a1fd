// Opening from the main window, the layout, and the ways out.
#include "registration_test.h"
#include "shell/finicio.h"
#include "support/layout_check.h"

using namespace registration_test;

// Follows the registration window from the main window's button to each way out. Opening needs
// both a numbering row and the branch data, raises the count of open windows and clears the
// current student. Cancelling returns to the main window, while the exit button closes the
// database and ends the program.
TEST_F(RegistrationTest, OpensFromTheMainWindowAndCountsItself)
{
    auto *principal = showLoggedIn<finicio>(QStringLiteral("ADMIN"), 1);
    QTest::mouseClick(principal->command1[1], Qt::LeftButton);
    settle();
    w = ui::loadedForm<faltalum>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Module1::ventanasAbiertas, 1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Alta de Alumnos - CENTRO"));
    // The next code is one above the stored counter, 3 in the test data.
    EXPECT_EQ(w->text1[32]->text(), QStringLiteral("000004"));
    EXPECT_EQ(w->text1[12]->text(), QStringLiteral("ARGENTINA"));
    EXPECT_EQ(w->text1[34]->text(), QStringLiteral("12"));
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("Buenos Aires"));
    EXPECT_EQ(w->Combo1[0]->itemText(0), QStringLiteral("Buenos Aires"));
    EXPECT_EQ(w->Combo1[1]->currentText(), QStringLiteral("Soltero/a"));
    EXPECT_TRUE(w->Option1[8]->isChecked());
    EXPECT_TRUE(w->Option1[9]->isChecked());
    EXPECT_TRUE(w->Option2[0]->isChecked());
    EXPECT_EQ(w->command1[1]->text(), res(164));
    EXPECT_EQ(w->command1[0]->toolTip(), res(408));
    EXPECT_EQ(w->Label1[10]->text(), QStringLiteral("Entre Calle1"));

    // "&Cancelar" goes back to the main window.
    principal->showMinimized();
    settle();
    QTest::mouseClick(w->command1[0], Qt::LeftButton);
    settle();
    EXPECT_EQ(ui::findForm(QStringLiteral("faltalum")), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_FALSE(principal->isMinimized());
}

TEST_F(RegistrationTest, OpeningSetsTheCurrentStudentToZero)
{
    // Any value but zero would do; it makes the reset visible.
    Module1::alumnoActual = 77;
    open();
    EXPECT_EQ(Module1::alumnoActual, 0);
    EXPECT_EQ(focusName(), QStringLiteral("text1(0)"));
}

TEST_F(RegistrationTest, WithoutNumberingOrBranchTheWindowDoesNotOpen)
{
    Module1::baseDatos->execute(QStringLiteral("delete from tanumero"));
    // Queued before the window is asked for, because the message appears during that call.
    script().answer(ui::Answer::Ok);
    EXPECT_EQ(ui::formByName(QStringLiteral("faltalum")), nullptr);
    EXPECT_EQ(script().messageTexts().size(), 1);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);

    // Puts the numbering back, so that the missing branch is the only reason left for refusing.
    Module1::baseDatos->execute(QStringLiteral("insert into tanumero (codcom, period, numero) values ('A', 99, 3)"));
    Module1::datosFilial.clear();
    script().answer(ui::Answer::Ok);
    EXPECT_EQ(ui::formByName(QStringLiteral("faltalum")), nullptr);
    // The script keeps the earlier message, so two in all means one new one.
    EXPECT_EQ(script().messageTexts().size(), 2);
}

TEST_F(RegistrationTest, ExitClosesTheDatabaseAndEndsTheProgram)
{
    open();
    type(w->text1[14], QStringLiteral("X"));   // a refused value is no obstacle
    QTest::mouseClick(w->butsalir, Qt::LeftButton);
    settle();
    EXPECT_EQ(ends, QList<int>{0});
    EXPECT_EQ(Module1::baseDatos, nullptr);
    EXPECT_TRUE(ui::loadedForms().isEmpty());
    // The "X" in the document number must not raise a message on the way out.
    EXPECT_TRUE(script().messageTexts().isEmpty());
}

TEST_F(RegistrationTest, Layout)
{
    open();
    expectTidyLayout(w, QStringLiteral("faltalum.png"));
}
