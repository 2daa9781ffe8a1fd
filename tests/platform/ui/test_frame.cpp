// The frame, the background and the place of a window, as the window layer
// gives them to every window of the program.
#include "testwindow.h"
#include "ui_test.h"
#include "support/window_manager.h"

#include <QScreen>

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
    EXPECT_EQ(window.frameGeometry().center(), owner.frameGeometry().center());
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
        return window.frameGeometry();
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
        EXPECT_EQ(f, window_manager::centredWhole(owner.frameGeometry(), f.size(), screen))
            << f.x() << "," << f.y();
    }

    // Room enough: centred on the owner exactly.
    owner.move(screen.center() - QPoint(100, 75) + QPoint(-30, 20));
    window_manager::waitForFrame(&owner);
    settle();
    EXPECT_EQ(shownOn(&owner).center(), owner.frameGeometry().center());

    // Larger than the screen: its top left corner, with the title bar, shows.
    QWidget huge;
    huge.setFixedSize(screen.width() + 200, screen.height() + 100);
    ui::centreWindow(&huge, &owner);
    ASSERT_TRUE(window_manager::showFramed(&huge));
    EXPECT_EQ(huge.frameGeometry().topLeft(), screen.topLeft());
}

// Before a window is shown its frame is not known: the window manager adds
// it. The window is placed inside the frame of a window already shown (the
// window manager frames them alike), else inside room for a title bar; once
// shown with a frame of another size, it is placed again.
TEST_F(UiTest, PlacedWithRoomForTheFrameItWillHave)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(300, screen.height() - 60);

    // No window shown: room for a title bar above it, and borders.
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
        const QRect frame = window.frameGeometry();
        ASSERT_NE(frame, window.geometry());
        EXPECT_EQ(frame.center(), screen.center());
        EXPECT_TRUE(screen.contains(frame));
    }

    // An owner shown at the lower right corner of the screen: the window,
    // not shown yet, is given the owner's frame, against the corner; shown,
    // its own frame is there (a window manager may frame a window of fixed
    // size otherwise than one the user may resize).
    QWidget owner;
    owner.resize(200, 150);
    ASSERT_TRUE(window_manager::showFramed(&owner));
    owner.move(owner.pos() + (screen.bottomRight() - owner.frameGeometry().bottomRight()));
    (void)QTest::qWaitFor([&] { return owner.frameGeometry().bottomRight() == screen.bottomRight(); }, 5000);
    settle();
    ASSERT_EQ(owner.frameGeometry().bottomRight(), screen.bottomRight());
    const QPoint ownersBorder = owner.frameGeometry().bottomRight() - owner.geometry().bottomRight();
    QWidget window;
    window.setFixedSize(size);
    ui::centreWindow(&window, &owner);
    EXPECT_EQ(window.geometry().bottomRight(), screen.bottomRight() - ownersBorder);
    ASSERT_TRUE(window_manager::showFramed(&window));
    EXPECT_EQ(window.frameGeometry().bottomRight(), screen.bottomRight());
}

// The placement tests above once more on a virtual display with a real
// window manager, whose frame and title bar have sizes of their own.
TEST(FrameUnderAWindowManager, AsOnTheOffscreenPlatform)
{
    window_manager::runOnDisplay(QStringLiteral("UiTest.CentredOnTheOwner*:UiTest.PlacedWithRoomForTheFrameItWillHave"),
                                 120000);
}
