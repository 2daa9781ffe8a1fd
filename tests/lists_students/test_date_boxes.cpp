// The student list's date boxes take a date as the program's other date
// boxes do: a click into an empty box, wherever it falls, then the digits
// fill it from its start. A birthday box left changed rebuilds the list,
// whichever way it is left and whatever the next box holds; a birthday is a
// day and a month.
#include "lists_test.h"

#include "lists/flistalum.h"
#include "support/param_name.h"

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <functional>
#include <ostream>
#include <gtest/gtest.h>
#include <string>
#include <utility>

using namespace lists_test;

TEST_F(ListsTest, AClickIntoAnEmptyDateBoxTypesTheDateFromItsStart)
{
    flistalum *w = showLoggedIn<flistalum>(QStringLiteral("ADMIN"), 1);
    const struct { int box; double at; QString digits; QString shown; } cases[] = {
        {1, 0.5, QStringLiteral("1412"), QStringLiteral("14/12")},       // a birthday, day and month
        {2, 0.5, QStringLiteral("141226"), QStringLiteral("14/12/26")},
        {3, 0.9, QStringLiteral("150301"), QStringLiteral("15/03/01")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        QLineEdit *box = w->MaskEdBox1[c.box];
        box->clear();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(int(box->width() * c.at), box->height() / 2));
        settle();
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClicks(box, c.digits);
        EXPECT_EQ(box->displayText(), c.shown);
    }
}

namespace {

// What the box the user goes to holds.
enum class VecinaCumple { Igual, Otra, Vacia };

struct SalidaCumple
{
    const char *name;
    int caja;   // the birthday box typed into: 1 from, 0 to
    VecinaCumple vecina;
    // Leaves box `caja` for the other birthday box, as the user does.
    std::function<void(flistalum &w, int caja)> sale;
    QList<int> alumnos;   // the students listed afterwards

    friend void PrintTo(const SalidaCumple &c, std::ostream *os) { *os << c.name; }
};

void saleConTab(flistalum &w, int caja)
{
    QTest::keyClick(w.MaskEdBox1[caja], caja == 1 ? Qt::Key_Tab : Qt::Key_Backtab);
}

void saleConEnter(flistalum &w, int caja)
{
    QTest::keyClick(w.MaskEdBox1[caja], Qt::Key_Return);
}

void saleConClic(flistalum &w, int caja)
{
    QTest::mouseClick(w.MaskEdBox1[1 - caja], Qt::LeftButton);
}

class BirthdayBoxWaysTest : public ListsTest, public ::testing::WithParamInterface<SalidaCumple>
{
protected:
    void type(flistalum *w, int box, const QString &digits)
    {
        w->MaskEdBox1[box]->setCursorPosition(0);
        QTest::keyClicks(w->MaskEdBox1[box], digits);
    }
};

QList<int> ordenados(QList<int> codigos)
{
    std::sort(codigos.begin(), codigos.end());
    return codigos;
}

} // namespace

// The students are born on 15/08, 20/12 and 10/01 (one has no birth date).
// 15/08 is typed into the box; the other box holds 15/08 too, 20/12 (after
// the "from" box) or 10/01 (before the "to" box), or nothing.
TEST_P(BirthdayBoxWaysTest, AChangedBirthdayRebuildsTheListWhateverTheNextBoxHolds)
{
    const SalidaCumple &c = GetParam();
    flistalum *w = showLoggedIn<flistalum>(QStringLiteral("ADMIN"), 1);
    const int otra = 1 - c.caja;
    if (c.vecina != VecinaCumple::Vacia) {
        w->MaskEdBox1[otra]->setFocus();
        settle();
        type(w, otra, c.vecina == VecinaCumple::Igual ? QStringLiteral("1508")
                      : c.caja == 1                   ? QStringLiteral("2012")
                                                      : QStringLiteral("1001"));
        QTest::keyClick(w->MaskEdBox1[otra], Qt::Key_Tab);
        settle();
    }
    w->MaskEdBox1[c.caja]->setFocus();
    settle();
    ASSERT_NE(ordenados(listed(*w->DBGrid1)), c.alumnos);

    type(w, c.caja, QStringLiteral("1508"));
    c.sale(*w, c.caja);
    settle();

    EXPECT_EQ(QApplication::focusWidget(), w->MaskEdBox1[otra]);
    EXPECT_EQ(w->MaskEdBox1[c.caja]->displayText(), QStringLiteral("15/08"));
    EXPECT_EQ(ordenados(listed(*w->DBGrid1)), c.alumnos);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, BirthdayBoxWaysTest,
    ::testing::Values(
        SalidaCumple{"FromTabToTheSameDay", 1, VecinaCumple::Igual, saleConTab, {10}},
        SalidaCumple{"FromTabToAnotherDay", 1, VecinaCumple::Otra, saleConTab, {10, 20}},
        SalidaCumple{"FromTabToNoDay", 1, VecinaCumple::Vacia, saleConTab, {10, 20}},
        SalidaCumple{"FromEnterToTheSameDay", 1, VecinaCumple::Igual, saleConEnter, {10}},
        SalidaCumple{"FromEnterToAnotherDay", 1, VecinaCumple::Otra, saleConEnter, {10, 20}},
        SalidaCumple{"FromEnterToNoDay", 1, VecinaCumple::Vacia, saleConEnter, {10, 20}},
        SalidaCumple{"FromClickToTheSameDay", 1, VecinaCumple::Igual, saleConClic, {10}},
        SalidaCumple{"FromClickToAnotherDay", 1, VecinaCumple::Otra, saleConClic, {10, 20}},
        SalidaCumple{"FromClickToNoDay", 1, VecinaCumple::Vacia, saleConClic, {10, 20}},
        SalidaCumple{"ToShiftTabToTheSameDay", 0, VecinaCumple::Igual, saleConTab, {10}},
        SalidaCumple{"ToShiftTabToAnotherDay", 0, VecinaCumple::Otra, saleConTab, {10, 30}},
        SalidaCumple{"ToShiftTabToNoDay", 0, VecinaCumple::Vacia, saleConTab, {10, 30}},
        SalidaCumple{"ToClickToTheSameDay", 0, VecinaCumple::Igual, saleConClic, {10}},
        SalidaCumple{"ToClickToAnotherDay", 0, VecinaCumple::Otra, saleConClic, {10, 30}},
        SalidaCumple{"ToClickToNoDay", 0, VecinaCumple::Vacia, saleConClic, {10, 30}}),
    ParamName());

// A birthday is a day and a month: 29 February is one whatever the year,
// and a range from 28 February to 1 March takes it in.
TEST_F(ListsTest, TheTwentyNinthOfFebruaryIsABirthdayEveryYear)
{
    db::Database &base = *Module1::baseDatos;
    const struct { int codigo; QDate nacimiento; } nacidos[] = {
        {50, QDate(1990, 2, 28)}, {60, QDate(1992, 2, 29)}, {70, QDate(1990, 3, 1)}};
    for (const auto &n : nacidos)
        base.execute(QStringLiteral("insert into maealu (codalu, apellido, nombres, fechanacimiento, estado) "
                                    "values (?, 'FEBRERO', 'N', ?, 'A')"),
                     {n.codigo, n.nacimiento});
    flistalum *w = showLoggedIn<flistalum>(QStringLiteral("ADMIN"), 1);
    const struct { const char *desde; const char *hasta; QList<int> alumnos; } rangos[] = {
        {"2802", "2802", {50}},     {"2902", "2902", {60}},         {"0103", "0103", {70}},
        {"2802", "0103", {50, 60, 70}}, {"2902", "0103", {60, 70}}, {"2802", "2902", {50, 60}},
    };
    for (const auto &r : rangos) {
        SCOPED_TRACE(std::string(r.desde) + "-" + r.hasta);
        for (const auto &[caja, digitos] : {std::pair{1, r.desde}, std::pair{0, r.hasta}}) {
            w->MaskEdBox1[caja]->setFocus();
            settle();
            w->MaskEdBox1[caja]->setCursorPosition(0);
            QTest::keyClicks(w->MaskEdBox1[caja], QString::fromLatin1(digitos));
            QTest::keyClick(w->MaskEdBox1[caja], Qt::Key_Tab);
            settle();
        }
        EXPECT_EQ(w->MaskEdBox1[1]->displayText().remove(QLatin1Char('/')), QString::fromLatin1(r.desde));
        EXPECT_EQ(w->MaskEdBox1[0]->displayText().remove(QLatin1Char('/')), QString::fromLatin1(r.hasta));
        EXPECT_EQ(ordenados(listed(*w->DBGrid1)), r.alumnos);
    }
}
