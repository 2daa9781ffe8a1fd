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
#include <gtest/gtest.h>

#include <functional>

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
        while (process.canReadLine()) {
            const QString line = QString::fromLocal8Bit(process.readLine()).trimmed();
            if (seen)
                *seen += line + QLatin1Char('\n');
            if (wanted(line))
                return line;
        }
        if (process.state() == QProcess::NotRunning)
            break;
        process.waitForReadyRead(int(qMax<qint64>(1, qMin<qint64>(200, timeoutMs - clock.elapsed()))));
    }
    return {};
}

} // namespace

bool onRealDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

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

void waitForFrame(QWidget *window)
{
    if (!onRealDisplay())
        return;
    (void)QTest::qWaitFor([window] { return window->frameGeometry() != window->geometry(); }, 5000);
    QRect last;
    (void)QTest::qWaitFor([window, &last] {
        const QRect now = window->frameGeometry();
        const bool still = now == last;
        last = now;
        QTest::qWait(100);
        return still;
    }, 5000);
}

void answerRealBox(const std::function<void()> &act, const std::function<void(QMessageBox *box)> &answer)
{
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        waitForFrame(box);
        answer(box);
    });
    poll.start();
    act();
    poll.stop();
}

bool showFramed(QWidget *window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    waitForFrame(window);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return true;
}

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
    const QRect frame = window->frameGeometry();
    const QPoint from(frame.left() + 60, frame.top() + (window->geometry().top() - frame.top()) / 2);
    const auto at = [](const QPoint &p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
    QStringList arguments{QStringLiteral("mousemove"), QStringLiteral("--sync")};
    arguments << at(from) << QStringLiteral("mousedown") << QStringLiteral("1");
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

Display::Display()
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString manager = QStandardPaths::findExecutable(QString::fromLatin1(kWindowManager));
    if (server.isEmpty() || manager.isEmpty()) {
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
    server_->setStandardErrorFile(QProcess::nullDevice());
    server_->start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-nolisten"),
                            QStringLiteral("unix"), QStringLiteral("-nolock")});
    bool ok = false;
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

    // The window manager says it is ready by running its start-up command,
    // which writes a line on the output it shares with it.
    manager_ = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name_);
    manager_->setProcessEnvironment(environment);
    manager_->setProcessChannelMode(QProcess::MergedChannels);
    manager_->start(manager, {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                              QStringLiteral("echo ready")});
    QString said;
    if (lineWhere(*manager_, [](const QString &line) { return line == QLatin1String("ready"); }, 20000, &said)
            .isEmpty()) {
        unavailable_ = QStringLiteral("the window manager %1 did not start on the virtual display %2: %3")
                           .arg(QString::fromLatin1(kWindowManager), name_, said);
        stop();
    }
}

Display::~Display()
{
    stop();
}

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

Display::Run Display::runTests(const QString &filter, int timeoutMs) const
{
    Run run;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setStandardInputFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    run.finished = child.waitForFinished(timeoutMs);
    if (!run.finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.output = QString::fromLocal8Bit(child.readAll());
    return run;
}

void runOnDisplay(const QString &filter, int timeoutMs)
{
    if (onRealDisplay())
        GTEST_SKIP() << "this program already runs on a display";
    const Display display;
    if (!display.unavailable().isEmpty())
        GTEST_SKIP() << display.unavailable().toStdString();
    const Display::Run run = display.runTests(filter, timeoutMs);
    const std::string output = run.output.toStdString();
    ASSERT_TRUE(run.finished) << output;
    ASSERT_EQ(run.exitCode, 0) << output;
    if (run.output.contains(QLatin1String("[  SKIPPED ]")))
        GTEST_SKIP() << output;
    EXPECT_TRUE(run.output.contains(QLatin1String("[  PASSED  ]"))) << output;
}

} // namespace window_manager
