// Which lines of a file are records: every line up to the first blank one,
// the last one with or without terminator, none of an empty file.
#include "exchange/fimp_secuencia.h"
#include "exchange/lectura.h"
#include "support/param_name.h"
#include "support/tempdir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

struct RecordsCase
{
    std::string name;
    QByteArray content;
    QList<QByteArray> expected;
};

class Records : public ::testing::TestWithParam<RecordsCase>
{
};

} // namespace

TEST_P(Records, UpToTheFirstBlankLine)
{
    QList<QByteArray> records;
    // Only the bytes of each Renglon are compared; they carry no terminator but keep leading
    // blanks.
    for (const lectura::Renglon &r : lectura::registros(GetParam().content))
        records << r.bytes;
    EXPECT_EQ(records, GetParam().expected);
}

// A line of blanks ends the file just as an empty one does, so "c" after it is never returned, and
// a blank first line gives no records. CR LF counts as one terminator: taken as two, it would put
// an empty line after "a" and stop there.
const RecordsCase kRecordsCases[] = {
    {"empty_file", "", {}},
    {"three_without_last_terminator", "a\r\nb\r\nc", {"a", "b", "c"}},
    {"three_with_last_terminator", "a\r\nb\r\nc\r\n", {"a", "b", "c"}},
    {"carriage_return_alone_ends_a_line", "a\rb\r", {"a", "b"}},
    {"second_line_of_blanks", "a\r\n   \r\nc\r\n", {"a"}},
    {"empty_line_ends_the_file", "a\r\n\r\nc", {"a"}},
    {"first_line_blank", "  \r\nb", {}},
    {"line_with_leading_blanks_counts", "  a\r\n", {"  a"}},
};
INSTANTIATE_TEST_SUITE_P(Reader, Records, ::testing::ValuesIn(kRecordsCases), ParamName{});

// ---- the branch code of MAEFIL.TXT and the typed codes

namespace {

struct MaefilCase
{
    std::string name;
    // Keeps a missing file apart from an empty one; both must give no branch.
    std::optional<QByteArray> content;   // none: no file
    std::optional<int> expected;
};

class BranchOfMaefil : public ::testing::TestWithParam<MaefilCase>
{
};

} // namespace

TEST_P(BranchOfMaefil, ThreeDigitsOfTheFirstLine)
{
    TestDir dir;
    // The QFile lives only inside this block, so its destructor flushes and closes it before
    // filialDeMaefil reads the directory. The name is written in lower case although the step list
    // has MAEFIL.TXT, so the lookup has to ignore case even where the file system doesn't.
    if (GetParam().content) {
        QFile f(dir.file(QStringLiteral("maefil.txt")));   // any letter case
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(*GetParam().content);
    }
    EXPECT_EQ(fimp_secuencia::filialDeMaefil(dir.path()), GetParam().expected);
}

// The first three bytes must all be digits: "012CENTRO" gives 12, and the leading zeros don't make
// it octal. This is stricter than entero, which accepts blanks before a number; here " 12" gives
// no branch.
const MaefilCase kMaefilCases[] = {
    {"missing", std::nullopt, std::nullopt},
    {"empty", QByteArray(""), std::nullopt},
    {"branch_12", QByteArray("012CENTRO\r\n"), 12},
    {"branch_7_second_line_ignored", QByteArray("007X\r\n012Y\r\n"), 7},
    {"blank_inside", QByteArray(" 12CENTRO"), std::nullopt},
    {"letters", QByteArray("A12CENTRO"), std::nullopt},
    {"too_short", QByteArray("12"), std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Import, BranchOfMaefil, ::testing::ValuesIn(kMaefilCases), ParamName{});

namespace {

struct CodesCase
{
    std::string name;
    const char *first;
    const char *second;
    std::optional<int> expected;
};

class TypedCodes : public ::testing::TestWithParam<CodesCase>
{
};

} // namespace

TEST_P(TypedCodes, OneToThreeDigitsTypedTwice)
{
    // The two texts are what the user typed on each occasion; the result is the number they agree
    // on, or none.
    EXPECT_EQ(fimp_secuencia::validaCodigos(QString::fromLatin1(GetParam().first),
                                            QString::fromLatin1(GetParam().second)),
              GetParam().expected);
}

// The codes are compared as text after trimming, not as numbers: " 12" and "12 " match, while "12"
// and "012" don't, though both are 12. Two equal texts still have to be digits only, so "-1" twice
// gives none.
const CodesCase kCodesCases[] = {
    {"seven_twice", "7", "7", 7},
    {"three_digits", "045", "045", 45},
    {"blanks_around", " 12", "12 ", 12},
    {"same_number_other_text", "12", "012", std::nullopt},
    {"empty", "", "", std::nullopt},
    {"different", "12", "13", std::nullopt},
    {"sign", "-1", "-1", std::nullopt},
    {"letters", "1a", "1a", std::nullopt},
    {"decimal", "1.5", "1.5", std::nullopt},
    {"blank_inside", "1 2", "1 2", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Import, TypedCodes, ::testing::ValuesIn(kCodesCases), ParamName{});

TEST(Summary, TheCountsWithTheirTextsAndThe105Blanks)
{
    lectura::Cuentas c;
    c.leidos = 12;
    c.altas = 3;
    c.actualizados = 4;
    c.errores = 1;
    // Each count has its own value, so two counts swapped in the text would show.
    EXPECT_EQ(fimp_secuencia::resumen(c),
              QStringLiteral("Registros leídos: 12.") + QString(105, QLatin1Char(' '))
                  + QStringLiteral("Registros dados de alta: 3. Registros actualizados: 4. Registros con errores: 1."));
    // Counts at zero are still written out; no sentence is dropped.
    EXPECT_EQ(fimp_secuencia::resumen({}),
              QStringLiteral("Registros leídos: 0.") + QString(105, QLatin1Char(' '))
                  + QStringLiteral("Registros dados de alta: 0. Registros actualizados: 0. Registros con errores: 0."));
}

TEST(Steps, TheElevenInTheirOrderWithTheirTexts)
{
    QStringList readers;
    QList<int> texts;
    // Both lists are filled in one pass, so the same index in each belongs to the same step.
    for (const fimp_secuencia::Paso &p : fimp_secuencia::pasos()) {
        readers << p.lector;
        texts << p.texto;
    }
    EXPECT_EQ(readers, (QStringList{"importaTanumero", "importaTatitulo", "importaBasasi", "importaIntcur",
                                    "importaMaefil", "importaMaealu", "importaBascur", "importaMaecur",
                                    "importaMaepro", "importaMaeact", "importaProcur"}));
    // Text numbers run on with the steps: importaTanumero has 488 and importaProcur, ten steps
    // later, 498. A step added or moved must keep its own number beside its reader.
    EXPECT_EQ(texts, (QList<int>{488, 489, 490, 491, 492, 493, 494, 495, 496, 497, 498}));
    // The regular mode leaves out the files of the first four steps and keeps the order of the
    // rest, from MAEFIL on.
    EXPECT_EQ(fimp_secuencia::archivosDelModo(fimp_secuencia::kImportacionRegular),
              (QStringList{"MAEFIL.TXT", "MAEALU.TXT", "BASCUR.TXT", "MAECUR.TXT", "MAEPRO.TXT",
                           "MAEACT.TXT", "PROCUR.TXT"}));
    // For the initial mode only the number of files is checked: eleven, as many as there are
    // steps.
    EXPECT_EQ(fimp_secuencia::archivosDelModo(fimp_secuencia::kImportacionInicial).size(), 11);
}
