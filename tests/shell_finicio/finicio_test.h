#pragma once
// Fixture of the main-window tests: the program fixture's installation with
// a few more course instances, a logged-in user, and the window driven
// through its controls.
#include "platform/db/database.h"
#include "platform/settings.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "resources/strings.h"
#include "program/Module1.h"
#include "shell/finicio.h"
#include "support/fixtures_database.h"
#include "support/program_fixture.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace finicio_test {

// Writes a picture of the screen with `windows` into the build's screenshots
// folder, for a look: offscreen each window drawn at its place, the last on
// top, with a rule where its frame lies; on a real display the screen
// itself, with the window manager's frames ("wm-" before the name).
void saveScreen(const QList<QWidget *> &windows, const QString &picture);

// A window that a button opens by name: it tells the test each time it is
// shown (activated).
class fvisita : public ui::Form
{
    Q_OBJECT
public:
    fvisita(const QString &name, std::function<void(const QString &)> shown)
        : shown_(std::move(shown))
    {
        setObjectName(name);
    }

protected:
    void onActivate() override
    {
        if (shown_)
            shown_(objectName());
    }

private:
    std::function<void(const QString &)> shown_;
};

class FinicioTest : public ProgramTest
{
protected:

    // Course instances added to the sample's 1001 (PEINADO, open), 1002
    // (COLORIMETRIA, open, no end date) and 1003 (MAQUILLAJE SOCIAL, finished):
    // 1004 open, of a teacher missing from maepro; 1005 cancelled, without
    // dates; 1006 reserved, teacher 2; 1007 in a state of another letter;
    // 1008 and 1009 open, starting on the 1st and the 15th of March of the
    // current year.
    void addData(db::Database &database) override;
    static int year() { return QDate::currentDate().year(); }

    // Logs in at `level` and shows the main window as the log-in does.
    finicio *open(int level = 1);

    // The course numbers listed, top to bottom.
    QList<int> listed() const;
    // Registers a window that the program opens by name, recording each show;
    // a counted one counts itself in ventanasAbiertas as a work window does.
    void registerVisit(const QString &name, bool counted = false);

    void key(QWidget *target, int k);
    // The backup's progress window, shown modally: its timers shortened, it
    // runs its job and is waited for until it has gone (at most `limitMs`).
    static void letTheBackupRun(ui::Form &progress, int limitMs = 60000);
    QString focusName() const;

    finicio *w = nullptr;
    QStringList shownWindows;              // windows opened by name, in order
    QStringList handedOver;                // seleccion when each was shown
};

} // namespace finicio_test
