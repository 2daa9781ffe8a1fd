// Column formats and the reading of typed values by field type.
#include "platform/ui/datagrid_format.h"
#include "platform/ui/numbers.h"
#include "support/locale_guard.h"

#include <gtest/gtest.h>

namespace {

// One value, its column pattern and the text expected. The texts are kept as UTF-8 bytes because
// "Sí" is not ASCII, so the test must decode them with fromUtf8.
struct FormatCase
{
    QVariant value;
    const char *format;
    const char *shown;
};

TEST(GridFormat, ValuesShownThroughTheColumnFormat)
{
    // Day, month, hour, minute and second all have one digit, so padding shows: "dd/mm/yyyy" gives
    // 05/03/2024, while "d/m/yyyy h:nn" gives 5/3/2024 9:07 with the minutes still padded.
    const QDateTime morning(QDate(2024, 3, 5), QTime(9, 7, 3));
    // Without a format, a time of 00:00 is left out and the date stands alone.
    const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 0));
    // The zeros of a pattern are a minimum width: 7 is filled up to six digits, but 1234567 under
    // "000" loses none. In "dd/mm/yy hh:mm:ss" the first mm is the month and the one after hh the
    // minutes. This test sets no locale, so a case whose text has a decimal or thousands separator
    // belongs in the next one.
    const FormatCase cases[] = {
        {7, "000000", "000007"},
        {123456, "000000", "123456"},
        {1234567, "000", "1234567"},
        {QStringLiteral("42"), "00000", "00042"},
        {morning, "dd/mm/yyyy", "05/03/2024"},
        {morning, "dd/mm/yy hh:mm:ss", "05/03/24 09:07:03"},
        {morning, "d/m/yyyy h:nn", "5/3/2024 9:07"},
        {QStringLiteral("2024-03-05 09:07:03"), "dd/mm/yyyy", "05/03/2024"},
        {1, "Yes/No", "Sí"},
        {0, "Yes/No", "No"},
        // Without a format.
        {midnight, "", "05/03/2024"},
        {morning, "", "05/03/2024 09:07:03"},
        {1500.0, "", "1500"},
        {QStringLiteral("  texto "), "", "  texto "},
        {QStringLiteral("2024-03-05"), "", "2024-03-05"},   // a text stays a text
        {QStringLiteral("ABC"), "000", "ABC"},
        {QVariant(), "0.00", ""},
        {QVariant(QMetaType(QMetaType::QString)), "", ""},
    };
    for (const FormatCase &c : cases)
        EXPECT_EQ(ui::formatValue(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.shown))
            << c.value.toString().toStdString() << " with " << c.format;
}

struct NumberCase
{
    QVariant value;
    const char *format;
    const char *comma;   // shown with a "," locale
    const char *point;   // shown with a "." locale
};

// Every number a grid, a label or a report shows takes the separators of the
// program's locale; the pattern says only where they go.
TEST(GridFormat, NumbersTakeTheSeparatorsOfTheProgramsLocale)
{
    // Digits are rounded to the pattern and only then is the sign decided: -0.001 under "0.00"
    // rounds to zero and shows no minus. The "#" places stay empty where "0" places are filled, so
    // 0.5 under "#.##" has no leading zero and 12.0 under "0.##" drops its separator too.
    const NumberCase cases[] = {
        {2.5, "0.00", "2,50", "2.50"},
        {-150.0, "0.00", "-150,00", "-150.00"},
        {600, "0.00", "600,00", "600.00"},
        {12345678.9, "0.00", "12345678,90", "12345678.90"},
        {2.675, "0.00", "2,67", "2.67"},        // the binary value is just below 2.675
        {-0.001, "0.00", "0,00", "0.00"},
        {1234567.891, "#,##0.00", "1.234.567,89", "1,234,567.89"},
        {1234.0, "###0.00", "1234,00", "1234.00"},
        {0.5, "#.##", ",5", ".5"},
        {12.0, "0.##", "12", "12"},
        {7, "0", "7", "7"},
        {QStringLiteral("2.5"), "0.00", "2,50", "2.50"},   // a text holding a number
        {QStringLiteral("2,5"), "0.00", "2,50", "2.50"},
        // Without a format: the plain form.
        {2.25, "", "2,25", "2.25"},
        {-1000.5, "", "-1000,5", "-1000.5"},
        {1500.0, "", "1500", "1500"},
        {qint64(1234567), "", "1234567", "1234567"},
    };
    for (const bool comma : {true, false}) {
        // Must be alive while the cases below run, as the expected text is picked for the same
        // locale.
        const LocaleGuard locale(comma ? commaLocale() : pointLocale());
        for (const NumberCase &c : cases) {
            const QString format = QString::fromUtf8(c.format);
            const QString expected = QString::fromUtf8(comma ? c.comma : c.point);
            EXPECT_EQ(ui::formatValue(c.value, format), expected)
                << c.value.toString().toStdString() << " with " << c.format << (comma ? " (,)" : " (.)");
            // Numbers also go straight to the function for their case, plainNumber for an empty
            // pattern and formatNumber otherwise, which must agree with formatValue. Values held
            // as text are checked through formatValue alone.
            if (c.value.typeId() != QMetaType::QString) {
                EXPECT_EQ(format.isEmpty() ? ui::plainNumber(c.value.toDouble())
                                           : ui::formatNumber(c.value, format),
                          expected)
                    << c.value.toString().toStdString() << " with " << c.format;
            }
        }
        // No value gives an empty text, not a zero such as "0,00".
        EXPECT_EQ(ui::formatNumber(QVariant(), QStringLiteral("0.00")), QString());
    }
}

struct TypedCase
{
    const char *text;
    db::FieldType type;
    // The longest text accepted in a Text field: with 5, "CUOTA" fits and "CUOTAS" is refused. The
    // cases of other types pass 0.
    int size;
    QVariant value;   // invalid with ok = false: refused
    // Needed beside the value, since an empty number or date is accepted and yields an invalid
    // QVariant, just as a refused text is listed with one.
    bool ok;
};

TEST(GridFormat, TypedTextsReadByFieldType)
{
    using T = db::FieldType;
    // Whole-number fields round, so "1.6" gives 2, and are then held to their range: 255 is the
    // last Byte, and 40000 is past a 16-bit Integer. Two-digit years fall in either century: 24 is
    // read as 2024, 45 as 1945. No number here has a separator followed by exactly three digits,
    // which would read differently in each locale.
    const TypedCase cases[] = {
        {"12", T::Long, 0, 12, true},
        {" 12 ", T::Integer, 0, 12, true},
        {"1.6", T::Byte, 0, 2, true},
        {"255", T::Byte, 0, 255, true},
        {"256", T::Byte, 0, QVariant(), false},
        {"-1", T::Byte, 0, QVariant(), false},
        {"40000", T::Integer, 0, QVariant(), false},
        {"abc", T::Long, 0, QVariant(), false},
        {"", T::Long, 0, QVariant(), true},
        {"12.50", T::Double, 0, 12.5, true},
        {"12,50", T::Double, 0, 12.5, true},
        {"-3", T::Double, 0, -3.0, true},
        {"1e5", T::Double, 0, QVariant(), false},
        {"05/03/2024", T::Date, 0, QDateTime(QDate(2024, 3, 5), QTime(0, 0)), true},
        {"5/3/24 14:30:15", T::Date, 0, QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)), true},
        {"5/3/45", T::Date, 0, QDateTime(QDate(1945, 3, 5), QTime(0, 0)), true},
        {"31/02/2024", T::Date, 0, QVariant(), false},
        {"hoy", T::Date, 0, QVariant(), false},
        {"", T::Date, 0, QVariant(), true},
        {"CUOTA", T::Text, 5, QStringLiteral("CUOTA"), true},
        {"CUOTAS", T::Text, 5, QVariant(), false},
        {"", T::Text, 5, QString(), true},
        {"largo largo largo", T::Memo, 0, QStringLiteral("largo largo largo"), true},
    };
    // These read the same whatever the program's locale.
    for (const QLocale &l : {commaLocale(), pointLocale()}) {
        const LocaleGuard locale(l);
        for (const TypedCase &c : cases) {
            // Fresh for each case, so a value or message left by the one before cannot make a
            // check pass.
            QVariant v;
            QString error;
            const bool ok = ui::parseTyped(QString::fromUtf8(c.text), c.type, c.size, &v, &error);
            EXPECT_EQ(ok, c.ok) << c.text;
            if (ok) {
                // QVariant compares numbers across numeric types, so this checks the value read,
                // not which integer type holds it.
                EXPECT_EQ(v, c.value) << c.text;
            } else {
                EXPECT_FALSE(error.isEmpty()) << c.text;
            }
        }
    }
}

// A typed number with its thousands: read by the program's locale, as the
// user writes it (ui::readNumber).
TEST(GridFormat, TypedThousandsFollowTheProgramsLocale)
{
    using T = db::FieldType;
    // An invalid QVariant means the text is refused in that locale. "1.500" has a thousands point
    // in Spain, giving 1500, but a decimal one in Mexico, giving 1.5, which a Long rounds to 2.
    // "1.2.3" fits neither reading.
    const struct { const char *text; T type; QVariant spain; QVariant mexico; } cases[] = {
        {"1.500", T::Double, 1500.0, 1.5},
        {"1.500,00", T::Double, 1500.0, QVariant()},
        {"1,500", T::Double, 1.5, 1500.0},
        {"1,500.00", T::Double, QVariant(), 1500.0},
        {"1.500", T::Long, 1500, 2},
        {"1.2.3", T::Double, QVariant(), QVariant()},
    };
    for (const bool spain : {true, false}) {
        const LocaleGuard locale(spain ? commaLocale() : pointLocale());
        for (const auto &c : cases) {
            // Its validity is also the result expected of parseTyped, so an empty text, accepted
            // with an invalid value, cannot be a case of this table.
            const QVariant expected = spain ? c.spain : c.mexico;
            QVariant v;
            QString error;
            EXPECT_EQ(ui::parseTyped(QString::fromLatin1(c.text), c.type, 0, &v, &error), expected.isValid())
                << c.text << (spain ? " es_ES" : " es_MX");
            if (expected.isValid()) {
                EXPECT_EQ(v, expected) << c.text << (spain ? " es_ES" : " es_MX");
            } else {
                EXPECT_EQ(error, QStringLiteral("El valor no es un número.")) << c.text;
            }
        }
    }
}

} // namespace
