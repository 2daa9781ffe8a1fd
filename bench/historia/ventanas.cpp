// Opening the windows of the main window that no other group of the benchmark
// measures, each as the main window opens it: made, loaded and shown, and
// painted once. A dialog a window would show on opening is answered as no
// one were there (nothing is shown offscreen). A window that does not open
// (no window of that name, an error while it loads, not shown after it)
// fails the run.
#include "historia.h"

#include "platform/ui/form.h"

#include <QImage>

namespace {

const char *const kVentanas[] = {"fintcur", "fbuscaint", "fasig", "fcursos", "fmaecur", "fprof",
                                 "faltalum", "fbuscaalu", "fseg", "fexp", "fimp"};

historia::Registro registro("ventanas", [](historia::Medidor &m, historia::Contexto &c) {
    for (const char *nombre : kVentanas) {
        const QString ventana = QString::fromLatin1(nombre);
        m.mide(QStringLiteral("opening %1").arg(ventana), 300,
               [&] {
                   if (ui::Form *f = ui::findForm(ventana))
                       f->unload();
               },
               [&] {
                   ui::Form *f = ui::formByName(ventana);
                   historia::exige(f, ventana + QStringLiteral(" is no window of the program"));
                   f->show();
                   historia::exigeAbierta(f, ventana);
                   c.pinta(*f);
               });
        if (ui::Form *f = ui::findForm(ventana))
            f->unload();
    }
});

} // namespace
