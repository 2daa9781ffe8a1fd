// What the grid reads at each keystroke: the rows of the query in its order,
// as a full read of the query gives them, also on a file with the students'
// indexes and more rows than the grid reads at once, with a scroll bar that
// spans the whole list from the keystroke on; a keystroke whose read another
// workstation holds up past the wait keeps the rows shown; rows read after
// the keystroke show what is stored then, and a read of them that another
// workstation holds up past the wait is told; such a row, or one deleted
// meanwhile, is not handed on.
#include "qsearch_test.h"

#include "database/schema_steps.h"
#include "shell/fBusqRapida_filtro.h"
#include "support/param_name.h"
#include "support/wait_limits.h"

#include <QDate>
#include <QScrollBar>

#include <functional>
#include <memory>
#include <optional>

namespace {

struct ReadingCase
{
    const char *what;
    CallerQuery query;
};

// A row's values, each with its type, as one text.
QString rowText(const std::function<QVariant(int)> &value, int columns)
{
    QStringList values;
    for (int c = 0; c < columns; ++c) {
        const QVariant v = value(c);
        values << QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString();
    }
    return values.join(QLatin1Char('|'));
}

// Every value of every row the grid shows, in its order.
QStringList shown(const fBusqRapida &d)
{
    QStringList rows;
    for (int r = 0; r < d.Dg->recordCount(); ++r)
        rows << rowText([&](int c) { return d.Dg->value(r, c); }, d.Dg->fieldCount());
    return rows;
}

// Every value of every row of a query, read in full.
QStringList readInFull(const QString &sql, const QVariantList &params)
{
    db::Snapshot s = Module1::baseDatos->snapshot(sql, params);
    QStringList rows;
    for (; !s.eof(); s.moveNext())
        rows << rowText([&](int col) { return s.value(col); }, s.fieldCount());
    return rows;
}

// 600 more students (more than the grid reads at once), many sharing a
// surname, or a surname and names, inserted out of code order; a third of
// them enrolled in course 1001. And the students' indexes, through which the
// engine reads them as on a branch's file.
void addManyStudents()
{
    db::Database &base = *Module1::baseDatos;
    const QStringList surnames{QStringLiteral("GARCIA"), QStringLiteral("garcía"), QStringLiteral("NUÑEZ"),
                               QStringLiteral("NUNEZ"), QStringLiteral("ALVAREZ")};
    const QStringList names{QStringLiteral("ANA"), QStringLiteral("ana maria"), QStringLiteral("LUIS")};
    base.begin();
    for (int i = 0; i < 600; ++i) {
        const int code = 1000 + (i * 367) % 600;   // every code once, out of order
        base.execute(QStringLiteral("insert into maealu (codalu, apellido, nombres) values (?, ?, ?)"),
                     {code, surnames[code % surnames.size()], names[(code / 5) % names.size()]});
        if (code % 3 == 0)
            base.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla) values (1001, ?, ?)"),
                         {code, QDate(1900, 1, 1)});
    }
    base.commit();
    datamodel::creaIndices(base);
}

// The grid scrolled, as by its scroll bar, so that `row` is its first line.
void scrollTo(fBusqRapida &d, int row)
{
    d.Dg->verticalScrollBar()->setValue(row);
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(QsearchTest, EachKeystrokeShowsTheRowsOfItsQueryInItsOrder)
{
    addManyStudents();
    const QList<ReadingCase> cases{
        {"every student", allStudents()},
        {"the students of a course", studentsOfCourse(1001)},
        {"the open courses", openCourses()},
        {"the workshops", workshops()},
    };
    for (const ReadingCase &c : cases) {
        SCOPED_TRACE(c.what);
        run(c.query, [&](fBusqRapida &d) {
            // Opened: the caller's query in its own order.
            EXPECT_EQ(shown(d), readInFull(fBusqRapida::sql, fBusqRapida::parametros));
            EXPECT_EQ(d.Dg->currentRow(), 0);
            for (const QString &typed : {QStringLiteral("a"), QStringLiteral("1"), QStringLiteral(" ")}) {
                SCOPED_TRACE(typed.toStdString());
                d.TxBusqueda->selectAll();
                type(typed);
                EXPECT_EQ(shown(d), readInFull(d.consultaActual().sql, d.consultaActual().parametros));
                EXPECT_EQ(d.Dg->currentRow(), d.Dg->recordCount() > 0 ? 0 : -1);
                // A header click: the same rows by the code, descending or ascending.
                clickHeader(d, 0);
                EXPECT_EQ(shown(d), readInFull(d.consultaActual().sql, d.consultaActual().parametros));
                click(d.TxBusqueda);
            }
            click(d.Command1[3]);
        });
    }
}

TEST_F(QsearchTest, AKeystrokeTheFileHoldsUpKeepsTheRowsShown)
{
    run(allStudents(), [&](fBusqRapida &d) {
        type(QStringLiteral("gar"));
        ASSERT_EQ(codes(d), (QStringList{"1", "120", "3"}));
        const QStringList before = shown(d);
        key(Qt::Key_Down);
        click(d.TxBusqueda);
        {
            // Another workstation holds the file past the wait.
            WaitLimitsFor limits({100, 100});
            auto other = db::Database::open(base1(), kKey);
            other->execute(QStringLiteral("BEGIN EXCLUSIVE"));
            script().answer(ui::Answer::Ok);
            type(QStringLiteral("c"));
            EXPECT_EQ(script().messageTexts(), QStringList{db::busyMessage()});
            EXPECT_EQ(d.TxBusqueda->text(), QStringLiteral("garc"));
            EXPECT_EQ(shown(d), before);
            EXPECT_EQ(d.Dg->currentRow(), 1);
            EXPECT_TRUE(d.Command1[2]->isEnabled());
            other->execute(QStringLiteral("ROLLBACK"));
        }
        // Once the file is free the next keystroke narrows the rows again.
        type(QStringLiteral("i"));
        EXPECT_EQ(codes(d), QStringList{"1"});
        click(d.Command1[2]);
    });
    EXPECT_EQ(Module1::busqCodigo, QStringLiteral("1"));
    EXPECT_TRUE(ends.isEmpty());
}

// Rows whose codes the grid read at the keystroke but whose other columns it
// reads when the user scrolls to them: another workstation renames one so
// that it no longer matches the text typed, and deletes another, meanwhile.
TEST_F(QsearchTest, RowsReadAfterTheKeystrokeShowWhatIsStoredThen)
{
    addManyStudents();
    run(allStudents(), [&](fBusqRapida &d) {
        type(QStringLiteral("a"));
        const QStringList before = readInFull(d.consultaActual().sql, d.consultaActual().parametros);
        ASSERT_GT(before.size(), 400);
        ASSERT_EQ(d.Dg->recordCount(), before.size());   // every code read, as the user's scrolling reads them
        const int renamed = 300, deleted = 301;
        const QVariant renamedCode = d.Dg->value(renamed, 0);
        const QVariant deletedCode = d.Dg->value(deleted, 0);
        {
            auto other = db::Database::open(base1(), kKey);
            other->execute(QStringLiteral("update maealu set apellido = 'RUIZ', nombres = 'LUIS' where codalu = ?"),
                           {renamedCode});
            other->execute(QStringLiteral("delete from maealu where codalu = ?"), {deletedCode});
        }
        scrollTo(d, renamed - 2);
        EXPECT_EQ(d.Dg->text(renamed, 0), fBusqRapida_filtro::codigoComoTexto(renamedCode).rightJustified(5, '0'));
        EXPECT_EQ(d.Dg->text(renamed, 1), QStringLiteral("RUIZ"));
        EXPECT_EQ(d.Dg->text(renamed, 2), QStringLiteral("LUIS"));
        // A deleted student keeps its code and says it was deleted.
        EXPECT_EQ(d.Dg->value(deleted, 0), deletedCode);
        EXPECT_EQ(d.Dg->text(deleted, 1), QStringLiteral("(eliminado)"));
        EXPECT_EQ(d.Dg->text(deleted, 2), QString());
        // The rows around them as they were read.
        for (int r : {renamed - 1, deleted + 1})
            EXPECT_EQ(rowText([&](int c) { return d.Dg->value(r, c); }, 3), before[r]);
        EXPECT_TRUE(script().messageTexts().isEmpty());
        click(d.Command1[3]);
    });
}

// The rows the user scrolls to are read while another workstation holds the
// file past the wait: the user is told, once, and the rows are read when the
// user scrolls again once the file is free.
TEST_F(QsearchTest, RowsTheFileHoldsUpWhenScrolledToAreToldAndReadOnceItIsFree)
{
    addManyStudents();
    run(allStudents(), [&](fBusqRapida &d) {
        type(QStringLiteral("a"));
        const QStringList full = readInFull(d.consultaActual().sql, d.consultaActual().parametros);
        ASSERT_EQ(d.Dg->recordCount(), full.size());
        {
            WaitLimitsFor limits({100, 100});
            auto other = db::Database::open(base1(), kKey);
            other->execute(QStringLiteral("BEGIN EXCLUSIVE"));
            script().answer(ui::Answer::Ok);
            scrollTo(d, 300);
            EXPECT_EQ(script().messageTexts(), QStringList{db::busyMessage()});
            // Painted again, and again, meanwhile: nothing more is asked nor told.
            for (int i = 0; i < 3; ++i) {
                d.Dg->viewport()->repaint();
                settle();
            }
            EXPECT_EQ(script().messageTexts(), QStringList{db::busyMessage()});
            other->execute(QStringLiteral("ROLLBACK"));
        }
        scrollTo(d, 301);
        for (int r = 301; r < 301 + d.Dg->visibleRowCount() && r < full.size(); ++r)
            EXPECT_EQ(rowText([&](int c) { return d.Dg->value(r, c); }, 3), full[r]) << r;
        EXPECT_EQ(script().messageTexts(), QStringList{db::busyMessage()});
        click(d.Command1[3]);
    });
}

// The scroll bar spans the whole list from the keystroke on, though the grid
// has read only the rows that fill it: one drag takes the user to the list's
// last rows. Where another workstation deleted rows since the keystroke, the
// drag to the end ends at the list's real last row.
TEST_F(QsearchTest, TheScrollBarSpansTheWholeListFromTheKeystroke)
{
    addManyStudents();
    const QList<ReadingCase> cases{
        {"every student", allStudents()},
        {"the students of a course", studentsOfCourse(1001)},
    };
    for (const ReadingCase &c : cases) {
        SCOPED_TRACE(c.what);
        run(c.query, [&](fBusqRapida &d) {
            QScrollBar *bar = d.Dg->verticalScrollBar();
            const int lines = d.Dg->visibleRowCount();
            for (const QString &typed : {QStringLiteral("a"), QStringLiteral("1")}) {
                SCOPED_TRACE(typed.toStdString());
                d.TxBusqueda->selectAll();
                type(typed);
                const QStringList full = readInFull(d.consultaActual().sql, d.consultaActual().parametros);
                ASSERT_GT(full.size(), 2 * lines);
                EXPECT_EQ(bar->maximum() + lines, full.size());
                // One drag to the end: the list's last rows.
                scrollTo(d, bar->maximum());
                EXPECT_EQ(d.Dg->firstVisibleRow(), full.size() - lines);
                for (int r = full.size() - lines; r < full.size(); ++r)
                    EXPECT_EQ(rowText([&](int col) { return d.Dg->value(r, col); }, 3), full[r]) << r;
                EXPECT_EQ(bar->maximum() + lines, full.size());
                click(d.TxBusqueda);
            }
            click(d.Command1[3]);
        });
    }

    run(allStudents(), [&](fBusqRapida &d) {
        QScrollBar *bar = d.Dg->verticalScrollBar();
        const int lines = d.Dg->visibleRowCount();
        type(QStringLiteral("a"));
        const int counted = bar->maximum() + lines;
        {
            auto other = db::Database::open(base1(), kKey);
            other->execute(QStringLiteral("delete from maealu where codalu between 1000 and 1099"));
        }
        const QStringList full = readInFull(d.consultaActual().sql, d.consultaActual().parametros);
        ASSERT_LT(full.size(), counted);
        scrollTo(d, bar->maximum());
        settle();
        EXPECT_EQ(bar->maximum() + lines, full.size());
        EXPECT_EQ(d.Dg->firstVisibleRow(), full.size() - lines);
        EXPECT_EQ(rowText([&](int col) { return d.Dg->value(full.size() - 1, col); }, 3), full.last());
        EXPECT_TRUE(script().messageTexts().isEmpty());
        click(d.Command1[3]);
    });
}

// Accepting a row another workstation deleted since the keystroke (shown
// "(eliminado)"), or one whose read it held up past the wait while the file
// is still held, tells the user and keeps the dialog open with nothing
// handed on; the user then takes another row, or the same one once the file
// is free. By Enter in the grid and by a double click.
TEST_F(QsearchTest, ARowDeletedOrNotReadIsNotHandedOn)
{
    addManyStudents();
    const QString deletedWords = QStringLiteral("El alumno ya no existe: otro usuario lo ha eliminado. Elija otro.");
    auto enter = [](fBusqRapida &d, int row) {
        QTest::mouseClick(d.Dg->viewport(), Qt::LeftButton, {}, d.Dg->cellRect(row, 1).center());
        settle();
        ASSERT_EQ(d.Dg->currentRow(), row);
        ASSERT_EQ(focusName(), QStringLiteral("Dg"));
        key(Qt::Key_Return);
    };
    auto doubleClick = [](fBusqRapida &d, int row) {
        const QPoint at = d.Dg->cellRect(row, 1).center();
        QTest::mouseClick(d.Dg->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(d.Dg->viewport(), Qt::LeftButton, {}, at);
        settle();
    };
    struct AcceptCase
    {
        const char *what;
        bool deleted;   // else held up
        std::function<void(fBusqRapida &, int)> accept;
    };
    const QList<AcceptCase> cases{
        {"deleted, Enter", true, enter},
        {"deleted, double click", true, doubleClick},
        {"held up, Enter", false, enter},
        {"held up, double click", false, doubleClick},
    };
    const int row = 300;
    for (const AcceptCase &c : cases) {
        SCOPED_TRACE(c.what);
        Module1::busqCodigo = QStringLiteral("antes");
        Module1::busqNombre = QStringLiteral("antes");
        script().clearShown();
        QVariant takenCode;
        run(allStudents(), [&](fBusqRapida &d) {
            type(QStringLiteral("a"));
            ASSERT_GT(d.Dg->recordCount(), row + 1);   // every code read, as the user's scrolling reads them
            const QVariant code = d.Dg->value(row, 0);
            std::optional<WaitLimitsFor> limits;
            std::unique_ptr<db::Database> other = db::Database::open(base1(), kKey);
            if (c.deleted) {
                other->execute(QStringLiteral("delete from maealu where codalu = ?"), {code});
                scrollTo(d, row - 2);
                ASSERT_EQ(d.Dg->text(row, 1), QStringLiteral("(eliminado)"));
            } else {
                limits.emplace(db::WaitLimits{100, 100});
                other->execute(QStringLiteral("BEGIN EXCLUSIVE"));
                script().answer(ui::Answer::Ok);
                scrollTo(d, row - 2);   // told
            }
            script().answer(ui::Answer::Ok);
            c.accept(d, row);
            const QStringList told = c.deleted ? QStringList{deletedWords}
                                               : QStringList{db::busyMessage(), db::busyMessage()};
            EXPECT_EQ(script().messageTexts(), told);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(Module1::busqCodigo, QStringLiteral("antes"));
            EXPECT_EQ(Module1::busqNombre, QStringLiteral("antes"));
            // The user goes on: another row, or the same once the file is free.
            if (!c.deleted)
                other->execute(QStringLiteral("ROLLBACK"));
            other.reset();
            const int taken = c.deleted ? row + 1 : row;
            takenCode = d.Dg->value(taken, 0);
            c.accept(d, taken);
        });
        EXPECT_EQ(script().messageTexts().size(), c.deleted ? 1 : 2);
        EXPECT_EQ(Module1::busqCodigo, fBusqRapida_filtro::codigoComoTexto(takenCode));
        db::Snapshot stored = Module1::baseDatos->snapshot(
            QStringLiteral("select apellido, nombres from maealu where codalu = ?"), {takenCode});
        ASSERT_FALSE(stored.eof());
        EXPECT_EQ(Module1::busqNombre, fBusqRapida_filtro::nombreCompleto(stored.value(0), stored.value(1)));
    }
}

namespace {

// How the user accepts the current row.
enum class Acceptance { Enter, DoubleClick, Aceptar };

struct ReadAgainCase
{
    const char *name;
    int row;        // past the first screen: scrolled to, and read, before the change
    bool deleted;   // else renamed
    Acceptance how;
};

void PrintTo(const ReadAgainCase &c, std::ostream *os)
{
    *os << c.name;
}

const ReadAgainCase kReadAgainCases[] = {
    {"read at the keystroke, deleted, Enter", 1, true, Acceptance::Enter},
    {"read at the keystroke, deleted, double click", 1, true, Acceptance::DoubleClick},
    {"read at the keystroke, deleted, Aceptar", 1, true, Acceptance::Aceptar},
    {"read when scrolled to, deleted, Enter", 300, true, Acceptance::Enter},
    {"read at the keystroke, renamed, Enter", 1, false, Acceptance::Enter},
};

class QsearchReadAgainTest : public QsearchTest, public ::testing::WithParamInterface<ReadAgainCase>
{
protected:
    // Makes `row` current by a click and accepts it.
    static void acceptRow(fBusqRapida &d, int row, Acceptance how)
    {
        const QPoint at = d.Dg->cellRect(row, 1).center();
        QTest::mouseClick(d.Dg->viewport(), Qt::LeftButton, {}, at);
        settle();
        ASSERT_EQ(d.Dg->currentRow(), row);
        switch (how) {
        case Acceptance::Enter:
            key(Qt::Key_Return);
            break;
        case Acceptance::DoubleClick:
            QTest::mouseDClick(d.Dg->viewport(), Qt::LeftButton, {}, at);
            settle();
            break;
        case Acceptance::Aceptar:
            click(d.Command1[2]);
            break;
        }
    }
};

} // namespace

// The row accepted is read again by its code whenever it was read: at the
// keystroke (the first screen), or when the user scrolled to it. Another
// workstation deletes it after that read: the user is told, the row shows
// "(eliminado)", nothing is handed on and the dialog stays open for another
// row. One it renamed is handed on as stored, though it no longer matches
// the text typed.
TEST_P(QsearchReadAgainTest, TheRowAcceptedIsReadAgainWheneverItWasRead)
{
    const ReadAgainCase &c = GetParam();
    const QString deletedWords = QStringLiteral("El alumno ya no existe: otro usuario lo ha eliminado. Elija otro.");
    addManyStudents();
    QVariant code, takenCode;
    run(allStudents(), [&](fBusqRapida &d) {
        type(QStringLiteral("a"));
        if (c.row >= d.Dg->visibleRowCount()) {
            scrollTo(d, c.row - 2);
            ASSERT_NE(d.Dg->text(c.row, 1), QString());   // read, and shown
        }
        code = d.Dg->value(c.row, 0);
        {
            auto other = db::Database::open(base1(), kKey);
            if (c.deleted)
                other->execute(QStringLiteral("delete from maealu where codalu = ?"), {code});
            else
                other->execute(
                    QStringLiteral("update maealu set apellido = 'RUIZ', nombres = 'LUIS' where codalu = ?"),
                    {code});
        }
        if (!c.deleted) {
            acceptRow(d, c.row, c.how);
            return;
        }
        script().answer(ui::Answer::Ok);
        acceptRow(d, c.row, c.how);
        EXPECT_EQ(script().messageTexts(), QStringList{deletedWords});
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Module1::busqCodigo, QStringLiteral("antes"));
        EXPECT_EQ(Module1::busqNombre, QStringLiteral("antes"));
        EXPECT_EQ(d.Dg->value(c.row, 0), code);
        EXPECT_EQ(d.Dg->text(c.row, 1), QStringLiteral("(eliminado)"));
        // The user takes the row below.
        takenCode = d.Dg->value(c.row + 1, 0);
        acceptRow(d, c.row + 1, c.how);
    });
    if (c.deleted) {
        EXPECT_EQ(script().messageTexts().size(), 1);
        EXPECT_EQ(Module1::busqCodigo, fBusqRapida_filtro::codigoComoTexto(takenCode));
    } else {
        EXPECT_TRUE(script().messageTexts().isEmpty());
        EXPECT_EQ(Module1::busqCodigo, fBusqRapida_filtro::codigoComoTexto(code));
        EXPECT_EQ(Module1::busqDescripcion, QStringLiteral("RUIZ"));
        EXPECT_EQ(Module1::busqNombre, QStringLiteral("RUIZ LUIS"));
    }
}

INSTANTIATE_TEST_SUITE_P(Accepting, QsearchReadAgainTest, ::testing::ValuesIn(kReadAgainCases), ParamName{});

// The list was counted longer than it turns out to be: another workstation
// deletes most of its rows after the user made a row far down current, and
// the codes of the list are read again (as a search of the whole list reads
// them) without moving the current row. Accepting that row, now past the
// list's real end, tells the user and hands nothing on; the current row is
// then the list's last, which the user takes.
TEST_F(QsearchTest, ARowPastTheListsRealEndIsToldAndNotHandedOn)
{
    addManyStudents();
    QVariant lastCode;
    run(allStudents(), [&](fBusqRapida &d) {
        type(QStringLiteral("a"));
        const int row = 210;
        ASSERT_GT(d.Dg->verticalScrollBar()->maximum(), row);
        scrollTo(d, row - 2);
        QTest::mouseClick(d.Dg->viewport(), Qt::LeftButton, {}, d.Dg->cellRect(row, 1).center());
        settle();
        ASSERT_EQ(d.Dg->currentRow(), row);
        {
            auto other = db::Database::open(base1(), kKey);
            other->execute(QStringLiteral("delete from maealu where codalu between 1000 and 1499"));
        }
        const QStringList full = readInFull(d.consultaActual().sql, d.consultaActual().parametros);
        ASSERT_LT(full.size(), row);
        ASSERT_EQ(d.Dg->recordCount(), full.size());
        ASSERT_EQ(d.Dg->currentRow(), row);
        script().answer(ui::Answer::Ok);
        key(Qt::Key_Return);
        EXPECT_EQ(script().messageTexts(),
                  QStringList{QStringLiteral("La lista ya no llega a esa fila: otro usuario ha eliminado o "
                                             "cambiado alumnos. Elija otro alumno.")});
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Module1::busqCodigo, QStringLiteral("antes"));
        EXPECT_EQ(Module1::busqNombre, QStringLiteral("antes"));
        EXPECT_EQ(d.Dg->currentRow(), full.size() - 1);
        EXPECT_EQ(rowText([&](int c) { return d.Dg->value(full.size() - 1, c); }, 3), full.last());
        lastCode = d.Dg->value(full.size() - 1, 0);
        key(Qt::Key_Return);
    });
    EXPECT_EQ(script().messageTexts().size(), 1);
    EXPECT_EQ(Module1::busqCodigo, fBusqRapida_filtro::codigoComoTexto(lastCode));
}
