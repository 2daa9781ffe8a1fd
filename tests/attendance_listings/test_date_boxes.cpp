// A date box of the listings window left with a changed date rebuilds the
// listing, whichever way the user leaves it and whatever the box he goes to
// holds: the same date, another one or none.
#include "listings_test.h"
#include "platform/dates.h"
#include "support/param_name.h"

#include <QApplication>

#include <functional>
#include <ostream>

using namespace listings_test;

namespace {

// What the box the user goes to holds.
enum class Vecina { Igual, Otra, Vacia };

struct SalidaFecha
{
    const char *name;
    int caja;                 // the box typed into: 0 "Desde", 1 "Hasta"
    Vecina vecina;
    // Leaves box `caja` for the other one, as the user does.
    std::function<void(fpag &w, int caja)> sale;
    int filas;                // the payments listed afterwards

    friend void PrintTo(const SalidaFecha &c, std::ostream *os) { *os << c.name; }
};

void conTab(fpag &w, int caja)
{
    QTest::keyClick(w.MaskEdBox1[caja], caja == 0 ? Qt::Key_Tab : Qt::Key_Backtab);
}

void conEnter(fpag &w, int caja)
{
    QTest::keyClick(w.MaskEdBox1[caja], Qt::Key_Return);
}

void conClic(fpag &w, int caja)
{
    QTest::mouseClick(w.MaskEdBox1[1 - caja], Qt::LeftButton);
}

class FpagDateBoxesTest : public ListingsTest, public ::testing::WithParamInterface<SalidaFecha>
{
};

// The payments of this year fall on 10, 11, 12, 13, 14 (two), 15 February,
// one on 31 December of last year. The box typed into starts on 1 January
// ("Desde") or empty ("Hasta") and 14 February is typed into it; the other
// box holds 14 February too, 15 ("Hasta") or 13 ("Desde") February, or
// nothing.
TEST_P(FpagDateBoxesTest, AChangedDateRebuildsTheListingWhateverTheNextBoxHolds)
{
    const SalidaFecha &c = GetParam();
    const int y = year();
    fpag *w = showLoggedIn<fpag>(QStringLiteral("ADMIN"), 1);
    settle();
    w->Combo1[4]->setListIndex(0);   // every user's payments
    w->Combo1[1]->setListIndex(0);   // one row a payment
    settle();

    ui::DateBox *caja = w->MaskEdBox1[c.caja];
    ui::DateBox *vecina = w->MaskEdBox1[1 - c.caja];
    const QDate tecleada(y, 2, 14);
    switch (c.vecina) {
    case Vecina::Igual: vecina->setDate(tecleada); break;
    case Vecina::Otra: vecina->setDate(QDate(y, 2, c.caja == 0 ? 15 : 13)); break;
    case Vecina::Vacia: vecina->clearDate(); break;
    }
    if (c.caja == 0)
        caja->setDate(QDate(y, 1, 1));
    else
        caja->clearDate();
    w->armaConsultaListado();
    caja->setFocus();
    settle();
    const int antes = w->DBGrid1->recordCount();
    ASSERT_NE(antes, c.filas);

    caja->setCursorPosition(0);
    QTest::keyClicks(caja, dates::dayFirst(tecleada).remove(QLatin1Char('/')));
    ASSERT_EQ(caja->date(), tecleada);
    c.sale(*w, c.caja);
    settle();

    EXPECT_EQ(QApplication::focusWidget(), vecina);
    EXPECT_EQ(w->DBGrid1->recordCount(), c.filas);
    EXPECT_TRUE(script().shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FpagDateBoxesTest,
    ::testing::Values(
        SalidaFecha{"DesdeTabToTheSameDate", 0, Vecina::Igual, conTab, 2},
        SalidaFecha{"DesdeTabToAnotherDate", 0, Vecina::Otra, conTab, 3},
        SalidaFecha{"DesdeTabToNoDate", 0, Vecina::Vacia, conTab, 3},
        SalidaFecha{"DesdeEnterToTheSameDate", 0, Vecina::Igual, conEnter, 2},
        SalidaFecha{"DesdeEnterToAnotherDate", 0, Vecina::Otra, conEnter, 3},
        SalidaFecha{"DesdeEnterToNoDate", 0, Vecina::Vacia, conEnter, 3},
        SalidaFecha{"DesdeClickToTheSameDate", 0, Vecina::Igual, conClic, 2},
        SalidaFecha{"DesdeClickToAnotherDate", 0, Vecina::Otra, conClic, 3},
        SalidaFecha{"DesdeClickToNoDate", 0, Vecina::Vacia, conClic, 3},
        SalidaFecha{"HastaShiftTabToTheSameDate", 1, Vecina::Igual, conTab, 2},
        SalidaFecha{"HastaShiftTabToAnotherDate", 1, Vecina::Otra, conTab, 3},
        SalidaFecha{"HastaShiftTabToNoDate", 1, Vecina::Vacia, conTab, 7},
        SalidaFecha{"HastaClickToTheSameDate", 1, Vecina::Igual, conClic, 2},
        SalidaFecha{"HastaClickToAnotherDate", 1, Vecina::Otra, conClic, 3},
        SalidaFecha{"HastaClickToNoDate", 1, Vecina::Vacia, conClic, 7}),
    ParamName());

} // namespace
