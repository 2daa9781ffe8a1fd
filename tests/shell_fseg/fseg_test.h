#pragma once
// Fixture of the user-management tests: a small users table in a temporary
// database open as Module1::baseDatos, a logged-in user, every dialog
// scripted, and the window driven through its controls.
#include "database/shipped_tables.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "program/Module1.h"
#include "shell/fseg.h"
#include "program/password.h"
#include "support/tempdir.h"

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

class FsegTest : public ::testing::Test
{
protected:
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
    static void settle();

    ui::DialogScript &script() { return *script_; }
    // Queues `n` OK answers.
    void expectMessages(int n);

    TestDir dir;
    fseg *w = nullptr;
    int mainWindowShown = 0;
    std::optional<ui::DialogScript> script_;
    ui::DialogFailureHandler previous_;
};
