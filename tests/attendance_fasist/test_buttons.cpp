// The print buttons, "&Cancelar" and "&Salir de la Aplicación".
#include "fasist_test.h"

#include "support/param_name.h"

using namespace fasist_test;

namespace {

// `button` is the index in Command2, and `code` is what Module1::tipoImpresion must hold once the
// dialog is open.
struct PrintCase
{
    const char *name;
    int button;
    int code;
};

class Printing : public FasistTest, public ::testing::WithParamInterface<PrintCase> {};

const PrintCase kPrints[] = {{"partial", 0, 1}, {"complete", 1, 2}};

} // namespace

TEST_P(Printing, HandsTheReportCodeToThePrintingDialog)
{
    open(QStringLiteral("1001"));
    // No case expects -1, so the test fails if the dialog never opens.
    int codeSeen = -1;
    // Set up before the click, because the handler runs while the dialog is open; its unload()
    // closes the dialog and lets the click return.
    script().modal(QStringLiteral("fimpr"), [&](ui::Form &f) {
        codeSeen = Module1::tipoImpresion;
        // The dialog reads the window beneath it.
        EXPECT_EQ(w->cantidadAlumnos(), 2);
        EXPECT_EQ(w->textoCurso(), QStringLiteral("01001 - PEINADO"));
        EXPECT_EQ(w->textoFecha(), QStringLiteral("04/03/2024"));
        f.unload();
    });
    click(w->Command2[GetParam().button]);
    EXPECT_EQ(codeSeen, GetParam().code);
    // Nothing left over: the scripted dialog was really shown.
    EXPECT_EQ(script().pendingAnswers(), 0);
    // Back from the dialog, the course is kept.
    EXPECT_EQ(w->textoCurso(), QStringLiteral("01001 - PEINADO"));
}

TEST_P(Printing, WithoutAPrinterOnlyTheMessage)
{
    printers(false);
    open(QStringLiteral("1001"));
    script().answer(ui::Answer::Ok);
    click(w->Command2[GetParam().button]);
    EXPECT_EQ(script().messageTexts(), QStringList{res(539)});
    // The refused click leaves no report code behind.
    EXPECT_EQ(Module1::tipoImpresion, 0);
}

INSTANTIATE_TEST_SUITE_P(Reports, Printing, ::testing::ValuesIn(kPrints), ParamName{});

TEST_F(FasistTest, CancelClosesTheWindowAndShowsTheMainWindow)
{
    open(QStringLiteral("1001"));
    // Minimized first, so the checks below show that cancelling restores the main window rather
    // than merely leaving it as it was.
    principal->minimize();
    settle();
    click(w->command1);
    settle();
    EXPECT_EQ(ui::loadedForm<fasist>(), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_TRUE(principal->isVisible());
    EXPECT_FALSE(principal->isMinimized());
    EXPECT_TRUE(ends.isEmpty());
}

TEST_F(FasistTest, CancelDoesNotCheckTheDateBoxAndEscDoesNothing)
{
    open(QStringLiteral("1001"));
    QLineEdit *edit = w->Combo1[1]->lineEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    // "xx" is no date, so leaving the box in the ordinary way would bring up a message. Esc must
    // keep the window open, and the click on Cancel must close it without that message.
    QTest::keyClicks(edit, QStringLiteral("xx"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_NE(ui::loadedForm<fasist>(), nullptr);
    click(w->command1);
    EXPECT_TRUE(script().messageTexts().isEmpty());
    EXPECT_EQ(ui::loadedForm<fasist>(), nullptr);
}

TEST_F(FasistTest, ExitEndsTheProgram)
{
    open(QStringLiteral("1001"));
    click(w->butsalir);
    // The program ended exactly once, with code 0, and its database connection was released.
    EXPECT_EQ(ends, QList<int>{0});
    EXPECT_EQ(Module1::baseDatos, nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
}

TEST_F(FasistTest, ClosingByTheTitleBarCountsTheWindowOff)
{
    open(QStringLiteral("1001"));
    // Closes without the Cancel button, and the count of open windows must still return to 0.
    w->close();
    settle();
    EXPECT_EQ(ui::loadedForm<fasist>(), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
}
