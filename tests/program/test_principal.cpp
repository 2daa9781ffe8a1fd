// What other windows read of the main window goes through the source the
// shell registers: the registered window's values while it is there, the
// values of a program without a main window otherwise.
#include "program/principal.h"

#include <gtest/gtest.h>

namespace {

class Principal : public principal::Ventana
{
public:
    QColor colorElegido() const override { return color; }
    bool filtroEstadoAbierto() const override { return abierto; }
    std::optional<principal::CursoActual> tomaCursoActual() override { return curso; }

    QColor color = QColor(0, 0, 0);
    bool abierto = false;
    std::optional<principal::CursoActual> curso;
};

// Puts the program's own source back when the test ends.
class Registro
{
public:
    // Keeps the source that registra replaced, so the destructor can reinstall it even when an
    // ASSERT leaves the test early.
    explicit Registro(principal::Fuente fuente) : anterior_(principal::registra(std::move(fuente))) {}
    ~Registro() { principal::registra(anterior_); }

private:
    principal::Fuente anterior_;
};

TEST(MainWindowSource, WithoutAMainWindowTheGridsAreBlue)
{
    // Two ways to have no window: an empty source, and one that can be called but returns null.
    // Both must give blue, 0,0,255.
    for (principal::Fuente fuente : {principal::Fuente{}, principal::Fuente{[]() -> principal::Ventana * {
                                         return nullptr;
                                     }}}) {
        Registro r(fuente);
        EXPECT_EQ(principal::ventana(), nullptr);
        EXPECT_EQ(principal::colorListado(), QColor(0, 0, 255));
    }
}

TEST(MainWindowSource, TheRegisteredWindowIsReadAtEachCall)
{
    Principal ventana;
    bool cargada = false;
    // The lambda holds references to ventana and cargada. As r is declared after them it is
    // destroyed first, so the source is replaced before they go.
    Registro r([&]() -> principal::Ventana * { return cargada ? &ventana : nullptr; });
    EXPECT_EQ(principal::ventana(), nullptr);

    cargada = true;
    ventana.curso = principal::CursoActual{1002, 102, QStringLiteral("1002"), QStringLiteral("102")};
    ASSERT_EQ(principal::ventana(), &ventana);
    EXPECT_EQ(principal::colorListado(), QColor(0, 0, 0));
    ventana.color = QColor(0, 0, 128);
    EXPECT_EQ(principal::colorListado(), QColor(0, 0, 128));
    EXPECT_FALSE(principal::ventana()->filtroEstadoAbierto());
    const auto curso = principal::ventana()->tomaCursoActual();
    ASSERT_TRUE(curso);
    EXPECT_EQ(curso->nrocur, 1002);
    EXPECT_EQ(curso->codcur, 102);
    EXPECT_EQ(curso->textoNumero, QStringLiteral("1002"));
    EXPECT_EQ(curso->textoCodigo, QStringLiteral("102"));

    cargada = false;
    EXPECT_EQ(principal::colorListado(), QColor(0, 0, 255));
}

TEST(MainWindowSource, RegisteringGivesBackThePreviousSource)
{
    Principal ventana;
    const principal::Fuente propia = [&]() -> principal::Ventana * { return &ventana; };
    const principal::Fuente programa = principal::registra(propia);
    // Puts the program's source back and, in the same call, yields the one installed just before,
    // which must still lead to ventana.
    const principal::Fuente devuelta = principal::registra(programa);
    ASSERT_TRUE(devuelta);
    EXPECT_EQ(devuelta(), &ventana);
}

} // namespace
