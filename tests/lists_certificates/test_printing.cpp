// The checks of "&Impresión" and the hand-over to the printing dialog.
#include "certificates_test.h"
#include "platform/print/recording_canvas.h"
#include "printing/fimpr.h"

using namespace certificates_test;

namespace {

// The printers the program sees, recording into one list the test reads.
class Compartida : public print::Printers
{
public:
    // The recorder is shared with the test, so the recorded pages stay readable through the test's
    // own pointer after the program has destroyed its printers object.
    explicit Compartida(std::shared_ptr<print::RecordingPrinters> p) : p_(std::move(p)) {}
    QStringList names() const override { return p_->names(); }
    QString defaultName() const override { return p_->defaultName(); }
    // Canvases are opened on the shared recorder; a recorder created here would leave the one the
    // test reads empty.
    std::unique_ptr<print::PageCanvas> open(const QString &name) override { return p_->open(name); }

private:
    std::shared_ptr<print::RecordingPrinters> p_;
};

} // namespace

// The date is cleared as well, so two checks would fail at once; the single message proves that
// the empty list is looked at before the date.
TEST_F(CertificatesTest, AnEmptyListIsRefusedFirst)
{
    open();
    w->MaskEdBox1->clearDate();
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    EXPECT_EQ(script().messageTexts(), QStringList{"No hay certificados en la lista para imprimir."});
    EXPECT_EQ(printingShown, 0);
}

TEST_F(CertificatesTest, DateTeacherAndLengthsAreCheckedInTurn)
{
    open();
    addStudent("001", "000001");
    w->MaskEdBox1->clearDate();
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    ASSERT_EQ(script().shown().size(), 1);
    EXPECT_EQ(script().shown()[0].text, QStringLiteral("Debe ingresar una fecha para los certificados."));
    EXPECT_EQ(script().shown()[0].icon, ui::Icon::Warning);
    EXPECT_EQ(focusName(), QStringLiteral("MaskEdBox1"));

    // With the date set, the next click gets as far as the teacher. Messages pile up in the
    // script, so the new one is at index 1.
    w->MaskEdBox1->setDate(QDate(2024, 3, 15));
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    EXPECT_EQ(script().messageTexts().value(1), QStringLiteral("Debe seleccionar un profesor"));
    EXPECT_EQ(focusName(), QStringLiteral("Combo1(1)"));

    // A teacher typed by hand: 28 characters are too many, 27 pass.
    w->Combo1[1]->setEditText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZAB"));
    addPerson("012", QString(35, QLatin1Char('x')));
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    // Four dialogs, not three: besides the date, the teacher and this warning, shown() also counts
    // the one that comes up while the person is added. The length warning is therefore at index 3.
    ASSERT_EQ(script().shown().size(), 4);
    EXPECT_EQ(script().shown()[3].title, QStringLiteral("Advertencias antes de imprimir"));
    EXPECT_TRUE(script().shown()[3].text.startsWith(QStringLiteral("El nombre del frofesor")));

    w->Combo1[1]->setEditText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZA"));
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    // With 27 characters the teacher passes and the text starts with the student names instead.
    // The 35-character name was already in the list at the click before, where the teacher's part
    // came first.
    EXPECT_TRUE(script().shown().last().text.startsWith(QStringLiteral("Existe nombre/s de alumno/s")));
    EXPECT_EQ(script().shown().last().icon, ui::Icon::Warning);
    EXPECT_EQ(printingShown, 0);
}

// Choosing GOMEZ first makes sure that the check looks at what the box holds now, not at whether a
// teacher was ever chosen. The date needs no step, as the window opens with today's.
TEST_F(CertificatesTest, ThePlaceholderChosenAgainIsNoTeacher)
{
    open();
    addStudent("001", "000001");
    choose(w->Combo1[1], "GOMEZ");
    w->Combo1[1]->setListIndex(0);
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    EXPECT_EQ(script().messageTexts(), QStringList{"Debe seleccionar un profesor"});
}

// Typing into the teacher box while it shows its placeholder puts the name
// typed in its place, wherever the caret stood in it; typing goes on after
// that as in any box.
TEST_F(CertificatesTest, TypingOverTheTeacherPlaceholderReplacesIt)
{
    open();
    ui::ComboBox *profesor = w->Combo1[1];
    ASSERT_EQ(profesor->currentText(), QStringLiteral("Seleccione/Edite un Profesor..."));
    profesor->setFocus();
    // The caret is put inside the placeholder, after "Sele": a plain insertion would give
    // "SeleROSSIccione/Edite...", so the exact text expected below shows a replacement.
    profesor->lineEdit()->setCursorPosition(4);
    QTest::keyClicks(profesor, QStringLiteral("ROSSI"));
    EXPECT_EQ(profesor->currentText(), QStringLiteral("ROSSI"));
    QTest::keyClicks(profesor, QStringLiteral(" ANA"));
    EXPECT_EQ(profesor->currentText(), QStringLiteral("ROSSI ANA"));

    // The placeholder chosen again from the list, then typed over in its
    // editing line.
    profesor->setListIndex(0);
    QTest::keyClicks(profesor->lineEdit(), QStringLiteral("VIDAL"));
    EXPECT_EQ(profesor->currentText(), QStringLiteral("VIDAL"));

    // A key that types nothing leaves the placeholder as it stands.
    profesor->setListIndex(0);
    QTest::keyClick(profesor, Qt::Key_Right);
    EXPECT_EQ(profesor->currentText(), QStringLiteral("Seleccione/Edite un Profesor..."));
}

TEST_F(CertificatesTest, ChecksPassedTheListGoesToTheCertificateReport)
{
    open();
    addStudent("001", "000001");
    choose(w->Combo1[1], "GOMEZ");
    // Zeroed first, so that the 18 found afterwards can only have been set by this click.
    Module1::tipoImpresion = 0;
    script().modal(QStringLiteral("fimpr"), [](ui::Form &f) { f.unload(); });
    click(w->command1[1]);
    EXPECT_EQ(Module1::tipoImpresion, 18);
    EXPECT_EQ(printingShown, 1);
    // The list stays as it was.
    EXPECT_EQ(w->cantidadCertificados(), 1);
}

// The printer is looked for before the hand-over: tipoImpresion keeps its 0 and no dialog is
// counted, although the list, the date and the teacher are in order.
TEST_F(CertificatesTest, WithoutAPrinterTheDialogDoesNotOpen)
{
    open();
    addStudent("001", "000001");
    choose(w->Combo1[1], "GOMEZ");
    printers(false);
    Module1::tipoImpresion = 0;
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    EXPECT_EQ(script().messageTexts(), QStringList{res(539)});
    EXPECT_EQ(Module1::tipoImpresion, 0);
    EXPECT_EQ(printingShown, 0);
}

TEST_F(CertificatesTest, TheDateBoxCannotBeLeftWithAnImpossibleDate)
{
    open();
    w->MaskEdBox1->setText(QStringLiteral("31/02/2024"));
    // The box needs the focus first, because the date is checked when the user leaves it. February
    // has no day 31, so the click on the teacher box is answered with a message and the focus
    // returns.
    QTest::mouseClick(w->MaskEdBox1, Qt::LeftButton);
    settle();
    script().answer(ui::Answer::Ok);
    QTest::mouseClick(w->Combo1[1], Qt::LeftButton);
    settle();
    EXPECT_EQ(script().messageTexts(), QStringList{res(260)});
    EXPECT_EQ(focusName(), QStringLiteral("MaskEdBox1"));

    // Emptied, it can be left.
    w->MaskEdBox1->clearDate();
    QTest::mouseClick(w->Combo1[1], Qt::LeftButton);
    settle();
    // Still the one message from before: an empty date passes here, and is refused only when
    // printing.
    EXPECT_EQ(script().messageTexts().size(), 1);
}

TEST_F(CertificatesTest, ThePrintingDialogPrintsTheListAndLogsIt)
{
    // The name now builds the real dialog, which is what makes the static_cast to fimpr in the
    // modal step below valid.
    ui::registerFormMaker(QStringLiteral("fimpr"), [] { return ui::form<fimpr>(); });
    auto recorder = std::make_shared<print::RecordingPrinters>(QStringList{QStringLiteral("LASER")},
                                                               QStringLiteral("LASER"));
    // The program owns the printers object it gets, while the recorder outlives it: a further call
    // would wrap the same recorder again.
    Module1::setFuenteImpresoras([recorder] { return std::make_unique<Compartida>(recorder); });
    open();
    addStudent("001", "000001");
    addPerson("012", QStringLiteral("luz o'brien"));
    choose(w->Combo1[1], "PEREZ");
    w->MaskEdBox1->setDate(QDate(2024, 3, 15));
    script().modal(QStringLiteral("fimpr"), [](ui::Form &f) {
        auto &dialogo = static_cast<fimpr &>(f);
        // The handler only clicks and does not unload the form, so the findForm check below proves
        // that the dialog closes itself after printing.
        QTest::mouseClick(dialogo.command1[1], Qt::LeftButton);
    });
    click(w->command1[1]);

    ASSERT_EQ(recorder->recordings().size(), 1u);
    const print::Recording &r = *recorder->recordings().front();
    EXPECT_EQ(r.documents(), 1);
    EXPECT_TRUE(r.texts().contains(QStringLiteral("GARCIA ANA")));
    // The typed "luz o'brien" comes out in capitals with its apostrophe turned into ´, and the log
    // holds the same text.
    EXPECT_TRUE(r.texts().contains(QStringLiteral("LUZ O´BRIEN")));
    EXPECT_TRUE(r.texts().contains(QStringLiteral("15/03/2024")));
    EXPECT_TRUE(r.texts().contains(QStringLiteral("PEREZ JUAN")));
    // One log row for each of the two lines, the student's and the typed person's.
    EXPECT_EQ(Module1::baseDatos->scalar(QStringLiteral("select count(*) from certiemitidos")).toInt(), 2);
    EXPECT_EQ(Module1::baseDatos
                  ->scalar(QStringLiteral("select CERTEMI_NOMBREALU from certiemitidos where CERTEMI_COD = 2"))
                  .toString(),
              QStringLiteral("LUZ O´BRIEN"));
    // The dialog has closed; the list is as it was.
    EXPECT_EQ(ui::findForm(QStringLiteral("fimpr")), nullptr);
    EXPECT_EQ(w->cantidadCertificados(), 2);
}
