// What the three browsers share: how the main window opens them, counting,
// the buttons, the colours, a browser shown again, and the layout.
#include "browsers_test.h"

#include "shell/finicio.h"
#include "support/layout_check.h"

#include <QApplication>

using namespace browsers_test;

namespace {

// Drives the browsers through real mouse and key events sent to the main window and to the
// browsers. settle() follows each input before any state is read.
class FrameTest : public BrowsersTest
{
protected:
    finicio *openMain()
    {
        // The pointer is also kept in main, which selectInMain() uses, so openMain() has to run
        // first.
        return main = showLoggedIn<finicio>(QStringLiteral("ANA"), 3);
    }
    // The main window lists the open course instances of known teachers.
    void selectInMain(int nrocur)
    {
        const int row = main->DBGrid1->findRow(QStringLiteral("nrocur"), nrocur);
        // A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_GE(row, 0);
        main->DBGrid1->setCurrentRow(row);
    }
    void press(QAbstractButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    template <class W>
    W *shown()
    {
        // loadedForm() only looks for a form already loaded and does not make one, so a button
        // that opened nothing shows up here as null. Callers assert the result again before they
        // use it.
        W *w = ui::loadedForm<W>();
        EXPECT_NE(w, nullptr);
        if (w) {
            EXPECT_TRUE(w->isVisible());
        }
        return w;
    }

    // Null until openMain() runs; some tests below open a browser without any main window.
    finicio *main = nullptr;
};

} // namespace

// The buttons of every level open the browsers, each on the main window's
// current course.
TEST_F(FrameTest, TheMainWindowsButtonsOpenTheBrowsersOnItsCurrentCourse)
{
    openMain();
    selectInMain(1002);
    press(main->command1[8]);
    fcursos *cursos = shown<fcursos>();
    ASSERT_NE(cursos, nullptr);
    EXPECT_EQ(currentKey(cursos->DBGrid1), 1002);

    // Selected again before each press, so the test does not depend on the row the main grid kept
    // while a browser opened.
    selectInMain(1002);
    press(main->command1[11]);
    fmaecur *maestro = shown<fmaecur>();
    ASSERT_NE(maestro, nullptr);
    // The main grid is searched by nrocur, but this browser is keyed by course: instance 1002
    // leads to course 102. In the same way, instance 40123 leads to key 7 in fprof below.
    EXPECT_EQ(currentKey(maestro->DBGrid1), 102);

    selectInMain(40123);
    press(main->command1[10]);
    fprof *profesores = shown<fprof>();
    ASSERT_NE(profesores, nullptr);
    EXPECT_EQ(currentKey(profesores->DBGrid1), 7);

    // The key handed over in seleccion has been used up by the browsers, and each of the three
    // still counts as open.
    EXPECT_TRUE(Module1::seleccion.isEmpty());
    EXPECT_EQ(Module1::ventanasAbiertas, 3);
}

TEST_F(FrameTest, ADoubleClickOnTheMainGridOpensTheCourseInstance)
{
    openMain();
    const int row = main->DBGrid1->findRow(QStringLiteral("nrocur"), 40123);
    ASSERT_GE(row, 0);
    main->DBGrid1->setCurrentRow(row);
    QTest::mouseDClick(main->DBGrid1->viewport(), Qt::LeftButton, {}, main->DBGrid1->cellRect(row, 2).center());
    settle();
    fcursos *w = shown<fcursos>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(currentKey(w->DBGrid1), 40123);
    EXPECT_EQ(w->text1[10]->text(), QStringLiteral("7 - PEREZ ANA"));
}

// Shown again while open, a browser only comes to the front; the course
// handed over meanwhile moves the grid at the next row change.
TEST_F(FrameTest, ABrowserShownAgainKeepsItsRowUntilTheNextRowChange)
{
    openMain();
    selectInMain(1001);
    press(main->command1[8]);
    fcursos *w = shown<fcursos>();
    ASSERT_NE(w, nullptr);
    // The header click comes first so that the row positions clicked below are known; row 1 then
    // has to be 1002.
    clickHeader(w->DBGrid1, 0);
    clickCell(w->DBGrid1, 1, 0);
    ASSERT_EQ(currentKey(w->DBGrid1), 1002);

    showActive(main);
    selectInMain(40123);
    press(main->command1[8]);
    EXPECT_EQ(ui::loadedForm<fcursos>(), w);
    EXPECT_EQ(currentKey(w->DBGrid1), 1002);
    // The browser was already loaded, so the new key waits in seleccion instead of moving the
    // grid, and the window is not counted twice.
    EXPECT_EQ(Module1::seleccion, QStringLiteral("40123"));
    EXPECT_EQ(Module1::ventanasAbiertas, 1);

    // This click is the row change that applies the waiting key. seleccion is emptied with it, so
    // the key works once.
    clickCell(w->DBGrid1, 5, 0);
    EXPECT_EQ(currentKey(w->DBGrid1), 40123);
    EXPECT_EQ(w->text1[0]->text(), QStringLiteral("40123"));
    EXPECT_TRUE(Module1::seleccion.isEmpty());
}

TEST_F(FrameTest, CancelAndEscCloseTheBrowserAndBringTheMainWindowBack)
{
    openMain();
    // Minimized first, so that the check for a restored main window can fail.
    main->minimize();
    settle();
    fmaecur *w = openBrowser<fmaecur>();
    EXPECT_EQ(Module1::ventanasAbiertas, 1);
    EXPECT_EQ(w->command1->text(), res(163));
    QTest::keyClick(w->DBGrid1, Qt::Key_Escape);
    settle();
    EXPECT_EQ(ui::loadedForm<fmaecur>(), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->windowState() & Qt::WindowMinimized);

    fprof *p = openBrowser<fprof>();
    EXPECT_EQ(Module1::ventanasAbiertas, 1);
    press(p->command1);
    EXPECT_EQ(ui::loadedForm<fprof>(), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    // Unlike the exit button, closing a browser leaves the database open and ends nothing.
    EXPECT_TRUE(Module1::baseDatos && Module1::baseDatos->isOpen());
    EXPECT_TRUE(ends.isEmpty());
}

TEST_F(FrameTest, TheCloseBoxOnlyUnloads)
{
    openMain();
    main->minimize();
    settle();
    fcursos *w = openBrowser<fcursos>();
    w->close();
    settle();
    EXPECT_EQ(ui::loadedForm<fcursos>(), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    // The close box leaves the main window minimized, where Esc restored it in the test above.
    EXPECT_TRUE(main->windowState() & Qt::WindowMinimized);
}

TEST_F(FrameTest, ExitClosesTheDatabaseAndEndsTheProgram)
{
    openMain();
    fcursos *w = openBrowser<fcursos>(QStringLiteral("1001"));
    EXPECT_EQ(w->butsalir->text(), res(103));
    EXPECT_EQ(w->butsalir->toolTip(), res(104));
    press(w->butsalir);
    // ends collects the exit codes: one ending, with code 0.
    EXPECT_EQ(ends, QList<int>{0});
    EXPECT_EQ(Module1::baseDatos, nullptr);
    EXPECT_TRUE(ui::loadedForms().isEmpty());
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
}

// The grid's text takes the main window's list colour as it is when the
// browser loads; a later choice does not reach it.
TEST_F(FrameTest, TheGridTakesTheMainWindowsListColourAtLoad)
{
    // With no main window loaded, the grid falls back to blue text on white.
    fprof *alone = openBrowser<fprof>();
    EXPECT_EQ(alone->DBGrid1->foreColor(), QColor(0, 0, 255));
    EXPECT_EQ(alone->DBGrid1->backColor(), QColor(255, 255, 255));
    alone->unload();
    settle();

    openMain();
    const struct { int option; QColor colour; } cases[] = {
        {1, QColor(0, 0, 128)}, {2, QColor(0, 0, 0)}, {0, QColor(0, 0, 255)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.option);
        QTest::mouseClick(main->Option1[c.option], Qt::LeftButton);
        fcursos *w = openBrowser<fcursos>();
        EXPECT_EQ(w->DBGrid1->foreColor(), c.colour);
        // Picks the next option while the browser is open: 1 goes to 2, 2 to 0, 0 to 1. The open
        // grid must keep the colour it loaded with.
        QTest::mouseClick(main->Option1[(c.option + 1) % 3], Qt::LeftButton);
        EXPECT_EQ(w->DBGrid1->foreColor(), c.colour);
        w->unload();
        settle();
    }
}

TEST_F(FrameTest, LayoutOfEachBrowser)
{
    {
        fcursos *w = openBrowser<fcursos>(QStringLiteral("40123"));
        expectTidyLayout(w, QStringLiteral("fcursos.png"));
        EXPECT_EQ(w->palette().color(QPalette::Window), QColor(0, 0, 128));
        EXPECT_EQ(w->Label1[0]->font().pointSizeF(), 9.75);
        EXPECT_GT(w->text1[2]->height(), w->text1[0]->height());
        // Each browser is unloaded before the next one opens, so the layouts are checked one at a
        // time.
        w->unload();
    }
    {
        fmaecur *w = openBrowser<fmaecur>(QStringLiteral("12"));
        expectTidyLayout(w, QStringLiteral("fmaecur.png"));
        w->unload();
    }
    {
        fprof *w = openBrowser<fprof>(QStringLiteral("40123"));
        expectTidyLayout(w, QStringLiteral("fprof.png"));
        w->unload();
    }
}
