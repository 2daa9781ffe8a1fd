// The browsers' logic without widgets: reading the pending selection, the
// forms of the detail's values, and the teacher of a course instance.
#include "browsers_test.h"

#include "courses/fcursos_datos.h"
#include "courses/fmaecur_datos.h"
#include "courses/fprof_datos.h"
#include "courses/visor_datos.h"
#include "support/param_name.h"

#include <QLocale>

using namespace browsers_test;

namespace {

// One pending text and what each of the two readers must make of it. An empty optional means that
// the text is refused, which differs from reading a zero.
struct SelectionCase
{
    const char *name;
    QString text;
    std::optional<qint32> asLong;
    std::optional<qint16> asShort;
};

class SelectionReading : public ::testing::TestWithParam<SelectionCase> {};

// The limits are taken from both sides: 32767 fits 16 bits and 32768 only 32 bits, while
// 2147483648 is one more than a 32-bit number holds and is refused by both readers. Blanks around
// the digits and leading zeros are accepted, but "12A" is refused whole and not read as 12.
const SelectionCase kSelectionCases[] = {
    {"code", QStringLiteral("12"), 12, 12},
    {"blanks_around", QStringLiteral(" 101 "), 101, 101},
    {"zero_filled", QStringLiteral("0012"), 12, 12},
    {"short_maximum", QStringLiteral("32767"), 32767, 32767},
    {"above_short", QStringLiteral("32768"), 32768, std::nullopt},
    {"course_number", QStringLiteral("40123"), 40123, std::nullopt},
    {"negative", QStringLiteral("-5"), -5, -5},
    {"above_long", QStringLiteral("2147483648"), std::nullopt, std::nullopt},
    {"letters", QStringLiteral("ABC"), std::nullopt, std::nullopt},
    {"digits_and_letters", QStringLiteral("12A"), std::nullopt, std::nullopt},
    {"blank", QStringLiteral("  "), std::nullopt, std::nullopt},
};

} // namespace

TEST_P(SelectionReading, ReadsAWholeNumberInItsRange)
{
    const SelectionCase &c = GetParam();
    EXPECT_EQ(visor_datos::leeSeleccionLarga(c.text), c.asLong);
    EXPECT_EQ(visor_datos::leeSeleccionCorta(c.text), c.asShort);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectionReading, ::testing::ValuesIn(kSelectionCases), ParamName{});

TEST(VisorDatos, NumbersAreShownPlainlyOrWithTwoDecimalsInTheLocalesForm)
{
    const QString sep = QLocale().decimalPoint();
    EXPECT_EQ(visor_datos::numero(1500.0), QStringLiteral("1500"));
    EXPECT_EQ(visor_datos::numero(1500.5), QStringLiteral("1500") + sep + QStringLiteral("5"));
    EXPECT_EQ(visor_datos::numero(10), QStringLiteral("10"));
    EXPECT_EQ(visor_datos::numero(QVariant()), QString());
    EXPECT_EQ(visor_datos::importe(1500), QStringLiteral("1500") + sep + QStringLiteral("00"));
    EXPECT_EQ(visor_datos::importe(2100.5), QStringLiteral("2100") + sep + QStringLiteral("50"));
    EXPECT_EQ(visor_datos::importe(123456.789), QStringLiteral("123456") + sep + QStringLiteral("79"));
    EXPECT_EQ(visor_datos::importe(QVariant()), QString());
}

// The date may come as text with a time, which is dropped, or as a QDate. Null and the empty text
// both give an empty box.
TEST(VisorDatos, DatesAreShownDayFirstAndNothingForNullOrEmpty)
{
    EXPECT_EQ(visor_datos::fecha(QStringLiteral("2024-03-04 00:00:00")), QStringLiteral("04/03/2024"));
    EXPECT_EQ(visor_datos::fecha(QDate(1980, 5, 17)), QStringLiteral("17/05/1980"));
    EXPECT_EQ(visor_datos::fecha(QVariant()), QString());
    EXPECT_EQ(visor_datos::fecha(QString()), QString());
}

// Letters are matched by case: "A" has a text, "a" has none, and a letter without a text gives an
// empty string and not the letter itself.
TEST(VisorDatos, CodedLettersAreComparedExactly)
{
    EXPECT_EQ(visor_datos::codificado(QStringLiteral("A"), visor_datos::estadosActivo()), res(226));
    EXPECT_EQ(visor_datos::codificado(QStringLiteral("a"), visor_datos::estadosActivo()), QString());
    EXPECT_EQ(visor_datos::codificado(QVariant(), visor_datos::tiposDeCurso()), QString());
    EXPECT_EQ(fprof_datos::provincia(QStringLiteral("X")), QStringLiteral("Córdoba"));
    EXPECT_EQ(fprof_datos::provincia(QStringLiteral("x")), QString());
}

namespace {

// `name` is both the test's name and the letter looked up. `text` is the number of the expected
// resource string, and 0 marks a letter that names no province.
struct ProvinceCase
{
    const char *name;
    int text;
};

class Provinces : public ::testing::TestWithParam<ProvinceCase> {};

const ProvinceCase kProvinces[] = {
    {"A", 183}, {"B", 184}, {"C", 185}, {"D", 193}, {"E", 194}, {"F", 195}, {"G", 196},
    {"H", 197}, {"J", 198}, {"K", 199}, {"L", 200}, {"M", 201}, {"I", 202}, {"N", 203},
    {"P", 204}, {"Q", 205}, {"R", 206}, {"S", 207}, {"T", 208}, {"U", 209}, {"V", 210},
    {"W", 211}, {"X", 212}, {"Y", 213}, {"Z", 214}, {"O", 0},
};

} // namespace

TEST_P(Provinces, EachLetterNamesItsProvince)
{
    const ProvinceCase &c = GetParam();
    // A case with 0 never reaches res(): it expects an empty string.
    EXPECT_EQ(fprof_datos::provincia(QString::fromLatin1(c.name)), c.text ? res(c.text) : QString());
}

INSTANTIATE_TEST_SUITE_P(Letters, Provinces, ::testing::ValuesIn(kProvinces), ParamName{});

// On the sample installation with the fixture's additions.
class DatosOnDatabase : public BrowsersTest {};

// The code is read from the instance alone, so 99 comes back although maepro has no such teacher.
// An instance with a null teacher and a number without an instance give the same empty result, so
// callers cannot tell them apart.
TEST_F(DatosOnDatabase, TheTeacherOfACourseInstance)
{
    db::Database &base = *Module1::baseDatos;
    EXPECT_EQ(fprof_datos::profesorDelCurso(base, 40123), std::optional<qint64>(7));
    EXPECT_EQ(fprof_datos::profesorDelCurso(base, 40124), std::optional<qint64>(99));
    EXPECT_EQ(fprof_datos::profesorDelCurso(base, 40126), std::nullopt);   // Null teacher
    EXPECT_EQ(fprof_datos::profesorDelCurso(base, 77777), std::nullopt);
}

// Sorting must not change which rows are listed. There are 8 instances, the sample's 3 and 5 added
// ones, but 50000 has no catalogue course and drops out, which leaves 7. Master courses and
// teachers are 3 and 3 each. A column without an order gives an empty optional, so the result may
// be dereferenced only for columns that sort.
TEST_F(DatosOnDatabase, EveryQueryListsTheSameRows)
{
    db::Database &base = *Module1::baseDatos;
    auto count = [&base](const QString &sql) { return base.snapshot(sql).recordCount(); };
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(count(*fcursos_datos::consultaOrdenada(column)), 7) << column;
        EXPECT_EQ(count(*fmaecur_datos::consultaOrdenada(column)), 6) << column;
    }
    EXPECT_EQ(count(*fprof_datos::consultaOrdenada(0)), 6);
    EXPECT_EQ(count(*fprof_datos::consultaOrdenada(1)), 6);
    EXPECT_FALSE(fprof_datos::consultaOrdenada(2));
    EXPECT_FALSE(fprof_datos::consultaOrdenada(3));
    EXPECT_FALSE(fcursos_datos::consultaOrdenada(4));
}

TEST_F(DatosOnDatabase, TheInstanceDetailLooksTheTeacherUp)
{
    db::Database &base = *Module1::baseDatos;
    db::TableRecordset bascur = base.table(QStringLiteral("bascur"));
    // The index is chosen before the seek, which looks the number up in it. The seek must succeed,
    // as the detail is built from the record it stops on.
    bascur.setIndex(QStringLiteral("PrimaryKey"));
    ASSERT_TRUE(bascur.seek(40124));
    // The type letter is passed in because it belongs to the master course and not to the
    // instance.
    const visor_datos::Detalle d = fcursos_datos::detalle(bascur, QStringLiteral("S"), base);
    // The detail is a list of box number and text, in the order in which the boxes are filled. A
    // position in it is therefore not a box number: d[1] is box 1, but d[3] is box 10, the
    // teacher.
    const QList<int> order{0, 1, 2, 10, 6, 8, 12, 16, 5, 4, 11, 18, 3, 7};
    QList<int> filled;
    for (const auto &[box, text] : d)
        filled << box;
    EXPECT_EQ(filled, order);
    EXPECT_EQ(d[1].second, res(630));
    EXPECT_EQ(d[3].second, QStringLiteral("99"));
}
