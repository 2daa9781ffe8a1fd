#include "platform/settings.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName("filial");
    app.setApplicationVersion(QStringLiteral("%1.%2.%3")
                                  .arg(FILIAL_VERSION_MAJOR)
                                  .arg(FILIAL_VERSION_MINOR)
                                  .arg(FILIAL_VERSION_PATCH));

    // Without its settings the program cannot open the database: say which
    // setting is wrong and end before touching anything.
    try {
        settings::load();
    } catch (const settings::SettingsError &error) {
        QMessageBox box(QMessageBox::Critical, app.applicationName(), error.message(), QMessageBox::Ok);
        box.exec();
        return 1;
    }
    return 0;
}
