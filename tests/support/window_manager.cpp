/*
 * Runs widget tests on a virtual X display with a window manager and, inside such a run, asks the
 * X server where windows and their frames stand. runOnDisplay() works in the calling test program:
 * it creates a Display, which starts the server and, if wanted, the manager as child processes,
 * then runs this same executable again with a test filter and judges its exit code and output. In
 * that second process onRealDisplay() is true, and the helpers set the server's view of a window
 * against Qt's own record, which follows only as events are handled. The processes talk through
 * standard output: a display number, a ready line, or the child's request for the manager.
 */
#include "support/window_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

namespace window_manager {

namespace {

// Reads the lines `process` writes until one passes `wanted` or `timeoutMs`
// passes: that line, without its end, or an empty text; `seen` gets every
// line read, to tell what went wrong.
QString lineWhere(QProcess &process, const std::function<bool(const QString &)> &wanted, int timeoutMs,
                  QString *seen = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // Lines already received are looked at before the process's state, so the last words of a
        // process that has ended still count. A last line without its line end is not returned.
        while (process.canReadLine()) {
            const QString line = QString::fromLocal8Bit(process.readLine()).trimmed();
            if (seen)
                *seen += line + QLatin1Char('\n');
            if (wanted(line))
                return line;
        }
        if (process.state() == QProcess::NotRunning)
            break;
        // Sleeps at most 200 ms at a time so that the limit is checked again. The floor of 1
        // matters because Qt takes -1 as waiting without limit: with a limit of 20000, 19950 ms
        // elapsed gives 50, and 20001 gives 1 instead of -1.
        process.waitForReadyRead(int(qMax<qint64>(1, qMin<qint64>(200, timeoutMs - clock.elapsed()))));
    }
    return {};
}

// The line with which a test on a display whose window manager starts when
// asked asks for it (on its standard output, which runTests() reads).
constexpr const char *kStartManagerLine = "window_manager: start the window manager";

// ------------------------------------------------------------ the X server

// The X server's answers, through Qt's own connection to it.
template <class Reply>
using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

// XCB hands over replies allocated with malloc, so the caller must release them with free. A null
// reply (the request failed) stays null and has to be tested before use.
template <class Reply>
XReply<Reply> xReply(Reply *reply)
{
    return XReply<Reply>(reply, &std::free);
}

// Null when the program does not run on X or has no application object yet. The connection belongs
// to Qt and must not be closed here.
xcb_connection_t *xConnection()
{
    if (!onRealDisplay() || !qGuiApp)
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atomNamed(xcb_connection_t *c, const char *name)
{
    // The 0 lets the server create an atom it does not know yet, so an unused name still gives a
    // valid atom. A property of that name is then simply absent, and propertyOf() returns nothing
    // for it.
    auto reply = xReply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The root of the first screen the server lists.
xcb_window_t rootWindow(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The 32-bit values of a window's property of `type`, as the server has them.
std::vector<uint32_t> propertyOf(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    // Asks for at most 16 values of 32 bits and leaves the property in place (the first 0 means no
    // deletion). A missing property or one of another type comes back with a different type, which
    // the next test turns into an empty list.
    auto reply = xReply(xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 16), nullptr));
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    // The length is in bytes: four frame extents are 16 bytes, hence 4 values. They are copied
    // because the reply is freed on return.
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// What the X server holds of a shown top-level window.
struct ServerView
{
    bool known = false;        // the server answered
    bool reparented = false;   // into a frame window, not a child of the root
    bool shown = false;        // the window manager's state for it is "normal"
    bool viewable = false;     // mapped, in a frame that is mapped too
    std::optional<QMargins> extents;   // of the frame, as the manager set them
    QRect client;              // the window itself on the screen

    // The manager frames a window in several steps that the server shows one by one, so a single
    // sign is not enough: the extents may be set while the window is not yet on the screen.
    bool framed() const { return known && reparented && shown && viewable && extents.has_value(); }
    // With no extents known this is the window's own rectangle. With left 4, top 24, right 4,
    // bottom 4, a window at 100,100 of 200x100 has its frame at 96,76 of 208x128.
    QRect frame() const { return client.marginsAdded(extents.value_or(QMargins())); }
};

// Takes one look without waiting for a change. `known` stays false when there is no X connection,
// the widget has no native window yet, or the server fails to answer one of the questions.
ServerView serverView(const QWidget *window)
{
    ServerView view;
    xcb_connection_t *c = xConnection();
    if (!c || !window->windowHandle())
        return view;
    const auto id = xcb_window_t(window->winId());
    auto tree = xReply(xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr));
    auto geometry = xReply(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    auto attributes = xReply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    if (!tree || !geometry || !attributes)
        return view;
    // The geometry's own position is relative to the parent, which is the frame once the window is
    // framed. Translating the window's corner 0,0 to the root gives its place on the screen
    // instead.
    auto at = xReply(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, tree->root, 0, 0), nullptr));
    if (!at)
        return view;
    view.known = true;
    view.reparented = tree->parent != tree->root;
    view.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    view.client = QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
    const xcb_atom_t wmState = atomNamed(c, "WM_STATE");
    // The WM_STATE property has a type of the same name, so the one atom serves as both.
    const std::vector<uint32_t> state = propertyOf(c, id, wmState, wmState);
    view.shown = !state.empty() && state.front() == 1;   // NormalState
    const std::vector<uint32_t> extents = propertyOf(c, id, atomNamed(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    if (extents.size() == 4)   // left, right, top, bottom
        view.extents = QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
    return view;
}

// Words for a failure message, telling which of the signs framed() needs was missing. The extents
// are written as left, top, right, bottom, not in the server's order.
std::string describe(const ServerView &view)
{
    if (!view.known)
        return "the X server does not know the window";
    std::ostringstream out;
    out << (view.reparented ? "in a frame window" : "not in a frame window") << ", "
        << (view.shown ? "in the manager's normal state" : "not in the manager's normal state") << ", "
        << (view.viewable ? "on the screen" : "not on the screen") << ", ";
    if (view.extents)
        out << "frame extents " << view.extents->left() << "," << view.extents->top() << ","
            << view.extents->right() << "," << view.extents->bottom();
    else
        out << "no frame extents";
    out << ", at " << view.client.x() << "," << view.client.y() << " size " << view.client.width() << "x"
        << view.client.height();
    return out.str();
}

// The window as a failure names it.
std::string nameOf(const QWidget *window)
{
    QString name = window->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(window->metaObject()->className());
    if (!window->windowTitle().isEmpty())
        name += QStringLiteral(" (\"%1\")").arg(window->windowTitle());
    return name.toStdString();
}

} // namespace

// True under Qt's xcb platform, which runTests() sets for the child. Under the offscreen platform
// it is false, and helpers such as frameOf() and waitForFrame() then do without the server.
bool onRealDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Centres `size` in `area`, then pushes it inside `screen`. Right and bottom come first so that
// left and top win when it does not fit: 1000 wide on a screen 800 wide starts at -100, goes to
// -200 to meet the right edge, and ends at 0, its left end visible.
QRect centredWhole(const QRect &area, const QSize &size, const QRect &screen)
{
    QRect r(QPoint(0, 0), size);
    r.moveCenter(area.center());
    if (r.right() > screen.right())
        r.moveRight(screen.right());
    if (r.bottom() > screen.bottom())
        r.moveBottom(screen.bottom());
    if (r.left() < screen.left())
        r.moveLeft(screen.left());
    if (r.top() < screen.top())
        r.moveTop(screen.top());
    return r;
}

QRect frameOf(const QWidget *window)
{
    if (!onRealDisplay())
        return window->frameGeometry();
    // Asks the server first, because Qt's record changes only once it has handled the events about
    // the frame.
    const ServerView view = serverView(window);
    return view.known ? view.frame() : window->frameGeometry();
}

// Off an X display there is no manager to wait for, so the answer is true.
bool framedByManager(const QWidget *window)
{
    return !onRealDisplay() || serverView(window).framed();
}

bool managerRunning()
{
    xcb_connection_t *c = xConnection();
    // A manager that follows the EWMH convention sets this property on the root window. Its
    // presence is what counts here; the window it names is not looked up.
    return c && !propertyOf(c, rootWindow(c), atomNamed(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).empty();
}

// A false result has already recorded a test failure, so callers need not add one. One clock
// covers both stages: time spent waiting for the frame is taken from the time left to stand still.
bool waitForFrame(QWidget *window, int timeoutMs)
{
    if (!onRealDisplay())
        return true;
    if (!xConnection()) {
        ADD_FAILURE() << "no connection to the X server to ask whether " << nameOf(window) << " is framed";
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    ServerView view = serverView(window);
    while (!view.framed()) {
        if (clock.elapsed() >= timeoutMs) {
            ADD_FAILURE() << "the window manager did not frame " << nameOf(window) << " within " << timeoutMs
                          << " ms: " << describe(view);
            return false;
        }
        // Waiting through QTest handles events, which the program needs in order to answer the
        // manager and to update Qt's geometry.
        QTest::qWait(20);
        view = serverView(window);
    }
    // Then still: the same frame on the server at three looks in a row, and
    // Qt's record of the window's own place that of the server (from it the
    // program places the windows it opens over this one).
    int still = 0;
    QRect last = view.frame();
    while (still < 3) {
        if (clock.elapsed() >= timeoutMs) {
            ADD_FAILURE() << nameOf(window) << " did not stand still in its frame within " << timeoutMs
                          << " ms: " << describe(view) << "; Qt has it at " << window->x() << ","
                          << window->y();
            return false;
        }
        QTest::qWait(100);
        view = serverView(window);
        const bool same = view.framed() && view.frame() == last && window->geometry() == view.client;
        // One differing look starts the count again, so success needs three equal looks in a row,
        // at least 300 ms after the frame appeared.
        still = same ? still + 1 : 0;
        last = view.frame();
    }
    return true;
}

// For an `act` that blocks in a modal message box: the timer fires in the box's own event loop,
// finds the box and hands it to `answer`, which must close it for `act` to return. When no box
// appears, `answer` is not called.
void answerRealBox(const std::function<void()> &act, const std::function<void(QMessageBox *box)> &answer)
{
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the waits below, since they handle events and the timer would otherwise
        // fire again inside them and answer the same box twice.
        poll.stop();
        if (managerRunning())
            waitForFrame(box);
        else
            EXPECT_TRUE(QTest::qWaitForWindowExposed(box)) << nameOf(box) << " never came on the screen";
        // Reached even when the wait above failed, which is recorded by then, so that the box does
        // not keep `act` blocked.
        answer(box);
    });
    poll.start();
    act();
    // Covers an `act` that returned without showing a box.
    poll.stop();
}

bool showFramed(QWidget *window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    const bool framed = waitForFrame(window);
    // Lets the program handle what the framing left in its queue, including events that the first
    // handlers post in turn.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return framed;
}

namespace {

// Whether the window manager says `window` is the active one.
bool activeByManager(xcb_connection_t *c, const QWidget *window)
{
    const std::vector<uint32_t> active =
        propertyOf(c, rootWindow(c), atomNamed(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    return !active.empty() && active.front() == uint32_t(window->winId());
}

} // namespace

// With a manager, the window asks through the manager's own protocol instead of Qt's
// activateWindow(), marked as the user's choice, because a manager may refuse focus to a program
// that takes it by itself. Without one, Qt's call is used. A false result has already recorded a
// failure.
bool activateAsTheUser(QWidget *window, int timeoutMs)
{
    xcb_connection_t *c = managerRunning() ? xConnection() : nullptr;
    if (!c) {
        window->activateWindow();
        if (QTest::qWaitForWindowActive(window, timeoutMs))
            return true;
        ADD_FAILURE() << nameOf(window) << " did not become the active window within " << timeoutMs << " ms";
        return false;
    }
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = xcb_window_t(window->winId());
    request.type = atomNamed(c, "_NET_ACTIVE_WINDOW");
    request.data.data32[0] = 2;   // from a pager: the user's own choice
    request.data.data32[1] = XCB_CURRENT_TIME;
    // The request goes to the root window with these two masks, as EWMH lays down, because the
    // manager listens there for such messages. It names the window to activate in its own `window`
    // field.
    xcb_send_event(c, 0, rootWindow(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&request));
    // XCB keeps requests in a buffer; without the flush the manager might not see this one before
    // the wait begins.
    xcb_flush(c);
    // Both sides must agree: the manager may name the window active before Qt has handled the
    // focus event. The failure message tells which side was missing.
    if (QTest::qWaitFor([c, window] { return activeByManager(c, window) && window->isActiveWindow(); }, timeoutMs))
        return true;
    ADD_FAILURE() << "the window manager did not make " << nameOf(window) << " the active window within "
                  << timeoutMs << " ms (" << (activeByManager(c, window) ? "it says it did" : "it says it did not")
                  << ", Qt " << (window->isActiveWindow() ? "heard so" : "did not hear so") << ")";
    return false;
}

// Called in the child process. It merely writes the request line; the parent's runTests() reads it
// and calls Display::startManager(). It does not wait, so a caller that needs the manager must
// wait for managerRunning().
void startManager()
{
    std::fprintf(stdout, "\n%s\n", kStartManagerLine);
    // Output to a pipe is buffered, so without the flush the parent could wait for a line the
    // child still holds.
    std::fflush(stdout);
}

// Does by hand the first part of a manager's work: the window is put into a frame, but neither
// extents nor WM_STATE are set, so framedByManager() does not take it as framed. Needs a display
// without a manager and a shown window that is still a child of the root. On false, `why` tells
// the reason, and no test failure is recorded.
bool beginFramingAsAManager(QWidget *window, QString *why)
{
    xcb_connection_t *c = xConnection();
    if (!c) {
        *why = QStringLiteral("not on a virtual display");
        return false;
    }
    if (managerRunning()) {
        *why = QStringLiteral("a window manager runs on this display");
        return false;
    }
    const ServerView view = serverView(window);
    if (!view.known || view.reparented) {
        *why = QStringLiteral("the window is not shown on its own: ") + QString::fromStdString(describe(view));
        return false;
    }
    // The frame window, made 1x1 at the screen's corner; the window taken
    // into it, and moved where the frame's border and title bar will be.
    const QPoint inFrame(4, 24);
    const auto id = xcb_window_t(window->winId());
    const xcb_window_t frame = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, frame, rootWindow(c), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // Taken in at 0,0 first and moved afterwards, so the program sees the window at the frame's
    // corner before its final place, in separate steps.
    xcb_reparent_window(c, id, frame, 0, 0);
    xcb_map_window(c, frame);
    const uint32_t at[] = {uint32_t(inFrame.x()), uint32_t(inFrame.y())};
    // The values must follow the order of the mask's bits, x before y.
    xcb_configure_window(c, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
    xcb_flush(c);
    // Until the program has heard that the window stands there.
    if (!QTest::qWaitFor([window, inFrame] { return window->geometry().topLeft() == inFrame; }, kFrameWaitMs)) {
        *why = QStringLiteral("the program did not hear that the window was taken into a frame");
        return false;
    }
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return true;
}

// On an X display the picture is the whole screen, with frames and other windows; otherwise it is
// the widget alone. The "wm-" prefix keeps the two kinds from overwriting each other under the
// same name.
void savePicture(QWidget *window, const QString &name)
{
    const QString folder = QStringLiteral(FILIAL_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    if (onRealDisplay())
        QTest::qWait(500);   // the screen repainted where a closed window stood
    const QImage picture = onRealDisplay() ? QGuiApplication::primaryScreen()->grabWindow(0).toImage()
                                           : window->grab().toImage();
    picture.save(folder + QLatin1Char('/') + (onRealDisplay() ? QStringLiteral("wm-") : QString()) + name);
}

// Drags with a real pointer through an outside tool, so the manager moves the window as it would
// for a user. On false, `why` tells the reason; no test failure is recorded here.
bool dragByTitleBar(QWidget *window, const QPoint &by, QString *why)
{
    const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(kPointerTool));
    if (tool.isEmpty()) {
        *why = QStringLiteral("%1, which drags a window as the user does, is not installed (scripts/setup installs it)")
                   .arg(QString::fromLatin1(kPointerTool));
        return false;
    }
    // Near the left end of the title bar, past its icon, so that the pointer
    // stays on the screen while the window goes beyond its edges.
    const QRect frame = frameOf(window);
    // Halfway down the title bar, whose height is the distance from the frame's top to the
    // window's: a frame at 76 and a window at 100 give 88.
    const QPoint from(frame.left() + 60, frame.top() + (window->geometry().top() - frame.top()) / 2);
    const auto at = [](const QPoint &p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
    QStringList arguments{QStringLiteral("mousemove"), QStringLiteral("--sync")};
    arguments << at(from) << QStringLiteral("mousedown") << QStringLiteral("1");
    // Four moves with the button held, each measured from the start so that rounding does not add
    // up. For `by` 200,40 they lie 50,10, then 100,20, 150,30 and 200,40 away.
    for (int step = 1; step <= 4; ++step)
        arguments << QStringLiteral("mousemove") << QStringLiteral("--sync") << at(from + by * step / 4);
    arguments << QStringLiteral("mouseup") << QStringLiteral("1");
    QProcess drag;
    drag.setProcessChannelMode(QProcess::MergedChannels);
    drag.start(tool, arguments);
    // The tool waits for the pointer to move, which the display reports to
    // this program too: its events are handled meanwhile.
    QElapsedTimer clock;
    clock.start();
    while (drag.state() != QProcess::NotRunning && clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        drag.waitForFinished(20);
    }
    if (drag.state() != QProcess::NotRunning || drag.exitCode() != 0) {
        drag.kill();
        drag.waitForFinished(5000);
        *why = QStringLiteral("%1 did not drag the window: %2")
                   .arg(QString::fromLatin1(kPointerTool), QString::fromLocal8Bit(drag.readAll()));
        return false;
    }
    return true;
}

// Check unavailable() after construction: an empty text means the display can be used, otherwise
// it holds the reason and no process is left running.
Display::Display(Manager manager)
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString managerProgram = QStandardPaths::findExecutable(QString::fromLatin1(kWindowManager));
    if (server.isEmpty() || managerProgram.isEmpty()) {
        unavailable_ = QStringLiteral("no virtual display with a window manager here: %1 not installed "
                                      "(scripts/setup installs both)")
                           .arg(server.isEmpty() ? QStringLiteral("Xvfb") : QString::fromLatin1(kWindowManager));
        return;
    }
    // The server picks a free display number itself and writes it on its
    // standard output, so that test programs run side by side never meet.
    // It listens only on the abstract socket and keeps no lock file, so that
    // nothing is left in the machine's /tmp (/tmp/.X11-unix, /tmp/.Xn-lock).
    server_ = std::make_unique<QProcess>();
    server_->setProcessChannelMode(QProcess::SeparateChannels);
    // Standard error is not read here, so it is discarded; standard output must carry the display
    // number.
    server_->setStandardErrorFile(QProcess::nullDevice());
    server_->start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-nolisten"),
                            QStringLiteral("unix"), QStringLiteral("-nolock")});
    bool ok = false;
    // The first line that reads as a number is the display: "7" becomes the name ":7". `ok` keeps
    // the result of the last line tried, so it is false after a timeout or an early end.
    const QString number = lineWhere(*server_, [&ok](const QString &line) {
        line.toInt(&ok);
        return ok;
    }, 20000);
    if (!ok) {
        unavailable_ = QStringLiteral("the virtual display did not start");
        stop();
        return;
    }
    name_ = QLatin1Char(':') + number;
    if (manager == Manager::AtStart) {
        unavailable_ = startManager();
        if (!unavailable_.isEmpty())
            stop();
    }
}

// Returns an empty text on success, otherwise the reason with what the manager wrote. On failure
// manager_ stays set, so runTests() does not try again for a later request, and stop() still ends
// the process.
QString Display::startManager()
{
    // The window manager says it is ready by running its start-up command,
    // which writes a line on the output it shares with it.
    manager_ = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name_);
    manager_->setProcessEnvironment(environment);
    manager_->setProcessChannelMode(QProcess::MergedChannels);
    manager_->start(QStandardPaths::findExecutable(QString::fromLatin1(kWindowManager)),
                    {QStringLiteral("--sm-disable"), QStringLiteral("--startup"), QStringLiteral("echo ready")});
    QString said;
    if (lineWhere(*manager_, [](const QString &line) { return line == QLatin1String("ready"); }, 20000, &said)
            .isEmpty())
        return QStringLiteral("the window manager %1 did not start on the virtual display %2: %3")
            .arg(QString::fromLatin1(kWindowManager), name_, said);
    return {};
}

Display::~Display()
{
    stop();
}

// The manager goes first, as it is a client of the server and would lose its display otherwise.
// Each process gets 5 seconds to end by itself before it is killed. Pointers are reset, so a
// second call, as from the destructor after a failed start, does nothing.
void Display::stop()
{
    for (std::unique_ptr<QProcess> *p : {&manager_, &server_}) {
        if (*p && (*p)->state() != QProcess::NotRunning) {
            (*p)->terminate();
            if (!(*p)->waitForFinished(5000)) {
                (*p)->kill();
                (*p)->waitForFinished(5000);
            }
        }
        p->reset();
    }
}

// Runs this same executable as a child that sees the virtual display and uses Qt's xcb platform. A
// child still running after `timeoutMs` is killed, and `finished` stays false.
Display::Run Display::runTests(const QString &filter, int timeoutMs)
{
    Run run;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Keeps the child from finding the user's own Wayland session through the environment it
    // inherits.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setStandardInputFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    // Its output is read as it comes, for a test's call for the manager.
    QElapsedTimer clock;
    clock.start();
    QByteArray output;
    const auto readLines = [&] {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine();
            output += line;
            // Inside the class this name means Display::startManager(), which blocks until the
            // manager is ready; that time counts towards `timeoutMs`. A manager already there,
            // started at once or on an earlier request, is kept.
            if (line.trimmed() == kStartManagerLine && !manager_) {
                const QString failed = startManager();
                if (!failed.isEmpty())
                    output += failed.toLocal8Bit() + '\n';
            }
        }
    };
    while (child.state() != QProcess::NotRunning && clock.elapsed() < timeoutMs) {
        child.waitForReadyRead(int(qMax<qint64>(1, qMin<qint64>(200, timeoutMs - clock.elapsed()))));
        readLines();
    }
    run.finished = child.state() == QProcess::NotRunning;
    if (!run.finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    // Picks up lines that came with the child's end; readAll() then takes a last piece without a
    // line end, as a crash may leave.
    readLines();
    output += child.readAll();
    // A crash or a kill gives -1, so it cannot pass for the exit code 0 of a successful run.
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.output = QString::fromLocal8Bit(output);
    return run;
}

// Must be called from a test, since its outcome is that test's: skipped, failed or passed.
// GTEST_SKIP and the ASSERT macros return from this function only, so the caller goes on after it.
void runOnDisplay(const QString &filter, int timeoutMs, Manager manager)
{
    // The child may run the very test that called this function; skipping here keeps it from
    // starting a display and a child of its own.
    if (onRealDisplay())
        GTEST_SKIP() << "this program already runs on a display";
    Display display(manager);
    if (!display.unavailable().isEmpty())
        GTEST_SKIP() << display.unavailable().toStdString();
    const Display::Run run = display.runTests(filter, timeoutMs);
    const std::string output = run.output.toStdString();
    ASSERT_TRUE(run.finished) << output;
    ASSERT_EQ(run.exitCode, 0) << output;
    // A single skipped test in the child marks the calling test as skipped, even if others passed,
    // so that a run with gaps does not look complete.
    if (run.output.contains(QLatin1String("[  SKIPPED ]")))
        GTEST_SKIP() << output;
    EXPECT_TRUE(run.output.contains(QLatin1String("[  PASSED  ]"))) << output;
}

} // namespace window_manager
