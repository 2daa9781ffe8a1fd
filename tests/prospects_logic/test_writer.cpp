// The record writer (screen to intcur row) and the window's checks, without widgets.
#include "prospects/fintcur_pantalla.h"

#include <gtest/gtest.h>

using fintcur_datos::Interesado;
using fintcur_pantalla::Pantalla;

namespace {

// A filled screen whose texts carry stray spaces and mixed case, so that each test also passes
// through the clean-up. No course is chosen; tests add what they need.
Pantalla screen()
{
    Pantalla p;
    p.tipoDocumento = QStringLiteral("DNI");
    p.numeroDocumento = QStringLiteral("30111222");
    p.fecha = QDate(2024, 5, 6);
    p.nombre = QStringLiteral("  garcía ana ");
    p.domicilio = QStringLiteral(" belgrano 55");
    p.telefono = QStringLiteral("int. 4");
    p.email = QStringLiteral(" Ana@Correo.COM ");
    p.memo = QStringLiteral(" llamar ");
    // Every slot starts as not available, so a test sets only the cells it is about.
    for (QString &c : p.celdas)
        c = QStringLiteral("No");
    return p;
}

} // namespace

TEST(Writer, NewRowTakesKeyTextsAndState)
{
    Pantalla p = screen();
    p.cursos[3] = 12;   // the fourth list: codcur4
    Interesado row;
    fintcur_pantalla::escribe(p, 12, true, row);
    // The key is the number passed to `escribe`, the code of the document type, 3 for "DNI", and
    // the document number read from its text.
    EXPECT_EQ(row.clave, (fintcur_datos::Clave{12, 3, 30111222}));
    // A course stays at the position of its list; the empty lists before it are stored as 0 and
    // nothing moves up.
    EXPECT_EQ(row.codcur, (std::array<int, 6>{0, 0, 0, 12, 0, 0}));
    EXPECT_EQ(row.estado, QStringLiteral("A"));
    EXPECT_EQ(row.fecfor, QDate(2024, 5, 6));
    EXPECT_EQ(row.nomint, QStringLiteral("GARCÍA ANA"));
    EXPECT_EQ(row.domint, QStringLiteral("BELGRANO 55"));
    EXPECT_EQ(row.telint, QStringLiteral("INT. 4"));
    // The mail is the one text put in lower case; the other texts are trimmed as well but go to
    // upper case.
    EXPECT_EQ(row.emaint, QStringLiteral("ana@correo.com"));
    EXPECT_EQ(row.memo, QStringLiteral("LLAMAR"));
    EXPECT_EQ(row.defasi, QStringLiteral("F"));
    for (const QString &slot : row.turnos)
        EXPECT_EQ(slot, QStringLiteral("0"));
}

TEST(Writer, NoCourseMeansInactive)
{
    Pantalla p = screen();
    p.cursos[0] = std::nullopt;
    Interesado row;
    fintcur_pantalla::escribe(p, 12, true, row);
    EXPECT_EQ(row.codcur, (std::array<int, 6>{}));
    // The state is derived from the courses: with all six at 0 the row is inactive, with one
    // chosen it is "A".
    EXPECT_EQ(row.estado, QStringLiteral("I"));
}

TEST(Writer, ModificationKeepsKeyAndAnEarlierDateWhenTheBoxHasNone)
{
    Interesado row;
    row.clave = {12, 2, 777};
    row.fecfor = QDate(2023, 1, 2);
    row.defasi = QStringLiteral("X");
    Pantalla p = screen();
    // Type, number and the 99 passed below all differ from the stored key. When the row isn't new,
    // none of them may reach it.
    p.tipoDocumento = QStringLiteral("Otros");
    p.numeroDocumento = QStringLiteral("123");
    // A box without a date comes in two forms, no value at all and a value holding an invalid
    // date. Both must leave the stored date alone.
    for (const std::optional<QDate> &box : {std::optional<QDate>(), std::optional<QDate>(QDate())}) {
        p.fecha = box;
        fintcur_pantalla::escribe(p, 99, false, row);
        EXPECT_EQ(row.clave, (fintcur_datos::Clave{12, 2, 777}));
        EXPECT_EQ(row.fecfor, QDate(2023, 1, 2));
        // Unlike key and date, this field is overwritten on a modification too.
        EXPECT_EQ(row.defasi, QStringLiteral("F"));
    }
    // A new row has no earlier date to keep, so its date stays unset. Here the key does come from
    // the screen, and "Otros" gives type 4.
    Interesado fresh;
    fintcur_pantalla::escribe(p, 12, true, fresh);
    EXPECT_FALSE(fresh.fecfor.has_value());
    EXPECT_EQ(fresh.clave, (fintcur_datos::Clave{12, 4, 123}));
}

TEST(Writer, OnlyTheExactTextSiIsAvailable)
{
    Pantalla p = screen();
    // Cells 0 and 71 are the two ends of the slots. The two in between differ from "Si" only in
    // case or by a trailing space and are stored as "0".
    p.celdas[0] = QStringLiteral("Si");
    p.celdas[1] = QStringLiteral("SI");
    p.celdas[2] = QStringLiteral("Si ");
    p.celdas[71] = QStringLiteral("Si");
    Interesado row;
    fintcur_pantalla::escribe(p, 12, true, row);
    EXPECT_EQ(row.turnos[0], QStringLiteral("1"));
    EXPECT_EQ(row.turnos[1], QStringLiteral("0"));
    EXPECT_EQ(row.turnos[2], QStringLiteral("0"));
    EXPECT_EQ(row.turnos[71], QStringLiteral("1"));
}

TEST(Writer, UpperCaseNeverChangesTheLength)
{
    // Full upper-casing turns "ß" into "SS", which would make these 29 characters 30. The length
    // has to stay that of the trimmed text.
    const QString name = QStringLiteral("straße ") + QString(22, QLatin1Char('a'));
    EXPECT_EQ(fintcur_pantalla::mayusculas(name).size(), name.trimmed().size());
    EXPECT_EQ(fintcur_pantalla::mayusculas(QStringLiteral("ñandú")), QStringLiteral("ÑANDÚ"));
}

TEST(Writer, CourseEntriesCarryFourDigitCodes)
{
    EXPECT_EQ(fintcur_pantalla::entradaCurso(12, QStringLiteral("PEINADO")), QStringLiteral("0012 - PEINADO"));
}

// Any negative number can stand for a refusal, because a text with a sign is itself refused.
struct NumberCase
{
    const char *text;
    qint64 number;   // -1: refused
};

class DocumentNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DocumentNumberTest, OnlyPlainWholeNumbersOfEightDigits)
{
    const auto n = fintcur_pantalla::numeroDocumento(QString::fromLatin1(GetParam().text));
    if (GetParam().number < 0)
        EXPECT_FALSE(n.has_value());
    else
        EXPECT_EQ(n, GetParam().number);
}

// Surrounding spaces and leading zeros are accepted, so " 0042 " is 42. Eight digits are the
// limit, and signs, decimals and exponents are refused even where a general number parser would
// take them.
INSTANTIATE_TEST_SUITE_P(Texts, DocumentNumberTest,
                         ::testing::Values(NumberCase{"30111222", 30111222}, NumberCase{" 0042 ", 42},
                                           NumberCase{"99999999", 99999999}, NumberCase{"", -1},
                                           NumberCase{"  ", -1}, NumberCase{"12A", -1}, NumberCase{"-5", -1},
                                           NumberCase{"+5", -1}, NumberCase{"1.5", -1}, NumberCase{"1e3", -1},
                                           NumberCase{"123456789", -1}));

TEST(DateCheck, WithinAYearOfTodayOrEmpty)
{
    const QDate today(2026, 6, 15);
    EXPECT_TRUE(fintcur_pantalla::fechaAceptada(std::nullopt, today));
    EXPECT_TRUE(fintcur_pantalla::fechaAceptada(QDate(2025, 1, 1), today));
    // The limits are whole calendar years, not 365 days: with today in June 2026, everything from
    // 1 January 2025 to 31 December 2027 passes.
    EXPECT_TRUE(fintcur_pantalla::fechaAceptada(QDate(2027, 12, 31), today));
    EXPECT_FALSE(fintcur_pantalla::fechaAceptada(QDate(2024, 12, 31), today));
    EXPECT_FALSE(fintcur_pantalla::fechaAceptada(QDate(2028, 1, 1), today));
    // Here an invalid date is not the same as an empty box: the empty one is accepted above, this
    // one is refused.
    EXPECT_FALSE(fintcur_pantalla::fechaAceptada(QDate(), today));   // not a date (31/02, half typed)
}

TEST(CodePage, CharactersWithoutAByteAreDropped)
{
    // The euro sign and "ñ" are kept, while U+0100 is dropped without a replacement character or a
    // gap.
    EXPECT_EQ(fintcur_pantalla::soloCodigoDeIntercambio(QStringLiteral("Peña € ") + QChar(0x0100) + QStringLiteral("x")),
              QStringLiteral("Peña € x"));
    // This character takes two UTF-16 units in a `QString`; both must go, or half a pair would
    // remain between the letters.
    EXPECT_EQ(fintcur_pantalla::soloCodigoDeIntercambio(QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + "b"),
              QStringLiteral("ab"));
}
