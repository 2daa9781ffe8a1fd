#pragma once
// Fixture of the payments and collection totals tests: the sample
// installation (course 1001 PEINADO with the roll of 04/03/2024, GARCIA code 1
// and PEREZ code 2), the class-day window opened on it by a user of a given
// level, and movements written straight into pagos.
#include "attendance/fasist.h"
#include "platform/db/database.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "program/Module1.h"
#include "resources/strings.h"
#include "shell/finicio.h"
#include "support/program_fixture.h"

#include <QDateTime>
#include <QTest>
#include <gtest/gtest.h>

namespace pagos_test {

class PagosTest : public ProgramTest
{
protected:
    void addData(db::Database &database) override;

    // The main window, then the class-day window on course 1001 and its
    // first class date, by a user of `level`.
    fasist *open(int level);
    void loadMode();
    void detailView();
    void totalsView();
    void click(QWidget *widget);
    // Prints the complete attendance list on the one printer there is (the
    // printing dialog answered with it) and returns the texts printed; none,
    // and a failure, when not exactly one document was printed.
    QStringList printTheCompleteList();

    // A movement written as another session left it.
    void pay(const QString &when, int curso, int alu, int codpag, double importe);
    // Types `text` into a cell of the payments grid and presses Enter.
    void typeCell(int row, int col, const QString &text);
    // The keyboard where the focus is, as the user types.
    static QWidget *focus();
    bool inPayments() const;
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void type(const QString &text);
    int count(const QString &sql, const QVariantList &params = {});
    QStringList column(ui::DataGrid *grid, int col) const;

    finicio *principal = nullptr;
    fasist *w = nullptr;
};

} // namespace pagos_test
