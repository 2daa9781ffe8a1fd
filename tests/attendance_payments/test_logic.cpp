// The payment rules without the window: the accepted codes, amounts, the
// level rules on a whole line, the student's totals, and the collection
// amounts and per-student totals read from the movements.
#include "attendance/fasist_pagos.h"
#include "pagos_test.h"

#include "platform/dates.h"
#include "support/locale_guard.h"
#include "support/param_name.h"

using namespace pagos_test;

namespace {

// The texts sit on both sides of the accepted ranges, such as 48 against 49, 51 against 52 and 99
// against 100. Blanks around a number are tolerated, while a blank or empty text is refused.
TEST(PaymentCodes, OnlyTheListedCodesAreAccepted)
{
    for (const char *t : {"1", "48", "50", "51", "71", "73", "80", "82", "91", "99", " 12 ", "1.2"})
        EXPECT_TRUE(fasist_pagos::leeCodigo(QString::fromLatin1(t))) << t;
    for (const char *t : {"0", "49", "52", "70", "74", "79", "83", "90", "100", "255", "300", "-1", "abc", "", " "})
        EXPECT_FALSE(fasist_pagos::leeCodigo(QString::fromLatin1(t))) << t;
    // A fraction is rounded, not cut: 1.6 gives code 2. That is also why "1.2" passes above, as
    // code 1.
    int codigo = 0;
    EXPECT_TRUE(fasist_pagos::leeCodigo(QStringLiteral("1.6"), &codigo));
    EXPECT_EQ(codigo, 2);
}

// A negative amount reads as a valid number here; whether a user may enter it is left to the level
// rules. The result pointer is optional, and the last two calls leave it out.
TEST(PaymentAmounts, NumbersWithPointOrComma)
{
    double v = 0;
    EXPECT_TRUE(fasist_pagos::leeImporte(QStringLiteral("12,50"), &v));
    EXPECT_DOUBLE_EQ(v, 12.5);
    EXPECT_TRUE(fasist_pagos::leeImporte(QStringLiteral("-50"), &v));
    EXPECT_DOUBLE_EQ(v, -50);
    EXPECT_FALSE(fasist_pagos::leeImporte(QStringLiteral("abc")));
    EXPECT_FALSE(fasist_pagos::leeImporte(QString()));
}

// An amount keeps its cents in fifteen digits: up to 9999999999999,99 either
// side of zero; a wider one is no amount.
TEST(PaymentAmounts, UpToThirteenWholeDigits)
{
    // The locale is pinned because the separators depend on it. The point groups thousands here,
    // yet "0.500" is still read as one half, since the zero before it leaves no thousands to
    // group.
    const LocaleGuard locale(commaLocale());
    const struct
    {
        const char *text;
        // Empty for a text that must be refused. 10000000000000 already has fourteen whole digits,
        // so with its cents it would need sixteen.
        std::optional<double> amount;
    } cases[] = {
        {"9999999999999,99", 9999999999999.99},
        {"-9999999999999,99", -9999999999999.99},
        {"10000000000000", std::nullopt},
        {"-10000000000000", std::nullopt},
        {"999999999999999", std::nullopt},
        {"999999999999999999999999", std::nullopt},
        {"0.500", 0.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        double v = 0;
        EXPECT_EQ(fasist_pagos::leeImporte(QString::fromLatin1(c.text), &v), c.amount.has_value());
        // The value is compared only for accepted texts; nothing is required of v after a refusal.
        if (c.amount) {
            EXPECT_DOUBLE_EQ(v, *c.amount);
        }
    }
}

// One row of the level table. A saved line starts as code 1 with amount 100, so an importe of 100
// means unchanged and 300 means edited.
struct LevelCase
{
    const char *name;
    int nivel;
    // Ignored when saved is true, because a saved line keeps its own date.
    int diasAtras;        // of the new line's date
    double importe;
    bool saved;           // the line was saved before
    const char *expected; // the refusal, "" when allowed
};

class LevelRules : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelRules, OnTheWholeLine)
{
    const LevelCase &c = GetParam();
    // The rule receives today as an argument, so a fixed date keeps the cases independent of the
    // real clock.
    const QDate hoy(2026, 3, 5);
    const fasist_pagos::Linea original{dates::localDateTime(hoy), 1, 100.0, QString()};
    // A saved line keeps its date; a new one has the time it was typed.
    const fasist_pagos::Linea nueva{c.saved ? original.fechahora
                                            : QVariant(dates::localDateTime(hoy.addDays(-c.diasAtras), QTime(10, 0))),
                                    1, c.importe, QString()};
    // A null original tells the rule that the line is new. Level3Yesterday passes null with a line
    // of 2026-03-04 10:00 and gets the date refusal; Level2ChangesASavedAmount passes the saved
    // 100 beside 300 and is refused as a modification.
    EXPECT_EQ(fasist_pagos::reglaNivelAlGuardar(c.nivel, hoy, c.saved ? &original : nullptr, nueva),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Payments, LevelRules,
    ::testing::Values(LevelCase{"Level1AnotherDayNegative", 1, 3, -50, false, ""},
                      LevelCase{"Level1ChangesASavedLine", 1, 0, 300, true, ""},
                      LevelCase{"Level3Today", 3, 0, 100, false, ""},
                      LevelCase{"Level3Yesterday", 3, 1, 100, false, "Error en la fecha ingresada"},
                      LevelCase{"Level3Negative", 3, 0, -50, false, "El movimiento no se puede modificar"},
                      LevelCase{"Level2ChangesASavedAmount", 2, 0, 300, true,
                                "El movimiento no se puede modificar"},
                      LevelCase{"Level2SavesItUnchanged", 2, 0, 100, true, ""}),
    ParamName());

// The rule takes the level alone, so the refusal cannot depend on the date or amount of the
// movement.
TEST(LevelRulesOnDelete, OnlyLevelOneDeletes)
{
    EXPECT_EQ(fasist_pagos::reglaNivelAlEliminar(1), QString());
    EXPECT_EQ(fasist_pagos::reglaNivelAlEliminar(2), QStringLiteral("El movimiento no se puede eliminar"));
    EXPECT_EQ(fasist_pagos::reglaNivelAlEliminar(3), QStringLiteral("El movimiento no se puede eliminar"));
}

// The total is 500 + 100 + 20 = 620, and the bonus figure is codes 80 and 82 alone, 100 + 20 =
// 120. Without movements both are zero, unlike the per-student database totals, which are null.
TEST(StudentTotals, BonusesCountInTheTotalAndApart)
{
    const auto t = fasist_pagos::totalesAlumno({{1, 500}, {80, 100}, {82, 20}});
    EXPECT_DOUBLE_EQ(t.total, 620);
    EXPECT_DOUBLE_EQ(t.bonificacion, 120);
    const auto vacio = fasist_pagos::totalesAlumno({});
    EXPECT_DOUBLE_EQ(vacio.total, 0);
    EXPECT_DOUBLE_EQ(vacio.bonificacion, 0);
}

// Works on the database alone: its tests do not call open(), so w stays null and the window
// helpers are not available to them.
class CollectionsTest : public PagosTest
{
protected:
    void SetUp() override
    {
        // Must come first, as pay() needs the connection in Module1::baseDatos.
        PagosTest::SetUp();
        pay(QStringLiteral("2024-03-04 10:00:00"), 1001, 1, 1, 100);
        pay(QStringLiteral("2024-03-10 10:00:00"), 1001, 1, 2, 50);
        pay(QStringLiteral("2024-02-01 10:00:00"), 1001, 1, 92, 30);
        pay(QStringLiteral("2024-02-15 10:00:00"), 1001, 2, 1, 70);
        // A student no longer on the roll, and another course.
        pay(QStringLiteral("2024-03-04 11:00:00"), 1001, 9, 1, 200);
        // Student 1 also exists in course 1001, so a sum that filtered by student and forgot the
        // course would be off by 999.
        pay(QStringLiteral("2024-03-04 10:00:00"), 1002, 1, 1, 999);
    }

    // The per-student totals of `connection`, one per work-table row.
    static QString totals(db::Database &connection, const QString &sql)
    {
        // group_concat skips nulls, so ifnull puts a dash in place of a missing total. Without it
        // a student with no payments would vanish from the list and the positions would no longer
        // match the roll.
        return connection
            .scalar(QStringLiteral("select group_concat(ifnull(sump, '-'), ',') from (") + sql
                    + QStringLiteral(")"))
            .toString();
    }
};

// The day is 100 + 200 = 300, student 9 included. The month adds the 50 of 10 March, later than
// the date asked for, giving 350, so the whole calendar month counts. The course adds February's
// 30 and 70, giving 450.
TEST_F(CollectionsTest, DayMonthAndCourseCoverEveryStudentOfTheCourse)
{
    const auto r = fasist_pagos::recaudacion(*Module1::baseDatos, 1001, QDate(2024, 3, 4));
    EXPECT_EQ(fasist_pagos::textoImporte(r.dia), QStringLiteral("300,00"));
    EXPECT_EQ(fasist_pagos::textoImporte(r.mes), QStringLiteral("350,00"));
    EXPECT_EQ(fasist_pagos::textoImporte(r.curso), QStringLiteral("450,00"));
    // A course without movements shows blank amounts, not "0,00".
    const auto nada = fasist_pagos::recaudacion(*Module1::baseDatos, 1003, QDate(2024, 3, 4));
    EXPECT_EQ(fasist_pagos::textoImporte(nada.dia), QString());
    EXPECT_EQ(fasist_pagos::textoImporte(nada.mes), QString());
    EXPECT_EQ(fasist_pagos::textoImporte(nada.curso), QString());
}

TEST_F(CollectionsTest, PerStudentTotalsFollowTheRollOrderOneRowPerLine)
{
    // The roll is deliberately out of numeric order, so the results show that rows follow the list
    // given. Student 9 has movements but is not in the list, and gets no row.
    db::Database &base = *Module1::baseDatos;
    // A student without movements, one who paid in an earlier month only.
    fasist_pagos::llenaTablaLocal(base, {2, 7, 1}, 1001, QDate(2024, 3, 4));
    // Student 2 paid only in February and 7 never did, so both show a dash; student 1 has 100 +
    // 50. Over the whole course, student 2 has 70 and student 1 reaches 180 with February's 30.
    EXPECT_EQ(totals(base, fasist_pagos::consultaTotalesMes()), QStringLiteral("-,-,150.0"));
    EXPECT_EQ(totals(base, fasist_pagos::consultaTotalesCurso()), QStringLiteral("70.0,-,180.0"));
    EXPECT_EQ(fasist_pagos::importeMes(base, 1001, 1, QDate(2024, 3, 4)), QVariant(150.0));
    EXPECT_TRUE(fasist_pagos::importeMes(base, 1001, 2, QDate(2024, 3, 4)).isNull());
    EXPECT_EQ(fasist_pagos::importeCurso(base, 1001, 2), QVariant(70.0));
    EXPECT_TRUE(fasist_pagos::importeCurso(base, 1001, 7).isNull());
    // An empty roll leaves no row.
    fasist_pagos::llenaTablaLocal(base, {}, 1001, QDate(2024, 3, 4));
    // The three rows of the earlier fill are gone too: each fill replaces the previous roll.
    EXPECT_EQ(base.scalar(QStringLiteral("select count(*) from temp.Tabla1Local")).toInt(), 0);
}

TEST_F(CollectionsTest, TwoWorkstationsShowingDifferentRollsKeepTheirOwnTotals)
{
    db::Database &primera = *Module1::baseDatos;
    // A second connection to the same database stands for the other workstation. SQLite keeps temp
    // tables per connection, so each one has its own Tabla1Local.
    auto segunda = db::Database::open(base1(), kKey);
    fasist_pagos::llenaTablaLocal(primera, {1, 2}, 1001, QDate(2024, 3, 4));
    fasist_pagos::llenaTablaLocal(*segunda, {1}, 1002, QDate(2024, 3, 4));
    // Read only after both fills, so that the second fill would show here if it reached the first
    // connection's rows.
    EXPECT_EQ(totals(primera, fasist_pagos::consultaTotalesCurso()), QStringLiteral("180.0,70.0"));
    EXPECT_EQ(totals(*segunda, fasist_pagos::consultaTotalesCurso()), QStringLiteral("999.0"));
    // The shared work table is not written at all.
    EXPECT_EQ(primera.scalar(QStringLiteral("select count(*) from main.Tabla1")).toInt(), 0);
}

} // namespace
