#pragma once
// Fixture of the browser tests: the program fixture's sample installation
// with a few more master courses, teachers and course instances that show
// the detail's special cases, and the browsers opened as the main window
// opens them.
#include "courses/fcursos.h"
#include "courses/fmaecur.h"
#include "courses/fprof.h"
#include "platform/db/database.h"
#include "platform/ui/datagrid.h"
#include "program/Module1.h"
#include "resources/strings.h"
#include "support/program_fixture.h"

#include <QTest>
#include <gtest/gtest.h>

namespace browsers_test {

class BrowsersTest : public ProgramTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Added to the sample's catalogue (101 PEINADO, 102 COLORIMETRIA, 103
    // MAQUILLAJE SOCIAL), teachers (1 GOMEZ MARIA, 2 PEREZ JUAN, 3 LOPEZ ANA)
    // and course instances (1001, 1002, 1003):
    // - master courses 12 ATELIER DE UÑAS (inactive, level P, diploma, no
    //   type, extended description in two of its three parts, quota 1500.5),
    //   200 BARBERIA (active, level B, certificate, type S, quota 1500) and
    //   201 ZZ OTRO (level I, card, a type letter outside the list);
    // - teachers 7 PEREZ ANA (province A, inactive, no birth date, an empty
    //   hire date), 8 without a name (province I) and 9 ALVAREZ LUIS (a
    //   lower-case province letter);
    // - course instances 40123 (course 12, teacher 7, no start date), 40124
    //   (course 200, teacher 99 missing from maepro, finished), 40125 (course
    //   12, teacher 8, cancelled), 40126 (course 201, no teacher, reserved)
    //   and 50000 (course 999, missing from the catalogue: never listed).
    void addData(db::Database &database) override;

    // Opens browser W as the main window does, with `seleccion` pending.
    template <class W>
    W *openBrowser(const QString &seleccion = QString())
    {
        Module1::seleccion = seleccion;
        Module1::usuarioActual = QStringLiteral("ADMIN").leftJustified(10, QLatin1Char(' '));
        Module1::nivelUsuario = 1;
        W *w = ui::form<W>();
        showActive(w);
        return w;
    }

    // Column `col` of every listed row, top to bottom.
    static QList<int> listed(const ui::DataGrid *grid, int col = 0);
    // The key of the grid's current row.
    static int currentKey(const ui::DataGrid *grid);
    // Clicks a cell, scrolling the grid to it first when it is out of sight.
    static void clickCell(ui::DataGrid *grid, int row, int col);
    static void clickHeader(ui::DataGrid *grid, int col);

private:
    courses::Visor::FinPrograma previousEnd_;
};

} // namespace browsers_test
