// Program-wide state: reset() puts it back as the program starts, and the
// window layer reads the counter, the branch name and the connection from it.
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/program_context.h"
#include "program/Module1.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace {

TEST(Module1State, ResetPutsEveryVariableBackAsAtStart)
{
    TestDir dir;
    // A real database with an open table, so that reset() has both to release.
    Module1::baseDatos = db::Database::create(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"));
    Module1::baseDatos->execute(QStringLiteral("create table t (a LONG INTEGER)"));
    Module1::tablaUsuarios = std::make_unique<db::TableRecordset>(Module1::baseDatos->table(QStringLiteral("t")));
    // Each variable gets a value unlike its starting one, non-empty or non-zero; otherwise one
    // that reset() forgot would go unnoticed.
    Module1::datosFilial = QStringLiteral("012CENTRO");
    Module1::usuarioActual = QStringLiteral("ADMIN     ");
    Module1::nivelUsuario = 1;
    Module1::ventanasAbiertas = 3;
    Module1::seleccion = QStringLiteral("x");
    Module1::cursoSeleccionado = QStringLiteral("x");
    Module1::alumnoActual = 7;
    Module1::origenAsignacion = 2;
    Module1::tipoImpresion = 5;
    Module1::impresoraElegida = QStringLiteral("x");
    Module1::modoBusqueda = 2;
    Module1::busqCodigo = QStringLiteral("x");
    Module1::busqDescripcion = QStringLiteral("x");
    Module1::busqNombre = QStringLiteral("x");
    Module1::modoCoincidentes = 1;
    Module1::reabrirBase = 1;
    Module1::datosImportados = 2;

    Module1::reset();

    EXPECT_EQ(Module1::baseDatos, nullptr);
    EXPECT_EQ(Module1::tablaUsuarios, nullptr);
    // The lists hold pointers, so the loops read the variables themselves. A new program-wide
    // variable is covered only if it is set above and also added to a check here.
    for (const QString *text : {&Module1::datosFilial, &Module1::usuarioActual, &Module1::seleccion,
                                &Module1::cursoSeleccionado, &Module1::impresoraElegida, &Module1::busqCodigo,
                                &Module1::busqDescripcion, &Module1::busqNombre})
        EXPECT_TRUE(text->isEmpty());
    for (const int *number : {&Module1::nivelUsuario, &Module1::ventanasAbiertas, &Module1::origenAsignacion,
                              &Module1::tipoImpresion, &Module1::modoBusqueda, &Module1::modoCoincidentes,
                              &Module1::reabrirBase, &Module1::datosImportados})
        EXPECT_EQ(*number, 0);
    EXPECT_EQ(Module1::alumnoActual, 0);
}

TEST(Module1State, TheWindowLayerReadsTheProgramState)
{
    // The state is global to the process, so values left by an earlier test are cleared before the
    // window layer is connected.
    Module1::reset();
    Module1::conectaInterfaz();
    const ui::ProgramContext &context = ui::programContext();
    // The same address, not just an equal value: the window layer works on the program's own
    // counter.
    ASSERT_EQ(context.openWindows, &Module1::ventanasAbiertas);
    // Set after the context was obtained, which shows that the name is worked out on each call.
    // The leading "012" and the blanks on both sides are dropped, leaving "CENTRO".
    Module1::datosFilial = QStringLiteral("012   CENTRO   ");
    EXPECT_EQ(context.branchName(), QStringLiteral("CENTRO"));
    EXPECT_EQ(context.defaultDatabase(), nullptr);

    TestDir dir;
    Module1::baseDatos = db::Database::create(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"));
    // The same context gave null before the database was opened, so the pointer is looked up anew
    // each time.
    EXPECT_EQ(context.defaultDatabase(), Module1::baseDatos.get());
    // Lets go of the database while its folder still exists, and leaves no open connection to the
    // next test.
    Module1::reset();
}

} // namespace
