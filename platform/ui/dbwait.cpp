#include "platform/ui/dbwait.h"

#include "platform/db/database.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QThread>

#include <optional>

namespace ui {

namespace {

constexpr qint64 kQuietMs = 400;

struct Notice
{
    QPointer<QLabel> label;
    std::optional<BusyPointer> pointer;
    int repainting = 0;   // inside the events of a wait
};

Notice &notice()
{
    static Notice n;
    return n;
}

QLabel *makeLabel()
{
    // A tool tip's kind of window: shown over the others, it never takes
    // the activation nor the focus from the window the user works in.
    auto *label = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    label->setObjectName(QStringLiteral("esperaBase"));
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    label->setAttribute(Qt::WA_DeleteOnClose);
    label->setFocusPolicy(Qt::NoFocus);
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, darkBlue());
    p.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(p);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setLineWidth(1);
    label->setMargin(12);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Over the window the user works in, centred on it. A window too low to
// show the notice beside its own words (less than three notices high, as the
// backup's progress panel is) keeps them in sight: the notice stands just
// below it, or just above it when there is no room below on the screen.
// The window's frame is the one the program knows: a frameless panel has
// none, whatever the window system reports while a window manager takes it.
void placeNotice(QLabel *label, const QWidget *owner)
{
    centreWindow(label, owner);
    if (!owner || !owner->isVisible())
        return;
    const QRect frame = knownFrame(owner);
    if (frame.height() >= 3 * label->height())
        return;
    constexpr int kGap = 4;
    QRect placed(QPoint(0, 0), label->size());
    placed.moveCenter(frame.center());
    placed.moveTop(frame.bottom() + 1 + kGap);
    const QScreen *screen = owner->screen();
    const QRect inside = screen ? screen->availableGeometry() : QRect();
    if (inside.isValid()) {
        if (placed.bottom() > inside.bottom())
            placed.moveBottom(frame.top() - 1 - kGap);
        if (placed.right() > inside.right())
            placed.moveRight(inside.right());
        if (placed.left() < inside.left())
            placed.moveLeft(inside.left());
    }
    label->move(placed.topLeft());
}

void observe(const db::WaitState &state)
{
    // Only the windows' own thread shows anything (a worker that writes
    // waits quietly); a wait met while a window paints (a grid reading the
    // rows it shows) waits quietly too: painting cannot start again inside
    // a paint.
    if (!qApp || QThread::currentThread() != qApp->thread() || insidePaint())
        return;
    Notice &n = notice();
    if (n.repainting > 0)
        return;   // a wait that began while another one repaints the windows
    if (state.finished) {
        // Hidden, not closed: long work under way (ui::LongWork) drops the
        // close a window system delivers, and the notice would stay.
        if (n.label) {
            n.label->hide();
            n.label->deleteLater();
        }
        n.label = nullptr;
        n.pointer.reset();
        return;
    }
    if (state.waitedMs >= kQuietMs || state.importing) {
        const bool fresh = !n.label;
        if (fresh)
            n.label = makeLabel();
        const QString text = databaseWaitText(state.waitedMs / 1000, state.importing, state.heldExclusively);
        if (n.label->text() != text) {
            n.label->setText(text);
            n.label->adjustSize();
        }
        if (fresh) {
            QWidget *owner = QApplication::activeWindow();
            if (!owner)
                owner = currentForm();
            placeNotice(n.label, owner);
            n.label->show();
            n.pointer.emplace();
        }
    }
    ++n.repainting;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    --n.repainting;
}

} // namespace

QString databaseWaitText(qint64 seconds, bool importing, bool heldExclusively)
{
    const QString waited = seconds > 0 ? QStringLiteral(" (%1 s)").arg(seconds) : QString();
    if (importing)
        return QStringLiteral("Otra estación está importando los datos de la casa central.\n"
                              "Esperando la base de datos…")
               + waited;
    if (heldExclusively)
        return QStringLiteral("Otra estación tiene la base de datos en uso exclusivo.\n"
                              "Esperando la base de datos…")
               + waited;
    return QStringLiteral("Esperando la base de datos…") + waited;
}

void installDatabaseWaitNotice()
{
    db::setWaitObserver(observe);
}

void removeDatabaseWaitNotice()
{
    db::setWaitObserver({});
    Notice &n = notice();
    delete n.label;
    n.pointer.reset();
}

QWidget *databaseWaitNotice()
{
    return notice().label;
}

bool databaseWaitUnderWay()
{
    return notice().repainting > 0;
}

} // namespace ui
