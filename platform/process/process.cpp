#include "platform/process/process.h"

#include "platform/fs/files.h"
#include "platform/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace process {

StartError::StartError(const QString &program, const QString &message)
    : std::runtime_error(QStringLiteral("No se pudo ejecutar %1: %2").arg(program, message).toStdString())
    , program_(program)
    , message_(message)
{
}

Outcome run(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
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
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start();
    if (!child.waitForStarted(-1))
        throw StartError(program, child.errorString());
    // Blocks in the system's wait for the child's end: no polling loop.
    if (!child.waitForFinished(-1) && child.state() != QProcess::NotRunning)
        throw StartError(program, child.errorString());

    Outcome outcome;
    outcome.crashed = child.exitStatus() == QProcess::CrashExit;
    outcome.exitCode = child.exitCode();
    return outcome;
}

} // namespace process
