#pragma once
// The one fixture of the window tests: an installation in a temporary folder
// (the program folder with its settings and, unless a fixture asks for none,
// a base1.mdb of the shipped model with the sample data, open as
// Module1::baseDatos), Module1 as at start, every dialog scripted, and the
// end of the program recorded instead of ending the test program. TearDown
// unloads every window and puts all of it back.
#include "platform/db/database.h"
#include "platform/settings.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "support/tempdir.h"

#include <QList>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

class ProgramTest : public ::testing::Test
{
public:
    // The database password of the installation: every character filial.ini
    // keeps as it stands.
    static inline const QString kKey = QStringLiteral("clave, \"actual\" \\ @=#");

protected:
    enum class Base {
        Sample,   // base1.mdb of the shipped model with the sample data, open
        None,     // no database: the fixture makes its own
    };
    // The exchange root is a folder of the installation (made when a test
    // needs it): a test never reads or writes outside its own folders.
    explicit ProgramTest(Base base = Base::Sample) : base_(base)
    {
        values.password = kKey;
        values.orvRoot = dir.file(QStringLiteral("orv"));
    }

    void SetUp() override;
    void TearDown() override;

    // Rows a fixture adds to the sample installation, on a connection of its
    // own, before the program's connection opens.
    virtual void addData(db::Database &) {}

    // What remains of a run of the program: every window unloaded, the
    // users table and the database closed.
    static void unloadProgram();

    // Logs `user` in at `level` as the log-in leaves it, and shows the window
    // W, active, as the program opens it.
    template <class W>
    W *showLoggedIn(const QString &user, int level)
    {
        Module1::usuarioActual = user.leftJustified(10, QLatin1Char(' '), true);
        Module1::nivelUsuario = level;
        W *window = ui::form<W>();
        showActive(window);
        return window;
    }
    static void showActive(QWidget *window);
    // Lets the events that are due run.
    static void settle();

    // Makes the demo installation in `folder` as scripts/make-demo does.
    static void makeDemo(const QString &folder);

    ui::DialogScript &script() { return *script_; }
    QString base1() const { return dir.file(QStringLiteral("base1.mdb")); }

    TestDir dir;                  // the program folder
    settings::Settings values;    // the settings SetUp installs; a fixture may change them first
    QList<int> ends;              // exit codes the program was ended with
    std::optional<ui::DialogScript> script_;

private:
    Base base_;
    ui::DialogFailureHandler previousHandler_;
    std::function<void(int)> previousMainEnd_;
    std::function<void(int)> previousStartEnd_;
    QString previousFolder_;
    settings::Settings previousSettings_;
};
