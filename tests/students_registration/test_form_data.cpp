// The student form as data: lists, conversions and the three copies
// between the form and a record.
#include "students/ficha_alumno.h"
#include "support/locale_guard.h"
#include "support/param_name.h"
#include "resources/strings.h"

#include <gtest/gtest.h>

using namespace ficha_alumno;

namespace {

// Drives the form's data functions on plain maps, without opening a window. Lists, upper and lower
// case and number reading are checked on their own; the later tests start from opened(), change a
// few entries and pass the result to numeroNoExportable, camposAlta or camposModificacion, while
// valoresDe is tested the other way, from a record to the form. The day is handed in as kToday,
// not read from the clock, so the date expectations hold whenever the tests run.
const QDate kToday(2026, 12, 13);

// The form as the registration window opens it, surname and names typed.
Valores opened()
{
    Valores v;
    // Gives each text field an empty entry first; the assignments below then overwrite the few
    // that the window fills or the user types.
    for (const CampoTexto &c : camposTexto())
        v.textos.insert(QString::fromLatin1(c.campo), QString());
    v.textos[QStringLiteral("codalu")] = QStringLiteral("000004");
    // The outer blanks and small letters are deliberate: the new record must come out as "GARCÍA
    // PEÑA" and "ANA".
    v.textos[QStringLiteral("apellido")] = QStringLiteral("  garcía peña ");
    v.textos[QStringLiteral("nombres")] = QStringLiteral(" ana ");
    v.textos[QStringLiteral("nacionalidad")] = QStringLiteral("ARGENTINA");
    // Equals the branch 12 that the tests pass to camposAlta, so this value alone cannot tell a
    // typed branch from the default one.
    v.textos[QStringLiteral("filori")] = QStringLiteral("12");
    // Lists start at the codes the new-student form proposes; NewRecordFromTheOpenedForm expects
    // "B", "S", 3 and "F" from them.
    for (const QString &campo : camposLista())
        v.codigos.insert(campo, codigoInicialAlta(campo));
    for (const QString &campo : camposSiNo())
        v.si.insert(campo, campo == QLatin1String("estpri") || campo == QLatin1String("estsec"));
    // An untouched date box yields this mask, not an empty string, so the conversions have to take
    // it as "no date".
    v.fechas.insert(QStringLiteral("fechanacimiento"), QStringLiteral("__/__/____"));
    v.fechas.insert(QStringLiteral("fechaalta"), QStringLiteral("__/__/____"));
    return v;
}

} // namespace

TEST(StudentFormData, ListsHoldEveryCodeOnce)
{
    EXPECT_EQ(lista(QStringLiteral("provinciap")).size(), 25);
    QStringList letters;
    for (const Entrada &e : lista(QStringLiteral("provinciap")))
        letters << e.codigo.toString();
    // Comparing the joined codes fixes their order too, and a repeated or missing letter would
    // change the string: 26 letters less the "O" give the 25 entries.
    EXPECT_EQ(letters.join(QString()), QStringLiteral("ABCDEFGHIJKLMNPQRSTUVWXYZ"));
    EXPECT_FALSE(letters.contains(QStringLiteral("O")));
    // Gives an empty string when no entry has the code, so a missing code fails the comparison
    // with its caption. The code is a QVariant because tipodocumento uses numbers and the other
    // lists letters.
    const auto textOf = [](const char *campo, const QVariant &code) {
        for (const Entrada &e : lista(QString::fromLatin1(campo)))
            if (e.codigo == code)
                return res(e.texto);
        return QString();
    };
    EXPECT_EQ(textOf("provinciap", QStringLiteral("I")), QStringLiteral("Otro País"));
    EXPECT_EQ(textOf("provinciap", QStringLiteral("C")), QStringLiteral("Capital Federal"));
    // A code has meaning only within its own list: "O" is absent from the provinces but valid
    // here, and "I" is "Otro País" there and "Inactivo" in estado.
    EXPECT_EQ(textOf("estciv", QStringLiteral("O")), QStringLiteral("Concubino/a"));
    EXPECT_EQ(textOf("tipodocumento", 3), QStringLiteral("DNI"));
    EXPECT_EQ(textOf("sexo", QStringLiteral("F")), QStringLiteral("Femenino"));
    EXPECT_EQ(textOf("estado", QStringLiteral("I")), QStringLiteral("Inactivo"));
}

TEST(StudentFormData, UpperCaseKeepsTheLengthAndTheCodePage)
{
    EXPECT_EQ(mayusculas(QStringLiteral("garcía peña ü")), QStringLiteral("GARCÍA PEÑA Ü"));
    // ß and µ have no one-character capital in the code page: they stay.
    EXPECT_EQ(mayusculas(QStringLiteral("straße µ")), QStringLiteral("STRAßE µ"));
    // The capital of ÿ lies outside Latin-1, so a conversion confined to that range would leave
    // the letter small.
    EXPECT_EQ(mayusculas(QStringLiteral("ÿ")), QStringLiteral("Ÿ"));
    // Only the case changes here: the outer blanks stay, and it is camposAlta that removes them
    // from the e-mail.
    EXPECT_EQ(minusculas(QStringLiteral(" Ana.PEÑA@Mail.COM ")), QStringLiteral(" ana.peña@mail.com "));
    // € and Œ are not in Latin-1 either, so the check has to accept a wider set than that.
    EXPECT_TRUE(cabeEnCodigoIntercambio(QStringLiteral("Ñandú € Œ")));
    EXPECT_FALSE(cabeEnCodigoIntercambio(QStringLiteral("Ωmega")));
    // This character takes two UTF-16 units in a QString, unlike the single unit of Ω above.
    EXPECT_FALSE(cabeEnCodigoIntercambio(QStringLiteral("😀")));
}

struct NumberCase
{
    // Besides labelling the case, the name is read by the test itself to single out "too_big", so
    // renaming that case breaks the check.
    std::string name;
    QString text;
    std::optional<qint32> value;
};

class ReadsAsANumber : public ::testing::TestWithParam<NumberCase> {};

// Under Spanish of Spain: "," the decimal mark, "." between thousands.
TEST_P(ReadsAsANumber, ByTheRegionalFormat)
{
    // Has to be in place before the text is read: the locale decides whether "," or "." marks the
    // decimals.
    const LocaleGuard locale(commaLocale());
    const NumberCase &c = GetParam();
    EXPECT_EQ(leeNumero(c.text), c.value);
    // The two functions part on one case: 99999999999 is a well-formed number, so esNumero accepts
    // it, but it exceeds the qint32 limit of 2147483647 and leeNumero gives no value.
    EXPECT_EQ(esNumero(c.text), c.value.has_value() || c.name == "too_big");
}

// Halves go to the even neighbour: "12,5" gives 12 and "13,5" gives 14. A point is a thousands
// mark when three digits follow, so "1.500" is 1500; in "12.5" it serves as the decimal mark,
// giving 12 and not 125; "1.5000" and "1.2.3" fit neither reading and are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadsAsANumber,
    ::testing::Values(NumberCase{"digits", QStringLiteral("30111222"), 30111222},
                      NumberCase{"blanks_around", QStringLiteral("  7 "), 7},
                      NumberCase{"leading_zeros", QStringLiteral("007"), 7},
                      NumberCase{"sign", QStringLiteral("-5"), -5},
                      NumberCase{"half_to_even_down", QStringLiteral("12,5"), 12},
                      NumberCase{"half_to_even_up", QStringLiteral("13,5"), 14},
                      NumberCase{"fraction_only", QStringLiteral(",7"), 1},
                      NumberCase{"empty", QString(), std::nullopt},
                      NumberCase{"blank", QStringLiteral("   "), std::nullopt},
                      NumberCase{"letters", QStringLiteral("12A"), std::nullopt},
                      NumberCase{"inner_blank", QStringLiteral("1 2"), std::nullopt},
                      NumberCase{"keypad_point", QStringLiteral("12.5"), 12},
                      NumberCase{"thousands", QStringLiteral("1.500"), 1500},
                      NumberCase{"thousands_and_decimals", QStringLiteral("30.111.222,5"), 30111222},
                      NumberCase{"broken_groups", QStringLiteral("1.2.3"), std::nullopt},
                      NumberCase{"point_and_four_digits", QStringLiteral("1.5000"), std::nullopt},
                      NumberCase{"sign_alone", QStringLiteral("-"), std::nullopt},
                      NumberCase{"too_big", QStringLiteral("99999999999"), std::nullopt}),
    ParamName{});

// The numbers the head office's export writes without a sign in 9 and 3
// digits: a typed one it cannot carry is refused, naming its field.
struct ExportedNumberCase
{
    // In each case campo is both the entry that receives the text and the field the refusal has to
    // name.
    std::string name;
    const char *campo;
    QString text;
    QString refusal;   // empty: accepted
};

class ExportedNumbers : public ::testing::TestWithParam<ExportedNumberCase> {};

TEST_P(ExportedNumbers, ANegativeOrTooWideOneIsRefusedNamingItsField)
{
    const LocaleGuard locale(commaLocale());
    const ExportedNumberCase &c = GetParam();
    // The rest of the form is acceptable, with branch "12" and no document number, so a refusal
    // can only come from the entry replaced below.
    Valores v = opened();
    v.textos[QString::fromLatin1(c.campo)] = c.text;
    const std::optional<NumeroRechazado> r = numeroNoExportable(v);
    EXPECT_EQ(r.has_value(), !c.refusal.isEmpty());
    // EXPECT_EQ does not stop the test, so this check keeps a wrongly accepted number from
    // dereferencing an empty optional.
    if (r) {
        EXPECT_EQ(r->campo, QString::fromLatin1(c.campo));
        EXPECT_EQ(r->mensaje, c.refusal);
    }
}

namespace {

// The blank at the end here and the one at the start of kFix join the pieces into one message;
// dropping either breaks the expected text.
const QString kDocument = QStringLiteral("El campo \"Nro. de documento\" ");
const QString kBranch = QStringLiteral("El campo \"Filial de Origen\" ");
const QString kFix = QStringLiteral(" Corríjalo para guardar el alumno.");

} // namespace

// The limits are tried from both sides: 999999999 passes and 1234567890 does not, though it still
// fits a qint32; 999 passes and 1000 does not. The sign is judged after rounding, so "-0,4"
// becomes 0 and is accepted. "-abc" is no number and is not refused here. Messages show the number
// as read, without blanks or thousands points.
INSTANTIATE_TEST_SUITE_P(
    Texts, ExportedNumbers,
    ::testing::Values(
        ExportedNumberCase{"document", "nrodocumento", QStringLiteral("12345678"), {}},
        ExportedNumberCase{"document_nine_digits", "nrodocumento", QStringLiteral("999999999"), {}},
        ExportedNumberCase{"document_negative", "nrodocumento", QStringLiteral("-12345678"),
                           kDocument + QStringLiteral("no admite un número negativo (-12345678).") + kFix},
        ExportedNumberCase{"document_ten_digits", "nrodocumento", QStringLiteral("1.234.567.890"),
                           kDocument + QStringLiteral("admite hasta 9 cifras (1234567890).") + kFix},
        ExportedNumberCase{"document_rounding_to_zero", "nrodocumento", QStringLiteral("-0,4"), {}},
        ExportedNumberCase{"document_no_number", "nrodocumento", QStringLiteral("-abc"), {}},
        ExportedNumberCase{"branch", "filori", QStringLiteral("7"), {}},
        ExportedNumberCase{"branch_three_digits", "filori", QStringLiteral("999"), {}},
        ExportedNumberCase{"branch_negative", "filori", QStringLiteral(" -7 "),
                           kBranch + QStringLiteral("no admite un número negativo (-7).") + kFix},
        ExportedNumberCase{"branch_four_digits", "filori", QStringLiteral("1000"),
                           kBranch + QStringLiteral("admite hasta 3 cifras (1000).") + kFix},
        ExportedNumberCase{"branch_empty", "filori", QString(), {}}),
    ParamName{});

TEST(StudentFormData, NewRecordFromTheOpenedForm)
{
    const QVariantMap r = camposAlta(opened(), 12, kToday);
    // The code is stored as a number, so the zeros shown in the form's "000004" are gone.
    EXPECT_EQ(r.value(QStringLiteral("codalu")), QVariant(4));
    EXPECT_EQ(r.value(QStringLiteral("apellido")).toString(), QStringLiteral("GARCÍA PEÑA"));
    EXPECT_EQ(r.value(QStringLiteral("nombres")).toString(), QStringLiteral("ANA"));
    EXPECT_EQ(r.value(QStringLiteral("nacionalidad")).toString(), QStringLiteral("ARGENTINA"));
    EXPECT_EQ(r.value(QStringLiteral("provinciap")).toString(), QStringLiteral("B"));
    EXPECT_EQ(r.value(QStringLiteral("estciv")).toString(), QStringLiteral("S"));
    EXPECT_EQ(r.value(QStringLiteral("tipodocumento")).toInt(), 3);
    EXPECT_EQ(r.value(QStringLiteral("sexo")).toString(), QStringLiteral("F"));
    for (const QString &campo : camposSiNo())
        EXPECT_EQ(r.value(campo).toString(),
                  campo == QLatin1String("estpri") || campo == QLatin1String("estsec") ? "S" : "N")
            << campo.toStdString();
    EXPECT_EQ(r.value(QStringLiteral("filori")).toInt(), 12);
    EXPECT_EQ(r.value(QStringLiteral("filact")).toInt(), 12);
    EXPECT_EQ(r.value(QStringLiteral("estado")).toString(), QStringLiteral("A"));
    // The form holds the empty mask for this date, so the day passed in takes its place.
    EXPECT_EQ(r.value(QStringLiteral("fechaalta")).toDate(), kToday);
    EXPECT_EQ(r.value(QStringLiteral("fechamodificacion")).toDate(), kToday);
    // An empty birth date or document number gets no key at all, rather than a null or a zero.
    EXPECT_FALSE(r.contains(QStringLiteral("fechanacimiento")));
    EXPECT_FALSE(r.contains(QStringLiteral("nrodocumento")));
    // An empty text, unlike the empty date and number above, is written as an empty string.
    EXPECT_EQ(r.value(QStringLiteral("codest4")), QVariant(QString()));
    for (const char *campo : {"clave1", "clave2", "clave3", "clave4"})
        EXPECT_FALSE(r.contains(QString::fromLatin1(campo)));
}

TEST(StudentFormData, NewRecordConversions)
{
    Valores v = opened();
    v.textos[QStringLiteral("email")] = QStringLiteral("  Ana.Garcia@Mail.COM ");
    // The leading blank matters: this field is put in capitals but not trimmed, so " a" must
    // become " A", while obs2 below loses its blanks.
    v.textos[QStringLiteral("codest1")] = QStringLiteral(" a");
    v.textos[QStringLiteral("nrodocumento")] = QStringLiteral("30111222");
    v.textos[QStringLiteral("filori")] = QStringLiteral("  ");
    v.textos[QStringLiteral("obs2")] = QStringLiteral(" nota ");
    v.codigos[QStringLiteral("provinciap")] = QStringLiteral("I");
    // Day and month could be swapped here without making an invalid date, so the expected 5 March
    // proves that the day is read first.
    v.fechas[QStringLiteral("fechaalta")] = QStringLiteral("05/03/2024");
    v.fechas[QStringLiteral("fechanacimiento")] = QStringLiteral("21/07/1995");
    const QVariantMap r = camposAlta(v, 12, kToday);
    EXPECT_EQ(r.value(QStringLiteral("email")).toString(), QStringLiteral("ana.garcia@mail.com"));
    EXPECT_EQ(r.value(QStringLiteral("codest1")).toString(), QStringLiteral(" A"));
    EXPECT_EQ(r.value(QStringLiteral("nrodocumento")).toInt(), 30111222);
    EXPECT_EQ(r.value(QStringLiteral("filori")).toInt(), 12);   // the own branch
    EXPECT_EQ(r.value(QStringLiteral("obs2")).toString(), QStringLiteral("NOTA"));
    EXPECT_EQ(r.value(QStringLiteral("provinciap")).toString(), QStringLiteral("I"));
    EXPECT_EQ(r.value(QStringLiteral("fechaalta")).toDate(), QDate(2024, 3, 5));
    EXPECT_EQ(r.value(QStringLiteral("fechanacimiento")).toDate(), QDate(1995, 7, 21));

    // A branch other than the 12 passed in shows that a typed value wins over the default.
    v.textos[QStringLiteral("filori")] = QStringLiteral("7");
    EXPECT_EQ(camposAlta(v, 12, kToday).value(QStringLiteral("filori")).toInt(), 7);
}

TEST(StudentFormData, RecordShownInTheForm)
{
    // Mixes ordinary values with the awkward ones: nulls, a sexo code that is in no list, a blank
    // flag, and dates that arrive with a time part.
    QVariantMap stored{{QStringLiteral("codalu"), 3},
                       {QStringLiteral("apellido"), QStringLiteral("MUÑOZ")},
                       {QStringLiteral("telefono"), QVariant()},
                       {QStringLiteral("nrodocumento"), 35123456},
                       {QStringLiteral("filori"), 7},
                       {QStringLiteral("provinciap"), QStringLiteral("C")},
                       {QStringLiteral("sexo"), QStringLiteral("X")},
                       {QStringLiteral("tipodocumento"), 1},
                       {QStringLiteral("estpri"), QStringLiteral(" ")},
                       {QStringLiteral("estsec"), QStringLiteral("S")},
                       {QStringLiteral("fechanacimiento"), QVariant()},
                       {QStringLiteral("fechaalta"), QDateTime(QDate(2026, 12, 13), QTime())},
                       {QStringLiteral("fechamodificacion"), QDateTime(QDate(2026, 12, 13), QTime())}};
    const Valores v = valoresDe(stored);
    EXPECT_EQ(v.textos.value(QStringLiteral("apellido")), QStringLiteral("MUÑOZ"));
    EXPECT_EQ(v.textos.value(QStringLiteral("telefono")), QString());
    EXPECT_EQ(v.textos.value(QStringLiteral("nrodocumento")), QStringLiteral("35123456"));
    EXPECT_EQ(v.textos.value(QStringLiteral("filori")), QStringLiteral("7"));
    EXPECT_EQ(v.codigos.value(QStringLiteral("provinciap")), QVariant(QStringLiteral("C")));
    // The code keeps its numeric type, as the entries of this list are numbers.
    EXPECT_EQ(v.codigos.value(QStringLiteral("tipodocumento")), QVariant(1));
    EXPECT_FALSE(v.codigos.value(QStringLiteral("sexo")).isValid());   // no entry of that code
    // A blank flag counts as "no", just as an "N" would.
    EXPECT_FALSE(v.si.value(QStringLiteral("estpri")));
    EXPECT_TRUE(v.si.value(QStringLiteral("estsec")));
    EXPECT_EQ(v.fechas.value(QStringLiteral("fechanacimiento")), QStringLiteral("__/__/____"));
    EXPECT_EQ(v.fechas.value(QStringLiteral("fechaalta")), QStringLiteral("13/12/2026"));
    // The modification date is shown as text, not in a date box, hence its place in textos and its
    // two-digit year.
    EXPECT_EQ(v.textos.value(QStringLiteral("fechamodificacion")), QStringLiteral("13/12/26"));
    // A record without any fields must also convert, leaving this text empty.
    EXPECT_EQ(valoresDe({}).textos.value(QStringLiteral("fechamodificacion")), QString());
}

TEST(StudentFormData, EditedRecordKeepsWhatTheModificationDoesNotWrite)
{
    Valores v = opened();
    // Not a number, so the field has to be left out; camposAlta would put the own branch in place
    // of a blank one, but camposModificacion is given no branch.
    v.textos[QStringLiteral("filori")] = QStringLiteral("X");
    v.codigos.insert(QStringLiteral("estado"), QStringLiteral("I"));
    // opened() sets this flag, so the "N" expected below can only come from this change.
    v.si[QStringLiteral("estpri")] = false;
    const QVariantMap r = camposModificacion(v, kToday);
    EXPECT_EQ(r.value(QStringLiteral("fechamodificacion")).toDate(), kToday);
    EXPECT_EQ(r.value(QStringLiteral("estado")).toString(), QStringLiteral("I"));
    EXPECT_EQ(r.value(QStringLiteral("estpri")).toString(), QStringLiteral("N"));
    // Checked apart from the null: value() on a missing key also gives a null variant, so the next
    // line alone could not tell a cleared date from one left out.
    EXPECT_TRUE(r.contains(QStringLiteral("fechanacimiento")));
    EXPECT_TRUE(r.value(QStringLiteral("fechanacimiento")).isNull());   // empty mask clears it
    // Presence in the form is not enough to be written: codalu holds "000004" there and still must
    // stay out. filori and nrodocumento are missing here because "X" and an empty text give no
    // number.
    for (const char *campo : {"codalu", "filact", "fechaalta", "codest4", "obs2", "filori", "nrodocumento"})
        EXPECT_FALSE(r.contains(QString::fromLatin1(campo))) << campo;
}
