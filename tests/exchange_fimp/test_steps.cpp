// The reader steps hold their readers: a step cannot be made without one, each
// runs its own unless a test puts another in its place, and a name no step
// has is refused at once instead of reading nothing.
#include "exchange/fimp_secuencia.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <type_traits>

using fimp_secuencia::Paso;

static_assert(!std::is_default_constructible_v<Paso>, "a step is made with its reader");
static_assert(!std::is_constructible_v<Paso, QString, int, QString, bool>, "a step is made with its reader");

TEST(ImportSteps, EachStepRunsItsOwnReader)
{
    ASSERT_EQ(fimp_secuencia::pasos().size(), 11);
    QList<fimp_secuencia::Lee> seen;
    for (const Paso &paso : fimp_secuencia::pasos()) {
        SCOPED_TRACE(paso.lector.toStdString());
        fimp_secuencia::registraLector(paso.lector, {});   // whatever a test put there goes
        ASSERT_NE(paso.lee, nullptr);
        EXPECT_FALSE(seen.contains(paso.lee));   // no two steps share a reader
        seen << paso.lee;
        const fimp_secuencia::Lector runs = fimp_secuencia::lector(paso.lector);
        ASSERT_TRUE(runs);
        ASSERT_NE(runs.target<fimp_secuencia::Lee>(), nullptr);
        EXPECT_EQ(*runs.target<fimp_secuencia::Lee>(), paso.lee);
    }
}

TEST(ImportSteps, AReaderPutInAStepsPlaceRunsUntilTakenOut)
{
    const QString nombre = QStringLiteral("importaMaecur");
    int llamadas = 0;
    fimp_secuencia::registraLector(nombre, [&llamadas](fimp_secuencia::Contexto &, const QString &) {
        ++llamadas;
        return lectura::Escritura();
    });
    const fimp_secuencia::Lector puesto = fimp_secuencia::lector(nombre);
    ASSERT_TRUE(puesto);
    EXPECT_EQ(puesto.target<fimp_secuencia::Lee>(), nullptr);

    fimp_secuencia::registraLector(nombre, {});
    const fimp_secuencia::Lector propio = fimp_secuencia::lector(nombre);
    ASSERT_NE(propio.target<fimp_secuencia::Lee>(), nullptr);
    for (const Paso &paso : fimp_secuencia::pasos()) {
        if (paso.lector == nombre) {
            EXPECT_EQ(*propio.target<fimp_secuencia::Lee>(), paso.lee);
        }
    }
    EXPECT_EQ(llamadas, 0);
}

TEST(ImportSteps, ANameNoStepHasAndAStepWithoutReaderAreRefusedAtOnce)
{
    const auto nada = [](fimp_secuencia::Contexto &, const QString &) { return lectura::Escritura(); };
    EXPECT_THROW(fimp_secuencia::registraLector(QStringLiteral("importaMaeal"), nada), std::invalid_argument);
    EXPECT_THROW(fimp_secuencia::registraLector(QStringLiteral("importaMaeal"), {}), std::invalid_argument);
    EXPECT_THROW(fimp_secuencia::lector(QStringLiteral("IMPORTAMAEALU")), std::invalid_argument);
    EXPECT_THROW(Paso(QStringLiteral("importaNuevo"), 493, QStringLiteral("NUEVO.TXT"), false, nullptr),
                 std::invalid_argument);
}
