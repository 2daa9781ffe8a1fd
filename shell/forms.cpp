#include "shell/forms.h"

#include "platform/ui/form.h"
#include "shell/fseg.h"

namespace shell {

void registerForms()
{
    ui::registerFormMaker(QStringLiteral("fseg"), [] { return ui::form<fseg>(); });
}

} // namespace shell
