#include "lists/forms.h"

#include "lists/flistalum.h"
#include "platform/ui/form.h"

namespace lists {

void registerForms()
{
    ui::registerFormMaker(QStringLiteral("flistalum"), [] { return ui::form<flistalum>(); });
}

} // namespace lists
