// The window itself: how the main window opens it, its caption, texts and
// keys, its layout for each user, and the console of "QX".
#include "fimp_test.h"

#include "shell/finicio.h"
#include "support/layout_check.h"
#include "support/other_workstation.h"
#include "support/wait_limits.h"

using namespace fimp_test;

// The window is opened by a click on the main window and not by the fixture's open(), so the test
// looks it up itself and puts it in w. The count of open windows goes from 0 to 1 and back, and
// the main window is minimized just as long.
TEST_F(FimpTest, TheMainWindowsImportButtonOpensIt)
{
    finicio *main = showLoggedIn<finicio>(QStringLiteral("ADMIN"), 1);
    QTest::mouseClick(main->command1[5], Qt::LeftButton);
    settle();
    w = ui::loadedForm<fimp>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(main->isMinimized());
    EXPECT_EQ(Module1::ventanasAbiertas, 1);

    QTest::mouseClick(w->Command2, Qt::LeftButton);   // "&Cancelar"
    settle();
    // The form is looked up by name, because after the closing w must not be used any more.
    EXPECT_EQ(ui::findForm(QStringLiteral("fimp")), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_FALSE(main->isMinimized());
    EXPECT_TRUE(main->isVisible());
}

// The captions come from the numbered resource texts, except that of Command3, which is fixed.
// CENTRO after the dash is the branch text held in Module1::datosFilial.
TEST_F(FimpTest, CaptionAndTexts)
{
    open();
    EXPECT_EQ(w->windowTitle(), res(319) + QStringLiteral(" - CENTRO"));
    EXPECT_EQ(w->Label1[1]->text(), res(320));
    EXPECT_EQ(w->Label1[2]->text(), res(321));
    EXPECT_EQ(w->command1[0]->text(), res(322));
    EXPECT_EQ(w->Command2->text(), res(163));
    EXPECT_EQ(w->Command3->text(), QStringLiteral("accionar"));
    EXPECT_EQ(w->Label1[0]->text(), QString());
    EXPECT_EQ(w->Text1[0]->maxLength(), 3);
    EXPECT_EQ(w->Text1[1]->maxLength(), 3);
}

TEST_F(FimpTest, BeforeTheFirstImportTheCaptionEndsInTheDash)
{
    // Cleared before open(), since the caption is checked as it stands right after opening. With
    // no branch text the dash and its trailing blank stay.
    Module1::datosFilial.clear();
    open();
    EXPECT_EQ(w->windowTitle(), res(319) + QStringLiteral(" - "));
}

TEST_F(FimpTest, EnterMovesOnAndEscCloses)
{
    open();
    w->Text1[0]->setFocus();
    // Return moves from the first box to the second, and Escape is pressed there, so closing works
    // from a box other than the first.
    QTest::keyClick(w->Text1[0], Qt::Key_Return);
    EXPECT_TRUE(w->Text1[1]->hasFocus());
    QTest::keyClick(w->Text1[1], Qt::Key_Escape);
    settle();
    EXPECT_EQ(ui::findForm(QStringLiteral("fimp")), nullptr);
}

TEST_F(FimpTest, OtherUsersGetTheShortWindowWithoutConsole)
{
    open(QStringLiteral("ADMIN"));
    EXPECT_FALSE(w->conConsola());
    EXPECT_FALSE(w->Text2->isVisible());
    EXPECT_FALSE(w->Command3->isVisible());
    // The status label must still fit in the shortened window.
    EXPECT_LE(w->Label1[0]->geometry().bottom(), w->height());
    expectTidyLayout(w, QStringLiteral("fimp.png"));
    // Kept as a number because unloadAll() ends this window and the next open() gives w another
    // one.
    const int shortHeight = w->height();
    ui::unloadAll();
    settle();

    open(QStringLiteral("QX"));
    EXPECT_TRUE(w->conConsola());
    EXPECT_TRUE(w->Text2->isVisible());
    EXPECT_TRUE(w->Command3->isVisible());
    EXPECT_GT(w->Text2->y(), w->Label1[0]->geometry().bottom());
    // The console lies below the status label and makes the window more than twice as high: with a
    // short height of 200, 400 would still fail.
    EXPECT_GT(w->height(), 2 * shortHeight);
    expectTidyLayout(w, QStringLiteral("fimp_qx.png"));
}

TEST_F(FimpTest, TheConsoleRunsTheTypedStatementForQX)
{
    open(QStringLiteral("QX"));
    w->Text2->setPlainText(QStringLiteral("update maealu set apellido = 'CONSOLA' where codalu = 1"));
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    EXPECT_EQ(Module1::baseDatos->scalar(QStringLiteral("select apellido from maealu where codalu = 1")).toString(),
              QStringLiteral("CONSOLA"));
    // Depth 0 after the click shows that the console ended its own transaction. The typed text
    // stays in the box, and success brings no message.
    EXPECT_EQ(Module1::baseDatos->transactionDepth(), 0);
    EXPECT_EQ(w->Text2->toPlainText(), QStringLiteral("update maealu set apellido = 'CONSOLA' where codalu = 1"));
    EXPECT_TRUE(script().shown().isEmpty());
}

TEST_F(FimpTest, TheConsoleShowsTheEnginesRefusalWithNothingOpen)
{
    open(QStringLiteral("QX"));
    w->Text2->setPlainText(QStringLiteral("update nosuchtable set x = 1"));
    // Announced before the click, because the message comes up while the click is still being
    // handled.
    expectMessages(1);
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    ASSERT_EQ(script().messageTexts().size(), 1);
    EXPECT_TRUE(script().messageTexts().at(0).startsWith(QStringLiteral("Error 1: ")));
    EXPECT_TRUE(script().messageTexts().at(0).contains(QStringLiteral("nosuchtable")));
    EXPECT_EQ(Module1::baseDatos->transactionDepth(), 0);
}

// Another workstation reads past the wait when the console commits: the
// refusal is shown and the change rolled back, so the console's connection
// holds no transaction, lock or turn: once the read has ended, another
// connection opens the file and writes at once.
TEST_F(FimpTest, TheConsoleRollsBackACommitAnotherWorkstationsReadRefuses)
{
    open(QStringLiteral("QX"));
    // The changed limits serve the refused commit alone and are put back before the second
    // connection writes.
    WaitLimitsFor limits({300, 600});
    {
        // The reader lives in this inner block, so its read lasts through the click and the
        // checks, and ends at the closing brace.
        OtherWorkstation reader(base1(), values.password, OtherWorkstation::Holds::Read);
        ASSERT_TRUE(reader.holding()) << reader.failure().toStdString();
        w->Text2->setPlainText(QStringLiteral("update maealu set apellido = 'CONSOLA' where codalu = 1"));
        expectMessages(1);
        QTest::mouseClick(w->Command3, Qt::LeftButton);
        ASSERT_EQ(script().messageTexts().size(), 1);
        EXPECT_TRUE(script().messageTexts().at(0).startsWith(QStringLiteral("Error 5: ")))
            << script().messageTexts().at(0).toStdString();
        // Checked while the reader still holds the file: the rollback must not wait for the read
        // to end.
        EXPECT_EQ(Module1::baseDatos->transactionDepth(), 0);
    }
    limits.restore();

    auto other = db::Database::open(base1(), values.password);
    db::Transaction write(*other);
    other->execute(QStringLiteral("update maealu set nombres = 'OTRA' where codalu = 2"));
    write.commit();
    // Read through the second connection, so the value comes from the file and not from what the
    // console's connection may still hold.
    EXPECT_NE(other->scalar(QStringLiteral("select apellido from maealu where codalu = 1")).toString(),
              QStringLiteral("CONSOLA"));
    // The console's own connection must see the other's write, which it could not if it were still
    // inside an old read.
    EXPECT_EQ(Module1::baseDatos->scalar(QStringLiteral("select nombres from maealu where codalu = 2")).toString(),
              QStringLiteral("OTRA"));
}

TEST_F(FimpTest, TheConsoleDoesNothingForOtherUsers)
{
    open(QStringLiteral("ADMIN"));
    w->Text2->setPlainText(QStringLiteral("delete from maealu"));
    // click() works the button directly, because for this user it is not visible and a mouse could
    // not reach it. The statement would empty the table, so the three rows prove it was not run.
    w->Command3->click();
    EXPECT_EQ(Module1::baseDatos->scalar(QStringLiteral("select count(*) from maealu")).toInt(), 3);
}
