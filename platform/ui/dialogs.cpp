/*
 * Asks the user something through a message box, an input box, a save dialog or a modal form, and
 * hands the result back to the caller. Each of these four entry points first puts the normal
 * pointer up, then notes the dialog's circumstances in a ShownDialog, then branches: with a
 * DialogScript alive, or on the offscreen platform, the result comes from the script's queue,
 * otherwise a real window runs and blocks. Scripted boxes never open, while a scripted modal form
 * is really shown and driven by a callback. The active script and the failure handler are
 * file-wide state, to be used from the GUI thread like the widgets.
 */
#include "platform/ui/dialogs.h"

#include "platform/ui/form.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBoundaryFinder>

namespace ui {

namespace {

// The innermost living script, null when there is none. It is not owned: the script's constructor
// sets it and its destructor puts the previous one back.
DialogScript *activeScript = nullptr;
DialogFailureHandler failureHandler;

// Without a handler the problem still reaches Qt's log as a critical message, so a script error is
// not lost.
void reportFailure(const QString &message)
{
    if (failureHandler)
        failureHandler(message);
    else
        qCritical("%s", qPrintable(message));
}

// Under the offscreen platform (the tests) a real dialog would wait for ever.
bool mustNotBlock()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

QString kindName(ShownDialog::Kind kind)
{
    switch (kind) {
    case ShownDialog::Kind::Message: return QStringLiteral("message box");
    case ShownDialog::Kind::Input: return QStringLiteral("input box");
    case ShownDialog::Kind::SaveFile: return QStringLiteral("file dialog");
    case ShownDialog::Kind::Modal: return QStringLiteral("modal window");
    }
    return {};
}

// Names a dialog for failure messages by its text, and by its title only when the text is empty: a
// message box with text "Listo" gives: message box "Listo".
QString describe(const ShownDialog &d)
{
    QString what = kindName(d.kind);
    if (!d.text.isEmpty())
        what += QStringLiteral(" \"%1\"").arg(d.text);
    else if (!d.title.isEmpty())
        what += QStringLiteral(" titled \"%1\"").arg(d.title);
    return what;
}

// The answer used when the script supplies no usable one: No wherever there is a choice, so that a
// failed script does not confirm anything.
Answer safeAnswer(Buttons buttons)
{
    return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
}

// Answer::None is offered by neither button set, so a queued None is refused here too.
bool offers(Buttons buttons, Answer a)
{
    if (buttons == Buttons::Ok)
        return a == Answer::Ok;
    return a == Answer::Yes || a == Answer::No;
}

QString answerName(Answer a)
{
    switch (a) {
    case Answer::None: return QStringLiteral("none");
    case Answer::Ok: return QStringLiteral("OK");
    case Answer::Yes: return QStringLiteral("Yes");
    case Answer::No: return QStringLiteral("No");
    }
    return {};
}

// Gives the default for the dialog's record only; msgBox() sets the real box's default button
// itself, and the two must agree.
Answer resolveDefault(Buttons buttons, DefaultButton d)
{
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return d == DefaultButton::Second ? Answer::No : Answer::Yes;
}

// The window a dialog belongs to: the window being asked whether it may
// close, brought to the front for its question; else the active window.
QWidget *dialogParent()
{
    if (Form *asked = detail::presentAskedForm())
        return asked;
    if (QWidget *w = QApplication::activeWindow())
        return w;
    return currentForm();
}

// What every dialog notes as it comes up, once the window it belongs to is
// in front.
ShownDialog comingUp(ShownDialog::Kind kind)
{
    detail::presentAskedForm();
    ShownDialog shown;
    shown.kind = kind;
    // The callers construct their NormalPointer before calling this, so a wait pointer set by the
    // work around the dialog is already covered by the arrow and this notes the pointer as the
    // user would see it.
    shown.busyPointer = busyPointerShown();
    if (const QWidget *active = QApplication::activeWindow())
        shown.activeWindow = active->objectName();
    if (const QWidget *owner = dialogParent())
        shown.owner = owner->window()->objectName();
    return shown;
}

// A word with a slash in it (a file's path) is never broken across lines:
// at each place where a line could break inside it, an invisible word joiner.
// (A path wider than the box can be is still broken, anywhere, by the box.)
QString keepPathsWhole(const QString &text)
{
    // U+2060 has no width and forbids a line break at its place. It stays in the text given to the
    // box, while the ShownDialog record keeps the message as passed in.
    constexpr char16_t kWordJoiner = 0x2060;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        // White space is copied one character at a time, so runs of blanks and line feeds come
        // through unchanged; only the words between them are examined.
        if (text.at(i).isSpace()) {
            out += text.at(i++);
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        const QString word = text.mid(i, end - i);
        i = end;
        if (!word.contains(QLatin1Char('/')) && !word.contains(QLatin1Char('\\'))) {
            out += word;
            continue;
        }
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, word);
        qsizetype from = 0;
        // The finder returns the word's length at its end and -1 after that, and both end the
        // loop, so no joiner is put at either end of the word. A boundary at 3 in "ab/cd" gives
        // "ab/", a joiner, then "cd" from the line after the loop.
        for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < word.size(); at = breaks.toNextBoundary()) {
            out += QStringView(word).mid(from, at - from);
            out += QChar(kWordJoiner);
            from = at;
        }
        // The piece after the last boundary, or the whole word when the finder gave none inside
        // it.
        out += QStringView(word).mid(from);
    }
    return out;
}

// Only for windows really shown: the script's record keeps the title as the caller gave it, empty
// or not.
QString effectiveTitle(const QString &title)
{
    return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

// A box the program places itself as it is shown, once it has its final
// size: centred on the window it belongs to, from the frames the program
// knows. (Left to Qt, a box is placed from Qt's record of the frames round
// the shown windows, which stays empty, or smaller than the window, until
// Qt hears of the frame the window manager made.)
template <class Dialog>
class PlacedDialog : public Dialog
{
public:
    using Dialog::Dialog;

protected:
    // The base class goes first because it may still settle the box's size, which the centring
    // needs. Spontaneous show events come from the window system, as when a minimised window is
    // restored, and must not move a box the user has since placed elsewhere.
    void showEvent(QShowEvent *event) override
    {
        Dialog::showEvent(event);
        if (!event->spontaneous()) {
            const QWidget *parent = this->parentWidget();
            centreWindow(this, parent ? parent->window() : nullptr);
        }
    }
};

} // namespace

// Gives the free functions access to the active script's queue and record.
struct ScriptAccess
{
    // Takes the next queued answer when it is of the given kind; otherwise
    // records the dialog as unexpected and reports it.
    static std::optional<DialogScript::Queued> take(ShownDialog &shown)
    {
        // The tests run from no script, to an empty queue, to an answer of another kind. In the
        // last case the answer stays at the front of the queue, so it can still serve a later
        // dialog of its kind or be reported as unused when the script ends.
        DialogScript *s = activeScript;
        QString problem;
        if (!s) {
            problem = QStringLiteral("A %1 was shown in a test without a dialog script")
                          .arg(describe(shown));
        } else if (s->queue_.isEmpty()) {
            problem = QStringLiteral("Unexpected %1: no answer queued").arg(describe(shown));
        } else if (s->queue_.front().kind != shown.kind) {
            problem = QStringLiteral("Unexpected %1: the next queued answer is for the %2")
                          .arg(describe(shown), kindName(s->queue_.front().kind));
        } else {
            return s->queue_.takeFirst();
        }
        // Set on the caller's own object, which the caller records afterwards, so the flag ends up
        // in the script's list.
        shown.unexpected = true;
        fail(problem);
        return std::nullopt;
    }

    static void record(const ShownDialog &shown)
    {
        if (activeScript)
            activeScript->shown_.append(shown);
    }

    // A modal form is recorded before it is shown, but its title is read after that, so it is
    // filled in later by position. The range check also covers the index -1 that execModal()
    // passes when no script is active.
    static void setTitle(qsizetype index, const QString &title)
    {
        if (activeScript && index >= 0 && index < activeScript->shown_.size())
            activeScript->shown_[index].title = title;
    }

    // The problem is kept with the script for later inspection and also reported at once; without
    // a script only the report is made.
    static void fail(const QString &problem)
    {
        if (activeScript)
            activeScript->errors_.append(problem);
        reportFailure(problem);
    }

    // True on the offscreen platform even with no script: take() then reports the dialog and the
    // caller goes on with the safe result instead of blocking.
    static bool scripted() { return activeScript != nullptr || mustNotBlock(); }
};

// The initializer saves the outer script before the body replaces it, so scripts can nest; dialogs
// then use only the inner one's queue.
DialogScript::DialogScript() : previous_(activeScript)
{
    activeScript = this;
}

// Nested scripts must end in reverse order of creation, or activeScript would be set to one
// already destroyed. Answers left over are reported directly and not added to errors_, which ends
// with this object. Two left over might read "2 answer(s) unused: message box, input box".
DialogScript::~DialogScript()
{
    activeScript = previous_;
    if (!queue_.isEmpty()) {
        QStringList left;
        for (const Queued &q : queue_)
            left << kindName(q.kind);
        reportFailure(QStringLiteral("Dialog script ended with %1 answer(s) unused: %2")
                          .arg(queue_.size())
                          .arg(left.join(QStringLiteral(", "))));
    }
}

// The queued fields are, in order, the kind, the message answer, the typed reply or path, the
// form's name and the callback that drives it; each of these methods fills only those its kind
// uses.
DialogScript &DialogScript::answer(Answer a)
{
    queue_.append({ShownDialog::Kind::Message, a, std::nullopt, {}, {}});
    return *this;
}

DialogScript &DialogScript::input(const QString &reply)
{
    queue_.append({ShownDialog::Kind::Input, Answer::None, reply, {}, {}});
    return *this;
}

// A missing reply means cancelled, which differs from input() with an empty string: that one is an
// accepted box with nothing in it.
DialogScript &DialogScript::cancelInput()
{
    queue_.append({ShownDialog::Kind::Input, Answer::None, std::nullopt, {}, {}});
    return *this;
}

DialogScript &DialogScript::saveFile(const QString &path)
{
    queue_.append({ShownDialog::Kind::SaveFile, Answer::None, path, {}, {}});
    return *this;
}

DialogScript &DialogScript::cancelSaveFile()
{
    queue_.append({ShownDialog::Kind::SaveFile, Answer::None, std::nullopt, {}, {}});
    return *this;
}

// An empty form name accepts whichever modal window comes next. The callback has to get the window
// closed; if it is still open afterwards, execModal() reports it and unloads it.
DialogScript &DialogScript::modal(const QString &formName, std::function<void(Form &)> drive)
{
    queue_.append({ShownDialog::Kind::Modal, Answer::None, std::nullopt, formName, std::move(drive)});
    return *this;
}

QStringList DialogScript::messageTexts() const
{
    QStringList texts;
    for (const ShownDialog &d : shown_)
        if (d.kind == ShownDialog::Kind::Message)
            texts << d.text;
    return texts;
}

// Returns the handler that was set so the caller can put it back; setting an empty one sends
// failures to Qt's log again.
DialogFailureHandler setDialogFailureHandler(DialogFailureHandler handler)
{
    DialogFailureHandler previous = std::move(failureHandler);
    failureHandler = std::move(handler);
    return previous;
}

// Qt keeps override cursors on a stack, so these objects may nest as long as each one's push is
// matched by its own pop in the destructor.
BusyPointer::BusyPointer()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyPointer::~BusyPointer()
{
    QGuiApplication::restoreOverrideCursor();
}

// Looks only at the top of the cursor stack, so it is false while a NormalPointer covers a wait
// cursor.
bool busyPointerShown()
{
    const QCursor *shown = QGuiApplication::overrideCursor();
    return shown && shown->shape() == Qt::WaitCursor;
}

namespace {

// While a dialog waits for the user, the normal pointer over it, whatever
// long work around it shows the busy one.
class NormalPointer
{
public:
    // Any override cursor counts here, not just the busy one. The result is kept because the
    // destructor may pop only what this object pushed, even if the cursor changed in between.
    NormalPointer() : active_(QGuiApplication::overrideCursor() != nullptr)
    {
        if (active_)
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~NormalPointer()
    {
        if (active_)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would pop the cursor stack a second time.
    NormalPointer(const NormalPointer &) = delete;
    NormalPointer &operator=(const NormalPointer &) = delete;

private:
    bool active_;
};

} // namespace

Answer msgBox(const QString &text, Buttons buttons, Icon icon, const QString &title,
              DefaultButton defaultButton)
{
    const NormalPointer pointer;
    ShownDialog shown = comingUp(ShownDialog::Kind::Message);
    shown.text = text;
    shown.title = title;
    shown.buttons = buttons;
    shown.icon = icon;
    shown.defaultAnswer = resolveDefault(buttons, defaultButton);

    if (ScriptAccess::scripted()) {
        // The safe answer stands both when the queue has nothing suitable and when the queued
        // answer is not one of the box's buttons; in the second case that answer has already been
        // used up.
        Answer result = safeAnswer(buttons);
        if (auto q = ScriptAccess::take(shown)) {
            if (offers(buttons, q->answer)) {
                result = q->answer;
            } else {
                shown.unexpected = true;
                ScriptAccess::fail(QStringLiteral("The queued answer %1 is not a button of the %2")
                                       .arg(answerName(q->answer), describe(shown)));
            }
        }
        shown.answer = result;
        // Recorded last, so the entry holds the final answer and the unexpected flag.
        ScriptAccess::record(shown);
        return result;
    }

    PlacedDialog<QMessageBox> box(dialogParent());
    box.setWindowTitle(effectiveTitle(title));
    // Otherwise Qt would guess the format, and a message containing something like a tag could be
    // shown as rich text.
    box.setTextFormat(Qt::PlainText);
    // Message texts may break lines with a carriage return (and line feed).
    QString shownText = text;
    // The pair must be replaced first: taking the lone carriage return first would turn "\r\n"
    // into two line feeds and show an empty line.
    shownText.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(keepPathsWhole(shownText));
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    QPushButton *ok = nullptr, *yes = nullptr, *no = nullptr;
    if (buttons == Buttons::Ok) {
        ok = box.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
    } else {
        yes = box.addButton(QStringLiteral("Sí"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
        box.setDefaultButton(defaultButton == DefaultButton::Second ? no : yes);
        // Escape and the title bar's close button count as No, even when Yes is the default that
        // Enter presses.
        box.setEscapeButton(no);
    }
    box.exec();
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return box.clickedButton() == yes ? Answer::Yes : Answer::No;
}

// Returns nullopt when the user cancels and an empty string when the box is accepted with nothing
// typed, so callers can tell the two apart.
std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                const QString &defaultText)
{
    const NormalPointer pointer;
    ShownDialog shown = comingUp(ShownDialog::Kind::Input);
    shown.text = prompt;
    shown.title = title;
    shown.defaultText = defaultText;

    if (ScriptAccess::scripted()) {
        std::optional<QString> reply;
        // When take() finds no suitable answer the reply stays empty, which the caller sees as a
        // cancelled box.
        if (auto q = ScriptAccess::take(shown))
            reply = q->reply;
        shown.reply = reply;
        ScriptAccess::record(shown);
        return reply;
    }

    PlacedDialog<QInputDialog> dlg(dialogParent());
    dlg.setWindowTitle(effectiveTitle(title));
    dlg.setLabelText(prompt);
    dlg.setTextValue(defaultText);
    dlg.setOkButtonText(QStringLiteral("Aceptar"));
    dlg.setCancelButtonText(QStringLiteral("Cancelar"));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

std::optional<QString> saveFileDialog(const SaveFileRequest &request)
{
    const NormalPointer pointer;
    ShownDialog shown = comingUp(ShownDialog::Kind::SaveFile);
    shown.title = request.title;
    shown.defaultText = request.fileName;
    shown.directory = request.directory;
    shown.filterDescription = request.filterDescription;
    shown.filterPatterns = request.filterPatterns;

    if (ScriptAccess::scripted()) {
        std::optional<QString> reply;
        if (auto q = ScriptAccess::take(shown))
            reply = q->reply;
        shown.reply = reply;
        ScriptAccess::record(shown);
        return reply;
    }

    // This dialog is not a PlacedDialog: prepareSaveDialog() centres it after giving it its size,
    // before it is shown.
    QFileDialog dlg(dialogParent(), effectiveTitle(request.title), request.directory);
    prepareSaveDialog(dlg, request);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return dlg.selectedFiles().constFirst();
}

// Sets up the dialog without running it. The options come before the labels and the column widths,
// and the size before the centring, which depends on it.
void prepareSaveDialog(QFileDialog &dlg, const SaveFileRequest &request)
{
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // An existing file's name is returned without a question, so asking about replacing it is left
    // to the caller.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setOption(QFileDialog::HideNameFilterDetails, true);
    // The search for the "treeView" child below relies on Qt's own widget dialog; a native one
    // would not show the column widths set here.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    if (!request.filterPatterns.isEmpty()) {
        // The patterns go in the last parentheses, which Qt reads as the filter
        // and, with HideNameFilterDetails, leaves out of the shown description.
        dlg.setNameFilter(QStringLiteral("%1 (%2)").arg(request.filterDescription,
                                                        request.filterPatterns.join(QLatin1Char(' '))));
    }
    dlg.setLabelText(QFileDialog::LookIn, QStringLiteral("Guardar en:"));
    dlg.setLabelText(QFileDialog::FileName, QStringLiteral("Nombre:"));
    dlg.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    dlg.setLabelText(QFileDialog::Accept, QStringLiteral("Guardar"));
    dlg.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    if (!request.fileName.isEmpty())
        dlg.selectFile(request.fileName);
    // Room for the list's columns, the modification date and time in full.
    dlg.resize(qMax(dlg.width(), 720), qMax(dlg.height(), 420));
    if (auto *list = dlg.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        // The file list's columns are name, size, type and modification date, counted from 0.
        const int date = 3;
        // A date and time with two digits in day, month, hour, minute and second, so that the
        // measured width suits long values in the user's own short format; 24 pixels are added as
        // margin.
        const QString sample = QLocale::system().toString(QDateTime(QDate(2028, 12, 28), QTime(23, 58, 59)),
                                                          QLocale::ShortFormat);
        list->header()->resizeSection(date, list->fontMetrics().horizontalAdvance(sample) + 24);
        list->header()->resizeSection(0, 280);
    }
    // Centred on the window it is shown for (left to the platform, it may
    // come up at the screen's corner).
    centreWindow(&dlg, dlg.parentWidget() ? dlg.parentWidget()->window() : nullptr);
}

namespace detail {

// Returns once the form is hidden, unloaded or destroyed by its run, with the form non-modal again
// if it still exists.
void execModal(Form &form)
{
    const NormalPointer pointer;
    presentAskedForm();
    // Showing or driving the form runs its own code, which may delete it. After show() only this
    // guarded pointer is used, and it is tested again after each such step.
    QPointer<Form> f(&form);
    if (ScriptAccess::scripted()) {
        ShownDialog shown = comingUp(ShownDialog::Kind::Modal);
        // A form without an object name goes by its class name, and that is then what the script's
        // expected name is compared with.
        shown.text = form.objectName().isEmpty()
                         ? QString::fromLatin1(form.metaObject()->className())
                         : form.objectName();
        auto q = ScriptAccess::take(shown);
        if (q && !q->formName.isEmpty() && q->formName != shown.text) {
            shown.unexpected = true;
            ScriptAccess::fail(QStringLiteral("Unexpected modal window %1: the script expected %2")
                                   .arg(shown.text, q->formName));
            // The queued answer has already been taken from the queue; dropping it sends the wrong
            // window down the same path as one with no answer.
            q.reset();
        }
        // Recorded before the window runs, so that what it shows follows it.
        const qsizetype index = activeScript ? activeScript->shown().size() : -1;
        // The index was taken as the list's size before this append, so it is this entry's
        // position: with two dialogs already recorded it is 2.
        ScriptAccess::record(shown);
        if (!q) {
            // The safe answer: the window closes as from its title bar.
            form.unload();
            return;
        }
        // Qt applies a change of modality only when a window is next shown, so this has to come
        // before show().
        form.setWindowModality(Qt::ApplicationModal);
        form.show();
        if (f)
            ScriptAccess::setTitle(index, f->windowTitle());
        // The form may have closed itself while being shown; then there is nothing to drive, and
        // that is no script error.
        if (f && f->isLoaded() && f->isVisible() && q->drive)
            q->drive(*f);
        if (f && f->isLoaded() && f->isVisible()) {
            ScriptAccess::fail(QStringLiteral("The modal window %1 was left open by the script")
                                   .arg(shown.text));
            f->unload();
        }
        // Put back so that a later ordinary show of the same form does not block the program's
        // other windows.
        if (f)
            f->setWindowModality(Qt::NonModal);
        return;
    }

    form.setWindowModality(Qt::ApplicationModal);
    form.show();
    // If the form already closed during show(), its signal has been and gone, and a loop started
    // now would have nothing to end it.
    if (f && f->isLoaded() && f->isVisible()) {
        QEventLoop loop;
        QObject::connect(f, &Form::hiddenOrUnloaded, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::DialogExec);
    }
    if (f)
        f->setWindowModality(Qt::NonModal);
}

} // namespace detail

} // namespace ui
