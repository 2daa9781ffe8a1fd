// Tab in an editable grid: it moves from cell to cell as Enter does in the
// program's grids, ending the cell being edited and saving the line it
// leaves; the focus leaves the grid only from its last cell (first cell
// with Shift+Tab) or with the mouse, and the focus leaving never stores a
// new line that was not typed to its end. Enter goes the same way where the
// grid is told so, and only there. A line refused on the way is reported
// once per try, in the words of the hook that refused it.
#include "gridtest.h"

namespace {

using Error = ui::DataGrid::Error;

class GridTabTest : public GridTest
{
protected:
    // The payments grid, a line saved only with its code.
    void payments()
    {
        paymentsGrid();
        g->setBeforeUpdate([this] { return !g->cellValue(1).isNull(); });
        g->setErrorHandler([this](const Error &e) { errors << e; });
    }

    void shiftTab() { key(Qt::Key_Tab, Qt::ShiftModifier); }
    QPair<int, int> cell() const { return {g->currentRow(), g->currentColumn()}; }
    bool inGrid() const { return focus() == g || g->isAncestorOf(focus()); }
    int countPagos() { return scalar(QStringLiteral("select count(*) from pagos")).toInt(); }

    QList<Error> errors;
};

TEST_F(GridTabTest, TabAndShiftTabMoveOverTheShownCellsFromLineToLine)
{
    payments();
    g->setCurrentCell(0, 0);
    const QList<QPair<int, int>> forward = {{0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}};
    for (const auto &expected : forward) {
        key(Qt::Key_Tab);
        EXPECT_EQ(cell(), expected);
    }
    const QList<QPair<int, int>> backward = {{1, 0}, {0, 3}, {0, 2}};
    for (const auto &expected : backward) {
        shiftTab();
        EXPECT_EQ(cell(), expected);
    }
    key(Qt::Key_Backtab, Qt::ShiftModifier);   // as a keyboard sends Shift+Tab
    EXPECT_EQ(cell(), qMakePair(0, 1));
    EXPECT_TRUE(inGrid());
    EXPECT_EQ(countPagos(), 3);   // moving over saved lines changes nothing
}

TEST_F(GridTabTest, ANewLineTypedWithTabIsStoredAsTyped)
{
    payments();
    QSignalSpy saves(g, &ui::DataGrid::afterUpdate);
    g->setCurrentCell(2, 1);   // the code cell of the empty new line
    type(QStringLiteral("91"));
    key(Qt::Key_Tab);
    EXPECT_FALSE(g->isEditing());
    EXPECT_EQ(cell(), qMakePair(2, 2));
    type(QStringLiteral("CARPETA"));
    key(Qt::Key_Tab);
    EXPECT_EQ(cell(), qMakePair(2, 3));
    type(QStringLiteral("250"));
    EXPECT_EQ(saves.count(), 0);
    key(Qt::Key_Tab);   // from the line's last cell to the next line: the line is saved
    EXPECT_EQ(saves.count(), 1);
    EXPECT_EQ(cell(), qMakePair(3, 0));
    EXPECT_TRUE(g->isOnNewLine());
    EXPECT_FALSE(g->isAddingNew());
    EXPECT_TRUE(inGrid());
    EXPECT_TRUE(errors.isEmpty());
    const db::Snapshot row = db->snapshot(QStringLiteral(
        "select fechahora, curso, alu, codpag, descrip, importe from pagos where codpag = 91"));
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.value(0).toDateTime(), QDateTime(QDate(2024, 3, 9), QTime(0, 0)));
    EXPECT_EQ(row.value(1).toInt(), 101);
    EXPECT_EQ(row.value(2).toInt(), 7);
    EXPECT_EQ(row.value(4).toString(), QStringLiteral("CARPETA"));
    EXPECT_EQ(row.value(5).toDouble(), 250.0);
}

TEST_F(GridTabTest, ACellTheWindowRefusesKeepsTab)
{
    payments();
    g->setBeforeColUpdate([](int col, const QVariant &, QString &text) {
        return col != 1 || text != QStringLiteral("0");
    });
    g->setCurrentCell(2, 1);
    type(QStringLiteral("0"));
    key(Qt::Key_Tab);
    EXPECT_EQ(cell(), qMakePair(2, 1));
    EXPECT_TRUE(inGrid());
    // A bad value of the field: reported, and the editor keeps the text.
    g->setCurrentCell(2, 3);
    type(QStringLiteral("mucho"));
    key(Qt::Key_Tab);
    EXPECT_EQ(cell(), qMakePair(2, 3));
    EXPECT_TRUE(g->isEditing());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].operation, Error::Operation::CellValue);
    EXPECT_TRUE(inGrid());
}

TEST_F(GridTabTest, TheFocusLeavesOnlyFromTheLastCellOrBackFromTheFirst)
{
    struct Case {
        const char *name;
        std::function<void()> setUp;
        int row, col;
        bool forward;
    };
    const Case cases[] = {
        {"payments: the empty new line's last cell", [this] { payments(); }, 2, 3, true},
        {"payments: the first cell", [this] { payments(); }, 0, 0, false},
        {"courses without new lines: the last line's last cell",
         [this] {
             g->setSql(QStringLiteral("select nrocur, descri, importe from cursos order by nrocur"));
             g->setWriteTarget(QStringLiteral("cursos"));
             g->setAllowUpdate(true);
             g->setAllowAddNew(false);
         },
         29, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g->setFocus();
        c.setUp();
        g->setCurrentCell(c.row, c.col);
        const QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, c.forward ? Qt::NoModifier : Qt::ShiftModifier);
        EXPECT_FALSE(g->claimsKey(tab));
        if (c.forward)
            key(Qt::Key_Tab);
        else
            shiftTab();
        EXPECT_FALSE(inGrid());
        if (c.forward) {
            EXPECT_EQ(focus(), w->Text1);
        }
        EXPECT_EQ(countPagos(), 3);
        EXPECT_FALSE(g->isLineDirty());
    }
    // One cell before the end, Tab is the grid's.
    g->setFocus();
    payments();
    g->setCurrentCell(2, 2);
    EXPECT_TRUE(g->claimsKey(QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier)));
    key(Qt::Key_Tab);
    EXPECT_EQ(cell(), qMakePair(2, 3));
    EXPECT_TRUE(inGrid());
}

TEST_F(GridTabTest, GridsWhoseCellsTakeNoTypingLetTabMoveTheFocusOn)
{
    const std::function<void()> grids[] = {
        [this] { g->setSql(QStringLiteral("select nrocur, descri from cursos order by nrocur")); },
        [this] {
            g->setSql(QStringLiteral("select nrocur, descri from cursos order by nrocur"));
            g->setWriteTarget(QStringLiteral("cursos"));
            g->setAllowUpdate(true);
            g->setColumnLocked(0, true);
            g->setColumnLocked(1, true);
        },
    };
    for (const auto &setUp : grids) {
        g->setFocus();
        setUp();
        g->setCurrentCell(0, 0);
        key(Qt::Key_Tab);
        EXPECT_EQ(focus(), w->Text1);
        EXPECT_EQ(cell(), qMakePair(0, 0));
    }
}

TEST_F(GridTabTest, TheFocusLeavingStoresANewLineOnlyOnceItsLastCellWasTyped)
{
    payments();
    g->setCurrentCell(2, 1);
    type(QStringLiteral("1"));
    key(Qt::Key_Tab);
    type(QStringLiteral("CUOTA"));   // still being edited
    QTest::mouseClick(w->Text1, Qt::LeftButton);
    EXPECT_EQ(focus(), w->Text1);   // the mouse takes the focus away
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(countPagos(), 3);     // nothing stored
    EXPECT_TRUE(g->isAddingNew());  // the line stays as typed
    EXPECT_EQ(g->text(2, 1), QStringLiteral("1"));
    EXPECT_EQ(g->text(2, 2), QStringLiteral("CUOTA"));

    // Back in the grid, the amount typed: the focus leaving now stores it.
    clickCell(2, 3);
    type(QStringLiteral("1500"));
    QTest::mouseClick(w->Text1, Qt::LeftButton);
    EXPECT_EQ(focus(), w->Text1);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(g->isAddingNew());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from pagos where codpag = 1 and descrip = 'CUOTA'"
                                    " and importe = 1500")).toInt(),
              1);
}

TEST_F(GridTabTest, EnterMovesLikeTabWhereTheGridIsToldSo)
{
    struct Case {
        const char *name;
        std::function<void()> setUp;
        QList<QPair<int, int>> route;   // the first cell, then one per Enter
    };
    const auto courses = [this](bool typing) {
        g->setSql(QStringLiteral("select nrocur, descri, importe from cursos order by nrocur"));
        if (typing) {
            g->setWriteTarget(QStringLiteral("cursos"));
            g->setAllowUpdate(true);
        }
    };
    const Case cases[] = {
        // The first: a grid never given a table to write to.
        {"courses shown only", [&] { courses(false); }, {{0, 0}, {0, 1}, {0, 2}, {1, 0}}},
        {"courses whose cells take typing", [&] { courses(true); },
         {{27, 1}, {27, 2}, {28, 0}, {28, 1}, {28, 2}, {29, 0}}},
        {"payments, over the hidden cells", [this] { payments(); }, {{0, 2}, {0, 3}, {1, 0}, {1, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g->setFocus();
        c.setUp();
        g->setEnterMovesLikeTab(true);
        g->setCurrentCell(c.route[0].first, c.route[0].second);
        for (int i = 1; i < c.route.size(); ++i) {
            key(Qt::Key_Return);
            EXPECT_EQ(cell(), c.route[i]);
            EXPECT_TRUE(inGrid());
        }
        g->setEnterMovesLikeTab(false);
    }
    EXPECT_EQ(countPagos(), 3);
    EXPECT_TRUE(errors.isEmpty());

    // A new line typed with Enter is stored as with Tab.
    g->setFocus();
    payments();
    g->setEnterMovesLikeTab(true);
    QSignalSpy saves(g, &ui::DataGrid::afterUpdate);
    g->setCurrentCell(2, 1);
    type(QStringLiteral("91"));
    key(Qt::Key_Return);
    EXPECT_FALSE(g->isEditing());
    EXPECT_EQ(cell(), qMakePair(2, 2));
    type(QStringLiteral("CARPETA"));
    key(Qt::Key_Return);
    type(QStringLiteral("250"));
    key(Qt::Key_Return);
    EXPECT_EQ(saves.count(), 1);
    EXPECT_EQ(cell(), qMakePair(3, 0));
    EXPECT_TRUE(inGrid());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from pagos where codpag = 91 and descrip = 'CARPETA'"
                                    " and importe = 250")).toInt(),
              1);

    // Past the grid's last cell Enter is what it is without the option: it
    // stays in a grid that keeps it, else the window moves the focus on.
    g->setCurrentCell(3, 3);
    EXPECT_TRUE(g->claimsKey(QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier)));
    key(Qt::Key_Return);
    EXPECT_EQ(cell(), qMakePair(3, 3));
    EXPECT_TRUE(inGrid());
    g->setKeepsEnter(false);
    EXPECT_FALSE(g->claimsKey(QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier)));
    key(Qt::Key_Return);
    EXPECT_EQ(focus(), w->Text1);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(GridTabTest, WithoutTheOptionEnterLeavesTheCursorWhereItIs)
{
    payments();   // a grid that keeps Enter
    g->setCurrentCell(2, 1);
    type(QStringLiteral("91"));
    key(Qt::Key_Return);   // ends the cell's edit, there
    EXPECT_FALSE(g->isEditing());
    EXPECT_EQ(g->text(2, 1), QStringLiteral("91"));
    EXPECT_EQ(cell(), qMakePair(2, 1));
    key(Qt::Key_Return);
    EXPECT_EQ(cell(), qMakePair(2, 1));
    EXPECT_TRUE(inGrid());

    // Where the grid does not keep it, Enter is the window's: the focus
    // moves on and the cursor stays.
    g->setKeepsEnter(false);
    EXPECT_FALSE(g->claimsKey(QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier)));
    key(Qt::Key_Return);
    EXPECT_EQ(focus(), w->Text1);
    EXPECT_EQ(cell(), qMakePair(2, 1));
    EXPECT_EQ(countPagos(), 3);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(GridTabTest, ARefusedLineIsReportedOncePerTryInTheHooksWords)
{
    using Verdict = ui::DataGrid::Verdict;
    struct Case {
        const char *name;
        ui::DataGrid::LineHook hook;
        Qt::Key way;
        QString message;
    };
    const Case cases[] = {
        {"its words, Enter",
         [this]() -> Verdict { return g->cellValue(1).isNull() ? QStringLiteral("Falta el código") : QString(); },
         Qt::Key_Return, QStringLiteral("Falta el código")},
        {"its words, Tab",
         [this]() -> Verdict { return g->cellValue(1).isNull() ? QStringLiteral("Falta el código") : QString(); },
         Qt::Key_Tab, QStringLiteral("Falta el código")},
        {"a plain no", [this] { return !g->cellValue(1).isNull(); }, Qt::Key_Return,
         QStringLiteral("No se grabó la línea: la operación fue cancelada.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g->setFocus();
        payments();
        g->setEnterMovesLikeTab(true);
        g->setBeforeUpdate(c.hook);
        errors.clear();
        g->setCurrentCell(2, 2);
        type(QStringLiteral("SIN CODIGO"));
        key(c.way);
        type(QStringLiteral("120"));
        for (int attempt = 1; attempt <= 2; ++attempt) {
            key(c.way);
            ASSERT_EQ(errors.size(), attempt);
            EXPECT_EQ(errors.last().operation, Error::Operation::Save);
            EXPECT_EQ(errors.last().cause, Error::Cause::Cancelled);
            EXPECT_EQ(errors.last().message, c.message);
            EXPECT_EQ(cell(), qMakePair(2, 3));
            EXPECT_TRUE(inGrid());
            EXPECT_TRUE(g->isAddingNew());
        }
        EXPECT_EQ(countPagos(), 3);
        key(Qt::Key_Escape);
        EXPECT_FALSE(g->isAddingNew());
    }

    // A delete refused in words.
    errors.clear();
    g->setBeforeDelete([] { return QStringLiteral("No se borra"); });
    clickSelector(0);
    key(Qt::Key_Delete);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].operation, Error::Operation::Delete);
    EXPECT_EQ(errors[0].message, QStringLiteral("No se borra"));
    EXPECT_EQ(countPagos(), 3);
    EXPECT_TRUE(inGrid());
}

} // namespace
