// The course grid: the default listing, its columns, the count, the header
// orders, the colours and the keys.
#include "finicio_test.h"

using namespace finicio_test;

namespace {

// Reads the texts by index and leaves the current entry alone, so looking at a box does not set
// off its filter.
QStringList entries(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

} // namespace

// Loading fills the boxes, chooses their defaults and runs the query once they are set. Of the
// nine instances 1004 is dropped by the join, its teacher being unknown, and 1003, 1005, 1006 and
// 1007 by the open state, which leaves four.
TEST_F(FinicioTest, DefaultListingAfterLoading)
{
    open();
    EXPECT_EQ(w->windowTitle(), res(101) + QStringLiteral(" - CENTRO"));
    // Open instances of known course and teacher, by description and number.
    EXPECT_EQ(listed(), (QList<int>{1002, 1009, 1001, 1008}));
    EXPECT_EQ(w->Label4->text(), res(102) + QStringLiteral("4"));
    EXPECT_EQ(w->cantidadCursos(), 4);

    // Entries are sorted by description, not by code, so 102 comes before 101. The code is padded
    // to three digits and stands first, where the filter reads it.
    EXPECT_EQ(entries(w->Combo1[0]), (QStringList{res(108), QStringLiteral("102-COLORIMETRIA"),
                                                 QStringLiteral("103-MAQUILLAJE SOCIAL"),
                                                 QStringLiteral("101-PEINADO")}));
    EXPECT_EQ(w->Combo1[0]->listIndex(), 0);
    EXPECT_EQ(entries(w->Combo1[1]),
              (QStringList{res(109), res(255), res(256), res(257), res(258), res(259)}));
    // Entry 1 is the open state, the only box whose default narrows the list.
    EXPECT_EQ(w->Combo1[1]->listIndex(), 1);
    EXPECT_EQ(entries(w->Combo1[5]), (QStringList{res(111), QStringLiteral("001-GOMEZ MARIA"),
                                                 QStringLiteral("003-LOPEZ ANA"),
                                                 QStringLiteral("002-PEREZ JUAN")}));
    EXPECT_EQ(w->Combo1[5]->listIndex(), 0);
    // The four date boxes share the same thirteen entries: the one for no bound, then the months
    // of the current year.
    QStringList months{res(254)};
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("%1/%2").arg(m, 2, 10, QLatin1Char('0')).arg(year());
    for (int box : {2, 3, 6, 7}) {
        EXPECT_EQ(entries(w->Combo1[box]), months) << box;
        EXPECT_EQ(w->Combo1[box]->currentText(), res(254));
    }
    EXPECT_EQ(w->Label2[0]->text(), res(112));
    EXPECT_EQ(w->Label2[1]->text(), res(113));
    EXPECT_EQ(w->Label2[2]->text(), res(114));
    EXPECT_EQ(w->Label2[3]->text(), res(113));
    EXPECT_EQ(w->Frame1->title(), res(272));
    EXPECT_TRUE(w->Option1[0]->isChecked());
}

TEST_F(FinicioTest, TheNineColumnsInTheirPlaces)
{
    open();
    const char *const fields[] = {"nrocur", "codcur", "descri", "estado", "fecini",
                                  "fecfin", "horario", "codpro", "nombre"};
    // The spaces after some captions are part of the text and count in the comparison.
    const QString captions[] = {res(460), res(281), res(169) + QString(12, QLatin1Char(' ')), res(283),
                                res(179), res(172), res(170) + QString(11, QLatin1Char(' ')), res(174),
                                res(175) + QString(15, QLatin1Char(' '))};
    // Widths in points. The grid gives them in twips, twenty to a point, so the first column of 54
    // must read 1080.
    const int points[] = {54, 29, 139, 29, 70, 70, 120, 75, 150};
    ASSERT_EQ(w->DBGrid1->fieldCount(), 9);
    for (int c = 0; c < 9; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(w->DBGrid1->fieldName(c), QString::fromLatin1(fields[c]));
        EXPECT_EQ(w->DBGrid1->columnCaption(c), captions[c]);
        EXPECT_EQ(w->DBGrid1->columnWidth(c), points[c] * 20);
    }
    // The row of 1001 as the course list prints it.
    const int row = w->DBGrid1->findRow(QStringLiteral("nrocur"), 1001);
    // The row is looked up by course number, so it does not depend on the order of the list; the
    // cells below can only be read if it was found.
    ASSERT_GE(row, 0);
    EXPECT_EQ(w->DBGrid1->text(row, 1), QStringLiteral("101"));
    EXPECT_EQ(w->DBGrid1->text(row, 2), QStringLiteral("PEINADO"));
    EXPECT_EQ(w->DBGrid1->text(row, 3), QStringLiteral("A"));
    EXPECT_EQ(w->DBGrid1->text(row, 4), QStringLiteral("04/03/2024"));
    EXPECT_EQ(w->DBGrid1->text(row, 5), QStringLiteral("30/08/2024"));
    EXPECT_EQ(w->DBGrid1->text(row, 7), QStringLiteral("1"));
    EXPECT_EQ(w->DBGrid1->text(row, 8), QStringLiteral("GOMEZ MARIA"));
}

// The branch record has to be emptied before the window opens, since loading depends on it. With
// empty boxes there is no state condition either, so the list is the nine instances less 1004.
TEST_F(FinicioTest, BeforeTheFirstImportTheBoxesStayEmptyAndEverythingIsListed)
{
    Module1::datosFilial.clear();
    open();
    for (const auto &[box, list] : w->Combo1)
        EXPECT_EQ(list->count(), 0) << box;
    EXPECT_EQ(listed().size(), 8);   // every state; 1004 has no teacher
    EXPECT_FALSE(listed().contains(1004));
}

// A click on a heading stores its order and runs the query again at once. It does not toggle: a
// second click on the same heading gives the same ascending list.
TEST_F(FinicioTest, HeaderClickOrdersByItsColumn)
{
    open();
    QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, w->DBGrid1->headerRect(0).center());
    settle();
    EXPECT_EQ(w->ordenCursos(), QStringLiteral("order by nrocur"));
    EXPECT_EQ(listed(), (QList<int>{1001, 1002, 1008, 1009}));
    // Again: the same order, ascending.
    QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, w->DBGrid1->headerRect(0).center());
    settle();
    EXPECT_EQ(listed(), (QList<int>{1001, 1002, 1008, 1009}));
    QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, w->DBGrid1->headerRect(4).center());
    settle();
    EXPECT_EQ(listed(), (QList<int>{1001, 1002, 1008, 1009}));
    // By start date the four instances happen to come in the same order as by number, so it is the
    // order text that shows the second heading took effect.
    EXPECT_EQ(w->ordenCursos(), QStringLiteral("order by fecini"));
}

TEST_F(FinicioTest, HeaderClickOnAnEmptyListOnlyChangesTheNextOrder)
{
    open();
    // No instance has this state, which makes the list empty.
    w->Combo1[1]->setListIndex(5);   // "N-Res. Anul.": none
    ASSERT_EQ(w->cantidadCursos(), 0);
    EXPECT_EQ(w->Label4->text(), res(102) + QStringLiteral("0"));
    const QString before = w->consultaCursos().sql;
    QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, w->DBGrid1->headerRect(0).center());
    settle();
    EXPECT_EQ(w->ordenCursos(), QStringLiteral("order by nrocur"));
    EXPECT_EQ(w->consultaCursos().sql, before);   // not run
    // The next filter change runs the query, and only then does the order stored by the click
    // show.
    w->Combo1[1]->setListIndex(1);
    EXPECT_TRUE(w->consultaCursos().sql.endsWith(QStringLiteral("order by nrocur")));
    EXPECT_EQ(listed(), (QList<int>{1001, 1002, 1008, 1009}));
}

TEST_F(FinicioTest, ListColourOptions)
{
    open();
    EXPECT_EQ(w->DBGrid1->backColor(), QColor(255, 255, 255));
    EXPECT_EQ(w->DBGrid1->foreColor(), QColor(0, 0, 255));
    const QColor expected[] = {QColor(0, 0, 255), QColor(0, 0, 128), QColor(0, 0, 0)};
    // Option 0 is already chosen on loading, so it is clicked last; that way each click is a real
    // change.
    for (int i : {1, 2, 0}) {
        QTest::mouseClick(w->Option1[i], Qt::LeftButton);
        settle();
        EXPECT_EQ(w->DBGrid1->foreColor(), expected[i]) << i;
        // The colour can also be read without a window, through the class itself, and must agree
        // with the grid.
        EXPECT_EQ(finicio::colorListado(), expected[i]) << i;
    }
}

// Enter acts like Tab in a filter box, but in the grid it must leave the focus where it is.
TEST_F(FinicioTest, EnterMovesToTheNextControlOutsideTheGrid)
{
    open();
    w->Combo1[0]->setFocus();
    settle();
    key(w->Combo1[0], Qt::Key_Return);
    EXPECT_EQ(focusName(), QStringLiteral("Combo1(1)"));
    w->DBGrid1->setFocus();
    settle();
    w->DBGrid1->setCurrentRow(0);
    key(w->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(focusName(), QStringLiteral("DBGrid1"));
}

TEST_F(FinicioTest, TheGridsFocusAndDoubleClickHandOverTheCourseNumber)
{
    registerVisit(QStringLiteral("fcursos"));
    open();
    // Row 2 of the default list is 1001. The cell chosen is away from the first column on purpose,
    // to show that receiving the focus moves the grid back to column 0 as well as handing over the
    // number.
    w->DBGrid1->setCurrentCell(2, 3);
    w->DBGrid1->setFocus();
    settle();
    EXPECT_EQ(Module1::seleccion, QStringLiteral("1001"));
    EXPECT_EQ(w->DBGrid1->currentColumn(), 0);

    w->DBGrid1->setCurrentRow(3);
    QTest::mouseDClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, w->DBGrid1->cellRect(3, 2).center());
    settle();
    EXPECT_EQ(shownWindows, QStringList{QStringLiteral("fcursos")});
    // The selection is noted at the moment the window is shown, so this also proves that the
    // number is handed over before the window opens, not after.
    EXPECT_EQ(handedOver, QStringList{QStringLiteral("1008")});
}
