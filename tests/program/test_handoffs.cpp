// What the windows ask of the shell and of the printing dialog goes through
// what those register at start: the registered services and dialog get the
// request as it was made, typed; without them nothing happens.
#include "program/Module1.h"
#include "program/aplicacion.h"
#include "program/informe.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

namespace {

// Records each call the windows make.
class ServiciosAnotados : public aplicacion::Servicios
{
public:
    void muestraPrincipal() override { llamadas << QStringLiteral("muestra"); }
    void minimizaPrincipal() override { llamadas << QStringLiteral("minimiza"); }
    void restauraPrincipal() override { llamadas << QStringLiteral("restaura"); }
    void saleDelPrograma() override { llamadas << QStringLiteral("sale"); }
    // Answers with the same choice whatever is asked, so a test can tell that the result came from
    // here; the title goes into the log and the mode is kept apart.
    std::optional<busqueda_rapida::Eleccion> buscaRapida(const busqueda_rapida::Pedido &pedido) override
    {
        llamadas << QStringLiteral("busca ") + pedido.titulo;
        modo = pedido.modo;
        return busqueda_rapida::Eleccion{42, QStringLiteral("GARCIA"), QStringLiteral("GARCIA ANA")};
    }

    QStringList llamadas;
    // Starts at a mode other than the Certificados the test asks for, so the later check passes
    // only if the request really arrived.
    busqueda_rapida::Modo modo = busqueda_rapida::Modo::Alumnos;
};

// Puts the program's own services and dialog back when the test ends.
struct Restaura
{
    // The initializers do the work: the current services are only remembered, while registering an
    // empty dialog hands back the previous one. From construction on, no dialog is registered
    // until a test sets its own.
    aplicacion::Servicios *servicios = aplicacion::servicios();
    informe::Dialogo dialogo = informe::registra({});
    ~Restaura()
    {
        aplicacion::registra(servicios);
        informe::registra(dialogo);
        Module1::reset();
    }
};

TEST(Handoffs, TheWindowsCallsReachTheRegisteredServices)
{
    Restaura restaura;
    ServiciosAnotados anotados;
    // Registered by address, so the object has to outlive the calls below.
    aplicacion::registra(&anotados);

    aplicacion::muestraPrincipal();
    aplicacion::minimizaPrincipal();
    aplicacion::restauraPrincipal();
    const auto eleccion = busqueda_rapida::elige(
        {busqueda_rapida::Modo::Certificados, QStringLiteral("Talleres"), QStringLiteral("select 1, 2"), {}});
    aplicacion::saleDelPrograma();

    // Comparing the whole list checks the order and that no call came twice, as well as the names.
    EXPECT_EQ(anotados.llamadas,
              (QStringList{"muestra", "minimiza", "restaura", "busca Talleres", "sale"}));
    EXPECT_EQ(anotados.modo, busqueda_rapida::Modo::Certificados);
    ASSERT_TRUE(eleccion);
    EXPECT_EQ(eleccion->codigo, 42);
    EXPECT_EQ(eleccion->nombre, QStringLiteral("GARCIA ANA"));
}

TEST(Handoffs, WithoutServicesNothingHappensAndTheSearchChoosesNothing)
{
    Restaura restaura;
    // A null pointer stands for no services: the four calls must simply return, and the search
    // must give an empty optional.
    aplicacion::registra(nullptr);
    aplicacion::muestraPrincipal();
    aplicacion::minimizaPrincipal();
    aplicacion::restauraPrincipal();
    aplicacion::saleDelPrograma();
    EXPECT_FALSE(busqueda_rapida::elige({}));
}

TEST(Handoffs, TheQuickSearchsResultsMakeATypedChoice)
{
    // Blanks around the code are ignored, so " 7 " gives 7 and "   " counts as no choice, like "".
    // A code that is not a whole number, such as "A12" or "1.5", is still a choice, but its number
    // is empty.
    const struct { const char *codigo; bool eleccion; std::optional<qint64> numero; } casos[] = {
        {"123", true, 123}, {" 7 ", true, 7}, {"", false, std::nullopt}, {"   ", false, std::nullopt},
        {"A12", true, std::nullopt}, {"1.5", true, std::nullopt},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.codigo);
        const auto eleccion = busqueda_rapida::eleccionDe(QString::fromLatin1(c.codigo), QStringLiteral("D"),
                                                          QStringLiteral("N"));
        // Asserted rather than expected, so that the fields are compared only when presence agrees
        // with the table.
        ASSERT_EQ(bool(eleccion), c.eleccion);
        if (eleccion) {
            EXPECT_EQ(eleccion->codigo, c.numero);
            EXPECT_EQ(eleccion->descripcion, QStringLiteral("D"));
            EXPECT_EQ(eleccion->nombre, QStringLiteral("N"));
        }
    }
}

// A source as a window is one.
class Ventana : public informe::Fuente
{
};

TEST(Handoffs, AReportIsAskedForWithItsKindAndItsWindow)
{
    Restaura restaura;
    std::vector<informe::Pedido> pedidos;
    std::vector<int> codigos;
    // The report code is noted inside the callback, at the moment of each request. Read after both
    // requests, the variable would show only the last code, 6, and say nothing about the order.
    informe::registra([&](const informe::Pedido &p) {
        pedidos.push_back(p);
        codigos.push_back(Module1::tipoImpresion);
    });
    Ventana ventana;
    informe::pide(informe::Tipo::Cursos, ventana);
    informe::pideFicha(17);
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[0].tipo, informe::Tipo::Cursos);
    // Compares addresses: the dialog must get the very window that asked. A student's record is
    // asked for by number, 17, and comes without a window.
    EXPECT_EQ(pedidos[0].fuente, &ventana);
    EXPECT_EQ(pedidos[1].tipo, informe::Tipo::Ficha);
    EXPECT_EQ(pedidos[1].fuente, nullptr);
    EXPECT_EQ(pedidos[1].alumno, 17);
    // The program-wide report code is set before the dialog shows.
    EXPECT_EQ(codigos, (std::vector<int>{3, 6}));
}

TEST(Handoffs, TheReportKindsAreTheReportCodes)
{
    // The numbers are written out because they do not follow the position in this table: after 8
    // comes 18. Inserting or reordering enumerators without explicit values would shift them and
    // fail here.
    const struct { informe::Tipo tipo; int codigo; } kinds[] = {
        {informe::Tipo::Ninguno, 0},          {informe::Tipo::AsistenciaParcial, 1},
        {informe::Tipo::AsistenciaCompleta, 2}, {informe::Tipo::Cursos, 3},
        {informe::Tipo::Interesados, 4},      {informe::Tipo::Alumnos, 5},
        {informe::Tipo::Ficha, 6},            {informe::Tipo::Listado, 7},
        {informe::Tipo::CobranzasDuplicado, 8}, {informe::Tipo::Certificados, 18},
    };
    for (const auto &k : kinds)
        EXPECT_EQ(static_cast<int>(k.tipo), k.codigo);
}

TEST(Handoffs, WithoutADialogAReportOnlySetsItsCode)
{
    // This already leaves the program without a dialog, so nothing more is needed before the
    // request.
    Restaura restaura;
    informe::pide({informe::Tipo::Alumnos, nullptr, 0});
    EXPECT_EQ(Module1::tipoImpresion, 5);
}

} // namespace
