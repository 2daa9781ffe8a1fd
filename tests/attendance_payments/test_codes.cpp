// The payment codes as one table: which codes are accepted, which are
// bonuses, in which sums of the debts each one counts (as the program adds
// them up and as the engine sums them), and the help and concept lists.
#include "attendance/codigos_pago.h"

#include "platform/db/database.h"
#include "resources/strings.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace {

using codigos_pago::kSumas;
using Sumas = std::array<bool, kSumas>;

// quotas, folder, others, quota bonus, folder bonus, other bonus
constexpr Sumas kCuota{true, false, false, false, false, false};
constexpr Sumas kCarpeta{false, true, false, false, false, false};
constexpr Sumas kOtros{false, false, true, false, false, false};

struct CodeCase
{
    double codigo;
    bool aceptado;
    bool bonificacion;
    Sumas sumas;
};

const CodeCase kCases[] = {
    {1, true, false, kCuota},
    {48, true, false, kCuota},
    {49, false, false, kOtros},
    {0, false, false, kOtros},
    {-1, false, false, kOtros},
    {50, true, false, kOtros},
    {51, true, false, kOtros},
    {52, false, false, kOtros},
    {70, false, false, kOtros},
    {71, true, false, kOtros},
    {73, true, false, kOtros},
    {74, false, false, kOtros},
    {79, false, false, kOtros},
    {80, true, true, {true, false, false, true, false, false}},
    {81, true, true, {false, true, false, false, true, false}},
    {82, true, true, {false, false, true, false, false, true}},
    {83, false, false, kOtros},
    {90, false, false, kOtros},
    {91, true, false, kCarpeta},
    {92, true, false, kCarpeta},
    {93, true, false, kOtros},
    {99, true, false, kOtros},
    {100, false, false, kOtros},
    {255, false, false, kOtros},
    // Codes no window writes, as another program may have left them: the
    // ranges decide, as the engine compares them.
    {1.5, false, false, kCuota},
    {0.5, false, false, kOtros},
    {48.5, false, false, kOtros},
    {80.5, false, false, kOtros},
};

TEST(PaymentCodeClasses, EachCodeIsAcceptedAndSummedByItsClass)
{
    for (const CodeCase &c : kCases) {
        const int entero = int(c.codigo);
        if (double(entero) == c.codigo) {
            EXPECT_EQ(codigos_pago::existe(entero), c.aceptado) << c.codigo;
            EXPECT_EQ(codigos_pago::esBonificacion(entero), c.bonificacion) << c.codigo;
        }
        EXPECT_EQ(codigos_pago::sumasDe(c.codigo), c.sumas) << c.codigo;
    }
}

// The engine's sums of columnasSumas() over one movement of each code (every
// byte value, the fractions of the table above, a text and a Null) agree with
// sumasDe(): a text counts among the others only, a Null in no sum.
TEST(PaymentCodeClasses, TheEngineSumsEachCodeAsTheProgramDoes)
{
    TestDir dir;
    auto base = db::Database::create(dir.file(QStringLiteral("codigos.mdb")), QStringLiteral("clave"));
    base->execute(QStringLiteral("create table pagos (codpag, importe DOUBLE)"));
    QVariantList codigos;
    for (int c = -1; c <= 256; ++c)
        codigos << c;
    for (const CodeCase &c : kCases)
        codigos << c.codigo;
    codigos << QStringLiteral("x") << QVariant();
    for (const QVariant &c : std::as_const(codigos))
        base->execute(QStringLiteral("insert into pagos (codpag, importe) values (?, 1)"), {c});

    int filas = 0;
    base->forEachRow(QStringLiteral("select codpag,") + codigos_pago::columnasSumas()
                         + QStringLiteral(" from pagos group by rowid order by rowid"),
                     {}, [&](const db::Row &r) {
                         Sumas esperadas{};
                         if (r.type(0) == db::Row::Type::Text)
                             esperadas[codigos_pago::PagadoOtros] = true;
                         else if (r.type(0) != db::Row::Type::Null)
                             esperadas = codigos_pago::sumasDe(r.toDouble(0));
                         for (int s = 0; s < kSumas; ++s)
                             EXPECT_EQ(r.type(1 + s) != db::Row::Type::Null, esperadas[std::size_t(s)])
                                 << r.value(0).toString().toStdString() << " sum " << s;
                         ++filas;
                     });
    EXPECT_EQ(filas, codigos.size());
}

TEST(PaymentCodeClasses, HelpListAndConceptListInTheirOrders)
{
    QStringList ayuda;
    for (int t : {599, 600, 601, 602, 603, 604, 605, 606, 607, 675, 674, 673, 610, 609, 608, 611})
        ayuda << res(t);
    ayuda << QStringLiteral("50 - Talleres") << QStringLiteral("51 - Atelieres");
    EXPECT_EQ(codigos_pago::textosAyuda(), ayuda);

    QStringList conceptos;
    for (int t = 599; t <= 610; ++t)
        conceptos << res(t);
    conceptos << QStringLiteral("50 - Talleres") << QStringLiteral("51 - Atelieres") << res(611);
    EXPECT_EQ(codigos_pago::textosConceptos(), conceptos);
    EXPECT_EQ(codigos_pago::concepto(0), nullptr);
    EXPECT_EQ(codigos_pago::concepto(16), nullptr);
}

} // namespace
