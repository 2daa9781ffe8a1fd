#pragma once
// Windows built only for the tests of the user-interface layer.
//
// ftest: a counted work window with a required name box, a masked date box,
// a numeric box, a box with an F1 hook, a password and confirmation pair whose
// check sends the focus back to the password, a sorted list, a grid that keeps
// Enter, the flexible grid, and the buttons "&Aceptar" (causes the checks),
// "&Cancelar" (Esc; causes none) and "&Dialogo" (shows fdialogo modally).
// fotra: a second counted window. fdialogo: a modal dialog, not counted.
// fcarga: a counted window whose loading fails half-way while failuresLeft > 0.
//
// Every handler writes a line to testLog(), which outlives the windows.
#include "platform/ui/combobox.h"
#include "platform/ui/controls.h"
#include "platform/ui/datebox.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>

QStringList &testLog();

class ftest;
class fotra;
// ftest and fotra shown, ftest the active and current window, the log
// emptied; false when the system did not make ftest active.
bool showBothWithTheFirstActive(ftest **first, fotra **second);

// A stand-in for a data-bound grid that keeps Enter for itself.
class GridStandIn : public QTableWidget, public ui::KeyClaimant
{
    Q_OBJECT
public:
    explicit GridStandIn(QWidget *parent = nullptr);
    bool claimsKey(const QKeyEvent &event) const override;
    int enterKeys = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class ftest : public ui::Form
{
    Q_OBJECT
public:
    ftest();

    ui::ControlArray<QLabel> Label1{QStringLiteral("Label1")};
    ui::ControlArray<QLineEdit> Text1{QStringLiteral("Text1")};
    ui::ControlArray<ui::DateBox> MaskEdBox1{QStringLiteral("MaskEdBox1")};
    ui::ControlArray<ui::ComboBox> Combo1{QStringLiteral("Combo1")};
    ui::ControlArray<QPushButton> command1{QStringLiteral("command1")};
    GridStandIn *DBGrid1 = nullptr;
    ui::FlexGrid *MSFlexGrid1 = nullptr;

protected:
    void onLoad() override;
    void onActivate() override;
    void onUnload() override;
};

class fotra : public ui::Form
{
    Q_OBJECT
public:
    fotra();
    QLineEdit *Text1 = nullptr;

protected:
    void onLoad() override;
    void onActivate() override;
    void onUnload() override;
};

class fdialogo : public ui::Form
{
    Q_OBJECT
public:
    fdialogo();
    static bool askOnLoad;   // shows a message box while loading
    QPushButton *Command1 = nullptr;

protected:
    void onLoad() override;
    void onActivate() override;
    void onUnload() override;
};

class fcarga : public ui::Form
{
    Q_OBJECT
public:
    fcarga();
    static int failuresLeft;
    static int unloadFailuresLeft;   // its unloading fails while > 0
    QLineEdit *Text1 = nullptr;

protected:
    void onLoad() override;
    void onActivate() override;
    void onUnload() override;
};
