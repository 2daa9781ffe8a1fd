#pragma once
// The backup's progress window: a small frameless dark-blue panel, centred on
// the screen and kept out of the task bar, with two cyan frames and a
// blinking "Efectuando Backup ... Espere para continuar". Shown modally by
// iniciaBackup (backup.h), never by name: it needs the job it runs.
//
// Timer1 (400 ms) blinks the label between normal and greyed. Timer2
// (1000 ms) counts ticks; on the second one (about two seconds after the
// window appeared, so the user sees it before the work freezes the screen)
// it stops and runs the job, in the user-interface thread. Then the window
// unloads at once, whatever the outcome, and hands it on: the reopening
// (which may wait for another workstation's backup, told by the wait
// notice) and the message, 316 or the failure's, stand over the main
// window, never over a panel that would still say a backup is being made.
//
// Its load sets Module1::reabrirBase to 1 (the connection is to be reopened);
// its unload takes the backup off Module1::ventanasAbiertas, which
// iniciaBackup raised before the dialog.
#include "database/backup.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <functional>

class fbac : public ui::Form
{
    Q_OBJECT
public:
    // `job` runs on the second tick; once the window has unloaded itself
    // after it, `done` gets its outcome (the reopening and the message).
    fbac(std::function<backup::Outcome()> job, std::function<void(const backup::Outcome &)> done);

    ui::ControlArray<QFrame> Shape1{QStringLiteral("Shape1")};
    QLabel *Label1 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;

protected:
    void onLoad() override;
    void onUnload() override;
    void showEvent(QShowEvent *event) override;

private:
    void parpadea();     // Timer1
    void cuenta();       // Timer2
    void hazBackup();

    std::function<backup::Outcome()> job_;
    std::function<void(const backup::Outcome &)> done_;
    int ticks_ = 0;
};
