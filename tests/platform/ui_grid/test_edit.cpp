// Editing through the grid: cells written when their line is left, the
// before/after hooks, new lines, Esc, Delete, errors routed to the window's
// handler, writing through a view by its key columns, and the Enter key.
#include "gridtest.h"

#include <sqlite3.h>

namespace {

using Error = ui::DataGrid::Error;

class GridEditTest : public GridTest
{
protected:
    // The courses, editable cell by cell (the key is the table's PrimaryKey).
    // Like the program's editable grids they keep Enter, which ends a cell edit.
    void courses()
    {
        g->setKeepsEnter(true);
        g->setSql(QStringLiteral("select nrocur, codcur, descri, fecini, importe from cursos order by nrocur"));
        g->setWriteTarget(QStringLiteral("cursos"));
        g->setAllowUpdate(true);
    }

    // The payments grid, counting its new lines and logging its saves.
    void payments()
    {
        paymentsGrid();
        QObject::connect(g, &ui::DataGrid::onAddNew, g, [this] { ++addNews; });
        g->setBeforeUpdate([this] {
            log << QStringLiteral("beforeUpdate");
            if (g->cellValue(1).isNull()) {
                missingCode = true;
                return false;
            }
            return true;
        });
        g->setErrorHandler([this](const Error &e) { errors << e; });
        QObject::connect(g, &ui::DataGrid::afterUpdate, g, [this] { log << QStringLiteral("afterUpdate"); });
    }

    int countPagos() { return scalar(QStringLiteral("select count(*) from pagos")).toInt(); }

    int addNews = 0;
    bool missingCode = false;
    QStringList log;
    QList<Error> errors;
};

TEST_F(GridEditTest, TypedCellIsWrittenWhenItsLineIsLeft)
{
    courses();
    QSignalSpy edits(g, &ui::DataGrid::colEdit);
    QSignalSpy changes(g, &ui::DataGrid::change);
    QSignalSpy colUpdates(g, &ui::DataGrid::afterColUpdate);
    QSignalSpy saves(g, &ui::DataGrid::afterUpdate);
    g->setCurrentCell(1, 2);
    type(QStringLiteral("Nuevo"));
    EXPECT_TRUE(g->isEditing());
    EXPECT_EQ(g->editText(), QStringLiteral("Nuevo"));
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(changes.count(), 5);

    key(Qt::Key_Right);   // the caret moves inside the editor, the cell stays
    EXPECT_TRUE(g->isEditing());
    key(Qt::Key_Return);  // ends the cell edit; the line is not written yet
    EXPECT_FALSE(g->isEditing());
    EXPECT_EQ(colUpdates.count(), 1);
    EXPECT_TRUE(g->isLineDirty());
    EXPECT_EQ(g->text(1, 2), QStringLiteral("Nuevo"));
    EXPECT_EQ(scalar(QStringLiteral("select descri from cursos where nrocur = 102")).toString(),
              QStringLiteral("CURSO 02"));

    g->setCurrentColumn(4);   // still the same line
    type(QStringLiteral("12.5"));
    key(Qt::Key_Down);        // leaves the line: one save of both cells
    EXPECT_EQ(g->currentRow(), 2);
    EXPECT_FALSE(g->isLineDirty());
    EXPECT_EQ(saves.count(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select descri from cursos where nrocur = 102")).toString(),
              QStringLiteral("Nuevo"));
    EXPECT_EQ(scalar(QStringLiteral("select importe from cursos where nrocur = 102")).toDouble(), 12.5);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from cursos where descri = 'Nuevo'")).toInt(), 1);
    EXPECT_EQ(g->value(1, 4), QVariant(12.5));   // read back as stored

    // A typed date is read day first.
    g->setCurrentCell(0, 3);
    type(QStringLiteral("1/2/24"));
    key(Qt::Key_Down);
    EXPECT_EQ(scalar(QStringLiteral("select fecini from cursos where nrocur = 101")).toDateTime(),
              QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    EXPECT_EQ(scalar(QStringLiteral("select typeof(fecini) || ' ' || fecini from cursos where nrocur = 101"))
                  .toString(),
              QStringLiteral("text 2024-02-01 00:00:00"));
    EXPECT_EQ(g->text(0, 3), QStringLiteral("01/02/2024"));
}

TEST_F(GridEditTest, ReadOnlyGridsAndLockedColumnsTakeNoTyping)
{
    courses();
    g->setColumnLocked(2, true);
    g->setCurrentCell(0, 2);
    type(QStringLiteral("x"));
    EXPECT_FALSE(g->isEditing());
    g->setAllowUpdate(false);
    g->setCurrentCell(0, 1);
    type(QStringLiteral("5"));
    EXPECT_FALSE(g->isEditing());
    // A grid without a write target is read-only whatever it allows.
    g->setSql(QStringLiteral("select nrocur, descri from cursos"));
    g->setWriteTarget(QString());
    g->setAllowUpdate(true);
    g->setCurrentCell(0, 1);
    type(QStringLiteral("x"));
    EXPECT_FALSE(g->isEditing());
    EXPECT_FALSE(g->setCellValue(1, QStringLiteral("x")));
}

TEST_F(GridEditTest, BeforeColUpdateRefusesOrRewritesTheTypedText)
{
    courses();
    QList<int> seen;
    QVariant oldSeen;
    g->setBeforeColUpdate([&](int col, const QVariant &old, QString &text) {
        seen << col;
        oldSeen = old;
        if (text == QStringLiteral("malo"))
            return false;
        text = text.toUpper();
        return true;
    });
    g->setCurrentCell(3, 2);
    type(QStringLiteral("malo"));
    key(Qt::Key_Down);
    // Refused: the cell has its old value again and the move did not happen.
    EXPECT_EQ(g->currentRow(), 3);
    EXPECT_FALSE(g->isEditing());
    EXPECT_FALSE(g->isLineDirty());
    EXPECT_EQ(g->text(3, 2), QStringLiteral("CURSO 04"));
    EXPECT_EQ(seen, QList<int>{2});
    EXPECT_EQ(oldSeen, QVariant(QStringLiteral("CURSO 04")));

    type(QStringLiteral("bueno"));
    key(Qt::Key_Down);
    EXPECT_EQ(g->currentRow(), 4);
    EXPECT_EQ(scalar(QStringLiteral("select descri from cursos where nrocur = 104")).toString(),
              QStringLiteral("BUENO"));
}

TEST_F(GridEditTest, TextThatIsNoValueOfTheFieldGoesToTheErrorHandler)
{
    courses();
    g->setErrorHandler([this](const Error &e) { errors << e; });
    g->setCurrentCell(0, 4);
    type(QStringLiteral("abc"));
    key(Qt::Key_Down);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].operation, Error::Operation::CellValue);
    EXPECT_EQ(errors[0].cause, Error::Cause::BadValue);
    EXPECT_EQ(errors[0].column, 4);
    // The text stays in the cell to be put right.
    EXPECT_TRUE(g->isEditing());
    EXPECT_EQ(g->editText(), QStringLiteral("abc"));
    EXPECT_EQ(g->currentRow(), 0);
    key(Qt::Key_Escape);
    EXPECT_FALSE(g->isEditing());
    EXPECT_EQ(g->text(0, 4), QStringLiteral("1000,5"));

    // Without a handler the window shows the text in a message box.
    g->setErrorHandler({});
    script().answer(ui::Answer::Ok);
    g->setCurrentCell(0, 2);
    type(QStringLiteral("un texto de más de treinta letras"));
    key(Qt::Key_Down);
    ASSERT_EQ(script().shown().size(), 1);
    EXPECT_TRUE(script().shown()[0].text.contains(QStringLiteral("30")));
}

TEST_F(GridEditTest, EscUndoesTheCellThenTheLine)
{
    courses();
    g->setCurrentCell(2, 2);
    type(QStringLiteral("uno"));
    QTest::mouseClick(w->Text1, Qt::LeftButton);   // the user moves on: the line is saved
    EXPECT_EQ(focus(), w->Text1);
    EXPECT_EQ(scalar(QStringLiteral("select descri from cursos where nrocur = 103")).toString(),
              QStringLiteral("uno"));

    g->setFocus();
    g->setCurrentCell(5, 2);
    type(QStringLiteral("dos"));
    key(Qt::Key_Return);
    g->setCurrentColumn(1);
    type(QStringLiteral("4"));
    key(Qt::Key_Escape);           // the cell being edited
    EXPECT_FALSE(g->isEditing());
    EXPECT_TRUE(g->isLineDirty());
    EXPECT_EQ(g->text(5, 2), QStringLiteral("dos"));
    key(Qt::Key_Escape);           // the line
    EXPECT_FALSE(g->isLineDirty());
    EXPECT_EQ(g->text(5, 2), QStringLiteral("CURSO 06"));
    key(Qt::Key_Down);
    EXPECT_EQ(scalar(QStringLiteral("select descri from cursos where nrocur = 106")).toString(),
              QStringLiteral("CURSO 06"));
    // With nothing to undo, Esc is the window's: its cancel button is pressed.
    QSignalSpy cancel(w->command1, &QPushButton::clicked);
    key(Qt::Key_Escape);
    EXPECT_EQ(cancel.count(), 1);
}

TEST_F(GridEditTest, WritesThroughAViewByItsKeyColumns)
{
    // The roll of one class: the view's key columns ride along hidden.
    g->setSql(QStringLiteral("select codalu, apellido, nombres, asiste, nrocur, feccla from Consulta1"
                             " where nrocur = ? and feccla = ? order by apellido, nombres"),
              {101, QDate(2024, 3, 5)});
    g->setWriteTarget(QStringLiteral("Consulta1"),
                      {QStringLiteral("codalu"), QStringLiteral("nrocur"), QStringLiteral("feccla")});
    g->setAllowUpdate(true);
    g->setColumnFormat(3, QStringLiteral("Yes/No"));
    g->setColumnVisible(4, false);
    g->setColumnVisible(5, false);
    ASSERT_EQ(g->recordCount(), 3);
    EXPECT_EQ(g->text(0, 1), QStringLiteral("ALVAREZ"));
    EXPECT_EQ(g->text(0, 3), QStringLiteral("No"));
    EXPECT_EQ(g->text(1, 3), QStringLiteral("Sí"));

    // The window sets the presence and writes the line at once.
    g->setCurrentCell(0, 3);
    EXPECT_TRUE(g->setCellValue(3, 1));
    EXPECT_TRUE(g->commitLine());
    EXPECT_EQ(g->text(0, 3), QStringLiteral("Sí"));
    EXPECT_EQ(scalar(QStringLiteral("select asiste from basasi where codalu = 3")).toInt(), 1);

    // Typed, too; only that student's line of that date changes.
    g->setCurrentCell(2, 3);
    type(QStringLiteral("0"));
    key(Qt::Key_Up);
    EXPECT_EQ(scalar(QStringLiteral("select asiste from basasi where codalu = 2")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select asiste from basasi where codalu = 1 and feccla = ?"),
                     {QDate(2024, 3, 5)}).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select asiste from basasi where codalu = 1 and feccla = ?"),
                     {QDate(2024, 3, 12)}).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select sum(asiste) from basasi")).toInt(), 3);
}

TEST_F(GridEditTest, ALineAnotherUserChangedIsReadAgainInsteadOfOverwritten)
{
    courses();
    g->setErrorHandler([this](const Error &e) { errors << e; });
    QSignalSpy saves(g, &ui::DataGrid::afterUpdate);
    auto other = db::Database::open(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"));
    other->execute(QStringLiteral("UPDATE cursos SET descri = 'DE OTRO' WHERE nrocur = 102"));
    other->execute(QStringLiteral("UPDATE cursos SET importe = 77 WHERE nrocur = 103"));
    ASSERT_EQ(g->text(1, 2), QStringLiteral("CURSO 02"));   // read before the other user's change

    // The same field: nothing written, the user is told, the line shows what is stored now.
    g->setCurrentCell(1, 2);
    type(QStringLiteral("Nuevo"));
    key(Qt::Key_Down);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].operation, Error::Operation::Save);
    EXPECT_EQ(errors[0].cause, Error::Cause::Database);
    EXPECT_EQ(errors[0].message, QStringLiteral("Otro usuario modificó el registro; se vuelve a leer."));
    EXPECT_EQ(scalar(QStringLiteral("select descri from cursos where nrocur = 102")).toString(),
              QStringLiteral("DE OTRO"));
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_FALSE(g->isLineDirty());
    EXPECT_EQ(g->text(1, 2), QStringLiteral("DE OTRO"));
    EXPECT_EQ(saves.count(), 0);
    // Typed again over what the other user wrote, it is saved.
    type(QStringLiteral("Nuevo"));
    key(Qt::Key_Down);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select descri from cursos where nrocur = 102")).toString(),
              QStringLiteral("Nuevo"));

    // Another field of the line: the write goes through and keeps the other user's change.
    ASSERT_EQ(g->currentRow(), 2);
    g->setCurrentCell(2, 2);
    type(QStringLiteral("Tercero"));
    key(Qt::Key_Up);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select descri || '/' || importe from cursos where nrocur = 103")).toString(),
              QStringLiteral("Tercero/77.0"));
    EXPECT_EQ(g->value(2, 4), QVariant(77.0));
    EXPECT_EQ(saves.count(), 2);
}

TEST_F(GridEditTest, ALineAnotherUserChangedThroughAViewIsReadAgain)
{
    // A view written by its INSTEAD OF trigger reports no changed rows: the
    // grid still tells a line another user changed from one it may write.
    g->setSql(QStringLiteral("select codalu, apellido, asiste, nrocur, feccla from Consulta1"
                             " where nrocur = ? and feccla = ? order by apellido"),
              {101, QDate(2024, 3, 5)});
    g->setWriteTarget(QStringLiteral("Consulta1"),
                      {QStringLiteral("codalu"), QStringLiteral("nrocur"), QStringLiteral("feccla")});
    g->setAllowUpdate(true);
    g->setErrorHandler([this](const Error &e) { errors << e; });
    auto other = db::Database::open(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"));
    other->execute(QStringLiteral("UPDATE basasi SET asiste = 1 WHERE codalu = 3"));   // ALVAREZ, row 0

    g->setCurrentCell(0, 2);
    EXPECT_TRUE(g->setCellValue(2, 2));
    EXPECT_FALSE(g->commitLine());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].message, QStringLiteral("Otro usuario modificó el registro; se vuelve a leer."));
    EXPECT_EQ(scalar(QStringLiteral("select asiste from basasi where codalu = 3")).toInt(), 1);
    EXPECT_EQ(g->value(0, 2), QVariant(1));
    EXPECT_FALSE(g->isLineDirty());

    // A line nobody else changed is written as before.
    g->setCurrentCell(1, 2);
    EXPECT_TRUE(g->setCellValue(2, 0));
    EXPECT_TRUE(g->commitLine());
    EXPECT_EQ(scalar(QStringLiteral("select asiste from basasi where codalu = 1 and feccla = ?"),
                     {QDate(2024, 3, 5)}).toInt(), 0);
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(GridEditTest, AKeyThatIsNotAColumnOfTheQueryIsAnError)
{
    g->setSql(QStringLiteral("select codalu, asiste from Consulta1 where feccla = ?"), {QDate(2024, 3, 5)});
    g->setWriteTarget(QStringLiteral("Consulta1"),
                      {QStringLiteral("codalu"), QStringLiteral("nrocur"), QStringLiteral("feccla")});
    g->setErrorHandler([this](const Error &e) { errors << e; });
    EXPECT_TRUE(g->setCellValue(1, 0));
    EXPECT_FALSE(g->commitLine());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].cause, Error::Cause::Database);
    EXPECT_TRUE(errors[0].message.contains(QStringLiteral("nrocur")));
    EXPECT_EQ(scalar(QStringLiteral("select sum(asiste) from basasi")).toInt(), 3);
}

TEST_F(GridEditTest, NewLineIsFilledByOnAddNewAndSavedWhenLeft)
{
    payments();
    ASSERT_EQ(g->recordCount(), 2);
    EXPECT_FALSE(g->isOnNewLine());
    key(Qt::Key_End, Qt::ControlModifier);   // the empty new line at the end
    EXPECT_EQ(g->currentRow(), 2);
    EXPECT_TRUE(g->isOnNewLine());
    EXPECT_FALSE(g->isAddingNew());
    EXPECT_EQ(addNews, 0);

    g->setCurrentColumn(1);
    type(QStringLiteral("9"));
    EXPECT_EQ(addNews, 1);
    EXPECT_TRUE(g->isAddingNew());
    type(QStringLiteral("1"));
    key(Qt::Key_Right);        // inside the editor
    key(Qt::Key_Return);
    g->setCurrentColumn(2);
    type(QStringLiteral("CARPETA"));
    g->setCurrentColumn(3);
    type(QStringLiteral("250"));
    EXPECT_EQ(g->recordCount(), 2);   // pending, not a row yet
    EXPECT_EQ(countPagos(), 3);
    EXPECT_EQ(g->text(2, 0), QStringLiteral("09/03/24 00:00:00"));

    key(Qt::Key_Down);   // onto the empty new line below: the line is saved
    EXPECT_EQ(log, (QStringList{QStringLiteral("beforeUpdate"), QStringLiteral("afterUpdate")}));
    EXPECT_FALSE(g->isAddingNew());
    EXPECT_EQ(g->recordCount(), 3);
    EXPECT_EQ(g->currentRow(), 3);
    EXPECT_TRUE(g->isOnNewLine());
    EXPECT_EQ(countPagos(), 4);
    const db::Snapshot row = db->snapshot(QStringLiteral(
        "select fechahora, curso, alu, codpag, descrip, importe, aux1 from pagos where codpag = 91"));
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.value(0).toDateTime(), QDateTime(QDate(2024, 3, 9), QTime(0, 0)));
    EXPECT_EQ(row.value(1).toInt(), 101);
    EXPECT_EQ(row.value(2).toInt(), 7);
    EXPECT_EQ(row.value(4).toString(), QStringLiteral("CARPETA"));
    EXPECT_EQ(row.value(5).toDouble(), 250.0);
    EXPECT_TRUE(row.value(6).isNull());
    EXPECT_EQ(g->text(2, 3), QStringLiteral("250,00"));
    EXPECT_EQ(g->value(2, 1), QVariant(91));

    // addNew() starts one from code, on the new line.
    EXPECT_TRUE(g->addNew());
    EXPECT_EQ(addNews, 2);
    EXPECT_TRUE(g->isAddingNew());
    EXPECT_EQ(g->currentRow(), 3);
}

TEST_F(GridEditTest, EscDiscardsThePendingNewLine)
{
    payments();
    key(Qt::Key_End, Qt::ControlModifier);
    g->setCurrentColumn(2);
    type(QStringLiteral("ALGO"));
    EXPECT_TRUE(g->isAddingNew());
    EXPECT_TRUE(g->claimsKey(QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier)));
    key(Qt::Key_Escape);   // one Esc, even in the middle of a cell
    EXPECT_FALSE(g->isAddingNew());
    EXPECT_FALSE(g->isEditing());
    EXPECT_EQ(g->recordCount(), 2);
    EXPECT_EQ(g->currentRow(), 2);
    EXPECT_TRUE(g->isOnNewLine());
    EXPECT_EQ(g->text(2, 2), QString());
    key(Qt::Key_Up);
    EXPECT_EQ(countPagos(), 3);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(GridEditTest, RefusedSaveIsReportedAndTheTypedLineStays)
{
    payments();
    key(Qt::Key_End, Qt::ControlModifier);
    g->setCurrentColumn(2);
    type(QStringLiteral("SIN CODIGO"));
    key(Qt::Key_Up);   // leaving the line: refused by beforeUpdate
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].operation, Error::Operation::Save);
    EXPECT_EQ(errors[0].cause, Error::Cause::Cancelled);
    EXPECT_TRUE(missingCode);
    EXPECT_EQ(g->currentRow(), 2);
    EXPECT_TRUE(g->isAddingNew());
    EXPECT_EQ(g->text(2, 2), QStringLiteral("SIN CODIGO"));
    EXPECT_EQ(countPagos(), 3);

    // Put right, it saves.
    g->setCurrentColumn(1);
    type(QStringLiteral("92"));
    key(Qt::Key_Up);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_EQ(countPagos(), 4);
}

TEST_F(GridEditTest, EngineErrorOnSaveGoesToTheErrorHandlerWithItsCode)
{
    payments();
    // A second line of the same student, course and date: the key is taken.
    QObject::disconnect(g, &ui::DataGrid::onAddNew, g, nullptr);
    QObject::connect(g, &ui::DataGrid::onAddNew, g, [this] {
        g->setCellValue(0, QStringLiteral("01/03/2024 10:00:00"));
        g->setCellValue(4, 101);
        g->setCellValue(5, 7);
    });
    key(Qt::Key_End, Qt::ControlModifier);
    g->setCurrentColumn(1);
    type(QStringLiteral("2"));
    g->setCurrentColumn(3);
    type(QStringLiteral("400"));
    key(Qt::Key_Up);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].operation, Error::Operation::Save);
    EXPECT_EQ(errors[0].cause, Error::Cause::Database);
    EXPECT_EQ(errors[0].code & 0xff, SQLITE_CONSTRAINT);
    EXPECT_FALSE(errors[0].message.isEmpty());
    // Nothing written, nothing lost: the line is still there as typed.
    EXPECT_EQ(countPagos(), 3);
    EXPECT_EQ(g->currentRow(), 2);
    EXPECT_TRUE(g->isAddingNew());
    EXPECT_EQ(g->text(2, 3), QStringLiteral("400,00"));
    EXPECT_EQ(g->value(2, 1), QVariant(2));
    EXPECT_FALSE(log.contains(QStringLiteral("afterUpdate")));

    // A new date gives it a key of its own.
    g->setCurrentColumn(0);
    type(QStringLiteral("01/03/2024 10:00:01"));
    key(Qt::Key_Up);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(countPagos(), 4);
    EXPECT_EQ(g->recordCount(), 3);
}

TEST_F(GridEditTest, EscDiscardsALineWhoseSaveFailed)
{
    payments();
    g->setCurrentCell(1, 0);   // the 02/03 line; make its key the other line's
    type(QStringLiteral("01/03/2024 10:00:00"));
    key(Qt::Key_Up);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].cause, Error::Cause::Database);
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_TRUE(g->isLineDirty());
    key(Qt::Key_Escape);
    EXPECT_FALSE(g->isLineDirty());
    EXPECT_EQ(g->text(1, 0), QStringLiteral("02/03/24 11:30:00"));
    key(Qt::Key_Up);
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from pagos where fechahora = '2024-03-02 11:30:00'"))
                  .toInt(), 2);
}

TEST_F(GridEditTest, ChangingAKeyColumnRewritesTheSameRecord)
{
    payments();
    g->setCurrentCell(1, 0);
    type(QStringLiteral("03/03/2024 08:00:00"));
    key(Qt::Key_Up);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(countPagos(), 3);
    EXPECT_EQ(scalar(QStringLiteral("select codpag from pagos where fechahora = '2024-03-03 08:00:00'"))
                  .toInt(), 80);
    // The other student's line with the old date is untouched.
    EXPECT_EQ(scalar(QStringLiteral("select alu from pagos where fechahora = '2024-03-02 11:30:00'"))
                  .toInt(), 8);
    // Edited again from its new key.
    g->setCurrentCell(1, 3);
    type(QStringLiteral("120"));
    key(Qt::Key_Up);
    EXPECT_EQ(scalar(QStringLiteral("select importe from pagos where codpag = 80")).toDouble(), 120.0);
}

TEST_F(GridEditTest, DeleteAsksTheBeforeHookFirst)
{
    payments();
    bool allowed = false;
    int asked = 0;
    g->setBeforeDelete([&] {
        ++asked;
        return allowed;
    });
    QSignalSpy deleted(g, &ui::DataGrid::afterDelete);
    QSignalSpy rows(g, &ui::DataGrid::currentRowChanged);

    key(Qt::Key_Delete);   // no line selected: nothing
    EXPECT_EQ(asked, 0);
    clickSelector(0);
    EXPECT_EQ(g->currentRow(), 0);
    key(Qt::Key_Delete);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].operation, Error::Operation::Delete);
    EXPECT_EQ(errors[0].cause, Error::Cause::Cancelled);
    EXPECT_EQ(countPagos(), 3);
    EXPECT_EQ(g->recordCount(), 2);
    EXPECT_EQ(deleted.count(), 0);

    allowed = true;
    rows.clear();
    clickSelector(0);
    key(Qt::Key_Delete);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(countPagos(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from pagos where codpag = 1 and alu = 7")).toInt(), 0);
    EXPECT_EQ(g->recordCount(), 1);
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_EQ(g->value(0, 1), QVariant(80));   // the next line is current
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(rows.count(), 1);

    // Not allowed at all: the key does nothing.
    g->setAllowDelete(false);
    clickSelector(0);
    key(Qt::Key_Delete);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(countPagos(), 2);
}

TEST_F(GridEditTest, AfterDeleteMayRequeryTheGrid)
{
    payments();
    QObject::connect(g, &ui::DataGrid::afterDelete, g, [this] { g->refresh(); });
    g->setCurrentRow(1);
    EXPECT_TRUE(g->deleteLine());
    EXPECT_EQ(g->recordCount(), 1);
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_EQ(countPagos(), 2);
}

TEST_F(GridEditTest, LeavingTheGridSavesTheLineOrKeepsTheFocus)
{
    payments();
    // Saved when the user clicks another control.
    g->setCurrentCell(0, 2);
    type(QStringLiteral("CUOTA MARZO"));
    QTest::mouseClick(w->Text1, Qt::LeftButton);
    EXPECT_EQ(focus(), w->Text1);
    EXPECT_EQ(scalar(QStringLiteral("select descrip from pagos where codpag = 1 and alu = 7")).toString(),
              QStringLiteral("CUOTA MARZO"));

    // A new line typed to its last cell that cannot be saved keeps the focus
    // in the grid.
    g->setFocus();
    key(Qt::Key_End, Qt::ControlModifier);
    g->setCurrentColumn(2);
    type(QStringLiteral("SIN CODIGO"));
    key(Qt::Key_Tab);
    type(QStringLiteral("100"));
    QTest::mouseClick(w->Text1, Qt::LeftButton);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(g->isAncestorOf(focus()) || focus() == g);
    EXPECT_TRUE(g->isAddingNew());
    // The cancel button causes no checks: it acts, and the line stays unsaved.
    QSignalSpy cancel(w->command1, &QPushButton::clicked);
    QTest::mouseClick(w->command1, Qt::LeftButton);
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(countPagos(), 3);
}

TEST_F(GridEditTest, FocusEventsIgnoreTheGridsOwnEditor)
{
    courses();
    QSignalSpy got(g, &ui::DataGrid::gotFocus);
    QSignalSpy lost(g, &ui::DataGrid::lostFocus);
    w->Text1->setFocus();
    EXPECT_EQ(lost.count(), 1);
    g->setFocus();
    EXPECT_EQ(got.count(), 1);
    g->setCurrentCell(0, 2);
    type(QStringLiteral("abc"));   // the editor takes the keyboard
    EXPECT_TRUE(g->isEditing());
    EXPECT_EQ(got.count(), 1);
    EXPECT_EQ(lost.count(), 1);
    key(Qt::Key_Return);
    EXPECT_EQ(got.count(), 1);
    EXPECT_EQ(lost.count(), 1);
    EXPECT_TRUE(g->hasFocus());
}

TEST_F(GridEditTest, EnterStaysInTheGridWhenItKeepsIt)
{
    g->setSql(QStringLiteral("select nrocur, descri from cursos order by nrocur"));
    QList<int> keys;
    g->setKeyHook([&](QKeyEvent *e) {
        keys << e->key();
        return false;
    });
    // By default Enter is the window's: it moves to the next control.
    key(Qt::Key_Return);
    EXPECT_EQ(focus(), w->Text1);
    EXPECT_TRUE(keys.isEmpty());

    g->setKeepsEnter(true);
    g->setFocus();
    key(Qt::Key_Return);
    EXPECT_EQ(focus(), g);
    EXPECT_EQ(keys, QList<int>{Qt::Key_Return});
    EXPECT_EQ(g->currentRow(), 0);

    // The hook may take a key for itself: the grid then does nothing with it.
    g->setKeyHook([&](QKeyEvent *e) { return e->key() == Qt::Key_Down; });
    key(Qt::Key_Down);
    EXPECT_EQ(g->currentRow(), 0);
}

TEST_F(GridEditTest, EnterInAnEditedCellCommitsItWhereTheGridKeepsEnter)
{
    payments();
    // The window moves the cursor on Enter, as the payments window does.
    g->setKeyHook([this](QKeyEvent *e) {
        if (e->key() == Qt::Key_Return && g->currentColumn() == 3)
            g->setCurrentCell(g->currentRow() + 1, 0);
        return false;
    });
    key(Qt::Key_End, Qt::ControlModifier);
    g->setCurrentColumn(1);
    type(QStringLiteral("5"));
    key(Qt::Key_Return);
    EXPECT_FALSE(g->isEditing());
    EXPECT_EQ(focus(), g);
    g->setCurrentColumn(3);
    type(QStringLiteral("75"));
    key(Qt::Key_Return);   // saves the line and goes to the next new line
    EXPECT_EQ(countPagos(), 4);
    EXPECT_EQ(g->currentRow(), 3);
    EXPECT_EQ(g->currentColumn(), 0);
    EXPECT_TRUE(g->isOnNewLine());
}

TEST_F(GridEditTest, CellButtonRaisesButtonClicked)
{
    g->setSql(QStringLiteral("select codalu, apellido, asiste from Consulta1 where feccla = ?"),
              {QDate(2024, 3, 5)});
    g->setColumnButton(2, true);
    QSignalSpy buttons(g, &ui::DataGrid::buttonClicked);
    clickCell(1, 2);   // makes it current: the button shows
    EXPECT_EQ(buttons.count(), 0);
    const QRect cell = g->cellRect(1, 2);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 3, cell.center().y()));
    ASSERT_EQ(buttons.count(), 1);
    EXPECT_EQ(buttons.at(0).at(0).toInt(), 2);

    // The space bar presses it as a check box's; on another cell it does not.
    key(Qt::Key_Space);
    ASSERT_EQ(buttons.count(), 2);
    EXPECT_EQ(buttons.at(1).at(0).toInt(), 2);
    EXPECT_FALSE(g->isEditing());
    g->setCurrentColumn(1);
    key(Qt::Key_Space);
    EXPECT_EQ(buttons.count(), 2);
}

} // namespace

namespace {

TEST_F(GridEditTest, ChangeLetsTheWindowRewriteTheTextAsItIsTyped)
{
    payments();
    // Descriptions in upper case and at most 10 characters here.
    int beeps = 0;
    QObject scope;   // ends the connection with this test's locals: the grid outlives them
    QObject::connect(g, &ui::DataGrid::change, &scope, [&](int col) {
        if (col != 2)
            return;
        QString t = g->editText().toUpper();
        if (t.size() > 10) {
            t.truncate(10);
            ++beeps;
        }
        g->setEditText(t);
    });
    g->setCurrentCell(0, 2);
    type(QStringLiteral("cuota de marzo"));
    EXPECT_EQ(g->editText(), QStringLiteral("CUOTA DE M"));
    EXPECT_EQ(beeps, 4);
    key(Qt::Key_Home);      // the caret moves inside the text; typing goes there
    type(QStringLiteral("x"));
    EXPECT_EQ(g->editText(), QStringLiteral("XCUOTA DE "));
    key(Qt::Key_Down);
    EXPECT_EQ(scalar(QStringLiteral("select descrip from pagos where codpag = 1 and alu = 7")).toString(),
              QStringLiteral("XCUOTA DE "));
}

} // namespace
