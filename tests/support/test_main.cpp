// Entry point of every test executable: an offscreen QApplication, so widget
// tests run without a display, then GoogleTest. A dialog that a test did not
// script, or an error that escapes an event handler, fails that test
// instead of blocking it or ending the test program.
#include "helpers/program_start.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "program/Module1.h"
#include "shell/forms.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

QtMessageHandler previousHandler = nullptr;

// The offscreen platform says so each time a window asks for what it lacks
// (to be raised, to grab the keyboard, its size hints): nothing a test can
// act on, and dozens of lines that would hide what a test reports.
void withoutPlatformNoise(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support ")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// The program's home, temporary and run-time folders are folders of its own,
// removed when it ends: what Qt keeps in the user's folders (the file
// dialog's state under ~/.config) never reaches the user's, and Qt finds the
// private run-time folder it looks for (without one it warns at every start).
bool useFoldersOfItsOwn(const QTemporaryDir &scratch)
{
    if (!scratch.isValid())
        return false;
    const QDir root(scratch.path());
    for (const char *folder : {"home", "tmp"}) {
        if (!root.mkdir(QString::fromLatin1(folder)))
            return false;
    }
    const auto put = [&](const char *variable, const QString &path) {
        qputenv(variable, QFile::encodeName(path.isEmpty() ? root.path() : root.filePath(path)));
    };
    put("XDG_RUNTIME_DIR", QString());  // private (0700), as QTemporaryDir makes it
    put("HOME", QStringLiteral("home"));
    put("XDG_CONFIG_HOME", QStringLiteral("home/.config"));
    put("XDG_DATA_HOME", QStringLiteral("home/.local/share"));
    put("XDG_CACHE_HOME", QStringLiteral("home/.cache"));
    put("XDG_STATE_HOME", QStringLiteral("home/.local/state"));
    put("TMPDIR", QStringLiteral("tmp"));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const QTemporaryDir scratch;
    if (!useFoldersOfItsOwn(scratch)) {
        std::fprintf(stderr, "No temporary folder for the test program: %s\n", qPrintable(scratch.errorString()));
        return 1;
    }
    previousHandler = qInstallMessageHandler(withoutPlatformNoise);
    program_start::plataformaPorOmision();
    ui::preferSpanishSystemLocale();
    ui::Application app(argc, argv);
    program_start::preparaInterfaz();
    ui::setDialogFailureHandler([](const QString &message) {
        ADD_FAILURE() << message.toStdString();
    });
    ui::setUntrappedHandler([](const std::exception &error) {
        ADD_FAILURE() << "untrapped error: " << ui::errorText(error).toStdString();
    });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
