// The reader steps hold their readers: a step cannot be made without one;
// an import runs each step's own reader unless its environment puts another
// in that step's place, and a stand-in named for no step is refused before
// anything is done instead of watching nothing.
#include "fimp_test.h"

#include "platform/fs/cp1252.h"

#include <stdexcept>
#include <type_traits>

using fimp_secuencia::Paso;
using namespace fimp_test;

static_assert(!std::is_default_constructible_v<Paso>, "a step is made with its reader");
static_assert(!std::is_constructible_v<Paso, QString, int, QString, bool>, "a step is made with its reader");

TEST(ImportSteps, EachStepHoldsAReaderOfItsOwn)
{
    ASSERT_EQ(fimp_secuencia::pasos().size(), 11);
    QList<fimp_secuencia::Lee> seen;
    for (const Paso &paso : fimp_secuencia::pasos()) {
        SCOPED_TRACE(paso.lector.toStdString());
        ASSERT_NE(paso.lee, nullptr);
        EXPECT_FALSE(seen.contains(paso.lee));   // no two steps share a reader
        seen << paso.lee;
    }
}

TEST(ImportSteps, AStepWithoutReaderIsRefusedAtOnce)
{
    EXPECT_THROW(Paso(QStringLiteral("importaNuevo"), 493, QStringLiteral("NUEVO.TXT"), false, nullptr),
                 std::invalid_argument);
}

// The catalogue's reader stood in for: its course is not written, while
// every other step reads and writes its own file.
TEST_F(FimpTest, AReaderInAStepsPlaceRunsForThatStepAlone)
{
    prepare(false);
    QByteArray course(740, ' ');
    course.replace(0, 3, "150");
    course.replace(3, 13, "PEINADO NUEVO");
    course.replace(640, 20, QByteArray(20, '0'));
    course.replace(660, 19, "S" + QByteArray(18, '0'));
    fake.drops[2][QStringLiteral("MAECUR.TXT")] = cp1252::joinLines({course});

    QStringList called;
    fimp_secuencia::Entorno entorno;
    entorno.estado = [](const QString &) {};
    entorno.lectores.insert(QStringLiteral("importaMaecur"), [&called](fimp_secuencia::Contexto &, const Paso &paso) {
        called << paso.lector + QLatin1Char(' ') + paso.archivo;
        return lectura::Escritura();
    });
    expectMessages(2);
    const fimp_secuencia::Resultado r =
        fimp_secuencia::importa(*Module1::baseDatos, QStringLiteral("12"), QStringLiteral("12"), fake, entorno);

    ASSERT_EQ(r.fin, fimp_secuencia::Fin::Terminada);
    EXPECT_EQ(called, QStringList{QStringLiteral("importaMaecur MAECUR.TXT")});
    EXPECT_EQ(Module1::baseDatos->scalar(QStringLiteral("select count(*) from maecur where codcur = 150")).toInt(), 0);
    EXPECT_EQ(Module1::baseDatos->scalar(QStringLiteral("select count(*) from maealu where codalu = 345")).toInt(), 1);
}

TEST_F(FimpTest, AStandInForAStepNoStepHasIsRefusedBeforeAnythingIsDone)
{
    prepare(false);
    for (const char *name : {"importaMaeal", "IMPORTAMAEALU"}) {
        SCOPED_TRACE(name);
        fimp_secuencia::Entorno entorno;
        entorno.estado = [](const QString &) {};
        entorno.lectores.insert(QString::fromLatin1(name),
                                [](fimp_secuencia::Contexto &, const Paso &) { return lectura::Escritura(); });
        EXPECT_THROW(fimp_secuencia::importa(*Module1::baseDatos, QStringLiteral("12"), QStringLiteral("12"), fake,
                                             entorno),
                     std::invalid_argument);
    }
    EXPECT_TRUE(fake.calls.isEmpty());
    EXPECT_TRUE(script().shown().isEmpty());
    EXPECT_TRUE(fileThere(QStringLiteral("FILIAL.012")));
}
