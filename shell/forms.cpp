#include "shell/forms.h"

#include "attendance/forms.h"
#include "courses/forms.h"
#include "exchange/forms.h"
#include "lists/forms.h"
#include "platform/ui/form.h"
#include "printing/forms.h"
#include "program/principal.h"
#include "prospects/forms.h"
#include "shell/fBusqRapida.h"
#include "shell/finicio.h"
#include "shell/fseg.h"
#include "students/forms.h"

namespace shell {

void registerForms()
{
    ui::registerFormMaker(QStringLiteral("finicio"), [] { return ui::form<finicio>(); });
    ui::registerFormMaker(QStringLiteral("fseg"), [] { return ui::form<fseg>(); });
    ui::registerFormMaker(QStringLiteral("fBusqRapida"), [] { return ui::form<fBusqRapida>(); });

    fseg::setMainWindowOpener(muestraPrincipal);
    // What the other windows read of the main window: the loaded one, if any.
    principal::registra([]() -> principal::Ventana * { return ui::loadedForm<finicio>(); });
}

void registerAllForms()
{
    // database/ opens its one window (fbac) itself, never by name: it has no
    // list. Each further folder with windows opened by name adds its own call
    // here.
    shell::registerForms();
    printing::registerForms();
    students::registerForms();
    courses::registerForms();
    prospects::registerForms();
    exchange::registerForms();
    lists::registerForms();
    attendance::registerForms();
}

void muestraPrincipal()
{
    if (ui::Form *principal = ui::formByName(QStringLiteral("finicio"))) {
        principal->show();
        principal->restore();
    }
}

void saleDelPrograma()
{
    finicio::terminaPrograma();
}

} // namespace shell
