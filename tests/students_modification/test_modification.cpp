// The student modification window, its photo and its search dialog.
#include "database/schema_steps.h"
#include "platform/db/database.h"
#include "platform/print/recording_canvas.h"
#include "platform/settings.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "resources/strings.h"
#include "students/fbuscaalu.h"
#include "students/fmodalu.h"
#include "students/fmodalu_datos.h"
#include "shell/finicio.h"
#include "support/busy_file.h"
#include "support/layout_check.h"
#include "support/program_fixture.h"
#include "support/window_manager.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A form with nothing but a name. It fills the place of windows that these tests need to find,
// show or close but whose contents do not matter here.
class Suplente : public ui::Form
{
public:
    explicit Suplente(const QString &name) { setObjectName(name); }
};

// Shared ground for the window's tests: open() logs in and keeps the window in w, the small
// helpers act on it as a user would, and student() reads the stored record to compare with what
// the form shows.
class ModificationTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        for (const char *name : {"fasig", "fimpr", "flistalum"}) {
            const QString n = QString::fromLatin1(name);
            // The maker gives back the form already loaded under the name, so a test that shows
            // flistalum and the window that later returns to it deal with the same object. The
            // name is captured by value because the maker is called after the loop has ended.
            ui::registerFormMaker(n, [n]() -> ui::Form * {
                if (ui::Form *loaded = ui::findForm(n))
                    return loaded;
                auto *f = new Suplente(n);
                f->load();
                return f;
            });
        }
        // A recording printer source with a single printer keeps the tests independent of the
        // printers installed on the machine.
        Module1::setFuenteImpresoras([] {
            return std::make_unique<print::RecordingPrinters>(QStringList{QStringLiteral("LASER")},
                                                              QStringLiteral("LASER"));
        });
    }

    // Access level 1 is the default; level 2 makes the surname read-only. A test that unloads the
    // window must call this again before using w, because w is not cleared by the unload.
    fmodalu *open(int level = 1)
    {
        return w = showLoggedIn<fmodalu>(QStringLiteral("ADMIN"), level);
    }
    // Reads the record from the database, not from the window, so a check on it proves what was
    // really saved.
    QVariantMap student(int code)
    {
        return fmodalu_datos::leeAlumno(*Module1::baseDatos, code);
    }
    void click(QWidget *b)
    {
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    // The click gives the box the focus, which leave() then takes away, and the text arrives as
    // key presses, so handlers for typing and for leaving the box run as they do for a user.
    void type(QLineEdit *box, const QString &text)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        box->clear();
        QTest::keyClicks(box, text);
        settle();
    }
    // Tab moves the focus on and so sets off the box's own check; a refused value shows as the
    // focus still being in the box.
    void leave(QWidget *box)
    {
        QTest::keyClick(box, Qt::Key_Tab);
        settle();
    }
    // Column 0 holds the student's code; going through a number gives plain digits without
    // padding.
    QString currentCode() const
    {
        return QString::number(w->DBGrid1->value(w->DBGrid1->currentRow(), 0).toLongLong());
    }
    // The format is passed explicitly, so the content is JPEG whatever the file name says. The
    // colour lets a test tell two photos apart.
    QString writeJpeg(const QString &name, QColor color = Qt::red)
    {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(color);
        const QString path = tmp_.filePath(name);
        img.save(path, "JPEG");
        return path;
    }

    fmodalu *w = nullptr;
    // Holds the pictures the user is supposed to pick, apart from the installation's own folder;
    // it is removed with the fixture.
    QTemporaryDir tmp_;
};

// ---- logic

TEST(ModificationLogic, PendingSelection)
{
    // A capital A or B followed by a code asks the window to open on that student: A from the
    // student list, B from the coincidence dialog. Digits alone, or the lone lower-case letter of
    // a request already served, ask for nothing.
    EXPECT_EQ(fmodalu_datos::codigoPendiente(QStringLiteral("A123")), 123);
    EXPECT_EQ(fmodalu_datos::codigoPendiente(QStringLiteral("B7")), 7);
    EXPECT_FALSE(fmodalu_datos::codigoPendiente(QStringLiteral("1001")));
    EXPECT_FALSE(fmodalu_datos::codigoPendiente(QStringLiteral("a")));
    // Once served, the request shrinks to its letter in lower case. The code is gone, so the next
    // opening does not jump again, yet the letter still tells where to return. Text that is no
    // request is left unchanged.
    EXPECT_EQ(fmodalu_datos::seleccionAtendida(QStringLiteral("A123")), QStringLiteral("a"));
    EXPECT_EQ(fmodalu_datos::seleccionAtendida(QStringLiteral("B123")), QStringLiteral("b"));
    EXPECT_EQ(fmodalu_datos::seleccionAtendida(QStringLiteral("1001")), QStringLiteral("1001"));
}

TEST(ModificationLogic, PhotoNameNeedsAThreeDigitBranch)
{
    // The name is the branch's three digits followed by the code padded to six: 012 and 7 give
    // 012000007.jpg.
    EXPECT_EQ(fmodalu_datos::nombreFoto(QStringLiteral("012CENTRO"), 7), QStringLiteral("012000007.jpg"));
    // Text that does not start with three digits gives an empty name, so its characters do not end
    // up in a file path.
    EXPECT_TRUE(fmodalu_datos::nombreFoto(QStringLiteral("../x"), 7).isEmpty());
    EXPECT_TRUE(fmodalu_datos::nombreFoto(QString(), 7).isEmpty());
}

TEST(ModificationLogic, SearchText)
{
    // Blanks around the digits are dropped and what follows the sixth digit is ignored: 12345678
    // is searched as 123456.
    EXPECT_EQ(fbuscaalu_busqueda::codigoBuscado(QStringLiteral(" 123 ")), 123);
    EXPECT_EQ(fbuscaalu_busqueda::codigoBuscado(QStringLiteral("12345678")), 123456);
    EXPECT_FALSE(fbuscaalu_busqueda::codigoBuscado(QStringLiteral("gar")));
    // A number past 32 bits is a code all the same: its first six digits.
    const struct { const char *text; qint32 code; } longCodes[] = {
        {"12345678901", 123456},
        {"00000312345678", 3},
        {" 99999999999999999999 ", 999999},
        {"1234567890123456789012345678901234567890", 123456},
    };
    // Leading zeros count among the six digits: 00000312345678 is cut to 000003, which is 3. The
    // 40-digit text would not fit in 64 bits either.
    for (const auto &c : longCodes)
        EXPECT_EQ(fbuscaalu_busqueda::codigoBuscado(QString::fromLatin1(c.text)), c.code) << c.text;
    // One letter is enough to make the text a surname, however many digits stand before it.
    EXPECT_FALSE(fbuscaalu_busqueda::codigoBuscado(QStringLiteral("12345678901x")));
    // The typed text is trimmed and case is ignored, also for Ñ as the last check shows. A surname
    // shorter than the text, GA against gar, does not match.
    EXPECT_TRUE(fbuscaalu_busqueda::empiezaCon(QStringLiteral("GARCIA"), QStringLiteral(" gar ")));
    EXPECT_FALSE(fbuscaalu_busqueda::empiezaCon(QStringLiteral("GA"), QStringLiteral("gar")));
    EXPECT_TRUE(fbuscaalu_busqueda::empiezaCon(QStringLiteral("MUÑOZ"), QStringLiteral("muñ")));
}

// ---- the window

TEST_F(ModificationTest, OpensFromTheMainWindowInSurnameOrder)
{
    // A value without the A or B prefix is no request: the window opens on its first row and
    // leaves the selection as it found it.
    Module1::seleccion = QStringLiteral("1001");
    open();
    EXPECT_EQ(Module1::ventanasAbiertas, 1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Modificación de Alumnos - CENTRO"));
    ASSERT_EQ(w->DBGrid1->recordCount(), 3);
    // In surname order the three students are GARCIA (1), MUÑOZ (3) and PEREZ (2). Later tests
    // that pick row 2 therefore get code 2.
    EXPECT_EQ(currentCode(), QStringLiteral("1"));
    EXPECT_EQ(w->text1[0]->text(), QStringLiteral("GARCIA"));
    EXPECT_EQ(w->text1[14]->text(), QStringLiteral("30111222"));
    EXPECT_EQ(w->MaskEdBox1[0]->maskedText(), QStringLiteral("21/07/1995"));
    // The registration date has a two-digit year here, while the birth date above it has four.
    EXPECT_EQ(w->text1[18]->text(), QStringLiteral("20/02/24"));
    EXPECT_EQ(Module1::seleccion, QStringLiteral("1001"));
    expectTidyLayout(w, QStringLiteral("fmodalu.png"));
}

TEST_F(ModificationTest, TheMainWindowsButtonOpensItAndCancelReturns)
{
    // Level 2 is used so that the same opening also shows the surname box as read-only.
    auto *principal = showLoggedIn<finicio>(QStringLiteral("ADMIN"), 2);
    click(principal->command1[3]);
    w = ui::loadedForm<fmodalu>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Module1::ventanasAbiertas, 1);
    EXPECT_TRUE(w->text1[0]->isReadOnly());
    // The main window is minimized so that its coming back can be seen as the work of the closing
    // window.
    principal->showMinimized();
    settle();
    w->activateWindow();
    w->text1[2]->setFocus();
    // Esc pressed inside a text box counts as cancelling: the form is unloaded, the count of open
    // windows goes back to 0 and the main window is restored.
    QTest::keyClick(w->text1[2], Qt::Key_Escape);
    settle();
    EXPECT_EQ(ui::findForm(QStringLiteral("fmodalu")), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_FALSE(principal->isMinimized());
}

TEST_F(ModificationTest, TheListTakesTheMainWindowsColour)
{
    // Without the main window the list is blue, the choice at every start.
    open();
    EXPECT_EQ(w->DBGrid1->foreColor(), QColor(0, 0, 255));
    w->unload();
    settle();

    auto *principal = showLoggedIn<finicio>(QStringLiteral("ADMIN"), 1);
    const QColor expected[] = {QColor(0, 0, 255), QColor(0, 0, 128), QColor(0, 0, 0)};
    // Blue is the starting choice, so it is clicked last, after the two others, to show that the
    // list also goes back to it.
    for (int i : {2, 1, 0}) {
        click(principal->Option1[i]);
        open();
        EXPECT_EQ(w->DBGrid1->foreColor(), expected[i]) << i;
        // The window is unloaded in every round so that the next open() starts a new one with the
        // colour chosen at that moment.
        w->unload();
        settle();
    }
}

TEST_F(ModificationTest, HeaderClicksChangeTheOrder)
{
    open();
    // Every student is listed; the list reads the codes in its order and
    // the rows it shows by code.
    const int students = Module1::baseDatos->scalar(QStringLiteral("select count(*) from maealu")).toInt();
    EXPECT_EQ(w->DBGrid1->recordCount(), students);
    EXPECT_EQ(w->DBGrid1->keyField(), QStringLiteral("codalu"));
    // The signal is emitted directly with the column's index: 0 for the code, 1 for the surname, 2
    // for the names.
    emit w->DBGrid1->headClick(0);
    settle();
    EXPECT_EQ(w->DBGrid1->keyField(), QStringLiteral("codalu"));
    EXPECT_EQ(w->DBGrid1->recordCount(), students);
    // Row 2 tells the two orders apart: by code it is student 3, by surname it would be student 2.
    EXPECT_EQ(w->DBGrid1->value(2, 0).toInt(), 3);
    emit w->DBGrid1->headClick(2);
    settle();
    EXPECT_EQ(w->DBGrid1->value(0, 2).toString(), QStringLiteral("ANA"));
    emit w->DBGrid1->headClick(3);
    settle();
    EXPECT_EQ(w->DBGrid1->value(0, 2).toString(), QStringLiteral("ANA"));
    emit w->DBGrid1->headClick(1);
    settle();
    EXPECT_EQ(w->DBGrid1->value(0, 1).toString(), QStringLiteral("GARCIA"));
}

TEST_F(ModificationTest, PendingSelectionFromTheListAndReturn)
{
    // The list is shown first and the request set afterwards, which is the state the window finds
    // when it is called from the list.
    auto *lista = ui::formByName(QStringLiteral("flistalum"));
    lista->show();
    Module1::seleccion = QStringLiteral("A2");
    open();
    EXPECT_EQ(currentCode(), QStringLiteral("2"));
    EXPECT_EQ(w->text1[0]->text(), QStringLiteral("PEREZ"));
    EXPECT_EQ(Module1::seleccion, QStringLiteral("a"));
    // The list is hidden so that its being visible at the end can only come from the window's
    // return to it.
    lista->hide();
    click(w->command1[0]);
    EXPECT_EQ(ui::findForm(QStringLiteral("fmodalu")), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_TRUE(lista->isVisible());
}

TEST_F(ModificationTest, PendingSelectionFromTheCoincidenceDialogRestoresRegistration)
{
    auto *registro = ui::formByName(QStringLiteral("faltalum"));
    // A missing form must stop the test here, since the next lines use the pointer.
    ASSERT_NE(registro, nullptr);
    registro->show();
    settle();
    // The coincidence dialog leaves registration minimized when it goes to modification; the
    // letter b kept in the selection is what sends the user back to it.
    registro->minimize();
    Module1::seleccion = QStringLiteral("B3");
    open();
    EXPECT_EQ(w->text1[0]->text(), QString::fromUtf8("MUÑOZ"));
    EXPECT_EQ(Module1::seleccion, QStringLiteral("b"));
    click(w->command1[0]);
    EXPECT_FALSE(registro->isMinimized());
}

TEST_F(ModificationTest, SavesTheFormWithAClearedBirthDate)
{
    open();
    // An emptied date must reach the database as null, not as some default day.
    w->MaskEdBox1[0]->clearDate();
    type(w->text1[2], QStringLiteral("corrientes"));
    // Boxes 22 and 30 are given text on purpose: codest4 and obs2 must still be empty after the
    // save.
    w->text1[22]->setText(QStringLiteral("ZZ"));
    w->text1[30]->setText(QStringLiteral("NO SE GUARDA"));
    // The answer is queued before the click because the message is modal and would otherwise wait
    // for a user.
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    EXPECT_EQ(script().messageTexts(), QStringList{res(279)});
    const QVariantMap s = student(1);
    EXPECT_TRUE(s.value(QStringLiteral("fechanacimiento")).isNull());
    // The street was typed in lower case and is stored in capitals. The change belongs to the
    // save: a refused save leaves the box as typed, as the test on negative numbers shows.
    EXPECT_EQ(s.value(QStringLiteral("callep")).toString(), QStringLiteral("CORRIENTES"));
    EXPECT_EQ(s.value(QStringLiteral("codest4")).toString(), QString());
    EXPECT_EQ(s.value(QStringLiteral("obs2")).toString(), QString());
    // Saving keeps the original registration date and puts today's date in the modification date.
    EXPECT_TRUE(s.value(QStringLiteral("fechaalta")).toString().startsWith(QStringLiteral("2024-02-20")));
    EXPECT_TRUE(s.value(QStringLiteral("fechamodificacion"))
                    .toString()
                    .startsWith(QDate::currentDate().toString(Qt::ISODate)));
}

TEST_F(ModificationTest, LevelTwoNeverWritesSurnameOrNames)
{
    open(2);
    EXPECT_TRUE(w->text1[0]->isReadOnly());
    // setText() gets past the read-only state, which holds back only the user's typing. The stored
    // surname must stay GARCIA even when the box holds something else, so the save itself has to
    // leave it out.
    w->text1[0]->setText(QStringLiteral("OTRO"));
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    EXPECT_EQ(student(1).value(QStringLiteral("apellido")).toString(), QStringLiteral("GARCIA"));
}

TEST_F(ModificationTest, AnotherUsersChangeIsNotOverwritten)
{
    open();
    // The record changes behind the window's back, after the form was filled from it and before it
    // is saved.
    Module1::baseDatos->execute(QStringLiteral("update maealu set callep = 'OTRA' where codalu = 1"));
    type(w->text1[2], QStringLiteral("MIA"));
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    EXPECT_EQ(student(1).value(QStringLiteral("callep")).toString(), QStringLiteral("OTRA"));
    // The form gives up the typed text and shows the stored value, so the user corrects the record
    // as it now stands.
    EXPECT_EQ(w->text1[2]->text(), QStringLiteral("OTRA"));
}

// Another workstation holds the file past the wait: the user is told, the
// corrections stay in the form, and "&Modificar" again saves them.
TEST_F(ModificationTest, ABusyFileIsToldAndTheCorrectionsStay)
{
    open();
    type(w->text1[2], QStringLiteral("MIA"));
    {
        // The file is held for as long as this object lives. The inner braces end its life before
        // the second attempt, which must succeed.
        BusyFile busy(base1(), values.password);
        script().answer(ui::Answer::Ok);
        click(w->command1[1]);
        EXPECT_EQ(script().messageTexts(), QStringList{db::busyMessage()});
        EXPECT_EQ(w->text1[2]->text(), QStringLiteral("MIA"));
        // Reading the student still works while the file is held; it is the write that has to
        // wait.
        EXPECT_NE(student(1).value(QStringLiteral("callep")).toString(), QStringLiteral("MIA"));
    }
    // The list of shown messages is emptied so that the check below sees the second attempt's
    // message alone.
    script().clearShown();
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    EXPECT_EQ(script().messageTexts(), QStringList{res(279)});
    EXPECT_EQ(student(1).value(QStringLiteral("callep")).toString(), QStringLiteral("MIA"));
    EXPECT_TRUE(ends.isEmpty());
}

// A number the head office's export cannot carry is refused at the save,
// naming its field: the student stays as stored and the form as typed.
TEST_F(ModificationTest, ANegativeBranchOrDocumentIsRefusedAtTheSave)
{
    open();
    const QVariantMap before = student(1);
    // The boxes are the branch, 13, and the document, 14; the third value is the field name the
    // message must quote.
    for (const auto &[box, text, field] : {std::tuple{13, "-7", "Filial de Origen"},
                                          std::tuple{14, "-12345678", "Nro. de documento"}}) {
        SCOPED_TRACE(field);
        script().clearShown();
        // A valid change goes along with the bad number: if the save wrote part of the form, the
        // street would differ in the comparison with the earlier record.
        type(w->text1[2], QStringLiteral("corrientes"));
        type(w->text1[box], QString::fromLatin1(text));
        // No answer is queued yet, because leaving the box accepts the negative number; the one
        // message expected comes from the save.
        leave(w->text1[box]);
        script().answer(ui::Answer::Ok);
        click(w->command1[1]);
        ASSERT_EQ(script().messageTexts().size(), 1);
        EXPECT_TRUE(script().messageTexts().at(0).startsWith(QStringLiteral("El campo \"%1\"").arg(QString::fromUtf8(field))));
        EXPECT_EQ(student(1), before);
        EXPECT_EQ(w->text1[box]->text(), QString::fromLatin1(text));
        EXPECT_EQ(w->text1[2]->text(), QStringLiteral("corrientes"));
        EXPECT_EQ(QApplication::focusWidget(), w->text1[box]);
        // The good value is put back before the next round. Otherwise the bad branch would still
        // be in the form when the document is tested, and the message would not be the one
        // expected there.
        w->text1[box]->setText(before.value(QString::fromLatin1(box == 13 ? "filori" : "nrodocumento")).toString());
    }
}

// One value for the document box: the name ends up in the test's name, the text is typed, and
// accepted says whether the focus may leave.
struct DocCase
{
    const char *name;
    const char *text;
    bool accepted;
};

class DocumentCheck : public ModificationTest, public testing::WithParamInterface<DocCase>
{
};

TEST_P(DocumentCheck, Leaves)
{
    open();
    const DocCase c = GetParam();
    // A refused value brings up a message that needs an answer; for an accepted one none is
    // queued, since no message should appear.
    if (!c.accepted)
        script().answer(ui::Answer::Ok);
    type(w->text1[14], QString::fromLatin1(c.text));
    leave(w->text1[14]);
    EXPECT_EQ(QApplication::focusWidget() != w->text1[14], c.accepted);
    EXPECT_EQ(script().messageTexts().size(), c.accepted ? 0 : 1);
}

// Student 1 may keep his own number, 30111222, while 28999888 belongs to PEREZ and is refused.
// Zero passes although an empty box does not. The case names are single words because googletest
// accepts only letters, digits and underscores in them.
INSTANTIATE_TEST_SUITE_P(Cases, DocumentCheck,
                         testing::Values(DocCase{"own", "30111222", true}, DocCase{"free", "1234", true},
                                         DocCase{"zero", "0", true}, DocCase{"other", "28999888", false},
                                         DocCase{"empty", "", false}, DocCase{"letters", "abc", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ModificationTest, AnotherStudentsDocumentNamesHim)
{
    open();
    script().answer(ui::Answer::Ok);
    type(w->text1[14], QStringLiteral("28999888"));
    leave(w->text1[14]);
    ASSERT_EQ(script().messageTexts().size(), 1);
    // After the standard text the message names the owner of the number on a new line: code,
    // surname and names.
    EXPECT_EQ(script().messageTexts().at(0), res(525) + QStringLiteral("\r2 PEREZ JOSE LUIS"));
}

TEST_F(ModificationTest, BirthYearLimitsAndEmptyBranch)
{
    open();
    const int y = QDate::currentDate().year();
    // The limits go by calendar year and include both ends. In 2024 the years 1924 to 2014 would
    // pass, and 1923 and 2015 would be refused. Counting from today's year keeps the cases right
    // as time passes.
    for (const auto &[year, ok] : {std::pair{y - 10, true}, {y - 100, true}, {y - 9, false}, {y - 101, false}}) {
        script().clearShown();
        if (!ok)
            script().answer(ui::Answer::Ok);
        w->MaskEdBox1[0]->setDate(QDate(year, 1, 2));
        // The box needs the focus first, or Tab would have nothing to leave and the check would
        // not run.
        w->MaskEdBox1[0]->setFocus();
        settle();
        leave(w->MaskEdBox1[0]);
        EXPECT_EQ(script().messageTexts().isEmpty(), ok) << year;
        EXPECT_EQ(QApplication::focusWidget() != w->MaskEdBox1[0], ok) << year;
        // An empty date is accepted, so clearing it lets the focus go and the next year starts
        // from a clean state.
        w->MaskEdBox1[0]->clearDate();
        leave(w->MaskEdBox1[0]);
    }
    script().answer(ui::Answer::Ok);
    // Typing puts the focus in the branch box; it is then emptied, so leaving it meets the check
    // for an empty branch.
    type(w->text1[13], QStringLiteral("1"));
    w->text1[13]->clear();
    leave(w->text1[13]);
    EXPECT_EQ(QApplication::focusWidget(), w->text1[13]);
    EXPECT_EQ(script().messageTexts().last(), res(326));
}

TEST_F(ModificationTest, CourseAssignmentAndCard)
{
    open();
    w->DBGrid1->setCurrentRow(2);
    settle();
    // The checks run inside the handler because the values have to be right while the dialog is
    // open. Unloading the form ends the modal wait and lets click() return.
    script().modal(QStringLiteral("fasig"), [](ui::Form &f) {
        EXPECT_EQ(Module1::alumnoActual, 2);
        EXPECT_EQ(Module1::origenAsignacion, 2);
        f.unload();
    });
    click(w->command1[2]);
    script().modal(QStringLiteral("fimpr"), [](ui::Form &f) {
        EXPECT_EQ(Module1::tipoImpresion, 6);
        EXPECT_EQ(Module1::alumnoActual, 2);
        f.unload();
    });
    click(w->command1[4]);
    // Nothing scripted may be left over: had a dialog not opened, the checks in its handler would
    // simply not have run and the test would pass without them.
    EXPECT_EQ(script().pendingAnswers(), 0);
}

// A branch's student codes pass 99 999: the list the search works on shows
// a code of six digits whole, the one found as every other.
TEST_F(ModificationTest, SixDigitCodesShowWholeInTheSearchedList)
{
    // Both surnames come before GARCIA, so the two students stand together at the top of the list
    // and are on view at the same time.
    for (const auto &[code, surname] : {std::pair{299999, "ACOSTA"}, std::pair{100123, "BARRIOS"}})
        Module1::baseDatos->execute(QStringLiteral("insert into maealu (codalu, apellido, nombres) values (?, ?, 'ANA')"),
                                    {code, QString::fromLatin1(surname)});
    open();
    script().modal(QStringLiteral("fbuscaalu"), [](ui::Form &f) {
        auto &d = static_cast<fbuscaalu &>(f);
        d.Text1->setText(QStringLiteral("299999"));
        d.command1[0]->click();
    });
    click(w->command1[3]);
    ASSERT_EQ(currentCode(), QStringLiteral("299999"));
    ui::DataGrid *lista = w->DBGrid1;
    const QFontMetrics metrics(lista->font());
    // The room a cell's text has: 2 pixels on its left, 5 on its right and
    // the grid's line.
    const int room = lista->headerRect(0).width() - 8;
    // The list may hold fewer rows than there is room for, so the smaller of the two ends bounds
    // the loop.
    const int last = qMin(lista->recordCount(), lista->firstVisibleRow() + lista->visibleRowCount());
    int sixDigits = 0;
    for (int row = lista->firstVisibleRow(); row < last; ++row) {
        const QString code = lista->text(row, 0);
        sixDigits += code.size() == 6;
        // A text that fits comes back unchanged, so a difference means the code was shortened on
        // screen.
        EXPECT_EQ(ui::fitCellText(metrics, code, room), code) << row;
    }
    // Makes sure both long codes were among the rows looked at; without this the loop could pass
    // on short codes alone.
    EXPECT_EQ(sixDigits, 2);
    window_manager::savePicture(w, QStringLiteral("codigos-seis-cifras.png"));
}

TEST_F(ModificationTest, SearchByCodeAndSurname)
{
    open();
    script().modal(QStringLiteral("fbuscaalu"), [this](ui::Form &f) {
        auto &d = static_cast<fbuscaalu &>(f);
        // Digits are taken as a code, so this looks for student 3.
        d.Text1->setText(QStringLiteral("3"));
        d.command1[0]->click();
    });
    click(w->command1[3]);
    EXPECT_EQ(currentCode(), QStringLiteral("3"));
    EXPECT_EQ(w->text1[0]->text(), QString::fromUtf8("MUÑOZ"));

    // The list is put in code order first, so that the search by surname has an order to change:
    // it finds PEREZ from " per " and leaves the list in surname order.
    emit w->DBGrid1->headClick(0);
    settle();
    script().modal(QStringLiteral("fbuscaalu"), [](ui::Form &f) {
        auto &d = static_cast<fbuscaalu &>(f);
        d.Text1->setText(QStringLiteral(" per "));
        d.command1[0]->click();
    });
    click(w->command1[3]);
    EXPECT_EQ(currentCode(), QStringLiteral("2"));
    EXPECT_EQ(w->orden(), fmodalu_datos::Orden::Apellido);
}

TEST_F(ModificationTest, ALongCodeIsSearchedAsACodeNotAsASurname)
{
    open();
    emit w->DBGrid1->headClick(0);   // code order, which a code search keeps
    settle();
    const fmodalu_datos::Orden orden = w->orden();
    // If the list were already in surname order, the comparisons of the order further down would
    // prove nothing.
    ASSERT_NE(orden, fmodalu_datos::Orden::Apellido);
    script().modal(QStringLiteral("fbuscaalu"), [](ui::Form &f) {
        auto &d = static_cast<fbuscaalu &>(f);
        // The first six digits are 000003, so student 3 is found. Taken as a surname, the text
        // would match nobody.
        d.Text1->setText(QStringLiteral("00000312345678"));
        d.command1[0]->click();
    });
    click(w->command1[3]);
    EXPECT_EQ(currentCode(), QStringLiteral("3"));
    EXPECT_EQ(w->text1[0]->text(), QString::fromUtf8("MUÑOZ"));
    EXPECT_EQ(w->orden(), orden);

    // Eleven digits of a code no student has: not found, and the list is not
    // put back into surname order as a surname search would.
    script().modal(QStringLiteral("fbuscaalu"), [this](ui::Form &f) {
        auto &d = static_cast<fbuscaalu &>(f);
        script().answer(ui::Answer::Ok);
        // Cut to six digits this is 777777, a code that no student has.
        d.Text1->setText(QStringLiteral("77777712345"));
        d.command1[0]->click();
        EXPECT_EQ(script().messageTexts().value(0), res(535));
        // The dialog stays open after a failed search, so the handler has to close it.
        d.command1[1]->click();
    });
    click(w->command1[3]);
    EXPECT_EQ(currentCode(), QStringLiteral("3"));
    EXPECT_EQ(w->orden(), orden);
}

TEST_F(ModificationTest, SearchNotFoundKeepsTheRow)
{
    open();
    // Row 1 is chosen because a wrong jump to the first row would go unnoticed from row 0.
    w->DBGrid1->setCurrentRow(1);
    settle();
    script().modal(QStringLiteral("fbuscaalu"), [this](ui::Form &f) {
        auto &d = static_cast<fbuscaalu &>(f);
        script().answer(ui::Answer::Ok);
        d.Text1->setText(QStringLiteral("zz"));
        d.command1[0]->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(script().messageTexts().last(), res(535));
        EXPECT_EQ(w->DBGrid1->currentRow(), 1);
        d.command1[1]->click();
    });
    click(w->command1[3]);
    EXPECT_EQ(w->DBGrid1->currentRow(), 1);
}

// The surname search reads the list through the surname index from the
// typed text on: it finds the row the walk over the whole list in surname
// order finds, for surnames that differ only in case or accents, share their
// first letters, tie on surname and names, are blank or missing.
TEST_F(ModificationTest, SurnameSearchFindsWhatTheWalkOverTheListFinds)
{
    db::Database &base = *Module1::baseDatos;
    datamodel::creaIndices(base);   // as the start-up leaves the file
    const struct
    {
        int codigo;
        const char *apellido;   // nullptr: Null
        const char *nombres;
    } alumnos[] = {
        {107, "GARCIA", "ANA"},  {101, "GARCIA", "ANA"},   {102, "GARCÍA", "BEA"},  {103, "garcia", "CARLA"},
        {104, "GARCIAS", "ANA"}, {105, "GARCÍA LOPEZ", "ANA"}, {106, "GARC", "ANA"}, {108, "NUÑEZ", "ANA"},
        {109, "NUNEZ", "ANA"},   {110, "ÑANDU", "ANA"},    {111, "O'GARA", "ANA"},   {112, " GARCIA", "ANA"},
        {113, nullptr, "ANA"},   {114, "", "ANA"},         {115, "ÁLVAREZ", "ANA"},  {116, "ALVAREZ", "ANA"},
        {117, "alvarez", "ANA"}, {118, "ZZ TOP", "ANA"},   {119, "GARCIA", "ANA MARIA"},
    };
    // Students 107 and 101 agree in surname and names and go in with the higher code first, so the
    // two ways of searching must also settle a tie alike. A null pointer is stored as Null, apart
    // from the empty surname of 114.
    for (const auto &a : alumnos)
        base.execute(QStringLiteral("insert into maealu (codalu, apellido, nombres) values (?, ?, ?)"),
                     {a.codigo, a.apellido ? QVariant(QString::fromUtf8(a.apellido)) : QVariant(),
                      QString::fromUtf8(a.nombres)});

    // What the dialog did: the list in surname order walked from its first row.
    auto recorrido = [&](const QString &texto) -> std::optional<qint64> {
        // This is the slow but plain reference: the first row in list order whose surname begins
        // with the text gives the code, and reaching the end gives no value.
        for (db::Snapshot s = base.snapshot(fmodalu_datos::sqlLista(fmodalu_datos::Orden::Apellido)); !s.eof();
             s.moveNext())
            if (fbuscaalu_busqueda::empiezaCon(s.value(1).toString(), texto))
                return s.value(0).toLongLong();
        return std::nullopt;
    };
    // The texts cover hits, near misses such as garciaz, accents typed and left out, a leading
    // blank, an apostrophe, and letters at the end of the alphabet where few or no surnames
    // follow.
    for (const char *t : {"garcia", "GARCÍA", "garcía l", "garcia l", "garcias", "gar", "garc", "garciaz", "g",
                          "nuñ", "nun", "ñ", "Ñandú", "o'", "o", "álv", "alv", "alvarez", "a", "zz", "zzz", "z",
                          "x", " garcia", "é", "1a", "'", "-"}) {
        const QString texto = QString::fromUtf8(t);
        // Both sides are optional values, so a text that nobody matches must also be reported as
        // not found by both.
        EXPECT_EQ(fbuscaalu_busqueda::primeroConApellido(base, texto), recorrido(texto)) << t;
    }
    // By hand: the accented surname apart, after every one without the
    // accent; the longer surname after one that continues with a blank.
    EXPECT_EQ(fbuscaalu_busqueda::primeroConApellido(base, QString::fromUtf8("garcía")), 102);
    EXPECT_EQ(fbuscaalu_busqueda::primeroConApellido(base, QStringLiteral("garcias")), 104);
    EXPECT_EQ(fbuscaalu_busqueda::primeroConApellido(base, QStringLiteral("garciaz")), std::nullopt);
}

TEST_F(ModificationTest, EscClosesTheSearchWithoutMovingTheList)
{
    open();
    w->DBGrid1->setCurrentRow(2);
    settle();
    script().modal(QStringLiteral("fbuscaalu"), [](ui::Form &f) {
        auto &d = static_cast<fbuscaalu &>(f);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Búsqueda de alumnos - CENTRO"));
        // Blanks alone are no search: the dialog stays open and shows no message, which is why no
        // answer is queued.
        d.Text1->setText(QStringLiteral("   "));
        d.command1[0]->click();
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(d.Text1, Qt::Key_Escape);
    });
    click(w->command1[3]);
    EXPECT_EQ(w->DBGrid1->currentRow(), 2);
    EXPECT_EQ(ui::findForm(QStringLiteral("fbuscaalu")), nullptr);
}

TEST_F(ModificationTest, SearchDialogLayout)
{
    open();
    script().modal(QStringLiteral("fbuscaalu"), [](ui::Form &f) {
        expectTidyLayout(&f, QStringLiteral("fbuscaalu.png"));
        f.unload();
    });
    click(w->command1[3]);
}

// The dialog's caption, string 532 and the branch's name (up to forty
// characters), reads whole in its title bar, beside the icon and the boxes a
// window manager puts there.
TEST_F(ModificationTest, TheSearchDialogsCaptionReadsWhole)
{
    // The first three characters are the branch's number and the rest is its name, here at its
    // full forty characters.
    Module1::datosFilial = QStringLiteral("012") + QStringLiteral("ESCUELA DE PELUQUERIA Y ESTETICA MONTEVI");
    // Guards the premise: with a shorter name the width check below would prove less.
    ASSERT_EQ(Module1::nombreFilial().size(), 40);
    open();
    script().modal(QStringLiteral("fbuscaalu"), [](ui::Form &f) {
        // The width is measured once the window manager has put its frame around the dialog.
        window_manager::waitForFrame(&f);
        EXPECT_EQ(f.windowTitle(), res(532) + QStringLiteral(" - ESCUELA DE PELUQUERIA Y ESTETICA MONTEVI"));
        // In the title font of the window manager of the tests (openbox:
        // sans, 8 points, bold), with its icon, three boxes and borders.
        QFont title(QStringLiteral("Sans"));
        title.setPointSizeF(8);
        title.setBold(true);
        const QFontMetrics metrics(title);
        // The icon and the three boxes are each counted as a square as high as the title's line,
        // hence four heights, with 16 pixels more for borders and gaps.
        EXPECT_LE(metrics.horizontalAdvance(f.windowTitle()) + 4 * metrics.height() + 16, f.width());
        expectTidyLayout(&f, QStringLiteral("fbuscaalu_filial_larga.png"));
        window_manager::savePicture(&f, QStringLiteral("fbuscaalu_titulo.png"));
        f.unload();
    });
    click(w->command1[3]);
}

TEST(SearchDialogUnderAWindowManager, TheCaptionReadsWhole)
{
    // Runs the test above again on a display with a window manager. It is picked by its full name,
    // so renaming that test means changing the text here.
    window_manager::runOnDisplay(QStringLiteral("ModificationTest.TheSearchDialogsCaptionReadsWhole"), 120000);
}

// The photo's file dialog, built as "&Asignar foto" builds it for the window
// it is shown for: centred on that window, wherever the window stands, and
// on the screen when it belongs to none.
TEST_F(ModificationTest, ThePhotoDialogOpensCentredOnTheWindow)
{
    open();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window goes near the corner so that its centre and the screen's lie apart; otherwise a
    // dialog centred on the screen would pass too.
    w->move(screen.topLeft() + QPoint(70, 40));
    settle();
    ui::SaveFileRequest request;
    request.title = res(616);
    request.filterDescription = res(617) + QStringLiteral("(*.jpg)");
    request.filterPatterns = {QStringLiteral("*.jpg")};
    request.directory = QDir::rootPath();

    // The parent given here is the window the dialog is centred on; the second dialog below has
    // none and falls back to the screen.
    QFileDialog dialog(w);
    ui::prepareSaveDialog(dialog, request);
    dialog.show();
    settle();
    // The distance is the sum of the horizontal and vertical offsets; 16 pixels leave room for
    // frames and rounding.
    EXPECT_LE((dialog.frameGeometry().center() - w->frameGeometry().center()).manhattanLength(), 16)
        << "at " << dialog.x() << "," << dialog.y();
    // The screen as the user sees it, for a look.
    QImage picture(QGuiApplication::primaryScreen()->geometry().size(), QImage::Format_RGB32);
    picture.fill(QColor(0, 128, 128));
    QPainter painter(&picture);
    // The window is drawn first and the dialog over it, each at its own position, which gives the
    // stacking seen on screen.
    painter.drawPixmap(w->pos(), w->grab());
    painter.drawPixmap(dialog.pos(), dialog.grab());
    painter.end();
    // QImage::save() does not create missing folders, so the folder is made first.
    QDir().mkpath(QStringLiteral(FILIAL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(picture.save(QStringLiteral(FILIAL_BINARY_DIR "/screenshots/posicion-foto.png")));
    dialog.hide();

    QFileDialog alone;
    ui::prepareSaveDialog(alone, request);
    EXPECT_LE((alone.frameGeometry().center() - screen.center()).manhattanLength(), 1);
}

TEST_F(ModificationTest, TheSearchDialogOpensCentredOnTheWindow)
{
    open();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    w->move(screen.topLeft() + QPoint(70, 40));
    settle();
    // The window's centre has to be well away from the screen's, or the tolerance of 16 below
    // could not tell the two apart.
    ASSERT_GT((w->frameGeometry().center() - screen.center()).manhattanLength(), 40);
    QPoint centre;
    script().modal(QStringLiteral("fbuscaalu"), [&centre](ui::Form &f) {
        // The position is taken while the dialog is open, since the form is gone once it is
        // unloaded, and is compared after the click returns.
        centre = f.frameGeometry().center();
        f.unload();
    });
    click(w->command1[3]);
    EXPECT_LE((centre - w->frameGeometry().center()).manhattanLength(), 16)
        << "at " << centre.x() << "," << centre.y();
}

TEST_F(ModificationTest, PhotoShowAssignReplaceAndFailure)
{
    open();
    // The photos go under the installation's own exchange root.
    const QString carpeta = settings::current().fotosFolder();
    ASSERT_EQ(carpeta, dir.file(QStringLiteral("orv/FOTOS")));
    // The folder must be missing at the start, so that its presence later shows the first
    // assignment made it.
    ASSERT_FALSE(QFileInfo::exists(carpeta));

    // With the box checked and no photo stored, the label takes the picture's place.
    click(w->Check1);
    EXPECT_TRUE(w->Label1[33]->isVisible());
    EXPECT_TRUE(w->Image1->pixmap().isNull());

    // Assign: the folder is made, the file copied and the student saved.
    const QString roja = writeJpeg(QStringLiteral("a.jpg"));
    // The answers are queued in the order they are needed: first the file chosen, then Ok to the
    // message that the student was saved.
    script().saveFile(roja).answer(ui::Answer::Ok);
    click(w->command1[5]);
    EXPECT_EQ(script().messageTexts().last(), res(279));
    // The dialog opened where the photos go, not at the filesystem's root.
    const auto dialogFolder = [this] {
        // The search runs backwards to reach the latest file dialog, because messages shown after
        // it come later in the list.
        for (qsizetype i = script().shown().size() - 1; i >= 0; --i)
            if (script().shown().at(i).kind == ui::ShownDialog::Kind::SaveFile)
                return script().shown().at(i).directory;
        return QStringLiteral("<none>");
    };
    EXPECT_NE(dialogFolder(), QDir::rootPath());
    // Branch 012 and student 1 give this name; the name of the file picked plays no part in it.
    const QString foto = QDir(carpeta).filePath(QStringLiteral("012000001.jpg"));
    ASSERT_TRUE(QFile::exists(foto));
    EXPECT_FALSE(w->Image1->pixmap().isNull());

    // Replace.
    const QString azul = writeJpeg(QStringLiteral("b.jpg"), Qt::blue);
    script().saveFile(azul).answer(ui::Answer::Ok);
    click(w->command1[5]);
    // The photos folder exists since the first assignment, so the dialog now opens right there.
    EXPECT_EQ(dialogFolder(), carpeta);
    // The lowest byte of a pixel is its blue part, close to 0 in the red photo and close to 255 in
    // the blue one, so equality shows that the picture was replaced.
    EXPECT_EQ(QImage(foto).pixel(4, 4) & 0xff, QImage(azul).pixel(4, 4) & 0xff);

    // A file that is no JPEG: a message, and the old photo stays.
    const QString texto = tmp_.filePath(QStringLiteral("c.jpg"));
    QFile f(texto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The name ends in .jpg but the content is plain text, so the refusal has to come from the
    // content.
    f.write("no soy una foto");
    f.close();
    script().clearShown();
    script().saveFile(texto).answer(ui::Answer::Ok);
    click(w->command1[5]);
    ASSERT_EQ(script().messageTexts().size(), 1);
    // The one message must differ from the text shown after a successful save.
    EXPECT_NE(script().messageTexts().at(0), res(279));
    EXPECT_FALSE(QImage(foto).isNull());

    // Cancelled: nothing.
    script().clearShown();
    script().cancelSaveFile();
    click(w->command1[5]);
    EXPECT_TRUE(script().messageTexts().isEmpty());

    click(w->Check1);
    EXPECT_FALSE(w->Label1[33]->isVisible());
    EXPECT_TRUE(w->Image1->pixmap().isNull());
}

// The photo's file dialog opens at the photos folder under the exchange
// root, found whatever its letter case; at the root while there is no photos
// folder yet; where the dialog likes when neither is there.
TEST(PhotoDialogFolder, ThePhotosFolderElseTheExchangeRoot)
{
    const TestDir dir;
    const QString raiz = dir.file(QStringLiteral("orv"));
    const QString fotos = dir.file(QStringLiteral("orv/FOTOS"));
    // Neither folder exists yet, and the empty result leaves the choice to the dialog.
    EXPECT_EQ(fmodalu_datos::carpetaDialogoFoto(fotos, raiz), QString());
    ASSERT_TRUE(QDir().mkpath(raiz));
    EXPECT_EQ(fmodalu_datos::carpetaDialogoFoto(fotos, raiz), raiz);
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("orv/Fotos"))));
    // FOTOS was asked for and Fotos is on the disk; the result carries the spelling found there.
    EXPECT_EQ(fmodalu_datos::carpetaDialogoFoto(fotos, raiz), dir.file(QStringLiteral("orv/Fotos")));
}

TEST_F(ModificationTest, EmptyListShowsNothing)
{
    Module1::baseDatos->execute(QStringLiteral("delete from maealu"));
    open();
    EXPECT_EQ(w->DBGrid1->recordCount(), 0);
    // Without a current student, course assignment and the photo button do nothing. No answer is
    // queued, and the last check confirms that neither a dialog nor a message appeared.
    click(w->command1[2]);
    click(w->command1[5]);
    EXPECT_TRUE(script().shown().isEmpty());
}

} // namespace
