// The grid over a query: loading, formats, captions and widths, the current
// cell and its events, scrolling by rows, finding a row, requery, and no
// statement left open while rows are shown.
#include "gridtest.h"

#include "platform/ui/controls.h"
#include "support/wait_limits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>

namespace {

const QString coursesSql = QStringLiteral(
    "select nrocur, codcur, descri, fecini, importe from cursos order by nrocur");

class GridLoadTest : public GridTest
{
};

TEST_F(GridLoadTest, LoadsEveryRowOfTheQueryAndStartsOnTheFirst)
{
    QSignalSpy moved(g, &ui::DataGrid::rowColChanged);
    QSignalSpy rowChanged(g, &ui::DataGrid::currentRowChanged);
    g->setSql(coursesSql);
    EXPECT_EQ(g->recordCount(), 30);
    EXPECT_EQ(g->fieldCount(), 5);
    EXPECT_EQ(g->fieldName(2), QStringLiteral("descri"));
    EXPECT_EQ(g->fieldIndex(QStringLiteral("IMPORTE")), 4);
    EXPECT_EQ(g->fieldIndex(QStringLiteral("nada")), -1);
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(rowChanged.count(), 1);

    EXPECT_EQ(g->value(0, 0), QVariant(101));
    EXPECT_EQ(g->value(29, QStringLiteral("descri")), QVariant(QStringLiteral("CURSO 30")));
    EXPECT_EQ(g->value(0, 3).toDateTime().date(), QDate(2024, 3, 2));
    EXPECT_EQ(g->text(0, 3), QStringLiteral("02/03/2024"));   // a date without a format
    EXPECT_EQ(g->text(0, 4), QStringLiteral("1000,5"));
    EXPECT_EQ(g->value(30, 0), QVariant());                   // outside the rows
    EXPECT_EQ(g->text(0, 9), QString());

    // An empty result: no current row.
    g->setSql(QStringLiteral("select nrocur from cursos where nrocur = ?"), {9999});
    EXPECT_EQ(g->recordCount(), 0);
    EXPECT_EQ(g->currentRow(), -1);
    EXPECT_EQ(g->visibleRow(), -1);
}

TEST_F(GridLoadTest, ColumnsNarrowerThanTheirCaptionsWidenWhenTheGridFitsCaptions)
{
    g->setSql(coursesSql);
    g->setColumnCaption(2, QStringLiteral("Descripción del Curso"));
    g->setColumnWidth(2, 300);   // 20 pixels
    g->setColumnCaption(1, QStringLiteral("C."));
    g->setColumnWidth(1, 900);   // wider than its caption
    const int captionNeeds = g->fontMetrics().horizontalAdvance(g->columnCaption(2)) + 4;
    EXPECT_EQ(g->headerRect(2).width(), ui::twips(300));   // cut, as set
    g->setColumnsFitCaptions(true);
    EXPECT_GE(g->headerRect(2).width(), captionNeeds);
    EXPECT_LE(g->headerRect(2).width(), captionNeeds + 2);   // as little as it needs
    EXPECT_EQ(g->headerRect(1).width(), ui::twips(900));
    EXPECT_EQ(g->columnWidth(2), 300);                      // the twips set stay
    g->setColumnsFitCaptions(false);
    EXPECT_EQ(g->headerRect(2).width(), ui::twips(300));
}

// A number column is as wide as the values it shows as soon as its rows are
// read or scrolled into sight, drawn or not; a value not yet shown does not
// widen it.
TEST_F(GridLoadTest, NumberColumnsFitTheirValuesWhenTheRowsAreReadOrScrolledTo)
{
    db->execute(QStringLiteral("UPDATE cursos SET importe = 12345678.9 WHERE nrocur = 101"));
    db->execute(QStringLiteral("UPDATE cursos SET importe = 987654321987.5 WHERE nrocur = 130"));
    g->setColumnFormat(4, QStringLiteral("0.00"));
    g->setColumnWidth(4, 600);   // 40 pixels
    g->setSql(coursesSql);
    const QFontMetrics metrics(g->font());
    const auto needs = [&](int row) { return metrics.horizontalAdvance(g->text(row, 4)) + 8; };
    ASSERT_LT(g->visibleRowCount(), 29);
    EXPECT_GE(g->headerRect(4).width(), needs(0));
    EXPECT_LT(g->headerRect(4).width(), needs(29));
    g->setCurrentRow(29);
    EXPECT_GE(g->headerRect(4).width(), needs(29));
    EXPECT_EQ(g->columnWidth(4), 600);   // the twips set stay
}

// A column of plain numbers, a student code, is as wide as the widest
// number it shows: a code of six digits is never cut to "299…", whatever
// width the window gave the column. A column of text keeps its width.
TEST_F(GridLoadTest, SixDigitCodesInAColumnOfPlainNumbersShowWhole)
{
    db->execute(QStringLiteral("UPDATE maealu SET codalu = 299999, apellido = 'ALVAREZ DE LA PEÑA' WHERE codalu = 3"));
    db->execute(QStringLiteral("UPDATE maealu SET codalu = 100123 WHERE codalu = 2"));
    g->setSql(QStringLiteral("select codalu, apellido from maealu order by apellido"));
    g->setColumnWidth(0, 610);
    g->setColumnWidth(1, 600);
    const QFontMetrics metrics(g->font());
    // The room a cell's text has: the grid keeps 2 pixels on its left, 5 on
    // its right and draws its line in one more.
    const auto shown = [&](int row, int col) {
        return ui::fitCellText(metrics, g->text(row, col), g->headerRect(col).width() - 8);
    };
    for (int row = 0; row < g->recordCount(); ++row)
        EXPECT_EQ(shown(row, 0), g->text(row, 0)) << row;
    EXPECT_EQ(g->text(0, 0), QStringLiteral("299999"));
    EXPECT_EQ(g->columnWidth(0), 610);   // the twips set stay
    EXPECT_EQ(g->headerRect(1).width(), ui::twips(600));
    EXPECT_TRUE(shown(0, 1).endsWith(QChar(0x2026))) << shown(0, 1).toStdString();
}

TEST_F(GridLoadTest, TellsEachTimeItReadsItsRows)
{
    QSignalSpy read(g, &ui::DataGrid::rowsRead);
    g->setSql(coursesSql);
    EXPECT_EQ(read.count(), 1);
    g->refresh();
    EXPECT_EQ(read.count(), 2);
    g->setKeyedSql(coursesSql, QStringLiteral("nrocur"));
    EXPECT_EQ(read.count(), 3);
    EXPECT_THROW(g->setSql(QStringLiteral("select nada from cursos")), db::Error);
    g->clear();
    EXPECT_EQ(read.count(), 3);   // neither a failed query nor a clearing reads rows
}

TEST_F(GridLoadTest, UsesTheProgramConnectionWhenGivenNone)
{
    ui::DataGrid grid;
    Module1::baseDatos = std::move(db);
    grid.setSql(QStringLiteral("select nrocur from cursos where nrocur > ?"), {125});
    EXPECT_EQ(grid.recordCount(), 5);
    db = std::move(Module1::baseDatos);
    EXPECT_THROW(grid.refresh(), db::Error);   // no connection: an error, not a crash
    EXPECT_EQ(grid.recordCount(), 5);
}

TEST_F(GridLoadTest, ColumnsShowThroughTheirFormats)
{
    g->setSql(coursesSql);
    g->setColumnFormat(0, QStringLiteral("000000"));
    g->setColumnFormat(1, QStringLiteral("000"));
    g->setColumnFormat(3, QStringLiteral("dd/mm/yy"));
    g->setColumnFormat(4, QStringLiteral("0.00"));
    EXPECT_EQ(g->text(0, 0), QStringLiteral("000101"));
    EXPECT_EQ(g->text(2, 1), QStringLiteral("003"));
    EXPECT_EQ(g->text(0, 3), QStringLiteral("02/03/24"));
    EXPECT_EQ(g->text(0, 4), QStringLiteral("1000,50"));
    EXPECT_EQ(g->columnFormat(4), QStringLiteral("0.00"));
    // The values themselves are untouched.
    EXPECT_EQ(g->value(0, 0), QVariant(101));
}

TEST_F(GridLoadTest, CaptionsAndWidthsInTwipsOutliveARequery)
{
    g->setRecordSelectors(false);
    g->setSql(coursesSql);
    EXPECT_EQ(g->columnCaption(2), QStringLiteral("descri"));   // the field until set
    g->setColumnCaption(0, QStringLiteral("Nro. de Curso"));
    g->setColumnCaption(2, QStringLiteral("Descripción del Curso            "));
    g->setColumnWidth(0, 54 * 20);     // 54 points
    g->setColumnWidth(2, 2085);
    g->setColumnWidth(1, 0);           // hidden
    EXPECT_EQ(g->columnWidth(0), 1080);
    EXPECT_EQ(g->headerRect(0).width(), ui::twips(1080));
    EXPECT_EQ(g->headerRect(0).left(), 0);
    EXPECT_TRUE(g->headerRect(1).isEmpty());
    EXPECT_TRUE(g->cellRect(0, 1).isEmpty());
    EXPECT_EQ(g->headerRect(2).left(), ui::twips(1080));   // right after column 0
    EXPECT_EQ(g->cellRect(3, 2).width(), ui::twips(2085));
    g->setColumnVisible(3, false);
    EXPECT_FALSE(g->isColumnVisible(3));
    EXPECT_TRUE(g->cellRect(0, 3).isEmpty());

    g->setSql(QStringLiteral("select nrocur, codcur, descri, fecini from cursos where nrocur < ?"), {105});
    EXPECT_EQ(g->columnCaption(0), QStringLiteral("Nro. de Curso"));
    EXPECT_EQ(g->columnWidth(2), 2085);
    EXPECT_TRUE(g->headerRect(1).isEmpty());
    EXPECT_TRUE(g->cellRect(0, 3).isEmpty());
}

TEST_F(GridLoadTest, HeaderClickRaisesHeadClickAndMovesNothing)
{
    g->setSql(coursesSql);
    g->setCurrentCell(4, 1);
    QSignalSpy heads(g, &ui::DataGrid::headClick);
    QSignalSpy moved(g, &ui::DataGrid::rowColChanged);
    clickHeader(2);
    clickHeader(0);
    ASSERT_EQ(heads.count(), 2);
    EXPECT_EQ(heads.at(0).at(0).toInt(), 2);
    EXPECT_EQ(heads.at(1).at(0).toInt(), 0);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(g->currentRow(), 4);
    EXPECT_EQ(g->currentColumn(), 1);
}

TEST_F(GridLoadTest, ClicksAndKeysMoveTheCurrentCellAndRaiseRowColChange)
{
    g->setSql(coursesSql);
    g->setColumnWidth(3, 0);
    QSignalSpy moved(g, &ui::DataGrid::rowColChanged);
    QSignalSpy rows(g, &ui::DataGrid::currentRowChanged);
    QSignalSpy clicks(g, &ui::DataGrid::clicked);

    clickCell(2, 1);
    EXPECT_EQ(g->currentRow(), 2);
    EXPECT_EQ(g->currentColumn(), 1);
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 0);   // where it came from
    EXPECT_EQ(moved.at(0).at(1).toInt(), 0);
    EXPECT_EQ(rows.count(), 1);
    EXPECT_EQ(clicks.count(), 1);

    key(Qt::Key_Down);
    EXPECT_EQ(g->currentRow(), 3);
    key(Qt::Key_Right);
    key(Qt::Key_Right);   // over the hidden column 3
    EXPECT_EQ(g->currentColumn(), 4);
    EXPECT_EQ(rows.count(), 2);   // column moves are no row change
    EXPECT_EQ(moved.count(), 4);
    key(Qt::Key_Up);
    EXPECT_EQ(g->currentRow(), 2);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(g->currentRow(), 29);
    key(Qt::Key_Down);    // no row after the last
    EXPECT_EQ(g->currentRow(), 29);
    key(Qt::Key_Home);
    EXPECT_EQ(g->currentColumn(), 0);

    // The program moves it too, with the same event.
    moved.clear();
    EXPECT_TRUE(g->setCurrentRow(7));
    EXPECT_EQ(moved.count(), 1);
    EXPECT_FALSE(g->setCurrentRow(30));
    EXPECT_FALSE(g->setCurrentColumn(9));
    EXPECT_EQ(g->currentRow(), 7);
}

TEST_F(GridLoadTest, DoubleClickRaisesDoubleClick)
{
    g->setSql(coursesSql);
    QSignalSpy doubles(g, &ui::DataGrid::doubleClicked);
    const QPoint at = g->cellRect(1, 2).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(doubles.count(), 1);
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_FALSE(g->isEditing());   // a read-only grid
}

TEST_F(GridLoadTest, ScrollsByWholeRows)
{
    g->setSql(coursesSql);
    const int shown = g->visibleRowCount();
    ASSERT_GE(shown, 5);
    ASSERT_LT(shown, 30);
    EXPECT_EQ(g->firstVisibleRow(), 0);
    EXPECT_EQ(g->visibleRow(), 0);

    g->scrollRows(5);                 // the display moves, the current row stays
    EXPECT_EQ(g->firstVisibleRow(), 5);
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_EQ(g->visibleRow(), -1);   // out of sight
    EXPECT_TRUE(g->setVisibleRow(3));
    EXPECT_EQ(g->currentRow(), 8);
    EXPECT_EQ(g->visibleRow(), 3);
    EXPECT_EQ(g->cellRect(8, 0).top(), g->rowHeight() * 4);   // under the header
    g->scrollRows(-2);
    EXPECT_EQ(g->visibleRow(), 5);

    // Moving below the last visible line scrolls just enough.
    g->setFirstVisibleRow(0);
    g->setCurrentRow(shown - 1);
    EXPECT_EQ(g->firstVisibleRow(), 0);
    key(Qt::Key_Down);
    EXPECT_EQ(g->firstVisibleRow(), 1);
    EXPECT_EQ(g->visibleRow(), shown - 1);
    // No scrolling past the end.
    g->scrollRows(100);
    EXPECT_EQ(g->firstVisibleRow(), 30 - shown);
    g->setFirstVisibleRow(-4);
    EXPECT_EQ(g->firstVisibleRow(), 0);
}

TEST_F(GridLoadTest, PositionsOnTheRowWhoseColumnHasAValue)
{
    g->setSql(coursesSql);
    QSignalSpy rows(g, &ui::DataGrid::currentRowChanged);
    EXPECT_TRUE(g->positionOn(QStringLiteral("nrocur"), QStringLiteral("0000112")));   // as numbers
    EXPECT_EQ(g->currentRow(), 11);
    EXPECT_EQ(rows.count(), 1);
    EXPECT_TRUE(g->positionOn(QStringLiteral("descri"), QStringLiteral("curso 20")));   // no case
    EXPECT_EQ(g->currentRow(), 19);
    EXPECT_TRUE(g->positionOn(QStringLiteral("fecini"), QStringLiteral("05/03/2024")));
    EXPECT_EQ(g->currentRow(), 3);
    EXPECT_EQ(g->findRow(QStringLiteral("codcur"), 2), 1);
    EXPECT_EQ(g->findRow(QStringLiteral("codcur"), 2, 2), 8);   // the next one
    // Nothing found: the grid stays where it was.
    EXPECT_FALSE(g->positionOn(QStringLiteral("nrocur"), 999));
    EXPECT_FALSE(g->positionOn(QStringLiteral("nada"), 101));
    EXPECT_FALSE(g->positionOn(QStringLiteral("nrocur"), QStringLiteral("abc")));
    EXPECT_EQ(g->currentRow(), 3);
}

TEST_F(GridLoadTest, RequeryWithNewSqlStartsAgainOnTheFirstRow)
{
    g->setSql(coursesSql);
    g->setCurrentCell(12, 2);
    g->scrollRows(3);
    QSignalSpy moved(g, &ui::DataGrid::rowColChanged);
    g->setSql(QStringLiteral("select nrocur, codcur, descri from cursos where codcur = ? order by descri desc"),
              {3});
    EXPECT_EQ(g->sql().left(20), QStringLiteral("select nrocur, codcu"));
    EXPECT_EQ(g->recordCount(), 4);
    EXPECT_EQ(g->value(0, 2), QVariant(QStringLiteral("CURSO 24")));
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_EQ(g->currentColumn(), 2);
    EXPECT_EQ(g->firstVisibleRow(), 0);
    EXPECT_EQ(moved.count(), 1);

    // refresh() reads the same query again and sees new rows.
    db->execute(QStringLiteral("INSERT INTO cursos (nrocur, codcur, descri) VALUES (200, 3, 'ZZ')"));
    g->refresh();
    EXPECT_EQ(g->recordCount(), 5);
    EXPECT_EQ(moved.count(), 2);

    // A query that fails throws and leaves the rows as they were.
    EXPECT_THROW(g->setSql(QStringLiteral("select nada from ninguna")), db::Error);
    EXPECT_EQ(g->recordCount(), 5);
    EXPECT_EQ(g->value(0, 2), QVariant(QStringLiteral("ZZ")));
}

TEST_F(GridLoadTest, LeavesNoStatementOpenWhileShowingRows)
{
    db->execute(QStringLiteral("CREATE TABLE otra (x LONG INTEGER)"));
    g->setSql(coursesSql);
    g->setCurrentRow(20);
    QCoreApplication::processEvents();   // painted
    // Same connection: DROP TABLE would be refused while a statement is active.
    db->dropTable(QStringLiteral("otra"));
    EXPECT_FALSE(db->hasTable(QStringLiteral("otra")));
    // Another connection writes and commits: no read lock held by the grid.
    auto other = db::Database::open(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"));
    {
        WaitsTold waits;
        other->begin();
        other->execute(QStringLiteral("UPDATE cursos SET descri = 'CAMBIADO' WHERE nrocur = 101"));
        other->commit();
        EXPECT_TRUE(waits.seen.empty()) << "it waited for a lock";
    }
    other.reset();
    EXPECT_EQ(g->value(0, 2), QVariant(QStringLiteral("CURSO 01")));   // rows as read
    g->refresh();
    EXPECT_EQ(g->value(0, 2), QVariant(QStringLiteral("CAMBIADO")));
}

TEST_F(GridLoadTest, RowHighlightAndColoursArePainted)
{
    g->setSql(coursesSql);
    g->setBackColor(Qt::white);
    g->setForeColor(QColor(0, 0, 255));
    g->setRowHighlight(true);
    g->setCurrentRow(1);
    const QImage image = g->viewport()->grab().toImage();
    const QRect current = g->cellRect(1, 2);
    const QRect other = g->cellRect(3, 2);
    EXPECT_EQ(QColor(image.pixel(current.left() + 2, current.top() + 2)),
              g->palette().color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(QColor(image.pixel(other.right() - 2, other.top() + 2)), QColor(Qt::white));
    // Some text of the other row is drawn in the text colour (antialiased
    // small text may never reach the pure colour, but it stays plainly blue).
    bool blue = false;
    for (int x = other.left(); x < other.right() && !blue; ++x)
        for (int y = other.top(); y < other.bottom() && !blue; ++y) {
            const QColor c(image.pixel(x, y));
            blue = c.blue() > 200 && c.red() < 140 && c.green() < 140;
        }
    EXPECT_TRUE(blue);
}

} // namespace

namespace {

// A value wider than its column shows its start and "…", never a shorter text
// that reads as another value (an amount cut at the left edge reads smaller).
TEST(GridCellText, AValueWiderThanItsColumnEndsInAnEllipsis)
{
    const QFontMetrics fm(QApplication::font());
    const QString amount = QStringLiteral("8885.00");
    EXPECT_EQ(ui::fitCellText(fm, amount, fm.horizontalAdvance(amount)), amount);
    EXPECT_EQ(ui::fitCellText(fm, amount, fm.horizontalAdvance(amount) + 20), amount);
    for (int width : {fm.horizontalAdvance(amount) - 1, fm.horizontalAdvance(QStringLiteral("885.00"))}) {
        const QString shown = ui::fitCellText(fm, amount, width);
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << width << " " << shown.toStdString();
        EXPECT_LE(fm.horizontalAdvance(shown), std::max(width, 0)) << width;
        EXPECT_TRUE(amount.startsWith(shown.chopped(1))) << shown.toStdString();
    }
    EXPECT_TRUE(ui::fitCellText(fm, amount, 0).isEmpty() || ui::fitCellText(fm, amount, 0) == QString(QChar(0x2026)));
}

} // namespace
