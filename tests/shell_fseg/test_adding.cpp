// Adding an account: the boxes, the checks on saving, the stored row, names
// already taken.
#include "fseg_test.h"

// Fills the addition's boxes with key presses and clicks, then compares the message shown, the
// stored row and the state the window is left in. Two stages of checking are kept apart: leaving
// the confirmation compares the passwords as numbers, while saving compares them as texts and
// looks at the name. A refused password leaves the addition open, whereas a taken name ends it and
// returns to browsing. The answer to a message has to be queued before the click that raises it.
class AddingTest : public FsegTest
{
protected:
    // "&Nuevo", then the name, the password and the confirmation typed and
    // left with Tab (each box's check runs on leaving it).
    void fill(const QString &name, const QString &password, const QString &confirmation)
    {
        click(w->Command1[1]);
        type(name);
        key(Qt::Key_Tab);
        type(password);
        key(Qt::Key_Tab);
        // The focus stays in the confirmation box, so its check has not run yet. The caller's next
        // step, a Tab or the click on Command1(2), takes the focus away and sets it off.
        type(confirmation);
    }
};

TEST_F(AddingTest, NewOpensTheAdditionWithItsDefaults)
{
    open(QStringLiteral("PEDRO"), 2);
    click(w->Command1[1]);
    EXPECT_EQ(w->modo(), fseg::Modo::Alta);
    EXPECT_FALSE(w->Combo1[0]->isVisible());
    EXPECT_FALSE(w->Label1[0]->isVisible());
    for (int i : {0, 1, 2}) {
        EXPECT_TRUE(w->Text1[i]->isVisible()) << i;
        EXPECT_TRUE(w->Text1[i]->isEnabled()) << i;
        EXPECT_TRUE(w->Text1[i]->text().isEmpty()) << i;
    }
    for (int i : {1, 2, 4})
        EXPECT_TRUE(w->Label1[i]->isVisible()) << i;
    EXPECT_EQ(focusName(), QStringLiteral("Text1(0)"));
    EXPECT_EQ(w->Combo1[1]->currentText(), QStringLiteral("3"));
    EXPECT_EQ(w->Combo1[2]->currentText(), QStringLiteral("Activo"));
    EXPECT_TRUE(w->Combo1[1]->isEnabled());
    EXPECT_TRUE(w->Combo1[2]->isEnabled());
    EXPECT_FALSE(w->Command1[0]->isEnabled());
    EXPECT_FALSE(w->Command1[1]->isEnabled());
    EXPECT_TRUE(w->Command1[2]->isEnabled());
}

TEST_F(AddingTest, MatchingPasswordsAddTheAccountUpperCaseAndEncoded)
{
    open(QStringLiteral("PEDRO"), 2);
    const int before = userCount();
    fill(QStringLiteral("  nuevo "), QStringLiteral("45"), QStringLiteral("45"));
    key(Qt::Key_Tab);                       // to the level list: "2" instead of "3"
    EXPECT_EQ(focusName(), QStringLiteral("Combo1(1)"));
    key(Qt::Key_Up);
    EXPECT_EQ(w->Combo1[1]->currentText(), QStringLiteral("2"));
    expectMessages(1);
    click(w->Command1[2]);

    EXPECT_EQ(script().messageTexts(), QStringList({QStringLiteral("Alta realizada.")}));
    const auto row = stored(QStringLiteral("NUEVO"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->usuario, QStringLiteral("NUEVO"));
    EXPECT_EQ(row->contrasena.toInt(), code(QStringLiteral("45")));
    // Rules out an encoding that hands 45 back unchanged, in which case the comparison above would
    // pass with the plain password stored.
    EXPECT_NE(row->contrasena.toInt(), 45);
    EXPECT_EQ(row->nivel.toInt(), 2);
    EXPECT_EQ(row->estado.toString(), QStringLiteral("A"));
    EXPECT_EQ(userCount(), before + 1);

    // Listed as typed (trimmed) until the window opens again; back to browsing
    // on the user's own entry, with the focus on "&Cancelar".
    EXPECT_EQ(w->modo(), fseg::Modo::Consulta);
    EXPECT_EQ(entries(w->Combo1[0]),
              QStringList({QStringLiteral("ANA"), QStringLiteral("LUIS"), QStringLiteral("MARTA"),
                           QStringLiteral("nuevo"), QStringLiteral("PEDRO")}));
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("PEDRO"));
    EXPECT_EQ(w->Combo1[1]->currentText(), QStringLiteral("2"));
    EXPECT_TRUE(w->Combo1[0]->isVisible());
    EXPECT_FALSE(w->Text1[0]->isVisible());
    EXPECT_FALSE(w->Command1[2]->isEnabled());
    EXPECT_EQ(focusName(), QStringLiteral("Command1(3)"));

    // The new account, chosen, shows its password and state.
    choose(w->Combo1[0], QStringLiteral("nuevo"));
    EXPECT_EQ(w->Text1[1]->text(), QStringLiteral("45"));
    EXPECT_FALSE(w->Command1[0]->isEnabled());   // another account of his own level
}

TEST_F(AddingTest, InactiveStateIsStoredAsI)
{
    open(QStringLiteral("PEDRO"), 2);
    fill(QStringLiteral("NUEVO"), QStringLiteral("7"), QStringLiteral("7"));
    // This Tab leaves the confirmation box with 7 in both boxes, so its check passes before the
    // focus is moved on to the state list.
    key(Qt::Key_Tab);
    w->Combo1[2]->setFocus();
    settle();
    key(Qt::Key_Down);
    EXPECT_EQ(w->Combo1[2]->currentText(), QStringLiteral("Inactivo"));
    expectMessages(1);
    click(w->Command1[2]);
    ASSERT_TRUE(stored(QStringLiteral("NUEVO")));
    EXPECT_EQ(stored(QStringLiteral("NUEVO"))->estado.toString(), QStringLiteral("I"));
    EXPECT_EQ(stored(QStringLiteral("NUEVO"))->nivel.toInt(), 3);
}

TEST_F(AddingTest, PasswordAndConfirmationThatDifferAsTextsAreRefusedOnSaving)
{
    open(QStringLiteral("PEDRO"), 2);
    const int before = userCount();
    // "012" confirms "12" on leaving the box (equal numbers) but not on saving.
    fill(QStringLiteral("  nuevo "), QStringLiteral("12"), QStringLiteral("012"));
    // One answer is enough: the click takes the focus out of the confirmation box without a
    // message, because 12 equals 012 as a number, and only the comparison of texts on saving
    // refuses it.
    expectMessages(1);
    click(w->Command1[2]);
    EXPECT_EQ(script().messageTexts(), QStringList({QStringLiteral("Error en alguno de los campos.")}));
    EXPECT_EQ(w->modo(), fseg::Modo::Alta);
    EXPECT_EQ(focusName(), QStringLiteral("Text1(1)"));
    EXPECT_EQ(userCount(), before);
}

TEST_F(AddingTest, AcceptWithoutEverEnteringThePasswordBoxIsRefused)
{
    open(QStringLiteral("PEDRO"), 2);
    click(w->Command1[1]);
    // The focus does not leave the name box until the click, so the password box's check has no
    // occasion to run and the refusal has to come from the saving step itself.
    type(QStringLiteral("NUEVO"));
    expectMessages(1);
    click(w->Command1[2]);
    EXPECT_EQ(script().messageTexts(), QStringList({QStringLiteral("Error en alguno de los campos.")}));
    EXPECT_EQ(w->modo(), fseg::Modo::Alta);
    EXPECT_EQ(focusName(), QStringLiteral("Text1(1)"));
    EXPECT_FALSE(stored(QStringLiteral("NUEVO")));
}

TEST_F(AddingTest, TakenNamesAreRefusedAndNothingIsAdded)
{
    // A name present in another letter case, the privileged account's name
    // and the version marker's, and one beginning like the marker.
    const char *names[] = {"marta", " Pedro ", "qx", "zul001", "Zul07"};
    // The names take different ways to the same refusal: "marta" and " Pedro " match existing
    // accounts once trimmed and compared without case, while "Zul07" is caught by its beginning,
    // ZUL0, with no such account among the fixture's.
    for (const char *name : names) {
        SCOPED_TRACE(name);
        open(QStringLiteral("PEDRO"), 2);
        const int before = userCount();
        fill(QString::fromLatin1(name), QStringLiteral("5"), QStringLiteral("5"));
        expectMessages(1);
        click(w->Command1[2]);
        EXPECT_EQ(script().messageTexts(), QStringList({QStringLiteral("Usuario existente. Alta cancelada.")}));
        EXPECT_EQ(userCount(), before);
        EXPECT_EQ(w->modo(), fseg::Modo::Consulta);
        EXPECT_EQ(w->Combo1[0]->count(), 4);
        EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("PEDRO"));
        EXPECT_EQ(focusName(), QStringLiteral("Command1(3)"));
        // Messages pile up across passes, and the comparison above expects exactly one, so the
        // record is emptied before the next name.
        script().clearShown();
        w->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The marker and QX keep their rows as they were.
    EXPECT_EQ(stored(QStringLiteral("ZUL001"))->contrasena.toInt(), 1200);
    EXPECT_EQ(stored(QStringLiteral("QX"))->contrasena.toInt(), code(QStringLiteral("111")));
}

TEST_F(AddingTest, QxIsRefusedEvenWhereItsRowIsMissing)
{
    // With the row gone a search of the table cannot find QX, so the refusal proves that the name
    // itself is reserved.
    Module1::baseDatos->execute(QStringLiteral("delete from usuarios_1 where usuario = 'QX'"));
    open(QStringLiteral("JEFE"), 1);
    fill(QStringLiteral("QX"), QStringLiteral("1"), QStringLiteral("1"));
    expectMessages(1);
    click(w->Command1[2]);
    EXPECT_EQ(script().messageTexts(), QStringList({QStringLiteral("Usuario existente. Alta cancelada.")}));
    EXPECT_FALSE(stored(QStringLiteral("QX")));
}

TEST_F(AddingTest, AfterAnAdditionQxKeepsTheEntryItHadChosen)
{
    open(QStringLiteral("QX"), 1);
    // QX is not in the list, so there is no own entry to go back to as there is for PEDRO; the
    // entry chosen here is the one that must survive the addition.
    choose(w->Combo1[0], QStringLiteral("MARTA"));
    fill(QStringLiteral("BETO"), QStringLiteral("8"), QStringLiteral("8"));
    expectMessages(1);
    click(w->Command1[2]);
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("MARTA"));
    EXPECT_EQ(w->Text1[1]->text(), QStringLiteral("222"));
    EXPECT_TRUE(stored(QStringLiteral("BETO")));
}
