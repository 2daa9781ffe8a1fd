#include "platform/db/database.h"
#include "platform/fs/cp1252.h"
#include "platform/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "shell/flogo.h"
#include "shell/forms.h"

int main(int argc, char **argv)
{
    // An error no window traps shows its text and ends the program; the
    // database is closed below, after the event loop.
    ui::preferSpanishSystemLocale();
    ui::Application app(argc, argv);
    app.setApplicationName("filial");
    ui::applyProgramFont();
    ui::useSpanish();
    Module1::conectaInterfaz();
    shell::registerAllForms();
    app.setApplicationVersion(Module1::versionPrograma());

    // Every head-office file and every export is Windows-1252: a Qt without
    // that converter would read and write them wrong, so the program stops.
    if (!cp1252::converterWorks()) {
        ui::msgBox(cp1252::missingConverterMessage(), ui::Buttons::Ok, ui::Icon::Critical);
        return 1;
    }

    // Without its settings the program cannot open the database: say which
    // setting is wrong and end before touching anything.
    try {
        settings::load();
    } catch (const settings::SettingsError &error) {
        ui::msgBox(error.message(), ui::Buttons::Ok, ui::Icon::Critical);
        return 1;
    }

    // Loading the start-up window runs the start-up; when it ends the program
    // instead, the event loop stops as soon as it runs.
    ui::form<flogo>();
    if (flogo *inicio = ui::loadedForm<flogo>())
        inicio->show();
    const int codigo = app.exec();

    ui::unloadAll();
    Module1::tablaUsuarios.reset();
    Module1::baseDatos.reset();
    return codigo;
}
