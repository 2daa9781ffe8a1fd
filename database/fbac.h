#pragma once
// The backup's progress window: a small frameless dark-blue panel, centred on
// the screen and kept out of the task bar, with two cyan frames and a
// blinking "Efectuando Backup ... Espere para continuar". Shown modally by
// iniciaBackup (backup.h), never by name: it needs the job it runs.
//
// Timer1 (400 ms) blinks the label between normal and greyed. Timer2
// (1000 ms) counts ticks; on the second one (about two seconds after the
// window appeared, so the user sees it before the work freezes the screen)
// it stops and runs the job, in the user-interface thread. Success: message
// 316 over the window, then the window unloads. Failure: the connection is
// reopened (waiting, the window still blinking, while another workstation's
// backup has the file to itself, or until the user ends the program there),
// the window unloads, then message 342 with the error.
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
    // `job` runs on the second tick; `reopen` serves the reopening request
    // before a failure is shown (false: the user ended the program meanwhile,
    // and nothing more is shown).
    fbac(std::function<backup::Outcome()> job, std::function<bool()> reopen);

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
    std::function<bool()> reopen_;
    int ticks_ = 0;
};
