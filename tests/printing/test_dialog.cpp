// The printing dialog: its caption, the printers listed and the one
// preselected, the choice remembered, accept and cancel, and the course list
// it prints for the main window.
#include "printing_test.h"

#include "lists/flistalum.h"
#include "platform/ui/datagrid.h"
#include "printing/fimpr.h"
#include "printing/fimpr_despacho.h"
#include "printing/impresion.h"
#include "program/Module1.h"
#include "program/informe.h"
#include "resources/strings.h"
#include "shell/finicio.h"
#include "support/layout_check.h"
#include "support/param_name.h"
#include "support/program_fixture.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace printing_test;

namespace {

// preseleccion works on plain values, so no fixture is needed. It looks for the remembered choice
// first and then for the printer in use: with "Retirada" and "Matricial" the first is not in
// names, so the answer is 1, the index of the second.
TEST(PrinterPreselection, TheChosenPrinterElseThePrinterInUse)
{
    const QStringList names = {QStringLiteral("Laser"), QStringLiteral("Matricial"),
                               QStringLiteral("PDF")};
    // expected is an index into names, or -1 when neither name is listed, which is also what the
    // combo's currentIndex gives when nothing is selected.
    const struct { const char *chosen; const char *inUse; int expected; } cases[] = {
        {"", "Laser", 0},               // first use: the default printer
        {"PDF", "Laser", 2},            // the choice wins over the printer in use
        {"Retirada", "Matricial", 1},   // a choice no longer installed is ignored
        {"Retirada", "Otra", -1},       // neither listed: nothing chosen
        {"", "", -1},
        {"laser", "", -1},              // names compare exactly
    };
    for (const auto &c : cases)
        EXPECT_EQ(fimpr_despacho::preseleccion(names, QString::fromLatin1(c.chosen),
                                               QString::fromLatin1(c.inUse)),
                  c.expected)
            << c.chosen << "/" << c.inUse;
}

class PrintingDialogTest : public ProgramTest
{
protected:
    // Matricial, the default printer here, sits at index 1, so a dialog that merely selected its
    // first entry would fail the tests.
    void SetUp() override
    {
        ProgramTest::SetUp();
        printers = installPrinters({QStringLiteral("Laser"), QStringLiteral("Matricial"),
                                    QStringLiteral("PDF")},
                                   QStringLiteral("Matricial"));
    }

    // Call this before printCourseList, which clicks a button of the window kept in main.
    finicio *openMain()
    {
        main = showLoggedIn<finicio>(QStringLiteral("ADMIN"), 1);
        return main;
    }

    // Presses the main window's course-list button; `drive` works the dialog.
    void printCourseList(std::function<void(fimpr &)> drive)
    {
        // The handler is registered before the click because the dialog opens as a result of it. A
        // failed ASSERT_NE leaves just this lambda; the rest of printCourseList still runs.
        script().modal(QStringLiteral("fimpr"), [drive](ui::Form &f) {
            auto *dialog = qobject_cast<fimpr *>(&f);
            ASSERT_NE(dialog, nullptr);
            drive(*dialog);
        });
        QTest::mouseClick(main->command1[9], Qt::LeftButton);
        settle();
    }

    // Shows the dialog for report `code` on its own; `drive` works it.
    void showFor(int code, std::function<void(fimpr &)> drive)
    {
        // The code has to be in place before the form is shown, since the caption and the report
        // run on accept both depend on it. No main window is needed this way.
        Module1::tipoImpresion = code;
        script().modal(QStringLiteral("fimpr"), [drive](ui::Form &f) { drive(*qobject_cast<fimpr *>(&f)); });
        ui::formByName(QStringLiteral("fimpr"))->showModal();
        settle();
    }

    // Index 1 accepts and index 0 cancels. Real mouse clicks go through the buttons' own handlers
    // instead of calling the form's code directly.
    static void accept(fimpr &d) { QTest::mouseClick(d.command1[1], Qt::LeftButton); }
    static void cancel(fimpr &d) { QTest::mouseClick(d.command1[0], Qt::LeftButton); }
    // Keeps the combo's order, so comparing the result with the printers' names checks the order
    // as well as the contents.
    static QStringList entries(const fimpr &d)
    {
        QStringList list;
        for (int i = 0; i < d.Combo1[0]->count(); ++i)
            list.append(d.Combo1[0]->itemText(i));
        return list;
    }

    // Stands in for real printers and keeps a recording of what was printed. A test may replace it
    // with another set before the dialog opens.
    std::shared_ptr<print::RecordingPrinters> printers;
    finicio *main = nullptr;
};

TEST_F(PrintingDialogTest, ListsThePrintersAndPreselectsTheDefaultAtFirstUse)
{
    openMain();
    printCourseList([&](fimpr &d) {
        EXPECT_EQ(d.windowTitle(), res(431) + QStringLiteral(" - CENTRO"));
        EXPECT_EQ(entries(d), printers->names());
        EXPECT_EQ(d.Combo1[0]->currentText(), QStringLiteral("Matricial"));
        EXPECT_EQ(d.Label1[0]->text(), res(414));
        EXPECT_EQ(d.command1[1]->text(), res(404));
        EXPECT_EQ(d.command1[0]->text(), res(163));
        EXPECT_FALSE(d.command1[0]->isDefault());
        EXPECT_FALSE(d.command1[1]->isDefault());
        EXPECT_FALSE(d.Image1->isVisible());
        // The dialog alone is counted here: after it closes the count returns to 0 although the
        // main window is still visible.
        EXPECT_EQ(Module1::ventanasAbiertas, 1);
        expectTidyLayout(&d, QStringLiteral("fimpr.png"));
        cancel(d);
    });
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_TRUE(printers->recordings().empty());
    // Preselecting is not a choice of the user's.
    EXPECT_TRUE(Module1::impresoraElegida.isEmpty());
    EXPECT_TRUE(main->isVisible());
}

TEST_F(PrintingDialogTest, APrinterPickedAndCancelledIsPreselectedNextTime)
{
    openMain();
    printCourseList([&](fimpr &d) {
        // Picking is what stores the choice, not accepting: index 2 is PDF, and impresoraElegida
        // holds it even though the dialog is then cancelled.
        d.Combo1[0]->setListIndex(2);
        EXPECT_EQ(d.Combo1[0]->toolTip(), QStringLiteral("PDF"));
        cancel(d);
    });
    EXPECT_EQ(Module1::impresoraElegida, QStringLiteral("PDF"));
    EXPECT_TRUE(printers->recordings().empty());
    printCourseList([&](fimpr &d) {
        EXPECT_EQ(d.Combo1[0]->currentText(), QStringLiteral("PDF"));
        // The key goes to the dialog itself, not to its cancel button, so the form has to handle
        // Esc.
        QTest::keyClick(&d, Qt::Key_Escape);   // Esc cancels too
    });
    EXPECT_TRUE(printers->recordings().empty());
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
}

TEST_F(PrintingDialogTest, AcceptPrintsTheMainWindowsCoursesOnThePickedPrinter)
{
    openMain();
    printCourseList([&](fimpr &d) {
        d.Combo1[0]->setListIndex(0);
        accept(d);
    });
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_TRUE(ui::findForm(QStringLiteral("fimpr")) == nullptr);
    // An ASSERT, because the next line reads the first recording and must not run on an empty
    // list.
    ASSERT_EQ(printers->recordings().size(), 1u);
    const print::Recording &r = *printers->recordings()[0];
    EXPECT_EQ(r.printer, QStringLiteral("Laser"));
    EXPECT_EQ(r.documents(), 1);
    // The printer in use is set by printing, and the last part of this test relies on it.
    EXPECT_EQ(Module1::impresoraEnUso, QStringLiteral("Laser"));
    // The open courses in the window's order: COLORIMETRIA, then PEINADO.
    EXPECT_EQ(textsAt(r, 12, 26), QStringList{res(419) + res(108)});
    // The list's rows are 5 units apart: the first is at 42 and the second at 47, with each column
    // at its own fixed x.
    EXPECT_EQ(textsAt(r, 12, 42), QStringList{QStringLiteral("1002")});
    EXPECT_EQ(textsAt(r, 32, 42), QStringList{QStringLiteral("COLORIMETRIA")});
    EXPECT_EQ(textsAt(r, 85, 42), QStringList{QStringLiteral("03/03/25")});
    EXPECT_EQ(textsAt(r, 154, 42), QStringList{QStringLiteral("002")});
    EXPECT_EQ(textsAt(r, 165, 42), QStringList{QStringLiteral("PEREZ JUAN")});
    EXPECT_EQ(textsAt(r, 12, 47), QStringList{QStringLiteral("1001")});
    EXPECT_EQ(textsAt(r, 99, 47), QStringList{QStringLiteral("30/08/24")});
    // The total at the foot must agree with the two rows printed above it and with the grid's
    // record count.
    EXPECT_EQ(textsAt(r, 22, 260), QStringList{res(440) + QStringLiteral(" 2")});
    // The window's list is as it was.
    EXPECT_EQ(main->DBGrid1->recordCount(), 2);
    EXPECT_EQ(main->DBGrid1->currentRow(), 0);

    // The printer in use is preselected when the remembered one is gone.
    Module1::impresoraElegida = QStringLiteral("Retirada");
    // "Retirada" is not installed, so the choice falls to Laser, left in use by the print above,
    // and not to the default Matricial. This part therefore depends on the first print having run.
    printCourseList([&](fimpr &d) {
        EXPECT_EQ(d.Combo1[0]->currentText(), QStringLiteral("Laser"));
        cancel(d);
    });
}

TEST_F(PrintingDialogTest, AcceptPrintsTheStudentListWindowsRowsAndCount)
{
    // The course is selected before the window opens, so that its list is filled for that course.
    Module1::seleccion = QStringLiteral("1001");
    flistalum *list = showLoggedIn<flistalum>(QStringLiteral("ADMIN"), 1);
    emit list->DBGrid1->headClick(0);
    ASSERT_EQ(list->DBGrid1->recordCount(), 2);
    script().modal(QStringLiteral("fimpr"), [](ui::Form &f) { accept(*qobject_cast<fimpr *>(&f)); });
    QTest::mouseClick(list->command1[1], Qt::LeftButton);
    settle();
    EXPECT_EQ(Module1::tipoImpresion, 5);
    ASSERT_EQ(printers->recordings().size(), 1u);
    const print::Recording &r = *printers->recordings()[0];
    // The row positions are taken from the recording instead of being fixed. The check is for at
    // least two because the total is drawn at x 12 too.
    const std::vector<double> ys = rowsAt(r, 12, 1);
    ASSERT_GE(ys.size(), 2u);
    // The running number is padded on the left to two characters, hence the space before the
    // digit.
    EXPECT_EQ(textsAt(r, 12, ys[0]), QStringList{QStringLiteral(" 1")});
    EXPECT_EQ(textsAt(r, 12, ys[1]), QStringList{QStringLiteral(" 2")});
    EXPECT_EQ(textsAt(r, 12, 260), QStringList{res(464) + QStringLiteral("2")});
    // The list stays open beneath, as it was.
    EXPECT_EQ(ui::findForm(QStringLiteral("flistalum")), list);
    EXPECT_EQ(list->DBGrid1->recordCount(), 2);
    // The student list window counts itself, unlike the main window, so 1 remains once the dialog
    // has closed.
    EXPECT_EQ(Module1::ventanasAbiertas, 1);
}

TEST_F(PrintingDialogTest, AnEmptyCourseListSaysSoAndPrintsNothing)
{
    openMain();
    main->Combo1[1]->setListIndex(4);   // reserved courses: the sample has none
    settle();
    ASSERT_EQ(main->DBGrid1->recordCount(), 0);
    script().modal(QStringLiteral("fimpr"), [](ui::Form &f) { accept(*qobject_cast<fimpr *>(&f)); });
    // The answer is queued before the click, as the message appears while the click is still being
    // handled.
    script().answer(ui::Answer::Ok);
    QTest::mouseClick(main->command1[9], Qt::LeftButton);
    settle();
    EXPECT_EQ(script().messageTexts(), QStringList{res(473)});
    // Matricial was preselected, yet no printer is opened or marked as in use: the empty list is
    // noticed before printing gets that far.
    EXPECT_EQ(SharedPrinters::opened, 0);
    EXPECT_TRUE(Module1::impresoraEnUso.isEmpty());
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
}

TEST_F(PrintingDialogTest, WithNoPrinterPreselectedAcceptWaitsForAChoice)
{
    // Replaces the fixture's printers with a set that has no default. With no remembered choice
    // and no printer in use either, preselection gives -1.
    printers = installPrinters({QStringLiteral("Laser"), QStringLiteral("PDF")}, QString());
    openMain();
    printCourseList([&](fimpr &d) {
        EXPECT_EQ(d.Combo1[0]->currentIndex(), -1);
        // With nothing selected, accept leaves the dialog open, so the same handler can go on to
        // pick index 1, PDF in this shorter list, and accept again.
        accept(d);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(printers->recordings().empty());
        d.Combo1[0]->setListIndex(1);
        accept(d);
    });
    ASSERT_EQ(printers->recordings().size(), 1u);
    EXPECT_EQ(printers->recordings()[0]->printer, QStringLiteral("PDF"));
}

// One row of the caption table. The name labels the test, so it must be unique and made of
// letters, digits and underscores, as GoogleTest requires.
struct CaptionCase
{
    std::string name;
    int code;
    int title;   // 0: an empty caption
};

class DialogCaption : public PrintingDialogTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(DialogCaption, FollowsTheReportCode)
{
    const CaptionCase &c = GetParam();
    // The branch data is a three-character code followed by a name padded to 40. The name has
    // spaces on both sides, and the caption must show it trimmed, as "CENTRO".
    Module1::datosFilial = QStringLiteral("012") + QStringLiteral("   CENTRO   ").leftJustified(40);
    showFor(c.code, [&](fimpr &d) {
        // A code without a title leaves the whole caption empty; the branch name is not shown on
        // its own.
        EXPECT_EQ(d.windowTitle(), c.title ? res(c.title) + QStringLiteral(" - CENTRO") : QString());
        cancel(d);
    });
}

// Codes 1 and 2 share a title, while 7, 8, 18 and 0 have none.
const CaptionCase kCaptions[] = {
    {"attendance_partial", 1, 413}, {"attendance_complete", 2, 413}, {"courses", 3, 431},
    {"prospects", 4, 441},          {"students", 5, 523},            {"card", 6, 552},
    {"listing", 7, 0},              {"duplicate", 8, 0},             {"certificates", 18, 0},
    {"none", 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Printing, DialogCaption, ::testing::ValuesIn(kCaptions), ParamName{});

TEST_F(PrintingDialogTest, ARequestPrintsTheSourceItHandsOverAndNoWindowFoundByName)
{
    // The main window is open with its own courses; the request hands
    // another source, which is what the course list prints.
    openMain();
    // Three rows against the main window's two, so the printed total tells which source was used.
    RowsSource source = numberedRows(3);
    script().modal(QStringLiteral("fimpr"), [](ui::Form &f) {
        auto &d = *qobject_cast<fimpr *>(&f);
        EXPECT_EQ(d.windowTitle(), res(431) + QStringLiteral(" - CENTRO"));
        accept(d);
    });
    informe::pide(informe::Tipo::Cursos, source);
    settle();
    EXPECT_EQ(Module1::tipoImpresion, 3);
    ASSERT_EQ(printers->recordings().size(), 1u);
    EXPECT_EQ(textsAt(*printers->recordings()[0], 22, 260), QStringList{res(440) + QStringLiteral(" 3")});

    // A source of another kind than the report asked for prints nothing.
    script().modal(QStringLiteral("fimpr"), [](ui::Form &f) { accept(*qobject_cast<fimpr *>(&f)); });
    // The source still holds courses while students are asked for. The dialog opens and closes as
    // usual, but the number of recordings stays at 1.
    informe::pide(informe::Tipo::Alumnos, source);
    settle();
    EXPECT_EQ(printers->recordings().size(), 1u);
    EXPECT_EQ(ui::findForm(QStringLiteral("fimpr")), nullptr);
}

TEST_F(PrintingDialogTest, ACodeWithoutAReportPrintsNothingAndCloses)
{
    // Accepting closes the dialog even when there is no report to run for the code.
    showFor(0, [&](fimpr &d) { accept(d); });
    EXPECT_TRUE(printers->recordings().empty());
    EXPECT_EQ(ui::findForm(QStringLiteral("fimpr")), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
}

TEST_F(PrintingDialogTest, AReportThatClosesTheDialogItselfCountsItOnce)
{
    int runs = 0;
    fimpr_despacho::registra(informe::Tipo(99), [&runs](printing::Impresion &impresion) {
        ++runs;
        ASSERT_NE(impresion.dialogo(), nullptr);
        EXPECT_EQ(impresion.indice(), 1);
        // The report unloads the dialog while accept is still being handled. The open-window count
        // must end at 0, not drop a second time to -1.
        impresion.dialogo()->unload();
    });
    showFor(99, [&](fimpr &d) { accept(d); });
    fimpr_despacho::registra(informe::Tipo(99), nullptr);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
}

} // namespace

namespace {

// A long report shows the busy pointer while it runs, and a message it shows
// meanwhile the normal one.
TEST_F(PrintingDialogTest, AReportRunsUnderTheBusyPointerAndItsMessagesDoNot)
{
    bool ocupadoAlImprimir = false;
    fimpr_despacho::registra(informe::Tipo(99), [&](printing::Impresion &) {
        // Read before the message box opens, because the message brings back the normal pointer
        // while it is shown.
        ocupadoAlImprimir = ui::busyPointerShown();
        ui::msgBox(QStringLiteral("La impresora no responde"));
    });
    showFor(99, [&](fimpr &d) {
        // Queued before accept, since the report runs, and shows its message, inside that click.
        script().answer(ui::Answer::Ok);
        accept(d);
    });
    fimpr_despacho::registra(informe::Tipo(99), nullptr);

    EXPECT_TRUE(ocupadoAlImprimir);
    EXPECT_FALSE(ui::busyPointerShown());
    ASSERT_FALSE(script().shown().isEmpty());
    EXPECT_EQ(script().shown().last().text, QStringLiteral("La impresora no responde"));
    // This is the pointer state noted when the message was shown, so it can differ from the busy
    // state the report saw just before.
    EXPECT_FALSE(script().shown().last().busyPointer);
}

} // namespace
