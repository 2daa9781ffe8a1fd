#include "exchange/forms.h"

#include "exchange/fexp.h"
#include "exchange/fimp.h"
#include "exchange/fimp_bascur.h"
#include "exchange/fimp_inicial.h"
#include "exchange/fimp_maealu.h"
#include "exchange/fimp_maestros.h"
#include "exchange/fimp_secuencia.h"
#include "platform/ui/form.h"

namespace exchange {

namespace {

using fimp_secuencia::Contexto;

void registraLectores()
{
    using fimp_secuencia::registraLector;
    registraLector(QStringLiteral("importaTanumero"), [](Contexto &c, const QString &archivo) {
        fimp_inicial::importaTanumero(c.base, c.contenido(archivo));
    });
    registraLector(QStringLiteral("importaTatitulo"), [](Contexto &c, const QString &archivo) {
        fimp_inicial::importaTatitulo(c.base, c.contenido(archivo));
    });
    registraLector(QStringLiteral("importaBasasi"), [](Contexto &c, const QString &archivo) {
        fimp_inicial::importaBasasi(c.base, c.contenido(archivo), c.cuentas);
    });
    registraLector(QStringLiteral("importaIntcur"), [](Contexto &c, const QString &archivo) {
        fimp_inicial::importaIntcur(c.base, c.contenido(archivo), c.cuentas);
    });
    registraLector(QStringLiteral("importaMaefil"), [](Contexto &c, const QString &archivo) {
        fimp_inicial::importaMaefil(c.base, c.contenido(archivo));
    });
    registraLector(QStringLiteral("importaMaealu"), [](Contexto &c, const QString &archivo) {
        fimp_maealu::importa(c.base, c.contenido(archivo), c.nroFilial, c.cuentas, c.registroMalo);
    });
    registraLector(QStringLiteral("importaBascur"), [](Contexto &c, const QString &archivo) {
        fimp_bascur::importa(c.base, c.contenido(archivo), c.nroFilial, c.cuentas, c.registroMalo);
    });
    registraLector(QStringLiteral("importaMaecur"), [](Contexto &c, const QString &archivo) {
        fimp_maestros::importaMaecur(c.base, c.contenido(archivo), c.cuentas, c.registroMalo);
    });
    registraLector(QStringLiteral("importaMaepro"), [](Contexto &c, const QString &archivo) {
        fimp_maestros::importaMaepro(c.base, c.contenido(archivo), c.cuentas, c.registroMalo);
    });
    registraLector(QStringLiteral("importaMaeact"), [](Contexto &c, const QString &archivo) {
        fimp_maestros::importaMaeact(c.base, c.contenido(archivo), c.cuentas, c.registroMalo);
    });
    registraLector(QStringLiteral("importaProcur"), [](Contexto &c, const QString &archivo) {
        fimp_maestros::importaProcur(c.base, c.contenido(archivo), c.cuentas, c.registroMalo);
    });
}

} // namespace

void registerForms()
{
    ui::registerFormMaker(QStringLiteral("fimp"), [] { return ui::form<fimp>(); });
    registraLectores();
    ui::registerFormMaker(QStringLiteral("fexp"), [] { return ui::form<fexp>(); });
}

} // namespace exchange
