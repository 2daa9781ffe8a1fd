// The 72 availability slots: names, walking order, grid cells, listing names.
#include "prospects/disponibilidad.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace disponibilidad;

// The expected values of one slot. Days run from 1 to 6, periods from 0 to 3, shifts from 1 to 3
// and grid rows from 1 to 12. The number is (day - 1) * 12 + period * 3 + shift: for "jn2", 36 + 9
// + 2 = 47. The grid row is the same sum without the day, 11.
struct SlotCase
{
    int number;
    const char *column;
    int day, period, shift;
    int gridRow;
};

class SlotTest : public ::testing::TestWithParam<SlotCase> {};

TEST_P(SlotTest, NumberNameAndCellAgree)
{
    const SlotCase &c = GetParam();
    const Turno t = turnoNumero(c.number);
    EXPECT_EQ(t.dia, c.day);
    EXPECT_EQ(t.periodo, c.period);
    EXPECT_EQ(t.turno, c.shift);
    // Number to slot and back has to give the same number.
    EXPECT_EQ(numero(t), c.number);
    EXPECT_EQ(columna(c.number), QString::fromLatin1(c.column));
    EXPECT_EQ(nombreListado(c.number), QString::fromLatin1(c.column) + QLatin1Char('z'));
    EXPECT_EQ(filaGrilla(t), c.gridRow);
    EXPECT_EQ(columnaGrilla(t), c.day);
    // A cell is enough to find its slot again: the row gives period and shift, the column gives
    // the day.
    const Turno back = turnoDeCelda(c.gridRow, c.day);
    EXPECT_EQ(numero(back), c.number);
}

// The column name becomes the name of the test case, so it must be unique in this list and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Slots, SlotTest,
    ::testing::Values(SlotCase{1, "lma", 1, 0, 1, 1}, SlotCase{2, "lma2", 1, 0, 1 + 1, 2},
                      SlotCase{3, "lma3", 1, 0, 3, 3}, SlotCase{4, "lme", 1, 1, 1, 4},
                      SlotCase{10, "ln", 1, 3, 1, 10}, SlotCase{12, "ln3", 1, 3, 3, 12},
                      SlotCase{13, "mama", 2, 0, 1, 1}, SlotCase{17, "mame2", 2, 1, 2, 5},
                      SlotCase{34, "min", 3, 3, 1, 10}, SlotCase{47, "jn2", 4, 3, 2, 11},
                      SlotCase{55, "vt", 5, 2, 1, 7}, SlotCase{71, "sn2", 6, 3, 2, 11},
                      SlotCase{72, "sn3", 6, 3, 3, 12}),
    [](const ::testing::TestParamInfo<SlotCase> &info) { return std::string(info.param.column); });

TEST(Slots, SeventyTwoDistinctColumnsInWalkingOrder)
{
    const QStringList all = columnas();
    ASSERT_EQ(all.size(), 72);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 72);
    // The thirteenth name is the first of the second day. The shift changes fastest, then the
    // period, then the day.
    EXPECT_EQ(all.mid(0, 13),
              QStringList({"lma", "lma2", "lma3", "lme", "lme2", "lme3", "lt", "lt2", "lt3", "ln", "ln2", "ln3", "mama"}));
    EXPECT_EQ(all.last(), QStringLiteral("sn3"));
}

TEST(Slots, RowCaptions)
{
    const QStringList expected{"Mañana T.1", "Mañana T.2", "Mañana T.3", "Mediodía T.1", "Mediodía T.2",
                               "Mediodía T.3", "Tarde T.1", "Tarde T.2", "Tarde T.3", "Noche T.1",
                               "Noche T.2", "Noche T.3"};
    for (int row = 1; row <= 12; ++row)
        EXPECT_EQ(leyendaFila(row), expected[row - 1]) << row;
}

TEST(Slots, OnlyOneIsAvailable)
{
    EXPECT_TRUE(disponible(QStringLiteral("1")));
    // The text is compared as it stands: a leading space is enough to make it unavailable, and
    // Null and empty text count as not available.
    for (const QVariant &v : {QVariant(QStringLiteral("0")), QVariant(QString()), QVariant(),
                              QVariant(QStringLiteral("S")), QVariant(QStringLiteral(" 1"))})
        EXPECT_FALSE(disponible(v)) << v.toString().toStdString();
}
