// The certificate list window: opening, adding, deleting, searching, closing.
#include "certificates_test.h"

#include "platform/ui/datagrid.h"
#include "shell/finicio.h"
#include "support/layout_check.h"

#include <QFontMetrics>

using namespace certificates_test;

// Goes through the main window's button instead of open(), because the count of open windows and
// the way back to the main window are part of what is checked.
TEST_F(CertificatesTest, OpensFromTheMainWindowWithItsListsAndAnEmptyList)
{
    auto *principal = showLoggedIn<finicio>(QStringLiteral("ADMIN"), 1);
    click(principal->command1[13]);
    w = ui::loadedForm<flistacertificado>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Module1::ventanasAbiertas, 1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Impresión de Certificados - CENTRO"));
    EXPECT_TRUE(Module1::baseDatos->tables().contains(w->tablaCertificados()));

    QStringList certificates;
    for (int i = 0; i < w->Combo1[0]->count(); ++i)
        certificates << w->Combo1[0]->itemText(i);
    // The entries follow the description, not the code: COLOR, PEINADO, UÑAS gives 012, 001, 002.
    // Codes are padded to three digits.
    EXPECT_EQ(certificates, (QStringList{"Seleccion un Taller...", "012-COLOR - Mechas",
                                         "001-PEINADO - Recogidos", QStringLiteral("002-UÑAS - Gel's")}));
    EXPECT_EQ(w->Combo1[0]->listIndex(), 0);
    EXPECT_EQ(w->Combo1[0]->toolTip(), QStringLiteral("Seleccion un Taller..."));
    // The students are read when the user first opens their list.
    EXPECT_EQ(w->Combo1[3]->count(), 1);
    EXPECT_EQ(w->Combo1[3]->currentText(), QStringLiteral("Seleccion un Alumno..."));
    // Opening the popup is what fills the list; before it only the placeholder is there. The fill
    // must leave the placeholder selected.
    w->Combo1[3]->showPopup();
    w->Combo1[3]->hidePopup();
    EXPECT_EQ(w->Combo1[3]->listIndex(), 0);
    QStringList students;
    for (int i = 0; i < w->Combo1[3]->count(); ++i)
        students << w->Combo1[3]->itemText(i);
    // Sorted by surname, so 000003 stands before 000002. Student codes are padded to six digits.
    EXPECT_EQ(students, (QStringList{"Seleccion un Alumno...", "000001-GARCIA ANA",
                                     QStringLiteral("000003-MUÑOZ MARIA"), "000002-PEREZ JOSE LUIS"}));
    QStringList teachers;
    for (int i = 0; i < w->Combo1[1]->count(); ++i)
        teachers << w->Combo1[1]->itemText(i);
    EXPECT_EQ(teachers, (QStringList{"Seleccione/Edite un Profesor...", "GOMEZ MARIA", "PEREZ JUAN"}));
    EXPECT_EQ(w->MaskEdBox1->maskedText(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_TRUE(w->Option2[0]->isChecked());
    EXPECT_TRUE(w->Option1[1]->isChecked());
    EXPECT_EQ(w->Label1[0]->text(), QStringLiteral("Cant. de Certificados a Imprimir: 0"));
    // The two delete buttons are hidden while the list has no lines.
    EXPECT_FALSE(w->command1[2]->isVisible());
    EXPECT_FALSE(w->command1[3]->isVisible());
    EXPECT_EQ(w->command1[1]->text(), res(443));
    EXPECT_EQ(w->command1[0]->toolTip(), res(457));
    EXPECT_EQ(w->DBGrid1->columnCaption(2), QStringLiteral("Apellido y Nombre/s (a IMPRIMIR)"));

    // "&Cancelar" goes back to the main window and drops the table.
    const QString table = w->tablaCertificados();
    // Minimised first, so that finding it not minimised afterwards proves that "&Cancelar"
    // restored it.
    principal->showMinimized();
    settle();
    click(w->command1[0]);
    EXPECT_EQ(ui::findForm(QStringLiteral("flistacertificado")), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_FALSE(principal->isMinimized());
    EXPECT_FALSE(Module1::baseDatos->hasTable(table));
}

// A table left over under this computer's name, with one line in it, is put in place before the
// window opens. The window uses the same name, so a table merely reused would show the old line.
TEST_F(CertificatesTest, OpeningStartsAFreshTableAndShowsNoneOfAnOldList)
{
    const QString table = flistacertificado_datos::tablaDeEsteEquipo();
    flistacertificado_datos::creaTablaTemporal(*Module1::baseDatos, table);
    flistacertificado_datos::agrega(*Module1::baseDatos, table, {1, 1, "T", "X", "OLD", "-"}, false);
    open();
    EXPECT_EQ(w->cantidadCertificados(), 0);
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(CertificatesTest, AddsStudentsAndTypedNamesAndRefusesRepeatedLines)
{
    open();
    addStudent("001", "000001");
    // A row reads: line number, student code, certificate code, type, description, name, mark.
    // Codes lose their zeros here, so 001 and 000001 both become 1.
    EXPECT_EQ(rows(), QStringList{"1|1|1|T|PEINADO - Recogidos|GARCIA ANA|-"});
    EXPECT_EQ(w->Label1[0]->text(), QStringLiteral("Cant. de Certificados a Imprimir: 1"));
    EXPECT_TRUE(w->command1[2]->isVisible());
    EXPECT_TRUE(w->command1[3]->isVisible());

    script().answer(ui::Answer::Ok);
    // The same certificate and student again: the line is refused with a message and the list
    // keeps its size.
    addStudent("001", "000001");
    EXPECT_EQ(script().messageTexts().value(0), QStringLiteral("Ya se encuentra cargado el registro"));
    EXPECT_EQ(rows().size(), 1);

    addPerson("002", QStringLiteral("o'brien  luz"));
    // A typed person has no student code, so 0 is stored, and the mark is N instead of "-". The
    // name is put in capitals, its apostrophe becomes ´ and the double space stays.
    EXPECT_EQ(rows().value(1), QStringLiteral("2|0|2|T|UÑAS - Gel's|O´BRIEN  LUZ|N"));
    EXPECT_EQ(w->DBGrid1->text(1, 2), QStringLiteral("O´BRIEN  LUZ"));
    EXPECT_EQ(w->cantidadCertificados(), 2);

    // Atelier 2 is another certificate than workshop 2.
    click(w->Option2[1]);
    // Same code 2 and same name as the line before; only the type differs, A instead of T, and
    // that is enough for the line not to count as repeated.
    addPerson("002", QStringLiteral("O'BRIEN  LUZ"));
    EXPECT_EQ(rows().value(2), QStringLiteral("3|0|2|A|MAQUILLAJE - Social|O´BRIEN  LUZ|N"));
}

TEST_F(CertificatesTest, ALineTakesTheCertificateAndStudentOfTheEntriesWhateverTheirCodesWidth)
{
    // A certificate code of four digits and a student code of seven: their
    // entries are longer than the usual three and six digits.
    Module1::baseDatos->execute(QStringLiteral("insert into maecerti values (1234, 'T', '  BARBERIA - Fade ')"));
    Module1::baseDatos->execute(
        QStringLiteral("insert into maealu (codalu, apellido, nombres) values (1234567, 'ROSSI', 'ANA')"));
    open();
    // Codes cut at the usual widths would give 123 and 123456, and the rows below would not match.
    addStudent("1234-", "1234567-");
    addPerson("1234-", QStringLiteral("luz"));
    EXPECT_EQ(rows(), (QStringList{"1|1234567|1234|T|BARBERIA - Fade|ROSSI ANA|-",
                                   "2|0|1234|T|BARBERIA - Fade|LUZ|N"}));
    // The list's "Cod. Alu." shows the long code whole (the grid keeps 2
    // pixels on the cell's left, 5 on its right and draws its line).
    const QFontMetrics metrics(w->DBGrid1->font());
    // The 8 taken off the column's width are the 2, 5 and 1 pixels of the cell's margins and line.
    // The text must come back uncut at the width that is left.
    EXPECT_EQ(ui::fitCellText(metrics, w->DBGrid1->text(0, 1), w->DBGrid1->headerRect(1).width() - 8),
              QStringLiteral("1234567"));
}

TEST_F(CertificatesTest, ModNombreAsksForTheNameUntilOneIsGivenThenGoesBackToNo)
{
    open();
    click(w->Option1[0]);
    // The answers must be queued before the click, in the order the dialogs come up: a cancelled
    // prompt, its error, a blank name, its error, then a good name. That makes the five dialogs
    // counted below.
    script()
        .cancelInput()
        .answer(ui::Answer::Ok)
        .input(QStringLiteral("  "))
        .answer(ui::Answer::Ok)
        .input(QStringLiteral("ana d'angelo"));
    addStudent("012", "000001");
    const QList<ui::ShownDialog> shown = script().shown();
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown[0].text, QStringLiteral("Modifique el nombre del alumno:"));
    // The prompt offers the student's own name as the starting text.
    EXPECT_EQ(shown[0].defaultText, QStringLiteral("GARCIA ANA"));
    EXPECT_EQ(shown[1].text, QStringLiteral("Nombre erroneo, por favor ingréselo nuevamente"));
    EXPECT_EQ(shown[1].icon, ui::Icon::Critical);
    // The changed name goes into the line, but the student's code 1 and the "-" stay: the line
    // still belongs to the listed student and is not a typed person.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("1|1|12|T|COLOR - Mechas|ANA D´ANGELO|-")});
    // The choice falls back to no by itself, so the next student is added without a prompt.
    EXPECT_TRUE(w->Option1[1]->isChecked());
}

// The certificate is checked before the student, and each refusal puts the focus on the box to
// fill in.
TEST_F(CertificatesTest, AddingNeedsACertificateAndAStudent)
{
    open();
    script().answer(ui::Answer::Ok);
    click(w->command1[13]);
    EXPECT_EQ(script().messageTexts(), QStringList{"Debe seleccionar un curso"});
    EXPECT_EQ(focusName(), QStringLiteral("Combo1(0)"));

    choose(w->Combo1[0], "001");
    script().answer(ui::Answer::Ok);
    click(w->command1[13]);
    EXPECT_EQ(script().messageTexts().value(1), QStringLiteral("Debe seleccionar un alumno"));
    EXPECT_EQ(focusName(), QStringLiteral("Combo1(3)"));

    w->Combo1[0]->setListIndex(0);
    script().answer(ui::Answer::Ok);
    // The other add button makes the same certificate check, and it does so before asking for
    // anything else: one message is the only answer queued.
    click(w->command1[4]);
    EXPECT_EQ(script().messageTexts().value(2), QStringLiteral("Debe seleccionar un curso"));
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(CertificatesTest, DeletesTheCurrentLineOrAllWithoutRenumbering)
{
    open();
    addStudent("001", "000001");
    addStudent("001", "000002");
    addStudent("001", "000003");
    // Rows count from 0, so row 1 is the second line, PEREZ, and that is the one missing below.
    w->DBGrid1->setCurrentCell(1, 3);
    click(w->command1[2]);
    EXPECT_EQ(rows(), (QStringList{"1|1|1|T|PEINADO - Recogidos|GARCIA ANA|-",
                                   QStringLiteral("3|3|1|T|PEINADO - Recogidos|MUÑOZ MARIA|-")}));
    addStudent("012", "000002");
    // Line numbers are not closed up: with 1 and 3 left, the next is 4, not the 3 that a count of
    // the lines would give. Comparing with the "|" keeps a number such as 40 from matching.
    EXPECT_EQ(rows().last().left(2), QStringLiteral("4|"));
    click(w->command1[3]);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(w->command1[2]->isVisible());
    EXPECT_EQ(w->Label1[0]->text(), QStringLiteral("Cant. de Certificados a Imprimir: 0"));
    addStudent("012", "000002");
    // Once the list is empty the numbering starts again at 1.
    EXPECT_EQ(rows().value(0).left(2), QStringLiteral("1|"));
}

TEST_F(CertificatesTest, SwitchingTheTypeReloadsTheCatalogue)
{
    open();
    click(w->Option2[1]);
    EXPECT_EQ(w->Combo1[0]->itemText(0), QStringLiteral("Seleccione un Atelier..."));
    // The placeholder and two ateliers: the workshops must be gone, not added to.
    EXPECT_EQ(w->Combo1[0]->count(), 3);
    EXPECT_EQ(w->Combo1[0]->itemText(1), QStringLiteral("155-CAMPEONATO DE PELUQUERÍA"));
    click(w->Option2[0]);
    // Switching back writes "Seleccione un Taller...", while the window opens with "Seleccion un
    // Taller...", so the first entry's text depends on how the list was filled.
    EXPECT_EQ(w->Combo1[0]->itemText(0), QStringLiteral("Seleccione un Taller..."));
    EXPECT_EQ(w->Combo1[0]->listIndex(), 0);
}

TEST_F(CertificatesTest, QuickSearchesSelectTheFoundEntryAndMoveOn)
{
    open();
    // The search dialog and the window talk through Module1: the window sets modoBusqueda before
    // showing it, 2 for certificates and 0 for students, and reads busqCodigo after it closes. The
    // step is queued before the click because the dialog is modal.
    script().modal(QStringLiteral("fBusqRapida"), [](ui::Form &f) {
        EXPECT_EQ(Module1::modoBusqueda, 2);
        Module1::busqCodigo = QStringLiteral("12");
        f.unload();
    });
    click(w->Command2);
    // The code comes back as "12" and still finds the entry "012", so it is not compared as plain
    // text.
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("012-COLOR - Mechas"));
    EXPECT_EQ(w->Combo1[0]->toolTip(), QStringLiteral("012-COLOR - Mechas"));
    EXPECT_NE(focusName(), QStringLiteral("Combo1(0)"));

    // F1 in the student list; a cancelled search changes nothing.
    choose(w->Combo1[3], "000002");
    script().modal(QStringLiteral("fBusqRapida"), [](ui::Form &f) {
        EXPECT_EQ(Module1::modoBusqueda, 0);
        // An empty code stands for a cancelled search; 000002, chosen beforehand, must survive it.
        Module1::busqCodigo.clear();
        f.unload();
    });
    w->Combo1[3]->setFocus();
    QTest::keyClick(w->Combo1[3], Qt::Key_F1);
    settle();
    EXPECT_EQ(w->Combo1[3]->currentText(), QStringLiteral("000002-PEREZ JOSE LUIS"));
    script().modal(QStringLiteral("fBusqRapida"), [](ui::Form &f) {
        Module1::busqCodigo = QStringLiteral("3");
        f.unload();
    });
    click(w->Command3);
    EXPECT_EQ(w->Combo1[3]->currentText(), QStringLiteral("000003-MUÑOZ MARIA"));
}

TEST_F(CertificatesTest, AStudentListNotOpenedYetIsReadWhenSearchedOrTypedInto)
{
    // A quick search finds the student in a list the user never opened, and
    // the student found is the one added.
    open();
    // Without this the test could pass on a list that was already filled, and the late fill would
    // go unchecked.
    ASSERT_TRUE(w->Combo1[3]->fillPending());
    script().modal(QStringLiteral("fBusqRapida"), [](ui::Form &f) {
        Module1::busqCodigo = QStringLiteral("3");
        f.unload();
    });
    click(w->Command3);
    EXPECT_EQ(w->Combo1[3]->count(), 4);
    EXPECT_EQ(w->Combo1[3]->currentText(), QStringLiteral("000003-MUÑOZ MARIA"));
    choose(w->Combo1[0], "001");
    click(w->command1[13]);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("1|3|1|T|PEINADO - Recogidos|MUÑOZ MARIA|-")});

    // Typing into the list the user never opened goes through every student.
    w->unload();
    settle();
    open();
    ASSERT_TRUE(w->Combo1[3]->fillPending());
    w->Combo1[3]->setFocus();
    // The first key fills the list and moves from the placeholder to GARCIA, the second to MUÑOZ.
    // A list still holding just its placeholder would have nowhere to go.
    QTest::keyClick(w->Combo1[3], Qt::Key_Down);
    QTest::keyClick(w->Combo1[3], Qt::Key_Down);
    EXPECT_EQ(w->Combo1[3]->currentText(), QStringLiteral("000003-MUÑOZ MARIA"));
    EXPECT_EQ(w->Combo1[3]->toolTip(), QStringLiteral("000003-MUÑOZ MARIA"));
}

// The counterpart of "&Cancelar": the table is dropped and the window count goes back to 0 in the
// same way, but the main window stays minimised.
TEST_F(CertificatesTest, ClosingFromTheTitleBarDropsTheTableAndLeavesTheMainWindow)
{
    auto *principal = showLoggedIn<finicio>(QStringLiteral("ADMIN"), 1);
    click(principal->command1[13]);
    w = ui::loadedForm<flistacertificado>();
    ASSERT_NE(w, nullptr);
    addStudent("001", "000001");
    const QString table = w->tablaCertificados();
    principal->showMinimized();
    settle();
    w->close();
    settle();
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_FALSE(Module1::baseDatos->hasTable(table));
    EXPECT_TRUE(principal->isMinimized());
}

TEST_F(CertificatesTest, ExitClosesTheDatabaseAndEndsTheProgram)
{
    open();
    // An impossible date is left in the focused box, which would bring up a message on the way to
    // another box. Leaving the program must not be held up by it, hence the empty message list at
    // the end.
    w->MaskEdBox1->setText(QStringLiteral("31/02/2024"));
    w->MaskEdBox1->setFocus();
    click(w->butsalir);
    EXPECT_EQ(ends, QList<int>{0});
    EXPECT_EQ(Module1::baseDatos, nullptr);
    EXPECT_TRUE(script().messageTexts().isEmpty());
}

TEST_F(CertificatesTest, Layout)
{
    open();
    // A line is added so that the delete buttons, hidden on an empty list, take part in the layout
    // check.
    addStudent("001", "000001");
    expectTidyLayout(w, QStringLiteral("flistacertificado.png"), 400);
}
