#pragma once
// User-interface layer: the base class of every window of the program, and the
// registry that holds one instance per window name.
//
// Life cycle. A window is a Form subclass named after the window (class
// `finicio`, objectName "finicio"). ui::form<T>() returns the loaded instance,
// loading it on first reference; showing a window loads it too. Loading runs
// onLoad() once per instance; unload() runs onUnload(), forgets the instance
// (the next reference loads a fresh one) and deletes it later. Closing a window
// from its title bar unloads it. A counted window (setCounted) adds one to the
// program's open-window counter (program_context.h) when it loads and takes it
// off when it unloads, exactly once, also when it is closed twice or destroyed
// without unloading.
// An error out of onLoad() reaches the code that loaded the window, and the
// half-loaded instance goes as an unloaded one does (onUnload() is not run):
// the next reference loads a fresh one.
//
// Activation. onActivate() is raised by the registry, never by Qt's window
// activation as such: when a window is shown (also when an already open window
// is shown again and was not the current one), when the current window is
// unloaded or hidden and the window beneath it becomes current again (a modal
// window over it closing included), and when the user switches from one program
// window to another. A message box or file dialog closing, or the user coming
// back from another application to the same window, raises nothing: several
// windows reload their data on activation and would lose the user's edits.
// The user switching windows is Qt's word that one became active, acted upon
// once the events being handled are through, and only when it still holds
// then: a word that came before the program itself settled the current
// window (showed one, brought one forward to ask whether it may close), or
// while a window was being asked, is dropped. So when the press that
// activates a window and the release that clicks one of its buttons come in
// one batch (a slow program), and the click turns the program to a window
// itself, the activation's work never runs after it. When the click begins
// long work (ui::LongWork) instead, the word still waiting is the user's
// turn to that window all the same: the window becomes the current one as
// the work begins, on top of the program's windows, and its activation work
// runs once the outermost work has ended, as soon as the window is the
// active one: at once when it is, else at Qt's word that it has become so
// (an error that ended the work told first in a box over it, which the
// window system may take a while to give the window back after; the user
// back from another application). It runs only while the window is still
// the user's: the program showed no other window meanwhile, did not hide or
// unload that one (the window beneath becomes current then, as ever), asked
// no window whether it may close, and the user did not turn to another
// window of the program. Once at most, and never while the work runs.
//
// Keys (each window decides): Enter moves to the next control as Tab does
// (setEnterMovesFocus), except in controls that keep it (setKeepsEnter, or a
// control implementing KeyClaimant, as the grids do); Enter on a focused push
// button presses it; no button is a default button. Esc presses the window's
// cancel button (setCancelButton; none by default). F1 runs the hook of the
// control that has the focus (setF1Handler).
//
// Closing. Before a window closes by its close box, and before the program
// ends (queryCloseAll), the window is asked (onQueryClose): a window that
// holds typing not yet stored asks the user there, and "No" keeps it open with
// what was typed. A window that said it may close has let go of what it held,
// so asking it again at once asks the user nothing. A window that shows a
// dialog while it is asked (its question) is first brought to the front,
// restored when minimised, shown when hidden, and made the active window, so
// that the user sees what he is asked about, and the dialog belongs to it; it
// stays in front after the answer. It becomes the current window without its
// activation work (onActivate): being asked is not the user turning to it,
// and nothing it shows changes under the question. Nor does the activation
// work of any other window run for an activation that came before or while
// it was asked (see Activation): the answer alone decides what changes.
//
// Field checks ("Validate"/"CausesValidation"). setCheck(control, check) gives
// a control a check that runs when the focus leaves it for a control that
// causes validation (every control does unless setCausesValidation(c, false):
// cancel and exit buttons). When the check returns false the focus stays in the
// control and the mouse press or key that was moving the focus does not take
// effect; the check itself shows its message, once. Leaving for a control that
// does not cause validation leaves the check pending until the focus reaches
// one that does. Buttons connected with onClick() run the pending check before
// their action (a mnemonic, a programmatic click(), Esc) and do nothing when it
// fails. Focus moved by the program's own code (setFocus) runs no check.
// The check runs before the control the user moves to hears of the focus
// (its own focus-in handling, the window's event filters on it), as if the
// focus had waited for the check: a text that a window stores when a control
// receives the focus is that control's text, and when the check fails the
// control it was going to never hears of it. (A click's press is told to
// the window by the program's application, ui::Application, before Qt moves
// the focus for it.)
// A check that fails with an error counts as failed; the error goes on to
// the handler that ran it (see ui::guarded), and the next move checks again.
#include <QHash>
#include <QPointer>
#include <QString>
#include <QAbstractButton>
#include <QWidget>
#include <functional>

class QColor;
class QKeyEvent;

namespace ui {

// A control that handles some of the keys the window would otherwise take
// (Enter, Esc, Tab, F1), such as a grid that keeps Enter for itself or discards
// a pending line with Esc. The window asks the control that has the focus and
// each of its parent widgets before it acts on one of those keys.
class KeyClaimant
{
public:
    virtual ~KeyClaimant() = default;
    virtual bool claimsKey(const QKeyEvent &event) const = 0;
};

// The frames of the program's windows. None has a maximise box; each border
// is as resizable as the window's size allows (a window of fixed size has a
// fixed border).
enum class Frame {
    Minimizable,   // title bar with minimise and close boxes
    Closable,      // title bar with a close box only
    Dialog,        // a dialog's title bar with a close box
    FixedDialog,   // as Dialog, with the fixed border of a dialog
    Tool,          // a tool window's title bar without any box, off the task bar
    Bare,          // no title bar and no border, off the task bar
};

// The window flags of a frame.
Qt::WindowFlags windowFlagsOf(Frame frame);

// The dark blue (red 0, green 0, blue 128) behind the program's windows.
QColor darkBlue();

class Form : public QWidget
{
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr);
    ~Form() override;

    // ---- life cycle
    void load();                  // runs onLoad() once; showing loads by itself
    bool isLoaded() const { return loaded_; }
    void showModal();             // through the dialog seam; returns when unloaded or hidden
    void unload();                // onUnload(), counting, forget, delete later; no-op when not loaded
    bool queryClose();            // onQueryClose() of a loaded window; true when it may close
    void minimize();
    void restore();               // back to normal size when minimised
    void setVisible(bool visible) override;  // show()/hide() go through the registry

    // ---- caption: "title - branch name" (the branch name of the program context)
    void setCaption(const QString &title);
    // The width the window needs for its caption to read whole in its title
    // bar, beside the icon and the boxes that a window manager puts there.
    int widthForCaption() const;

    // ---- frame: the title bar, its boxes and the border (set before the window is shown)
    void setFrame(Frame frame);

    // ---- colours: the window's background, with white captions on it
    void setBackColor(const QColor &back);

    // ---- counting in the open-window counter (set before the window loads)
    void setCounted(bool counted) { counted_ = counted; }
    bool isCounted() const { return counted_; }

    // ---- keys
    void setEnterMovesFocus(bool on) { enterMovesFocus_ = on; }
    bool enterMovesFocus() const { return enterMovesFocus_; }
    void setKeepsEnter(QWidget *control, bool keeps = true);
    void setCancelButton(QAbstractButton *button) { cancelButton_ = button; }
    QAbstractButton *cancelButton() const { return cancelButton_; }
    void setF1Handler(QWidget *control, std::function<void()> handler);

    // ---- field checks
    void setCheck(QWidget *control, std::function<bool()> check);
    void setCausesValidation(QWidget *control, bool causes);
    bool causesValidation(QWidget *control) const;
    // Runs the pending check when `target` causes validation; false when it failed.
    bool checkBefore(QWidget *target);
    // Connects a button's click to `action`, guarded by checkBefore(button).
    void onClick(QAbstractButton *button, std::function<void()> action);
    // Moves the focus to the next (or previous) control as Tab does, with the check.
    void focusNext(bool forward = true);

signals:
    void hiddenOrUnloaded();

protected:
    virtual void onLoad() {}
    virtual void onActivate() {}
    virtual void onUnload() {}
    virtual bool onQueryClose() { return true; }
    void closeEvent(QCloseEvent *event) override;

private:
    friend class FormEvents;
    friend class FormRegistry;

    struct Rules
    {
        std::function<bool()> check;
        std::function<void()> f1;
        bool causesValidation = true;
        bool keepsEnter = false;
    };
    Rules &rulesFor(QWidget *control);
    const Rules *findRules(const QWidget *control) const;
    bool hasCheck(const QWidget *control) const;
    QWidget *controlOf(QWidget *w) const;
    bool claimsKey(QWidget *focus, const QKeyEvent &event) const;

    bool handleKeyPress(QKeyEvent *event);
    bool handleShortcut(QWidget *receiver);
    bool handleMousePress();
    bool handleFocusIn(QWidget *w, Qt::FocusReason reason);
    void syncFocus();
    void accept(QWidget *control);
    bool userMove(QWidget *control);
    bool runCheck(QWidget *control);
    void checkFailed(QWidget *control, const QPointer<QWidget> &guard, QWidget *before);
    void discard();
    void activate();
    void comeForwardToAsk();

    bool loaded_ = false;
    bool loading_ = false;
    bool unloading_ = false;
    bool counted_ = false;
    bool countedIn_ = false;
    bool enterMovesFocus_ = false;
    bool checking_ = false;
    bool moving_ = false;
    bool mouseBlocked_ = false;
    bool pressSettled_ = false;   // mouseBlocked_ already set for the press on its way
    QPointer<QAbstractButton> cancelButton_;
    QPointer<QWidget> lastFocus_;
    QPointer<QWidget> pending_;
    QHash<const QWidget *, Rules> rules_;
};

// ---- the registry of loaded windows

namespace detail {
QString windowName(const QMetaObject &meta);   // class name without namespaces
Form *findLoaded(const QString &name);
// Called by the program's application (Application::notify) when a mouse
// press is about to reach `receiver`, before Qt moves the focus for it.
void mousePressComing(QObject *receiver);
// The dialog seam calls this before it shows a dialog: the window being
// asked whether it may close (Form::queryClose), brought to the front and
// made active the first time, which the dialog belongs to; nullptr when no
// window is being asked.
Form *presentAskedForm();
// Long work (ui::LongWork) begins and ends. Qt's words that a window became
// active, not yet acted upon when it begins, are dropped, but the user's
// turn to a window in the batch of the click that began the work, which is
// held over to the end of the outermost work (see Activation). Work that
// ends with an error (`byError`) leaves the activation held over to run
// once the error has been told.
void longWorkBegins();
void longWorkEnds(bool byError);
}

// The loaded window of that name, or nullptr.
Form *findForm(const QString &name);
// Every loaded window.
QList<Form *> loadedForms();
// The current program window (the one last activated), or nullptr.
Form *currentForm();
// Unloads every loaded window (end of the program, end of a test); no window
// is activated meanwhile.
void unloadAll();
// Before the program ends: asks every loaded window whether it may close
// (Form::queryClose), in the order the windows were loaded; false at the
// first that stays open (the later ones are not asked, and nothing closes).
// Each window that asks the user comes to the front first (see Closing).
bool queryCloseAll();

// Places a window (before it is shown, once it has its size) so that it is
// centred on its owner, frame on frame, when an owner other than the window
// itself is given and visible; otherwise centred on the screen's available
// area. Either way the window stays whole on the owner's screen (the
// screen's available area), frame and title bar included: centred on an
// owner near a corner, it is moved in as far as it needs. Frames are those
// the program knows (knownFrame): until the window manager has framed the
// window, the frame it gave an earlier window of its kind; when the
// window's own frame is reported and differs, it is placed again once with
// that frame. Called on a dialog as it is shown (once it has its size), it
// places the dialog itself.
void centreWindow(QWidget *window, const QWidget *owner = nullptr);
// The frame round a top-level window as the program knows it: the frame
// the window manager reports once it has framed the window
// (reportedFrameMargins); until then the frame it gave an earlier window of
// the same kind (fixed size or not), else room for a title bar and thin
// borders. None round a frameless window, a pop-up or a tool tip.
QMargins knownFrameMargins(const QWidget *window);
// The window's geometry with its known frame round it.
QRect knownFrame(const QWidget *window);
// Centred on the owner as centreWindow does when the owner is given and
// visible; otherwise the window stays where it is.
void centreOnOwner(QWidget *window, const QWidget *owner);

// The loaded instance of window T, loading it (not showing it) on first reference.
template <class T>
T *form()
{
    const QString name = detail::windowName(T::staticMetaObject);
    if (Form *f = detail::findLoaded(name))
        return qobject_cast<T *>(f);
    T *f = new T();
    if (f->objectName().isEmpty())
        f->setObjectName(name);
    f->load();
    return f;
}

// Windows known by name. A window that other windows open without including
// it (the main window's buttons, the log-in's choice) is made through a maker
// registered under its name; the program registers every window it has in
// one list (shell/forms.h), so a name without a window is simply unknown.
using FormMaker = std::function<Form *()>;
void registerFormMaker(const QString &name, FormMaker maker);
bool isFormKnown(const QString &name);
// The loaded window of that name, loading it (not showing it) on first
// reference; nullptr when the program has no window of that name.
Form *formByName(const QString &name);

// The loaded instance of window T, or nullptr.
template <class T>
T *loadedForm()
{
    return qobject_cast<T *>(detail::findLoaded(detail::windowName(T::staticMetaObject)));
}

} // namespace ui
