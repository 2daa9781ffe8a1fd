// The certificate list over the 100 000 students and 50 000 issued
// certificates of the large branch: opening it as the main window does (the
// catalogue, student and teacher lists, the empty list of this computer's
// certificates, the grid painted), and the same followed by the user's first
// look at the student list (the list opened, then closed).
#include "historia.h"

#include "lists/flistacertificado.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/form.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>

namespace {

void descarta()
{
    if (ui::Form *f = ui::findForm(QStringLiteral("flistacertificado")))
        f->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

historia::Registro r("flistacertificado", [](historia::Medidor &m, historia::Contexto &c) {
    flistacertificado *w = nullptr;
    auto abre = [&] {
        w = ui::form<flistacertificado>();
        w->show();
        historia::exigeAbierta(w, QStringLiteral("flistacertificado"));
        c.pinta(*w->DBGrid1);
        c.check += w->Combo1[0]->count() + w->Combo1[1]->count();
    };
    // What the window shows on opening: the workshop catalogue and the
    // teachers in their lists.
    auto listasIniciales = [&c] {
        c.leeCrudo(QStringLiteral("select CERT_COD, CERT_DESCRI from maecerti where CERT_TIPO = ? order by CERT_DESCRI"),
                   {QStringLiteral("T")});
        c.leeCrudo(QStringLiteral("select codigo, nombre from maepro where estado = 'A' order by nombre"));
    };

    m.mide(QStringLiteral("flistacertificado: open"), 300, descarta, abre, listasIniciales);

    // The student list as the user first opens it: every student by surname.
    // The window fills it then rather than at its opening, so the two
    // together do what the opening did before and keep to its limit.
    m.mide(QStringLiteral("flistacertificado: open, then the student list opened"), 300, descarta,
           [&] {
               abre();
               w->Combo1[3]->showPopup();
               c.check += w->Combo1[3]->count();
               w->Combo1[3]->hidePopup();
           },
           [&] {
               listasIniciales();
               c.leeCrudo(QStringLiteral("select codalu, apellido, nombres from maealu order by apellido, nombres"));
           });
    descarta();
});

} // namespace
