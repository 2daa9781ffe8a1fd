// Modifying the chosen account: level and state always, the password only
// for one's own account or when "QX" is logged in.
#include "fseg_test.h"

// Chooses an account, starts its modification with Command1(0), changes level, state or password
// and checks the row after Command1(2). Whether the password boxes appear depends on who is logged
// in and whose account is chosen, and so does the control where the focus starts. A successful
// save returns to browsing and shows the stored data again; a refused one stays in modification
// and writes nothing. A new password is typed over the one already shown, so its text is selected
// first.
TEST_F(FsegTest, AnotherAccountIsModifiedWithoutItsPassword)
{
    open(QStringLiteral("PEDRO"), 2);
    choose(w->Combo1[0], QStringLiteral("ANA"));
    click(w->Command1[0]);
    EXPECT_EQ(w->modo(), fseg::Modo::Modificacion);
    EXPECT_FALSE(w->Text1[1]->isVisible());
    EXPECT_FALSE(w->Text1[2]->isVisible());
    EXPECT_TRUE(w->Combo1[0]->isVisible());
    // The list is locked while a modification is open, so the account being saved cannot be
    // switched underneath it.
    EXPECT_FALSE(w->Combo1[0]->isEnabled());
    EXPECT_FALSE(w->Command1[0]->isEnabled());
    EXPECT_FALSE(w->Command1[1]->isEnabled());
    EXPECT_TRUE(w->Command1[2]->isEnabled());
    EXPECT_EQ(focusName(), QStringLiteral("Combo1(1)"));

    // Raised to the user's own level and made inactive.
    key(Qt::Key_Up);
    w->Combo1[2]->setFocus();
    settle();
    key(Qt::Key_Down);
    expectMessages(1);
    click(w->Command1[2]);
    EXPECT_EQ(script().messageTexts(), QStringList({QStringLiteral("Modificación realizada.")}));
    const auto row = stored(QStringLiteral("ANA"));
    EXPECT_EQ(row->nivel.toInt(), 2);
    EXPECT_EQ(row->estado.toString(), QStringLiteral("I"));
    // Saving level and state must leave the password's code alone, although the hidden box holds
    // text.
    EXPECT_EQ(row->contrasena.toInt(), code(QStringLiteral("45")));

    // Back on his own entry; ANA, now of his level, can no longer be modified.
    EXPECT_EQ(w->modo(), fseg::Modo::Consulta);
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("PEDRO"));
    EXPECT_EQ(focusName(), QStringLiteral("Command1(3)"));
    choose(w->Combo1[0], QStringLiteral("ANA"));
    // The right to modify is worked out from the level just saved: ANA's is now 2, equal to
    // PEDRO's and no longer lower, so the button goes off.
    EXPECT_FALSE(w->Command1[0]->isEnabled());
}

TEST_F(FsegTest, OwnLevelChangeWithoutTouchingThePasswordKeepsIt)
{
    // 305 scrambles to "046", stored as 46: it must come back whole.
    ASSERT_EQ(code(QStringLiteral("305")), 46);
    open(QStringLiteral("PEDRO"), 2);
    click(w->Command1[0]);
    EXPECT_TRUE(w->Text1[1]->isVisible());
    EXPECT_TRUE(w->Text1[2]->isVisible());
    // Decoding needs the zero that the stored number drops: 46 has to be taken as "046" to give
    // 305 again.
    EXPECT_EQ(w->Text1[1]->text(), QStringLiteral("305"));
    EXPECT_EQ(w->Text1[2]->text(), QStringLiteral("305"));
    EXPECT_EQ(focusName(), QStringLiteral("Text1(1)"));
    // Each Enter leaves one password box, so both checks run here on the untouched 305.
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    EXPECT_EQ(focusName(), QStringLiteral("Combo1(1)"));
    key(Qt::Key_Down);
    EXPECT_EQ(w->Combo1[1]->currentText(), QStringLiteral("3"));
    key(Qt::Key_Return);
    EXPECT_EQ(focusName(), QStringLiteral("Command1(2)"));
    expectMessages(1);
    key(Qt::Key_Return);   // Enter on the focused "&Aceptar"
    EXPECT_EQ(script().messageTexts(), QStringList({QStringLiteral("Modificación realizada.")}));
    const auto row = stored(QStringLiteral("PEDRO"));
    EXPECT_EQ(row->nivel.toInt(), 3);
    EXPECT_EQ(row->contrasena.toInt(), 46);
    EXPECT_EQ(row->estado.toString(), QStringLiteral("A"));
    // The session keeps the rights of its log-in.
    EXPECT_EQ(Module1::nivelUsuario, 2);
    // PEDRO's row now says 3, yet the list still begins at 2 because it follows the level held in
    // the session.
    EXPECT_EQ(entries(w->Combo1[1]), QStringList({QStringLiteral("2"), QStringLiteral("3")}));
}

TEST_F(FsegTest, OwnPasswordChanged)
{
    open(QStringLiteral("PEDRO"), 2);
    click(w->Command1[0]);
    w->Text1[1]->selectAll();
    type(QStringLiteral("7"));
    key(Qt::Key_Tab);
    w->Text1[2]->selectAll();
    type(QStringLiteral("7"));
    expectMessages(1);
    // The click first takes the focus from the confirmation box, so 7 is compared with 7 there
    // before anything is saved.
    click(w->Command1[2]);
    EXPECT_EQ(script().messageTexts(), QStringList({QStringLiteral("Modificación realizada.")}));
    EXPECT_EQ(stored(QStringLiteral("PEDRO"))->contrasena.toInt(), code(QStringLiteral("7")));
    // Read again on returning to browsing.
    EXPECT_EQ(w->Text1[1]->text(), QStringLiteral("7"));
}

TEST_F(FsegTest, OwnPasswordAndConfirmationThatDifferAsTextsAreRefusedOnSaving)
{
    open(QStringLiteral("PEDRO"), 2);
    click(w->Command1[0]);
    w->Text1[1]->selectAll();
    type(QStringLiteral("7"));
    key(Qt::Key_Tab);
    w->Text1[2]->selectAll();
    type(QStringLiteral("007"));   // the same number passes on leaving the box
    expectMessages(1);
    click(w->Command1[2]);
    EXPECT_EQ(script().messageTexts(),
              QStringList({QString::fromUtf8("La contraseña no coincide con la confirmación.")}));
    EXPECT_EQ(w->modo(), fseg::Modo::Modificacion);
    EXPECT_EQ(focusName(), QStringLiteral("Text1(1)"));
    // 46 is the code of 305, so neither 7 nor 007 reached the table.
    EXPECT_EQ(stored(QStringLiteral("PEDRO"))->contrasena.toInt(), 46);
}

TEST_F(FsegTest, QxChangesThePasswordOfAnAccountOfItsOwnLevel)
{
    open(QStringLiteral("QX"), 1);
    // JEFE has level 1, the same as QX. Another level 1 user would be refused here, as the rule
    // allows only lower levels and one's own account.
    choose(w->Combo1[0], QStringLiteral("JEFE"));
    click(w->Command1[0]);
    EXPECT_EQ(w->Text1[1]->text(), QStringLiteral("123"));
    w->Text1[1]->selectAll();
    type(QStringLiteral("999"));
    key(Qt::Key_Tab);
    w->Text1[2]->selectAll();
    type(QStringLiteral("999"));
    expectMessages(1);
    click(w->Command1[2]);
    EXPECT_EQ(stored(QStringLiteral("JEFE"))->contrasena.toInt(), code(QStringLiteral("999")));
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("JEFE"));
}

TEST_F(FsegTest, QxModifyingWithNoAccountChosenSavesNothing)
{
    open(QStringLiteral("QX"), 1);
    click(w->Command1[0]);
    EXPECT_TRUE(w->Text1[1]->text().isEmpty());
    EXPECT_TRUE(w->Text1[2]->text().isEmpty());
    // Empty boxes: the password box's own check stops the click.
    expectMessages(1);
    click(w->Command1[2]);
    // The first message stays in the record until it is cleared, so each step looks at the last
    // one only.
    EXPECT_EQ(script().messageTexts().last(), QString::fromUtf8("La contraseña debe contener solo caracteres numéricos."));
    EXPECT_EQ(focusName(), QStringLiteral("Text1(1)"));
    // Same digits in both: no account to save them to.
    type(QStringLiteral("4"));
    key(Qt::Key_Tab);
    type(QStringLiteral("4"));
    expectMessages(1);
    click(w->Command1[2]);
    EXPECT_EQ(script().messageTexts().last(), QStringLiteral("error inesperado"));
    EXPECT_EQ(w->modo(), fseg::Modo::Modificacion);
}

TEST_F(FsegTest, AccountDeletedMeanwhileIsNotSaved)
{
    open(QStringLiteral("PEDRO"), 2);
    choose(w->Combo1[0], QStringLiteral("ANA"));
    click(w->Command1[0]);
    Module1::baseDatos->execute(QStringLiteral("delete from usuarios_1 where usuario = 'ANA'"));
    // Counted after the deletion, so a save that put ANA back as a new row would show up as one
    // more.
    const int before = userCount();
    expectMessages(1);
    click(w->Command1[2]);
    EXPECT_EQ(script().messageTexts(), QStringList({QStringLiteral("error inesperado")}));
    EXPECT_EQ(w->modo(), fseg::Modo::Modificacion);
    EXPECT_EQ(userCount(), before);
}
