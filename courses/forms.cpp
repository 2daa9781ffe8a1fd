/*
 * Ties four window names to lambdas that call ui::form for the matching class, so a window can be
 * asked for by its name without including its header.
 */
#include "courses/forms.h"

#include "courses/fasig.h"
#include "courses/fcursos.h"
#include "courses/fmaecur.h"
#include "courses/fprof.h"
#include "platform/ui/form.h"

namespace courses {

void registerForms()
{
    ui::registerFormMaker(QStringLiteral("fasig"), [] { return ui::form<fasig>(); });
    ui::registerFormMaker(QStringLiteral("fcursos"), [] { return ui::form<fcursos>(); });
    ui::registerFormMaker(QStringLiteral("fmaecur"), [] { return ui::form<fmaecur>(); });
    ui::registerFormMaker(QStringLiteral("fprof"), [] { return ui::form<fprof>(); });
}

} // namespace courses
