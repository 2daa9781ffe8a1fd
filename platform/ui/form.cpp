#include "platform/ui/form.h"

#include "platform/ui/application.h"
#include "platform/ui/dbwait.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/program_context.h"
#include "platform/ui/window_frame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QPalette>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <optional>
#include <utility>

namespace ui {

// ---------------------------------------------------------------- registry

class FormRegistry
{
public:
    static FormRegistry &get()
    {
        static FormRegistry r;
        return r;
    }

    QHash<QString, QPointer<Form>> loaded;
    QList<QPointer<Form>> loadOrder;   // the loaded windows, the first loaded first
    QList<QPointer<Form>> stack;     // shown program windows, the last one on top
    QPointer<Form> current;
    int quiet = 0;   // while every window is being unloaded, nothing is activated
    QPointer<Form> asked;        // the window being asked whether it may close
    bool askedInFront = false;   // ... brought to the front for its question
    // Advanced each time the program itself settles which window is the
    // current one (a window shown, the one beneath a closed window, a window
    // brought forward to be asked), when an asking begins and ends, and when
    // long work begins. Qt's word that a window became active is acted upon
    // only while this stands where it stood when the word came.
    quint64 programMoves = 0;
    // The latest of Qt's words not yet acted upon, and programMoves when it
    // came.
    QPointer<Form> waiting;
    quint64 waitingMoves = 0;
    int longWork = 0;   // long work under way, nested ones counted
    // The window the user turned to in the batch of the click that began
    // long work: the current one since the work began, its activation work
    // held over to the work's end.
    QPointer<Form> heldOver;

    void add(Form *f)
    {
        loaded.insert(f->objectName(), f);
        loadOrder.append(f);
    }

    void forget(Form *f)
    {
        auto it = loaded.find(f->objectName());
        if (it != loaded.end() && (it.value() == f || it.value().isNull()))
            loaded.erase(it);
        loadOrder.removeIf([f](const QPointer<Form> &p) { return p.isNull() || p == f; });
    }

    void dropFromStack(Form *f)
    {
        stack.removeIf([f](const QPointer<Form> &p) { return p.isNull() || p == f; });
    }

    // The program settles the current window itself: Qt's words that came
    // before are older than that, and an activation held over long work is
    // dropped unless that window stays the current one.
    void moved(const Form *to = nullptr)
    {
        ++programMoves;
        if (heldOver.data() != to)
            heldOver = nullptr;
    }

    void setCurrent(Form *f)
    {
        moved(f);
        dropFromStack(f);
        stack.append(f);
        if (current == f)
            return;
        current = f;
        f->activate();
    }

    void shown(Form *f) { setCurrent(f); }

    // The current window, on top of the program's windows, without its
    // activation work.
    void setCurrentQuietly(Form *f)
    {
        moved();
        dropFromStack(f);
        stack.append(f);
        current = f;
    }

    Form *presentAsked()
    {
        Form *f = asked;
        if (!f || !f->isLoaded())
            return nullptr;
        if (!askedInFront) {
            askedInFront = true;
            f->comeForwardToAsk();
        }
        return f;
    }

    // A window went away: the window beneath it becomes current again.
    void gone(Form *f, bool fallBack)
    {
        dropFromStack(f);
        if (heldOver == f)
            heldOver = nullptr;
        if (current != f && !current.isNull())
            return;
        current = nullptr;
        if (!fallBack || quiet)
            return;
        for (qsizetype i = stack.size() - 1; i >= 0; --i) {
            Form *g = stack.at(i);
            if (g && g->isLoaded() && g->isVisible() && !g->isMinimized()) {
                setCurrent(g);
                if (current == g)
                    g->activateWindow();
                return;
            }
        }
    }

    // Qt says a program window became the active window. Its activation work
    // is the user's return to it, and runs once the events being handled are
    // through, only when that is still what happened:
    // - the window is still the active one (a window shown and at once
    //   covered by another must not count) and not the current one already
    //   (a message box closing, a return from another application);
    // - the program has not settled the current window itself since Qt's
    //   word came (programMoves): a window it showed or brought forward to
    //   ask whether it may close, long work it began. Such a word is older
    //   than what the program did: a press on a window and the release that
    //   clicks one of its buttons come in one batch when the program is slow,
    //   and the work of that activation, still waiting when the click asks
    //   another window whether it may close, must not run while that window
    //   comes forward, nor after its answer;
    // - no window is being asked whether it may close: being asked is not the
    //   user turning to a window, and its question changes nothing but what
    //   its answer says (the asking's end counts as a move, so a word that
    //   came meanwhile is dropped too).
    // While the program waits for another workstation, the work (which may
    // read, write or reopen the database) waits for the wait's end, as the
    // user's keys do, and is then weighed as above.
    // Long work that begins before the word is acted upon (the press that
    // made a window active and the click on its button that began the work
    // came in one batch) holds it over to the work's end instead
    // (longWorkBegins()).
    void qtActivated(Form *f) { queueActivation(f, programMoves, 0); }

    void queueActivation(Form *f, quint64 movesThen, int delayMs)
    {
        QPointer<Form> p(f);
        waiting = p;
        waitingMoves = movesThen;
        QTimer::singleShot(delayMs, f, guarded([this, p, movesThen] {
            if (p && movesThen == programMoves && !asked && databaseWaitUnderWay()) {
                queueActivation(p, movesThen, kActivationRetryMs);
                return;
            }
            if (waiting == p)
                waiting = nullptr;
            if (!p || movesThen != programMoves || asked)
                return;
            if (p->isLoaded() && p->isVisible() && p->isActiveWindow() && current != p)
                setCurrent(p);
        }));
    }
    static constexpr int kActivationRetryMs = 100;

    // Long work begins. Qt's words not yet acted upon are dropped, as those
    // that come while it runs are (ui::LongWork drops them), but one: the
    // word still waiting when the outermost work begins is the user's turn
    // to a window, in the batch of the click that began the work. Weighed as
    // it would have been (still the active window, not the current one, no
    // window being asked), that window becomes the current one, on top of
    // the program's windows, and its activation work is held over to the
    // work's end: it must not run while the work runs (it may write, and
    // would wait behind the work's own write).
    void longWorkBegins()
    {
        if (longWork++ == 0) {
            Form *f = waiting;
            if (f && waitingMoves == programMoves && !asked && !quiet && f->isLoaded() && f->isVisible()
                && f->isActiveWindow() && current != f) {
                dropFromStack(f);
                stack.append(f);
                current = f;
                heldOver = f;
                listenForTheActiveWindow();
            }
        }
        waiting = nullptr;
        ++programMoves;
    }

    // The outermost long work ends: the activation held over is weighed now
    // (see activateHeldOver()); work that ends with an error leaves it until
    // the error is being told.
    void longWorkEnds(bool byError)
    {
        if (longWork > 0)
            --longWork;
        if (longWork > 0 || !heldOver)
            return;
        if (byError)
            activateHeldOverLater(0);
        else
            guarded([this] { activateHeldOver(); })();
    }

    // The activation held over long work, once the work has ended, runs when
    // its window is the active one and still the current one (the program
    // settled no other meanwhile: showed one, closed that one, asked one
    // whether it may close), no window being asked. Until the window is
    // active it waits for Qt's word that it is (listenForTheActiveWindow()),
    // however long that takes: a dialog over it (the error's message) may be
    // open, the window system may not have given the window back yet once
    // that dialog closed, or the user may be in another application. It
    // waits too while the program waits for another workstation, as Qt's
    // word does. It is dropped when the program has settled another window
    // (moved()), and when the user has gone to another window of the program
    // meanwhile: that window is then the active one. It runs at most once.
    void activateHeldOver()
    {
        if (longWork > 0 || !heldOver)
            return;   // the end of the work under way runs it
        Form *f = heldOver;
        if (asked || quiet || !f->isLoaded() || !f->isVisible() || current != f) {
            heldOver = nullptr;
            return;
        }
        if (databaseWaitUnderWay()) {
            activateHeldOverLater(kActivationRetryMs);
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != f)
            return;   // the dialog's end changes the active window: Qt's word
        if (!f->isActiveWindow()) {
            auto *other = qobject_cast<Form *>(QApplication::activeWindow());
            if (other && other->isLoaded())
                heldOver = nullptr;
            return;   // until Qt's word that it is active
        }
        heldOver = nullptr;
        ++programMoves;
        f->activate();
    }

    void activateHeldOverLater(int delayMs)
    {
        QTimer::singleShot(delayMs, heldOver.data(), guarded([this] { activateHeldOver(); }));
    }

    // Qt's word that the active window changed (a dialog closed, the window
    // system gave a window back, the user turned to a window of the program
    // or to another application) weighs the activation held over again, once
    // the events being handled are through, as Qt's word for a window is.
    void listenForTheActiveWindow()
    {
        if (activeWindowWord)
            return;
        activeWindowWord = QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qApp, [this] {
            if (heldOver && longWork == 0)
                activateHeldOverLater(0);
        });
    }
    QMetaObject::Connection activeWindowWord;
};

namespace detail {

QString windowName(const QMetaObject &meta)
{
    QString name = QString::fromLatin1(meta.className());
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    return colons >= 0 ? name.mid(colons + 2) : name;
}

Form *findLoaded(const QString &name)
{
    auto &r = FormRegistry::get();
    auto it = r.loaded.constFind(name);
    if (it == r.loaded.constEnd() || it.value().isNull() || !it.value()->isLoaded())
        return nullptr;
    return it.value();
}

Form *presentAskedForm()
{
    return FormRegistry::get().presentAsked();
}

void longWorkBegins()
{
    FormRegistry::get().longWorkBegins();
}

void longWorkEnds(bool byError)
{
    FormRegistry::get().longWorkEnds(byError);
}

} // namespace detail

Form *findForm(const QString &name)
{
    return detail::findLoaded(name);
}

namespace {
QHash<QString, FormMaker> &formMakers()
{
    static QHash<QString, FormMaker> makers;
    return makers;
}
} // namespace

void registerFormMaker(const QString &name, FormMaker maker)
{
    formMakers().insert(name, std::move(maker));
}

bool isFormKnown(const QString &name)
{
    return formMakers().contains(name);
}

Form *formByName(const QString &name)
{
    if (Form *f = detail::findLoaded(name))
        return f;
    const auto it = formMakers().constFind(name);
    return it == formMakers().constEnd() ? nullptr : (*it)();
}

QList<Form *> loadedForms()
{
    QList<Form *> all;
    for (const QPointer<Form> &p : FormRegistry::get().loaded)
        if (p && p->isLoaded())
            all.append(p);
    return all;
}

Form *currentForm()
{
    return FormRegistry::get().current;
}

namespace {

bool framed(const QWidget *window)
{
    return !window->windowFlags().testFlag(Qt::FramelessWindowHint) && window->windowType() != Qt::Popup
           && window->windowType() != Qt::ToolTip;
}

bool ofFixedSize(const QWidget *window)
{
    return window->minimumSize() == window->maximumSize();
}

// The frames the window manager has been seen to put round the program's
// windows: one for windows the user may resize, one for windows of a fixed
// size (a window manager may give the first a grip along the bottom edge).
// The window manager frames the program's windows alike, so the frame of a
// window not framed yet is that of an earlier one of its kind.
struct SeenFrames
{
    std::optional<QMargins> resizable;
    std::optional<QMargins> fixedSize;
};

SeenFrames &seenFrames()
{
    static SeenFrames seen;
    return seen;
}

void rememberFrame(const QWidget *window, const QMargins &margins)
{
    SeenFrames &seen = seenFrames();
    (ofFixedSize(window) ? seen.fixedSize : seen.resizable) = margins;
}

} // namespace

QMargins knownFrameMargins(const QWidget *window)
{
    if (!window || !framed(window))
        return {};
    if (const std::optional<QMargins> reported = reportedFrameMargins(window)) {
        rememberFrame(window, *reported);
        return *reported;
    }
    // What the window manager reported meanwhile round the windows shown.
    for (const QWidget *shown : QApplication::topLevelWidgets()) {
        if (shown != window && framed(shown)) {
            if (const std::optional<QMargins> reported = reportedFrameMargins(shown))
                rememberFrame(shown, *reported);
        }
    }
    const SeenFrames &seen = seenFrames();
    const std::optional<QMargins> &sameKind = ofFixedSize(window) ? seen.fixedSize : seen.resizable;
    const std::optional<QMargins> &otherKind = ofFixedSize(window) ? seen.resizable : seen.fixedSize;
    if (sameKind)
        return *sameKind;
    if (otherKind)
        return *otherKind;
    // No frame seen yet: room for a title bar and thin borders.
    const int border = 4;
    const int titleBar = qMax(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window),
                              window->fontMetrics().height() + 10);
    return QMargins(border, titleBar + border, border, border);
}

QRect knownFrame(const QWidget *window)
{
    return window ? window->geometry().marginsAdded(knownFrameMargins(window)) : QRect();
}

namespace {

// The frame of `size` centred on `area` and moved in to be whole on
// `inside`; one larger than `inside` shows its top left corner, where its
// title bar is.
QRect centredWhole(const QRect &area, const QSize &size, const QRect &inside)
{
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(area.center());
    if (!inside.isValid())
        return placed;
    if (placed.right() > inside.right())
        placed.moveRight(inside.right());
    if (placed.bottom() > inside.bottom())
        placed.moveBottom(inside.bottom());
    if (placed.left() < inside.left())
        placed.moveLeft(inside.left());
    if (placed.top() < inside.top())
        placed.moveTop(inside.top());
    return placed;
}

// Puts the window itself where its frame `frame`, with `margins` round it,
// leaves it. (move() would place the frame or the window, as Qt has heard
// of the frame or not.)
void placeInside(QWidget *window, const QRect &frame, const QMargins &margins)
{
    window->setGeometry(QRect(frame.topLeft() + QPoint(margins.left(), margins.top()), window->size()));
}

// A window placed before the window manager had framed it was given the
// frame the program knew. The first time its own frame is reported, if that
// differs, it is placed again with it: the window manager decides the frame,
// and only then does the program learn it. Placed again from the sizes the
// program knows (the area, the window's size, the frame reported), never
// from where Qt last heard the window stood, which may be a request of the
// program's own that a later one has already replaced.
class Placement : public QObject
{
public:
    static constexpr const char *kName = "ui_placement";

    Placement(QWidget *window, const QRect &area, const QRect &inside, const QMargins &margins)
        : QObject(window), window_(window), area_(area), inside_(inside), margins_(margins)
    {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
        watchHandle();
    }

    static void forget(QWidget *window)
    {
        for (QObject *child : window->children()) {
            if (child->objectName() == QLatin1String(kName) && dynamic_cast<Placement *>(child))
                delete child;
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            // The frame may come later, without the window itself moving:
            // its platform window hears of it.
            watchHandle();
            [[fallthrough]];
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
            if (const std::optional<QMargins> reported = reportedFrameMargins(window_)) {
                rememberFrame(window_, *reported);
                done();
                place(*reported);
            }
            break;
        case QEvent::Hide:
            if (watched == window_)
                done();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void watchHandle()
    {
        QWindow *handle = window_->windowHandle();
        if (handle && handle != watching_) {
            handle->installEventFilter(this);
            watching_ = handle;
        }
    }

    void done()
    {
        window_->removeEventFilter(this);
        if (watching_)
            watching_->removeEventFilter(this);
        deleteLater();
    }

    void place(const QMargins &margins)
    {
        if (margins != margins_)
            placeInside(window_, centredWhole(area_, window_->size().grownBy(margins), inside_), margins);
    }

    QWidget *window_;
    QPointer<QWindow> watching_;
    QRect area_;
    QRect inside_;
    QMargins margins_;   // of the frame the window was placed in
};

} // namespace

void centreWindow(QWidget *window, const QWidget *owner)
{
    if (!window)
        return;
    QRect area;
    const QScreen *screen = nullptr;
    if (owner && owner != window && owner->isVisible()) {
        area = knownFrame(owner);
        screen = owner->screen();
    } else {
        screen = owner && owner->screen() ? owner->screen() : window->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            area = screen->availableGeometry();
    }
    if (!area.isValid())
        return;
    // Whole on the owner's screen, frame and title bar included: an owner
    // near an edge pushes the window in from it.
    const QRect inside = screen ? screen->availableGeometry() : QRect();
    const QMargins margins = knownFrameMargins(window);
    const QRect placed = centredWhole(area, window->size().grownBy(margins), inside);
    Placement::forget(window);
    placeInside(window, placed, margins);
    if (framed(window) && !reportedFrameMargins(window))
        new Placement(window, area, inside, margins);
}

void centreOnOwner(QWidget *window, const QWidget *owner)
{
    if (owner && owner != window && owner->isVisible())
        centreWindow(window, owner);
}

Qt::WindowFlags windowFlagsOf(Frame frame)
{
    const Qt::WindowFlags titleBar = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    switch (frame) {
    case Frame::Minimizable:
        return Qt::Window | titleBar | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    case Frame::Closable:
        return Qt::Window | titleBar | Qt::WindowCloseButtonHint;
    case Frame::Dialog:
        return Qt::Dialog | titleBar | Qt::WindowCloseButtonHint;
    case Frame::FixedDialog:
        return Qt::Dialog | titleBar | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
    case Frame::Tool:
        return Qt::Tool | titleBar;
    case Frame::Bare:
        return Qt::Tool | Qt::FramelessWindowHint;
    }
    return Qt::Window;
}

QColor darkBlue()
{
    return QColor(0, 0, 128);
}

void unloadAll()
{
    const QList<Form *> all = loadedForms();
    QList<QPointer<Form>> guarded(all.begin(), all.end());
    auto &r = FormRegistry::get();
    ++r.quiet;
    for (const QPointer<Form> &p : guarded)
        if (p)
            p->unload();
    --r.quiet;
}

bool queryCloseAll()
{
    const QList<QPointer<Form>> inOrder = FormRegistry::get().loadOrder;
    for (const QPointer<Form> &p : inOrder)
        if (p && !p->queryClose())
            return false;
    return true;
}

// ---------------------------------------------------------------- events

// One application-wide filter sees the events of every window before its
// controls do ("key preview") and hands those of program windows to them.
class FormEvents : public QObject
{
public:
    using QObject::QObject;

    static void install()
    {
        static QPointer<FormEvents> filter;
        if (!filter && qApp) {
            filter = new FormEvents(qApp);
            qApp->installEventFilter(filter);
        }
    }

    // A check or an F1 hook that fails with an error reports it here, and the
    // key or press that ran it is stopped.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        bool consumed = true;
        guarded([&] { consumed = filter(o, e); })();
        return consumed;
    }

    // A press is on its way to a control of `f`, before Qt moves the focus
    // for it: whatever stopped the press before, this one starts afresh.
    static void pressComing(Form *f)
    {
        f->mouseBlocked_ = false;
        f->pressSettled_ = true;
    }

private:
    bool filter(QObject *o, QEvent *e)
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::FocusIn:
        case QEvent::WindowActivate:
            break;
        default:
            return false;
        }
        // Only a drag can belong to a press that a failed check stopped.
        if (e->type() == QEvent::MouseMove
            && static_cast<QMouseEvent *>(e)->buttons() == Qt::NoButton)
            return false;
        if (o->isWindowType()) {
            // A press reaches the window before Qt moves the focus to the pressed
            // control: note where the focus is now, so that the move it makes
            // is seen as the press's (even in a window that is not active and
            // so was told of no focus change).
            if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
                for (Form *f : loadedForms())
                    if (static_cast<QObject *>(f->windowHandle()) == o)
                        f->syncFocus();
            return false;
        }
        if (!o->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(o);
        auto *f = qobject_cast<Form *>(w->window());
        if (!f || !f->isLoaded())
            return false;
        // Focus frames show from the first moment a control has the focus,
        // however it got it, not only once a key has moved it (the style's
        // default, which a click or an activation turns off again).
        if (e->type() == QEvent::FocusIn)
            f->setAttribute(Qt::WA_KeyboardFocusChange);

        switch (e->type()) {
        case QEvent::KeyPress: {
            // Only the first delivery, to the focus widget; a key that a control
            // ignores travels on to its parents and must not be handled twice.
            QWidget *focus = f->focusWidget();
            if (w != focus && !(focus == nullptr && w == f))
                return false;
            return f->handleKeyPress(static_cast<QKeyEvent *>(e));
        }
        case QEvent::Shortcut:
            return f->handleShortcut(w);
        case QEvent::MouseButtonPress:
            // A new press, unless its own focus move has been checked
            // already (see pressComing()).
            if (!f->pressSettled_)
                f->mouseBlocked_ = false;
            f->pressSettled_ = false;
            return f->handleMousePress();
        case QEvent::MouseButtonDblClick:
            // Qt moves the focus on a double click as on a press.
            return f->handleMousePress();
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            return f->mouseBlocked_;
        case QEvent::FocusIn:
            return f->handleFocusIn(w, static_cast<QFocusEvent *>(e)->reason());
        case QEvent::WindowActivate:
            if (w == f)
                FormRegistry::get().qtActivated(f);
            return false;
        default:
            return false;
        }
    }
};

namespace detail {

void mousePressComing(QObject *receiver)
{
    if (!receiver || !receiver->isWidgetType())
        return;
    auto *f = qobject_cast<Form *>(static_cast<QWidget *>(receiver)->window());
    if (f && f->isLoaded())
        FormEvents::pressComing(f);
}

} // namespace detail

// ---------------------------------------------------------------- Form

Form::Form(QWidget *parent) : QWidget(parent, Qt::Window)
{
    FormEvents::install();
}

Form::~Form()
{
    // The controls outlive this part of the window: they must not call back.
    for (auto it = rules_.keyBegin(); it != rules_.keyEnd(); ++it)
        disconnect(*it, &QObject::destroyed, this, nullptr);
    if (countedIn_) {
        if (int *open = programContext().openWindows)
            --*open;
        countedIn_ = false;
    }
    auto &r = FormRegistry::get();
    r.forget(this);
    r.gone(this, false);
}

void Form::load()
{
    if (loaded_ || loading_ || unloading_)
        return;
    if (objectName().isEmpty())
        setObjectName(detail::windowName(*metaObject()));
    if (Form *other = detail::findLoaded(objectName()); other && other != this) {
        qWarning("Window %s is loaded already; a second instance is not loaded",
                 qPrintable(objectName()));
        return;
    }
    loading_ = true;
    loaded_ = true;
    FormRegistry::get().add(this);
    if (counted_) {
        if (int *open = programContext().openWindows)
            ++*open;
        countedIn_ = true;
    }
    try {
        onLoad();
    } catch (...) {
        // A window whose loading failed half-way is never used: it goes as an
        // unloaded one does (without onUnload(), which expects a loaded
        // window), and the next reference loads a fresh instance.
        loading_ = false;
        unloading_ = true;
        discard();
        throw;
    }
    loading_ = false;
}

void Form::unload()
{
    if (!loaded_ || unloading_)
        return;
    unloading_ = true;
    try {
        onUnload();
    } catch (...) {
        unloading_ = false;   // still loaded: a later unload tries again
        throw;
    }
    discard();
}

void Form::discard()
{
    if (countedIn_) {
        if (int *open = programContext().openWindows)
            --*open;
        countedIn_ = false;
    }
    loaded_ = false;
    auto &r = FormRegistry::get();
    r.forget(this);
    QWidget::setVisible(false);
    r.gone(this, true);
    emit hiddenOrUnloaded();
    deleteLater();
}

void Form::setVisible(bool visible)
{
    if (visible) {
        if (!loaded_) {
            load();
            if (!loaded_)
                return;
        }
        const bool wasVisible = isVisible();
        QWidget::setVisible(true);
        if (wasVisible) {
            raise();
            activateWindow();
        }
        if (loaded_ && isVisible())
            FormRegistry::get().shown(this);
    } else {
        const bool wasVisible = isVisible();
        QWidget::setVisible(false);
        if (wasVisible && loaded_) {
            FormRegistry::get().gone(this, true);
            emit hiddenOrUnloaded();
        }
    }
}

void Form::showModal()
{
    if (isVisible() && windowModality() == Qt::NonModal) {
        qWarning("Window %s is shown already and cannot be shown modally",
                 qPrintable(objectName()));
        return;
    }
    detail::execModal(*this);
}

void Form::minimize()
{
    setWindowState(windowState() | Qt::WindowMinimized);
}

void Form::restore()
{
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
}

void Form::setFrame(Frame frame)
{
    setWindowFlags(windowFlagsOf(frame));
}

void Form::setBackColor(const QColor &back)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, back);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);
}

void Form::setCaption(const QString &title)
{
    const auto &branchName = programContext().branchName;
    setWindowTitle(title + QStringLiteral(" - ") + (branchName ? branchName() : QString()));
}

int Form::widthForCaption() const
{
    // The window manager draws the title bar in a font of its own, which the
    // program cannot know: the desktop's general font in bold is as large as
    // a title bar's usually is (the program's own is narrower). Beside the
    // caption: the icon and three boxes (some window managers show the
    // minimise and maximise boxes whatever the window asks for), each as
    // wide as the bar is high, and the borders.
    int text = 0;
    int height = 0;
    for (QFont bold : {QFontDatabase::systemFont(QFontDatabase::GeneralFont), font()}) {
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        text = qMax(text, metrics.horizontalAdvance(windowTitle()));
        height = qMax(height, metrics.height());
    }
    const int bar = qMax(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), height + 6);
    constexpr int kBorders = 16;
    return text + 4 * bar + kBorders;
}

bool Form::queryClose()
{
    if (!loaded_ || unloading_)
        return true;
    // While it is asked, a dialog it shows brings it to the front first
    // (detail::presentAskedForm); a window asked within another's asking
    // hands the turn back when it has answered.
    auto &r = FormRegistry::get();
    // Qt's word that a window became active, come before or during the
    // asking, is not acted upon (FormRegistry::qtActivated).
    struct Turn
    {
        FormRegistry &r;
        QPointer<Form> asked;
        bool inFront;
        ~Turn()
        {
            r.asked = asked;
            r.askedInFront = inFront;
            r.moved();
        }
    } turn{r, r.asked, r.askedInFront};
    r.asked = this;
    r.askedInFront = false;
    r.moved();
    return onQueryClose();
}

// Brought to the front and made the active window before the question about
// it: the user sees the line he is asked about, and the question's box, which
// belongs to the active window, comes up over it. The platform makes a window
// active in its own time: the question waits for it, within a bound (a window
// manager that refuses leaves the window raised all the same).
void Form::comeForwardToAsk()
{
    FormRegistry::get().setCurrentQuietly(this);
    if (!isVisible())
        QWidget::setVisible(true);
    restore();
    raise();
    activateWindow();
    if (isActiveWindow())
        return;
    constexpr int kActivationWaitMs = 2000;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(10);
    const QPointer<Form> self(this);
    QObject::connect(&poll, &QTimer::timeout, &loop, [self, &loop, &clock] {
        if (!self || self->isActiveWindow() || clock.elapsed() >= kActivationWaitMs)
            loop.quit();
    });
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void Form::closeEvent(QCloseEvent *event)
{
    // An error while the window asks keeps it open: nothing typed is lost.
    bool closes = false;
    guarded([&] { closes = queryClose(); })();
    if (!closes) {
        event->ignore();
        return;
    }
    event->accept();
    unload();
}

void Form::activate()
{
    onActivate();
}

// ---------------------------------------------------------------- control rules

Form::Rules &Form::rulesFor(QWidget *control)
{
    auto it = rules_.find(control);
    if (it == rules_.end()) {
        it = rules_.insert(control, Rules{});
        connect(control, &QObject::destroyed, this,
                [this, control] { rules_.remove(control); });
    }
    return it.value();
}

const Form::Rules *Form::findRules(const QWidget *control) const
{
    auto it = rules_.constFind(control);
    return it == rules_.constEnd() ? nullptr : &it.value();
}

bool Form::hasCheck(const QWidget *control) const
{
    const Rules *r = control ? findRules(control) : nullptr;
    return r && r->check;
}

void Form::setKeepsEnter(QWidget *control, bool keeps)
{
    rulesFor(control).keepsEnter = keeps;
}

void Form::setF1Handler(QWidget *control, std::function<void()> handler)
{
    rulesFor(control).f1 = std::move(handler);
}

void Form::setCheck(QWidget *control, std::function<bool()> check)
{
    rulesFor(control).check = std::move(check);
}

void Form::setCausesValidation(QWidget *control, bool causes)
{
    rulesFor(control).causesValidation = causes;
}

bool Form::causesValidation(QWidget *control) const
{
    const Rules *r = control ? findRules(control) : nullptr;
    return !r || r->causesValidation;
}

// The control a focus widget belongs to: the nearest of itself and its parents
// that has rules of this window or claims keys (the line edit inside an
// editable combo box, the editor inside a grid); otherwise the widget itself.
QWidget *Form::controlOf(QWidget *w) const
{
    if (!w || w == this)
        return nullptr;
    for (QWidget *x = w; x && x != this; x = x->parentWidget()) {
        if (rules_.contains(x) || dynamic_cast<const KeyClaimant *>(x))
            return x;
        if (x->isWindow())
            break;
    }
    return w;
}

bool Form::claimsKey(QWidget *focus, const QKeyEvent &event) const
{
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    for (QWidget *x = focus; x && x != this; x = x->parentWidget()) {
        if (enter) {
            if (const Rules *r = findRules(x); r && r->keepsEnter)
                return true;
        }
        if (auto *c = dynamic_cast<const KeyClaimant *>(x); c && c->claimsKey(event))
            return true;
        if (x->isWindow())
            break;
    }
    return false;
}

// ---------------------------------------------------------------- keys

bool Form::handleKeyPress(QKeyEvent *event)
{
    syncFocus();
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    QWidget *focus = focusWidget();

    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (mods || claimsKey(focus, *event))
            return false;
        focusNext(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return true;

    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods || claimsKey(focus, *event))
            return false;
        if (auto *button = qobject_cast<QPushButton *>(focus)) {
            // A focused push button is pressed by Enter, as by the space bar.
            if (button->isEnabled())
                button->click();
            return true;
        }
        if (!enterMovesFocus_)
            return false;
        focusNext(true);
        return true;

    case Qt::Key_Escape:
        if (mods || claimsKey(focus, *event) || !cancelButton_)
            return false;
        if (cancelButton_->isEnabled() && cancelButton_->isVisibleTo(this))
            cancelButton_->click();
        return true;

    case Qt::Key_F1:
        if (mods || claimsKey(focus, *event))
            return false;
        for (QWidget *x = focus; x && x != this; x = x->parentWidget()) {
            if (const Rules *r = findRules(x); r && r->f1) {
                auto hook = r->f1;   // the hook may change the rules
                hook();
                return true;
            }
        }
        return false;

    default:
        return false;
    }
}

// A mnemonic (Alt+letter) of a button, or of a label for its buddy, moves the
// focus and presses: the pending check runs first and stops it when it fails.
bool Form::handleShortcut(QWidget *receiver)
{
    QWidget *target = nullptr;
    if (qobject_cast<QAbstractButton *>(receiver))
        target = receiver;
    else if (auto *label = qobject_cast<QLabel *>(receiver))
        target = label->buddy();
    if (!target)
        return false;
    return !checkBefore(target);
}

// ---------------------------------------------------------------- focus and checks

// Qt has already given the focus to the pressed control when the press reaches
// the filter; a failed check takes the focus back and the press (with its
// release and double click) never reaches the control, so no click happens.
bool Form::handleMousePress()
{
    QWidget *now = controlOf(focusWidget());
    if (mouseBlocked_) {
        // The rest of a gesture whose press was stopped: no second check, and
        // the focus goes back where the check left it.
        if (now != lastFocus_ && lastFocus_)
            lastFocus_->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (!now || now == lastFocus_)
        return false;
    // Blocked until the check has passed: a check that fails with an error
    // stops the press as one that returns false does.
    mouseBlocked_ = true;
    if (userMove(now)) {
        mouseBlocked_ = false;
        return false;
    }
    return true;
}

// The focus arriving at a control. When the user moves it (Tab, Enter, a
// click), the check of the control left runs here, before anything else
// hears of the arrival: the window's own focus-in work for the control (a
// text stored as the one it had on entry) comes after that check, as it
// would if the focus had waited for it. When the check fails the focus has
// gone back, and the arrival reaches neither the control nor the window
// (true). The press of a click whose check failed is stopped too.
bool Form::handleFocusIn(QWidget *w, Qt::FocusReason reason)
{
    if (checking_)
        return false;   // the check under way settles the focus
    QWidget *control = controlOf(w);
    const bool byPress = reason == Qt::MouseFocusReason;
    if (!moving_ && !byPress) {
        if (control != lastFocus_)
            accept(control);   // focus moved by code, window activation, a checked mnemonic
        return false;
    }
    // Only the first arrival is the move's: where the window sends the focus
    // on from there is a move by code.
    moving_ = false;
    if (!control || control == lastFocus_)
        return false;
    if (byPress && mouseBlocked_) {
        // The double click of a press that a failed check stopped: the focus
        // goes back unchecked.
        if (lastFocus_)
            lastFocus_->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (byPress) {
        // Stopped until the check has passed: a check that fails with an
        // error stops the press as one that returns false does.
        mouseBlocked_ = true;
        pressSettled_ = true;
    }
    if (!userMove(control))
        return true;
    if (byPress)
        mouseBlocked_ = false;
    if (focusWidget() == w)
        return false;
    // A check that passed and sent the focus elsewhere itself is obeyed.
    syncFocus();
    return true;
}

// Focus changes that no event told us about (a window that was not active).
void Form::syncFocus()
{
    if (checking_)
        return;
    QWidget *now = controlOf(focusWidget());
    if (now != lastFocus_)
        accept(now);
}

void Form::accept(QWidget *control)
{
    lastFocus_ = control;
    if (!control)
        return;
    if (causesValidation(control))
        pending_ = hasCheck(control) ? control : nullptr;
    else if (!pending_ && hasCheck(control))
        pending_ = control;
}

bool Form::userMove(QWidget *control)
{
    if (control == lastFocus_)
        return true;
    QWidget *p = pending_;
    if (p && p != control && causesValidation(control) && p->isEnabled() && p->isVisibleTo(this)) {
        if (!runCheck(p))
            return false;
    }
    accept(control);
    return true;
}

bool Form::runCheck(QWidget *control)
{
    const Rules *r = findRules(control);
    if (!r || !r->check)
        return true;
    auto check = r->check;
    QPointer<QWidget> guard(control);
    QWidget *before = focusWidget();
    checking_ = true;
    bool ok = false;
    try {
        ok = check();
    } catch (...) {
        // A check that fails with an error counts as failed, and the window
        // goes on checking as before.
        checking_ = false;
        checkFailed(control, guard, before);
        throw;
    }
    checking_ = false;
    if (ok) {
        if (lastFocus_ != control)
            pending_ = nullptr;
        return true;
    }
    checkFailed(control, guard, before);
    return false;
}

void Form::checkFailed(QWidget *control, const QPointer<QWidget> &guard, QWidget *before)
{
    if (!guard) {
        pending_ = nullptr;
        lastFocus_ = controlOf(focusWidget());
        return;
    }
    // The check keeps the focus in its control, unless it sent it elsewhere itself.
    if (focusWidget() == before && !(before && (before == control || control->isAncestorOf(before))))
        control->setFocus(Qt::OtherFocusReason);
    QWidget *now = controlOf(focusWidget());
    lastFocus_ = now;
    pending_ = (now == control) ? control : (hasCheck(now) ? now : nullptr);
}

bool Form::checkBefore(QWidget *target)
{
    syncFocus();
    QWidget *t = controlOf(target);
    if (!t || !causesValidation(t))
        return true;
    QWidget *p = pending_;
    if (!p || p == t || !p->isEnabled() || !p->isVisibleTo(this))
        return true;
    return runCheck(p);
}

void Form::onClick(QAbstractButton *button, std::function<void()> action)
{
    connect(button, &QAbstractButton::clicked, this, guarded([this, button, action] {
        if (checkBefore(button))
            action();
    }));
}

void Form::focusNext(bool forward)
{
    syncFocus();
    moving_ = true;
    QWidget::focusNextPrevChild(forward);
    moving_ = false;
    QWidget *now = controlOf(focusWidget());
    if (now && now != lastFocus_)
        userMove(now);
}

} // namespace ui
