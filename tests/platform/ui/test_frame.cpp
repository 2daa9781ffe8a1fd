// The frame, the background and the place of a window, as the window layer
// gives them to every window of the program.
#include "testwindow.h"
#include "ui_test.h"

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

    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    ui::centreOnOwner(&window, &owner);
    EXPECT_EQ(window.frameGeometry().center(), owner.frameGeometry().center());
}

// Centred on an owner near an edge of the screen, a window is moved in as far
// as it needs to be whole on the owner's screen; where it fits, it is centred.
TEST_F(UiTest, CentredOnTheOwnerAndWholeOnItsScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.resize(200, 150);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QWidget window;
    window.setFixedSize(400, 300);

    const struct { const char *corner; QPoint ownerAt; } corners[] = {
        {"bottom right", screen.bottomRight() - QPoint(150, 100)},
        {"top left", screen.topLeft() + QPoint(-50, 0)},
        {"top right", screen.topRight() + QPoint(-100, 10)},
        {"bottom left", screen.bottomLeft() + QPoint(0, -120)},
    };
    for (const auto &c : corners) {
        SCOPED_TRACE(c.corner);
        owner.move(c.ownerAt);
        ui::centreWindow(&window, &owner);
        EXPECT_TRUE(screen.contains(window.frameGeometry()))
            << window.x() << "," << window.y() << " on " << screen.width() << "x" << screen.height();
        // Against the edges the owner is near, not beyond.
        const QRect f = window.frameGeometry();
        EXPECT_TRUE(f.left() == screen.left() || f.right() == screen.right());
        EXPECT_TRUE(f.top() == screen.top() || f.bottom() == screen.bottom());
    }

    // Room enough: centred on the owner exactly.
    owner.move(screen.center() - QPoint(100, 75) + QPoint(-30, 20));
    ui::centreWindow(&window, &owner);
    EXPECT_EQ(window.frameGeometry().center(), owner.frameGeometry().center());

    // Larger than the screen: its top left corner, with the title bar, shows.
    QWidget huge;
    huge.setFixedSize(screen.width() + 200, screen.height() + 100);
    ui::centreWindow(&huge, &owner);
    EXPECT_EQ(huge.frameGeometry().topLeft(), screen.topLeft());
}
