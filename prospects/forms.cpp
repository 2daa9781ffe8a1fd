/*
 * Ties three window names to makers, so that each form is built when its maker runs and not at
 * registration.
 */
#include "prospects/forms.h"

#include "platform/ui/form.h"
#include "prospects/fbuscaint.h"
#include "prospects/fintcur.h"
#include "prospects/flistaint.h"

namespace prospects {

void registerForms()
{
    ui::registerFormMaker(QStringLiteral("fintcur"), [] { return ui::form<fintcur>(); });
    ui::registerFormMaker(QStringLiteral("fbuscaint"), [] { return ui::form<fbuscaint>(); });
    ui::registerFormMaker(QStringLiteral("flistaint"), [] { return ui::form<flistaint>(); });
}

} // namespace prospects
