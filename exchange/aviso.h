#pragma once
// A message the import or the export has for the user while it runs. The
// runs (fimp_secuencia, fexp_secuencia and their external steps) tell their
// messages through the environment their window gives them, at the moment
// the user is to read them; the window shows each in a message box with one
// OK button, and the run goes on once the user has closed it.
#include "platform/ui/dialogs.h"

#include <QString>
#include <functional>
#include <utility>

namespace aviso {

struct Aviso
{
    Aviso(QString texto_, ui::Icon icono_ = ui::Icon::None, QString titulo_ = QString())
        : texto(std::move(texto_)), icono(icono_), titulo(std::move(titulo_))
    {
    }

    QString texto;
    ui::Icon icono = ui::Icon::None;
    QString titulo;   // empty: the program's
};

// Tells one message; returns once the user has read it.
using Avisador = std::function<void(const Aviso &)>;

// How the exchange windows show a message: a box with this text, icon and
// title and one OK button. What the environment of a run holds unless its
// caller puts something else.
void muestra(const Aviso &aviso);

} // namespace aviso
