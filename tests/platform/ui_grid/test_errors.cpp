// An error that a window's handler or hook lets out of a grid event stops in
// the grid's own event handler, where Qt called it, and is reported once;
// it never unwinds into Qt's event dispatch. The grid goes on working.
#include "gridtest.h"
#include "platform/db/connection_p.h"
#include "platform/db/error.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/flexgrid.h"
#include "support/wait_limits.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <sqlite3.h>

namespace {

// Calls a grid's event handlers as Qt's dispatch does, but without the
// application's last net around them, so an error that leaves them shows.
template <class Grid>
struct Events : Grid
{
    static void key(Grid *g, int key, const QString &text = {})
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        (g->*(&Events::keyPressEvent))(&e);
    }
    static void click(Grid *g, QPoint at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, g->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        (g->*(&Events::mousePressEvent))(&press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, g->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        (g->*(&Events::mouseReleaseEvent))(&release);
    }
};

// An error of the engine that nothing traps (a busy file is told to the
// user instead, see application.h).
db::Error lockedError()
{
    return db::Error(db::Error::Origin::Engine, 10, QStringLiteral("disk I/O error"));
}

class GridErrorTest : public GridTest
{
protected:
    UntrappedRecorder untrapped;
};

TEST_F(GridErrorTest, ErrorOfAHandlerOrHookStopsInTheGridsEventHandler)
{
    g->setSql(QStringLiteral("select nrocur, codcur, descri from cursos order by nrocur"));

    // A header click whose handler fails (connected without a guard).
    int heads = 0;
    QObject scope;   // ends the connection with this test's locals: the grid outlives them
    QObject::connect(g, &ui::DataGrid::headClick, &scope, [&heads] {
        ++heads;
        throw lockedError();
    });
    EXPECT_NO_THROW(Events<ui::DataGrid>::click(g, g->headerRect(1).center()));
    EXPECT_EQ(heads, 1);
    EXPECT_EQ(untrapped.texts, QStringList{QStringLiteral("Error 10: disk I/O error")});

    // A key hook that fails.
    untrapped.texts.clear();
    g->setKeyHook([](QKeyEvent *e) -> bool {
        if (e->key() == Qt::Key_F5)
            throw std::runtime_error("sin conexión");
        return false;
    });
    EXPECT_NO_THROW(Events<ui::DataGrid>::key(g, Qt::Key_F5));
    EXPECT_EQ(untrapped.texts, QStringList{QStringLiteral("sin conexión")});

    // The grid still takes keys afterwards.
    untrapped.texts.clear();
    g->setCurrentCell(0, 0);
    Events<ui::DataGrid>::key(g, Qt::Key_Down);
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_TRUE(untrapped.texts.isEmpty());
}

TEST_F(GridErrorTest, ChangeHandlerThatFailsStillSeesTheNextKeystroke)
{
    g->setSql(QStringLiteral("select nrocur, codcur, descri from cursos order by nrocur"));
    g->setWriteTarget(QStringLiteral("cursos"));
    g->setAllowUpdate(true);
    g->setCurrentCell(0, 2);
    int changes = 0;
    QObject scope;   // ends the connection with this test's locals: the grid outlives them
    QObject::connect(g, &ui::DataGrid::change, &scope, [&changes] {
        if (++changes == 1)
            throw lockedError();
    });
    type(QStringLiteral("ab"));
    EXPECT_EQ(changes, 2);   // the failed first one did not leave the grid thinking it is inside a change
    EXPECT_EQ(untrapped.texts, QStringList{QStringLiteral("Error 10: disk I/O error")});
    key(Qt::Key_Escape);
}

TEST_F(GridErrorTest, FlexGridHandlerErrorStopsInItsEventHandler)
{
    ui::FlexGrid grid;
    grid.setRows(3);
    grid.setCols(3);
    grid.resize(300, 200);
    QObject::connect(&grid, &ui::FlexGrid::keyTyped, &grid, [] { throw lockedError(); });
    EXPECT_NO_THROW(Events<ui::FlexGrid>::key(&grid, Qt::Key_A, QStringLiteral("a")));
    EXPECT_EQ(untrapped.texts, QStringList{QStringLiteral("Error 10: disk I/O error")});
}

} // namespace

namespace {

// The write target read while another workstation holds the file past the
// wait: the change the window sets, or the user types, is reported to the
// error handler, never dropped unsaid; once the file is free it is taken.
TEST_F(GridErrorTest, ACellWhoseTargetCannotBeReadIsReportedNotDropped)
{
    paymentsGrid();
    QList<ui::DataGrid::Error> errors;
    g->setErrorHandler([&errors](const ui::DataGrid::Error &e) { errors << e; });
    g->setWriteTarget(QStringLiteral("pagos"));   // read again at its next use
    g->setCurrentCell(0, 3);
    settle();
    WaitLimitsFor limits({100, 100});
    auto other = db::Database::open(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"));
    other->execute(QStringLiteral("BEGIN EXCLUSIVE"));

    EXPECT_FALSE(g->setCellValue(3, 750.0));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].operation, ui::DataGrid::Error::Operation::CellValue);
    EXPECT_EQ(errors[0].cause, ui::DataGrid::Error::Cause::Database);
    EXPECT_EQ(errors[0].code, SQLITE_BUSY);
    EXPECT_EQ(errors[0].message, db::busyMessage());
    EXPECT_EQ(errors[0].column, 3);
    type(QStringLiteral("7"));
    EXPECT_FALSE(g->isEditing());
    EXPECT_EQ(errors.size(), 2);

    other->execute(QStringLiteral("ROLLBACK"));
    limits.restore();
    EXPECT_TRUE(g->setCellValue(3, 750.0));
    EXPECT_TRUE(g->commitLine());
    EXPECT_EQ(scalar(QStringLiteral("select importe from pagos where fechahora = '2024-03-01 10:00:00'")).toDouble(),
              750.0);
    EXPECT_EQ(errors.size(), 2);
    EXPECT_TRUE(untrapped.texts.isEmpty());
}

// A busy file told by the grid's own message box is said in words alone,
// and looks as a refused write looks in every window.
TEST_F(GridErrorTest, WithoutAHandlerABusyFileIsSaidInWords)
{
    paymentsGrid();
    g->setCurrentCell(0, 3);
    ASSERT_TRUE(g->setCellValue(3, 640.0));
    {
        auto other = db::Database::open(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"));
        WaitLimitsFor limits({200, 200});
        other->begin();
        script().answer(ui::Answer::Ok);
        EXPECT_FALSE(g->commitLine());
        EXPECT_EQ(script().messageTexts(), QStringList{db::busyMessage()});
        EXPECT_EQ(script().shown().value(0).icon, ui::Icon::Warning);
        EXPECT_EQ(script().shown().value(0).buttons, ui::Buttons::Ok);
        other->rollback();
    }
    EXPECT_TRUE(g->commitLine());
    EXPECT_EQ(scalar(QStringLiteral("select importe from pagos where fechahora = '2024-03-01 10:00:00'")).toDouble(),
              640.0);
}

} // namespace
