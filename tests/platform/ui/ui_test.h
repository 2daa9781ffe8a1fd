#pragma once
// Fixture of the user-interface tests: every dialog goes through a script that
// fails the test when a dialog appears without a queued answer; every window
// is unloaded at the end; the program-wide state starts from known values.
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "support/untrapped.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

class UiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous_ = ui::setDialogFailureHandler(
            [](const QString &message) { ADD_FAILURE() << message.toStdString(); });
        Module1::reset();
        Module1::datosFilial = QStringLiteral("007Sucursal Centro");
        script_.emplace();
    }

    void TearDown() override
    {
        ui::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        script_.reset();
        ui::setDialogFailureHandler(previous_);
    }

    ui::DialogScript &script() { return *script_; }

    // Makes a window the active one, as the user's click on it would.
    static bool activate(QWidget *w)
    {
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    }

    // Lets queued events (window activation) through.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    std::optional<ui::DialogScript> script_;
    ui::DialogFailureHandler previous_;
};
