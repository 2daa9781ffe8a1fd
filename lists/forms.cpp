#include "lists/forms.h"

#include "lists/flistacertificado.h"
#include "platform/ui/form.h"

namespace lists {

void registerForms()
{
    ui::registerFormMaker(QStringLiteral("flistacertificado"), [] { return ui::form<flistacertificado>(); });
}

} // namespace lists
