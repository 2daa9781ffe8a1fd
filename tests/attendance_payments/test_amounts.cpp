// The class-day window's amounts (the day's, month's and course's
// collections, the totals beside the roll, the student's totals and sums by
// code) with the separators of the program's locale, and shown whole.
#include "pagos_test.h"

#include "support/layout_check.h"
#include "support/locale_guard.h"

#include <QFontMetrics>

using namespace pagos_test;

namespace {

class PagosAmountsTest : public PagosTest, public ::testing::WithParamInterface<bool>
{
protected:
    bool comma() const { return GetParam(); }
    // 1234.5 as this locale shows it: "1234,50" or "1234.50".
    QString amount(const char *pointForm) const
    {
        QString t = QString::fromLatin1(pointForm);
        return comma() ? t.replace(QLatin1Char('.'), QLatin1Char(',')) : t;
    }
};

TEST_P(PagosAmountsTest, CollectionsTotalsAndSumsTakeTheProgramsLocale)
{
    const LocaleGuard locale(comma() ? commaLocale() : pointLocale());
    pay(QStringLiteral("2024-03-04 10:00:00"), 1001, 1, 1, 1234.5);
    pay(QStringLiteral("2024-03-04 10:05:00"), 1001, 1, 80, 100);
    pay(QStringLiteral("2024-02-15 10:00:00"), 1001, 2, 1, 12345678.9);
    open(1);
    ASSERT_EQ(w->cantidadAlumnos(), 2);
    EXPECT_EQ(w->Label1[3]->text(), amount("1334.50"));         // the day
    EXPECT_EQ(w->Label1[5]->text(), amount("1334.50"));         // the month
    EXPECT_EQ(w->Label1[4]->text(), amount("12347013.40"));     // the course
    EXPECT_EQ(column(w->DBGrid1, 0), (QStringList{amount("1334.50"), QString()}));
    EXPECT_EQ(column(w->DBGrid3, 0), (QStringList{amount("1334.50"), amount("12345678.90")}));
    expectTidyLayout(w, comma() ? QStringLiteral("fasist_importes_coma.png")
                                : QStringLiteral("fasist_importes_punto.png"));
    // The course totals' column is as wide as its widest amount.
    const QFontMetrics metrics(w->DBGrid3->font());
    EXPECT_GE(w->DBGrid3->headerRect(0).width(), metrics.horizontalAdvance(amount("12345678.90")) + 7);

    loadMode();
    detailView();
    EXPECT_EQ(w->Label1[12]->text(), amount("1334.50"));
    EXPECT_EQ(w->Label1[13]->text(), amount("-100.00"));
    EXPECT_EQ(column(w->DBGrid5, 1), (QStringList{amount("1234.50"), amount("100.00")}));
    EXPECT_EQ(column(w->DBGrid4, 3), (QStringList{amount("1234.50"), amount("100.00")}));
    expectTidyLayout(w, comma() ? QStringLiteral("fasist_pagos_coma.png") : QStringLiteral("fasist_pagos_punto.png"));
}

// An amount is typed as the locale writes it, thousands included: "1.500"
// and "1.500,00" in Spain are the 1500 stored, as "1,500" and "1,500.00" are
// in Mexico; a text that is no number there is refused with 615.
TEST_P(PagosAmountsTest, TypedAmountsAreReadAsTheLocaleWritesThem)
{
    const LocaleGuard locale(comma() ? commaLocale() : pointLocale());
    open(1);
    loadMode();
    detailView();
    ASSERT_EQ(w->DBGrid2->recordCount(), 2);
    const QStringList typed = comma() ? QStringList{QStringLiteral("1.500"), QStringLiteral("1.500,00")}
                                      : QStringList{QStringLiteral("1,500"), QStringLiteral("1,500.00")};
    for (int student = 0; student < 2; ++student) {
        SCOPED_TRACE(typed[student].toStdString());
        QTest::mouseClick(w->DBGrid2->viewport(), Qt::LeftButton, {}, w->DBGrid2->cellRect(student, 1).center());
        settle();
        typeCell(0, 1, QStringLiteral("1"));
        typeCell(0, 3, typed[student]);
        EXPECT_EQ(w->DBGrid4->text(0, 3), amount("1500.00"));
        const int alu = w->DBGrid2->value(student, 0).toInt();
        EXPECT_EQ(count(QStringLiteral("select count(*) from pagos where alu = ? and importe = 1500"), {alu}), 1);
    }
    EXPECT_EQ(script().messageTexts(), QStringList{});

    // Not a number in this locale: the cell keeps its old value.
    QTest::mouseClick(w->DBGrid2->viewport(), Qt::LeftButton, {}, w->DBGrid2->cellRect(0, 1).center());
    settle();
    // Nor is an amount wider than an amount keeps (24 nines typed or pasted).
    for (const char *text : {"1.2.3", "1e3", comma() ? "1,500.00" : "1.500,00", "999999999999999999999999",
                             "10000000000000"}) {
        SCOPED_TRACE(text);
        script().answer(ui::Answer::Ok);
        typeCell(0, 3, QString::fromLatin1(text));
        EXPECT_EQ(script().messageTexts().value(0), res(615));
        script().clearShown();
        EXPECT_EQ(w->DBGrid4->text(0, 3), amount("1500.00"));
        w->DBGrid4->cancelLine();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from pagos where importe = 1500")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from pagos")), 2);
}

INSTANTIATE_TEST_SUITE_P(Locales, PagosAmountsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("comma") : std::string("point");
                         });

} // namespace
