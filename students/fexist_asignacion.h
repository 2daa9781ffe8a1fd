#pragma once
// What the coincidence dialog (fexist) reads of course assignment in its
// mode 0, and the removal it asks of it: course assignment implements it, so
// it needs nothing of the dialog's window.
#include "students/fexist_datos.h"

#include <QList>
#include <QString>

class AsignacionConInteresados
{
public:
    struct Interesado
    {
        fexist_datos::ClaveInteresado clave;
        QString nomint;
        int codcur = 0;      // the catalogue course of the course just assigned
        QString descri;
    };
    virtual ~AsignacionConInteresados() = default;
    virtual QList<Interesado> interesadosCoincidentes() const = 0;
    // Sets to 0 the first of the prospect's six courses of interest that is
    // `codcur`, as part of the assignment's pending changes.
    virtual void desvinculaInteresado(const fexist_datos::ClaveInteresado &clave, int codcur) = 0;
};
