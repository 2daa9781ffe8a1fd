// The button panel: captions, levels, what each button hands over and opens,
// its guards, the print hand-over, and the exit.
#include "finicio_test.h"

using namespace finicio_test;

namespace {

// These are the twelve windows that the hand-over table further down opens. Buttons 0 and 9 have
// no entry, since they lead to the backup and to printing, which their own tests script.
const char *const kWindows[] = {"faltalum", "flistalum", "fmodalu", "fasist", "fimp", "fexp", "fintcur",
                                "fcursos", "fprof", "fmaecur", "fpag", "flistacertificado"};

// Registers the names after the base fixture is ready, so that a press leaves the name of the
// window it opened in shownWindows, which the tests clear between presses.
class FinicioPanelTest : public FinicioTest
{
protected:
    void SetUp() override
    {
        FinicioTest::SetUp();
        for (const char *name : kWindows)
            registerVisit(QString::fromLatin1(name));
    }

    void press(int button)
    {
        QTest::mouseClick(w->command1[button], Qt::LeftButton);
        settle();
    }
};

} // namespace

TEST_F(FinicioPanelTest, Captions)
{
    open();
    // The position in the array is the button's index, so button 8 must read res(566). Button 13
    // stays out of the loop because its caption is compared with a literal.
    const int texts[] = {265, 161, 167, 116, 261, 263, 264, 262, 566, 443, 105, 246, 567};
    for (int b = 0; b < 13; ++b)
        EXPECT_EQ(w->command1[b]->text(), res(texts[b])) << b;
    EXPECT_EQ(w->command1[13]->text(), QStringLiteral("Impresión de Certificados"));
    EXPECT_EQ(w->command1[9]->toolTip(), res(458));
    EXPECT_EQ(w->butsalir->text(), res(103));
    EXPECT_EQ(w->butsalir->toolTip(), res(104));
}

TEST_F(FinicioPanelTest, ButtonsEnabledByLevel)
{
    const QList<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    const QList<int> fewest{7, 8, 9, 10, 11, 13};
    // Levels 1 and 2 get the full panel. Level 3 loses buttons 0 to 6 and 12, and the unlisted
    // levels 0 and 4 must fall back to that same small set, not to the full one.
    const struct { int level; QList<int> enabled; } cases[] = {
        {1, all}, {2, all}, {3, fewest}, {0, fewest}, {4, fewest}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        open(c.level);
        QList<int> enabled;
        for (int b = 0; b < 14; ++b)
            if (w->command1[b]->isEnabled())
                enabled << b;
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_TRUE(w->butsalir->isEnabled());
        // Each level opens a main window of its own. Delivering the DeferredDelete events by hand
        // destroys at once what was left to deleteLater(), so that nothing of one level's window
        // lives on into the next.
        ui::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(FinicioPanelTest, EachButtonHandsOverTheCurrentRowAndOpensItsWindow)
{
    struct Case
    {
        int button;
        const char *window;
        const char *seleccion;
        const char *curso;
    };
    // "previa" and "previo" are markers set before the press: finding one again means the button
    // left that variable alone. The current row is course number 1001 with code 101. Buttons 7 and
    // 11 hand over the code, while button 12 hands over the number and puts the code in
    // cursoSeleccionado.
    const Case cases[] = {
        {1, "faltalum", "1001", "previo"},   {2, "flistalum", "1001", "previo"},
        {3, "fmodalu", "previa", "previo"},  {4, "fasist", "1001", "previo"},
        {7, "fintcur", "101", "previo"},     {8, "fcursos", "1001", "previo"},
        {10, "fprof", "1001", "previo"},     {11, "fmaecur", "101", "previo"},
        {12, "fpag", "1001", "101"},         {13, "flistacertificado", "previa", "previo"},
        {5, "fimp", "previa", "previo"},     {6, "fexp", "previa", "previo"},
    };
    open();
    const int row = w->DBGrid1->findRow(QStringLiteral("nrocur"), 1001);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        // The row and both variables are put back on each pass, because a press changes them:
        // button 12 leaves "101" in cursoSeleccionado, and button 13, next in the table, expects
        // "previo".
        w->DBGrid1->setCurrentRow(row);
        Module1::seleccion = QStringLiteral("previa");
        Module1::cursoSeleccionado = QStringLiteral("previo");
        shownWindows.clear();
        handedOver.clear();
        press(c.button);
        EXPECT_EQ(shownWindows, QStringList{QString::fromLatin1(c.window)});
        EXPECT_EQ(handedOver, QStringList{QString::fromLatin1(c.seleccion)});
        EXPECT_EQ(Module1::cursoSeleccionado, QString::fromLatin1(c.curso));
        if (ui::Form *f = ui::findForm(QString::fromLatin1(c.window)))
            f->unload();
        settle();
    }
}

TEST_F(FinicioPanelTest, WithAnEmptyGridTheSelectionIsKeptAndTheWindowsStillOpen)
{
    open();
    w->Combo1[1]->selectText(res(259));   // no course in that state
    ASSERT_EQ(w->cantidadCursos(), 0);
    // The buttons that write a selection when there is a row. Buttons 3, 5, 6 and 13 are left out
    // because they keep the old one even then.
    for (int button : {1, 2, 4, 7, 8, 10, 11, 12}) {
        SCOPED_TRACE(button);
        Module1::seleccion = QStringLiteral("previa");
        Module1::cursoSeleccionado = QStringLiteral("previo");
        shownWindows.clear();
        press(button);
        EXPECT_EQ(shownWindows.size(), 1);
        EXPECT_EQ(Module1::seleccion, QStringLiteral("previa"));
        EXPECT_EQ(Module1::cursoSeleccionado, QStringLiteral("previo"));
        ui::findForm(shownWindows.value(0))->unload();
        settle();
    }
}

TEST_F(FinicioPanelTest, AttendanceNeedsACourseInstanceInTheTable)
{
    // Emptied before open(), so the main window starts without courses. A list emptied by the
    // state filter does not stop button 4, as the test above shows; an empty bascur does, with
    // message 540.
    Module1::baseDatos->execute(QStringLiteral("delete from bascur"));
    open();
    script().answer(ui::Answer::Ok);
    press(4);
    EXPECT_EQ(script().messageTexts(), QStringList{res(540)});
    EXPECT_TRUE(shownWindows.isEmpty());
}

TEST_F(FinicioPanelTest, BackupImportAndExportWaitForTheOtherWindowsToClose)
{
    // Registered again with true, so that opening it raises ventanasAbiertas to 1, the state the
    // guards of buttons 0, 5 and 6 look at.
    registerVisit(QStringLiteral("flistalum"), true);
    open();
    press(2);   // the student list, a counted window
    ASSERT_EQ(Module1::ventanasAbiertas, 1);
    // The press has just recorded flistalum. With the list cleared, finding it empty after the
    // three presses proves that none of them opened a window.
    shownWindows.clear();
    const struct { int button; int text; } cases[] = {{0, 315}, {5, 468}, {6, 484}};
    for (const auto &c : cases) {
        script().answer(ui::Answer::Ok);
        press(c.button);
    }
    EXPECT_EQ(script().messageTexts(), (QStringList{res(315), res(468), res(484)}));
    EXPECT_TRUE(shownWindows.isEmpty());
    EXPECT_EQ(script().shown().size(), 3);   // no destination dialog

    ui::findForm(QStringLiteral("flistalum"))->unload();
    settle();
    ASSERT_EQ(Module1::ventanasAbiertas, 0);
    press(5);
    ui::findForm(QStringLiteral("fimp"))->unload();
    press(6);
    EXPECT_EQ(shownWindows, (QStringList{QStringLiteral("fimp"), QStringLiteral("fexp")}));
}

TEST_F(FinicioPanelTest, PrintingTheCourseListNeedsAPrinter)
{
    open();
    script().answer(ui::Answer::Ok);
    press(9);
    EXPECT_EQ(script().messageTexts(), QStringList{res(539)});
    EXPECT_EQ(Module1::tipoImpresion, 0);

    // With the PDF printer of the installation the printing dialog is shown
    // modally, over the main window, with the course list asked for.
    settings::Settings s = settings::current();
    // The same button now has to get past message 539, so the setting names a folder and the
    // folder is created too.
    s.pdfPrinter = dir.file(QStringLiteral("pdf"));
    QDir().mkpath(s.pdfPrinter);
    settings::setCurrent(s);
    ui::registerFormMaker(QStringLiteral("fimpr"), [this]() -> ui::Form * {
        auto *f = new fvisita(QStringLiteral("fimpr"), {});
        f->load();
        return f;
    });
    // Starting at -1 tells a handler that never ran from one that saw type 0. The type is read
    // inside the handler, while the dialog is up, and unloading the form there lets the press
    // return.
    int typeSeen = -1;
    script().modal(QStringLiteral("fimpr"), [&typeSeen](ui::Form &f) {
        typeSeen = Module1::tipoImpresion;
        f.unload();
    });
    press(9);
    EXPECT_EQ(typeSeen, 3);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(FinicioPanelTest, ExitClosesTheDatabaseAndEndsTheProgram)
{
    open();
    press(1);   // another window open: it closes too
    QTest::mouseClick(w->butsalir, Qt::LeftButton);
    settle();
    // A single entry of 0 means the program was ended once, with exit code 0.
    EXPECT_EQ(ends, QList<int>{0});
    EXPECT_EQ(Module1::baseDatos, nullptr);
    EXPECT_TRUE(ui::loadedForms().isEmpty());
}
