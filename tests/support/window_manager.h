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

// Whether this process runs on a virtual display (the child side of
// runOnDisplay()).
bool onRealDisplay();

// Where a frame of `size` lies centred on `area` and then moved in to be
// whole on `screen` (one wider than the screen at its left edge).
QRect centredWhole(const QRect &area, const QSize &size, const QRect &screen);

// How long a window manager is given to frame a window, on a busy machine.
inline constexpr int kFrameWaitMs = 30000;

// The frame round the shown `window` as the window manager has put it, read
// from the X server: the window itself where the server has it, with the
// frame's extents that the window manager set on it (none before it framed
// the window). Offscreen, the frame Qt gives the window.
QRect frameOf(const QWidget *window);

// Whether the window manager has said that it framed the shown `window`: the
// window is inside a frame window of the manager's, which has set the
// frame's extents on it, keeps it in its normal state and shows it on the
// screen (read from the X server). Always so offscreen.
bool framedByManager(const QWidget *window);

// Whether a window manager runs on this display (offscreen: no).
bool managerRunning();

// Until the window manager has framed the shown `window` (its own word, read
// from the X server, not Qt's record of the frame) and the window stands
// still in its frame; true at once offscreen. When the word does not come
// within `timeoutMs`, or the window never stands still, the test fails
// naming the window, and false.
bool waitForFrame(QWidget *window, int timeoutMs = kFrameWaitMs);

// Shows `window` and waits until it is on the screen with its frame and the
// events of its showing are handled; false when it never came on the screen
// or the window manager never framed it.
bool showFramed(QWidget *window);

// Makes the shown `window` the active one, as the user's click on it does.
// Under a window manager the manager is asked, as a pager asks it, and the
// turn lasts until it has said that the window is the active one (on the
// X server) and Qt has heard so: a request of Qt's own (activateWindow()
// asks the manager too, besides giving the window the focus itself) that the
// manager handles only later would take the user to another window after
// the test's turn; nothing asked before comes after this one. Offscreen,
// activateWindow() until Qt says the window is active. When the word does
// not come within `timeoutMs` the test fails naming the window, and false.
bool activateAsTheUser(QWidget *window, int timeoutMs = kFrameWaitMs);

// Runs `act`, which brings up a real message box, and answers that box: once
// it is on the screen and the window manager, when one runs, has framed it,
// `answer` looks at it and presses one of its buttons.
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

// When the window manager starts on the display of runOnDisplay().
enum class Manager {
    AtStart,     // before the tests run
    WhenAsked,   // once a test asks for it (startManager()): until then the
                 // display has none, and windows are shown without a frame
};

// On a display whose window manager starts when asked: asks for it now. The
// manager takes the windows already shown and frames them.
void startManager();

// What a window manager does first when it frames the shown `window`, and
// no more: it takes the window into a frame window of its own, made 1x1 at
// the screen's top left corner (it places and sizes the frame only
// afterwards), and moves the window where the frame's border and title bar
// will be. Returns once the program has heard that the window moved; the
// window system then reports a frame smaller than the window. Only on a
// display where no window manager runs; false, with the reason in `why`,
// elsewhere.
bool beginFramingAsAManager(QWidget *window, QString *why);

class Display
{
public:
    // Starts the virtual display, and the window manager on it when `manager`
    // says so. When either is missing or does not start, unavailable() says
    // why.
    explicit Display(Manager manager = Manager::AtStart);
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
    // --gtest_filter) on the display, waiting at most `timeoutMs`; starts the
    // window manager when they ask for it.
    Run runTests(const QString &filter, int timeoutMs);

private:
    // Starts the window manager on the display; why not, when it does not.
    QString startManager();
    void stop();

    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> manager_;
    QString name_;
    QString unavailable_;
};

// The test runs this test program's tests that match `filter` (GoogleTest's
// --gtest_filter) once more on a virtual display with a real window manager,
// started as `manager` says, waiting at most `timeoutMs`, and passes when
// they pass there. Skipped, saying why, where there is no such display, and
// when they skip there.
void runOnDisplay(const QString &filter, int timeoutMs, Manager manager = Manager::AtStart);

} // namespace window_manager
