// The import's run tells its messages through the environment it is given:
// with a caller that only records them no dialog appears, and each comes at
// its moment among the status texts, never while a transaction is open.
#include "fimp_test.h"

#include "platform/fs/files.h"

using namespace fimp_test;

namespace {

class ImportMessages : public FimpTest
{
protected:
    void SetUp() override
    {
        FimpTest::SetUp();
        entorno.estado = [this](const QString &texto) { events << QStringLiteral("estado: ") + texto; };
        entorno.alFrente = [this] { events << QStringLiteral("al frente"); };
        entorno.avisa = [this](const aviso::Aviso &a) {
            events << QStringLiteral("aviso: ") + a.texto;
            avisos << a;
            depths << Module1::baseDatos->transactionDepth();
        };
    }

    fimp_secuencia::Resultado run(const QString &codigo = QStringLiteral("12"))
    {
        return fimp_secuencia::importa(*Module1::baseDatos, codigo, codigo, fake, entorno);
    }

    fimp_secuencia::Entorno entorno;
    QStringList events;
    QList<aviso::Aviso> avisos;
    QList<int> depths;
};

QString estado(int texto)
{
    return QStringLiteral("estado: ") + res(texto);
}

QString aviso508(int numero)
{
    return QStringLiteral("aviso: ") + res(508) + QString::number(numero);
}

} // namespace

TEST_F(ImportMessages, WrongCodesAreToldAndNothingElseHappens)
{
    prepare(false);
    const fimp_secuencia::Resultado r = run(QStringLiteral("1a"));
    EXPECT_EQ(r.fin, fimp_secuencia::Fin::CodigosInvalidos);
    EXPECT_EQ(events, QStringList{QStringLiteral("aviso: ") + res(500)});
    EXPECT_TRUE(script().shown().isEmpty());
    EXPECT_TRUE(fake.calls.isEmpty());
}

// Bad records found while the files are read are told under their step's
// status text; those found while writing once the writes are committed;
// then the summary and the end, each with its icon and title.
TEST_F(ImportMessages, BadRecordsSummaryAndEndAreToldInOrderWithNoTransactionOpen)
{
    prepare(false);
    entorno.lectores.insert(QStringLiteral("importaMaealu"), [](fimp_secuencia::Contexto &c,
                                                                const fimp_secuencia::Paso &paso) {
        ++c.cuentas.errores;
        c.registroMalo(3);
        const lectura::Escritura escritura = paso.lee(c, paso.archivo);
        return lectura::Escritura([escritura](db::Database &base, lectura::Cuentas &cuentas, QList<int> &tardios) {
            escritura(base, cuentas, tardios);
            tardios << 7;
        });
    });

    const fimp_secuencia::Resultado r = run();

    ASSERT_EQ(r.fin, fimp_secuencia::Fin::Terminada);
    EXPECT_EQ(r.cuentas.errores, 2);
    EXPECT_EQ(r.cuentas.altas, 1);
    const QString summary = fimp_secuencia::resumen(r.cuentas);
    EXPECT_EQ(events, (QStringList{estado(521), estado(522), estado(487), QStringLiteral("al frente"), estado(492),
                                   estado(493), aviso508(3), estado(494), estado(495), estado(496), estado(497),
                                   estado(498), estado(502), aviso508(7), QStringLiteral("aviso: ") + summary,
                                   QStringLiteral("aviso: ") + res(499), QStringLiteral("estado: ")}));
    EXPECT_EQ(depths, QList<int>({0, 0, 0, 0}));
    ASSERT_EQ(avisos.size(), 4);
    EXPECT_EQ(avisos[2].icono, ui::Icon::Information);
    EXPECT_EQ(avisos[2].titulo, res(507));
    for (int i : {0, 1, 3}) {
        EXPECT_EQ(avisos[i].icono, ui::Icon::None);
        EXPECT_EQ(avisos[i].titulo, QString());
    }
    EXPECT_TRUE(script().shown().isEmpty());
    EXPECT_EQ(Module1::datosImportados, 2);
    EXPECT_FALSE(fileThere(QStringLiteral("FILIAL.012")));
}

// A stop is told once, with nothing written and no transaction open.
TEST_F(ImportMessages, AStopIsToldThenTheStatusClears)
{
    prepare(true);
    fake.drops[2].remove(QStringLiteral("MAECUR.TXT"));
    const fimp_secuencia::Resultado r = run();
    EXPECT_EQ(r.fin, fimp_secuencia::Fin::FaltaArchivo);
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].texto.startsWith(QStringLiteral("Falta el archivo MAECUR.TXT en ")));
    EXPECT_EQ(events.mid(events.size() - 2),
              (QStringList{QStringLiteral("aviso: ") + avisos[0].texto, QStringLiteral("estado: ")}));
    EXPECT_EQ(depths, QList<int>{0});
    EXPECT_TRUE(script().shown().isEmpty());
    EXPECT_FALSE(fileThere(QStringLiteral("TATITULO.TXT")));
    EXPECT_TRUE(fileThere(QStringLiteral("FILIAL.012")));
}
