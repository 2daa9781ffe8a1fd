// The student list window: loading and the preselected course instance, the
// lists and the check box, the header sort, the double click to modification
// and back, the buttons, the exports through the save dialog, the layout.
#include "lists_test.h"

#include "lists/flistalum.h"
#include "platform/fs/cp1252.h"
#include "platform/fs/files.h"
#include "platform/ui/datagrid.h"
#include "shell/finicio.h"
#include "support/layout_check.h"
#include "support/param_name.h"

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace lists_test;

namespace {

// Gives every entry, with the first one that stands for no filter, so expected lists here begin
// with that text.
QStringList entries(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// For checks on which students are listed, not on their order. Repeated codes stay, so a student
// listed once per enrolment still shows.
QList<int> sorted(QList<int> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Each test calls open(), or sets w itself, before using the helpers, since they all work on the
// window in w. A test that closes the window goes by form names afterwards.
class WindowTest : public ListsTest
{
protected:
    flistalum *open(const QString &seleccion = QString(), int level = 1)
    {
        // Has to be set before the window is shown, because the window reads it while loading to
        // preselect a course instance.
        Module1::seleccion = seleccion;
        return w = showLoggedIn<flistalum>(QStringLiteral("ADMIN"), level);
    }
    QList<int> shown() const { return listed(*w->DBGrid1); }
    void key(QWidget *target, int k)
    {
        QTest::keyClick(target, Qt::Key(k));
        settle();
    }
    // Types as a user does. The filter is applied when the box is left, so the closing Tab is what
    // updates the list.
    void typeDate(int box, const QString &digits)
    {
        w->MaskEdBox1[box]->setFocus();
        settle();
        // Puts the digits at the start of the mask wherever the focus left the cursor.
        w->MaskEdBox1[box]->setCursorPosition(0);
        QTest::keyClicks(w->MaskEdBox1[box], digits);
        key(w->MaskEdBox1[box], Qt::Key_Tab);
    }
    void doubleClickRow(int row)
    {
        ui::DataGrid *g = w->DBGrid1;
        // Making the row current may scroll the grid, so firstVisibleRow is asked for only
        // afterwards.
        g->setCurrentRow(row);
        const QRect head = g->headerRect(0);
        // The middle of the row, counted from the header's lower edge. With rows 20 pixels high
        // and nothing scrolled, row 1 is hit 20 + 10 = 30 pixels below it.
        const QPoint at(head.center().x(), head.bottom() + g->rowHeight() * (row - g->firstVisibleRow()) + g->rowHeight() / 2);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
        settle();
    }
    flistalum *w = nullptr;
};

} // namespace

TEST_F(WindowTest, LoadsItsListsAndListsEveryStudent)
{
    open();
    EXPECT_EQ(w->windowTitle(), res(478) + QStringLiteral(" - CENTRO"));
    EXPECT_EQ(sorted(shown()), (QList<int>{10, 20, 30, 40}));
    EXPECT_EQ(w->Label1[5]->text(), res(464) + QStringLiteral("4"));
    EXPECT_EQ(entries(w->Combo1[1]), (QStringList{res(452), QStringLiteral("01002-COLORIMETRIA"),
                                                 QStringLiteral("01003-MAQUILLAJE SOCIAL"),
                                                 QStringLiteral("01001-PEINADO"), QStringLiteral("01004-PEINADO")}));
    EXPECT_EQ(entries(w->Combo1[3]), (QStringList{res(454), QStringLiteral("CENTRO"), QStringLiteral("SAN \"JOSE\"")}));
    EXPECT_EQ(entries(w->Combo1[2]), (QStringList{res(455), QStringLiteral("NORTE")}));
    EXPECT_EQ(entries(w->Combo1[4]), (QStringList{res(456), QStringLiteral("01")}));
    EXPECT_EQ(entries(w->Combo1[12]), (QStringList{res(547), res(545), res(546), res(623)}));
    EXPECT_EQ(entries(w->Combo1[15]).first(), QStringLiteral("Sin Selección"));
    // The boxes for extra codes hold the same courses as the main course box and differ only in
    // the text of the first entry.
    EXPECT_EQ(entries(w->Combo1[15]).size(), entries(w->Combo1[0]).size());
    // Extra codes add to a course code, so the tick stays off limits until one is chosen.
    EXPECT_FALSE(w->Check1->isEnabled());
    EXPECT_FALSE(w->Combo1[13]->isEnabled());
    EXPECT_EQ(w->DBGrid1->columnCaption(1), QStringLiteral("        ") + res(274));
    EXPECT_TRUE(w->command1[2]->isEnabled());
    EXPECT_EQ(Module1::ventanasAbiertas, 1);
}

struct PreselectCase
{
    std::string name;
    QString seleccion;
    int index;
    QList<int> codes;
};

class Preselection : public WindowTest, public ::testing::WithParamInterface<PreselectCase> {};

// The number is matched as plain digits: 1001 finds its entry, third after the "no filter" one as
// the list goes by description, while 01001 finds none although the entry's text begins so. A
// value that matches nothing leaves every student listed.
TEST_P(Preselection, TheMainWindowsCourseNumberNarrowsTheFirstList)
{
    open(GetParam().seleccion);
    EXPECT_EQ(w->Combo1[1]->listIndex(), GetParam().index);
    EXPECT_EQ(sorted(shown()), GetParam().codes);
}

INSTANTIATE_TEST_SUITE_P(Seleccion, Preselection,
                         ::testing::Values(PreselectCase{"Number", QStringLiteral("1001"), 3, {10, 20}},
                                           PreselectCase{"ZeroFilled", QStringLiteral("01001"), 0, {10, 20, 30, 40}},
                                           PreselectCase{"StudentRequest", QStringLiteral("a"), 0, {10, 20, 30, 40}},
                                           PreselectCase{"Unknown", QStringLiteral("777"), 0, {10, 20, 30, 40}}),
                         ParamName{});

TEST_F(WindowTest, ACourseCodeRefillsTheInstancesAndListsPerEnrolment)
{
    open();
    w->Combo1[0]->selectText(QStringLiteral("101-PEINADO"));
    EXPECT_EQ(entries(w->Combo1[1]),
              (QStringList{res(452), QStringLiteral("01001-PEINADO"), QStringLiteral("01004-PEINADO")}));
    EXPECT_EQ(w->Combo1[1]->listIndex(), 0);
    // Student 10 is enrolled in both 1001 and 1004, which share code 101, and so comes twice; the
    // count in the label is of rows, not of students.
    EXPECT_EQ(sorted(shown()), (QList<int>{10, 10, 20}));
    EXPECT_EQ(w->Label1[5]->text(), res(464) + QStringLiteral("3"));
    EXPECT_TRUE(w->Check1->isEnabled());

    w->Combo1[12]->selectText(res(546));   // abandoned: each student once
    EXPECT_EQ(sorted(shown()), (QList<int>{10, 20}));
    w->Combo1[0]->setListIndex(0);
    // The four instances and the first entry: clearing the course code brings back the full list.
    EXPECT_EQ(w->Combo1[1]->count(), 5);
    EXPECT_FALSE(w->Check1->isEnabled());
}

TEST_F(WindowTest, ExtraCourseCodesAddToTheCourseAndGoWhenTheTickIsCleared)
{
    open();
    w->Combo1[0]->selectText(QStringLiteral("101-PEINADO"));
    QTest::mouseClick(w->Check1, Qt::LeftButton);
    settle();
    EXPECT_TRUE(w->Check1->isChecked());
    EXPECT_TRUE(w->Combo1[14]->isEnabled());
    // The grid gives up room at its top for the extra boxes while its bottom edge stays put. The 1
    // is taken off because QRect's bottom is the last row of pixels inside: top 100 and height 300
    // give 399.
    EXPECT_EQ(w->DBGrid1->y(), w->topeGrilla(true));
    EXPECT_EQ(w->DBGrid1->geometry().bottom(), w->topeGrilla(false) + w->altoGrilla() - 1);
    w->Combo1[14]->selectText(QStringLiteral("102-COLORIMETRIA"));
    EXPECT_EQ(sorted(shown()), (QList<int>{10, 10, 20, 30}));

    // A course instance chosen: no more extra codes.
    w->Combo1[1]->selectText(QStringLiteral("01001-PEINADO"));
    EXPECT_FALSE(w->Check1->isChecked());
    EXPECT_FALSE(w->Check1->isEnabled());
    // The extra codes are reset as well as disabled; a choice left in a disabled box could
    // otherwise go on filtering unseen.
    EXPECT_EQ(w->Combo1[14]->listIndex(), 0);
    EXPECT_FALSE(w->Combo1[14]->isEnabled());
    EXPECT_EQ(w->DBGrid1->y(), w->topeGrilla(false));
    EXPECT_EQ(w->DBGrid1->height(), w->altoGrilla());
    EXPECT_EQ(sorted(shown()), (QList<int>{10, 20}));
}

TEST_F(WindowTest, ValueListsFilterExactly)
{
    open();
    // The quotes are part of the value, so this fails if the value is pasted into the query text
    // unescaped.
    w->Combo1[3]->selectText(QStringLiteral("SAN \"JOSE\""));
    EXPECT_EQ(shown(), (QList<int>{20}));
    // Filters add up, so the locality is cleared before the next ones are tried. From there each
    // choice narrows the list left by those before it.
    w->Combo1[3]->setListIndex(0);
    w->Combo1[11]->selectText(res(225));
    w->Combo1[10]->selectText(res(226));
    EXPECT_EQ(sorted(shown()), (QList<int>{10, 30}));
    w->Combo1[19]->selectText(QStringLiteral("002-PEREZ JUAN"));
    EXPECT_EQ(sorted(shown()), (QList<int>{10, 30}));   // 1004 and 1002 are teacher 2's
    w->Combo1[4]->selectText(QStringLiteral("01"));
    EXPECT_EQ(shown(), (QList<int>{10}));
}

TEST_F(WindowTest, DateBoxesFilterWhenLeftChangedAndClearANonDate)
{
    open();
    // Box 1 is the lower bound and box 0 the upper, typed day first. They are compared month
    // first, so this asks for 0815 to 0820; with 3101 it becomes 0815 to 0131, which nothing can
    // meet.
    typeDate(1, QStringLiteral("1508"));
    typeDate(0, QStringLiteral("2008"));
    EXPECT_EQ(shown(), (QList<int>{10}));
    typeDate(0, QStringLiteral("3101"));   // across the year end: nobody
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(w->Label1[5]->text(), res(464) + QStringLiteral("0"));

    typeDate(2, QStringLiteral("15"));      // a day alone is no date
    EXPECT_EQ(w->MaskEdBox1[2]->displayText(), QStringLiteral("__/__/__"));
    EXPECT_TRUE(script().messageTexts().isEmpty());

    w->MaskEdBox1[0]->setText(QString());
    w->MaskEdBox1[1]->setText(QString());
    // Letters do not fit the mask. The visit leaves both birthday boxes without a date, so that
    // only the date typed next filters.
    typeDate(1, QStringLiteral("xx"));
    typeDate(0, QStringLiteral("xx"));
    typeDate(2, QStringLiteral("010124"));
    // Student 10 has two enrolments in course 101 but comes once, because a course date filter
    // groups the rows.
    EXPECT_EQ(sorted(shown()), (QList<int>{10, 20, 30}));
}

TEST_F(WindowTest, HeaderClicksSortAscendingAndDescendingInTurn)
{
    open();
    emit w->DBGrid1->headClick(1);
    EXPECT_EQ(shown(), (QList<int>{10, 40, 30, 20}));
    emit w->DBGrid1->headClick(1);
    EXPECT_EQ(shown(), (QList<int>{20, 30, 40, 10}));
    emit w->DBGrid1->headClick(1);
    EXPECT_EQ(shown(), (QList<int>{10, 40, 30, 20}));
    // The fourth click in all, so it sorts descending even though column 0 is clicked for the
    // first time.
    emit w->DBGrid1->headClick(0);   // the flag is one for all columns
    EXPECT_EQ(shown(), (QList<int>{40, 30, 20, 10}));
    EXPECT_EQ(w->Label1[5]->text(), res(464) + QStringLiteral("4"));
}

TEST_F(WindowTest, ADoubleClickHandsTheStudentToModificationAndItShowsTheListAgain)
{
    // Static because the maker below captures nothing, and so the lambda inside it can still write
    // here. It is cleared first, as it would keep its contents if the test were repeated in one
    // run.
    static QStringList seen;
    seen.clear();
    ui::registerFormMaker(QStringLiteral("fmodalu"), []() -> ui::Form * {
        if (ui::Form *f = ui::findForm(QStringLiteral("fmodalu")))
            return f;
        auto *f = new fvisita(QStringLiteral("fmodalu"), [](ui::Form &) {
            seen << Module1::seleccion;
            // What modification does: the request handled, then back to the list when it closes.
            Module1::seleccion = QStringLiteral("a");
        });
        f->load();
        return f;
    });
    open();
    // Sorting by code fixes the order as 10, 20, 30, 40, so row 1 is certain to be student 20 and
    // the request is the letter A and that code.
    emit w->DBGrid1->headClick(0);
    doubleClickRow(1);
    EXPECT_EQ(seen, QStringList{QStringLiteral("A20")});
    ui::Form *modificacion = ui::findForm(QStringLiteral("fmodalu"));
    ASSERT_TRUE(modificacion);
    EXPECT_TRUE(modificacion->isVisible());
    EXPECT_TRUE(w->isVisible());

    modificacion->unload();
    settle();
    // Asking by name must give the very window that was open, not a new one, or the user's filters
    // and order would be lost on the way back.
    ui::Form *lista = ui::formByName(QStringLiteral("flistalum"));
    ASSERT_EQ(lista, w);
    lista->show();
    EXPECT_EQ(Module1::seleccion, QStringLiteral("a"));
    EXPECT_EQ(w->Combo1[1]->listIndex(), 0);
}

TEST_F(WindowTest, LowerLevelsCannotExportTheSelection)
{
    open(QString(), 2);
    EXPECT_FALSE(w->command1[2]->isEnabled());
    EXPECT_TRUE(w->command1[3]->isEnabled());
    EXPECT_TRUE(w->command1[4]->isEnabled());
}

TEST_F(WindowTest, CancelAndEscCloseAndShowTheMainWindow)
{
    open();
    w->Combo1[3]->setFocus();
    settle();
    // The key goes to whatever has the focus, as at the keyboard. From box 3 the next in order is
    // box 2, not box 4.
    key(QApplication::focusWidget(), Qt::Key_Return);   // Enter moves on, as Tab does
    EXPECT_EQ(QApplication::focusWidget(), w->Combo1[2]);
    key(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(ui::findForm(QStringLiteral("flistalum")));
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    ASSERT_TRUE(ui::findForm(QStringLiteral("finicio")));
    EXPECT_TRUE(ui::findForm(QStringLiteral("finicio"))->isVisible());
}

// Unlike Cancel and Esc, closing by the frame does not bring up the main window, though the count
// of open windows still goes back to 0.
TEST_F(WindowTest, TheCloseBoxLeavesTheMainWindowAlone)
{
    open();
    w->close();
    settle();
    EXPECT_FALSE(ui::findForm(QStringLiteral("finicio")));
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
}

TEST_F(WindowTest, ExitEndsTheProgram)
{
    open();
    w->butsalir->click();
    settle();
    // The program is asked to end once, with exit code 0, and the database is let go as well.
    EXPECT_EQ(ends, QList<int>{0});
    EXPECT_FALSE(Module1::baseDatos);
}

TEST_F(WindowTest, TheSelectionExportWritesTheListInItsOrder)
{
    open();
    emit w->DBGrid1->headClick(1);
    const QString path = dir.file(QStringLiteral("alumnos"));
    // The answers are lined up before the click, in the order the dialogs come: first the file's
    // name, then OK to the closing message.
    script().saveFile(path).answer(ui::Answer::Ok);
    w->command1[2]->click();
    settle();
    ASSERT_EQ(script().shown().size(), 2);
    EXPECT_EQ(script().shown()[0].title, QStringLiteral("Ubicación del archivo de destino"));
    EXPECT_EQ(script().shown()[0].defaultText, QStringLiteral("alumnos"));
    EXPECT_EQ(script().messageTexts(), QStringList{QStringLiteral("Exportación terminada")});
    const QList<QByteArray> lines = cp1252::splitLines(files::readAll(path));
    // One line per student and no heading, in the order the header click gave, so the export
    // follows what the grid shows.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("10,GARCIA,"));
    EXPECT_TRUE(lines[1].startsWith("40,LOPEZ,"));
    EXPECT_TRUE(lines[3].startsWith("20,PEREZ,"));
}

TEST_F(WindowTest, CancellingOrNamingNothingWritesNothing)
{
    open();
    const QString path = dir.file(QStringLiteral("todos.txt"));
    // An existing file with known contents: if either attempt wrote to it, the last check would
    // see the change.
    files::writeAtomically(path, "antes");
    script().cancelSaveFile();
    w->command1[3]->click();
    settle();
    EXPECT_TRUE(script().messageTexts().isEmpty());
    // Accepting with an empty name is not the same as cancelling: it is answered with a message,
    // whereas a cancel ends quietly.
    script().saveFile(QString()).answer(ui::Answer::Ok);
    w->command1[4]->click();
    settle();
    EXPECT_EQ(script().messageTexts(), QStringList{QStringLiteral("Falta seleccionar el archivo de origen o destino")});
    EXPECT_EQ(files::readAll(path), QByteArray("antes"));
}

TEST_F(WindowTest, TheExtendedExportWritesTheMailListBesideIt)
{
    open();
    const QString path = dir.file(QStringLiteral("ampliado.txt"));
    script().saveFile(path).answer(ui::Answer::Ok);
    w->command1[4]->click();
    settle();
    // The four students give five lines here, one more than in the export of the selection.
    EXPECT_EQ(cp1252::splitLines(files::readAll(path)).size(), 5);
    // Written without being asked for, in the folder of the chosen file. Students without an
    // address leave no gap, and there is no semicolon after the last one.
    EXPECT_EQ(files::readAll(dir.file(QStringLiteral("listamails.txt"))),
              QByteArray("ana@mail.com;maria@mail.com\r\n"));
}

TEST_F(WindowTest, ACharacterOutsideTheCodePageWritesNoFile)
{
    // U+0141 has no place in Windows-1252, the code page of the exported files. The change is made
    // before the window loads.
    Module1::baseDatos->execute(QStringLiteral("update maealu set nombres = ? where codalu = 30"),
                                {QStringLiteral("MARIA \u0141")});
    open();
    const QString path = dir.file(QStringLiteral("todos.txt"));
    script().saveFile(path).answer(ui::Answer::Ok);
    w->command1[3]->click();
    settle();
    ASSERT_EQ(script().messageTexts().size(), 1);
    EXPECT_TRUE(script().messageTexts()[0].contains(QStringLiteral("U+0141")));
    // The export stops without leaving even a partial file, and the one message names the
    // character by its code so the user can find it.
    EXPECT_FALSE(files::exists(path));
}

TEST_F(WindowTest, TheMainWindowsButtonOpensTheListOnItsCurrentCourse)
{
    finicio *main = showLoggedIn<finicio>(QStringLiteral("ADMIN"), 1);
    // The row is found by its number, not its position, so the main window's own order does not
    // matter.
    main->DBGrid1->setCurrentRow(main->DBGrid1->findRow(QStringLiteral("nrocur"), 1001));
    main->command1[2]->click();
    settle();
    w = ui::loadedForm<flistalum>();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Combo1[1]->currentText(), QStringLiteral("01001-PEINADO"));
}

TEST_F(WindowTest, Layout)
{
    open();
    expectTidyLayout(w, QStringLiteral("flistalum.png"), 60);
    // The box is still disabled, so this click must do nothing. The same click after a course is
    // chosen ticks it and opens the row of extra boxes that the second picture shows.
    QTest::mouseClick(w->Check1, Qt::LeftButton);
    settle();
    w->Combo1[0]->selectText(QStringLiteral("101-PEINADO"));
    QTest::mouseClick(w->Check1, Qt::LeftButton);
    settle();
    expectTidyLayout(w, QStringLiteral("flistalum_extra.png"), 60);
}

// An instance number of six digits is filtered whole: by the number the
// entry carries, not by the first five characters of its text.
TEST_F(WindowTest, ASixDigitInstanceIsFilteredByItsNumber)
{
    db::Database &d = *Module1::baseDatos;
    // 12345 is exactly the first five digits of 123456. With student 10 in the longer one and 20
    // in the shorter, a number cut to five characters would list 20 instead of 10.
    for (int nrocur : {123456, 12345})
        d.execute(QStringLiteral("insert into bascur (nrocur, codcur, codpro, codfil, estado) values (?, 101, 2, 12, 'A')"),
                  {nrocur});
    d.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste) values (123456, 10, '1900-01-01 00:00:00', 0)"));
    d.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste) values (12345, 20, '1900-01-01 00:00:00', 0)"));
    open();
    w->Combo1[0]->selectText(QStringLiteral("101-PEINADO"));
    w->Combo1[1]->selectText(QStringLiteral("123456-PEINADO"));
    EXPECT_EQ(shown(), QList<int>{10});
    w->Combo1[1]->selectText(QStringLiteral("12345-PEINADO"));
    EXPECT_EQ(shown(), QList<int>{20});
}

// A course code of four digits is filtered whole: by the code the entry
// carries, not by the first three characters of its text.
TEST_F(WindowTest, AFourDigitCourseCodeIsFilteredByItsCode)
{
    db::Database &d = *Module1::baseDatos;
    // Added before the window opens, as its lists are filled on loading. Cut to three characters
    // the code would be 123, which is not the code of student 40's course.
    d.execute(QStringLiteral("insert into maecur (codcur, descri) values (1234, 'ALISADO')"));
    d.execute(QStringLiteral("insert into bascur (nrocur, codcur, codpro, codfil, estado) values (5000, 1234, 1, 12, 'A')"));
    d.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste) values (5000, 40, '1900-01-01 00:00:00', 0)"));
    open();
    w->Combo1[0]->selectText(QStringLiteral("1234-ALISADO"));
    EXPECT_EQ(shown(), QList<int>{40});
    // The code is bound as a number and is the query's first parameter. QList's value() gives an
    // empty QVariant if there are no parameters, so the check then fails instead of crashing.
    EXPECT_EQ(w->consultaLista().parametros.value(0), QVariant(1234));
}
