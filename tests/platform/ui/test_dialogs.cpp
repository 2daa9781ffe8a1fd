// The dialog seam: scripted answers, the record of what was shown, and the
// failure of a dialog that nobody expected.
#include "testwindow.h"
#include "ui_test.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>
#include <gtest/gtest-spi.h>

using ui::Answer;
using ui::Buttons;
using ui::Icon;
using ui::ShownDialog;

// Drives the program's dialogs with no user present. A test queues replies on the fixture's
// script, calls a dialog function, then checks both what the caller got back and what the script
// recorded. Replies must be queued before the call, because the dialog takes its reply while it
// runs and in queue order. Where a dialog is meant to fail, the call sits inside
// EXPECT_NONFATAL_FAILURE, which swallows the expected failure, and the test goes on to check the
// fallback result. The test of the save dialog's look uses no script: it prepares a real Qt dialog
// and inspects its widgets.
class DialogsTest : public UiTest
{};

TEST_F(DialogsTest, MessageBoxesTakeTheQueuedAnswersAndAreRecorded)
{
    script().answer(Answer::Yes).answer(Answer::Ok);

    EXPECT_EQ(ui::msgBox(QStringLiteral("¿Borrar?"), Buttons::YesNo, Icon::Question,
                         QStringLiteral("Atención"), ui::DefaultButton::Second),
              Answer::Yes);
    EXPECT_EQ(ui::msgBox(QStringLiteral("Alta realizada.")), Answer::Ok);

    ASSERT_EQ(script().shown().size(), 2);
    const ShownDialog &q = script().shown().at(0);
    EXPECT_EQ(q.kind, ShownDialog::Kind::Message);
    EXPECT_EQ(q.text, QStringLiteral("¿Borrar?"));
    EXPECT_EQ(q.title, QStringLiteral("Atención"));
    EXPECT_EQ(q.buttons, Buttons::YesNo);
    EXPECT_EQ(q.icon, Icon::Question);
    // Second of Yes and No is No, while the scripted reply is Yes: the record keeps the default
    // and the given answer apart.
    EXPECT_EQ(q.defaultAnswer, Answer::No);
    EXPECT_EQ(q.answer, Answer::Yes);
    EXPECT_FALSE(q.unexpected);

    const ShownDialog &ok = script().shown().at(1);
    EXPECT_EQ(ok.title, QString());   // the application's title
    EXPECT_EQ(ok.buttons, Buttons::Ok);
    EXPECT_EQ(ok.icon, Icon::None);
    EXPECT_EQ(ok.defaultAnswer, Answer::Ok);
    EXPECT_EQ(script().messageTexts(),
              QStringList({QStringLiteral("¿Borrar?"), QStringLiteral("Alta realizada.")}));
    // Both replies were used up; one left over would be reported as a failure when the script
    // ends.
    EXPECT_EQ(script().pendingAnswers(), 0);
}

TEST_F(DialogsTest, YesNoQuestionDefaultsToYesUnlessToldOtherwise)
{
    // The reply differs from the expected default, so the check below cannot pass on a record that
    // merely copied the answer.
    script().answer(Answer::No);
    ui::msgBox(QStringLiteral("¿Imprimir?"), Buttons::YesNo);
    EXPECT_EQ(script().shown().at(0).defaultAnswer, Answer::Yes);
}

TEST_F(DialogsTest, UnexpectedMessageBoxFailsTheTestAndAnswersSafely)
{
    // The answer given when nothing was scripted: a lone Ok box can only give Ok, while a question
    // gets No, so that nothing is confirmed by accident.
    struct Case { Buttons buttons; Answer safe; };
    for (const Case c : {Case{Buttons::Ok, Answer::Ok}, Case{Buttons::YesNo, Answer::No}}) {
        Answer got = Answer::None;
        // The macro wants exactly one nonfatal failure holding this text. Unlike the fatal form,
        // it lets the statement assign a local variable, so the returned answer can be checked
        // afterwards.
        EXPECT_NONFATAL_FAILURE(got = ui::msgBox(QStringLiteral("¿Seguro?"), c.buttons),
                                "Unexpected message box \"¿Seguro?\"");
        EXPECT_EQ(got, c.safe);
        EXPECT_TRUE(script().shown().constLast().unexpected);
    }
    // One error for each of the two boxes: the script keeps its own list, even though the macro
    // caught the test failures.
    EXPECT_EQ(script().errors().size(), 2);
}

TEST_F(DialogsTest, AnswerForAnotherKindOfDialogStaysQueued)
{
    script().input(QStringLiteral("PEREZ"));
    // The message box finds an input reply at the head of the queue and must fail without taking
    // it. Had it been taken, the input box below would have nothing to return.
    EXPECT_NONFATAL_FAILURE(ui::msgBox(QStringLiteral("Hola")), "next queued answer is for the input box");
    EXPECT_EQ(ui::inputBox(QStringLiteral("Nombre:")), std::optional<QString>(QStringLiteral("PEREZ")));
}

TEST_F(DialogsTest, AnswerThatIsNotAButtonOfTheBoxFails)
{
    script().answer(Answer::Yes);
    Answer got = Answer::None;
    EXPECT_NONFATAL_FAILURE(got = ui::msgBox(QStringLiteral("Listo")), "not a button");
    // Yes does not exist on a box with only Ok, so the caller gets the box's own Ok and not the
    // queued value.
    EXPECT_EQ(got, Answer::Ok);
}

TEST_F(DialogsTest, InputBoxRepliesAndCancels)
{
    // The reply is lower case and the proposed text upper case, so a box that returned its default
    // would be noticed. The cancel serves the second call.
    script().input(QStringLiteral("garcía")).cancelInput();
    EXPECT_EQ(ui::inputBox(QStringLiteral("Modifique el nombre del alumno:"), QString(),
                           QStringLiteral("GARCIA")),
              std::optional<QString>(QStringLiteral("garcía")));
    EXPECT_EQ(ui::inputBox(QStringLiteral("Ingrese el nombre de la persona:")), std::nullopt);

    ASSERT_EQ(script().shown().size(), 2);
    EXPECT_EQ(script().shown().at(0).kind, ShownDialog::Kind::Input);
    EXPECT_EQ(script().shown().at(0).text, QStringLiteral("Modifique el nombre del alumno:"));
    EXPECT_EQ(script().shown().at(0).defaultText, QStringLiteral("GARCIA"));
    EXPECT_EQ(script().shown().at(1).reply, std::nullopt);
}

TEST_F(DialogsTest, UnexpectedInputBoxIsCancelled)
{
    // Starts with a value, so that the empty result can only come from the call.
    std::optional<QString> got = QStringLiteral("x");
    EXPECT_NONFATAL_FAILURE(got = ui::inputBox(QStringLiteral("Nombre:")), "Unexpected input box");
    EXPECT_EQ(got, std::nullopt);
}

TEST_F(DialogsTest, SaveFileDialogRepliesAndRecordsItsRequest)
{
    // Two replies for the same request: the first call returns the path, the second an empty
    // optional, as when the user cancels.
    script().saveFile(QStringLiteral("/tmp/destino/bk007d03.bck")).cancelSaveFile();
    ui::SaveFileRequest request;
    request.title = QStringLiteral("Destino del Backup");
    request.filterDescription = QStringLiteral("Archivos de backup (*.bck)");
    request.filterPatterns = {QStringLiteral("*.bck")};
    request.directory = QStringLiteral("/opt/filial");
    request.fileName = QStringLiteral("BACKUP");

    EXPECT_EQ(ui::saveFileDialog(request), std::optional<QString>(QStringLiteral("/tmp/destino/bk007d03.bck")));
    EXPECT_EQ(ui::saveFileDialog(request), std::nullopt);

    const ShownDialog &d = script().shown().at(0);
    EXPECT_EQ(d.kind, ShownDialog::Kind::SaveFile);
    EXPECT_EQ(d.title, QStringLiteral("Destino del Backup"));
    EXPECT_EQ(d.filterDescription, QStringLiteral("Archivos de backup (*.bck)"));
    EXPECT_EQ(d.filterPatterns, QStringList({QStringLiteral("*.bck")}));
    EXPECT_EQ(d.directory, QStringLiteral("/opt/filial"));
    // The proposed file name is recorded in the same field as an input box's default text.
    EXPECT_EQ(d.defaultText, QStringLiteral("BACKUP"));
}

TEST_F(DialogsTest, AnswersLeftUnusedFailWhenTheScriptEnds)
{
    // The inner script reports its unused replies when it is destroyed at the closing brace, so
    // the whole block must stand inside the macro. The message lists the kinds in queue order.
    EXPECT_NONFATAL_FAILURE(
        {
            ui::DialogScript inner;
            inner.answer(Answer::Yes).input(QStringLiteral("a"));
        },
        "2 answer(s) unused: message box, input box");
}

TEST_F(DialogsTest, WithoutAScriptATestNeverBlocks)
{
    // With no script in place the call must still return by itself, with a failure and No, and not
    // wait for a user.
    script_.reset();
    Answer got = Answer::None;
    EXPECT_NONFATAL_FAILURE(got = ui::msgBox(QStringLiteral("Hola"), Buttons::YesNo),
                            "without a dialog script");
    EXPECT_EQ(got, Answer::No);
    // Puts an empty script back, so the fixture ends with one in place as it began.
    script_.emplace();
}

TEST_F(DialogsTest, ModalWindowRunsUnderTheScriptThenCloses)
{
    testLog().clear();
    // The flag is static and outlives the window: it is set back after the run, or later tests
    // that load this dialog would meet its question too.
    fdialogo::askOnLoad = true;
    // In the order they appear: the question the dialog asks while it loads, then the dialog.
    script()
        .answer(Answer::Yes)
        .modal(QStringLiteral("fdialogo"),
               [](ui::Form &f) {
                   EXPECT_EQ(f.windowModality(), Qt::ApplicationModal);
                   EXPECT_TRUE(f.isVisible());
                   // Runs while showModal() is still waiting. The click is what ends the dialog;
                   // without it the script would report the window as left open.
                   QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
               });

    ui::form<fdialogo>()->showModal();
    fdialogo::askOnLoad = false;

    EXPECT_EQ(ui::loadedForm<fdialogo>(), nullptr);
    // The answer is logged between load and activation: the question was asked, and answered from
    // the queue, before the dialog became active.
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("load fdialogo"), QStringLiteral("respuesta sí"),
                                      QStringLiteral("activate fdialogo"), QStringLiteral("dialogo aceptar"),
                                      QStringLiteral("unload fdialogo")}));
    ASSERT_EQ(script().shown().size(), 2);
    EXPECT_EQ(script().shown().at(0).text, QStringLiteral("¿Continuar?"));
    EXPECT_EQ(script().shown().at(1).kind, ShownDialog::Kind::Modal);
    EXPECT_EQ(script().shown().at(1).text, QStringLiteral("fdialogo"));
    EXPECT_EQ(script().shown().at(1).title, QStringLiteral("Diálogo"));
}

TEST_F(DialogsTest, UnexpectedModalWindowFailsAndIsClosed)
{
    testLog().clear();
    EXPECT_NONFATAL_FAILURE(ui::form<fdialogo>()->showModal(), "Unexpected modal window \"fdialogo\"");
    EXPECT_EQ(ui::loadedForm<fdialogo>(), nullptr);
    // The window was closed without its accept action being run.
    EXPECT_FALSE(testLog().contains(QStringLiteral("dialogo aceptar")));
}

TEST_F(DialogsTest, ModalWindowOfAnotherNameFailsAndIsClosed)
{
    // The function must not run for a window of another name; its failure would be a second one,
    // and the macro below accepts only one.
    script().modal(QStringLiteral("fBusqRapida"), [](ui::Form &) { ADD_FAILURE() << "not driven"; });
    EXPECT_NONFATAL_FAILURE(ui::form<fdialogo>()->showModal(), "the script expected fBusqRapida");
    EXPECT_EQ(ui::loadedForm<fdialogo>(), nullptr);
}

TEST_F(DialogsTest, ModalWindowLeftOpenByTheScriptFailsAndIsClosed)
{
    // A function that does nothing leaves the window open, and the script has to close it for
    // showModal() to return.
    script().modal(QStringLiteral("fdialogo"), [](ui::Form &) {});
    EXPECT_NONFATAL_FAILURE(ui::form<fdialogo>()->showModal(), "left open by the script");
    EXPECT_EQ(ui::loadedForm<fdialogo>(), nullptr);
}

// The save dialog as the user meets it: Qt's own texts in Spanish (the
// translation loaded at start provides them) and the list's columns in full.
TEST(SaveDialogLook, QtsOwnTextsAreSpanishAndTheDatesFit)
{
    ui::SaveFileRequest request;
    request.title = QStringLiteral("Guardar backup");
    request.filterDescription = QStringLiteral("Archivos de backup ");
    request.filterPatterns = {QStringLiteral("*.bck")};
    request.directory = QDir::tempPath();
    QFileDialog dialog;
    ui::prepareSaveDialog(dialog, request);

    // The name Qt gives the detailed list inside its own dialog. A native dialog has no such
    // widget, and the checks below need the list.
    auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    const QAbstractItemModel *model = list->model();
    const auto caption = [model](int column) { return model->headerData(column, Qt::Horizontal).toString(); };
    EXPECT_EQ(caption(0), QStringLiteral("Nombre"));
    EXPECT_EQ(caption(1), QStringLiteral("Tamaño"));
    EXPECT_EQ(caption(3), QStringLiteral("Última modificación"));
    // Looked up directly in Qt's contexts: without a loaded translation the call returns the
    // English source text.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("Carpeta"));

    // Day, month, hour and minute all have two digits, which makes a long text to fit. Day 28
    // cannot be taken for a month, so the check of the order is clear.
    const QString date = QLocale::system().toString(QDateTime(QDate(2028, 12, 28), QTime(23, 58, 59)),
                                                     QLocale::ShortFormat);
    EXPECT_TRUE(date.startsWith(QStringLiteral("28/12/"))) << date.toStdString();   // day first
    // The column must hold the whole date plus 8 pixels to spare.
    EXPECT_GE(list->header()->sectionSize(3), list->fontMetrics().horizontalAdvance(date) + 8);

    const QString dir = QStringLiteral(FILIAL_BINARY_DIR "/screenshots");
    // The image cannot be saved into a folder that does not exist.
    QDir().mkpath(dir);
    // Shown without exec(), which would wait for a user; the short wait lets the window be laid
    // out and painted before the grab.
    dialog.show();
    QTest::qWait(50);
    EXPECT_TRUE(dialog.grab().save(dir + QStringLiteral("/save_dialog.png")));
    dialog.hide();
}
