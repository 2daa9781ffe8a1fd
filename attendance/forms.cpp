/*
 * Hands the platform a maker function, not a built window, for each name the attendance forms go
 * by.
 */
#include "attendance/forms.h"

#include "attendance/fasist.h"
#include "attendance/fpag.h"
#include "platform/ui/form.h"

namespace attendance {

void registerForms()
{
    ui::registerFormMaker(QStringLiteral("fasist"), [] { return ui::form<fasist>(); });
    ui::registerFormMaker(QStringLiteral("fpag"), [] { return ui::form<fpag>(); });
}

} // namespace attendance
