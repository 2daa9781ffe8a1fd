#pragma once
// Fixture of the class-day window tests: the program fixture's sample
// installation (course 1001 PEINADO, open, class dates 04/03, 06/03 and
// 11/03/2024, student 1 GARCIA studying it from 240304 and student 2 PEREZ
// who abandoned it, both present on 04/03, student 1 present on 06/03; 1002
// COLORIMETRIA, open, without class dates, student 3 studying it; 1003
// MAQUILLAJE SOCIAL, finished), the main window shown, and the class-day
// window opened with a pending course as the main window opens it.
#include "attendance/fasist.h"
#include "platform/db/database.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "resources/strings.h"
#include "shell/finicio.h"
#include "support/program_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace fasist_test {

// The first class of course instance 1001 in the sample data, 04/03/2024.
inline const QDate k04(2024, 3, 4);

// A dialog built elsewhere, shown here by its name only.
class Suplente : public ui::Form
{
public:
    explicit Suplente(const QString &name) { setObjectName(name); }
};

class FasistTest : public ProgramTest
{
protected:
    void SetUp() override;
    // The file as the start-up leaves it: pagos, Tabla1 and the stored queries
    // of the version-2.0.0 upgrade.
    void addData(db::Database &database) override;

    // Shows the main window with its state filter on entry `filtro` (1
    // "A-Abierto"), then the class-day window by name with `seleccion` pending.
    fasist *open(const QString &seleccion, int filtro = 1);
    // Makes the main window current, then this window again with `seleccion`.
    void comeBack(const QString &seleccion);

    static void printers(bool any);

    // The course numbers listed in Combo1(0).
    QList<int> courses() const;
    // The student codes of the roll, top to bottom.
    QList<int> roll() const;
    QString label(int i) const { return w->Label1[i]->text(); }
    // asiste of a class-day row of course `nrocur`, or invalid without a row.
    QVariant presence(int nrocur, int codalu, const QDate &date);
    int count(const QString &sql, const QVariantList &params = {});

    void click(QWidget *widget);
    // Types `text` into the date box over what it shows, then leaves it with Tab.
    void typeDate(const QString &text);
    void loadMode();
    // Clicks a cell of the roll, then presses `key` there.
    void clickRoll(int row, int col);
    void keyOnRoll(int row, char key);
    QString focusName() const;

    finicio *principal = nullptr;
    fasist *w = nullptr;
};

} // namespace fasist_test
