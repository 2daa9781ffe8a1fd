// The class-day window's payments grid, the student's totals, the collection
// amounts, the month and course totals beside the roll, the view choice, and
// the complete attendance list printed from the window.
#include "pagos_test.h"

#include "platform/dates.h"
#include "platform/db/connection_p.h"
#include "support/busy_file.h"
#include "support/layout_check.h"
#include "support/param_name.h"
#include "support/wait_limits.h"

using namespace pagos_test;

namespace {

QString hoy()
{
    return dates::canonical(QDate::currentDate());
}

QStringList messages(ui::DialogScript &s)
{
    return s.messageTexts();
}


TEST_F(PagosTest, ALevelOneUserEntersAPaymentAndTheTotalsFollow)
{
    open(1);
    loadMode();
    detailView();
    ASSERT_TRUE(w->DBGrid4->isVisible());
    ASSERT_TRUE(w->DBGrid4->isEnabled());
    EXPECT_EQ(w->Label1[12]->text(), QStringLiteral("0,00"));
    EXPECT_EQ(w->Label1[13]->text(), QStringLiteral("0,00"));

    typeCell(0, 1, QStringLiteral("1"));
    typeCell(0, 2, QStringLiteral("cuota de marzo"));
    typeCell(0, 3, QStringLiteral("500"));
    EXPECT_EQ(messages(script()), QStringList{});
    ASSERT_EQ(count(QStringLiteral("select count(*) from pagos")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from pagos where fechahora = ? and curso = 1001 and alu = 1 "
                                   "and codpag = 1 and importe = 500 and descrip = 'CUOTA DE MARZO' "
                                   "and aux1 = 'ANA       '"),
                    {hoy()}),
              1);
    // A bonus the same day, with its date typed again (a new time of day).
    typeCell(1, 0, dates::dayFirst(QDate::currentDate()));
    typeCell(1, 1, QStringLiteral("80"));
    typeCell(1, 3, QStringLiteral("100"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from pagos")), 2);
    EXPECT_EQ(w->Label1[12]->text(), QStringLiteral("600,00"));
    EXPECT_EQ(w->Label1[13]->text(), QStringLiteral("-100,00"));
    EXPECT_EQ(column(w->DBGrid5, 0), (QStringList{QStringLiteral("1"), QStringLiteral("80")}));
    EXPECT_EQ(column(w->DBGrid5, 1), (QStringList{QStringLiteral("500,00"), QStringLiteral("100,00")}));

    // A heading click sorts the sums by amount; the totals stay.
    QTest::mouseClick(w->DBGrid5->viewport(), Qt::LeftButton, {}, w->DBGrid5->headerRect(1).center());
    settle();
    EXPECT_EQ(column(w->DBGrid5, 0), (QStringList{QStringLiteral("80"), QStringLiteral("1")}));
    EXPECT_EQ(w->Label1[12]->text(), QStringLiteral("600,00"));

    // Back in the totals view the student's course total shows.
    totalsView();
    EXPECT_EQ(column(w->DBGrid3, 0), (QStringList{QStringLiteral("600,00"), QString()}));
    expectTidyLayout(w, "fasist_totales.png");
    detailView();
    expectTidyLayout(w, "fasist_pagos.png");
}

// A description as long as the field holds, as the staff write them, reads
// whole in the payments grid, beside the date, the code and the whole amount.
TEST_F(PagosTest, ADescriptionOfThirtyCharactersReadsWhole)
{
    open(1);
    loadMode();
    detailView();
    const QString descripcion = QStringLiteral("PENDIENTE SALDO CUOTA DE MARZO");
    ASSERT_EQ(descripcion.size(), 30);
    typeCell(0, 1, QStringLiteral("1"));
    typeCell(0, 2, descripcion);
    typeCell(0, 3, QStringLiteral("1500"));
    ASSERT_EQ(w->DBGrid4->text(0, 2), descripcion);
    const QRect celda = w->DBGrid4->cellRect(0, 2);
    EXPECT_GE(celda.width() - 4, w->DBGrid4->fontMetrics().horizontalAdvance(descripcion));
    EXPECT_LE(w->DBGrid4->cellRect(0, 3).right(), w->DBGrid4->viewport()->width());
    expectTidyLayout(w, "fasist_descripcion.png");
}

// A payment saved while another workstation holds the file past the wait:
// the user is told, the line stays as typed, and Enter again stores it.
TEST_F(PagosTest, APaymentTheFileIsTooBusyForStaysTypedAndIsStoredAgain)
{
    open(1);
    loadMode();
    detailView();
    typeCell(0, 1, QStringLiteral("1"));
    typeCell(0, 2, QStringLiteral("cuota de marzo"));
    {
        BusyFile busy(base1(), values.password);
        script().answer(ui::Answer::Ok);
        typeCell(0, 3, QStringLiteral("500"));
        EXPECT_EQ(messages(script()), QStringList{db::busyMessage()});
        EXPECT_EQ(count(QStringLiteral("select count(*) from pagos")), 0);
        EXPECT_TRUE(w->DBGrid4->isAddingNew());
        EXPECT_EQ(w->DBGrid4->text(0, 3), QStringLiteral("500,00"));
    }
    EXPECT_TRUE(ends.isEmpty());
    script().clearShown();
    EXPECT_TRUE(w->DBGrid4->commitLine());
    EXPECT_EQ(messages(script()), QStringList{});
    EXPECT_EQ(count(QStringLiteral("select count(*) from pagos where descrip = 'CUOTA DE MARZO' and importe = 500")),
              1);
}

// A new line whose date, course, student and user the grid cannot take (its
// table cannot be read while another workstation holds the file): the user
// is told once and the line goes, instead of one saved as nobody's.
TEST_F(PagosTest, ANewLineWhoseCellsCannotBeFilledIsToldAndDropped)
{
    open(1);
    loadMode();
    detailView();
    w->DBGrid4->setWriteTarget(QStringLiteral("pagos"));   // to be read again
    WaitLimitsFor limits({100, 100});
    auto other = db::Database::open(base1(), values.password);
    other->execute(QStringLiteral("BEGIN EXCLUSIVE"));
    script().answer(ui::Answer::Ok);
    w->DBGrid4->addNew();
    settle();
    EXPECT_EQ(messages(script()), QStringList{db::busyMessage()});
    EXPECT_FALSE(w->DBGrid4->isAddingNew());
    other->execute(QStringLiteral("ROLLBACK"));
    limits.restore();

    // Once the file is free the line starts with its cells filled.
    script().clearShown();
    ASSERT_TRUE(w->DBGrid4->addNew());
    EXPECT_TRUE(w->DBGrid4->isAddingNew());
    EXPECT_EQ(w->DBGrid4->cellValue(4).toInt(), 1001);
    EXPECT_EQ(w->DBGrid4->cellValue(5).toInt(), 1);
    EXPECT_EQ(messages(script()), QStringList{});
}

TEST_F(PagosTest, ALineWithoutCodeIsNotSavedAndSaysSo)
{
    open(1);
    loadMode();
    detailView();
    script().answer(ui::Answer::Ok);
    typeCell(0, 3, QStringLiteral("100"));
    EXPECT_EQ(messages(script()), QStringList{res(633)});
    EXPECT_EQ(count(QStringLiteral("select count(*) from pagos")), 0);
    EXPECT_TRUE(w->DBGrid4->isAddingNew());
    // Esc drops it.
    QTest::keyClick(w->DBGrid4, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(w->DBGrid4->isAddingNew());
}

TEST_F(PagosTest, ASecondLineOfTheDayWithItsDateUntouchedCollidesUntilTheDateIsTypedAgain)
{
    open(1);
    loadMode();
    detailView();
    typeCell(0, 1, QStringLiteral("1"));
    typeCell(0, 3, QStringLiteral("100"));
    ASSERT_EQ(count(QStringLiteral("select count(*) from pagos")), 1);
    script().clearShown();
    script().answer(ui::Answer::Ok);
    typeCell(1, 1, QStringLiteral("2"));
    typeCell(1, 3, QStringLiteral("100"));
    ASSERT_EQ(messages(script()).size(), 1);
    EXPECT_TRUE(messages(script())[0].startsWith(res(632) + QLatin1Char('('))) << messages(script())[0].toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from pagos")), 1);
    // The date typed again carries the time of day: the line saves.
    typeCell(1, 0, dates::dayFirst(QDate::currentDate()));
    EXPECT_TRUE(w->DBGrid4->commitLine());
    EXPECT_EQ(count(QStringLiteral("select count(*) from pagos")), 2);
}

struct Entry
{
    const char *name;
    int level;
    int col;
    const char *text;      // "@yesterday" types yesterday's date
    const char *message;   // "" none
    bool taken;            // the cell holds the typed value afterwards
};

class PagosEntryTest : public PagosTest, public ::testing::WithParamInterface<Entry> {};

TEST_P(PagosEntryTest, CellChecksByLevel)
{
    const Entry &e = GetParam();
    open(e.level);
    loadMode();
    detailView();
    QString text = QString::fromLatin1(e.text);
    if (text == QLatin1String("@yesterday"))
        text = dates::dayFirst(QDate::currentDate().addDays(-1));
    if (e.message[0])
        script().answer(ui::Answer::Ok);
    typeCell(0, e.col, text);
    EXPECT_EQ(messages(script()), e.message[0] ? QStringList{QString::fromUtf8(e.message)} : QStringList{});
    const QVariant cell = w->DBGrid4->value(0, e.col);
    if (e.col == 0)
        EXPECT_EQ(dates::toDateTime(cell).date() == QDate::currentDate().addDays(-1), e.taken);
    else
        EXPECT_EQ(!cell.isNull() && cell.toString() == text, e.taken) << cell.toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Payments, PagosEntryTest,
    ::testing::Values(Entry{"Level1Code49", 1, 1, "49", "Código invalido", false},
                      Entry{"Level1CodeText", 1, 1, "abc", "Código invalido", false},
                      Entry{"Level1Code51", 1, 1, "51", "", true},
                      Entry{"Level1NegativeTakenButTheLineLacksItsCode", 1, 3, "-50", "Debe ingresar el código de operación", true},
                      Entry{"Level1AmountText", 1, 3, "x1", "Error al introducir el importe", false},
                      Entry{"Level1Yesterday", 1, 0, "@yesterday", "", true},
                      Entry{"Level1NoDate", 1, 0, "31/02/24", "Error al introducir la fecha", false},
                      Entry{"Level3Code300", 3, 1, "300", "Código invalido", false},
                      Entry{"Level3Code99", 3, 1, "99", "", true},
                      Entry{"Level3Negative", 3, 3, "-50", "", false},
                      Entry{"Level3Yesterday", 3, 0, "@yesterday", "Error en la fecha ingresada", false}),
    ParamName{});

TEST_F(PagosTest, OnlyLevelOneDeletesAndTheSumsFollowAtOnce)
{
    pay(hoy(), 1001, 1, 1, 500);
    pay(dates::canonical(QDate::currentDate(), QTime(9, 0)), 1001, 1, 80, 100);
    for (int level : {3, 1}) {
        SCOPED_TRACE(level);
        open(level);
        loadMode();
        detailView();
        ASSERT_EQ(w->DBGrid4->recordCount(), 2);
        script().clearShown();
        w->DBGrid4->setCurrentRow(1);
        if (level == 3)
            script().answer(ui::Answer::Ok);
        const bool deleted = w->DBGrid4->deleteLine();
        settle();
        if (level == 3) {
            EXPECT_FALSE(deleted);
            EXPECT_EQ(messages(script()), QStringList{QStringLiteral("El movimiento no se puede eliminar")});
            EXPECT_EQ(count(QStringLiteral("select count(*) from pagos")), 2);
            w->unload();
            settle();
        } else {
            EXPECT_TRUE(deleted);
            EXPECT_EQ(count(QStringLiteral("select count(*) from pagos")), 1);
            EXPECT_EQ(w->Label1[12]->text(), QStringLiteral("500,00"));
            EXPECT_EQ(w->Label1[13]->text(), QStringLiteral("0,00"));
            EXPECT_EQ(w->DBGrid5->recordCount(), 1);
        }
    }
}

TEST_F(PagosTest, ALevelThreeChangeThatBypassesTheCellChecksIsRefusedAtSave)
{
    pay(dates::canonical(QDate::currentDate().addDays(-1)), 1001, 1, 1, 500);
    open(3);
    loadMode();
    detailView();
    ASSERT_EQ(w->DBGrid4->recordCount(), 1);
    ASSERT_TRUE(w->DBGrid4->setCellValue(3, 5.0));
    script().answer(ui::Answer::Ok);
    EXPECT_FALSE(w->DBGrid4->commitLine());
    EXPECT_EQ(messages(script()), QStringList{QStringLiteral("Error en la fecha ingresada")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from pagos where importe = 500")), 1);
}

TEST_F(PagosTest, CollectionsAndTotalsBesideTheRoll)
{
    pay(QStringLiteral("2024-03-04 10:00:00"), 1001, 1, 1, 100);
    pay(QStringLiteral("2024-03-10 10:00:00"), 1001, 1, 2, 50);
    pay(QStringLiteral("2024-02-01 10:00:00"), 1001, 1, 92, 30);
    pay(QStringLiteral("2024-02-15 10:00:00"), 1001, 2, 1, 70);
    pay(QStringLiteral("2024-03-04 11:00:00"), 1001, 9, 1, 200);
    open(1);
    ASSERT_EQ(w->cantidadAlumnos(), 2);
    EXPECT_EQ(w->Label1[3]->text(), QStringLiteral("300,00"));
    EXPECT_EQ(w->Label1[5]->text(), QStringLiteral("350,00"));
    EXPECT_EQ(w->Label1[4]->text(), QStringLiteral("450,00"));
    EXPECT_EQ(column(w->DBGrid1, 0), (QStringList{QStringLiteral("150,00"), QString()}));
    EXPECT_EQ(column(w->DBGrid3, 0), (QStringList{QStringLiteral("180,00"), QStringLiteral("70,00")}));
    EXPECT_TRUE(w->DBGrid1->isVisible());
    EXPECT_FALSE(w->DBGrid4->isVisible());
}

// The day's, month's and course's collections follow every payment line
// saved or deleted, for every student of the course, and the complete
// attendance list prints them as the boxes show them.
TEST_F(PagosTest, TheCollectionBoxesFollowEverySavedAndDeletedLine)
{
    pay(QStringLiteral("2024-03-04 09:00:00"), 1001, 2, 1, 200);   // another student, the class day
    open(1);
    loadMode();
    detailView();
    // Day, month and course.
    const auto boxes = [this] {
        return QStringList{w->Label1[3]->text(), w->Label1[5]->text(), w->Label1[4]->text()}
            .join(QLatin1Char(' '))
            .toStdString();
    };
    ASSERT_EQ(boxes(), "200,00 200,00 200,00");

    // Lines of the class day, of another day of its month, and of today.
    const struct
    {
        const char *date;   // typed; nullptr: the line's own (the operation day)
        const char *code;
        const char *amount;
        const char *boxes;  // day, month, course
    } lines[] = {
        {"04/03/2024", "1", "1500", "1700,00 1700,00 1700,00"},
        {"05/03/2024", "2", "100", "1700,00 1800,00 1800,00"},
        {nullptr, "3", "50", "1700,00 1800,00 1850,00"},
    };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        if (lines[row].date)
            typeCell(row, 0, QString::fromLatin1(lines[row].date));
        typeCell(row, 1, QString::fromLatin1(lines[row].code));
        typeCell(row, 3, QString::fromLatin1(lines[row].amount));
        ASSERT_EQ(count(QStringLiteral("select count(*) from pagos where alu = 1")), row + 1);
        EXPECT_EQ(boxes(), lines[row].boxes);
    }
    EXPECT_TRUE(script().shown().isEmpty());

    // The line of the class day deleted.
    w->DBGrid4->setCurrentRow(0);
    ASSERT_EQ(w->DBGrid4->value(0, 3).toDouble(), 1500.0);
    ASSERT_TRUE(w->DBGrid4->deleteLine());
    settle();
    EXPECT_EQ(boxes(), "200,00 300,00 350,00");

    const QStringList texts = printTheCompleteList();
    EXPECT_TRUE(texts.contains(res(340) + QStringLiteral(": 300,00"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(res(339) + QStringLiteral(": 350,00"))) << texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(PagosTest, TheCompleteListPrintsEachStudentsMonthAndCourseAmounts)
{
    pay(QStringLiteral("2024-03-04 10:00:00"), 1001, 1, 1, 100);
    pay(QStringLiteral("2024-02-15 10:00:00"), 1001, 2, 1, 70);
    open(1);
    // The detail view, where the totals grids are hidden: the amounts still
    // belong to this roll.
    detailView();
    const QStringList texts = printTheCompleteList();
    EXPECT_TRUE(texts.contains(QStringLiteral("GARCIA"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("100,00"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("70,00"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(res(340) + QStringLiteral(": 100,00")))
        << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(res(339) + QStringLiteral(": 170,00")))
        << texts.join(QLatin1Char('|')).toStdString();
}

} // namespace
