// The log-in: the visible part of the start-up window.
#include "fake_windows.h"
#include "resources/strings.h"
#include "startup_test.h"

#include <QPointer>

namespace {

using namespace startup_test;

// Brings the program to the point where the log-in window waits, on a database with accounts for
// each kind of outcome. The tests then act on that window through intenta() and look at the state
// left in Module1, the open windows and the recorded ends.
class LogIn : public Startup
{
protected:
    // The order matters: the base fixture prepares the folders and settings, the database must be
    // complete before arranca() opens it, and the maker of "finicio" must be known before a log-in
    // asks for that window by name.
    void SetUp() override
    {
        Startup::SetUp();
        // Beside the sample's ADMIN (123, level 1) and ANA (456, level 3).
        creaBase(kClave, true, {{"UNO", 7, 2}, {"DOS", 45, 3}, {"PEPE", 789, 2}, {"NULO", 1, 2}});
        {
            // The accounts given to creaBase() carry only a name, a number and a level, so the
            // inactive state and the missing password are set by SQL. The block closes this
            // connection before the start opens the file.
            auto d = abreBase();
            d->execute(QStringLiteral("update usuarios_1 set estado = 'I' where usuario = 'PEPE'"));
            d->execute(QStringLiteral("update usuarios_1 set contrasena = null where usuario = 'NULO'"));
        }
        ui::registerFormMaker(QStringLiteral("finicio"), [] { return ui::form<fake::finicio>(); });
        w = arranca();
        // A fatal failure in SetUp() keeps the test body from running, so the tests can use w
        // without checking it again.
        ASSERT_TRUE(w);
        w->show();
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w);
    }

    // Types the user name and the password into their boxes and presses Enter
    // in the password box.
    void intenta(const QString &usuario, const QString &clave)
    {
        // A refused attempt can leave the user name in its box, and typing would add to it; both
        // boxes are emptied so that attempts can follow one another.
        w->Text1[0]->clear();
        w->Text1[0]->setFocus();
        QTest::keyClicks(w->Text1[0], usuario);
        QTest::keyClick(w->Text1[0], Qt::Key_Tab);
        w->Text1[1]->clear();
        QTest::keyClicks(w->Text1[1], clave);
        QTest::keyClick(w->Text1[1], Qt::Key_Return);
    }

    void TearDown() override
    {
        Startup::TearDown();
        // The program has no main window of its own yet: a maker that makes
        // none stands for that.
        ui::registerFormMaker(QStringLiteral("finicio"), [] { return nullptr; });
    }

    // The fixture collects in `ends` the exit code of each end of the program; an empty list means
    // it is still running.
    bool ended() const { return !ends.isEmpty(); }

    // The window is destroyed when the log-in succeeds or the program ends. The QPointer then
    // turns null, where a plain pointer would dangle.
    QPointer<flogo> w;
};

TEST_F(LogIn, TheWindowAsItWaits)
{
    EXPECT_EQ(w->objectName(), QStringLiteral("flogo"));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    // Equal minimum and maximum sizes mean that the user can't resize the window.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(0, 0, 128));
    EXPECT_FALSE(w->isCounted());

    EXPECT_EQ(w->Label1[0]->text(), res(236));
    EXPECT_EQ(w->Label1[1]->text(), res(237));
    EXPECT_EQ(w->Command1[1]->text(), res(163));
    EXPECT_EQ(w->Command1[1]->toolTip(), res(242));
    EXPECT_EQ(w->Option1[0]->text(), res(243));
    EXPECT_EQ(w->Option1[1]->text(), res(244));
    EXPECT_EQ(w->Option1[1]->toolTip(), res(241));
    EXPECT_TRUE(w->Option1[0]->isChecked());
    EXPECT_EQ(w->Text1[0]->objectName(), QStringLiteral("Text1(0)"));
    // The limits match the data: names are held as ten characters, filled with blanks, and
    // passwords are numbers of up to three digits.
    EXPECT_EQ(w->Text1[0]->maxLength(), 10);
    EXPECT_EQ(w->Text1[1]->maxLength(), 3);
    EXPECT_EQ(w->Text1[1]->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(w->Text1[1]->font().bold());
    EXPECT_EQ(w->focusWidget(), w->Text1[0]);

    // Tab order: user, password, the two options, cancel.
    EXPECT_EQ(w->Text1[0]->nextInFocusChain(), w->Text1[1]);
    EXPECT_EQ(w->Text1[1]->nextInFocusChain(), w->Option1[0]);
    EXPECT_EQ(w->Option1[0]->nextInFocusChain(), w->Option1[1]);
    EXPECT_EQ(w->Option1[1]->nextInFocusChain(), w->Command1[1]);

    // Centred on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // manhattanLength() adds the horizontal and vertical distances: 4 pixels across and 4 down
    // still pass, 5 and 4 don't.
    EXPECT_LE((w->frameGeometry().center() - screen.center()).manhattanLength(), 8);
}

TEST_F(LogIn, EnterInTheUserBoxMovesOnAndAnOptionGoesBackToIt)
{
    w->Text1[0]->setFocus();
    QTest::keyClicks(w->Text1[0], QStringLiteral("admin"));
    QTest::keyClick(w->Text1[0], Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->Text1[1]);
    EXPECT_EQ(w->Text1[0]->text(), QStringLiteral("admin"));

    // A real mouse click, at the left end of the option and half-way down, rather than click():
    // the mouse can give the option the focus, and the window must hand it back to the user box.
    QTest::mouseClick(w->Option1[1], Qt::LeftButton, {}, QPoint(6, w->Option1[1]->height() / 2));
    EXPECT_TRUE(w->Option1[1]->isChecked());
    EXPECT_EQ(w->focusWidget(), w->Text1[0]);
}

TEST_F(LogIn, PasswordCharactersShowAsStars)
{
    QTest::keyClicks(w->Text1[1], QStringLiteral("123"));
    // displayText() is what the box shows; text() would return the digits typed.
    EXPECT_EQ(w->Text1[1]->displayText(), QStringLiteral("***"));
}

struct Success
{
    const char *name;
    const char *usuario;
    const char *clave;
    bool seguridad;          // "Seguridad" chosen
    // The name as the program keeps it: upper case and filled with blanks to ten characters, so
    // "uno" becomes "UNO" and seven blanks.
    const char *usuarioActual;
    int nivel;
    // Name of the form that must open; the test also checks that the other of the two doesn't.
    const char *ventana;
};

// GoogleTest finds this function by its argument's type and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const Success &s, std::ostream *os) { *os << s.name; }

class LogInSucceeds : public LogIn, public ::testing::WithParamInterface<Success>
{
};

TEST_P(LogInSucceeds, SetsTheUserAndOpensTheChosenWindow)
{
    const Success &c = GetParam();
    // Chosen before typing, since choosing an option moves the focus to the user box.
    if (c.seguridad)
        w->Option1[1]->click();
    intenta(QString::fromLatin1(c.usuario), QString::fromLatin1(c.clave));

    EXPECT_EQ(Module1::usuarioActual, QString::fromLatin1(c.usuarioActual));
    EXPECT_EQ(Module1::nivelUsuario, c.nivel);
    // After a success the users table is released, while the database stays open for the window
    // that follows.
    EXPECT_FALSE(Module1::tablaUsuarios);
    ASSERT_TRUE(Module1::baseDatos);
    EXPECT_TRUE(Module1::baseDatos->isOpen());
    EXPECT_TRUE(ends.isEmpty());
    EXPECT_EQ(ui::findForm(QStringLiteral("flogo")), nullptr);
    ui::Form *opened = ui::findForm(QString::fromLatin1(c.ventana));
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    const QString other = QString::fromLatin1(c.ventana) == QLatin1String("fseg") ? QStringLiteral("finicio")
                                                                                 : QStringLiteral("fseg");
    EXPECT_EQ(ui::findForm(other), nullptr);
}

// Names match whatever their case and outer blanks. Passwords match by their numeric value: "7",
// "07" and "007" all open the account stored with 7, and " 45" the one stored with 45.
INSTANTIATE_TEST_SUITE_P(
    LogIn, LogInSucceeds,
    ::testing::Values(
        Success{"name in lower case with blanks", "  admin ", "123", false, "ADMIN     ", 1, "finicio"},
        Success{"one digit", "uno", "7", false, "UNO       ", 2, "finicio"},
        Success{"one digit with zeros", "UNO", "007", false, "UNO       ", 2, "finicio"},
        Success{"one digit with one zero", "Uno", "07", false, "UNO       ", 2, "finicio"},
        Success{"two digits", "dos", "45", false, "DOS       ", 3, "finicio"},
        Success{"two digits with a zero", "dos", "045", false, "DOS       ", 3, "finicio"},
        Success{"password with blanks", "dos", " 45", false, "DOS       ", 3, "finicio"},
        Success{"level 3 reaches user management", "ana", "456", true, "ANA       ", 3, "fseg"},
        Success{"level 1 reaches user management", "admin", "123", true, "ADMIN     ", 1, "fseg"}),
    [](const ::testing::TestParamInfo<Success> &info) {
        // Test names can't hold blanks, so only letters and digits are kept: "one digit with
        // zeros" becomes "onedigitwithzeros". Names of new cases must still differ after that.
        std::string name;
        for (const char *p = info.param.name; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

// Each refusal: its message, the boxes as it leaves them, one failed attempt.
TEST_F(LogIn, RefusalsTellWhyAndCountOneAttempt)
{
    struct Case
    {
        const char *name;
        const char *usuario;
        const char *clave;
        // Number of the message's text: 240 for a name that isn't found, 239 for a password that
        // doesn't match, 245 for an inactive account.
        int message;
        const char *userBoxAfter;
        // Index in Text1 of the box that gets the focus: the user box when another name is needed,
        // the password box when only the password was refused.
        int focusBox;
    };
    // The password is checked before the state of the account: "pepe" with letters gets the
    // ordinary 239, and only with the right number 789 does 245 tell that the account is inactive.
    // The version marker is a row of the same users table, yet its name never logs in.
    const Case cases[] = {
        {"unknown user, number", "nadie", "123", 240, "nadie", 0},
        {"unknown user, letters", "nadie", "abc", 240, "nadie", 0},
        {"blank user", "", "123", 240, "", 0},
        {"wrong number", "admin", "124", 239, "admin", 1},
        {"letters", "admin", "abc", 239, "admin", 1},
        {"letter and digits", "admin", "12a", 239, "admin", 1},
        {"empty password", "admin", "", 239, "admin", 1},
        {"minus sign", "admin", "-12", 239, "admin", 1},
        {"another user's password", "ana", "123", 239, "ana", 1},
        {"inactive, right number", "pepe", "789", 245, "", 0},
        {"inactive, letters", "pepe", "abc", 239, "pepe", 1},
        {"nothing stored", "nulo", "1", 239, "nulo", 1},
        {"version marker", "zul001", "200", 239, "zul001", 1},
        {"version marker, its digits", "ZUL001", "120", 239, "ZUL001", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one window, and a third failure would end the program, so the count
        // starts again at zero for each.
        w->intentosFallidos = 0;
        ui::DialogScript script;
        script.answer(ui::Answer::Ok);
        intenta(QString::fromLatin1(c.usuario), QString::fromLatin1(c.clave));
        EXPECT_EQ(script.messageTexts(), QStringList{res(c.message)});
        ASSERT_EQ(script.shown().size(), 1);
        EXPECT_EQ(script.shown()[0].buttons, ui::Buttons::Ok);
        EXPECT_EQ(script.shown()[0].title, QString());
        EXPECT_EQ(w->Text1[0]->text(), QString::fromLatin1(c.userBoxAfter));
        EXPECT_EQ(w->Text1[1]->text(), QString());
        EXPECT_EQ(w->focusWidget(), w->Text1[c.focusBox]);
        EXPECT_EQ(w->intentosFallidos, 1);
        EXPECT_FALSE(ended());
        EXPECT_TRUE(Module1::usuarioActual.isEmpty());
        // The users table stays open after a refusal, because the next attempt needs it.
        EXPECT_TRUE(Module1::tablaUsuarios);
    }
}

TEST_F(LogIn, TheThirdFailureEndsTheProgramHavingWrittenNothing)
{
    Module1::baseDatos->execute(QStringLiteral("select 1"));
    // The file's bytes before the attempts; they are compared at the end, once the program has
    // closed the database.
    const QByteArray file = readFile(base());
    ui::DialogScript script;
    script.answer(ui::Answer::Ok).answer(ui::Answer::Ok).answer(ui::Answer::Ok);
    // Three different refusals in a row: wrong password, unknown user, inactive account. They
    // share one count, whichever user was typed.
    intenta(QStringLiteral("admin"), QStringLiteral("1"));
    intenta(QStringLiteral("nadie"), QStringLiteral("1"));
    EXPECT_FALSE(ended());
    EXPECT_EQ(w->intentosFallidos, 2);
    intenta(QStringLiteral("pepe"), QStringLiteral("789"));

    EXPECT_EQ(script.messageTexts(), (QStringList{res(239), res(240), res(245)}));
    // Exit code 0: running out of attempts is an ordinary end, unlike the code 1 of a database
    // failure.
    EXPECT_EQ(ends, QList<int>{0});
    EXPECT_FALSE(Module1::tablaUsuarios);
    EXPECT_FALSE(Module1::baseDatos);
    EXPECT_EQ(ui::findForm(QStringLiteral("flogo")), nullptr);
    EXPECT_TRUE(Module1::usuarioActual.isEmpty());
    EXPECT_EQ(ui::findForm(QStringLiteral("finicio")), nullptr);
    EXPECT_EQ(readFile(base()), file);
}

TEST_F(LogIn, TwoFailuresThenASuccessOpenTheChosenWindow)
{
    ui::DialogScript script;
    // Two answers only: the third attempt succeeds and must show no message.
    script.answer(ui::Answer::Ok).answer(ui::Answer::Ok);
    intenta(QStringLiteral("admin"), QStringLiteral("999"));
    intenta(QStringLiteral("ana"), QStringLiteral("x"));
    intenta(QStringLiteral("ana"), QStringLiteral("456"));
    EXPECT_EQ(script.messageTexts().size(), 2);
    EXPECT_TRUE(ends.isEmpty());
    EXPECT_EQ(Module1::usuarioActual, QStringLiteral("ANA       "));
    EXPECT_EQ(Module1::nivelUsuario, 3);
    ASSERT_NE(ui::findForm(QStringLiteral("finicio")), nullptr);
}

TEST_F(LogIn, EscInEitherBoxEndsTheProgram)
{
    for (int box = 0; box < 2; ++box) {
        SCOPED_TRACE(box);
        if (box == 1) {
            // The first round ended the program, so the second box needs a new start on the same
            // database, with the list of ends emptied so that it again holds a single 0.
            unloadProgram();
            ends.clear();
            w = arranca();
            ASSERT_TRUE(w);
            w->show();
        }
        w->Text1[box]->setFocus();
        // Text is typed first, so that Esc is tried on a box with something in it and must end the
        // program all the same.
        QTest::keyClicks(w->Text1[box], QStringLiteral("12"));
        QTest::keyClick(w->Text1[box], Qt::Key_Escape);
        EXPECT_EQ(ends, QList<int>{0});
        EXPECT_FALSE(Module1::baseDatos);
        EXPECT_FALSE(Module1::tablaUsuarios);
        EXPECT_EQ(ui::findForm(QStringLiteral("flogo")), nullptr);
    }
}

TEST_F(LogIn, CancelAndClosingTheWindowEndTheProgram)
{
    w->Command1[1]->click();
    EXPECT_EQ(ends, QList<int>{0});
    EXPECT_FALSE(Module1::baseDatos);

    unloadProgram();
    ends.clear();
    w = arranca();
    ASSERT_TRUE(w);
    w->show();
    // The window has no close button, but a close can still reach it by other ways, and it must
    // end the program just as the cancel button does.
    w->close();
    EXPECT_EQ(ends, QList<int>{0});
    EXPECT_FALSE(Module1::baseDatos);
}

TEST_F(LogIn, AMinimisedWindowIsRestored)
{
    // The main window exists before the log-in here, so the log-in has to bring back a window
    // already made.
    fake::finicio *main = ui::form<fake::finicio>();
    main->show();
    main->minimize();
    ASSERT_TRUE(main->isMinimized());
    intenta(QStringLiteral("admin"), QStringLiteral("123"));
    // Both checks are needed: Qt also calls a minimised window visible.
    EXPECT_FALSE(main->isMinimized());
    EXPECT_TRUE(main->isVisible());
}

// Until a window of that name exists the program cannot go on after the
// log-in: it ends, with the database closed, rather than run without a window.
TEST_F(LogIn, WithoutTheChosenWindowTheProgramEnds)
{
    ui::registerFormMaker(QStringLiteral("finicio"), [] { return nullptr; });
    intenta(QStringLiteral("admin"), QStringLiteral("123"));
    // The user is already set, so the log-in itself was accepted and the end comes from the step
    // after it.
    EXPECT_EQ(Module1::usuarioActual, QStringLiteral("ADMIN     "));
    EXPECT_EQ(ends, QList<int>{0});
    EXPECT_FALSE(Module1::baseDatos);
}

TEST_F(LogIn, ADatabaseFailureWhileCheckingEndsTheProgram)
{
    // The table is dropped through a second connection while the window waits, so the start has
    // already succeeded and the failure comes up in the check of the password.
    abreBase()->dropTable(QStringLiteral("usuarios_1"));
    ui::DialogScript script;
    script.answer(ui::Answer::Ok);
    intenta(QStringLiteral("admin"), QStringLiteral("123"));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].icon, ui::Icon::Critical);
    // Exit code 1 marks an end caused by an error; cancelling or using up the attempts gives 0.
    EXPECT_EQ(ends, QList<int>{1});
    EXPECT_FALSE(Module1::baseDatos);
    EXPECT_TRUE(Module1::usuarioActual.isEmpty());
}

} // namespace
