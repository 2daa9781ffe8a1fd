#include "exchange/forms.h"

#include "exchange/fexp.h"
#include "exchange/fimp.h"
#include "exchange/fimp_maealu.h"
#include "exchange/fimp_secuencia.h"
#include "platform/ui/form.h"

namespace exchange {

void registerForms()
{
    ui::registerFormMaker(QStringLiteral("fimp"), [] { return ui::form<fimp>(); });
    ui::registerFormMaker(QStringLiteral("fexp"), [] { return ui::form<fexp>(); });

    fimp_secuencia::registraLector(
        QStringLiteral("importaMaealu"),
        [](fimp_secuencia::Contexto &c, const QString &archivo) {
            fimp_maealu::importa(c.base, c.contenido(archivo), c.nroFilial, c.cuentas, c.registroMalo);
        });
}

} // namespace exchange
