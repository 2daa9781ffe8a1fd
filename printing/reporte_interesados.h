#pragma once
// Report 4, the prospects list: the availability listing's prospects on
// landscape pages, one entry of two lines each (name, e-mail, phone and a mark
// under each of the 72 slots the prospect is available in; then the note),
// 13 entries a page, under a header with the grid of days, periods and
// shifts; the last page ends with the number of prospects and the legend of
// the 72 per-slot counts.
#include "program/informe.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace printing {

class Impresion;

// What the prospects list reads of the availability listing window.
class FuenteInteresados : public informe::Fuente
{
public:
    virtual ~FuenteInteresados() = default;
    virtual int cantidadInteresados() const = 0;
    // A column of the listing by name, without regard to case: nomint,
    // telint, emaint and memo.
    virtual QVariant campoInteresado(int fila, const QString &campo) const = 0;
    // Whether the prospect is available in slot `franja` (1 to 72, the
    // order of the header's grid: the slot's column of the listing is
    // marked "I").
    virtual bool disponibleEn(int fila, int franja) const = 0;
    // The 72 count lines, in slot order.
    virtual QStringList lineasConteo() const = 0;
    // The course filter: the position of its chosen entry (0 all courses)
    // and that entry's text.
    virtual int indiceFiltroInteresados() const = 0;
    virtual QString textoFiltroInteresados() const = 0;
};

// The slots of the header's grid: six days, four periods, three shifts.
inline constexpr int kFranjas = 72;
// The x of slot k's mark (1 to 72).
double xMarca(int k);
// The course line of the header.
QString lineaCursoInteresados(int indice, const QString &texto);

void imprimeInteresados(Impresion &impresion, const FuenteInteresados &fuente);
// As the printing dialog runs it: the source is the window the report was
// asked for with (the availability listing).
void imprimeInteresados(Impresion &impresion);

} // namespace printing
