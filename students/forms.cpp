#include "students/forms.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "students/faltalum.h"
#include "students/faltalum_alta.h"
#include "students/fbuscaalu.h"
#include "students/fexist.h"
#include "students/fmodalu.h"

namespace students {

void registerForms()
{
    // The registration needs the numbering row and the branch identity; a
    // branch before its first import has neither, and the window does not
    // open (students with branch 0 would go to the head office).
    ui::registerFormMaker(QStringLiteral("faltalum"), []() -> ui::Form * {
        if (Module1::baseDatos) {
            const QString impedimento =
                faltalum_alta::impedimentoApertura(*Module1::baseDatos, Module1::datosFilial);
            if (!impedimento.isEmpty()) {
                ui::msgBox(impedimento);
                return nullptr;
            }
        }
        return ui::form<faltalum>();
    });
    ui::registerFormMaker(QStringLiteral("fexist"), [] { return ui::form<fexist>(); });
    ui::registerFormMaker(QStringLiteral("fmodalu"), [] { return ui::form<fmodalu>(); });
    ui::registerFormMaker(QStringLiteral("fbuscaalu"), [] { return ui::form<fbuscaalu>(); });
}

} // namespace students
