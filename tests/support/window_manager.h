#pragma once
// A virtual X display with a real window manager, for the tests of what a
// window manager does to the program's windows (the frame and title bar it
// adds, which the offscreen platform only hints at). The test program runs
// tests of its own again on that display, in a child process.
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace window_manager {

// The window manager the tests use and the tool that drives the pointer,
// as installed by scripts/setup.
inline constexpr const char *kWindowManager = "openbox";
inline constexpr const char *kPointerTool = "xdotool";

// The screen of the display: the small screen the program must fit.
inline constexpr int kScreenWidth = 1024;
inline constexpr int kScreenHeight = 768;

// Whether this process runs on a display with a window manager (the child
// side of runOnDisplay()).
bool onRealDisplay();

// Where a frame of `size` lies centred on `area` and then moved in to be
// whole on `screen` (one wider than the screen at its left edge).
QRect centredWhole(const QRect &area, const QSize &size, const QRect &screen);

// Until the window manager has put its frame round the shown `window` and
// the window stands still (at once offscreen, where the frame is there on
// showing).
void waitForFrame(QWidget *window);

// Shows `window` and waits until it is on the screen with its frame and the
// events of its showing are handled; false when it never came on the screen.
bool showFramed(QWidget *window);

// Runs `act`, which brings up a real message box, and answers that box: once
// it is on the screen and the window manager has framed it, `answer` looks
// at it and presses one of its buttons.
void answerRealBox(const std::function<void()> &act, const std::function<void(QMessageBox *box)> &answer);

// Writes a picture of `window` as the user sees it into the build's
// screenshots folder, for a look: on a real display the whole screen, with
// the window manager's frames ("wm-" before the name); offscreen the window.
void savePicture(QWidget *window, const QString &name);

// Drags `window` by its title bar by `by` with the pointer of the display,
// as the user does (a window manager may keep a program from moving its own
// window beyond the screen's edges). False, with the reason in `why`, when
// there is no tool for it or the drag failed.
bool dragByTitleBar(QWidget *window, const QPoint &by, QString *why);

class Display
{
public:
    // Starts the virtual display and the window manager on it. When either
    // is missing or does not start, unavailable() says why.
    Display();
    ~Display();
    Display(const Display &) = delete;
    Display &operator=(const Display &) = delete;

    // Why there is no display with a window manager; empty when there is.
    QString unavailable() const { return unavailable_; }
    QString name() const { return name_; }   // ":N"

    // How this test program ran again on the display.
    struct Run
    {
        bool finished = false;   // ended by itself within the time given
        int exitCode = -1;
        QString output;          // its standard output and error together
    };
    // Runs this test program's tests that match `filter` (GoogleTest's
    // --gtest_filter) on the display, waiting at most `timeoutMs`.
    Run runTests(const QString &filter, int timeoutMs) const;

private:
    void stop();

    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> manager_;
    QString name_;
    QString unavailable_;
};

// The test runs this test program's tests that match `filter` (GoogleTest's
// --gtest_filter) once more on a virtual display with a real window manager,
// waiting at most `timeoutMs`, and passes when they pass there. Skipped,
// saying why, where there is no such display, and when they skip there.
void runOnDisplay(const QString &filter, int timeoutMs);

} // namespace window_manager
