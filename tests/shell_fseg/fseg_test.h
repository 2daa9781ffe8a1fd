#pragma once
// Fixture of the user-management tests: the program fixture's installation
// with a base1.mdb of a small users table only, a logged-in user, and the
// window driven through its controls.
#include "database/shipped_tables.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "program/Module1.h"
#include "shell/fseg.h"
#include "program/password.h"
#include "support/program_fixture.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

struct StoredUser
{
    QString usuario;
    QVariant contrasena;
    QVariant nivel;
    QVariant estado;
};

class FsegTest : public ProgramTest
{
protected:
    FsegTest() : ProgramTest(Base::None) {}

    // Accounts: the privileged QX and a level-1 account, two of level 2
    // (PEDRO, whose password 305 scrambles to a code with a leading zero, and
    // MARTA), two of level 3 (ANA, LUIS inactive) and the version marker,
    // whose level is the column default.
    void SetUp() override;
    void TearDown() override;

    static int code(const QString &password) { return codificaClave(password).toInt(); }
    void addUser(const QString &name, int password, int level, const QString &state);
    std::optional<StoredUser> stored(const QString &name);
    int userCount();

    // Logs in (as the log-in leaves it) and opens the window.
    fseg *open(const QString &user, int level);

    // Keys and clicks as the user gives them.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void type(const QString &text);
    void click(QWidget *control);
    // Chooses a list entry with the arrow keys, as the user does.
    void choose(ui::ComboBox *list, const QString &text);
    QString focusName() const;
    static QStringList entries(const QComboBox *list);

    // Queues `n` OK answers.
    void expectMessages(int n);

    fseg *w = nullptr;
    int mainWindowShown = 0;
};
