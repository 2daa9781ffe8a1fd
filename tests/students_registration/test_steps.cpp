// The registration's checks, numbering, search and save without the window.
#include "students/faltalum_alta.h"
#include "support/param_name.h"
#include "support/program_fixture.h"

#include <gtest/gtest.h>

using namespace faltalum_alta;

namespace {

// A fixed today keeps the dates written in the cases below at the same distance from it, whatever
// day the tests run.
const QDate kStepsToday(2026, 6, 15);

struct DateCase
{
    std::string name;
    QString masked;
    Fecha kind;
    bool accepted;
};

class DateWindow : public ::testing::TestWithParam<DateCase> {};

// The masked text is printed on a failure, since a bare true or false would not tell which date
// was judged wrongly.
TEST_P(DateWindow, ByCalendarYear)
{
    const DateCase &c = GetParam();
    EXPECT_EQ(fechaAceptada(c.masked, c.kind, kStepsToday), c.accepted) << c.masked.toStdString();
}

// The limits go by calendar year, not by exact age: with today at 15/06/2026, a birth on
// 31/12/2016 passes (2026 - 10 = 2016) although that person is still nine, and one day later,
// 01/01/2017, fails. An untouched mask counts as no date and is accepted, while a half-filled one
// is refused.
INSTANTIATE_TEST_SUITE_P(
    Dates, DateWindow,
    ::testing::Values(
        DateCase{"empty_birth", QStringLiteral("__/__/____"), Fecha::Nacimiento, true},
        DateCase{"empty_registration", QStringLiteral("__/__/____"), Fecha::Alta, true},
        DateCase{"partly_typed", QStringLiteral("05/03/20__"), Fecha::Alta, false},
        DateCase{"no_such_day", QStringLiteral("31/02/2000"), Fecha::Nacimiento, false},
        DateCase{"birth_Y_minus_10_last_day", QStringLiteral("31/12/2016"), Fecha::Nacimiento, true},
        DateCase{"birth_Y_minus_100_first_day", QStringLiteral("01/01/1926"), Fecha::Nacimiento, true},
        DateCase{"birth_Y_minus_9", QStringLiteral("01/01/2017"), Fecha::Nacimiento, false},
        DateCase{"birth_Y_minus_101", QStringLiteral("31/12/1925"), Fecha::Nacimiento, false},
        DateCase{"registration_Y_minus_15", QStringLiteral("01/01/2011"), Fecha::Alta, true},
        DateCase{"registration_Y_minus_16", QStringLiteral("31/12/2010"), Fecha::Alta, false},
        DateCase{"registration_Y_plus_1", QStringLiteral("01/01/2027"), Fecha::Alta, true}),
    ParamName{});

TEST(RegistrationSteps, BranchOfOrigin)
{
    EXPECT_TRUE(filialAceptada(QString()));
    EXPECT_TRUE(filialAceptada(QStringLiteral("  ")));
    EXPECT_TRUE(filialAceptada(QStringLiteral("7")));
    EXPECT_FALSE(filialAceptada(QStringLiteral("AB")));
    EXPECT_FALSE(filialAceptada(QStringLiteral("1A")));
}

TEST(RegistrationSteps, BranchCodeAndCodeFormat)
{
    // Only the leading digits make the code, so "007CENTRO" gives 7; text without any gives
    // nullopt, which a caller can tell apart from a branch 0.
    EXPECT_EQ(codigoFilial(QStringLiteral("007CENTRO")), 7);
    EXPECT_EQ(codigoFilial(QString()), std::nullopt);
    EXPECT_EQ(codigoFilial(QStringLiteral("   ")), std::nullopt);
    EXPECT_EQ(formatoCodigo(4), QStringLiteral("000004"));
    EXPECT_EQ(escapaLike(QStringLiteral("50%_a\\b")), QStringLiteral("50\\%\\_a\\\\b"));
}

class RegistrationStepsDb : public ProgramTest
{
protected:
    void addData(db::Database &d) override
    {
        // The doubled quote is SQL's way to write one, so the surname stored is O'NEIL. The
        // document number is the one student 1 holds under type 3, here under type 1.
        d.execute(QStringLiteral("insert into maealu (codalu, apellido, nombres, tipodocumento, nrodocumento)"
                                 " values (10, 'O''NEIL', 'KATE', 1, 30111222)"));
        int dni = 50000000;
        // AXB LOPEZ is there to be matched by mistake if the _ of "A_B" acts as a wildcard. The
        // number is raised before use, so the four rows get 50000001 to 50000004.
        for (const char *name : {"A_B LOPEZ", "AXB LOPEZ", "O'NEIL JUAN", "100% PURA"})
            d.execute(QStringLiteral("insert into intcur (codfil, tipdni, nrodni, nomint) values (12, 3, ?, ?)"),
                      {++dni, QString::fromLatin1(name)});
    }
    db::Database &base() { return *Module1::baseDatos; }
};

TEST_F(RegistrationStepsDb, DocumentHeldByAStudentOfThatType)
{
    // Type and number must both match: 30111222 belongs to student 1 under type 3 and to student
    // 10 under type 1, and is free under type 2.
    EXPECT_EQ(documentoOcupado(base(), 3, 30111222), QStringLiteral("1 GARCIA ANA"));
    EXPECT_EQ(documentoOcupado(base(), 1, 30111222), QStringLiteral("10 O'NEIL KATE"));
    EXPECT_EQ(documentoOcupado(base(), 2, 30111222), std::nullopt);
    EXPECT_EQ(documentoOcupado(base(), 3, 30111223), std::nullopt);
}

TEST_F(RegistrationStepsDb, CoincidencesTakeQuotesAndWildcardsAsText)
{
    db::Snapshot alumnos = alumnosDeApellido(base(), QStringLiteral("O'NEIL"));
    ASSERT_EQ(alumnos.recordCount(), 1);
    EXPECT_EQ(alumnos.value(QStringLiteral("codalu")).toInt(), 10);
    EXPECT_EQ(alumnos.fieldCount(), 4);
    // The surname is compared without regard to case but as a whole, so "NEIL" does not find
    // O'NEIL.
    EXPECT_EQ(alumnosDeApellido(base(), QStringLiteral("o'neil")).recordCount(), 1);
    EXPECT_EQ(alumnosDeApellido(base(), QStringLiteral("NEIL")).recordCount(), 0);

    // Collects the first column of every row in the order returned, so the comparisons below check
    // the order as well as the matches.
    auto names = [this](const QString &surname) {
        QStringList r;
        for (db::Snapshot s = interesadosConApellido(base(), surname); !s.eof(); s.moveNext())
            r << s.value(0).toString();
        return r;
    };
    EXPECT_EQ(names(QStringLiteral("O'NEIL")), QStringList{QStringLiteral("O'NEIL JUAN")});
    EXPECT_EQ(names(QStringLiteral("A_B")), QStringList{QStringLiteral("A_B LOPEZ")});
    // Here the text is sought anywhere in the name, unlike the students' search: "0%" is found in
    // the middle of "100% PURA".
    EXPECT_EQ(names(QStringLiteral("0%")), QStringList{QStringLiteral("100% PURA")});
    EXPECT_EQ(names(QStringLiteral("LOPEZ")), (QStringList{QStringLiteral("A_B LOPEZ"), QStringLiteral("AXB LOPEZ")}));
    EXPECT_EQ(names(QStringLiteral("garcia")), QStringList{QStringLiteral("GARCIA ANA")});
}

TEST_F(RegistrationStepsDb, SaveInsertsAndStoresTheCodeUsed)
{
    // Code 7 leaves a gap after the last number, 3. The numbering must then hold 7, the code
    // really used, and not 3 + 1.
    const QVariantMap campos{{QStringLiteral("codalu"), 7}, {QStringLiteral("apellido"), QStringLiteral("ROMERO")},
                             {QStringLiteral("nombres"), QStringLiteral("LUCIA")}};
    EXPECT_EQ(daDeAlta(base(), campos), Resultado::Guardado);
    EXPECT_EQ(ultimoNumero(base()), 7);
    EXPECT_EQ(base().scalar(QStringLiteral("select apellido from maealu where codalu = 7")).toString(),
              QStringLiteral("ROMERO"));
    // A depth of 0 shows that the save closed its own transaction; one left open would take in
    // whatever is written next.
    EXPECT_EQ(base().transactionDepth(), 0);
}

TEST_F(RegistrationStepsDb, ATakenCodeWritesNothing)
{
    // Code 2 already belongs to a student. The row count, the last number and the transaction
    // depth together show that the refusal left no trace.
    const int before = base().scalar(QStringLiteral("select count(*) from maealu")).toInt();
    EXPECT_EQ(daDeAlta(base(), {{QStringLiteral("codalu"), 2}, {QStringLiteral("apellido"), QStringLiteral("X")}}),
              Resultado::CodigoOcupado);
    EXPECT_EQ(base().scalar(QStringLiteral("select count(*) from maealu")).toInt(), before);
    EXPECT_EQ(ultimoNumero(base()), 3);
    EXPECT_EQ(base().transactionDepth(), 0);
}

TEST_F(RegistrationStepsDb, WithoutTheNumberingRowNothingIsWritten)
{
    base().execute(QStringLiteral("delete from tanumero"));
    EXPECT_EQ(ultimoNumero(base()), std::nullopt);
    EXPECT_EQ(impedimentoApertura(base(), Module1::datosFilial), mensajeSinNumeracion());
    EXPECT_EQ(daDeAlta(base(), {{QStringLiteral("codalu"), 4}, {QStringLiteral("apellido"), QStringLiteral("X")}}),
              Resultado::SinNumeracion);
    // A scalar from a query without rows is an invalid QVariant, so this proves that student 4 was
    // not inserted.
    EXPECT_FALSE(base().scalar(QStringLiteral("select 1 from maealu where codalu = 4")).isValid());
}

TEST_F(RegistrationStepsDb, OpeningNeedsTheBranchIdentity)
{
    // An empty text means that nothing prevents opening; otherwise the text is the message to
    // show.
    EXPECT_EQ(impedimentoApertura(base(), Module1::datosFilial), QString());
    EXPECT_EQ(impedimentoApertura(base(), QString()), mensajeSinFilial());
}

TEST_F(RegistrationStepsDb, CodesBeyondSixDigitsAreRefused)
{
    // 1000000 is the first number of seven digits, one more than the six that formatoCodigo pads
    // to. The last number stays at 3.
    EXPECT_EQ(daDeAlta(base(), {{QStringLiteral("codalu"), 1000000}, {QStringLiteral("apellido"), QStringLiteral("X")}}),
              Resultado::CodigoExcedido);
    EXPECT_EQ(ultimoNumero(base()), 3);
}

} // namespace
