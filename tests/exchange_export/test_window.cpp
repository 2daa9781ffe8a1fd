// The export window: how the main window opens it, its texts and layout,
// and how it ends after an export or without data.
#include "fexp_test.h"

#include "shell/finicio.h"
#include "support/layout_check.h"
#include "platform/ui/long_work.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace fexp_test;

namespace {

// Tests get `w` in one of two ways: through open(), or by clicking the main window's button and
// looking the form up. Either must happen before start(), which dereferences `w`.
class Window : public ExportTest
{
protected:
    fexp *open()
    {
        w = showLoggedIn<fexp>(QStringLiteral("ADMIN"), 1);
        return w;
    }
    void start()
    {
        QTest::mouseClick(w->command1[0], Qt::LeftButton);
        settle();
    }
    // Null until a test sets it. Once the window may have closed, the tests look it up by name
    // with findForm() instead of reading through this pointer.
    fexp *w = nullptr;
};

} // namespace

TEST_F(Window, TheMainWindowsExportButtonOpensIt)
{
    finicio *main = showLoggedIn<finicio>(QStringLiteral("ADMIN"), 1);
    QTest::mouseClick(main->command1[6], Qt::LeftButton);
    settle();
    // The main window created the form here, not open(), so `w` has to be fetched. The assertion
    // ends the test before a null pointer is used.
    w = ui::loadedForm<fexp>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(main->isMinimized());
    EXPECT_EQ(Module1::ventanasAbiertas, 1);

    QTest::mouseClick(w->Command2, Qt::LeftButton);   // "&Cancelar"
    settle();
    EXPECT_EQ(ui::findForm(QStringLiteral("fexp")), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_FALSE(main->isMinimized());
    EXPECT_TRUE(main->isVisible());
}

TEST_F(Window, CaptionTextsAndLayout)
{
    open();
    EXPECT_EQ(w->windowTitle(), res(485) + QStringLiteral(" - CENTRO"));
    EXPECT_EQ(w->Label1[0]->text(), res(517));
    EXPECT_EQ(w->command1[0]->text(), res(486));
    EXPECT_EQ(w->Command2->text(), res(163));
    EXPECT_EQ(w->Label2->text(), QString());
    expectTidyLayout(w, QStringLiteral("fexp.png"));
    // The longest status text still fits the status label.
    w->Label2->setText(res(512));
    expectTidyLayout(w, QStringLiteral("fexp_estado.png"));
}

TEST_F(Window, AFinishedExportShowsTheArchivesNameAndCloses)
{
    finicio *main = showLoggedIn<finicio>(QStringLiteral("ADMIN"), 1);
    QTest::mouseClick(main->command1[6], Qt::LeftButton);
    settle();
    w = ui::loadedForm<fexp>();
    ASSERT_NE(w, nullptr);
    // Queued before start(), because the message comes up while the click is being handled.
    script().answer(ui::Answer::Ok);
    start();

    // Comparing the whole list also shows that no other message appeared.
    EXPECT_EQ(script().messageTexts(),
              QStringList{res(515) + QStringLiteral("012") + QStringLiteral(" en ") + ocen() + QLatin1Char('\r')
                          + res(519)});
    EXPECT_EQ(ui::findForm(QStringLiteral("fexp")), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_FALSE(main->isMinimized());
    // The archive is the only name left in the folder, so an intermediate file left behind would
    // fail this too.
    EXPECT_EQ(names(ocen()), QStringList{QStringLiteral("FILIAL.012")});
}

TEST_F(Window, WithoutBranchDataTheWindowStaysOpen)
{
    // The table is emptied before the window opens, so the form never sees a branch row.
    sql(QStringLiteral("delete from tatitulomaefil"));
    open();
    script().answer(ui::Answer::Ok);
    start();
    EXPECT_EQ(script().messageTexts(), QStringList{QStringLiteral("No hay datos para exportar")});
    // Must be the same window, not a reopened one; the lines below still use `w`.
    ASSERT_EQ(ui::findForm(QStringLiteral("fexp")), w);
    EXPECT_EQ(w->Label2->text(), QString());
    // Neither the converter nor the archiver was called.
    EXPECT_TRUE(fake.llamadas.isEmpty());

    w->command1[0]->setFocus();
    QTest::keyClick(w->command1[0], Qt::Key_Escape);
    settle();
    EXPECT_EQ(ui::findForm(QStringLiteral("fexp")), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
}

// While the converter runs (the program waits for it), the window paints,
// its buttons are disabled, and a second click or Esc does nothing.
TEST_F(Window, WhileItRunsTheWindowPaintsAndASecondClickDoesNothing)
{
    open();
    bool disabled = false;
    bool clicksProcessed = false;
    fake.alConvertir = [&] {
        // Sampled during the conversion, since the window is gone once start() returns.
        disabled = !w->command1[0]->isEnabled() && !w->Command2->isEnabled();
        // The timer only queues the input; it is delivered while the loop below runs, when `w` and
        // the captured locals still exist.
        QTimer::singleShot(0, [&] {
            QTest::mouseClick(w->command1[0], Qt::LeftButton);
            QTest::mouseClick(w->Command2, Qt::LeftButton);
            QTest::keyClick(w, Qt::Key_Escape);
            clicksProcessed = true;
        });
        // What the wait for an external program does meanwhile.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300)
            ui::LongWork::keepPaintingCurrent();
    };
    script().answer(ui::Answer::Ok);
    start();

    EXPECT_TRUE(disabled);
    // Without this check the test would also pass if the clicks had never been delivered.
    EXPECT_TRUE(clicksProcessed);
    // One conversion, then one archiving: a second click that got through would add entries.
    EXPECT_EQ(fake.llamadas, (QStringList{QStringLiteral("ORV903"), QStringLiteral("ARJ")}));
    EXPECT_EQ(script().messageTexts().size(), 1);   // the archive's message, once
    EXPECT_EQ(ui::findForm(QStringLiteral("fexp")), nullptr);
    EXPECT_EQ(names(ocen()), QStringList{QStringLiteral("FILIAL.012")});
}
