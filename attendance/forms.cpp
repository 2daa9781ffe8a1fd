#include "attendance/forms.h"

#include "attendance/fasist.h"
#include "platform/ui/form.h"

namespace attendance {

void registerForms()
{
    ui::registerFormMaker(QStringLiteral("fasist"), [] { return ui::form<fasist>(); });
}

} // namespace attendance
