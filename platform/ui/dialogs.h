#pragma once
// User-interface layer: the one seam through which the program shows message
// boxes, input boxes, the save-form file dialog and modal windows.
//
// Windows never construct QMessageBox, QInputDialog or QFileDialog themselves
// and never run a nested event loop of their own: they call msgBox(),
// inputBox(), saveFileDialog() and Form::showModal(). In the program these show
// the real dialogs (with Spanish button texts). In tests a DialogScript is put
// in place: it holds the answers the next dialogs are to give, in the order in
// which the dialogs are expected, and keeps a record of every dialog shown
// (text, title, buttons, icon, default button, what was answered). A dialog for
// which no answer is queued is reported as a failure (see
// setDialogFailureHandler) and answered with a safe answer (OK, No, cancel, or
// the modal window closed) instead of blocking. Under the offscreen platform no
// real dialog is ever shown: without a script every dialog counts as unexpected.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QFileDialog;

namespace ui {

class Form;

enum class Buttons { Ok, YesNo };
enum class Icon { None, Information, Warning, Critical, Question };
enum class Answer { None, Ok, Yes, No };
// Which button Enter presses in the box: the first (OK or Yes) or the second (No).
enum class DefaultButton { First, Second };

// A message box. An empty title shows the application's name. Closing the box
// without choosing (Esc, title bar) answers OK for an OK box and No for Yes/No.
// A file's path in the text (a word with a slash) is not broken across lines.
Answer msgBox(const QString &text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
              const QString &title = QString(), DefaultButton defaultButton = DefaultButton::First);

// An input box with an OK and a Cancel button; nullopt when cancelled.
std::optional<QString> inputBox(const QString &prompt, const QString &title = QString(),
                                const QString &defaultText = QString());

// The file dialog in its save form: a name may be picked or typed, existing or
// not; no overwrite question is asked and no extension is added.
struct SaveFileRequest
{
    QString title;
    QString filterDescription;   // e.g. "Archivos de backup (*.bck)"
    QStringList filterPatterns;  // e.g. {"*.bck"} or {"alumnos.txt"}
    QString directory;           // initial folder (empty: the current one)
    QString fileName;            // name proposed in the dialog
};
// The chosen path, or nullopt when cancelled.
std::optional<QString> saveFileDialog(const SaveFileRequest &request);
// Sets up the save dialog as saveFileDialog() shows it (texts, filter, the
// file name, a size that shows the list's columns in full, centred on the
// window it belongs to, else on the screen).
void prepareSaveDialog(QFileDialog &dialog, const SaveFileRequest &request);

// What a script saw: one entry per dialog shown, in order.
struct ShownDialog
{
    enum class Kind { Message, Input, SaveFile, Modal };
    Kind kind = Kind::Message;
    QString text;          // message text, input prompt, or the modal window's name
    QString title;         // as requested (empty = the application's); a modal window's caption
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    Answer defaultAnswer = Answer::None;  // the button Enter would press
    QString defaultText;   // input box: default answer; file dialog: file name proposed
    QString directory;     // file dialog
    QString filterDescription;
    QStringList filterPatterns;
    Answer answer = Answer::None;   // message box: the answer given
    std::optional<QString> reply;   // input box / file dialog: the reply given (nullopt = cancelled)
    bool unexpected = false;        // no matching answer was queued
    bool busyPointer = false;       // the dialog showed the busy pointer (it never should)
    QString activeWindow;           // objectName of the program's active window as it came up
    QString owner;                  // objectName of the window it belongs to and stands over
};

// Test scripting. Creating a DialogScript puts it in place (the previous one,
// if any, comes back when it is destroyed). Answers are consumed in order; each
// must match the kind of dialog that appears. Answers left unused when the
// script is destroyed are reported as a failure too.
class DialogScript
{
public:
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript &) = delete;
    DialogScript &operator=(const DialogScript &) = delete;

    DialogScript &answer(Answer a);                 // next message box
    DialogScript &input(const QString &reply);      // next input box: OK with this text
    DialogScript &cancelInput();                    // next input box: Cancel
    DialogScript &saveFile(const QString &path);    // next file dialog: this path chosen
    DialogScript &cancelSaveFile();                 // next file dialog: cancelled
    // Next modal window: `drive` runs while it is shown (click its buttons, type
    // into it...). The window must have been unloaded or hidden when `drive`
    // returns; otherwise that is a failure and the window is unloaded.
    // An empty name accepts any window.
    DialogScript &modal(const QString &formName, std::function<void(Form &)> drive);

    const QList<ShownDialog> &shown() const { return shown_; }
    QStringList messageTexts() const;   // texts of the message boxes shown, in order
    const QStringList &errors() const { return errors_; }
    int pendingAnswers() const { return int(queue_.size()); }
    void clearShown() { shown_.clear(); }

    // One queued answer (internal).
    struct Queued
    {
        ShownDialog::Kind kind;
        Answer answer = Answer::None;
        std::optional<QString> reply;
        QString formName;
        std::function<void(Form &)> drive;
    };

private:
    friend struct ScriptAccess;
    QList<Queued> queue_;
    QList<ShownDialog> shown_;
    QStringList errors_;
    DialogScript *previous_ = nullptr;
};

// Receives every failure of the seam: a dialog without a queued answer, a
// queued answer that does not fit, answers left unused. The default handler
// writes a critical log message; tests install one that fails the test.
// Returns the previous handler.
using DialogFailureHandler = std::function<void(const QString &message)>;
DialogFailureHandler setDialogFailureHandler(DialogFailureHandler handler);

// The busy pointer (the hourglass) from construction to destruction, while a
// long piece of work runs in the window's thread: the user sees that the
// program works and has not hung. Nested ones keep it up until the outermost
// ends. A dialog shown meanwhile (message, input, file dialog, modal window)
// shows the normal pointer while it waits for the user.
class BusyPointer
{
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

// Whether the busy pointer is shown now.
bool busyPointerShown();

namespace detail {
// Form::showModal() comes here.
void execModal(Form &form);
}

} // namespace ui
