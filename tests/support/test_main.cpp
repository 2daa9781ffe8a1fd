// Entry point of every test executable: an offscreen QApplication, so widget
// tests run without a display, then GoogleTest. A dialog that a test did not
// script fails that test instead of blocking it.
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "shell/forms.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::applyProgramFont();
    shell::registerForms();
    ui::setDialogFailureHandler([](const QString &message) {
        ADD_FAILURE() << message.toStdString();
    });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
