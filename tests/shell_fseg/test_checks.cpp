// The checks when the focus leaves a box, the keys (Enter, Esc) and the
// focus rule of the level list.
#include "fseg_test.h"

#include <QAbstractItemView>

// Moves the focus between the controls of an open addition and watches which check stops it, what
// is left in the boxes and where the focus lands. A failed check shows one message and puts the
// focus back on a box; a mismatch also empties both password boxes. SetUp leaves the addition open
// with the focus in the name box, so a test can type a name at once, while the FsegTest at the end
// opens its own window for a modification. Esc is the way out that runs no check.
class ChecksTest : public FsegTest
{
protected:
    void SetUp() override
    {
        FsegTest::SetUp();
        open(QStringLiteral("PEDRO"), 2);
        click(w->Command1[1]);
    }
    // The messages contain ñ, é and ó; reading these UTF-8 literals as Latin-1 would turn each
    // such letter into two characters and the comparison would fail.
    static QString msg(const char *utf8) { return QString::fromUtf8(utf8); }
};

TEST_F(ChecksTest, EmptyOrBlankNameKeepsTheFocus)
{
    for (const char *name : {"", "   "}) {
        SCOPED_TRACE(std::string("'") + name + "'");
        // Setting the text directly leaves the focus in the box, so the Tab below is what sets off
        // the check, in the second pass too since the first one kept the focus there.
        w->Text1[0]->setText(QString::fromLatin1(name));
        expectMessages(1);
        key(Qt::Key_Tab);
        EXPECT_EQ(script().messageTexts(), QStringList({msg("El Usuario debe contener al menos un caracter.")}));
        EXPECT_EQ(focusName(), QStringLiteral("Text1(0)"));
        script().clearShown();
    }
}

TEST_F(ChecksTest, PasswordThatIsNoNumberOfUpToThreeDigitsKeepsItsTextAndTheFocus)
{
    type(QStringLiteral("NUEVO"));
    key(Qt::Key_Tab);
    for (const char *password : {"", "ab", "1a", "-1", "1.5"}) {
        SCOPED_TRACE(password);
        // setText replaces whatever the refused pass left in the box; typing would have added to
        // it.
        w->Text1[1]->setText(QString::fromLatin1(password));
        expectMessages(1);
        key(Qt::Key_Tab);
        EXPECT_EQ(script().messageTexts(), QStringList({msg("La contraseña debe contener solo caracteres numéricos.")}));
        EXPECT_EQ(focusName(), QStringLiteral("Text1(1)"));
        EXPECT_EQ(w->Text1[1]->text(), QString::fromLatin1(password));
        script().clearShown();
    }
    // Blanks around digits are ignored.
    w->Text1[1]->setText(QStringLiteral(" 5 "));
    key(Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("Text1(2)"));
}

TEST_F(ChecksTest, ConfirmationIsCheckedAsANumberThenAgainstThePassword)
{
    struct Case { const char *password; const char *confirmation; const char *message;
                  const char *passwordAfter; const char *confirmationAfter; const char *focus; };
    const Case cases[] = {
        {"12", "x", "La contraseña debe contener solo caracteres numéricos.", "12", "", "Text1(2)"},
        {"12", "13", "La contraseña no coincide con la confirmación.", "", "", "Text1(1)"},
        {"12", "012", nullptr, "12", "012", "Combo1(1)"},   // equal numbers
    };
    type(QStringLiteral("NUEVO"));
    key(Qt::Key_Tab);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.confirmation);
        // The password goes in before the focus is moved, so leaving its box passes the check. The
        // order matters in the third pass, which starts in that box after the mismatch of 12 and
        // 13 has emptied it.
        w->Text1[1]->setText(QString::fromLatin1(c.password));
        w->Text1[2]->setFocus();
        settle();
        w->Text1[2]->setText(QString::fromLatin1(c.confirmation));
        if (c.message)
            expectMessages(1);
        key(Qt::Key_Tab);
        EXPECT_EQ(script().messageTexts(), c.message ? QStringList({msg(c.message)}) : QStringList());
        EXPECT_EQ(w->Text1[1]->text(), QString::fromLatin1(c.passwordAfter));
        EXPECT_EQ(w->Text1[2]->text(), QString::fromLatin1(c.confirmationAfter));
        EXPECT_EQ(focusName(), QString::fromLatin1(c.focus));
        script().clearShown();
    }
}

TEST_F(ChecksTest, StraightFromTheNameToTheConfirmationEmptiesBothOnLeaving)
{
    type(QStringLiteral("NUEVO"));
    // The name passes its check, and the click jumps over the password box, which therefore stays
    // empty and is not checked by itself.
    click(w->Text1[2]);
    EXPECT_EQ(focusName(), QStringLiteral("Text1(2)"));
    type(QStringLiteral("44"));
    expectMessages(1);
    click(w->Command1[2]);   // the failed check stops the click: nothing saved
    EXPECT_EQ(script().messageTexts(), QStringList({msg("La contraseña no coincide con la confirmación.")}));
    EXPECT_TRUE(w->Text1[1]->text().isEmpty());
    EXPECT_TRUE(w->Text1[2]->text().isEmpty());
    EXPECT_EQ(focusName(), QStringLiteral("Text1(1)"));
    EXPECT_EQ(w->modo(), fseg::Modo::Alta);
    EXPECT_FALSE(stored(QStringLiteral("NUEVO")));
}

TEST_F(ChecksTest, LevelListSendsTheFocusToAnEmptyPasswordBox)
{
    type(QStringLiteral("NUEVO"));
    click(w->Combo1[1]);
    EXPECT_EQ(focusName(), QStringLiteral("Text1(1)"));
    EXPECT_FALSE(w->Combo1[1]->view()->isVisible());   // the list did not open

    // The name's check still comes first.
    w->Text1[0]->clear();
    // Going back from the empty password box to the name is expected to raise no message: no
    // answer is queued until afterwards, and only the name's message is compared below.
    w->Text1[0]->setFocus();
    settle();
    expectMessages(1);
    click(w->Combo1[1]);
    EXPECT_EQ(script().messageTexts(), QStringList({msg("El Usuario debe contener al menos un caracter.")}));
    EXPECT_EQ(focusName(), QStringLiteral("Text1(0)"));
}

TEST_F(ChecksTest, EnterVisitsTheBoxesTheLevelListAndAccept)
{
    type(QStringLiteral("NUEVO"));
    key(Qt::Key_Return);
    EXPECT_EQ(focusName(), QStringLiteral("Text1(1)"));
    type(QStringLiteral("5"));
    key(Qt::Key_Return);
    EXPECT_EQ(focusName(), QStringLiteral("Text1(2)"));
    type(QStringLiteral("5"));
    key(Qt::Key_Return);
    EXPECT_EQ(focusName(), QStringLiteral("Combo1(1)"));
    // From the level list Enter goes straight to Command1(2), passing over the state list,
    // Combo1(2).
    key(Qt::Key_Return);
    EXPECT_EQ(focusName(), QStringLiteral("Command1(2)"));
    EXPECT_TRUE(script().shown().isEmpty());
}

TEST_F(ChecksTest, EscLeavesTheAdditionWithoutAnyCheckThenClosesTheWindow)
{
    EXPECT_EQ(focusName(), QStringLiteral("Text1(0)"));   // empty: its check would fail
    key(Qt::Key_Escape);
    EXPECT_TRUE(script().shown().isEmpty());
    EXPECT_EQ(w->modo(), fseg::Modo::Consulta);
    EXPECT_TRUE(w->Combo1[0]->isVisible());
    EXPECT_FALSE(w->Text1[0]->isVisible());
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("PEDRO"));
    EXPECT_NE(ui::loadedForm<fseg>(), nullptr);
    EXPECT_EQ(mainWindowShown, 0);

    key(Qt::Key_Escape);
    EXPECT_EQ(ui::loadedForm<fseg>(), nullptr);
    EXPECT_EQ(mainWindowShown, 1);
}

TEST_F(FsegTest, EscLeavesTheModificationUnsavedThenClosesTheWindow)
{
    open(QStringLiteral("PEDRO"), 2);
    choose(w->Combo1[0], QStringLiteral("ANA"));
    // ANA is not the user's own account, so the password boxes stay hidden and the focus starts on
    // the level list, where the Up key then acts.
    click(w->Command1[0]);
    key(Qt::Key_Up);   // level 2, not saved
    key(Qt::Key_Escape);
    EXPECT_TRUE(script().shown().isEmpty());
    EXPECT_EQ(w->modo(), fseg::Modo::Consulta);
    EXPECT_EQ(stored(QStringLiteral("ANA"))->nivel.toInt(), 3);
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("PEDRO"));
    EXPECT_TRUE(w->Combo1[0]->isEnabled());
    EXPECT_FALSE(w->Combo1[1]->isEnabled());
    EXPECT_FALSE(w->Command1[2]->isEnabled());
    EXPECT_EQ(mainWindowShown, 0);

    key(Qt::Key_Escape);
    EXPECT_EQ(ui::loadedForm<fseg>(), nullptr);
    EXPECT_EQ(mainWindowShown, 1);
}
