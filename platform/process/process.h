#pragma once
// Runs an external program (the archiver, the COBOL run time) and waits for
// its end. The program is started directly by its absolute path with an
// argument list: no shell ever sees the arguments, so file names and other
// data passed to it cannot change what is run.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace process {

// The program could not be started (not an absolute path, not found, not
// executable, working folder missing, ...). message() is the system's text.
class StartError : public std::runtime_error
{
public:
    StartError(const QString &program, const QString &message);
    QString program() const { return program_; }
    QString message() const { return message_; }

private:
    QString program_;
    QString message_;
};

// How a started program ended.
struct Outcome
{
    bool crashed = false;  // ended by a signal: exitCode means nothing then
    int exitCode = 0;
    bool timedOut = false;  // still running at the time limit: it was killed
    QByteArray output;      // its standard output, when it was asked for

    // Only a normal end with exit code 0 is a success.
    bool succeeded() const { return !crashed && !timedOut && exitCode == 0; }
};

// How to run a program: its working folder (the program folder when empty),
// how long to wait for it (no limit when negative; at the limit the program is
// killed and the outcome says it timed out), whether its standard output is
// kept in the outcome (otherwise it is dropped, as its standard error always
// is: nothing it writes reaches this program's terminal), and what to
// do while waiting (called about every `waitingStepMs`: a window keeps
// painting, a status says how long it has run; it must not throw).
//
// The program runs in a process group of its own: at the time limit the
// whole group is killed, so what the program started (a converter's own
// children) does not go on writing after its run was reported as cut.
struct Options
{
    QString workingFolder;
    int timeLimitMs = -1;
    bool captureOutput = false;
    std::function<void()> whileWaiting;
    int waitingStepMs = 100;
};

// Starts `program` (an absolute path; its name is matched without regard to
// letter case) with `arguments`, in `workingFolder` (the program folder when
// empty), and waits for it to end, without time limit and without polling.
// Throws StartError when it cannot be started. The program's input is empty;
// what it writes is dropped.
Outcome run(const QString &program, const QStringList &arguments, const QString &workingFolder = {});

// The same with the options above. The program's input is empty.
Outcome run(const QString &program, const QStringList &arguments, const Options &options);

} // namespace process
