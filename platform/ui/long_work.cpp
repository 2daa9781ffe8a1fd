#include "platform/ui/long_work.h"

#include "platform/ui/form.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include <exception>

namespace ui {

namespace {

LongWork *current = nullptr;

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:   // text typed through an input method
        return true;
    default:
        return false;
    }
}

// The program window an event goes to.
QWidget *windowOf(QObject *receiver)
{
    if (auto *w = qobject_cast<QWidget *>(receiver))
        return w->window();
    if (auto *handle = qobject_cast<QWindow *>(receiver))
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->windowHandle() == handle)
                return top;
    return nullptr;
}

// Drops the user's input, the title bar's close and a window's activation
// (the work a window does when it becomes the current one, which may write
// and so wait behind the work's own write) while the work runs, except in a
// modal dialog shown meanwhile.
class InputGuard : public QObject
{
public:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        const bool input = isUserInput(event->type()) || event->type() == QEvent::WindowActivate;
        const bool closing = event->type() == QEvent::Close && event->spontaneous();
        if (!input && !closing)
            return false;
        QWidget *modal = QApplication::activeModalWidget();
        QWidget *window = windowOf(receiver);
        if (modal && window == modal)
            return false;
        if (closing)
            event->ignore();
        return true;
    }
};

} // namespace

LongWork::LongWork(QWidget *window) : outer_(current)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (window) {
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (w->focusPolicy() != Qt::NoFocus && !w->testAttribute(Qt::WA_Disabled)) {
                w->setEnabled(false);
                disabled_.append(w);
            }
        }
    }
    // An activation that came before the work began, its work still waiting,
    // is the user's turn to that window in the batch of the click that began
    // the work: held over to the work's end, not dropped as one that comes
    // while it runs.
    detail::longWorkBegins();
    uncaught_ = std::uncaught_exceptions();
    guard_ = new InputGuard;
    qApp->installEventFilter(guard_);
    sincePaint_.start();
    current = this;
}

LongWork::~LongWork()
{
    current = outer_;
    qApp->removeEventFilter(guard_);
    delete guard_;
    for (const QPointer<QWidget> &w : std::as_const(disabled_))
        if (w)
            w->setEnabled(true);
    QGuiApplication::restoreOverrideCursor();
    // Last, the windows answering again: the activation held over.
    detail::longWorkEnds(std::uncaught_exceptions() > uncaught_);
}

void LongWork::keepPainting()
{
    if (sincePaint_.elapsed() < kPaintEveryMs)
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    sincePaint_.restart();
}

void LongWork::keepPaintingCurrent()
{
    if (current)
        current->keepPainting();
}

} // namespace ui
