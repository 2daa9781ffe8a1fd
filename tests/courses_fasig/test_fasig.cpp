// The course-assignment dialog driven as the user drives it.
#include "fasig_test.h"
#include "support/busy_file.h"
#include "students/fexist.h"
#include "support/layout_check.h"

#include <QApplication>

using namespace fasig_test;

namespace {

// The part of the line that describes the course, with the number padded to five digits. The tests
// append the enrolment's start, state and end.
const QString kLine1001 =
    QStringLiteral("01001 - PEINADO - LU-MI 18 A 20 - 04/03/2024 - 30/08/2024 - A - ");

class FasigWindow : public FasigTest
{
};

TEST_F(FasigWindow, OpenedFromModificationListsTheStudentsEnrolments)
{
    // Student 2 has an abandoned enrolment in 1001 and one in 9999, a course instance that does
    // not exist.
    open(2, 2, [&](fasig &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Asignación de cursos - CENTRO"));
        EXPECT_EQ(d.Combo1->currentText(), QStringLiteral("000002 - PEREZ JOSE LUIS - 21/07/1995"));
        EXPECT_FALSE(d.Combo1->isEnabled());
        // The dialog has taken the student over and cleared the global, while the origin stays
        // set.
        EXPECT_EQ(Module1::alumnoActual, 0);
        EXPECT_EQ(Module1::origenAsignacion, 2);
        // Without a course instance the line keeps its number and separators but has empty fields,
        // and asiste 5 gives no state text.
        EXPECT_EQ(assignedTexts(d), (QStringList{kLine1001 + QStringLiteral("04/03/24 - Abandonó - 10/04/24"),
                                                 QStringLiteral("09999 -  -  -  -  -  - ")}));
        // The open instances 1001, 1002, 1004 and 1005; 1003 is finished and so not offered.
        EXPECT_EQ(d.List2->count(), 4);
        EXPECT_EQ(d.List2->currentRow(), 0);
        EXPECT_EQ(d.MaskEdBox1[0]->date(), QDate::currentDate());
        EXPECT_TRUE(d.Text1->isHidden());
        EXPECT_EQ(d.command1[4]->text(), QStringLiteral("Abandona/\nRetoma"));
        // Every test has to end by closing the dialog, here with "&Cancelar", or open() would not
        // return.
        click(d.command1[3]);
    });
}

TEST_F(FasigWindow, OpenedFromRegistrationStartsWithAnEmptyList)
{
    // Student 1 does have enrolments in 1001 and 1003; origin 1 leaves them out of the list.
    open(1, 1, [&](fasig &d) {
        EXPECT_EQ(d.List1->count(), 0);
        EXPECT_EQ(Module1::alumnoActual, 0);
        click(d.command1[3]);
    });
}

TEST_F(FasigWindow, AStudentNotFoundIsKeptAndNothingLinks)
{
    open(77, 2, [&](fasig &d) {
        EXPECT_EQ(d.Combo1->count(), 0);
        // The global is cleared only when the student is found, so 77 is still there.
        EXPECT_EQ(Module1::alumnoActual, 77);
        // Both ways of linking are tried, the double click and the button, and neither may add a
        // line.
        doubleClick(d.List2, 1004);
        click(d.command1[0]);
        EXPECT_EQ(d.List1->count(), 0);
        click(d.command1[2]);
    });
    // 0 is checked as well as 77, in case a row were written with an empty student number.
    EXPECT_EQ(otherWorkstation()->scalar(QStringLiteral("select count(*) from basasi where codalu in (0, 77)")).toInt(), 0);
}

TEST_F(FasigWindow, LinkThenCancelLeavesNothing)
{
    open(1, 2, [&](fasig &d) {
        ASSERT_TRUE(select(d.List2, 1004));
        click(d.command1[0]);
        EXPECT_EQ(assignedCourses(d), (QList<qint32>{1001, 1003, 1004}));
        // Unlink 1001 (days present: asked) and finish 1003 as well.
        ASSERT_TRUE(select(d.List1, 1003));
        d.MaskEdBox1[0]->setDate(QDate(2023, 9, 1));
        click(d.command1[5]);
        ASSERT_TRUE(select(d.List1, 1001));
        // Answers are queued before the click that brings up the message, because the click does
        // not return until the message is answered. The first press on unlink only asks for the
        // code; the second one checks it.
        script().answer(ui::Answer::Ok);
        click(d.command1[1]);
        d.Text1->setText(todaysCode());
        // The code is right, but student 1 has days present in 1001, so a question follows and Yes
        // is needed.
        script().answer(ui::Answer::Yes);
        click(d.command1[1]);
        EXPECT_EQ(assignedCourses(d), (QList<qint32>{1003, 1004}));
        // Pending changes are not kept in an open transaction, so other workstations can go on
        // writing while the dialog is open.
        EXPECT_EQ(Module1::baseDatos->transactionDepth(), 0);
        click(d.command1[3]);
    });
    EXPECT_FALSE(enrolment(1004, 1));
    EXPECT_TRUE(enrolment(1001, 1));
    // 0 is the studying state: finishing 1003 was dropped with the rest.
    EXPECT_EQ(enrolment(1003, 1)->asiste.toInt(), 0);
    // Two days present, 04/03 and 06/03, and the absence of 11/03.
    EXPECT_EQ(classDays(1001, 1).size(), 3);
    EXPECT_EQ(script().messageTexts(),
              (QStringList{QStringLiteral("Para desligar debe pedir autorización a central"), res(357)}));
}

TEST_F(FasigWindow, EscClosesWithoutWriting)
{
    open(1, 2, [&](fasig &d) {
        doubleClick(d.List2, 1004);
        // Left in the date box with a text that is no date: Esc does not check it.
        typeDate(d, QStringLiteral("31/02/2016"));
        QTest::keyClick(d.MaskEdBox1[0], Qt::Key_Escape);
        settle();
    });
    EXPECT_FALSE(enrolment(1004, 1));
    // No answer was queued and no message came, neither for the date nor for the pending link.
    EXPECT_TRUE(script().messageTexts().isEmpty());
}

TEST_F(FasigWindow, LinkThenAcceptWritesTheRow)
{
    open(1, 2, [&](fasig &d) {
        ASSERT_TRUE(select(d.List2, 1004));
        typeDate(d, QStringLiteral("15/03/2016"));
        // The click takes the focus out of the date box, so the typed date is checked first and
        // then becomes the start of the enrolment.
        click(d.command1[0]);
        // Course 1004 has no dates, hence the two empty fields before its state.
        EXPECT_EQ(assignedTexts(d).last(),
                  QStringLiteral("01004 - PEINADO - VI 14 A 16 -  -  - A - 15/03/16 - Cursando"));
        // Linking changes only the list; the row appears in the table on "&Aceptar".
        EXPECT_FALSE(enrolment(1004, 1));
        // Has to succeed while the link is pending, which shows that the dialog holds no lock.
        payFromAnotherWorkstation();
        click(d.command1[2]);
    });
    EXPECT_EQ(payments(), 1);
    const std::optional<Fila> f = enrolment(1004, 1);
    ASSERT_TRUE(f);
    // Start dates are stored as year, month and day with two digits each: 15/03/2016 becomes
    // 160315.
    EXPECT_EQ(f->ini.toString(), QStringLiteral("160315"));
    EXPECT_EQ(f->asiste.toInt(), 0);
    EXPECT_TRUE(f->fin.isNull());
    // A new enrolment carries sello() of the current date in imppag.
    EXPECT_EQ(f->imppag.toDouble(), fasig_operaciones::sello(QDate::currentDate()));
}

TEST_F(FasigWindow, ADoubleClickOnAnAvailableCourseLinksIt)
{
    open(1, 2, [&](fasig &d) {
        doubleClick(d.List2, 1004);
        EXPECT_EQ(assignedCourses(d), (QList<qint32>{1001, 1003, 1004}));
        click(d.command1[2]);
    });
    EXPECT_TRUE(enrolment(1004, 1));
}

TEST_F(FasigWindow, ADateOutsideTheCourseIsRefused)
{
    open(4, 2, [&](fasig &d) {
        ASSERT_TRUE(select(d.List2, 1001));
        // One day before the course starts on 04/03/2024. The second try, 31/08/2024, is one day
        // after it ends, so both limits are tested at their edge.
        typeDate(d, QStringLiteral("03/03/2024"));
        script().answer(ui::Answer::Ok);
        click(d.command1[0]);
        typeDate(d, QStringLiteral("31/08/2024"));
        script().answer(ui::Answer::Ok);
        click(d.command1[0]);
        EXPECT_EQ(d.List1->count(), 0);
        // With nothing pending, "&Aceptar" closes without a question.
        click(d.command1[2]);
    });
    EXPECT_EQ(script().messageTexts(),
              (QStringList{QStringLiteral("La fecha no puede ser anterior al 04/03/2024 (fecha de inicio del curso)"),
                           QStringLiteral("La fecha no puede ser posterior al 30/08/2024 (fecha de finalización del curso)")}));
    EXPECT_FALSE(enrolment(1001, 4));
}

TEST_F(FasigWindow, TheDateBoxCheck)
{
    open(4, 2, [&](fasig &d) {
        // February has no 31st. The click on "&Ligar" then links nothing, and the focus goes back
        // to the box for a correction.
        typeDate(d, QStringLiteral("31/02/2016"));
        script().answer(ui::Answer::Ok);
        click(d.command1[0]);
        EXPECT_EQ(d.List1->count(), 0);
        EXPECT_EQ(QApplication::focusWidget(), d.MaskEdBox1[0]);

        // An empty box is no error: leaving it fills in today's date, and the same click goes on
        // to link. Course 1004 has no dates, so any day is accepted.
        d.MaskEdBox1[0]->clear();
        ASSERT_TRUE(select(d.List2, 1004));
        click(d.command1[0]);
        EXPECT_EQ(d.MaskEdBox1[0]->date(), QDate::currentDate());
        EXPECT_EQ(assignedCourses(d), QList<qint32>{1004});

        // "&Cancelar" does not check the box.
        typeDate(d, QStringLiteral("31/02/2016"));
        click(d.command1[3]);
    });
    // A single message for two impossible dates, since the second one was left through
    // "&Cancelar".
    EXPECT_EQ(script().messageTexts(), QStringList{res(260)});
    EXPECT_FALSE(enrolment(1004, 4));
}

TEST_F(FasigWindow, UnlinkAsksForTheCodeThenChecksIt)
{
    open(1, 2, [&](fasig &d) {
        // No line selected: the first press still asks for the code.
        d.List1->clearSelection();
        script().answer(ui::Answer::Ok);
        click(d.command1[1]);
        EXPECT_TRUE(d.Text1->isVisible());
        d.Text1->setText(todaysCode());
        // The right code with no line selected hides the box and unlinks nothing, so both lines
        // remain.
        click(d.command1[1]);
        EXPECT_TRUE(d.Text1->isHidden());
        EXPECT_EQ(d.List1->count(), 2);

        // A wrong code: no message, nothing deleted, the box hidden.
        ASSERT_TRUE(select(d.List1, 1003));
        script().answer(ui::Answer::Ok);
        click(d.command1[1]);
        // The trailing space alone makes the code wrong: it is compared without trimming.
        d.Text1->setText(todaysCode() + QStringLiteral(" "));
        click(d.command1[1]);
        EXPECT_TRUE(d.Text1->isHidden());
        EXPECT_TRUE(d.Text1->text().isEmpty());
        EXPECT_EQ(d.List1->count(), 2);

        // The right code, in lower case, by double clicks: 1003 has no days present.
        script().answer(ui::Answer::Ok);
        // A double click on an assigned line acts like the unlink button: the first one asks for
        // the code, the second one checks it.
        doubleClick(d.List1, 1003);
        // Upper and lower case count as equal in the code.
        d.Text1->setText(todaysCode().toLower());
        doubleClick(d.List1, 1003);
        EXPECT_EQ(assignedCourses(d), QList<qint32>{1001});
        click(d.command1[2]);
    });
    // One request for each of the three rounds; the wrong code added no message of its own.
    EXPECT_EQ(script().messageTexts().count(QStringLiteral("Para desligar debe pedir autorización a central")), 3);
    EXPECT_FALSE(enrolment(1003, 1));
    EXPECT_TRUE(enrolment(1001, 1));
}

TEST_F(FasigWindow, UnlinkWithDaysPresentAnsweredNoKeepsEverything)
{
    open(1, 2, [&](fasig &d) {
        ASSERT_TRUE(select(d.List1, 1001));
        script().answer(ui::Answer::Ok);
        click(d.command1[1]);
        d.Text1->setText(todaysCode());
        // The code is accepted, so this No answers the question about the days present.
        script().answer(ui::Answer::No);
        click(d.command1[1]);
        EXPECT_EQ(d.List1->count(), 2);
        // Accepting after the refusal must not unlink anything either.
        click(d.command1[2]);
    });
    EXPECT_TRUE(enrolment(1001, 1));
    EXPECT_EQ(classDays(1001, 1).size(), 3);
}

TEST_F(FasigWindow, AbandonResumeAndFinish)
{
    open(1, 2, [&](fasig &d) {
        ASSERT_TRUE(select(d.List1, 1001));
        d.MaskEdBox1[0]->setDate(QDate(2024, 3, 6));
        // The same button works both ways: a studying line becomes abandoned with the box's date
        // as its end, and an abandoned line goes back to studying.
        click(d.command1[4]);
        EXPECT_EQ(assignedTexts(d).at(0), kLine1001 + QStringLiteral("04/03/24 - Abandonó - 06/03/24"));

        // Resumed with a date outside the course: no check.
        ASSERT_TRUE(select(d.List1, 1001));
        d.MaskEdBox1[0]->setDate(QDate(2030, 1, 1));
        click(d.command1[4]);
        // The end date is gone and the start is still 04/03/24; the 2030 date is not used in the
        // line.
        EXPECT_EQ(assignedTexts(d).at(0), kLine1001 + QStringLiteral("04/03/24 - Cursando"));

        ASSERT_TRUE(select(d.List1, 1001));
        d.MaskEdBox1[0]->setDate(QDate(2024, 8, 30));
        click(d.command1[5]);
        EXPECT_EQ(assignedTexts(d).at(0), kLine1001 + QStringLiteral("04/03/24 - Finalizó - 30/08/24"));
        // The class days are not touched until "&Aceptar".
        EXPECT_EQ(classDays(1001, 1).size(), 3);
        click(d.command1[2]);
    });
    const std::optional<Fila> f = enrolment(1001, 1);
    ASSERT_TRUE(f);
    // 2 is the finished state, and fin has the same six-digit form as ini: 30/08/2024 becomes
    // 240830.
    EXPECT_EQ(f->asiste.toInt(), 2);
    EXPECT_EQ(f->fin.toString(), QStringLiteral("240830"));
    // Accepting the finish removed the absence of 11/03/2024 and kept the two days present.
    EXPECT_EQ(classDays(1001, 1), (QStringList{QStringLiteral("2024-03-04"), QStringLiteral("2024-03-06")}));
}

TEST_F(FasigWindow, AConflictOnAcceptWritesNothingAndReloads)
{
    open(1, 2, [&](fasig &d) {
        ASSERT_TRUE(select(d.List2, 1004));
        click(d.command1[0]);
        ASSERT_TRUE(select(d.List1, 1003));
        d.MaskEdBox1[0]->setDate(QDate(2023, 9, 1));
        click(d.command1[5]);
        // Meanwhile another workstation links the same course and pays.
        otherWorkstation()->execute(QStringLiteral(
            "insert into basasi (nrocur, codalu, feccla, ini) values (1004, 1, '1900-01-01 00:00:00', '260301')"));
        payFromAnotherWorkstation();
        script().answer(ui::Answer::Ok);
        click(d.command1[2]);
        EXPECT_TRUE(d.isVisible()) << "the dialog closed";
        // The reload drops this dialog's own changes, so a second "&Aceptar" has nothing left to
        // write.
        EXPECT_FALSE(d.asignacion()->hayCambios());
        EXPECT_EQ(assignedCourses(d), (QList<qint32>{1001, 1003, 1004}));
        // Finishing 1003 had no conflict of its own but is undone as well: the changes are written
        // all together or not at all.
        EXPECT_TRUE(assignedTexts(d).at(1).endsWith(QStringLiteral("03/04/23 - Cursando")));
        // The start 260301 set by the other workstation is shown as 01/03/26.
        EXPECT_TRUE(assignedTexts(d).at(2).endsWith(QStringLiteral("01/03/26 - Cursando")));
        click(d.command1[2]);
    });
    // The enrolment the other workstation made is named, not given this one's start.
    EXPECT_EQ(script().messageTexts(),
              QStringList{QStringLiteral("Otra terminal inscribió a este alumno en el curso 01004 mientras tanto. "
                                         "No se guardó ningún cambio; revise la asignación.")});
    EXPECT_EQ(payments(), 1);
    // The second "&Aceptar" left the other workstation's start in place.
    EXPECT_EQ(enrolment(1004, 1)->ini.toString(), QStringLiteral("260301"));
    EXPECT_EQ(enrolment(1003, 1)->asiste.toInt(), 0);
}

// Another workstation enrols the student in the course a moment before
// "&Ligar": the dialog says so and shows that enrolment; accepting keeps its
// start.
TEST_F(FasigWindow, LinkingACourseAnotherWorkstationJustEnrolledShowsItsEnrolment)
{
    open(4, 2, [&](fasig &d) {
        ASSERT_TRUE(assignedCourses(d).isEmpty());
        ASSERT_TRUE(select(d.List2, 1004));
        // The dialog has already read its list, which was empty, so "&Ligar" has to look at the
        // table again to notice this row.
        otherWorkstation()->execute(QStringLiteral(
            "insert into basasi (nrocur, codalu, feccla, ini, asiste) values (1004, 4, '1900-01-01 00:00:00',"
            " '260301', 0)"));
        script().answer(ui::Answer::Ok);
        click(d.command1[0]);
        EXPECT_EQ(assignedCourses(d), QList<qint32>{1004});
        EXPECT_TRUE(assignedTexts(d).at(0).endsWith(QStringLiteral("01/03/26 - Cursando")));
        // The line shown is the other workstation's enrolment and not a pending change of this
        // dialog.
        EXPECT_FALSE(d.asignacion()->hayCambios());
        click(d.command1[2]);
    });
    EXPECT_EQ(script().messageTexts(),
              QStringList{QStringLiteral("Otra terminal inscribió a este alumno en el curso 01004 mientras tanto; "
                                         "se muestra su inscripción.")});
    EXPECT_EQ(enrolment(1004, 4)->ini.toString(), QStringLiteral("260301"));
}

// "&Aceptar" while another workstation holds the file past the wait: told,
// nothing written, the dialog stays with its changes; accepted again, written.
TEST_F(FasigWindow, ABusyFileOnAcceptIsToldAndTheChangesWait)
{
    std::unique_ptr<BusyFile> busy;
    open(1, 2, [&](fasig &d) {
        ASSERT_TRUE(select(d.List2, 1004));
        click(d.command1[0]);
        // Taken only after the link, so the accept is the step that meets the busy file.
        busy = std::make_unique<BusyFile>(base1(), values.password);
        script().answer(ui::Answer::Ok);
        click(d.command1[2]);
        EXPECT_TRUE(d.isVisible()) << "the dialog closed";
        EXPECT_TRUE(d.asignacion()->hayCambios());
        EXPECT_EQ(assignedCourses(d).last(), 1004);
        // Reading on another connection still works while the file is busy; only the write has to
        // wait.
        EXPECT_FALSE(enrolment(1004, 1));
        // Letting go of the file is all that changes before the second try; the link is not made
        // again.
        busy.reset();
        click(d.command1[2]);
    });
    EXPECT_EQ(script().messageTexts(), QStringList{db::busyMessage()});
    ASSERT_TRUE(enrolment(1004, 1));
    EXPECT_EQ(enrolment(1004, 1)->asiste.toInt(), 0);
    // A busy file is reported and does not end the program.
    EXPECT_TRUE(ends.isEmpty());
}

TEST_F(FasigWindow, MatchingProspectsGoToTheCoincidenceDialog)
{
    // Stays -1 if the coincidence dialog never opens, which the check after open() would show.
    int listed = -1;
    open(4, 2, [&](fasig &d) {
        // Registered inside the outer dialog's steps, before the click on "&Ligar" that opens this
        // second one.
        script().modal(QStringLiteral("fexist"), [&](ui::Form &f) {
            listed = int(d.aux.size());
            EXPECT_EQ(Module1::modoCoincidentes, 0);
            for (const fasig_operaciones::Interesado &i : d.aux) {
                if (i.nomint == QLatin1String("MONTERO LUIS")) {
                    // Only one of the two prospects is marked, so the other one shows that
                    // unmarked rows keep their courses.
                    EXPECT_TRUE(d.registraDesvinculo(i.codfil, i.tipdni, i.nrodni, i.codcur));
                }
            }
            f.unload();
        });
        ASSERT_TRUE(select(d.List2, 1002));
        click(d.command1[0]);
        // aux is filled only for the time the coincidence dialog is open.
        EXPECT_TRUE(d.aux.empty()) << "aux stays filled";
        EXPECT_EQ(prospectCourses(22333444), (QList<int>{0, 102, 102, 0, 0, 0}));

        // Linked again: a new start only, no look-up.
        ASSERT_TRUE(select(d.List2, 1002));
        // No second modal step is registered: linking a course that is already assigned must not
        // open the coincidence dialog again.
        click(d.command1[0]);
        click(d.command1[2]);
    });
    EXPECT_EQ(listed, 2);
    // Only the first place holding 102 is cleared: 0, 102, 102 becomes 0, 0, 102.
    EXPECT_EQ(prospectCourses(22333444), (QList<int>{0, 0, 102, 0, 0, 0}));
    EXPECT_EQ(prospectCourses(28999888), (QList<int>{102, 0, 0, 0, 0, 0}));
}

TEST_F(FasigWindow, CancelUndoesTheProspectRemovalToo)
{
    open(4, 2, [&](fasig &d) {
        script().modal(QStringLiteral("fexist"), [&](ui::Form &f) {
            // Marks both prospects this time, so the cancel has two removals to undo.
            for (const fasig_operaciones::Interesado &i : d.aux)
                d.registraDesvinculo(i.codfil, i.tipdni, i.nrodni, i.codcur);
            f.unload();
        });
        doubleClick(d.List2, 1002);
        click(d.command1[3]);
    });
    EXPECT_FALSE(enrolment(1002, 4));
    EXPECT_EQ(prospectCourses(22333444), (QList<int>{0, 102, 102, 0, 0, 0}));
    EXPECT_EQ(prospectCourses(28999888), (QList<int>{102, 0, 0, 0, 0, 0}));
}

TEST_F(FasigWindow, TheCoincidenceDialogRemovesTheChosenProspectsCourseOnAccept)
{
    ui::registerFormMaker(QStringLiteral("fexist"), [] { return ui::form<fexist>(); });
    // Cancel goes first because it leaves the rows as they were, so the accept round starts from
    // the same data.
    for (bool accept : {false, true}) {
        open(4, 2, [&](fasig &d) {
            script().modal(QStringLiteral("fexist"), [&](ui::Form &f) {
                auto &dialog = *qobject_cast<fexist *>(&f);
                ASSERT_EQ(dialog.List1->count(), 2);
                // The line is found by its text, so the test does not rely on the order of the
                // prospects.
                for (int i = 0; i < dialog.List1->count(); ++i)
                    if (dialog.List1->item(i)->text().startsWith(QStringLiteral("MONTERO LUIS")))
                        dialog.List1->setCurrentRow(i);
                click(dialog.command1[1]);   // "&Desvincular de Interesado"
            });
            ASSERT_TRUE(select(d.List2, 1002));
            click(d.command1[0]);
            EXPECT_EQ(prospectCourses(22333444), (QList<int>{0, 102, 102, 0, 0, 0}));   // not yet
            // Index 2 is "&Aceptar" and 3 is "&Cancelar"; only the first one writes the removal.
            click(d.command1[accept ? 2 : 3]);
        });
        if (accept) {
            EXPECT_EQ(prospectCourses(22333444), (QList<int>{0, 0, 102, 0, 0, 0}));
            EXPECT_EQ(prospectCourses(28999888), (QList<int>{102, 0, 0, 0, 0, 0}));
        } else {
            EXPECT_EQ(prospectCourses(22333444), (QList<int>{0, 102, 102, 0, 0, 0}));
        }
    }
}

TEST_F(FasigWindow, ClickOnAnAssignedLineShowsItAsTooltip)
{
    open(2, 2, [&](fasig &d) {
        ASSERT_TRUE(select(d.List1, 1001));
        const QRect r = d.List1->visualItemRect(d.List1->currentItem());
        // select() sends no mouse event, so a real click is needed to set the tooltip.
        QTest::mouseClick(d.List1->viewport(), Qt::LeftButton, {}, r.center());
        settle();
        EXPECT_EQ(d.List1->toolTip(), d.List1->currentItem()->text());
        click(d.command1[3]);
    });
}

TEST_F(FasigWindow, Layout)
{
    open(1, 2, [&](fasig &d) {
        // The code box is hidden when the dialog opens; it is shown here so that the layout check
        // covers it too.
        d.Text1->setVisible(true);
        expectTidyLayout(&d, QStringLiteral("fasig.png"));
        click(d.command1[3]);
    });
}

} // namespace
