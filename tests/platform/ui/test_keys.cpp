// Keys of a window (Enter, Esc, F1) and the field check when the focus leaves
// a control, driven on the test window with QTest.
#include "testwindow.h"
#include "ui_test.h"

#include <QSignalSpy>

#include <functional>
#include <memory>
#include <stdexcept>

// Drives the test window with made-up keys and clicks, then checks where the focus stands, what
// testLog() holds and which messages script() showed. SetUp gives each test a shown, active window
// and an empty log. A test puts the focus somewhere by focus(), queues the answer to a message it
// expects, and only then makes the move, because the message opens inside the move. The window's
// handlers and the tests write to the same log, so a test that repeats a move in a loop clears
// what it compares at each turn.
class KeysTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        w = ui::form<ftest>();
        w->show();
        // QApplication::focusWidget() is null while no window of the application is active, and
        // key() would have nowhere to send its keys. A fatal failure in SetUp also keeps the test
        // body from running.
        ASSERT_TRUE(activate(w));
        settle();
        // Last, after settle(), so that what the window logs while it opens and takes its first
        // focus does not count in a test.
        testLog().clear();
    }

    // Puts the focus in a control as the program does.
    void focus(QWidget *control)
    {
        // A focus set by call runs no check of the control left, so a test can go from an empty
        // Text1(0) to another control without a message.
        control->setFocus();
        settle();
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The target is read at each call, so keys sent in a row follow the focus: the second
        // Enter goes to the control the first one reached. Some widget must have the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
    }
    QWidget *focused() const { return QApplication::focusWidget(); }
    // Empty when nothing has the focus, so that a comparison fails with a readable value instead
    // of following a null pointer.
    QString focusedName() const { return focused() ? focused()->objectName() : QString(); }

    ftest *w = nullptr;
};

// ---- Enter

TEST_F(KeysTest, EnterMovesToTheNextFieldInTabOrder)
{
    // Left empty, the name would fail its check at the first Enter and the walk would end there.
    w->Text1[0]->setText(QStringLiteral("PEREZ"));
    focus(w->Text1[0]);
    const QStringList order = {QStringLiteral("MaskEdBox1(0)"), QStringLiteral("Text1(1)"),
                               QStringLiteral("Text1(2)"),      QStringLiteral("Text1(3)"),
                               QStringLiteral("Text1(4)"),      QStringLiteral("Combo1(0)"),
                               QStringLiteral("DBGrid1")};
    for (const QString &next : order) {
        key(Qt::Key_Return);
        EXPECT_EQ(focusedName(), next);
    }
    EXPECT_TRUE(script().shown().isEmpty());
    // The seventh Enter takes the focus from Combo1(0) to the grid and is used up by that: the
    // grid, which keeps Enter once it has the focus, must not act on the same press.
    EXPECT_FALSE(testLog().contains(QStringLiteral("grid enter")));
}

TEST_F(KeysTest, KeypadEnterMovesToo)
{
    w->Text1[0]->setText(QStringLiteral("PEREZ"));
    focus(w->Text1[0]);
    // Qt gives the keypad's Enter a key code of its own, so handling Key_Return alone would miss
    // it.
    key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(focusedName(), QStringLiteral("MaskEdBox1(0)"));
}

TEST_F(KeysTest, GridThatKeepsEnterGetsIt)
{
    focus(w->DBGrid1);
    key(Qt::Key_Return);
    EXPECT_EQ(focused(), w->DBGrid1);
    // Exactly one: the window hands the press on once and does not also move the focus with it.
    EXPECT_EQ(w->DBGrid1->enterKeys, 1);
}

TEST_F(KeysTest, ControlNamedToKeepEnterGetsIt)
{
    w->setKeepsEnter(w->Text1[2]);
    // Staying put would not prove that the box got the key; returnPressed comes from the line edit
    // itself. The spy has to exist before the press.
    QSignalSpy returns(w->Text1[2], &QLineEdit::returnPressed);
    focus(w->Text1[2]);
    key(Qt::Key_Return);
    EXPECT_EQ(focused(), w->Text1[2]);
    EXPECT_EQ(returns.count(), 1);
}

TEST_F(KeysTest, EnterOnAFocusedButtonPressesIt)
{
    w->Text1[0]->setText(QStringLiteral("PEREZ"));
    focus(w->command1[0]);
    key(Qt::Key_Return);
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("aceptar")}));
    EXPECT_EQ(focused(), w->command1[0]);
}

TEST_F(KeysTest, WindowWithoutEnterAsTabLeavesEnterToTheControl)
{
    w->setEnterMovesFocus(false);
    // With a valid name, a focus that stays can't be put down to a failed check, only to Enter no
    // longer moving it.
    w->Text1[0]->setText(QStringLiteral("PEREZ"));
    focus(w->Text1[0]);
    key(Qt::Key_Return);
    EXPECT_EQ(focused(), w->Text1[0]);
}

TEST_F(KeysTest, FlexibleGridDoesNotKeepEnter)
{
    focus(w->MSFlexGrid1);
    key(Qt::Key_Return);
    // Unlike DBGrid1, this grid lets Enter go on to the next control. That is a button, and the
    // empty log shows that arriving on it does not press it.
    EXPECT_EQ(focused(), w->command1[0]);
    EXPECT_TRUE(testLog().isEmpty());
}

// ---- Esc

TEST_F(KeysTest, EscPressesTheCancelButtonWithoutAnyCheck)
{
    focus(w->Text1[0]);   // empty: its check would fail
    key(Qt::Key_Escape);
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("cancelar")}));
    EXPECT_TRUE(script().shown().isEmpty());
}

TEST_F(KeysTest, EscButtonIsConfigurable)
{
    struct Case { const char *name; QAbstractButton *button; QStringList log; };
    w->Text1[0]->setText(QStringLiteral("PEREZ"));
    const Case cases[] = {
        {"another button", w->command1[0], {QStringLiteral("aceptar")}},
        {"none", nullptr, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testLog().clear();
        // With nullptr no button answers Esc, so that case expects an empty log.
        w->setCancelButton(c.button);
        focus(w->Text1[2]);
        key(Qt::Key_Escape);
        EXPECT_EQ(testLog(), c.log);
    }
}

TEST_F(KeysTest, EscDoesNothingWhileTheCancelButtonIsDisabledOrHidden)
{
    focus(w->Text1[2]);
    w->command1[1]->setEnabled(false);
    key(Qt::Key_Escape);
    // Enabled again before it is hidden, so that the second Esc meets a button that is hidden
    // only; otherwise the two states would not be tested apart.
    w->command1[1]->setEnabled(true);
    w->command1[1]->hide();
    key(Qt::Key_Escape);
    EXPECT_TRUE(testLog().isEmpty());
}

TEST_F(KeysTest, EscButtonThatCausesChecksRunsThePendingCheck)
{
    // This button causes checks, and the one that Esc presses by default does not. Esc gets no
    // exemption of its own: it is the button that decides.
    w->setCancelButton(w->command1[0]);
    focus(w->Text1[0]);
    script().answer(ui::Answer::Ok);
    key(Qt::Key_Escape);
    EXPECT_EQ(script().messageTexts(), QStringList({QStringLiteral("El nombre no puede quedar vacío.")}));
    EXPECT_TRUE(testLog().isEmpty());
    EXPECT_EQ(focused(), w->Text1[0]);
}

// ---- F1

TEST_F(KeysTest, F1RunsTheHookOfTheFocusedControlOnly)
{
    focus(w->Text1[2]);
    key(Qt::Key_F1);
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("F1 Text1(2)")}));
    w->Text1[0]->setText(QStringLiteral("PEREZ"));
    focus(w->Text1[0]);
    key(Qt::Key_F1);
    // The log is not cleared between the two presses: still one entry means that F1 on Text1(0)
    // added nothing.
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("F1 Text1(2)")}));
}

// ---- field checks

TEST_F(KeysTest, FailingCheckKeepsTheFocusAndStopsTheClick)
{
    focus(w->Text1[0]);
    script().answer(ui::Answer::Ok);
    QTest::mouseClick(w->command1[0], Qt::LeftButton);
    settle();
    EXPECT_EQ(focused(), w->Text1[0]);
    EXPECT_TRUE(testLog().isEmpty());   // "Aceptar" did not act
    EXPECT_EQ(script().messageTexts(), QStringList({QStringLiteral("El nombre no puede quedar vacío.")}));
    // A press that reached the button without its release would leave it down.
    EXPECT_FALSE(w->command1[0]->isDown());
}

TEST_F(KeysTest, FailingCheckStopsAClickOnAnotherControl)
{
    focus(w->Text1[0]);
    script().answer(ui::Answer::Ok);
    QTest::mouseClick(w->Combo1[0], Qt::LeftButton);
    EXPECT_EQ(focused(), w->Text1[0]);
    // One message for the whole click, though it is made of a press and a release.
    EXPECT_EQ(script().messageTexts().size(), 1);
}

TEST_F(KeysTest, FailingCheckStopsTabAndEnter)
{
    // Backtab goes backwards, so the check is held to in both directions.
    for (int k : {int(Qt::Key_Tab), int(Qt::Key_Return), int(Qt::Key_Backtab)}) {
        SCOPED_TRACE(k);
        script().clearShown();
        focus(w->Text1[0]);
        script().answer(ui::Answer::Ok);
        key(k);
        EXPECT_EQ(focused(), w->Text1[0]);
        EXPECT_EQ(script().messageTexts(), QStringList({QStringLiteral("El nombre no puede quedar vacío.")}));
    }
}

TEST_F(KeysTest, CheckThatFailsWithAnErrorStopsTheMoveAndTheWindowChecksAgain)
{
    struct Way { const char *name; std::function<void()> move; bool pressesAceptar; };
    const Way ways[] = {
        {"button pressed by the program", [this] { w->command1[0]->click(); }, true},
        {"mouse click on the button", [this] { QTest::mouseClick(w->command1[0], Qt::LeftButton); }, true},
        {"Tab", [this] { key(Qt::Key_Tab); }, false},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        testLog().clear();
        script().clearShown();
        // New at each turn, and alive through both moves, so that the count of one at the end of
        // the turn covers the failing move and the passing one.
        UntrappedRecorder untrapped;
        // Shared with the check, which the window keeps after this loop.
        auto fails = std::make_shared<bool>(true);
        // The lambda holds a copy of the shared pointer, so changing *fails later changes the
        // check already set, with no second setCheck().
        w->setCheck(w->Text1[2], [fails] {
            if (*fails)
                throw std::runtime_error("no se pudo leer el código");
            return true;
        });
        focus(w->Text1[2]);
        way.move();
        settle();
        // The error goes to the recorder and not to a message of script(), whose list at the end
        // of the turn holds only the name's message. For the move, an exception counts as a
        // refusal.
        EXPECT_EQ(untrapped.texts, QStringList({QStringLiteral("no se pudo leer el código")}));
        EXPECT_TRUE(testLog().isEmpty());   // "Aceptar" did not act
        EXPECT_EQ(focused(), w->Text1[2]);

        // Once it passes, the same move goes through.
        *fails = false;
        way.move();
        settle();
        // The two clicks leave a trace in the log. Tab presses nothing, so only the focus can show
        // that it went through.
        if (way.pressesAceptar)
            EXPECT_EQ(testLog(), QStringList({QStringLiteral("aceptar")}));
        else
            EXPECT_NE(focused(), w->Text1[2]);

        // And the window still checks what the program puts the focus in.
        w->Text1[0]->clear();
        focus(w->Text1[0]);
        script().answer(ui::Answer::Ok);
        key(Qt::Key_Tab);
        EXPECT_EQ(focused(), w->Text1[0]);
        EXPECT_EQ(script().messageTexts(), QStringList({QStringLiteral("El nombre no puede quedar vacío.")}));
        EXPECT_EQ(untrapped.texts.size(), 1);
        w->Text1[0]->setText(QStringLiteral("PEREZ"));
    }
}

TEST_F(KeysTest, PassingCheckLetsTheClickAct)
{
    w->Text1[0]->setText(QStringLiteral("PEREZ"));
    focus(w->Text1[0]);
    QTest::mouseClick(w->command1[0], Qt::LeftButton);
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("aceptar")}));
    EXPECT_EQ(focused(), w->command1[0]);
}

TEST_F(KeysTest, CancelButtonBypassesTheCheckAndTheCheckWaitsForTheNextControl)
{
    focus(w->Text1[0]);
    QTest::mouseClick(w->command1[1], Qt::LeftButton);
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("cancelar")}));
    EXPECT_TRUE(script().shown().isEmpty());

    // The name box was left unchecked: going on to a control that causes
    // checks runs its check now.
    script().answer(ui::Answer::Ok);
    QTest::mouseClick(w->command1[0], Qt::LeftButton);
    // Still the entry of the first click: the refused one added none.
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("cancelar")}));
    EXPECT_EQ(focused(), w->Text1[0]);
    EXPECT_EQ(script().messageTexts().size(), 1);
}

TEST_F(KeysTest, MnemonicOfAButtonRunsTheCheckFirst)
{
    focus(w->Text1[0]);
    script().answer(ui::Answer::Ok);
    key(Qt::Key_A, Qt::AltModifier);   // "&Aceptar"
    // A mnemonic presses the button after a short delay: its check's
    // message, however long the delay took on this machine.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !script().messageTexts().isEmpty(); }, 60000));
    EXPECT_TRUE(testLog().isEmpty());
    EXPECT_EQ(focused(), w->Text1[0]);
    EXPECT_EQ(script().messageTexts().size(), 1);

    // The failed check left the focus in the name box, so the second mnemonic starts from the same
    // control, now with a check that passes.
    w->Text1[0]->setText(QStringLiteral("PEREZ"));
    key(Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return !testLog().isEmpty(); }, 60000));
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("aceptar")}));
    EXPECT_EQ(script().messageTexts().size(), 1);
}

TEST_F(KeysTest, ButtonPressedByTheProgramRunsThePendingCheck)
{
    focus(w->Text1[0]);
    script().answer(ui::Answer::Ok);
    // click() brings no mouse or key event, so the check has to run from the button's press
    // itself.
    w->command1[0]->click();
    EXPECT_TRUE(testLog().isEmpty());
    EXPECT_EQ(script().messageTexts().size(), 1);
    w->command1[1]->click();
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("cancelar")}));
}

TEST_F(KeysTest, DateBoxCheckRefusesAPartlyTypedDate)
{
    w->Text1[0]->setText(QStringLiteral("PEREZ"));
    focus(w->MaskEdBox1[0]);
    w->MaskEdBox1[0]->setCursorPosition(0);
    QTest::keyClicks(w->MaskEdBox1[0], QStringLiteral("0503"));
    // Four digits fill day and month and pass over the separators; the four places of the year
    // stay open, which makes the date partly typed.
    EXPECT_EQ(w->MaskEdBox1[0]->maskedText(), QStringLiteral("05/03/____"));
    script().answer(ui::Answer::Ok);
    key(Qt::Key_Return);
    EXPECT_EQ(focused(), w->MaskEdBox1[0]);
    EXPECT_EQ(script().messageTexts(), QStringList({QStringLiteral("Error al introducir la fecha")}));

    // Typing goes on where it stopped, since the refused Enter moved nothing: 05/03/ becomes
    // 05/03/2024, read day first as 5 March.
    QTest::keyClicks(w->MaskEdBox1[0], QStringLiteral("2024"));
    key(Qt::Key_Return);
    EXPECT_EQ(focusedName(), QStringLiteral("Text1(1)"));
    EXPECT_EQ(w->MaskEdBox1[0]->date(), QDate(2024, 3, 5));
    EXPECT_EQ(script().messageTexts().size(), 1);
}

TEST_F(KeysTest, CheckThatSendsTheFocusElsewhereIsObeyed)
{
    // 123 against 124: the confirmation does not match. Its check empties both boxes and sends the
    // focus to Text1(3), and the window must not pull it back to Text1(4), the control that
    // failed.
    w->Text1[3]->setText(QStringLiteral("123"));
    w->Text1[4]->setText(QStringLiteral("124"));
    focus(w->Text1[4]);
    script().answer(ui::Answer::Ok);
    QTest::mouseClick(w->command1[0], Qt::LeftButton);
    EXPECT_EQ(focused(), w->Text1[3]);   // the password box, as the check decided
    EXPECT_TRUE(w->Text1[3]->text().isEmpty());
    EXPECT_TRUE(w->Text1[4]->text().isEmpty());
    EXPECT_TRUE(testLog().isEmpty());
    EXPECT_EQ(script().messageTexts(),
              QStringList({QStringLiteral("La contraseña no coincide con la confirmación.")}));
}

TEST_F(KeysTest, FocusMovedByTheProgramRunsNoCheck)
{
    focus(w->Text1[0]);
    w->Text1[2]->setFocus();
    settle();
    EXPECT_EQ(focused(), w->Text1[2]);
    // The check that is due belongs to the control the focus is in now, Text1(2), and it passes.
    // The button therefore acts although the name, left by the program, is empty.
    QTest::mouseClick(w->command1[0], Qt::LeftButton);
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("aceptar")}));
    EXPECT_TRUE(script().shown().isEmpty());
}

TEST_F(KeysTest, ClickInsideTheControlBeingCheckedRunsNoCheck)
{
    focus(w->Text1[0]);
    QTest::mouseClick(w->Text1[0], Qt::LeftButton);
    EXPECT_EQ(focused(), w->Text1[0]);
    EXPECT_TRUE(script().shown().isEmpty());
}

TEST_F(KeysTest, ClickThroughTheWindowSystemOnAWindowThatIsNotActive)
{
    focus(w->Text1[2]);
    QApplication::setActiveWindow(nullptr);
    settle();
    w->Text1[0]->setFocus();   // no focus event reaches a window that is not active
    script().answer(ui::Answer::Ok);
    // The click below goes to the QWindow, from which Qt finds the button by position, so the
    // button's centre is needed in the window's coordinates.
    const QPoint at = w->command1[0]->mapTo(w, w->command1[0]->rect().center());
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, at);
    settle();
    EXPECT_TRUE(testLog().isEmpty());
    // Asked of the window, since QApplication::focusWidget() depends on which window is active.
    EXPECT_EQ(w->focusWidget(), w->Text1[0]);
    EXPECT_EQ(script().messageTexts().size(), 1);
}

TEST_F(KeysTest, FailingCheckStopsADoubleClick)
{
    focus(w->Text1[0]);
    script().answer(ui::Answer::Ok);
    // Cell (3, 3) is away from the current row, 1, so a click that got through would show in
    // row().
    const QPoint at = w->MSFlexGrid1->cellRect(3, 3).center();
    QTest::mouseClick(w->MSFlexGrid1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w->MSFlexGrid1->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(testLog().isEmpty());
    EXPECT_EQ(focused(), w->Text1[0]);
    EXPECT_EQ(w->MSFlexGrid1->row(), 1);
    // One answer is queued and one message expected for the pair: the double click after the
    // refused click must not ask again.
    EXPECT_EQ(script().messageTexts().size(), 1);
}

namespace {

// Logs each focus-in that reaches the control it watches, as a window's own
// focus-in work would see it.
class FocusInLog : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            testLog() << QStringLiteral("focus-in ") + watched->objectName();
        // False lets the event go on to the control, so watching does not change what is tested.
        return false;
    }
};

} // namespace

TEST_F(KeysTest, TheCheckOfTheControlLeftRunsBeforeTheNextControlHearsOfTheFocus)
{
    struct Way { const char *name; std::function<void()> move; };
    const Way ways[] = {
        {"Tab", [this] { key(Qt::Key_Tab); }},
        {"Enter", [this] { key(Qt::Key_Return); }},
        {"a click", [this] { QTest::mouseClick(w->MaskEdBox1[0], Qt::LeftButton); }},
        {"a click through the window system", [this] {
             const QPoint at = w->MaskEdBox1[0]->mapTo(w, w->MaskEdBox1[0]->rect().center());
             QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, at);
         }},
        {"a double click through the window system", [this] {
             const QPoint at = w->MaskEdBox1[0]->mapTo(w, w->MaskEdBox1[0]->rect().center());
             QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, at);
         }},
    };
    FocusInLog focusIns;
    w->MaskEdBox1[0]->installEventFilter(&focusIns);
    auto passes = std::make_shared<bool>(true);
    // Takes the place of the name's own check: it logs and shows no message, so the failing turns
    // need no queued answer.
    w->setCheck(w->Text1[0], [passes] {
        testLog() << QStringLiteral("check Text1(0)");
        return *passes;
    });
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        for (bool pasa : {true, false}) {
            SCOPED_TRACE(pasa ? "passes" : "fails");
            *passes = pasa;
            focus(w->Text1[0]);
            // After focus(), because going back to Text1(0) may itself write to the log; only what
            // the move causes is compared.
            testLog().clear();
            way.move();
            settle();
            if (pasa) {
                // The order in the list is the point: the check first, then the focus-in. Each
                // appears once, for the double click too.
                EXPECT_EQ(testLog(), QStringList({QStringLiteral("check Text1(0)"),
                                                  QStringLiteral("focus-in MaskEdBox1(0)")}));
                EXPECT_EQ(focused(), w->MaskEdBox1[0]);
            } else {
                // The control the focus was going to never hears of it.
                EXPECT_EQ(testLog(), QStringList({QStringLiteral("check Text1(0)")}));
                EXPECT_EQ(focused(), w->Text1[0]);
            }
        }
    }
    w->MaskEdBox1[0]->removeEventFilter(&focusIns);
}
