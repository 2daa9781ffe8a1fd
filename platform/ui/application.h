#pragma once
// The program's QApplication and what happens to an error nobody caught.
//
// A database or file error that a window does not trap (the original ended
// the program with the run time's error box) must not travel through Qt's
// own code, which does not support exceptions. Every handler that Qt calls
// for a signal, a timer or an event of the window layer is wrapped in
// guarded(), which stops the error at that seam and hands it to the
// untrapped handler; Application::notify() does the same for whatever still
// escapes an event handler, as the last net. The program's handler shows the
// error text in a message box and ends the program; main() then closes the
// database. Tests install their own handler to see the error instead.
//
// One kind of error is not the handler's: a refused write (db::isRefusedWrite),
// because another workstation held the database file past the wait or
// because this user cannot write the file, its folder or a file the engine
// keeps beside it. It ends nothing: reportUntrapped() tells the user so
// (tellRefusedWrite(): db::busyMessage(), db::folderNotWritableMessage(),
// db::fileNotWritableMessage() ...) and the window stays as it was, with what
// the user typed, to try again; its transaction has been rolled back on the
// way out.
// The application also shows the wait itself (dbwait.h).
#include <QApplication>
#include <QLocale>
#include <QString>

#include <concepts>
#include <exception>
#include <functional>
#include <utility>

namespace ui {

// The text shown for an error: "Error <number>: <text>" for a database error
// (the engine's code) and for a file error (errno, with the operation and the
// path), a refused write's words alone (db::busyMessage(),
// db::folderNotWritableMessage(), db::fileNotWritableMessage() ...),
// otherwise the error's own text.
QString errorText(const std::exception &error);

// Tells the user of a refused write (see above) in its words alone, in a
// message box with the warning icon and an OK button: one look for one
// refusal, wherever it is met (a window's action, a grid's line or cell).
void tellRefusedWrite(const QString &words);

using UntrappedHandler = std::function<void(const std::exception &error)>;
// Sets the handler of untrapped errors; returns the previous one. The default
// handler shows errorText() in a critical message box and ends the event loop
// (every nested loop included) with exit code 1.
UntrappedHandler setUntrappedHandler(UntrappedHandler handler);
// Passes an error to the current handler (guarded() and Application::notify()
// call it); a busy refusal is told instead (see above).
void reportUntrapped(const std::exception &error);
// What is reported for something thrown that is not an error of the program.
const std::exception &unknownError();

// `handler` wrapped so that an error it lets out goes to reportUntrapped()
// instead of unwinding into the Qt code that called it. The wrapper takes the
// arguments `handler` takes (a handler without arguments may serve a signal
// that has some) and returns nothing:
//   connect(button, &QPushButton::clicked, this, ui::guarded([this] { save(); }));
template <class F>
auto guarded(F handler)
{
    return [handler = std::move(handler)](auto &&...args) mutable
               requires std::invocable<F &, decltype(args)...>
    {
        try {
            std::invoke(handler, std::forward<decltype(args)>(args)...);
        } catch (const std::exception &error) {
            reportUntrapped(error);
        } catch (...) {
            reportUntrapped(unknownError());
        }
    };
}

// The program's locale, whose separators every number shown or printed
// takes (numbers.h): the machine's own Spanish locale when it has one
// (es_AR, es_UY..., as the C library chooses the numbers' locale: LC_ALL,
// LC_NUMERIC, LANG), else Spanish of Spain.
QLocale programLocale();
// Qt's own texts (standard buttons, the file dialog's columns and places) in
// Spanish, and programLocale() made the default locale, for what the program
// and Qt format (amounts, the file dialog's dates). Returns false when the
// translation files are missing (the program goes on, with those texts in
// English).
bool useSpanish();
// Before the application is made: the dates Qt shows with the system's
// formats (the file dialog's list) are Spanish, day first, unless the user
// set LC_ALL or already chose a Spanish locale (the same test as
// programLocale(), on LC_TIME).
void preferSpanishSystemLocale();

class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    ~Application() override;
    bool notify(QObject *receiver, QEvent *event) override;
};

// Whether a window is being painted now (a paint event of the Application
// under way): the windows' events must not be processed meanwhile, since
// painting cannot start again inside a paint (dbwait.h).
bool insidePaint();

} // namespace ui
