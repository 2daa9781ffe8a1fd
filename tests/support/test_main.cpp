// Entry point of every test executable: an offscreen QApplication, so widget
// tests run without a display, then GoogleTest. A dialog that a test did not
// script, or an error that escapes an event handler, fails that test
// instead of blocking it or ending the test program.
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "program/Module1.h"
#include "shell/forms.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::preferSpanishSystemLocale();
    ui::Application app(argc, argv);
    ui::applyProgramFont();
    ui::useSpanish();
    Module1::conectaInterfaz();
    shell::registerAllForms();
    ui::setDialogFailureHandler([](const QString &message) {
        ADD_FAILURE() << message.toStdString();
    });
    ui::setUntrappedHandler([](const std::exception &error) {
        ADD_FAILURE() << "untrapped error: " << ui::errorText(error).toStdString();
    });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
