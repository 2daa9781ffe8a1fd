// The listings window driven as a user drives it: its set-up, the modes,
// the click cascade of its lists, the grid layouts, the totals, the buttons
// and "Trae Curso".
#include "listings_test.h"
#include "platform/print/recording_canvas.h"
#include "printing/printing_test.h"
#include "platform/print/printers.h"
#include "platform/settings.h"
#include "printing/forms.h"
#include "program/principal.h"
#include "shell/fBusqRapida.h"
#include "shell/finicio.h"
#include "support/layout_check.h"

#include <QDir>

using namespace listings_test;

namespace {

// Wraps the gestures the tests share. In Combo1, list 0 holds the course instances, 1 the type of
// listing, 2 the concepts, 3 the students, 4 the users and 5 the course codes. Each gesture ends
// in settle(), so that the window has caught up before anything is checked.
class FpagTest : public ListingsTest
{
protected:
    // The window takes its first course from Module1::seleccion and Module1::cursoSeleccionado, so
    // a test that cares about them sets both before calling this.
    fpag *open(int level = 1, const QString &user = QStringLiteral("ADMIN"))
    {
        w = showLoggedIn<fpag>(user, level);
        settle();
        return w;
    }
    // Setting the index sets off the same cascade as a click in the list, so the dependent lists
    // and the listing may have changed on return. Indexes looked up earlier in those lists no
    // longer hold.
    void choose(int list, int index)
    {
        w->Combo1[list]->setListIndex(index);
        settle();
    }
    // The lists are filled when needed, so the list is filled before it is searched. A text that
    // is not there gives -1.
    int indexOf(int list, const QString &text) const
    {
        w->Combo1[list]->ensureFilled();
        return w->Combo1[list]->findText(text);
    }
    // The entries as the user sees them when he opens the list.
    QStringList entries(int list) const
    {
        w->Combo1[list]->ensureFilled();
        QStringList out;
        for (int i = 0; i < w->Combo1[list]->count(); ++i)
            out << w->Combo1[list]->itemText(i);
        return out;
    }
    // Mode 0 is the collections, 1 the attendance and 2 the debts.
    void clickMode(int mode)
    {
        QTest::mouseClick(w->Option1[mode], Qt::LeftButton);
        settle();
    }
    // Points the settings at a folder inside the test's own directory, which is created first. The
    // rest of the settings is copied from the current ones, so nothing else changes.
    void usePdfPrinter()
    {
        settings::Settings s = settings::current();
        s.pdfPrinter = dir.file(QStringLiteral("pdf"));
        QDir().mkpath(s.pdfPrinter);
        settings::setCurrent(s);
    }

    // Set by open(). It must not be used once a test has closed the window.
    fpag *w = nullptr;
};

} // namespace

// The main window's choice arrives as two texts, instance and course code, and has to end up
// selected in lists 0 and 5.
TEST_F(FpagTest, OpensOnTheMainWindowsCourse)
{
    Module1::seleccion = QStringLiteral("1002");
    Module1::cursoSeleccionado = QStringLiteral("102");
    // The count is compared with its earlier value and not with 1, so windows already counted do
    // not matter.
    const int before = Module1::ventanasAbiertas;
    open();
    EXPECT_EQ(Module1::ventanasAbiertas, before + 1);
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Listado de Asistencia y Cobranzas - ")));
    EXPECT_EQ(w->Combo1[5]->currentText(), QStringLiteral("102-COLORIMETRIA"));
    // Entries join a number padded with zeros to a name: five digits for an instance, so 1002
    // reads 01002, and six for a student, so 3 reads 000003. Entry 0 removes the limit.
    EXPECT_EQ(entries(0), (QStringList{res(452), QStringLiteral("01002-COLORIMETRIA")}));
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("01002-COLORIMETRIA"));
    EXPECT_EQ(entries(3), (QStringList{res(547), QStringLiteral("000003-MUÑOZ MARIA")}));
    EXPECT_EQ(w->Combo1[3]->listIndex(), 0);
    EXPECT_FALSE(w->command1[2]->isEnabled());
    EXPECT_EQ(w->Combo1[1]->currentText(), res(577));
    EXPECT_EQ(w->Combo1[2]->currentText(), QStringLiteral("Todos los pagos"));
    // Sixteen concepts, so the valid indexes run from 0 to 15; other tests choose the last one by
    // its number.
    EXPECT_EQ(w->Combo1[2]->count(), 16);
    EXPECT_EQ(w->Combo1[4]->currentText(), QStringLiteral("ADMIN"));
    // A new window starts on 1 January of the fixture's year with no end date, which is why last
    // year's payment is missing from the first listing.
    EXPECT_EQ(w->MaskEdBox1[0]->date(), QDate(year(), 1, 1));
    EXPECT_TRUE(w->MaskEdBox1[1]->isEmpty());
    EXPECT_TRUE(w->Label2->text().contains(QStringLiteral(" | 50 - Talleres | 51 - Atelieres | 1 a 48 - Nro. de cuota")));

    // The first listing: collections, summary, of ADMIN since 1 January:
    // course 1002's own payments of ADMIN (none) and the workshops of every
    // course (30).
    EXPECT_EQ(w->DBGrid1->recordCount(), 1);
    EXPECT_EQ(w->Label1[8]->text(), res(581) + QStringLiteral("30,00"));
}

TEST_F(FpagTest, WithoutACourseCodeEveryInstanceIsListed)
{
    Module1::cursoSeleccionado = QString();
    Module1::seleccion = QStringLiteral("1003");
    open();
    EXPECT_EQ(w->Combo1[5]->listIndex(), 0);
    // The entry for all and the three instances of the fixture.
    EXPECT_EQ(w->Combo1[0]->count(), 4);
    // "(todos)" chooses the pending course when it is listed.
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("01003-MAQUILLAJE SOCIAL"));
    // A pending text that matches no instance makes the same choice fall back to the entry for
    // all.
    Module1::seleccion = QStringLiteral("x");
    choose(5, 0);
    EXPECT_EQ(w->Combo1[0]->listIndex(), 0);
    EXPECT_EQ(entries(3).size(), 4);   // "Todos" and every student
}

// Choosing a course code refills the instances and the students, choosing an instance refills the
// students, and the listing returns to the name order.
TEST_F(FpagTest, ClickCascadeRefillsTheListsAndResetsTheOrder)
{
    open();
    // An order other than the initial one is planted first; otherwise the check that the order
    // returns to the name would pass without any reset.
    w->ordenListado = QStringLiteral(" order by codpag");
    choose(5, indexOf(5, QStringLiteral("101-PEINADO")));
    EXPECT_EQ(w->codCursoElegido, 101);
    EXPECT_EQ(entries(0), (QStringList{res(452), QStringLiteral("01001-PEINADO")}));
    EXPECT_EQ(w->Combo1[0]->listIndex(), 0);
    EXPECT_EQ(entries(3), (QStringList{res(547), QStringLiteral("000001-GARCIA ANA"), QStringLiteral("000002-PEREZ JOSE LUIS")}));
    EXPECT_EQ(w->ordenListado, fpag_consulta::ordenNombre());
    EXPECT_EQ(w->Combo1[5]->toolTip(), QStringLiteral("101-PEINADO"));

    choose(0, 1);
    // The instance is kept as a number, 1001, although the list shows it as 01001.
    EXPECT_EQ(w->nroCursoElegido, 1001);
    EXPECT_EQ(w->Combo1[3]->listIndex(), 0);

    // One student: "&Por Duplicado" on; "Todos" off.
    choose(3, 1);
    EXPECT_TRUE(w->command1[2]->isEnabled());
    EXPECT_EQ(w->filtros.alumno, 1);
    choose(3, 0);
    EXPECT_FALSE(w->command1[2]->isEnabled());

    // A course number with nobody enrolled leaves the student list empty.
    Module1::baseDatos->execute(QStringLiteral("insert into bascur (nrocur, codcur) values (1004, 101)"));
    // The new instance is written straight to the database while the window is open, so the course
    // code is chosen again to have list 0 read it.
    choose(5, 0);
    choose(0, indexOf(0, QStringLiteral("01004-PEINADO")));
    EXPECT_EQ(w->Combo1[3]->count(), 0);
    EXPECT_EQ(w->filtros.alumno, 0);
}

// Whether the list of users shows depends on the chosen concept as well as on the level: the last
// concept hides it together with its label, and another one brings it back.
TEST_F(FpagTest, ConceptShowsTheUserFilterToLevel1Only)
{
    open(1);
    EXPECT_TRUE(w->Combo1[4]->isVisible());
    choose(2, 15);
    EXPECT_FALSE(w->Combo1[4]->isVisible());
    EXPECT_FALSE(w->Label1[10]->isVisible());
    choose(2, 3);
    EXPECT_TRUE(w->Combo1[4]->isVisible());
}

// A level 2 user is held to her own payments, so the user list stays hidden but still has to stand
// on her name. Changing the mode or the concept sets visibility anew, and none of these paths may
// bring it back.
TEST_F(FpagTest, Level2SeesOnlyHerOwnPaymentsAndNoUserFilter)
{
    open(2, QStringLiteral("ANA"));
    EXPECT_FALSE(w->Combo1[4]->isVisible());
    EXPECT_EQ(w->Combo1[4]->currentText(), QStringLiteral("ANA"));
    choose(1, 0);   // detailed
    EXPECT_EQ(w->DBGrid1->recordCount(), 2);   // 50 and 20
    // There and back through the attendance, since returning to the collections is what shows the
    // list again for level 1.
    clickMode(1);
    EXPECT_FALSE(w->Combo1[4]->isVisible());
    clickMode(0);
    EXPECT_FALSE(w->Combo1[4]->isVisible());
    EXPECT_FALSE(w->Label1[8]->isVisible());   // no totals for level 2 after choosing collections
    choose(2, 2);
    EXPECT_FALSE(w->Combo1[4]->isVisible());
}

// The counterpart of the level 2 test: the same click on the collections leaves the totals visible
// here.
TEST_F(FpagTest, Level1SeesTheTotalsAfterChoosingCollections)
{
    open(1);
    clickMode(0);
    EXPECT_TRUE(w->Label1[8]->isVisible());
    EXPECT_TRUE(w->Label1[9]->isVisible());
}

// The figures hang together: seven payments add up to 255, their mean is 255 / 7 = 36.43 when
// rounded, and the bonus of -10 takes what was collected down to 245.
TEST_F(FpagTest, CollectionsTotals)
{
    open();
    choose(4, 0);   // every user
    choose(1, 0);   // detailed: 105, 50, 30, 20, 10, 40 since 1 January
    EXPECT_EQ(w->DBGrid1->recordCount(), 7);
    EXPECT_EQ(w->Label1[8]->text(), res(581) + QStringLiteral("255,00"));
    EXPECT_EQ(w->Label1[9]->text(), res(582) + QStringLiteral("36,43"));
    EXPECT_EQ(w->Label1[22]->text(), QStringLiteral("Total Bonif.: -10,00"));
    EXPECT_EQ(w->Label1[25]->text(), QStringLiteral("Total Cobrado: 245,00"));
    EXPECT_EQ(w->Label1[5]->text(), res(583) + QStringLiteral("7"));
    EXPECT_EQ(w->Label1[6]->text(), QString());
    // The layout of the detailed collections.
    EXPECT_EQ(w->DBGrid1->columnCaption(3), QStringLiteral("     Apellido - Nombres"));
    // Column 6 is the amount; its width and format belong to the detailed collections and are set
    // again with each layout.
    EXPECT_EQ(w->DBGrid1->columnWidth(6), 1000);
    EXPECT_EQ(w->DBGrid1->columnFormat(6), QStringLiteral("0.00"));

    // Without bonus rows what was collected is the total; no bonus is 0,00.
    choose(2, 15);
    EXPECT_EQ(w->Label1[22]->text(), QStringLiteral("Total Bonif.: 0,00"));
    EXPECT_EQ(w->Label1[25]->text(), QStringLiteral("Total Cobrado: 145,00"));

    // An empty listing empties every label.
    choose(2, 2);
    // With no rows the labels have to be empty texts, not zeros and not the figures of the listing
    // before.
    EXPECT_EQ(w->DBGrid1->recordCount(), 0);
    for (int l : {5, 6, 8, 9, 22, 25})
        EXPECT_EQ(w->Label1[l]->text(), QString()) << l;
    // The headings are laid out even when there is nothing to list.
    EXPECT_EQ(w->DBGrid1->columnCaption(5), res(578));
}

// The labels are shared between the modes, so figures of the collections could linger over the
// debts. The texts themselves have to be emptied, which is why the test reads them and not their
// visibility.
TEST_F(FpagTest, TheDebtsModeShowsNoneOfTheCollectionsTotals)
{
    open();
    choose(4, 0);   // every user
    choose(1, 0);   // detailed
    // Kept so that the return to the collections can be compared with the very same text; the
    // assertion first makes sure that it is a real figure.
    const QString cobrado = w->Label1[25]->text();
    ASSERT_EQ(cobrado, QStringLiteral("Total Cobrado: 245,00"));
    ASSERT_FALSE(w->Label1[22]->text().isEmpty());
    clickMode(2);
    for (int l : {6, 8, 9, 22, 25})
        EXPECT_EQ(w->Label1[l]->text(), QString()) << l;
    // The folder is made first, because saving an image does not create it. The picture is there
    // to be looked at; nothing in the test depends on it.
    QDir().mkpath(QStringLiteral(FILIAL_BINARY_DIR "/screenshots"));
    w->grab().save(QStringLiteral(FILIAL_BINARY_DIR "/screenshots/fpag_deudas_sin_cobranzas.png"));
    // Back to the collections, their totals are there again.
    clickMode(0);
    EXPECT_EQ(w->Label1[25]->text(), cobrado);
    EXPECT_EQ(w->Label1[22]->text(), QStringLiteral("Total Bonif.: -10,00"));
}

// The average changes its meaning with the type: detailed, 3 presences in 4 rows make 75%; in the
// summary they fall on a single row, and 3 / 1 gives 3,00.
TEST_F(FpagTest, AttendanceTotalsAndTheCourseColumn)
{
    open();
    choose(5, indexOf(5, QStringLiteral("102-COLORIMETRIA")));
    clickMode(1);
    choose(1, 0);   // detailed; course column shown on "(todos)"
    EXPECT_EQ(w->DBGrid1->recordCount(), 4);
    // Three presences: a count, without decimals.
    EXPECT_EQ(w->Label1[8]->text(), res(581) + QStringLiteral("3"));
    EXPECT_EQ(w->Label1[9]->text(), res(582) + QStringLiteral("75%"));
    EXPECT_EQ(w->Label1[5]->text(), res(583) + QStringLiteral("4"));
    EXPECT_EQ(w->Label1[22]->text(), QString());
    EXPECT_EQ(w->Label1[25]->text(), QString());
    // The course column is number 4 in the detailed layout and number 3 in the summary. It shows
    // while all instances are listed and is hidden once one is chosen, as it would then repeat the
    // same value.
    EXPECT_TRUE(w->DBGrid1->isColumnVisible(4));
    EXPECT_EQ(w->DBGrid1->columnFormat(3), QStringLiteral("Yes/No"));
    choose(0, 1);
    EXPECT_FALSE(w->DBGrid1->isColumnVisible(4));
    choose(1, 1);   // summary
    EXPECT_EQ(w->Label1[8]->text(), res(581) + QStringLiteral("3"));
    EXPECT_EQ(w->Label1[9]->text(), res(582) + QStringLiteral("3,00"));
    EXPECT_EQ(w->DBGrid1->columnFormat(2), QStringLiteral("0"));
    EXPECT_FALSE(w->DBGrid1->isColumnVisible(3));
    choose(0, 0);
    EXPECT_TRUE(w->DBGrid1->isColumnVisible(3));
}

// The mode swaps one set of controls for another, so both the hidden and the shown ones are
// checked, and then the way back.
TEST_F(FpagTest, DebtsModeShowsItsControlsAndAnEmptyListing)
{
    open();
    clickMode(2);
    // The cut-off date starts as today, read from the clock, as the window does.
    EXPECT_EQ(w->MaskEdBox1[2]->date(), QDate::currentDate());
    EXPECT_TRUE(w->MaskEdBox1[2]->isVisible());
    EXPECT_FALSE(w->MaskEdBox1[1]->isVisible());
    for (QWidget *hidden : std::initializer_list<QWidget *>{w->Combo1[1], w->Combo1[2], w->Combo1[4], w->Frame1,
                                                             w->command1[1], w->command1[2], w->Label1[8]})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    for (QWidget *shown : std::initializer_list<QWidget *>{w->Frame3, w->command1[4], w->command1[3], w->Label3[0],
                                                            w->Combo1[5], w->Command2})
        EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
    EXPECT_TRUE(w->command1[3]->isEnabled());
    EXPECT_EQ(w->DBGrid1->fieldCount(), 11);
    // Entering the mode calculates nothing: the eleven columns stand ready, but there are no rows
    // yet.
    EXPECT_EQ(w->DBGrid1->recordCount(), 0);
    EXPECT_EQ(w->DBGrid1->columnCaption(1), QStringLiteral("Descripción"));
    EXPECT_EQ(w->ordenDeudas, fpag_consulta::ordenDeudasInicial());

    // "&Actualizar Listado" (Esc) puts today back into an emptied cut-off
    // date and empties the document search.
    w->MaskEdBox1[2]->clearDate();
    w->text1[4]->setText(QStringLiteral("123"));
    // The focus goes to a list, away from the emptied date, to show that Esc works for the window
    // wherever the focus is.
    w->Combo1[5]->setFocus();
    settle();
    QTest::keyClick(w->Combo1[5], Qt::Key_Escape);
    settle();
    EXPECT_EQ(w->MaskEdBox1[2]->date(), QDate::currentDate());
    EXPECT_TRUE(w->text1[4]->text().isEmpty());

    // Going back has to undo the swap, or the debts' frame and button would stay over the
    // collections.
    clickMode(0);
    EXPECT_FALSE(w->Frame3->isVisible());
    EXPECT_FALSE(w->command1[3]->isVisible());
    EXPECT_TRUE(w->command1[2]->isVisible());
}

// An order chosen by a header survives a change of dates but not a new choice in a list, which
// goes back to the name order.
TEST_F(FpagTest, HeaderClicksSortAndAFilterReturnsToTheNameOrder)
{
    open();
    choose(4, 0);
    choose(1, 0);
    emit w->DBGrid1->headClick(6);
    settle();
    // The grid reads the amount as impo while the order clause names the column importe, so the
    // row and the clause are checked separately.
    EXPECT_EQ(w->DBGrid1->value(0, QStringLiteral("impo")).toDouble(), 5);
    EXPECT_TRUE(w->ordenListado.startsWith(QStringLiteral(" order by importe")));
    // A date change keeps the order.
    w->MaskEdBox1[1]->setFocus();
    settle();
    // The date acts when the field is left, so the field gets the focus first and the Tab that
    // follows applies the change.
    w->MaskEdBox1[1]->setDate(QDate(year(), 12, 31));
    QTest::keyClick(w->MaskEdBox1[1], Qt::Key_Tab);
    settle();
    EXPECT_TRUE(w->ordenListado.startsWith(QStringLiteral(" order by importe")));
    choose(2, 0);
    EXPECT_EQ(w->ordenListado, fpag_consulta::ordenNombre());
}

TEST_F(FpagTest, AWrongDateKeepsTheFocusAnEmptyOneRemovesTheLimit)
{
    open();
    choose(4, 0);
    choose(1, 0);
    w->MaskEdBox1[0]->setFocus();
    settle();
    w->MaskEdBox1[0]->setText(QStringLiteral("31/02/2026"));
    // The answer is queued before the key is pressed, because the message comes up while the key
    // is still being handled.
    script().answer(ui::Answer::Ok);
    QTest::keyClick(w->MaskEdBox1[0], Qt::Key_Tab);
    settle();
    EXPECT_EQ(script().messageTexts(), QStringList{res(260)});
    EXPECT_EQ(QApplication::focusWidget(), w->MaskEdBox1[0]);
    // The wrong text is no limit: the payment of last year is listed too.
    EXPECT_EQ(w->DBGrid1->recordCount(), 8);

    w->MaskEdBox1[0]->clearDate();
    // The emptied field can be left without complaint: the count of messages stays at 1. The
    // listing stays at 8 rows, since neither a wrong date nor an empty one limits it.
    QTest::keyClick(w->MaskEdBox1[0], Qt::Key_Tab);
    settle();
    EXPECT_EQ(script().messageTexts().size(), 1);
    EXPECT_EQ(w->DBGrid1->recordCount(), 8);
}

// The quick search is modal and hands its result back through Module1::busqCodigo. The scripted
// handler stands in for the user: it notes the query, sets a code and closes the dialog.
TEST_F(FpagTest, F1SearchesAStudentOfTheCourse)
{
    Module1::cursoSeleccionado = QStringLiteral("101");
    Module1::seleccion = QStringLiteral("1001");
    open();
    QString sql;
    QVariantList params;
    script().modal(QStringLiteral("fBusqRapida"), [&](ui::Form &f) {
        // Copied while the dialog is open, since they are static members that another search may
        // overwrite.
        sql = fBusqRapida::sql;
        params = fBusqRapida::parametros;
        Module1::busqCodigo = QStringLiteral("2");
        f.unload();
    });
    w->Combo1[3]->setFocus();
    QTest::keyClick(w->Combo1[3], Qt::Key_F1);
    settle();
    EXPECT_EQ(fBusqRapida::titulo, QStringLiteral("Alumnos"));
    // The course number has to travel as a bound value, so it is looked for among the parameters
    // and must not appear in the text of the query.
    EXPECT_EQ(params.first().toLongLong(), 1001);
    EXPECT_FALSE(sql.contains(QStringLiteral("1001")));
    EXPECT_EQ(w->Combo1[3]->currentText(), QStringLiteral("000002-PEREZ JOSE LUIS"));
    EXPECT_TRUE(w->command1[2]->isEnabled());
    EXPECT_NE(QApplication::focusWidget(), w->Combo1[3]);

    // A student not in the list: no selection, no student condition.
    script().modal(QStringLiteral("fBusqRapida"), [&](ui::Form &f) {
        // Student 3 exists but is enrolled in another course, so the list has no entry to stand
        // on: the index becomes -1 and the filter 0.
        Module1::busqCodigo = QStringLiteral("3");
        f.unload();
    });
    w->Combo1[3]->setFocus();
    QTest::keyClick(w->Combo1[3], Qt::Key_F1);
    settle();
    EXPECT_EQ(w->Combo1[3]->listIndex(), -1);
    EXPECT_EQ(w->filtros.alumno, 0);
}

// The same path with the real dialog: a search is typed and its row accepted, so the code comes
// from the dialog and not from the test.
TEST_F(FpagTest, F1TakesTheRowAcceptedInTheQuickSearch)
{
    Module1::cursoSeleccionado = QStringLiteral("101");
    Module1::seleccion = QStringLiteral("1001");
    open();
    script().modal(QStringLiteral("fBusqRapida"), [&](ui::Form &f) {
        // The cast relies on the name given to the script, which picks out the form of this class.
        auto &d = static_cast<fBusqRapida &>(f);
        settle();
        QTest::keyClicks(d.TxBusqueda, QStringLiteral("PEREZ"));
        settle();
        // An assertion inside a lambda leaves the lambda and not the test, so the checks after the
        // key press still run.
        ASSERT_EQ(d.Dg->recordCount(), 1);
        QTest::mouseClick(d.Command1[2], Qt::LeftButton);
        settle();
    });
    w->Combo1[3]->setFocus();
    QTest::keyClick(w->Combo1[3], Qt::Key_F1);
    settle();
    // The dialog's mode has to be back at 0, or the next search would start in the mode of this
    // one.
    EXPECT_EQ(Module1::modoBusqueda, 0);
    EXPECT_EQ(Module1::busqCodigo, QStringLiteral("2"));
    EXPECT_EQ(w->Combo1[3]->currentText(), QStringLiteral("000002-PEREZ JOSE LUIS"));
    EXPECT_EQ(w->filtros.alumno, 2);
}

// Without a printer there is a message and the report code stays 0. With one, the code is handed
// over in Module1::tipoImpresion before the dialog opens: 7 for the listing, 8 for the duplicate.
TEST_F(FpagTest, PrintButtonsNeedAPrinterThenHandTheReportCode)
{
    open();
    script().answer(ui::Answer::Ok);
    QTest::mouseClick(w->command1[1], Qt::LeftButton);
    settle();
    EXPECT_EQ(script().messageTexts(), QStringList{res(539)});
    EXPECT_EQ(Module1::tipoImpresion, 0);

    usePdfPrinter();
    // An empty form takes the place of the printing dialog, so the test sees the code without
    // printing anything. The maker hands over a loaded form made with new.
    ui::registerFormMaker(QStringLiteral("fimpr"), []() -> ui::Form * {
        auto *f = new ui::Form();
        f->setObjectName(QStringLiteral("fimpr"));
        f->load();
        return f;
    });
    for (int button : {1, 2}) {
        // Starts at a value that is no report code, so a dialog that does not open shows up as a
        // failure.
        int seen = -1;
        script().modal(QStringLiteral("fimpr"), [&seen](ui::Form &f) {
            seen = Module1::tipoImpresion;
            f.unload();
        });
        // The duplicate button is off because no student is chosen; it is switched on by hand so
        // that both buttons can be clicked.
        w->command1[2]->setEnabled(true);
        QTest::mouseClick(w->command1[button], Qt::LeftButton);
        settle();
        EXPECT_EQ(seen, button == 1 ? 7 : 8);
        EXPECT_TRUE(w->isVisible());
    }
    // The makers are shared by the whole program, so the real ones are put back for the tests that
    // print in earnest.
    printing::registerForms();
}

TEST_F(FpagTest, ThePrintingDialogPrintsTheListingTheWindowShows)
{
    open();
    // Held by a shared pointer: the window gets its own wrapper around the same object, and the
    // recordings can still be read after the dialog has let go of its copy.
    auto printers = std::make_shared<print::RecordingPrinters>(QStringList{QStringLiteral("Laser")},
                                                                QStringLiteral("Laser"));
    Module1::setFuenteImpresoras([printers] { return std::make_unique<printing_test::SharedPrinters>(printers); });
    ASSERT_TRUE(w->Option1[0]->isChecked());
    // Taken from the grid before printing, and checked not to be 0, or an empty page would pass
    // the comparison.
    const int rows = w->DBGrid1->recordCount();
    ASSERT_GT(rows, 0);
    script().modal(QStringLiteral("fimpr"), [](ui::Form &f) {
        QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("command1(1)")), Qt::LeftButton);
    });
    QTest::mouseClick(w->command1[1], Qt::LeftButton);
    settle();
    ASSERT_EQ(printers->recordings().size(), 1u);
    const print::Recording &r = *printers->recordings()[0];
    EXPECT_NE(r.findText(QStringLiteral("Cobranzas")), nullptr);
    // Each printed row has one text at x = 35, so counting those between y = 42 and y = 252 counts
    // the rows and leaves out the headings above and the totals below.
    int printed = 0;
    for (const print::RecordedOp &op : r.ofKind(print::RecordedOp::Kind::Text))
        if (op.x == 35 && op.y >= 42 && op.y <= 252)
            ++printed;
    EXPECT_EQ(printed, rows);
    // The total is looked up by the text the window shows, and stands at y = 260, under the last
    // possible row.
    const print::RecordedOp *total = r.findText(w->Label1[5]->text());
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->y, 260);
    // The source of printers is global; emptying it keeps the recorder out of later tests.
    Module1::setFuenteImpresoras({});
}

// Closing the listings has to bring the main window back even when it was minimised, so it is
// opened first and minimised before the click.
TEST_F(FpagTest, CancelClosesAndShowsTheMainWindow)
{
    finicio *principal = showLoggedIn<finicio>(QStringLiteral("ADMIN"), 1);
    settle();
    open();
    principal->minimize();
    // Read after open(), so the count includes the listings window and has to drop by exactly one.
    const int before = Module1::ventanasAbiertas;
    w->alumnoBuscado = -1;
    QTest::mouseClick(w->command1[0], Qt::LeftButton);
    settle();
    EXPECT_EQ(Module1::ventanasAbiertas, before - 1);
    // The form is gone at this point, so the remaining checks use the main window and leave w
    // alone.
    EXPECT_EQ(ui::loadedForm<fpag>(), nullptr);
    EXPECT_TRUE(principal->isVisible());
    EXPECT_FALSE(principal->isMinimized());
}

// With the real main window: the current row of its grid decides which course is taken.
TEST_F(FpagTest, TraeCursoTakesTheMainWindowsCurrentCourse)
{
    finicio *principal = showLoggedIn<finicio>(QStringLiteral("ADMIN"), 1);
    settle();
    open();
    // The row is found by the instance number, so the test does not depend on how the main grid is
    // sorted.
    const int row = principal->DBGrid1->findRow(QStringLiteral("nrocur"), 1002);
    ASSERT_GE(row, 0);
    principal->DBGrid1->setCurrentRow(row);
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    settle();
    EXPECT_EQ(Module1::seleccion, QStringLiteral("1002"));
    // Trimmed because the text is taken over as the cell shows it, and that may carry leading
    // spaces.
    EXPECT_EQ(Module1::cursoSeleccionado.trimmed(), QStringLiteral("102"));
    EXPECT_EQ(principal->DBGrid1->currentColumn(), 1);
    EXPECT_EQ(w->Combo1[5]->currentText(), QStringLiteral("102-COLORIMETRIA"));
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("01002-COLORIMETRIA"));
    EXPECT_EQ(w->Combo1[3]->listIndex(), 0);
}

// A stub in place of the main window shows that the listings need no more of it than a colour and
// a current course.
TEST_F(FpagTest, TraeCursoAndTheColourComeFromTheRegisteredMainWindow)
{
    MainWindowStub main;
    // Set before open(), as the grid takes its colour when the window is set up.
    main.color = QColor(0, 0, 128);
    open();
    EXPECT_EQ(w->DBGrid1->foreColor(), QColor(0, 0, 128));

    main.curso = principal::CursoActual{1002, 102, QStringLiteral("1002"), QStringLiteral("   102")};
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    settle();
    // The stub counts how often it was asked for its course: once for each click, even when it
    // then has none to give.
    EXPECT_EQ(main.taken, 1);
    EXPECT_EQ(Module1::seleccion, QStringLiteral("1002"));
    EXPECT_EQ(Module1::cursoSeleccionado, QStringLiteral("   102"));
    EXPECT_EQ(w->Combo1[5]->currentText(), QStringLiteral("102-COLORIMETRIA"));
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("01002-COLORIMETRIA"));

    // No current course: nothing is taken.
    main.curso.reset();
    Module1::seleccion = QStringLiteral("x");
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    settle();
    // The count shows that the click did reach the main window; the unchanged texts show that an
    // absent course overwrites nothing.
    EXPECT_EQ(main.taken, 2);
    EXPECT_EQ(Module1::seleccion, QStringLiteral("x"));
    EXPECT_EQ(w->Combo1[5]->currentText(), QStringLiteral("102-COLORIMETRIA"));
}

// The current course carries its code twice, as a number and as the text of the cell. The number
// picks the entry of list 5, while the text is what goes into Module1::cursoSeleccionado.
TEST_F(FpagTest, TraeCursoChoosesByTheCourseCodeAsANumberNotByItsText)
{
    MainWindowStub main;
    open();
    // A code cell shown otherwise than the list's entry still chooses it; a
    // blank one, or one of a code not listed, takes the texts and chooses
    // nothing.
    const struct { std::optional<qint32> codcur; const char *texto; const char *elegido; } casos[] = {
        {102, "0102", "102-COLORIMETRIA"},
        {std::nullopt, "", "102-COLORIMETRIA"},
        {999, "999", "102-COLORIMETRIA"},
    };
    // The cases build on each other: the first one selects the entry, and the other two have to
    // leave it selected. Their order therefore matters.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        main.curso = principal::CursoActual{1002, c.codcur, QStringLiteral("1002"), QString::fromLatin1(c.texto)};
        QTest::mouseClick(w->Command2, Qt::LeftButton);
        settle();
        EXPECT_EQ(Module1::seleccion, QStringLiteral("1002"));
        // The text is taken over as it stands, even when its code is not in the list.
        EXPECT_EQ(Module1::cursoSeleccionado, QString::fromLatin1(c.texto));
        EXPECT_EQ(w->Combo1[5]->currentText(), QString::fromLatin1(c.elegido));
    }
}

// No main window is registered here, so the colour falls back to blue and the button has nobody to
// ask.
TEST_F(FpagTest, WithoutTheMainWindowTraeCursoDoesNothingAndTheGridIsBlue)
{
    Module1::seleccion = QStringLiteral("1002");
    Module1::cursoSeleccionado = QStringLiteral("102");
    open();
    EXPECT_EQ(w->DBGrid1->foreColor(), QColor(0, 0, 255));
    // Moved away from the course the window opened on, so that a course taken by mistake would
    // show as a change of the list.
    choose(5, 0);
    Module1::seleccion = QStringLiteral("x");
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    settle();
    EXPECT_EQ(Module1::seleccion, QStringLiteral("x"));
    EXPECT_EQ(Module1::cursoSeleccionado, QStringLiteral("102"));
    EXPECT_EQ(w->Combo1[5]->listIndex(), 0);
}

// The way in from the main window. The test did not open the form itself, so it looks it up among
// the loaded ones, and asserts it before use.
TEST_F(FpagTest, MainWindowButtonOpensTheWindow)
{
    finicio *principal = showLoggedIn<finicio>(QStringLiteral("ADMIN"), 1);
    settle();
    QTest::mouseClick(principal->command1[12], Qt::LeftButton);
    settle();
    fpag *listing = ui::loadedForm<fpag>();
    ASSERT_NE(listing, nullptr);
    EXPECT_TRUE(listing->isVisible());
}

// The collections and the debts show different controls in the same window, so each layout is
// checked on its own.
TEST_F(FpagTest, Layout)
{
    open();
    expectTidyLayout(w, QStringLiteral("fpag_cobranzas.png"), 400);
    clickMode(2);
    expectTidyLayout(w, QStringLiteral("fpag_deudas.png"), 400);
}
