#include "platform/settings.h"

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "shell/forms.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName("filial");
    ui::applyProgramFont();
    shell::registerForms();
    app.setApplicationVersion(QStringLiteral("%1.%2.%3")
                                  .arg(FILIAL_VERSION_MAJOR)
                                  .arg(FILIAL_VERSION_MINOR)
                                  .arg(FILIAL_VERSION_PATCH));

    // Without its settings the program cannot open the database: say which
    // setting is wrong and end before touching anything.
    try {
        settings::load();
    } catch (const settings::SettingsError &error) {
        ui::msgBox(error.message(), ui::Buttons::Ok, ui::Icon::Critical);
        return 1;
    }
    return 0;
}
