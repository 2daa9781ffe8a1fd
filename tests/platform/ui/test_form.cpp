// The window base: one instance per name, load/activate/unload, counting in
// ventanasAbiertas, the caption, showing, minimising and restoring.
#include "testwindow.h"
#include "ui_test.h"

#include "platform/ui/long_work.h"
#include "platform/ui/program_context.h"
#include "support/one_batch.h"
#include "support/param_name.h"
#include "support/window_manager.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <stdexcept>
#include <utility>

class FormTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        testLog().clear();
    }
    static int count(const QString &line) { return int(testLog().count(line)); }
};

TEST_F(FormTest, OneInstancePerWindowNameUntilItIsUnloaded)
{
    ftest *a = ui::form<ftest>();
    EXPECT_EQ(ui::form<ftest>(), a);
    EXPECT_EQ(ui::loadedForm<ftest>(), a);
    EXPECT_EQ(ui::findForm(QStringLiteral("ftest")), a);
    EXPECT_EQ(a->objectName(), QStringLiteral("ftest"));
    EXPECT_EQ(count(QStringLiteral("load ftest")), 1);
    EXPECT_FALSE(a->isVisible());   // referenced, not shown

    a->unload();
    EXPECT_EQ(ui::loadedForm<ftest>(), nullptr);
    EXPECT_EQ(ui::findForm(QStringLiteral("ftest")), nullptr);
    ftest *b = ui::form<ftest>();
    EXPECT_NE(b, nullptr);
    EXPECT_TRUE(b->isLoaded());
    EXPECT_EQ(count(QStringLiteral("load ftest")), 2);   // a fresh instance, loaded again
}

TEST_F(FormTest, WindowOpenedByNameOnlyWhenTheProgramHasIt)
{
    EXPECT_FALSE(ui::isFormKnown(QStringLiteral("fnadie")));
    EXPECT_EQ(ui::formByName(QStringLiteral("fnadie")), nullptr);

    ui::registerFormMaker(QStringLiteral("ftest"), [] { return ui::form<ftest>(); });
    ui::Form *f = ui::formByName(QStringLiteral("ftest"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f, ui::loadedForm<ftest>());
    EXPECT_EQ(ui::formByName(QStringLiteral("ftest")), f);   // the loaded one again
    EXPECT_EQ(count(QStringLiteral("load ftest")), 1);
    f->unload();
}

TEST_F(FormTest, ShowingLoadsThenActivates)
{
    auto *f = new ftest;
    f->show();
    EXPECT_TRUE(f->isLoaded());
    EXPECT_EQ(ui::loadedForm<ftest>(), f);
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("load ftest"), QStringLiteral("activate ftest")}));
    EXPECT_EQ(ui::currentForm(), f);
}

TEST_F(FormTest, SecondInstanceOfALoadedWindowIsNotLoaded)
{
    ftest *a = ui::form<ftest>();
    auto *b = new ftest;
    b->load();
    EXPECT_FALSE(b->isLoaded());
    EXPECT_EQ(ui::loadedForm<ftest>(), a);
    EXPECT_EQ(Module1::ventanasAbiertas, 1);
    delete b;
    EXPECT_EQ(Module1::ventanasAbiertas, 1);
}

TEST_F(FormTest, CountedWindowCountsOnceWhicheverWayItEnds)
{
    struct Way { const char *name; std::function<void(ftest *)> end; };
    const Way ways[] = {
        {"unload", [](ftest *f) { f->unload(); }},
        {"unload twice", [](ftest *f) { f->unload(); f->unload(); }},
        {"title-bar close", [](ftest *f) { f->close(); }},
        {"closed twice", [](ftest *f) { f->close(); f->close(); }},
        {"close then unload", [](ftest *f) { f->close(); f->unload(); }},
        {"destroyed without unload", [](ftest *f) { delete f; }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        Module1::ventanasAbiertas = 0;
        ftest *f = ui::form<ftest>();
        f->show();
        EXPECT_EQ(Module1::ventanasAbiertas, 1);
        way.end(f);
        EXPECT_EQ(Module1::ventanasAbiertas, 0);
        EXPECT_EQ(ui::loadedForm<ftest>(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Module1::ventanasAbiertas, 0);
    }
}

TEST_F(FormTest, UncountedWindowDoesNotCount)
{
    Module1::ventanasAbiertas = 2;
    fdialogo *d = ui::form<fdialogo>();
    EXPECT_EQ(Module1::ventanasAbiertas, 2);
    d->unload();
    EXPECT_EQ(Module1::ventanasAbiertas, 2);
}

TEST_F(FormTest, TwoCountedWindowsOpen)
{
    ui::form<ftest>()->show();
    ui::form<fotra>()->show();
    EXPECT_EQ(Module1::ventanasAbiertas, 2);
    ui::loadedForm<fotra>()->unload();
    EXPECT_EQ(Module1::ventanasAbiertas, 1);
}

TEST_F(FormTest, TitleBarCloseUnloads)
{
    ftest *f = ui::form<ftest>();
    f->show();
    f->close();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(count(QStringLiteral("unload ftest")), 1);
    EXPECT_EQ(ui::loadedForm<ftest>(), nullptr);
}

TEST_F(FormTest, CaptionIsTitleAndBranchName)
{
    struct Case { QString datosFilial; QString caption; };
    const Case cases[] = {
        {QStringLiteral("007Sucursal Centro"), QStringLiteral("Prueba - Sucursal Centro")},
        {QStringLiteral("007   Sucursal Centro      "), QStringLiteral("Prueba - Sucursal Centro")},
        // Characters 4 to 43: the 40 characters after the code, nothing beyond.
        {QStringLiteral("012") + QStringLiteral("N").repeated(39) + QStringLiteral("ZXYZ"),
         QStringLiteral("Prueba - ") + QStringLiteral("N").repeated(39) + QStringLiteral("Z")},
        {QString(), QStringLiteral("Prueba - ")},
        {QStringLiteral("007"), QStringLiteral("Prueba - ")},
    };
    for (const Case &c : cases) {
        Module1::datosFilial = c.datosFilial;
        ftest *f = ui::form<ftest>();
        EXPECT_EQ(f->windowTitle(), c.caption) << c.datosFilial.toStdString();
        f->unload();
    }
}

// The layer knows nothing of the program: the counter and the branch name are
// those of the context the program gave it, and with none it counts nothing.
TEST_F(FormTest, CountsAndCaptionsThroughTheProgramContext)
{
    struct Restore {
        ~Restore() { Module1::conectaInterfaz(); }
    } restore;
    int open = 0;
    ui::setProgramContext({&open, [] { return QStringLiteral("Otra"); }, {}});
    ftest *f = ui::form<ftest>();
    f->show();
    EXPECT_EQ(open, 1);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Prueba - Otra"));
    f->unload();
    EXPECT_EQ(open, 0);

    ui::setProgramContext({});
    f = ui::form<ftest>();
    f->show();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Prueba - "));
    f->unload();
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
}

TEST_F(FormTest, MinimiseAndRestore)
{
    ftest *f = ui::form<ftest>();
    f->show();
    f->minimize();
    EXPECT_TRUE(f->isMinimized());
    f->restore();
    EXPECT_FALSE(f->isMinimized());
    EXPECT_TRUE(f->isVisible());
    f->restore();   // not minimised: nothing changes
    EXPECT_FALSE(f->isMinimized());
}

TEST_F(FormTest, ShowingAnOpenWindowAgainKeepsItsState)
{
    ftest *f = ui::form<ftest>();
    f->show();
    f->Text1[0]->setText(QStringLiteral("PEREZ"));
    f->minimize();
    ui::form<ftest>()->show();
    ui::form<ftest>()->restore();
    EXPECT_EQ(f->Text1[0]->text(), QStringLiteral("PEREZ"));
    EXPECT_FALSE(f->isMinimized());
    EXPECT_EQ(count(QStringLiteral("load ftest")), 1);
}

// ---- activation

TEST_F(FormTest, ShowingTheCurrentWindowAgainRaisesNoActivate)
{
    ftest *f = ui::form<ftest>();
    f->show();
    f->show();
    settle();
    EXPECT_EQ(count(QStringLiteral("activate ftest")), 1);
}

TEST_F(FormTest, ModalDialogClosingOverAWindowActivatesIt)
{
    ftest *f = ui::form<ftest>();
    f->Text1[0]->setText(QStringLiteral("PEREZ"));
    f->show();
    ASSERT_TRUE(activate(f));
    testLog().clear();
    script().modal(QStringLiteral("fdialogo"), [](ui::Form &d) {
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    });
    QTest::mouseClick(f->command1[2], Qt::LeftButton);
    settle();
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("load fdialogo"), QStringLiteral("activate fdialogo"),
                                      QStringLiteral("dialogo aceptar"), QStringLiteral("unload fdialogo"),
                                      QStringLiteral("activate ftest"), QStringLiteral("dialogo cerrado")}));
    EXPECT_EQ(ui::currentForm(), f);
}

TEST_F(FormTest, MessageBoxClosingRaisesNoActivate)
{
    ftest *f = ui::form<ftest>();
    f->show();
    ASSERT_TRUE(activate(f));
    settle();
    testLog().clear();

    script().answer(ui::Answer::Ok);
    ui::msgBox(QStringLiteral("Alta realizada."));

    // A real box: another top-level window takes the activation and gives it back.
    auto *box = new QWidget;
    box->setWindowTitle(QStringLiteral("caja"));
    box->show();
    ASSERT_TRUE(activate(box));
    delete box;
    ASSERT_TRUE(activate(f));
    settle();
    EXPECT_EQ(count(QStringLiteral("activate ftest")), 0);
    EXPECT_EQ(ui::currentForm(), f);
}

TEST_F(FormTest, ComingBackFromAnotherApplicationRaisesNoActivate)
{
    ftest *f = ui::form<ftest>();
    f->show();
    ASSERT_TRUE(activate(f));
    settle();
    testLog().clear();

    // Another application's window: to Qt, no window of ours is active.
    f->Text1[0]->setText(QStringLiteral("editado"));
    QApplication::setActiveWindow(nullptr);
    settle();
    ASSERT_TRUE(activate(f));
    settle();
    EXPECT_EQ(count(QStringLiteral("activate ftest")), 0);
    EXPECT_EQ(f->Text1[0]->text(), QStringLiteral("editado"));
}

TEST_F(FormTest, UnloadingTheCurrentWindowActivatesTheOneBeneath)
{
    ftest *f = ui::form<ftest>();
    f->show();
    fotra *o = ui::form<fotra>();
    o->show();
    EXPECT_EQ(ui::currentForm(), o);
    o->unload();
    EXPECT_EQ(ui::currentForm(), f);
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("load ftest"), QStringLiteral("activate ftest"),
                                      QStringLiteral("load fotra"), QStringLiteral("activate fotra"),
                                      QStringLiteral("unload fotra"), QStringLiteral("activate ftest")}));
}

TEST_F(FormTest, HidingTheCurrentWindowActivatesTheOneBeneathAndShowingItAgainActivatesIt)
{
    ftest *f = ui::form<ftest>();
    f->show();
    fotra *o = ui::form<fotra>();
    o->show();
    testLog().clear();
    o->hide();
    EXPECT_TRUE(o->isLoaded());
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("activate ftest")}));
    o->show();
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("activate ftest"), QStringLiteral("activate fotra")}));
}

TEST_F(FormTest, UnloadingAWindowThatIsNotCurrentActivatesNothing)
{
    fotra *o = ui::form<fotra>();
    o->show();
    ftest *f = ui::form<ftest>();
    f->show();
    testLog().clear();
    o->unload();
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("unload fotra")}));
    EXPECT_EQ(ui::currentForm(), f);
}

TEST_F(FormTest, UserSwitchingBetweenProgramWindowsActivatesEach)
{
    ftest *f = ui::form<ftest>();
    f->show();
    fotra *o = ui::form<fotra>();
    o->show();
    ASSERT_TRUE(activate(o));
    settle();
    testLog().clear();

    ASSERT_TRUE(activate(f));
    settle();
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("activate ftest")}));
    ASSERT_TRUE(activate(o));
    settle();
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("activate ftest"), QStringLiteral("activate fotra")}));
    EXPECT_EQ(ui::currentForm(), o);
}

TEST_F(FormTest, WindowShownAndAtOnceCoveredIsNotActivatedLate)
{
    ftest *f = ui::form<ftest>();
    f->show();
    ui::form<fotra>()->show();
    settle();   // Qt's activation of the first window arrives after the second was shown
    EXPECT_EQ(count(QStringLiteral("activate ftest")), 1);
    EXPECT_EQ(count(QStringLiteral("activate fotra")), 1);
}

namespace {

// A window holding typing not yet stored: before it closes it asks.
class Pregunta : public ui::Form
{
public:
    Pregunta()
    {
        setObjectName(QStringLiteral("fpregunta"));
        resize(240, 120);
    }

protected:
    void onActivate() override { testLog() << QStringLiteral("activate fpregunta"); }
    bool onQueryClose() override
    {
        testLog() << QStringLiteral("asked fpregunta");
        return ui::msgBox(QStringLiteral("¿Descarta lo escrito?"), ui::Buttons::YesNo) == ui::Answer::Yes;
    }
};

// What the program does in the batch of the user's press on another window.
enum class ProgramTurn { AsksNo, AsksYes, ShowsItsWindow, LongWork };

struct TurnCase
{
    const char *name;
    ProgramTurn turn;
    QStringList log;
    bool endsInTheUsersWindow;   // else in the window the program turned to
};

class FormTurn : public FormTest, public ::testing::WithParamInterface<TurnCase>
{
};

} // namespace

// The user presses on another window and, in the same batch, the program
// itself turns to the window it was in: it asks that window whether it may
// close (the program's end clicked), or brings it forward. The other
// window's activation work, still waiting, never runs, and the window asked
// does none either: being asked is not the user's return to it, and the
// question changes nothing but what its answer says. Long work begun in the
// window it was in settles no window: the user's turn to the other one
// stands, its activation work held over to the work's end.
TEST_P(FormTurn, TheActivationWaitingMeanwhileDoesNothing)
{
    const TurnCase &c = GetParam();
    auto *asks = new Pregunta;
    asks->show();
    fotra *other = ui::form<fotra>();
    other->show();
    ASSERT_TRUE(activate(asks));
    settle();
    ASSERT_EQ(ui::currentForm(), asks);
    testLog().clear();

    bool otherCurrentAtTheTurn = true;
    ASSERT_TRUE(one_batch::activateThen(other, [&] {
        otherCurrentAtTheTurn = ui::currentForm() == other;
        switch (c.turn) {
        case ProgramTurn::AsksNo:
        case ProgramTurn::AsksYes:
            script().answer(c.turn == ProgramTurn::AsksYes ? ui::Answer::Yes : ui::Answer::No);
            EXPECT_EQ(ui::queryCloseAll(), c.turn == ProgramTurn::AsksYes);
            break;
        case ProgramTurn::ShowsItsWindow:
            asks->show();
            break;
        case ProgramTurn::LongWork: {
            ui::LongWork work(asks);
            for (int i = 0; i < 3; ++i) {
                QTest::qSleep(ui::LongWork::kPaintEveryMs);
                work.keepPainting();
            }
            EXPECT_EQ(testLog(), QStringList()) << "the activation's work ran during the long work";
            break;
        }
        }
    }));
    EXPECT_FALSE(otherCurrentAtTheTurn) << "the activation's work was not waiting";
    settle();
    QTest::qWait(200);
    EXPECT_EQ(testLog(), c.log);
    ui::Form *ends = c.endsInTheUsersWindow ? static_cast<ui::Form *>(other) : asks;
    EXPECT_EQ(ui::currentForm(), ends);
    EXPECT_TRUE(ends->isActiveWindow());
}

INSTANTIATE_TEST_SUITE_P(
    Turns, FormTurn,
    ::testing::Values(TurnCase{"asks_no", ProgramTurn::AsksNo, {QStringLiteral("asked fpregunta")}, false},
                      TurnCase{"asks_yes", ProgramTurn::AsksYes, {QStringLiteral("asked fpregunta")}, false},
                      TurnCase{"shows_its_window", ProgramTurn::ShowsItsWindow, {}, false},
                      TurnCase{"long_work", ProgramTurn::LongWork, {QStringLiteral("activate fotra")}, true}),
    ParamName{});

namespace {

// What the long work that a window's button began does meanwhile, or its
// window right after it.
enum class Meanwhile {
    Nothing,
    Question,           // asks the user a question in a message box
    AsksTheOther,       // asks the other window whether it may close: "No"
    ShowsAWindow,       // shows a third window
    HidesItsWindow,
    Fails,              // ends with an error
    ItsWindowCloses,    // after the work, as the import's and the export's do
};

// A window whose "Iniciar" button begins long work; the line "trabajo" is
// its last step.
class Trabajo : public ui::Form
{
public:
    explicit Trabajo(std::function<void(Trabajo *)> meanwhile) : meanwhile_(std::move(meanwhile))
    {
        setObjectName(QStringLiteral("ftrabajo"));
        resize(240, 120);
        auto *layout = new QHBoxLayout(this);
        start = new QPushButton(QStringLiteral("&Iniciar"), this);
        layout->addWidget(start);
        onClick(start, [this] {
            {
                ui::LongWork work(this);
                const auto paint = [&work] {
                    for (int i = 0; i < 3; ++i) {
                        QTest::qSleep(ui::LongWork::kPaintEveryMs);
                        work.keepPainting();
                    }
                };
                paint();
                meanwhile_(this);
                paint();
                testLog() << QStringLiteral("trabajo");
            }
            if (closesAfterTheWork)
                unload();
        });
    }
    QPushButton *start = nullptr;
    bool closesAfterTheWork = false;

protected:
    void onActivate() override { testLog() << QStringLiteral("activate ftrabajo"); }

private:
    std::function<void(Trabajo *)> meanwhile_;
};

enum class Which { None, Worker, Before, Third };

struct WorkCase
{
    const char *name;
    Meanwhile meanwhile;
    QStringList log;    // from the click on
    Which ends;         // the current and active window in the end
    Which returnTo;     // the user's next turn, which runs its activation
};

class FormLongWorkTurn : public FormTest, public ::testing::WithParamInterface<WorkCase>
{
};

} // namespace

// The press that makes a window active and the click on its button that
// begins long work come in one batch (a slow program: the import's and the
// export's start buttons). The user turned to that window: it is the
// current one when the work ends, and its activation work runs then, once,
// never while the work runs; the program's windows follow the user from
// there (his next turn to another window runs that window's activation).
// Unless the work itself settles the current window meanwhile: a window it
// shows or asks whether it may close, or the window gone, beneath which the
// window he left comes back with its activation; a question in a message box
// settles nothing, and an error waits until it has been told.
TEST_P(FormLongWorkTurn, TheWindowWhoseClickBeganItIsTheCurrentOneAtItsEnd)
{
    const WorkCase &c = GetParam();
    UntrappedRecorder errors;
    auto *before = new Pregunta;
    before->show();
    auto *worker = new Trabajo([&c, before](Trabajo *self) {
        switch (c.meanwhile) {
        case Meanwhile::Nothing:
        case Meanwhile::ItsWindowCloses:
            break;
        case Meanwhile::Question:
            ui::msgBox(QStringLiteral("¿Sigue?"), ui::Buttons::YesNo);
            break;
        case Meanwhile::AsksTheOther:
            EXPECT_FALSE(before->queryClose());
            break;
        case Meanwhile::ShowsAWindow:
            ui::form<fotra>()->show();
            break;
        case Meanwhile::HidesItsWindow:
            self->hide();
            break;
        case Meanwhile::Fails:
            throw std::runtime_error("falla el trabajo");
        }
    });
    worker->closesAfterTheWork = c.meanwhile == Meanwhile::ItsWindowCloses;
    worker->show();
    ASSERT_TRUE(activate(before));
    settle();
    ASSERT_EQ(ui::currentForm(), before);
    testLog().clear();
    if (c.meanwhile == Meanwhile::Question)
        script().answer(ui::Answer::Yes);
    if (c.meanwhile == Meanwhile::AsksTheOther)
        script().answer(ui::Answer::No);

    bool workerCurrentAtTheClick = true;
    ASSERT_TRUE(one_batch::activateThen(worker, [&] {
        workerCurrentAtTheClick = ui::currentForm() == worker;
        QTest::mouseClick(worker->start, Qt::LeftButton);
    }));
    EXPECT_FALSE(workerCurrentAtTheClick) << "the activation's work was not waiting";
    settle();
    QTest::qWait(200);   // whatever was queued meanwhile has had its turn
    settle();

    const auto window = [&](Which which) -> ui::Form * {
        switch (which) {
        case Which::Worker:
            return ui::findForm(QStringLiteral("ftrabajo"));
        case Which::Before:
            return before;
        case Which::Third:
            return ui::loadedForm<fotra>();
        case Which::None:
            break;
        }
        return nullptr;
    };
    EXPECT_EQ(testLog(), c.log);
    EXPECT_EQ(errors.texts, c.meanwhile == Meanwhile::Fails ? QStringList{QStringLiteral("falla el trabajo")}
                                                             : QStringList());
    ui::Form *ends = window(c.ends);
    ASSERT_NE(ends, nullptr);
    EXPECT_EQ(ui::currentForm(), ends);
    EXPECT_TRUE(ends->isActiveWindow());

    if (c.returnTo == Which::None)
        return;
    ui::Form *next = window(c.returnTo);
    testLog().clear();
    ASSERT_TRUE(activate(next));
    settle();
    EXPECT_EQ(testLog(), QStringList{QStringLiteral("activate ") + next->objectName()});
    EXPECT_EQ(ui::currentForm(), next);
}

INSTANTIATE_TEST_SUITE_P(
    Works, FormLongWorkTurn,
    ::testing::Values(
        WorkCase{"nothing_else", Meanwhile::Nothing, {"trabajo", "activate ftrabajo"}, Which::Worker, Which::Before},
        WorkCase{"a_question", Meanwhile::Question, {"trabajo", "activate ftrabajo"}, Which::Worker, Which::Before},
        WorkCase{"asks_the_other_window",
                 Meanwhile::AsksTheOther,
                 {"asked fpregunta", "trabajo"},
                 Which::Before,
                 Which::Worker},
        WorkCase{"shows_a_window",
                 Meanwhile::ShowsAWindow,
                 {"load fotra", "activate fotra", "trabajo"},
                 Which::Third,
                 Which::Worker},
        WorkCase{"hides_its_window", Meanwhile::HidesItsWindow, {"activate fpregunta", "trabajo"}, Which::Before,
                 Which::None},
        WorkCase{"fails", Meanwhile::Fails, {"activate ftrabajo"}, Which::Worker, Which::Before},
        WorkCase{"its_window_closes_after",
                 Meanwhile::ItsWindowCloses,
                 {"trabajo", "activate ftrabajo", "activate fpregunta"},
                 Which::Before,
                 Which::None}),
    ParamName{});

namespace {

// How long a test waits for what comes in a moment on any machine, however
// busy: only a fault keeps it from coming within this.
constexpr int kEventLimitMs = 30000;

// Makes `window` the active one, as the user's press on it does; false when
// the window system never made it so.
bool turnTo(QWidget *window)
{
    return window_manager::activateAsTheUser(window, kEventLimitMs);
}

// Until the log holds `lines` lines; false when it never does.
bool logReaches(qsizetype lines)
{
    return QTest::qWaitFor([lines] { return testLog().size() >= lines; }, kEventLimitMs);
}

// Errors told as the program tells them, in a real message box over the
// window the user works in, whose own event loop runs until the user closes
// it: closed as the user does, with Enter, once it is on the screen (framed,
// under a window manager) and the active window.
// A window manager gives the window the box stood over back to the user
// when the box closes; without one nothing does (offscreen no window is
// active then): the test plays a window system that does, and a slow one,
// which does it half a second later. The program must wait for it, however
// late it comes.
class ErrorsToldInARealBox
{
public:
    ErrorsToldInARealBox()
        : previous_(ui::setUntrappedHandler([this](const std::exception &error) { tell(ui::errorText(error)); }))
    {
    }
    ~ErrorsToldInARealBox() { ui::setUntrappedHandler(previous_); }
    ErrorsToldInARealBox(const ErrorsToldInARealBox &) = delete;
    ErrorsToldInARealBox &operator=(const ErrorsToldInARealBox &) = delete;

    QStringList told;   // the texts of the boxes the user closed
    QStringList logWhileOpen;   // the windows' log as the user closed the last box

private:
    static constexpr int kSlowWindowSystemMs = 500;

    void tell(const QString &text)
    {
        const QPointer<QWidget> owner = QApplication::activeWindow();
        {
            QMessageBox box(owner);
            box.setObjectName(QStringLiteral("cajaError"));
            box.setIcon(QMessageBox::Critical);
            box.setText(text);
            box.setStandardButtons(QMessageBox::Ok);
            closeWhenActive(&box, &logWhileOpen);
            box.exec();
        }
        told << text;
        if (owner && !window_manager::managerRunning())
            QTimer::singleShot(kSlowWindowSystemMs, Qt::PreciseTimer, owner, [owner] { owner->activateWindow(); });
    }

    static void closeWhenActive(QMessageBox *box, QStringList *logWhileOpen)
    {
        auto *look = new QTimer(box);
        look->setInterval(20);
        QObject::connect(look, &QTimer::timeout, box, [box, look, logWhileOpen] {
            if (!box->isVisible())
                return;
            look->stop();
            const bool framed = !window_manager::managerRunning() || window_manager::waitForFrame(box);
            const bool active = QTest::qWaitForWindowActive(box, kEventLimitMs);
            EXPECT_TRUE(active) << "the error's box never became the active window";
            *logWhileOpen = testLog();
            if (framed && active)
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->done(QMessageBox::Ok);
        });
        look->start();
    }

    ui::UntrappedHandler previous_;
};

// The window the user was in ("fpregunta") and the one whose "Iniciar"
// begins long work ("ftrabajo"), both on the screen, framed under a window
// manager.
class FormHeldOver : public FormTest
{
protected:
    // Opens both, the work doing `meanwhile`; the first is the active and
    // current one, the log empty.
    void open(std::function<void(Trabajo *)> meanwhile)
    {
        before = new Pregunta;
        worker = new Trabajo(std::move(meanwhile));
        ASSERT_TRUE(window_manager::showFramed(before));
        ASSERT_TRUE(window_manager::showFramed(worker));
        ASSERT_TRUE(turnTo(before));
        settle();
        ASSERT_EQ(ui::currentForm(), before);
        testLog().clear();
    }

    // The user's press on the working window and his click on "Iniciar" come
    // in one batch: the work begins with that window's activation waiting.
    void pressAndClickInOneBatch()
    {
        bool workerCurrentAtTheClick = true;
        ASSERT_TRUE(one_batch::activateThen(worker, [&] {
            workerCurrentAtTheClick = ui::currentForm() == worker;
            QTest::mouseClick(worker->start, Qt::LeftButton);
        }));
        EXPECT_FALSE(workerCurrentAtTheClick) << "the activation's work was not waiting";
    }

    // The user's next turns, to the window he was in and back, each run the
    // activation of the window he turns to, once: the program's windows
    // follow him.
    void nextTurnsFollowTheUser()
    {
        for (ui::Form *next : {static_cast<ui::Form *>(before), static_cast<ui::Form *>(worker)}) {
            testLog().clear();
            ASSERT_TRUE(turnTo(next));
            EXPECT_TRUE(logReaches(1)) << "no activation at the turn to " << next->objectName().toStdString();
            EXPECT_EQ(testLog(), QStringList{QStringLiteral("activate ") + next->objectName()});
            EXPECT_EQ(ui::currentForm(), next);
        }
    }

    Pregunta *before = nullptr;
    Trabajo *worker = nullptr;
};

} // namespace

// The work ends by an error, told in a real message box over its window:
// the activation held over waits while the box is open, and runs once the
// window system has given the window back to the user after it, however
// long that takes.
TEST_F(FormHeldOver, AfterTheErrorsRealBoxItRunsOnceTheWindowIsActiveAgain)
{
    ErrorsToldInARealBox errors;
    open([](Trabajo *) { throw std::runtime_error("falla el trabajo"); });
    pressAndClickInOneBatch();
    EXPECT_EQ(errors.told, QStringList{QStringLiteral("falla el trabajo")});
    EXPECT_EQ(errors.logWhileOpen, QStringList()) << "the activation ran while the error's box was open";
    ASSERT_TRUE(logReaches(1)) << "the window's activation never ran after the error's box";
    EXPECT_EQ(testLog(), QStringList{QStringLiteral("activate ftrabajo")});
    EXPECT_EQ(ui::currentForm(), worker);
    EXPECT_TRUE(worker->isActiveWindow());
    nextTurnsFollowTheUser();
}

// The user turns to another program while the work runs: at the work's end
// the activation held over waits, and runs when he comes back to the window.
TEST_F(FormHeldOver, WhileTheUserIsInAnotherProgramItWaitsForHisReturn)
{
    QWidget otherProgram;   // a window of no program window's kind
    otherProgram.setObjectName(QStringLiteral("otroPrograma"));
    otherProgram.resize(200, 100);
    ASSERT_TRUE(window_manager::showFramed(&otherProgram));
    open([&otherProgram](Trabajo *) { EXPECT_TRUE(turnTo(&otherProgram)); });
    pressAndClickInOneBatch();
    settle();
    EXPECT_EQ(testLog(), QStringList{QStringLiteral("trabajo")});
    EXPECT_TRUE(otherProgram.isActiveWindow());

    ASSERT_TRUE(turnTo(worker));
    ASSERT_TRUE(logReaches(2)) << "the window's activation never ran at the user's return";
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("trabajo"), QStringLiteral("activate ftrabajo")}));
    EXPECT_EQ(ui::currentForm(), worker);
    nextTurnsFollowTheUser();
}

// The user turns to another window of the program while the work runs (its
// activation work dropped, as all activation work meanwhile): the window
// where the work began is no longer his, and its activation held over never
// runs, neither at the work's end nor at his return to it (it is the current
// one, as a window left for one whose activation was dropped stays).
TEST_F(FormHeldOver, TheUserInAnotherWindowOfTheProgramDropsIt)
{
    open([this](Trabajo *) { EXPECT_TRUE(turnTo(before)); });
    pressAndClickInOneBatch();
    settle();
    EXPECT_EQ(testLog(), QStringList{QStringLiteral("trabajo")});
    EXPECT_TRUE(before->isActiveWindow());

    ASSERT_TRUE(turnTo(worker));
    ASSERT_TRUE(turnTo(before));
    ASSERT_TRUE(logReaches(2));
    EXPECT_EQ(testLog(), QStringList({QStringLiteral("trabajo"), QStringLiteral("activate fpregunta")}));
    EXPECT_EQ(ui::currentForm(), before);
}

// The same on a virtual display with a real window manager, which gives a
// window back to the user in its own time.
TEST(FormHeldOverUnderAWindowManager, AsOnTheOffscreenPlatform)
{
    window_manager::runOnDisplay(QStringLiteral("FormHeldOver.*"), 180000);
}

TEST_F(FormTest, UnloadingEveryWindowActivatesNone)
{
    ui::form<ftest>()->show();
    ui::form<fotra>()->show();
    ui::form<fdialogo>()->show();
    testLog().clear();
    ui::unloadAll();
    EXPECT_EQ(testLog().filter(QStringLiteral("activate")), QStringList());
    EXPECT_EQ(testLog().filter(QStringLiteral("unload")).size(), 3);
    EXPECT_EQ(ui::loadedForms(), QList<ui::Form *>());
    EXPECT_EQ(ui::currentForm(), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
}

TEST_F(FormTest, WindowWhoseLoadingFailsIsLoadedAfreshNextTime)
{
    struct Way { const char *name; std::function<void()> open; };
    const Way ways[] = {
        {"referenced", [] { ui::form<fcarga>(); }},
        {"shown", [] { (new fcarga)->show(); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        testLog().clear();
        fcarga::failuresLeft = 1;
        ftest *beneath = ui::form<ftest>();
        beneath->show();

        EXPECT_THROW(way.open(), std::runtime_error);
        EXPECT_EQ(ui::findForm(QStringLiteral("fcarga")), nullptr);
        EXPECT_EQ(Module1::ventanasAbiertas, 1);   // ftest only
        EXPECT_EQ(ui::currentForm(), beneath);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Shown again: a new instance loads in full, counts and becomes current.
        fcarga *f = ui::form<fcarga>();
        f->show();
        EXPECT_TRUE(f->isLoaded());
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->Text1->text(), QStringLiteral("completa"));
        EXPECT_EQ(ui::currentForm(), f);
        EXPECT_EQ(Module1::ventanasAbiertas, 2);
        EXPECT_EQ(testLog(), QStringList({QStringLiteral("load ftest"), QStringLiteral("activate ftest"),
                                          QStringLiteral("load fcarga"), QStringLiteral("load fcarga"),
                                          QStringLiteral("activate fcarga")}));

        ui::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Module1::ventanasAbiertas, 0);
        EXPECT_EQ(testLog().filter(QStringLiteral("unload fcarga")).size(), 1);
    }
}

TEST_F(FormTest, WindowWhoseUnloadingFailsStaysAndUnloadsNextTime)
{
    fcarga *f = ui::form<fcarga>();
    f->show();
    EXPECT_EQ(Module1::ventanasAbiertas, 1);
    fcarga::unloadFailuresLeft = 1;
    EXPECT_THROW(f->unload(), std::runtime_error);
    EXPECT_TRUE(f->isLoaded());
    EXPECT_EQ(ui::findForm(QStringLiteral("fcarga")), f);
    EXPECT_EQ(Module1::ventanasAbiertas, 1);

    f->unload();
    EXPECT_FALSE(f->isLoaded());
    EXPECT_EQ(ui::findForm(QStringLiteral("fcarga")), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, 0);
    EXPECT_EQ(testLog().filter(QStringLiteral("unload fcarga")).size(), 2);
}

namespace {

// A window that answers, as told, whether it may close, and writes down that
// it was asked.
class Asked : public ui::Form
{
public:
    Asked(const QString &name, bool mayClose) : mayClose(mayClose) { setObjectName(name); }
    bool mayClose;

protected:
    bool onQueryClose() override
    {
        testLog() << QStringLiteral("asked ") + objectName();
        return mayClose;
    }
};

struct EndCase
{
    const char *name;
    bool reloadFirst;         // "fb" unloaded and loaded again after the others
    const char *stays;        // the window that answers it stays open ("" none)
    bool ends;                // queryCloseAll() says the program may end
    QStringList asked;        // in this order
};

class FormEnd : public FormTest, public ::testing::WithParamInterface<EndCase> {};

} // namespace

// Before the program ends every window is asked in the order it was loaded;
// the first that stays open stops the asking, and nothing closes.
TEST_P(FormEnd, AsksInTheOrderOfLoadingUntilOneStays)
{
    const EndCase &c = GetParam();
    const QString stays = QString::fromLatin1(c.stays);
    QList<QPointer<Asked>> windows;
    for (const char *name : {"fb", "fa", "fc"}) {
        auto *w = new Asked(QString::fromLatin1(name), stays != QLatin1String(name));
        w->load();
        windows << w;
    }
    if (c.reloadFirst) {
        windows[0]->unload();
        auto *again = new Asked(QStringLiteral("fb"), stays != QLatin1String("fb"));
        again->load();
        windows[0] = again;
    }
    testLog().clear();
    EXPECT_EQ(ui::queryCloseAll(), c.ends);
    EXPECT_EQ(testLog(), c.asked);
    for (const QPointer<Asked> &w : windows)
        EXPECT_TRUE(w && w->isLoaded());
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FormEnd,
    ::testing::Values(EndCase{"all_close", false, "", true, {"asked fb", "asked fa", "asked fc"}},
                      EndCase{"first_stays", false, "fb", false, {"asked fb"}},
                      EndCase{"second_stays", false, "fa", false, {"asked fb", "asked fa"}},
                      EndCase{"last_stays", false, "fc", false, {"asked fb", "asked fa", "asked fc"}},
                      EndCase{"reloaded_is_last", true, "", true, {"asked fa", "asked fc", "asked fb"}},
                      EndCase{"reloaded_stays_last", true, "fb", false, {"asked fa", "asked fc", "asked fb"}}),
    ParamName{});

// The close box asks the window too: "stay" keeps it open and shown.
TEST_F(FormTest, CloseBoxAsksTheWindowFirst)
{
    for (const bool mayClose : {false, true}) {
        SCOPED_TRACE(mayClose);
        testLog().clear();
        QPointer<Asked> w = new Asked(QStringLiteral("fcierre"), mayClose);
        w->show();
        w->close();
        EXPECT_EQ(testLog(), QStringList{QStringLiteral("asked fcierre")});
        EXPECT_EQ(w->isLoaded(), !mayClose);
        EXPECT_EQ(w->isVisible(), !mayClose);
        EXPECT_EQ(ui::findForm(QStringLiteral("fcierre")) != nullptr, !mayClose);
        if (w)
            w->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
