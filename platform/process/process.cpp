#include "platform/process/process.h"

#include "platform/fs/files.h"
#include "platform/settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace process {

StartError::StartError(const QString &program, const QString &message)
    : std::runtime_error(QStringLiteral("No se pudo ejecutar %1: %2").arg(program, message).toStdString())
    , program_(program)
    , message_(message)
{
}

Outcome run(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    Options options;
    options.workingFolder = workingFolder;
    return run(program, arguments, options);
}

namespace {

// Kills every process of the program's group (the program and what it
// started that is still in its group), reaps the program, then waits a
// moment for the others to be gone (the system reaps them, not this program).
void killWithGroup(QProcess &child)
{
    const pid_t group = pid_t(child.processId());
    const bool signalled = group > 0 && ::kill(-group, SIGKILL) == 0;
    child.kill();
    child.waitForFinished(-1);
    if (!signalled)
        return;
    QElapsedTimer clock;
    clock.start();
    while (::kill(-group, 0) == 0 && clock.elapsed() < 2000)
        QThread::msleep(10);
}

} // namespace

Outcome run(const QString &program, const QStringList &arguments, const Options &options)
{
    const QString &workingFolder = options.workingFolder;
    if (!QDir::isAbsolutePath(program))
        throw StartError(program, QStringLiteral("no es una ruta completa"));
    const auto found = files::resolve(program);
    if (!found || !files::fileExists(*found))
        throw StartError(program, QStringLiteral("no existe el programa"));
    if (!QFileInfo(*found).isExecutable())
        throw StartError(program, QStringLiteral("el archivo no es ejecutable"));

    const QString folder = workingFolder.isEmpty() ? settings::programFolder() : workingFolder;
    const auto resolvedFolder = files::resolve(folder);
    if (!resolvedFolder || !files::folderExists(*resolvedFolder))
        throw StartError(program, QStringLiteral("no existe la carpeta de trabajo %1").arg(folder));

    QProcess child;
    child.setProgram(*found);
    child.setArguments(arguments);
    child.setWorkingDirectory(*resolvedFolder);
    child.setStandardInputFile(QProcess::nullDevice());
    // What the program writes (an archiver's banner, the files it adds) is
    // no message for the user: never on the terminal that started this
    // program; its output is kept in the outcome only when asked for.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    if (!options.captureOutput)
        child.setStandardOutputFile(QProcess::nullDevice());
    // A process group of its own, led by the program, so that a program cut
    // at the time limit is cut with its children.
    child.setChildProcessModifier([] { ::setpgid(0, 0); });
    child.start();
    if (!child.waitForStarted(-1))
        throw StartError(program, child.errorString());
    Outcome outcome;
    // Blocks in the system's wait for the child's end (in steps, when there is
    // something to do while waiting). The wait returns early when there is
    // output to read, so it goes on, within the same limit, until the child
    // has ended.
    QElapsedTimer clock;
    clock.start();
    while (child.state() != QProcess::NotRunning) {
        int left = -1;
        if (options.timeLimitMs >= 0) {
            left = int(qMax<qint64>(0, options.timeLimitMs - clock.elapsed()));
            if (left == 0) {
                killWithGroup(child);
                outcome.timedOut = true;
                if (options.captureOutput)
                    outcome.output = child.readAllStandardOutput();
                return outcome;
            }
        }
        if (options.whileWaiting) {
            const int step = qMax(1, options.waitingStepMs);
            left = left < 0 ? step : qMin(left, step);
        }
        const bool ended = options.captureOutput ? child.waitForReadyRead(left) || child.waitForFinished(0)
                                                 : child.waitForFinished(left);
        if (options.whileWaiting && child.state() != QProcess::NotRunning)
            options.whileWaiting();
        if (options.captureOutput)
            outcome.output += child.readAllStandardOutput();
        if (!ended && child.state() != QProcess::NotRunning && child.error() != QProcess::Timedout)
            throw StartError(program, child.errorString());
    }
    if (options.captureOutput)
        outcome.output += child.readAllStandardOutput();

    outcome.crashed = child.exitStatus() == QProcess::CrashExit;
    outcome.exitCode = child.exitCode();
    return outcome;
}

} // namespace process
