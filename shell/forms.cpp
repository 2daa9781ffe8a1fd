#include "shell/forms.h"

#include "exchange/forms.h"
#include "platform/ui/form.h"
#include "shell/fBusqRapida.h"
#include "shell/finicio.h"
#include "shell/fseg.h"

namespace shell {

void registerForms()
{
    ui::registerFormMaker(QStringLiteral("finicio"), [] { return ui::form<finicio>(); });
    ui::registerFormMaker(QStringLiteral("fseg"), [] { return ui::form<fseg>(); });
    ui::registerFormMaker(QStringLiteral("fBusqRapida"), [] { return ui::form<fBusqRapida>(); });

    fseg::setMainWindowOpener(muestraPrincipal);
}

void registerAllForms()
{
    shell::registerForms();
    exchange::registerForms();
    // database/ opens its one window (fbac) itself, never by name: it has no
    // list. Each further folder with windows opened by name adds its own call
    // here, e.g. students::registerForms().
}

void muestraPrincipal()
{
    if (ui::Form *principal = ui::formByName(QStringLiteral("finicio"))) {
        principal->show();
        principal->restore();
    }
}

} // namespace shell
