/*
 * Gives the browser tests their extra rows, a recorder for the program's end, and helpers that
 * read and click the grid. SetUp puts in a handler that notes exit codes in `ends`, and TearDown
 * gives the earlier handler back. The rows of addData depend on one another: instances name
 * courses and teachers by code, and a few name a code that no row has, so the expected lists and
 * details in the tests follow from these values. The click helpers send mouse events to the grid's
 * viewport, as a user's click would, and the tests then read the grid and the boxes.
 */
#include "browsers_test.h"

namespace browsers_test {

// The base fixture is set up first; then the handler is swapped and the one it replaces is kept
// for TearDown. The lambda holds `this`, so it must not stay installed once the fixture is gone.
void BrowsersTest::SetUp()
{
    ProgramTest::SetUp();
    previousEnd_ = courses::Visor::setFinPrograma([this](int code) { ends.append(code); });
}

// The base is torn down while the recording handler is still in place, so an end of program raised
// meanwhile lands in `ends`. The earlier handler comes back only after that.
void BrowsersTest::TearDown()
{
    ProgramTest::TearDown();
    courses::Visor::setFinPrograma(previousEnd_);
}

void BrowsersTest::addData(db::Database &d)
{
    // Values are bound by position, so a change to the column list must be made in every row
    // below. In course 12 the blank that ends "PRIMERA " is part of the data: the detail is
    // expected to read "PRIMERA TERCERA".
    const QString course = QStringLiteral(
        "insert into maecur (codcur, descri, desext1, desext2, desext3, estado, basper, cancla, vezsem, "
        "horcla, hortot, cancuo, impcuo, certif, observ, tipo) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    d.execute(course, {12, QStringLiteral("ATELIER DE UÑAS"), QStringLiteral("PRIMERA "), QString(),
                       QStringLiteral("TERCERA"), QStringLiteral("I"), QStringLiteral("P"), 10, 1, 3, 30, 5,
                       1500.5, QStringLiteral("D"), QStringLiteral("SOLO TARDE"), QVariant()});
    d.execute(course, {200, QStringLiteral("BARBERIA"), QString(), QString(), QString(), QStringLiteral("A"),
                       QStringLiteral("B"), 20, 2, 2, 40, 8, 1500, QStringLiteral("C"), QString(),
                       QStringLiteral("S")});
    d.execute(course, {201, QStringLiteral("ZZ OTRO"), QString(), QString(), QString(), QStringLiteral("A"),
                       QStringLiteral("I"), 4, 1, 1, 4, 1, 0, QStringLiteral("A"), QString(),
                       QStringLiteral("X")});

    const QString teacher = QStringLiteral(
        "insert into maepro (codigo, nombre, domici, locali, codpos, codpro, telefo, celular, email, obser1, "
        "obser2, obser3, estado, fecnac, fecalt, titulo, califi) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    d.execute(teacher, {7, QStringLiteral("PEREZ ANA"), QStringLiteral("BELGRANO 45"), QStringLiteral("SALTA"),
                        QStringLiteral("4400"), QStringLiteral("A"), QStringLiteral("4221100"),
                        QStringLiteral("155001122"), QStringLiteral("ana@correo.com"), QStringLiteral("UNO"),
                        QStringLiteral("DOS"), QStringLiteral("TRES"), QStringLiteral("I"), QVariant(),
                        QString(), QStringLiteral("MAESTRA"), QStringLiteral("B")});
    d.execute(teacher, {8, QVariant(), QString(), QString(), QString(), QStringLiteral("I"), QString(), QString(),
                        QString(), QString(), QString(), QString(), QStringLiteral("A"), QDate(1975, 1, 2),
                        QDate(2001, 3, 4), QString(), QString()});
    d.execute(teacher, {9, QStringLiteral("ALVAREZ LUIS"), QString(), QString(), QString(), QStringLiteral("x"),
                        QString(), QString(), QString(), QString(), QString(), QString(), QStringLiteral("A"),
                        QVariant(), QVariant(), QString(), QString()});

    // The branch code 12 is written into the statement, so each row binds 15 values for 16
    // columns. The added numbers from 40123 up are above 32767, the largest 16-bit number, which
    // the master browser's tests rely on.
    const QString instance = QStringLiteral(
        "insert into bascur (nrocur, codcur, codpro, codfil, observ, estado, cancuo, impcuo, fecres, fecini, "
        "canini, fecfin, canfin, horario, clatot, valcur) values (?, ?, ?, 12, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    d.execute(instance, {40123, 12, 7, QStringLiteral("TURNO MAÑANA"), QStringLiteral("A"), 10, 1500,
                         QDate(2026, 2, 20), QVariant(), 12, QDate(2026, 11, 30), 0,
                         QStringLiteral("LU 9 A 11"), 40, 15000.5});
    d.execute(instance, {40124, 200, 99, QString(), QStringLiteral("T"), 8, 1200, QVariant(), QDate(2025, 4, 7),
                         9, QDate(2025, 10, 6), 7, QStringLiteral("MA 18 A 20"), 32, 9600});
    d.execute(instance, {40125, 12, 8, QString(), QStringLiteral("C"), 5, 1500, QVariant(), QVariant(), 0,
                         QVariant(), 0, QString(), 0, 0});
    d.execute(instance, {40126, 201, QVariant(), QString(), QStringLiteral("R"), 1, 0, QVariant(), QVariant(), 0,
                         QVariant(), 0, QString(), 0, 0});
    d.execute(instance, {50000, 999, 1, QString(), QStringLiteral("A"), 1, 0, QVariant(), QVariant(), 0,
                         QVariant(), 0, QString(), 0, 0});
}

QList<int> BrowsersTest::listed(const ui::DataGrid *grid, int col)
{
    QList<int> keys;
    for (int row = 0; row < grid->recordCount(); ++row)
        keys << grid->value(row, col).toInt();
    return keys;
}

int BrowsersTest::currentKey(const ui::DataGrid *grid)
{
    return grid->value(grid->currentRow(), 0).toInt();
}

// The cell's rectangle is asked for after the scroll, so the click falls where the row is now.
// With first row 0 and 3 visible rows, row 3 is already out of sight and becomes the first one.
void BrowsersTest::clickCell(ui::DataGrid *grid, int row, int col)
{
    // The grid shows a few rows: the user scrolls to the row first.
    if (row < grid->firstVisibleRow() || row >= grid->firstVisibleRow() + grid->visibleRowCount())
        grid->setFirstVisibleRow(row);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(row, col).center());
    settle();
}

void BrowsersTest::clickHeader(ui::DataGrid *grid, int col)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->headerRect(col).center());
    settle();
}

} // namespace browsers_test
