/*
 * Binds two window names to their makers; ui::form runs only when a maker is called, not during
 * registration.
 */
#include "lists/forms.h"

#include "lists/flistacertificado.h"
#include "lists/flistalum.h"
#include "platform/ui/form.h"

namespace lists {

void registerForms()
{
    ui::registerFormMaker(QStringLiteral("flistacertificado"), [] { return ui::form<flistacertificado>(); });
    ui::registerFormMaker(QStringLiteral("flistalum"), [] { return ui::form<flistalum>(); });
}

} // namespace lists
