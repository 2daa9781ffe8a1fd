// Header sorting with its program-lifetime direction, and the keys.
#include "qsearch_test.h"

TEST_F(QsearchTest, HeaderClicksToggleTheDirection)
{
    run(allStudents(), [&](fBusqRapida &d) {
        type(QStringLiteral(" "));   // blanks only: every row, by the surname
        const QStringList bySurname{"45", "46", "1", "120", "12", "3", "2"};
        EXPECT_EQ(codes(d), bySurname);
        clickHeader(d, 0);
        EXPECT_EQ(codes(d), (QStringList{"1", "2", "3", "12", "45", "46", "120"}));
        clickHeader(d, 0);
        EXPECT_EQ(codes(d), (QStringList{"120", "46", "45", "12", "3", "2", "1"}));
        // Another header after a descending sort sorts ascending again.
        clickHeader(d, 1);
        EXPECT_EQ(codes(d), bySurname);
        // The filter stays as it was; typing keeps the order chosen.
        click(d.TxBusqueda);
        d.TxBusqueda->selectAll();
        type(QStringLiteral("ar"));
        EXPECT_EQ(codes(d), (QStringList{"1", "120", "3"}));
        click(d.Command1[3]);
    });
    EXPECT_EQ(fBusqRapida::direccionOrden(), 1);
}

TEST_F(QsearchTest, DirectionSurvivesClosingAndReopening)
{
    run(openCourses(), [&](fBusqRapida &d) {
        clickHeader(d, 0);   // ascending; the next click will sort descending
        EXPECT_EQ(codes(d), (QStringList{"1001", "1502", "1503", "2001", "2002"}));
        click(d.Command1[3]);
    });
    run(openCourses(), [&](fBusqRapida &d) {
        // Reopened: the query's own order and no filter, but the first click sorts descending.
        EXPECT_EQ(d.TxBusqueda->text(), QString());
        clickHeader(d, 0);
        EXPECT_EQ(codes(d), (QStringList{"2002", "2001", "1503", "1502", "1001"}));
        clickHeader(d, 0);
        EXPECT_EQ(codes(d), (QStringList{"1001", "1502", "1503", "2001", "2002"}));
        d.close();
    });
    EXPECT_EQ(fBusqRapida::direccionOrden(), 1);
}

TEST_F(QsearchTest, ArrowsMoveIntoTheGridAndBack)
{
    run(allStudents(), [&](fBusqRapida &d) {
        type(QStringLiteral("gar"));
        ASSERT_EQ(codes(d), (QStringList{"1", "120", "3"}));
        EXPECT_EQ(d.Dg->currentRow(), 0);
        key(Qt::Key_Down);
        EXPECT_EQ(focusName(), QStringLiteral("Dg"));
        EXPECT_EQ(d.Dg->currentRow(), 1);
        key(Qt::Key_Down);
        EXPECT_EQ(d.Dg->currentRow(), 2);
        // Right goes back to the box with the caret after the text.
        key(Qt::Key_Right);
        EXPECT_EQ(focusName(), QStringLiteral("TxBusqueda"));
        EXPECT_EQ(d.TxBusqueda->cursorPosition(), 3);
        EXPECT_FALSE(d.TxBusqueda->hasSelectedText());
        key(Qt::Key_Up);
        EXPECT_EQ(focusName(), QStringLiteral("Dg"));
        EXPECT_EQ(d.Dg->currentRow(), 1);
        key(Qt::Key_Right);
        type(QStringLiteral("c"));   // typing again starts from the first row
        EXPECT_EQ(codes(d), QStringList{"1"});
        click(d.Command1[3]);
    });
}

TEST_F(QsearchTest, EnterAndDoubleClickAccept)
{
    // Enter in the search box: the first row.
    run(allStudents(), [&](fBusqRapida &) {
        type(QStringLiteral("gar"));
        key(Qt::Key_Return);
    });
    EXPECT_EQ(Module1::busqCodigo, QStringLiteral("1"));

    // Enter in the grid: the row moved to.
    run(allStudents(), [&](fBusqRapida &) {
        type(QStringLiteral("gar"));
        key(Qt::Key_Down);
        key(Qt::Key_Return);
    });
    EXPECT_EQ(Module1::busqCodigo, QStringLiteral("120"));
    EXPECT_EQ(Module1::busqNombre, QStringLiteral("LOPEZ MARGARITA"));

    // A double click on a row.
    run(workshops(), [&](fBusqRapida &d) {
        type(QStringLiteral("12"));
        ASSERT_EQ(codes(d), (QStringList{"123", "12"}));
        const QPoint at = d.Dg->cellRect(1, 1).center();
        QTest::mouseClick(d.Dg->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(d.Dg->viewport(), Qt::LeftButton, {}, at);
        settle();
    });
    EXPECT_EQ(Module1::busqCodigo, QStringLiteral("12"));
    EXPECT_EQ(Module1::busqDescripcion, QStringLiteral("MAQUILLAJE"));
}

TEST_F(QsearchTest, TabOrderAndEnterOnTheButtons)
{
    run(allStudents(), [&](fBusqRapida &) {
        EXPECT_EQ(focusName(), QStringLiteral("TxBusqueda"));
        key(Qt::Key_Tab);
        EXPECT_EQ(focusName(), QStringLiteral("Command1(2)"));
        key(Qt::Key_Tab);
        EXPECT_EQ(focusName(), QStringLiteral("Command1(3)"));
        key(Qt::Key_Return);   // presses "&Cancelar"
    });
    EXPECT_EQ(Module1::busqCodigo, QString());
}
