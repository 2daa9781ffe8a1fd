// Opening the window and browsing the accounts: who is listed, the level
// list, the account shown, and who may modify what.
#include "fseg_test.h"

#include "resources/strings.h"

// Opens the window for users of different levels and reads back what its lists, boxes and buttons
// show, then closes it in two ways. The logged-in user and level decide which accounts are listed
// and which of them can be modified; choosing an entry then sets the level, state and password
// shown. The test that changes a stored level does so before opening the window, and the one that
// logs in repeatedly unloads it after each pass.
TEST_F(FsegTest, Level2UserSeesHisLevelAndTheLowerOneStartingOnHisOwnAccount)
{
    open(QStringLiteral("PEDRO"), 2);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Seguridad - CENTRO"));
    EXPECT_EQ(entries(w->Combo1[0]),
              QStringList({QStringLiteral("ANA"), QStringLiteral("LUIS"), QStringLiteral("MARTA"),
                           QStringLiteral("PEDRO")}));
    EXPECT_EQ(entries(w->Combo1[1]), QStringList({QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(entries(w->Combo1[2]), QStringList({QStringLiteral("Activo"), QStringLiteral("Inactivo")}));

    EXPECT_EQ(w->modo(), fseg::Modo::Consulta);
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("PEDRO"));
    EXPECT_EQ(w->Combo1[1]->currentText(), QStringLiteral("2"));
    EXPECT_EQ(w->Combo1[2]->currentText(), QStringLiteral("Activo"));
    EXPECT_FALSE(w->Combo1[1]->isEnabled());
    EXPECT_FALSE(w->Combo1[2]->isEnabled());
    EXPECT_TRUE(w->Command1[0]->isEnabled());
    EXPECT_TRUE(w->Command1[1]->isEnabled());
    EXPECT_FALSE(w->Command1[2]->isEnabled());
    EXPECT_TRUE(w->Command1[3]->isEnabled());
    for (int i : {0, 1, 2})
        EXPECT_FALSE(w->Text1[i]->isVisible()) << i;
    EXPECT_EQ(focusName(), QStringLiteral("Combo1(0)"));
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_TRUE(script().shown().isEmpty());
}

TEST_F(FsegTest, EachLevelListsItsOwnAndLowerLevelsNeverQxNorTheMarker)
{
    struct Case { const char *user; int level; QStringList listed; QStringList levels; };
    // One login per level. ANA is at level 3, so she gets herself and LUIS, and only level 3 to
    // offer. Whole lists are compared in order, so the sorting by name is fixed as well.
    const Case cases[] = {
        {"JEFE", 1,
         {"ANA", "JEFE", "LUIS", "MARTA", "PEDRO"}, {"1", "2", "3"}},
        {"MARTA", 2, {"ANA", "LUIS", "MARTA", "PEDRO"}, {"2", "3"}},
        {"ANA", 3, {"ANA", "LUIS"}, {"3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user);
        open(QString::fromLatin1(c.user), c.level);
        EXPECT_EQ(entries(w->Combo1[0]), c.listed);
        EXPECT_EQ(entries(w->Combo1[1]), c.levels);
        EXPECT_EQ(w->Combo1[0]->currentText(), QString::fromLatin1(c.user));
        w->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(FsegTest, ChoosingAnAccountShowsItAndTheRuleOfModification)
{
    open(QStringLiteral("PEDRO"), 2);
    struct Case { const char *name; bool modifiable; const char *level; const char *state; const char *password; };
    const Case cases[] = {
        {"MARTA", false, "2", "Activo", "222"},   // another account of his own level
        {"ANA", true, "3", "Activo", "45"},       // a lower level
        {"LUIS", true, "3", "Inactivo", "9"},
        {"PEDRO", true, "2", "Activo", "305"},    // his own
    };
    // PEDRO is the entry chosen at opening, so his case comes last: reached from LUIS, it is a
    // real change of entry and must bring his data back.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        choose(w->Combo1[0], QString::fromLatin1(c.name));
        EXPECT_EQ(w->Command1[0]->isEnabled(), c.modifiable);
        EXPECT_EQ(w->Combo1[1]->currentText(), QString::fromLatin1(c.level));
        EXPECT_EQ(w->Combo1[2]->currentText(), QString::fromLatin1(c.state));
        EXPECT_EQ(w->Text1[0]->text(), QString::fromLatin1(c.name));
        EXPECT_EQ(w->Text1[1]->text(), QString::fromLatin1(c.password));   // hidden, masked
    }
    // QLineEdit hides the characters only on screen; text() still returns the password in clear,
    // which is why the loop could compare it.
    EXPECT_EQ(w->Text1[1]->echoMode(), QLineEdit::Password);
}

TEST_F(FsegTest, QxStartsWithNoAccountChosenAndMayModifyEveryListedOne)
{
    open(QStringLiteral("QX"), 1);
    EXPECT_EQ(entries(w->Combo1[0]),
              QStringList({QStringLiteral("ANA"), QStringLiteral("JEFE"), QStringLiteral("LUIS"),
                           QStringLiteral("MARTA"), QStringLiteral("PEDRO")}));
    EXPECT_EQ(w->Combo1[0]->listIndex(), -1);
    EXPECT_TRUE(w->Command1[0]->isEnabled());
    for (const QString &name : entries(w->Combo1[0])) {
        SCOPED_TRACE(name.toStdString());
        choose(w->Combo1[0], name);
        ASSERT_TRUE(w->Command1[0]->isEnabled());
        click(w->Command1[0]);
        EXPECT_EQ(w->modo(), fseg::Modo::Modificacion);
        EXPECT_TRUE(w->Text1[1]->isVisible());
        EXPECT_TRUE(w->Text1[2]->isVisible());
        // Both boxes start with the stored password, so saving a change of level alone passes the
        // comparison of the two.
        EXPECT_EQ(w->Text1[2]->text(), w->Text1[1]->text());
        EXPECT_EQ(focusName(), QStringLiteral("Text1(1)"));
        // During a modification this button only goes back to browsing; the loop relies on the
        // window staying open for the next name.
        click(w->Command1[3]);
        EXPECT_EQ(w->modo(), fseg::Modo::Consulta);
        EXPECT_EQ(w->Combo1[0]->currentText(), name);   // QX keeps its choice
    }
}

TEST_F(FsegTest, AnAccountLevelTheListDoesNotOfferShowsAsTheLowest)
{
    Module1::baseDatos->execute(QStringLiteral("update usuarios_1 set nivel = 7 where usuario = 'ANA'"));
    open(QStringLiteral("PEDRO"), 2);
    choose(w->Combo1[0], QStringLiteral("ANA"));
    // PEDRO's level list offers 2 and 3; the stored 7 matches neither, so the last entry, 3, is
    // shown.
    EXPECT_EQ(w->Combo1[1]->currentText(), QStringLiteral("3"));
}

TEST_F(FsegTest, CancelWhileBrowsingClosesAndShowsTheMainWindow)
{
    open(QStringLiteral("PEDRO"), 2);
    QPointer<fseg> guard(w);
    click(w->Command1[3]);
    // Looks the form up by its type and not through w, which may point to a destroyed window after
    // closing.
    EXPECT_EQ(ui::loadedForm<fseg>(), nullptr);
    EXPECT_EQ(mainWindowShown, 1);
}

TEST_F(FsegTest, TitleBarCloseShowsNoOtherWindowAndSavesNothing)
{
    open(QStringLiteral("PEDRO"), 2);
    click(w->Command1[1]);
    type(QStringLiteral("NUEVO"));
    // Closed in the middle of an addition and not through Command1(3), so neither a save nor that
    // button's return to the main window takes place.
    w->close();
    EXPECT_EQ(ui::loadedForm<fseg>(), nullptr);
    EXPECT_EQ(mainWindowShown, 0);
    EXPECT_FALSE(stored(QStringLiteral("NUEVO")));
}
