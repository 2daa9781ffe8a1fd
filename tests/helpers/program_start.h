// How a test program or a helper process starts the program's interface:
// offscreen unless a platform is asked for, Spanish, the program's font,
// every window registered; and the settings of a program folder read with
// the refusal printed. Shared by the test programs' main and the helper
// processes that play a workstation.
#pragma once

#include "platform/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "program/Module1.h"
#include "shell/forms.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace program_start {

// Before the application object: no window is shown on a display unless
// the caller asked for a platform.
inline void plataformaPorOmision()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// After the application object: as the program prepares its interface.
inline void preparaInterfaz()
{
    ui::applyProgramFont();
    ui::useSpanish();
    Module1::conectaInterfaz();
    shell::registerAllForms();
}

// The settings of the program folder `carpeta`; false, with the refusal
// printed, when they cannot be read.
inline bool cargaAjustes(const QString &carpeta)
{
    settings::setProgramFolder(carpeta);
    try {
        settings::load();
    } catch (const settings::SettingsError &error) {
        std::printf("%s\n", error.message().toUtf8().constData());
        return false;
    }
    return true;
}

} // namespace program_start
