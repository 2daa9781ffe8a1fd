#include "prospects/forms.h"

#include "platform/ui/form.h"
#include "prospects/fintcur.h"

namespace prospects {

void registerForms()
{
    ui::registerFormMaker(QStringLiteral("fintcur"), [] { return ui::form<fintcur>(); });
}

} // namespace prospects
