// The demo installation: after the log-in with its account the main window
// is what the user sees.
#include "finicio_test.h"

#include "shell/flogo.h"

#include <memory>

using namespace finicio_test;

TEST_F(FinicioTest, TheDemoLogInShowsTheMainWindow)
{
    TestDir demo;
    ASSERT_NO_FATAL_FAILURE(makeDemo(demo.path()));

    Module1::baseDatos.reset();
    Module1::datosFilial.clear();
    settings::setProgramFolder(demo.path());
    settings::setCurrent(settings::readFrom(demo.path()));
    // Shared with the handler, which stays set until the fixture puts the
    // previous one back after unloading the windows, if an assertion ends
    // the test early.
    auto logoEnds = std::make_shared<QList<int>>();
    const flogo::FinPrograma previous = flogo::setFinPrograma([logoEnds](int code) { *logoEnds << code; });

    script().answer(ui::Answer::Ok).answer(ui::Answer::Ok);   // the first start's upgrade
    flogo *logo = ui::form<flogo>();
    ASSERT_NE(ui::loadedForm<flogo>(), nullptr);
    logo->show();
    logo->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(logo));
    QTest::keyClicks(logo->Text1[0], QStringLiteral("ADMIN"));
    QTest::keyClick(logo->Text1[0], Qt::Key_Return);
    QTest::keyClicks(logo->Text1[1], QStringLiteral("123"));
    QTest::keyClick(logo->Text1[1], Qt::Key_Return);
    settle();

    finicio *main = ui::loadedForm<finicio>();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle(), res(101) + QStringLiteral(" - FILIAL DEMO"));
    EXPECT_EQ(main->Label4->text(), res(102) + QStringLiteral("5"));   // the demo's open courses
    for (int b = 0; b < 14; ++b)
        EXPECT_TRUE(main->command1[b]->isEnabled()) << b;   // ADMIN is level 1
    EXPECT_TRUE(logoEnds->isEmpty());
    flogo::setFinPrograma(previous);
}
