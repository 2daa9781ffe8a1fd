#pragma once
// The program's QApplication and what happens to an error nobody caught.
//
// A database or file error that a window does not trap (the original ended
// the program with the run time's error box) must not travel through Qt's
// event loop, which does not support exceptions. Application::notify() stops
// every exception that leaves an event handler and hands it to the untrapped
// handler. The program's handler shows the error text in a message box and
// ends the program; main() then closes the database. Tests install their own
// handler to see the error instead.
#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

namespace ui {

// The text shown for an error: "Error <number>: <text>" for a database error
// (the engine's code) and for a file error (errno, with the operation and the
// path), otherwise the error's own text.
QString errorText(const std::exception &error);

using UntrappedHandler = std::function<void(const std::exception &error)>;
// Sets the handler of untrapped errors; returns the previous one. The default
// handler shows errorText() in a critical message box and ends the event loop
// (every nested loop included) with exit code 1.
UntrappedHandler setUntrappedHandler(UntrappedHandler handler);
// Passes an error to the current handler (Application::notify() calls it).
void reportUntrapped(const std::exception &error);

class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace ui
