// The export's run tells its messages through the environment it is given:
// with a caller that only records them no dialog appears, and each comes at
// its moment among the status texts, with its icon and title.
#include "fexp_test.h"

#include "platform/dates.h"
#include "support/param_name.h"

using namespace fexp_test;

namespace {

// situacion picks how the test prepares the run; the fields after it are what the run must then
// return and tell.
struct MessagesCase
{
    std::string name;
    enum { Vacia, Hecha, SinBandera } situacion;
    fexp_secuencia::Fin fin;
    int estadoAntes;       // the status text told just before the message (0: none)
    ui::Icon icono;
    const char *titulo;
};

class ExportMessages : public ExportTest, public ::testing::WithParamInterface<MessagesCase>
{
};

} // namespace

TEST_P(ExportMessages, AreToldThroughTheEnvironment)
{
    const MessagesCase &c = GetParam();
    student(1, {{QStringLiteral("fechamodificacion"), dates::canonical(fake.hoy)}});
    // The run takes its branch code from this table; with no row it ends before the first status
    // text.
    if (c.situacion == MessagesCase::Vacia)
        sql(QStringLiteral("delete from tatitulomaefil"));
    if (c.situacion == MessagesCase::SinBandera)
        fake.dejaBandera = false;

    // Status texts and messages share one list, because two separate lists could not show which
    // came first.
    QStringList events;
    QList<aviso::Aviso> avisos;
    fexp_secuencia::Entorno entorno;
    entorno.estado = [&events](const QString &t) { events << QStringLiteral("estado: ") + t; };
    entorno.avisa = [&](const aviso::Aviso &a) {
        events << QStringLiteral("aviso: ") + a.texto;
        avisos << a;
    };
    const fexp_secuencia::Resultado r = fexp_secuencia::exporta(base(), fake, entorno, fake.hoy);

    EXPECT_EQ(r.fin, c.fin);
    // The scripted dialogs stay unused: entorno.avisa received the message in their place.
    EXPECT_TRUE(script().shown().isEmpty());
    ASSERT_EQ(avisos.size(), 1);
    // The message closes the run, so nothing may be told after it.
    EXPECT_EQ(events.last(), QStringLiteral("aviso: ") + avisos[0].texto);
    if (c.estadoAntes)
        EXPECT_EQ(events.value(events.size() - 2), QStringLiteral("estado: ") + res(c.estadoAntes));
    else
        EXPECT_EQ(events.size(), 1);
    EXPECT_EQ(avisos[0].icono, c.icono);
    EXPECT_EQ(avisos[0].titulo, QString::fromUtf8(c.titulo));
    switch (c.situacion) {
    case MessagesCase::Vacia:
        EXPECT_EQ(avisos[0].texto, QStringLiteral("No hay datos para exportar"));
        break;
    case MessagesCase::Hecha:
        // The branch code and folder are set between two resource texts, with a carriage return as
        // the line break.
        EXPECT_EQ(avisos[0].texto, res(515) + QStringLiteral("012 en ") + ocen() + QLatin1Char('\r') + res(519));
        break;
    case MessagesCase::SinBandera:
        EXPECT_EQ(avisos[0].texto, QStringLiteral("Se cortó la importación"));
        break;
    }
}

// In a full run 513, 514 and 518 follow 512. Without the flag the run stops while 512 is still the
// latest status, whereas a finished one has reached 518.
const MessagesCase kMessagesCases[] = {
    {"empty_branch_table", MessagesCase::Vacia, fexp_secuencia::Fin::SinDatos, 0, ui::Icon::Information, "Atención"},
    {"archive_made", MessagesCase::Hecha, fexp_secuencia::Fin::Terminada, 518, ui::Icon::None, ""},
    {"converter_left_no_flag", MessagesCase::SinBandera, fexp_secuencia::Fin::Cortada, 512, ui::Icon::None, ""},
};
INSTANTIATE_TEST_SUITE_P(Export, ExportMessages, ::testing::ValuesIn(kMessagesCases), ParamName{});
