// The frame, the background and the place of a window, as the window layer
// gives them to every window of the program.
#include "testwindow.h"
#include "ui_test.h"
#include "support/window_manager.h"

#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest-spi.h>

TEST_F(UiTest, EachFrameHasItsBoxesAndBorder)
{
    const Qt::WindowFlags barra = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    const struct { ui::Frame frame; Qt::WindowFlags flags; } cases[] = {
        {ui::Frame::Minimizable, Qt::Window | barra | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint},
        {ui::Frame::Closable, Qt::Window | barra | Qt::WindowCloseButtonHint},
        {ui::Frame::Dialog, Qt::Dialog | barra | Qt::WindowCloseButtonHint},
        {ui::Frame::FixedDialog, Qt::Dialog | barra | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint},
        {ui::Frame::Tool, Qt::Tool | barra},
        {ui::Frame::Bare, Qt::Tool | Qt::FramelessWindowHint},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ui::windowFlagsOf(c.frame), c.flags) << int(c.frame);
        ftest *w = ui::form<ftest>();
        w->setFrame(c.frame);
        QWidget same;   // Qt adds what each kind of window needs besides
        same.setWindowFlags(c.flags);
        EXPECT_EQ(w->windowFlags(), same.windowFlags()) << int(c.frame);
        // None has a maximise box.
        EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) << int(c.frame);
        w->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(UiTest, TheProgramsBackgroundIsDarkBlueWithWhiteCaptions)
{
    ftest *w = ui::form<ftest>();
    w->setBackColor(ui::darkBlue());
    EXPECT_EQ(ui::darkBlue(), QColor(0, 0, 128));
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor(0, 0, 128));
    EXPECT_EQ(w->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_TRUE(w->autoFillBackground());
}

TEST_F(UiTest, CentredOnTheOwnerOnlyWhileTheOwnerIsShown)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(screen.left() + 40, screen.top() + 30, 500, 400);
    QWidget window;
    window.setFixedSize(200, 100);

    // Not shown: the window stays where it was.
    window.move(screen.topLeft() + QPoint(5, 7));
    ui::centreOnOwner(&window, &owner);
    EXPECT_EQ(window.pos(), screen.topLeft() + QPoint(5, 7));
    ui::centreOnOwner(&window, nullptr);
    EXPECT_EQ(window.pos(), screen.topLeft() + QPoint(5, 7));

    ASSERT_TRUE(window_manager::showFramed(&owner));
    ui::centreOnOwner(&window, &owner);
    ASSERT_TRUE(window_manager::showFramed(&window));
    EXPECT_EQ(window_manager::frameOf(&window).center(), window_manager::frameOf(&owner).center());
}

// Centred on an owner near an edge of the screen, a window is moved in as far
// as it needs to be whole on the owner's screen, frame and title bar
// included; where it fits, it is centred.
TEST_F(UiTest, CentredOnTheOwnerAndWholeOnItsScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.resize(200, 150);
    ASSERT_TRUE(window_manager::showFramed(&owner));
    // Where the frame of a window opened on `owner` stands once shown.
    const auto shownOn = [](const QWidget *on) {
        QWidget window;
        window.setFixedSize(400, 300);
        ui::centreWindow(&window, on);
        EXPECT_TRUE(window_manager::showFramed(&window));
        return window_manager::frameOf(&window);
    };

    const struct { const char *corner; QPoint ownerAt; } corners[] = {
        {"bottom right", screen.bottomRight() - QPoint(150, 100)},
        {"top left", screen.topLeft() + QPoint(-50, 0)},
        {"top right", screen.topRight() + QPoint(-100, 10)},
        {"bottom left", screen.bottomLeft() + QPoint(0, -120)},
    };
    for (const auto &c : corners) {
        SCOPED_TRACE(c.corner);
        // (A window manager may keep the owner from going beyond the edges.)
        owner.move(c.ownerAt);
        window_manager::waitForFrame(&owner);
        settle();
        const QRect f = shownOn(&owner);
        EXPECT_TRUE(screen.contains(f)) << f.x() << "," << f.y() << " on " << screen.width() << "x" << screen.height();
        // Against the edges the owner is near, not beyond.
        EXPECT_EQ(f, window_manager::centredWhole(window_manager::frameOf(&owner), f.size(), screen))
            << f.x() << "," << f.y();
    }

    // Room enough: centred on the owner exactly.
    owner.move(screen.center() - QPoint(100, 75) + QPoint(-30, 20));
    window_manager::waitForFrame(&owner);
    settle();
    EXPECT_EQ(shownOn(&owner).center(), window_manager::frameOf(&owner).center());

    // Larger than the screen: its top left corner, with the title bar, shows.
    QWidget huge;
    huge.setFixedSize(screen.width() + 200, screen.height() + 100);
    ui::centreWindow(&huge, &owner);
    ASSERT_TRUE(window_manager::showFramed(&huge));
    EXPECT_EQ(window_manager::frameOf(&huge).topLeft(), screen.topLeft());
}

// Before a window is shown its frame is not known: the window manager adds
// it. The window is placed inside the frame the window manager gave an
// earlier window of its kind (it frames them alike), else inside room for a
// title bar; once shown with a frame of another size, it is placed again.
TEST_F(UiTest, PlacedWithRoomForTheFrameItWillHave)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(300, screen.height() - 60);

    // No window of its kind shown: room for a title bar above it, and
    // borders.
    {
        QWidget window;
        window.setFixedSize(size);
        ui::centreWindow(&window);
        const QRect alone = window.geometry();
        EXPECT_GE(alone.top() - screen.top(), 20);
        EXPECT_GT(alone.left(), screen.left());
        EXPECT_GT(screen.bottom(), alone.bottom());
        // Shown, with the frame it has: centred on the screen, whole.
        ASSERT_TRUE(window_manager::showFramed(&window));
        const QRect frame = window_manager::frameOf(&window);
        ASSERT_NE(frame, window.geometry());
        EXPECT_EQ(frame.center(), screen.center());
        EXPECT_TRUE(screen.contains(frame));
    }

    // An owner shown at the lower right corner of the screen: a window not
    // shown yet is placed against the corner inside the frame the window
    // manager gave an earlier window of its kind (the one above); shown, its
    // own frame is there, and the window stands where the program put it (a
    // window manager may frame a window of fixed size otherwise than the
    // owner, which the user may resize).
    QWidget owner;
    owner.resize(200, 150);
    ASSERT_TRUE(window_manager::showFramed(&owner));
    owner.move(owner.pos() + (screen.bottomRight() - window_manager::frameOf(&owner).bottomRight()));
    (void)QTest::qWaitFor([&] { return window_manager::frameOf(&owner).bottomRight() == screen.bottomRight(); },
                          5000);
    window_manager::waitForFrame(&owner);
    settle();
    ASSERT_EQ(window_manager::frameOf(&owner).bottomRight(), screen.bottomRight());
    QWidget window;
    window.setFixedSize(size);
    ui::centreWindow(&window, &owner);
    const QRect placed = window.geometry();
    EXPECT_LT(placed.bottom(), screen.bottom());
    EXPECT_LT(placed.right(), screen.right());
    ASSERT_TRUE(window_manager::showFramed(&window));
    EXPECT_EQ(window_manager::frameOf(&window).bottomRight(), screen.bottomRight());
    EXPECT_EQ(window.geometry(), placed) << "placed again at " << window.x() << "," << window.y();
}

// The placement tests above once more on a virtual display with a real
// window manager, whose frame and title bar have sizes of their own.
TEST(FrameUnderAWindowManager, AsOnTheOffscreenPlatform)
{
    window_manager::runOnDisplay(QStringLiteral("UiTest.CentredOnTheOwner*:UiTest.PlacedWithRoomForTheFrameItWillHave"),
                                 120000);
}

// A window that the window manager frames late: the tests' wait for its
// frame lasts until the manager has said on the X server that it framed the
// window, and fails, naming the window, while no manager frames it.
TEST_F(UiTest, TheWaitForAFrameLastsUntilTheManagerFramesTheWindow)
{
    if (!window_manager::onRealDisplay() || window_manager::managerRunning())
        GTEST_SKIP() << "runs on a virtual display whose window manager starts when the test asks";
    QWidget window;
    window.setObjectName(QStringLiteral("ventanaTardia"));
    window.setFixedSize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(window_manager::framedByManager(&window));
    EXPECT_NONFATAL_FAILURE(window_manager::waitForFrame(&window, 500), "ventanaTardia");

    window_manager::startManager();
    ASSERT_TRUE(window_manager::waitForFrame(&window));
    EXPECT_TRUE(window_manager::framedByManager(&window));
    const QRect frame = window_manager::frameOf(&window);
    EXPECT_TRUE(frame.contains(window.geometry()));
    EXPECT_GT(window.geometry().top(), frame.top()) << "no title bar above the window";
}

TEST(FrameWaitUnderALateWindowManager, LastsUntilTheWindowIsFramed)
{
    window_manager::runOnDisplay(QStringLiteral("UiTest.TheWaitForAFrameLastsUntilTheManagerFramesTheWindow"),
                                 120000, window_manager::Manager::WhenAsked);
}

// While a window manager makes a window's frame, the window system may
// report a frame smaller than the window: the manager's frame window, made
// 1x1 and not yet sized round it. A window placed meanwhile is placed, and a
// box over it stands, from the frames the program knows, not from that one.
// (The test plays the window manager's part on a display without one.)
class FrameBeingMade : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        if (!window_manager::onRealDisplay() || window_manager::managerRunning())
            GTEST_SKIP() << "runs on a virtual display without a window manager, whose part the test plays";
    }

    static void beginFraming(QWidget *window)
    {
        QString why;
        ASSERT_TRUE(window_manager::beginFramingAsAManager(window, &why)) << why.toStdString();
        ASSERT_LT(window->windowHandle()->frameMargins().bottom(), 0)
            << "the window system does not report a frame smaller than the window";
    }
};

// As the log-in window is centred again once shown.
TEST_F(FrameBeingMade, AWindowCentredMeanwhileStandsCentred)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setFixedSize(360, 244);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    beginFraming(&window);
    ui::centreWindow(&window);
    settle();
    // Centred with room for a title bar above it, not its corner at the
    // screen's centre.
    EXPECT_LE((window.geometry().center() - screen.center()).manhattanLength(), 20)
        << "at " << window.x() << "," << window.y();
    EXPECT_TRUE(screen.contains(ui::knownFrame(&window)));
}

TEST_F(FrameBeingMade, ABoxStandsCentredOnItsWindow)
{
    QWidget owner;
    owner.setObjectName(QStringLiteral("propietaria"));
    owner.setFixedSize(500, 400);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    beginFraming(&owner);
    ASSERT_TRUE(activate(&owner));   // the box belongs to it
    script_.reset();   // a real box
    QRect box;
    window_manager::answerRealBox([] { ui::msgBox(QStringLiteral("Copia realizada.")); }, [&](QMessageBox *shown) {
        box = shown->geometry();
        shown->buttons().constFirst()->click();
    });
    script_.emplace();
    ASSERT_TRUE(box.isValid());
    EXPECT_LE((box.center() - owner.geometry().center()).manhattanLength(), 1)
        << "at " << box.x() << "," << box.y() << " size " << box.width() << "x" << box.height() << " over "
        << owner.x() << "," << owner.y();
}

TEST(FrameBeingMadeOnADisplay, PlacesFromTheFramesTheProgramKnows)
{
    window_manager::runOnDisplay(QStringLiteral("FrameBeingMade.*"), 120000, window_manager::Manager::WhenAsked);
}
