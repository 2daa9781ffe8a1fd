/*
 * Waits for a window's activation and runs a callback before the normal-priority events already in
 * the queue. An event filter on the window sees the activation and posts a high-priority event to
 * its own object; handling that event runs the callback and lets the wait end.
 */
#include "support/one_batch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>

namespace one_batch {

namespace {

// Hears the window's activation and runs `next` from an event posted ahead
// of every event posted so far.
class Ahead : public QObject
{
public:
    Ahead(QWidget *window, const std::function<void()> &next) : window_(window), next_(next)
    {
        window->installEventFilter(this);
    }
    ~Ahead() override
    {
        // The callback may have deleted the window, which the QPointer then shows as null.
        if (window_)
            window_->removeEventFilter(this);
    }
    bool ran = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Posted once, however often the window is activated during the wait.
        if (watched == window_ && event->type() == QEvent::WindowActivate && !posted_) {
            posted_ = true;
            QCoreApplication::postEvent(this, new QEvent(kRun), Qt::HighEventPriority);
        }
        // False lets the window handle its activation as usual.
        return false;
    }
    bool event(QEvent *event) override
    {
        if (event->type() != kRun)
            return QObject::event(event);
        ran = true;
        next_();
        return true;
    }

private:
    static constexpr QEvent::Type kRun = QEvent::Type(QEvent::User + 78);
    QPointer<QWidget> window_;
    std::function<void()> next_;
    bool posted_ = false;
};

} // namespace

bool activateThen(QWidget *window, const std::function<void()> &next)
{
    Ahead ahead(window, next);
    window->activateWindow();
    return QTest::qWaitFor([&ahead] { return ahead.ran; }, 5000);
}

} // namespace one_batch
