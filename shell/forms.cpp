#include "shell/forms.h"

#include "attendance/forms.h"
#include "courses/forms.h"
#include "exchange/forms.h"
#include "lists/forms.h"
#include "platform/ui/form.h"
#include "printing/forms.h"
#include "program/aplicacion.h"
#include "program/principal.h"
#include "prospects/forms.h"
#include "shell/busqueda_rapida.h"
#include "shell/fBusqRapida.h"
#include "shell/finicio.h"
#include "shell/fseg.h"
#include "students/forms.h"

namespace shell {

namespace {

const QString kPrincipal = QStringLiteral("finicio");

// What the shell does for the other windows.
class ServiciosDelShell final : public aplicacion::Servicios
{
public:
    void muestraPrincipal() override { shell::muestraPrincipal(); }
    void minimizaPrincipal() override
    {
        if (ui::Form *principal = ui::findForm(kPrincipal))
            if (!principal->isMinimized())
                principal->minimize();
    }
    void restauraPrincipal() override
    {
        if (ui::Form *principal = ui::findForm(kPrincipal)) {
            principal->show();
            principal->restore();
        }
    }
    void saleDelPrograma() override { shell::saleDelPrograma(); }
    std::optional<busqueda_rapida::Eleccion> buscaRapida(const busqueda_rapida::Pedido &pedido) override
    {
        return busqueda_rapida::muestraDialogo(pedido);
    }
};

} // namespace

void registerForms()
{
    ui::registerFormMaker(kPrincipal, [] { return ui::form<finicio>(); });
    ui::registerFormMaker(QStringLiteral("fseg"), [] { return ui::form<fseg>(); });
    ui::registerFormMaker(QStringLiteral("fBusqRapida"), [] { return ui::form<fBusqRapida>(); });

    fseg::setMainWindowOpener(muestraPrincipal);
    // What the other windows read of the main window: the loaded one, if any.
    principal::registra([]() -> principal::Ventana * { return ui::loadedForm<finicio>(); });
    // What every other window asks of the shell.
    static ServiciosDelShell servicios;
    aplicacion::registra(&servicios);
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
    if (ui::Form *principal = ui::formByName(kPrincipal)) {
        principal->show();
        principal->restore();
    }
}

void saleDelPrograma()
{
    finicio::terminaPrograma();
}

} // namespace shell
