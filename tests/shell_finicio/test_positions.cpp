// Where the windows that the main window opens appear: centred on the main
// window, wherever the user has put it, not at the screen's corner, and
// always whole on the screen, frame and title bar included. A picture
// of the screen with both windows is written beside the build for a look.
// The same tests run again on a virtual display with a real window manager,
// whose frames and title bars the offscreen platform only hints at.
#include "finicio_test.h"

#include "database/schema_steps.h"
#include "database/upgrade.h"
#include "shell/forms.h"
#include "support/window_manager.h"

#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

using namespace finicio_test;

namespace {

int distance(const QPoint &a, const QPoint &b)
{
    return (a - b).manhattanLength();
}

// Moves the main window's frame to `wanted` as the user would: a window
// manager that keeps a program's own window from going beyond the screen's
// edges lets the user drag it there. The frame where it ends up.
QRect moveByUser(QWidget *window, const QRect &wanted)
{
    window->move(window->pos() + (wanted.topLeft() - window_manager::frameOf(window).topLeft()));
    (void)QTest::qWaitFor([window, &wanted] { return window_manager::frameOf(window) == wanted; }, 2000);
    window_manager::waitForFrame(window);
    if (window_manager::frameOf(window) != wanted && window_manager::onRealDisplay()) {
        QString why;
        EXPECT_TRUE(window_manager::dragByTitleBar(window, wanted.topLeft() - window_manager::frameOf(window).topLeft(),
                                                   &why))
            << why.toStdString();
        window_manager::waitForFrame(window);
    }
    return window_manager::frameOf(window);
}

// The main window's installation with the certificate catalogue, which the
// certificate list reads when it opens, and the program's own windows (other
// tests of this program put stand-ins under their names).
class WindowPositions : public FinicioTest
{
protected:
    void SetUp() override
    {
        shell::registerAllForms();
        FinicioTest::SetUp();
    }
    void addData(db::Database &d) override
    {
        FinicioTest::addData(d);
        d.createTable(datamodel::maecerti());
        d.createTable(datamodel::pagos());
        d.createTable(datamodel::tabla1());
        datamodel::recreateStoredQueries(d);
        datamodel::actualizaDeudasYTurnos(d);
        // The users as the first start leaves them (the listings window lists them).
        d.execute(QStringLiteral("alter table usuarios rename to usuarios_1"));
    }

    // Shows the main window out of the screen's centre, so that centred on
    // it and centred on the screen are told apart, and near enough to the
    // centre that each window, centred on the main window, is still whole
    // on the screen. The screen's available area.
    QRect openOffCentre()
    {
        open();
        window_manager::waitForFrame(w);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QRect wanted = window_manager::frameOf(w);
        wanted.moveCenter(screen.center() + QPoint(-45, -30));
        moveByUser(w, wanted);
        settle();
        return screen;
    }

    // Opens the window `name` with the main window's button `button`, as the
    // user does, and waits until it stands in its frame; nullptr when it is
    // not shown.
    ui::Form *openByButton(int button, const QString &name)
    {
        QTest::mouseClick(w->command1[button], Qt::LeftButton);
        settle();
        ui::Form *opened = ui::findForm(name);
        if (!opened || !opened->isVisible())
            return nullptr;
        window_manager::waitForFrame(opened);
        return opened;
    }
};

} // namespace

TEST_F(WindowPositions, TheWorkWindowsOpenCentredOnTheMainWindow)
{
    const struct { int button; const char *window; } cases[] = {
        {1, "faltalum"}, {2, "flistalum"}, {3, "fmodalu"},   {4, "fasist"},  {7, "fintcur"},
        {8, "fcursos"},  {10, "fprof"},    {11, "fmaecur"},  {12, "fpag"},   {13, "flistacertificado"},
    };
    const QRect screen = openOffCentre();
    const QRect owner = window_manager::frameOf(w);
    ASSERT_GT(distance(owner.center(), screen.center()), 40);
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.window);
        SCOPED_TRACE(c.window);
        ui::Form *opened = openByButton(c.button, name);
        ASSERT_NE(opened, nullptr);
        // Centred on the main window as far as the screen lets it: the test
        // screen is narrower than some windows, which then stand at its left
        // edge, still centred on the main window from top to bottom. Placed
        // before the window manager framed it, inside the frame it gave the
        // main window: the frames of windows of one kind are alike.
        const QRect frame = window_manager::frameOf(opened);
        const QSize size = frame.size();
        const QRect onOwner = window_manager::centredWhole(owner, size, screen);
        ASSERT_GT(distance(onOwner.center(), window_manager::centredWhole(screen, size, screen).center()), 20)
            << "the test cannot tell the owner from the screen for " << size.width() << "x" << size.height();
        EXPECT_LE(distance(frame.center(), onOwner.center()), 2)
            << "at " << frame.x() << "," << frame.y() << " size " << size.width() << "x" << size.height();
        if (size.width() <= screen.width() && size.height() <= screen.height()) {
            EXPECT_TRUE(screen.contains(frame)) << "at " << frame.x() << "," << frame.y();
        } else {
            EXPECT_EQ(frame.topLeft().x(), screen.left());
        }
        saveScreen({w, opened}, QStringLiteral("posicion-%1.png").arg(name));
        opened->unload();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// After a backup its word ("Backup realizado. Puede continuar.") stands
// where every other box stands, over the main window, once the progress
// window, a panel in the middle of the screen, has gone.
TEST_F(WindowPositions, AfterABackupItsWordStandsOverTheMainWindow)
{
    QDir().mkpath(dir.file(QStringLiteral("copias")));
    const QRect screen = openOffCentre();
    // Offscreen no real box is shown: the dialog seam says which window the
    // box belongs to. On a real display the box itself is looked at.
    const bool realBox = window_manager::onRealDisplay();
    script()
        .saveFile(dir.file(QStringLiteral("copias/BACKUP")))
        .modal(QStringLiteral("fbac"), [&](ui::Form &form) {
            if (realBox)
                script_.reset();
            letTheBackupRun(form);
        });
    if (!realBox)
        script().answer(ui::Answer::Ok);
    QRect box;
    QString text;
    bool progressShown = true;
    window_manager::answerRealBox([&] { QTest::mouseClick(w->command1[0], Qt::LeftButton); },
                                  [&](QMessageBox *shown) {
                                      box = window_manager::frameOf(shown);
                                      text = shown->text();
                                      const ui::Form *progress = ui::findForm(QStringLiteral("fbac"));
                                      progressShown = progress && progress->isVisible();
                                      saveScreen({w, shown}, QStringLiteral("backup_realizado.png"));
                                      shown->buttons().constFirst()->click();
                                  });
    settle();
    if (!realBox) {
        ASSERT_EQ(script().messageTexts(), QStringList{res(316)});
        EXPECT_EQ(script().shown().constLast().owner, QStringLiteral("finicio"));
        ASSERT_NE(Module1::baseDatos, nullptr);
        EXPECT_EQ(listed(), (QList<int>{1002, 1009, 1001, 1008}));
        return;
    }
    // Where a box of the main window stands: the same words asked of the
    // main window itself.
    QRect usual;
    window_manager::answerRealBox([] { ui::msgBox(res(316)); }, [&](QMessageBox *shown) {
        usual = window_manager::frameOf(shown);
        shown->buttons().constFirst()->click();
    });
    script_.emplace();
    ASSERT_TRUE(box.isValid()) << "no box after the backup";
    EXPECT_EQ(text, res(316));
    EXPECT_FALSE(progressShown);
    EXPECT_LE(distance(box.center(), usual.center()), 2)
        << "at " << box.x() << "," << box.y() << ", a box of the main window at " << usual.x() << "," << usual.y();
    // Over the main window, not in the middle of the screen nor in a corner.
    const QRect onOwner = window_manager::centredWhole(window_manager::frameOf(w), box.size(), screen);
    const QRect onScreen = window_manager::centredWhole(screen, box.size(), screen);
    ASSERT_GT(distance(onOwner.center(), onScreen.center()), 40) << "the test cannot tell the owner from the screen";
    EXPECT_LT(distance(box.center(), onOwner.center()), distance(box.center(), onScreen.center()));
    ASSERT_NE(Module1::baseDatos, nullptr);
    EXPECT_EQ(listed(), (QList<int>{1002, 1009, 1001, 1008}));
}

TEST_F(WindowPositions, WithoutAVisibleOwnerAWindowOpensCentredOnTheScreen)
{
    // The window layer's rule for every window that is opened on its own:
    // once shown, its frame is centred on the screen.
    QWidget window;
    window.setFixedSize(300, 200);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget hidden;
    hidden.setGeometry(10, 10, 100, 100);
    const struct { const char *owner; const QWidget *widget; } cases[] = {
        {"none", nullptr},
        {"an owner not shown", &hidden},
        {"the window itself", &window},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.owner);
        window.hide();
        window.move(0, 0);
        ui::centreWindow(&window, c.widget);
        ASSERT_TRUE(window_manager::showFramed(&window));
        EXPECT_EQ(window_manager::frameOf(&window).center(), screen.center());
    }
}

// The main window dragged by the user into the lower right corner of the
// screen: each window it opens is whole on the screen with its frame and
// title bar, its "Cancelar" and "Salir" buttons in sight, and no further
// from the main window than the screen makes it.
TEST_F(WindowPositions, FromAMainWindowInTheCornerTheWorkWindowsOpenWholeOnTheScreen)
{
    const struct { int button; const char *window; } cases[] = {
        {4, "fasist"}, {12, "fpag"}, {7, "fintcur"}, {8, "fcursos"}, {10, "fprof"}, {11, "fmaecur"}, {3, "fmodalu"},
    };
    open();
    window_manager::waitForFrame(w);
    if (window_manager::frameOf(w) == w->geometry())
        GTEST_SKIP() << "no frame round the main window: the platform has no window manager";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Dragged into the corner, most of it beyond the screen's edges.
    QRect wanted = window_manager::frameOf(w);
    wanted.moveTopLeft(screen.bottomRight() - QPoint(300, 200));
    const QRect corner = moveByUser(w, wanted);
    settle();
    ASSERT_GT(corner.right(), screen.right() + 200);
    ASSERT_GT(corner.bottom(), screen.bottom() + 200);
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.window);
        SCOPED_TRACE(c.window);
        ui::Form *opened = openByButton(c.button, name);
        ASSERT_NE(opened, nullptr);
        const QRect frame = window_manager::frameOf(opened);
        const QRect inside = opened->geometry();
        // The frame holds the window and its title bar above it.
        ASSERT_TRUE(frame.contains(inside)) << "frame " << frame.height() << " window " << inside.height();
        ASSERT_GT(inside.top(), frame.top());
        if (frame.width() <= screen.width() && frame.height() <= screen.height()) {
            EXPECT_TRUE(screen.contains(frame))
                << "frame at " << frame.x() << "," << frame.y() << " size " << frame.width() << "x" << frame.height()
                << " on " << screen.width() << "x" << screen.height();
            // Centred on the main window, it is pushed in only as far as it
            // needs.
            EXPECT_EQ(frame, window_manager::centredWhole(corner, frame.size(), screen))
                << "frame at " << frame.x() << "," << frame.y();
        } else {
            EXPECT_TRUE(screen.contains(frame.topLeft()));
        }
        for (const char *button : {"command1(0)", "butsalir"}) {
            const QWidget *b = opened->findChild<QWidget *>(QString::fromLatin1(button));
            if (!b || !b->isVisible() || !screen.contains(frame))
                continue;
            EXPECT_TRUE(screen.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()))) << button;
        }
        saveScreen({w, opened}, QStringLiteral("esquina-%1.png").arg(name));
        opened->unload();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The tests above once more on a virtual display with a real window manager,
// which adds a frame and a title bar of its own size to every window.
TEST(WindowPositionsUnderAWindowManager, AsOnTheOffscreenPlatform)
{
    window_manager::runOnDisplay(QStringLiteral("WindowPositions.*"), 300000);
}
