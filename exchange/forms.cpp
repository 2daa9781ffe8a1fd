/*
 * Gives the form registry a maker for each exchange window, so that either can be built by name.
 */
#include "exchange/forms.h"

#include "exchange/fexp.h"
#include "exchange/fimp.h"
#include "platform/ui/form.h"

namespace exchange {

void registerForms()
{
    ui::registerFormMaker(QStringLiteral("fimp"), [] { return ui::form<fimp>(); });
    ui::registerFormMaker(QStringLiteral("fexp"), [] { return ui::form<fexp>(); });
}

} // namespace exchange
