// The field checks and the database steps of the prospects window: the date
// and document-number checks, adding, modifying and deleting.
#include "fintcur_test.h"

#include "support/param_name.h"

// Adds the typing helpers that the saving tests share. The field checks run when the focus leaves
// a box, so these helpers work through focus and keys where a check matters, while some tests set
// a widget directly when none is needed.
class SavingTest : public FintcurTest
{
protected:
    void openAdding()
    {
        open();
        click(w->command1[3]);
        // A failed ASSERT in a helper returns from the helper only. The calling test goes on, so
        // later failures in it may be mere consequences of this one.
        ASSERT_EQ(w->modo(), QLatin1Char('a'));
    }
    // Types a document number and leaves the box with Tab (its check runs).
    void typeNumber(const QString &number)
    {
        focusOn(w->text1[1]);
        type(number);
        key(Qt::Key_Tab);
    }
    // Unlike typeNumber(), this leaves the focus in the box, so a check on leaving runs only when
    // the test moves on.
    void typeInto(QWidget *box, const QString &text)
    {
        focusOn(box);
        type(text);
    }
    // Holds the texts of all dialogs since the test began, in order, and isn't emptied between
    // steps. A later step that should stay silent is therefore checked by an unchanged count.
    QStringList messages() { return script().messageTexts(); }
};

// ---------------------------------------------------------------- date check

struct DateCase
{
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters and digits only.
    const char *name;
    int yearOffset;       // from this year; ignored when text is given
    // A null pointer asks for a date built from yearOffset, while "" is a text of its own: the
    // empty box.
    const char *text;     // the box's text as typed (mask characters allowed)
    bool accepted;
};

class DateCheckTest : public SavingTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(DateCheckTest, DatesWithinAYearOrAnEmptyBoxPass)
{
    const DateCase &c = GetParam();
    openAdding();
    // Taken from today's date so that the cases keep their meaning as years pass.
    const int year = QDate::currentDate().year() + c.yearOffset;
    // A negative offset gives the first day of its year, the others the last day. In 2025, -1
    // gives 01/01/2024 and 1 gives 31/12/2026, both accepted, so the limit goes by calendar year
    // and not by 365 days.
    const QString text = c.text ? QString::fromLatin1(c.text)
                                : (c.yearOffset < 0 ? QStringLiteral("01/01/%1") : QStringLiteral("31/12/%1")).arg(year);
    focusOn(w->MaskEdBox1[0]);
    w->MaskEdBox1[0]->setText(text);
    // The answer has to be queued before Tab is pressed, because the message opens while that key
    // is being handled. Accepted dates queue none, as no dialog is expected.
    if (!c.accepted)
        script().answer(ui::Answer::Ok);
    key(Qt::Key_Tab);
    if (c.accepted) {
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_EQ(focusName(), QStringLiteral("text1(0)"));
    } else {
        EXPECT_EQ(messages(), QStringList({QStringLiteral("Error al introducir la fecha")}));
        // After a refusal the focus is back in the date box, so the user can correct the entry at
        // once.
        EXPECT_EQ(focusName(), QStringLiteral("MaskEdBox1(0)"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dates, DateCheckTest,
    ::testing::Values(DateCase{"FirstOfLastYear", -1, nullptr, true},
                      DateCase{"LastOfNextYear", 1, nullptr, true},
                      DateCase{"TwoYearsAgo", -2, nullptr, false},
                      DateCase{"TwoYearsAhead", 2, nullptr, false},
                      DateCase{"February31", 0, "31/02/2026", false},
                      DateCase{"HalfTyped", 0, "05/03/20", false},
                      DateCase{"Empty", 0, "", true}),
    [](const ::testing::TestParamInfo<DateCase> &info) { return std::string(info.param.name); });

TEST_F(SavingTest, AnEmptyDateLeavesTheColumnEmpty)
{
    openAdding();
    typeNumber(QStringLiteral("50000001"));
    // Adding starts with today's date in the box, so it must be cleared for the column to stay
    // empty.
    w->MaskEdBox1[0]->clearDate();
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    EXPECT_TRUE(stored(QStringLiteral("fecfor"), 3, 50000001).isNull());
    // stored() also gives a null value for a row that doesn't exist, as the delete tests rely on.
    // This line proves that the prospect was saved, without which the null date above would mean
    // nothing.
    EXPECT_EQ(stored(QStringLiteral("nrodni"), 3, 50000001).toLongLong(), 50000001);
}

// ---------------------------------------------------------------- document number

TEST_F(SavingTest, ANumberWithALetterIsRefusedAndCancelLeavesWithoutTheMessage)
{
    openAdding();
    focusOn(w->text1[1]);
    type(QStringLiteral("12A"));
    script().answer(ui::Answer::Ok);
    key(Qt::Key_Tab);
    EXPECT_EQ(messages(), QStringList({QStringLiteral("Error al introducir el número")}));
    EXPECT_EQ(focusName(), QStringLiteral("text1(1)"));
    // Cancel runs no check.
    click(w->command1[0]);
    // Still the one message from the Tab. No second answer was queued, since leaving the box
    // through Cancel must not bring up the check again.
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(w->modo(), QLatin1Char('i'));
    EXPECT_EQ(w->text1[0]->text(), QStringLiteral("GARCIA ANA"));
}

TEST_F(SavingTest, AStoredKeyTypedInAddModeIsShownForModifying)
{
    openAdding();
    typeNumber(QStringLiteral("40555666"));   // DNI: SOSA LAURA
    EXPECT_TRUE(messages().isEmpty());
    // Leaving the number box looks the key up. A hit turns adding into modifying and fills the
    // screen from the row, so Accept will update that prospect instead of inserting a second one.
    EXPECT_EQ(w->modo(), QLatin1Char('m'));
    EXPECT_EQ(w->Label1[3]->text(), QStringLiteral("Modificando"));
    EXPECT_EQ(w->text1[0]->text(), QStringLiteral("SOSA LAURA"));
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("0101 - PEINADO"));
    EXPECT_EQ(cells(), sampleSlots());
    // The number is locked once it belongs to a stored row, which keeps an update from moving the
    // row to another key.
    EXPECT_TRUE(w->text1[1]->isReadOnly());
    EXPECT_EQ(w->tipoDocActual(), 3);
}

TEST_F(SavingTest, TheSameNumberWithAnotherTypeIsANewProspect)
{
    openAdding();
    // The type is chosen before the number because the lookup on leaving the number box uses both.
    // With DNI still selected, 40555666 would be found and the mode would change to modifying.
    w->Combo1[2]->selectText(QStringLiteral("LC"));
    typeNumber(QStringLiteral("40555666"));
    EXPECT_EQ(w->modo(), QLatin1Char('a'));
    typeInto(w->text1[0], QStringLiteral("otra persona"));
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    // LC is stored as 2 and DNI as 3, so the two rows with the same number are told apart by type.
    EXPECT_EQ(stored(QStringLiteral("nomint"), 2, 40555666).toString(), QStringLiteral("OTRA PERSONA"));
    EXPECT_EQ(stored(QStringLiteral("nomint"), 3, 40555666).toString(), QStringLiteral("SOSA LAURA"));
}

// ---------------------------------------------------------------- adding

TEST_F(SavingTest, AddingStoresTheScreenAndEmptiesItForTheNext)
{
    openAdding();
    const int before = prospectCount();
    w->Combo1[2]->selectText(QStringLiteral("LE"));
    typeNumber(QStringLiteral("1234567"));
    // The blanks around the name test the trimming, and the accent tests that capitals are made
    // beyond plain ASCII.
    typeInto(w->text1[0], QStringLiteral("  pérez juan "));
    typeInto(w->text1[2], QStringLiteral("san martín 10"));
    typeInto(w->text1[3], QStringLiteral("cel 155"));
    typeInto(w->text1[4], QStringLiteral("Juan@Mail.COM"));
    typeInto(w->text1_5, QStringLiteral("llamar lunes"));
    // Combo1[4] belongs to codcur4, not codcur5, because index 2 in the array is the document type
    // list and shifts the later courses by one.
    w->Combo1[4]->setListIndex(3);   // 0101 PEINADO, the third list of the first row
    clickCell(7, 2);                 // Tuesday, Tarde T.1: mat
    clickCell(12, 6);                // Saturday, Noche T.3: sn3
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);

    // The name appears trimmed but as typed; capitals are made only for the row. The second blank
    // after it belongs to the message and isn't left over from the input: the message for
    // modifying has it too, after a name typed without one.
    EXPECT_EQ(messages(), QStringList({QStringLiteral("El Interesado: pérez juan  ha sido dado de alta.")}));
    EXPECT_EQ(prospectCount(), before + 1);
    EXPECT_EQ(stored(QStringLiteral("nomint"), 1, 1234567).toString(), QStringLiteral("PÉREZ JUAN"));
    EXPECT_EQ(stored(QStringLiteral("domint"), 1, 1234567).toString(), QStringLiteral("SAN MARTÍN 10"));
    EXPECT_EQ(stored(QStringLiteral("telint"), 1, 1234567).toString(), QStringLiteral("CEL 155"));
    // The e-mail is stored in small letters, while the other typed texts are stored in capitals.
    EXPECT_EQ(stored(QStringLiteral("emaint"), 1, 1234567).toString(), QStringLiteral("juan@mail.com"));
    EXPECT_EQ(stored(QStringLiteral("memo"), 1, 1234567).toString(), QStringLiteral("LLAMAR LUNES"));
    EXPECT_EQ(stored(QStringLiteral("defasi"), 1, 1234567).toString(), QStringLiteral("F"));
    EXPECT_EQ(stored(QStringLiteral("estado"), 1, 1234567).toString(), QStringLiteral("A"));
    EXPECT_EQ(stored(QStringLiteral("fecfor"), 1, 1234567).toDate(), QDate::currentDate());
    for (int c = 1; c <= 6; ++c)
        EXPECT_EQ(stored(QStringLiteral("codcur%1").arg(c), 1, 1234567).toInt(), c == 4 ? 101 : 0) << c;
    QString expected(72, QLatin1Char('0'));
    // Cell (7, 2) is day 2, period 2, turn 1, since 2 * 3 + 1 = 7. Saturday's Noche T.3 is slot
    // 72, the last character of the string.
    expected[disponibilidad::numero({2, 2, 1}) - 1] = QLatin1Char('1');
    expected[72 - 1] = QLatin1Char('1');
    EXPECT_EQ(storedSlots(1, 1234567), expected);

    // Still adding, emptied, the list read again.
    EXPECT_EQ(w->modo(), QLatin1Char('a'));
    EXPECT_TRUE(w->text1[0]->text().isEmpty());
    EXPECT_TRUE(w->text1[1]->text().isEmpty());
    EXPECT_EQ(cells(), QString(72, QLatin1Char('0')));
    EXPECT_EQ(w->DBGrid1->recordCount(), before + 1);
    // The document type survives the emptying, so the next prospect starts with LE and not with
    // DNI.
    EXPECT_EQ(w->Combo1[2]->currentText(), QStringLiteral("LE"));
}

TEST_F(SavingTest, AProspectWithoutCoursesIsStoredInactive)
{
    openAdding();
    typeNumber(QStringLiteral("7"));
    // Index 0 is the blank entry and counts as no course. The state follows from the course lists:
    // a prospect with at least one course is stored as "A", this one as "I".
    w->Combo1[0]->setListIndex(0);
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    EXPECT_EQ(stored(QStringLiteral("estado"), 3, 7).toString(), QStringLiteral("I"));
}

TEST_F(SavingTest, AKeyStoredMeanwhileIsRefusedAndTheEntriesStay)
{
    openAdding();
    typeNumber(QStringLiteral("50000001"));
    typeInto(w->text1[0], QStringLiteral("NUEVA"));
    // Another workstation stores the same key after the number was checked.
    Module1::baseDatos->execute(QStringLiteral("insert into intcur (codfil, tipdni, nrodni, nomint) values (?, 3, 50000001, 'OTRA')"),
                                {kBranch});
    // Counted after the other workstation's insert, so an unchanged count means that Accept added
    // nothing.
    const int before = prospectCount();
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    EXPECT_EQ(messages(), QStringList({QStringLiteral("Interesado existente, no se puede dar de alta")}));
    EXPECT_EQ(prospectCount(), before);
    EXPECT_EQ(stored(QStringLiteral("nomint"), 3, 50000001).toString(), QStringLiteral("OTRA"));
    EXPECT_EQ(w->modo(), QLatin1Char('a'));
    EXPECT_EQ(w->text1[0]->text(), QStringLiteral("NUEVA"));
    // The focus goes to the document type, the first part of the key that was refused, with the
    // other entries kept for a new try.
    EXPECT_EQ(focusName(), QStringLiteral("Combo1(2)"));
}

TEST_F(SavingTest, AcceptWithoutADocumentNumberDoesNothing)
{
    openAdding();
    const int before = prospectCount();
    typeInto(w->text1[0], QStringLiteral("SIN DOCUMENTO"));
    click(w->command1[1]);
    // No answer was queued either: Accept returns without any dialog when the number is missing,
    // whatever else has been typed.
    EXPECT_TRUE(script().shown().isEmpty());
    EXPECT_EQ(prospectCount(), before);
    EXPECT_EQ(w->modo(), QLatin1Char('a'));
}

// ---------------------------------------------------------------- modifying

TEST_F(SavingTest, ModifyingSavesTheScreenAndKeepsTheKey)
{
    open();
    w->DBGrid1->setCurrentRow(1);   // SOSA LAURA
    // Lets the window show the newly chosen row before Modify is pressed; the edit must start from
    // SOSA LAURA and not from the first prospect.
    settle();
    click(w->command1[2]);
    w->text1[0]->setText(QStringLiteral("sosa laura beatriz"));
    w->Combo1[1]->setListIndex(0);   // codcur2 removed
    clickCell(1, 1);                 // lma
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);

    EXPECT_EQ(messages(), QStringList({QStringLiteral("El Interesado: sosa laura beatriz  ha sido actualizado.")}));
    EXPECT_EQ(stored(QStringLiteral("nomint"), 3, 40555666).toString(), QStringLiteral("SOSA LAURA BEATRIZ"));
    EXPECT_EQ(stored(QStringLiteral("codcur1"), 3, 40555666).toInt(), 101);
    EXPECT_EQ(stored(QStringLiteral("codcur2"), 3, 40555666).toInt(), 0);
    // The prospect's own date is kept. Only adding fills in today's date.
    EXPECT_EQ(stored(QStringLiteral("fecfor"), 3, 40555666).toDate(), QDate(2024, 1, 15));
    QString expected = sampleSlots();
    // Cell (1, 1) is Monday's first turn, slot 1, so index 0 of the string.
    expected[0] = QLatin1Char('1');
    EXPECT_EQ(storedSlots(3, 40555666), expected);
    // The list is read again and its first row shown, in view mode.
    EXPECT_EQ(w->modo(), QLatin1Char('i'));
    EXPECT_EQ(w->DBGrid1->currentRow(), 0);
    EXPECT_EQ(w->text1[0]->text(), QStringLiteral("GARCIA ANA"));
}

TEST_F(SavingTest, AProspectDeletedMeanwhileGivesTheUnexpectedErrorAndNothingIsWritten)
{
    open();
    w->DBGrid1->setCurrentRow(1);
    settle();
    click(w->command1[2]);
    w->text1[0]->setText(QStringLiteral("CAMBIO"));
    Module1::baseDatos->execute(QStringLiteral("delete from intcur where nrodni = 40555666"));
    // Counted after the row was removed, so an unchanged count shows that the failed update didn't
    // put the prospect back.
    const int before = prospectCount();
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    EXPECT_EQ(messages(), QStringList({QStringLiteral("Error inesperado, consulte con el programador")}));
    EXPECT_EQ(prospectCount(), before);
    EXPECT_EQ(w->modo(), QLatin1Char('i'));
    EXPECT_EQ(w->DBGrid1->recordCount(), 2);
    EXPECT_EQ(w->text1[0]->text(), QStringLiteral("GARCIA ANA"));
}

TEST_F(SavingTest, AProspectChangedByAnotherUserIsNotOverwritten)
{
    open();
    click(w->command1[2]);
    w->text1[0]->setText(QStringLiteral("MI CAMBIO"));
    // The other user changes the telephone while this window edits the name. The refusal therefore
    // goes by the row as a whole, even when the two changes touch different columns.
    Module1::baseDatos->execute(QStringLiteral("update intcur set telint = '999' where nrodni = 30111222"));
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("Otro usuario")));
    EXPECT_EQ(stored(QStringLiteral("nomint"), 3, 30111222).toString(), QStringLiteral("GARCIA ANA"));
    EXPECT_EQ(stored(QStringLiteral("telint"), 3, 30111222).toString(), QStringLiteral("999"));
    EXPECT_EQ(w->modo(), QLatin1Char('i'));
    // The list and screen are read again after the refusal, so the user sees the other change
    // before starting over.
    EXPECT_EQ(w->text1[3]->text(), QStringLiteral("999"));
}

// ---------------------------------------------------------------- deleting

TEST_F(SavingTest, AProspectWithACourseCannotBeDeleted)
{
    open();
    const int before = prospectCount();
    script().answer(ui::Answer::Ok);
    click(w->command1[6]);
    // Exactly one dialog: with a course still stored, the notice replaces the question, and the
    // user gets no chance to confirm.
    ASSERT_EQ(script().shown().size(), 1);
    EXPECT_EQ(script().shown()[0].text, QStringLiteral("La persona a eliminar aún mantiene interés en uno o mas cursos."));
    EXPECT_EQ(script().shown()[0].icon, ui::Icon::Information);
    EXPECT_EQ(prospectCount(), before);
}

TEST_F(SavingTest, DeletingAsksWithNoAsTheDefault)
{
    // GARCIA ANA without courses; the same document in branch 7 too.
    Module1::baseDatos->execute(QStringLiteral("update intcur set codcur1 = 0 where nrodni = 30111222"));
    // Gives branch 7 a row with the same type and number, so a delete that left the branch out of
    // its condition would remove both.
    Module1::baseDatos->execute(QStringLiteral("update intcur set nrodni = 30111222 where codfil = 7"));
    open();
    const int before = prospectCount();
    script().answer(ui::Answer::No);
    click(w->command1[6]);
    ASSERT_EQ(script().shown().size(), 1);
    const ui::ShownDialog &question = script().shown()[0];
    EXPECT_EQ(question.text, QStringLiteral("Esta seguro que desea eliminar la persona seleccionada?."));
    EXPECT_EQ(question.title, QStringLiteral("Atención"));
    EXPECT_EQ(question.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(question.icon, ui::Icon::Question);
    EXPECT_EQ(question.defaultAnswer, ui::Answer::No);
    EXPECT_EQ(prospectCount(), before);

    script().answer(ui::Answer::Yes);
    click(w->command1[6]);
    EXPECT_EQ(prospectCount(), before - 1);
    // A null value here means that the row is gone, and the count above shows that it was the only
    // one removed.
    EXPECT_TRUE(stored(QStringLiteral("nomint"), 3, 30111222).isNull());
    // The other branch's row with the same document stays.
    EXPECT_EQ(stored(QStringLiteral("nomint"), 3, 30111222, 7).toString(), QStringLiteral("RIOS PEDRO"));
    // The list is read again and shows its first prospect.
    EXPECT_EQ(w->DBGrid1->recordCount(), 2);
    EXPECT_EQ(w->DBGrid1->currentRow(), 0);
    EXPECT_EQ(w->text1[0]->text(), QStringLiteral("SOSA LAURA"));
    EXPECT_EQ(w->modo(), QLatin1Char('i'));
}

TEST_F(SavingTest, DeletingTheLastProspectEmptiesListAndScreen)
{
    // Has no branch condition, so the other branches lose their rows too and the next update
    // touches only GARCIA ANA.
    Module1::baseDatos->execute(QStringLiteral("delete from intcur where nrodni <> 30111222"));
    Module1::baseDatos->execute(QStringLiteral("update intcur set codcur1 = 0"));
    open();
    script().answer(ui::Answer::Yes);
    click(w->command1[6]);
    EXPECT_EQ(prospectCount(), 0);
    EXPECT_EQ(w->DBGrid1->recordCount(), 0);
    EXPECT_TRUE(w->text1[1]->text().isEmpty());
    // A second press finds no document to delete and asks nothing.
    click(w->command1[6]);
    // Still the single question from the first press. After the list is emptied there is no
    // current document, and the button must stop before asking.
    EXPECT_EQ(script().shown().size(), 1);
}

TEST_F(SavingTest, ACourseMissingFromTheListsDoesNotStopTheDelete)
{
    // 555 has no entry in the lists, so its list stays at -1. Such a code doesn't block the delete
    // the way a course from the catalogue does, and the question is asked as usual.
    Module1::baseDatos->execute(QStringLiteral("update intcur set codcur1 = 555 where nrodni = 30111222"));
    open();
    script().answer(ui::Answer::Yes);
    click(w->command1[6]);
    EXPECT_TRUE(stored(QStringLiteral("nomint"), 3, 30111222).isNull());
}

// A course code of five digits is stored and shown whole: the lists carry
// each course's code with its entry, whatever its text shows.
TEST_F(SavingTest, AFiveDigitCourseCodeIsStoredAndShownWhole)
{
    // Inserted before the window opens, because the lists are filled then. Reading the code from
    // the first four characters of the entry would store 1234 instead of 12345.
    Module1::baseDatos->execute(QStringLiteral("insert into maecur (codcur, descri) values (12345, 'ALISADO')"));
    openAdding();
    typeNumber(QStringLiteral("7654321"));
    ASSERT_TRUE(w->Combo1[1]->selectText(QStringLiteral("12345 - ALISADO")));
    script().answer(ui::Answer::Ok);
    click(w->command1[1]);
    EXPECT_EQ(stored(QStringLiteral("codcur2"), 3, 7654321).toInt(), 12345);

    click(w->command1[0]);   // back to viewing; the new prospect chosen in the list
    // The row is looked up by number, since the place of a new prospect in the list doesn't follow
    // from the order of adding.
    w->DBGrid1->setCurrentRow(w->DBGrid1->findRow(QStringLiteral("nrodni"), 7654321));
    settle();
    EXPECT_EQ(w->text1[1]->text(), QStringLiteral("7654321"));
    EXPECT_EQ(w->Combo1[1]->currentText(), QStringLiteral("12345 - ALISADO"));
}
