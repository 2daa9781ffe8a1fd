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

// Each reader reads and checks its file and gives its writes; the import
// runs them all in one write transaction once every file has been read.
void registraLectores()
{
    using fimp_secuencia::registraLector;
    registraLector(QStringLiteral("importaTanumero"), [](Contexto &c, const QString &archivo) {
        return fimp_inicial::preparaTanumero(c.contenido(archivo));
    });
    registraLector(QStringLiteral("importaTatitulo"), [](Contexto &c, const QString &archivo) {
        return fimp_inicial::preparaTatitulo(c.contenido(archivo));
    });
    registraLector(QStringLiteral("importaBasasi"), [](Contexto &c, const QString &archivo) {
        return fimp_inicial::preparaBasasi(c.contenido(archivo), c.cuentas);
    });
    registraLector(QStringLiteral("importaIntcur"), [](Contexto &c, const QString &archivo) {
        return fimp_inicial::preparaIntcur(c.contenido(archivo), c.cuentas);
    });
    registraLector(QStringLiteral("importaMaefil"), [](Contexto &c, const QString &archivo) {
        return fimp_inicial::preparaMaefil(c.contenido(archivo));
    });
    registraLector(QStringLiteral("importaMaealu"), [](Contexto &c, const QString &archivo) {
        return fimp_maealu::prepara(c.base, c.contenido(archivo), c.nroFilial, c.cuentas, c.registroMalo);
    });
    registraLector(QStringLiteral("importaBascur"), [](Contexto &c, const QString &archivo) {
        return fimp_bascur::prepara(c.contenido(archivo), c.nroFilial, c.cuentas, c.registroMalo);
    });
    registraLector(QStringLiteral("importaMaecur"), [](Contexto &c, const QString &archivo) {
        return lectura::preparaMezcla(c.contenido(archivo), fimp_maestros::tablaMaecur(), fimp_maestros::cargaMaecur,
                                      c.cuentas, c.registroMalo);
    });
    registraLector(QStringLiteral("importaMaepro"), [](Contexto &c, const QString &archivo) {
        return lectura::preparaMezcla(c.contenido(archivo), fimp_maestros::tablaMaepro(), fimp_maestros::cargaMaepro,
                                      c.cuentas, c.registroMalo);
    });
    registraLector(QStringLiteral("importaMaeact"), [](Contexto &c, const QString &archivo) {
        return lectura::preparaMezcla(c.contenido(archivo), fimp_maestros::tablaMaeact(), fimp_maestros::cargaMaeact,
                                      c.cuentas, c.registroMalo);
    });
    registraLector(QStringLiteral("importaProcur"), [](Contexto &c, const QString &archivo) {
        return lectura::preparaMezcla(c.contenido(archivo), fimp_maestros::tablaProcur(), fimp_maestros::cargaProcur,
                                      c.cuentas, c.registroMalo);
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
