#pragma once
// The prospect search's test of a name and its walk over the prospects list.
#include <QList>
#include <QString>
#include <QVariant>

namespace fbuscaint_busqueda {

// The list the search walks: every prospect, with the columns in the
// positions the prospects window takes its key from (tipdni first, nrodni
// third) and the name fourth.
QString seleccion();
inline constexpr int kColumnaNombre = 3;

// The text searched for: the typed text trimmed, in upper case letter by letter.
QString textoBuscado(const QString &tecleado);

// Whether a name matches. "Comienza con" (contiene false): the name's first
// characters are the text exactly, letter case included (a name shorter than
// the text never matches); "Contiene": the text is anywhere in the name,
// without regard to case. A Null name never matches.
bool coincide(const QVariant &nombre, const QString &texto, bool contiene);

// The first row from `desde` on whose name matches; -1 when none does.
int buscaDesde(const QList<QVariant> &nombres, int desde, const QString &texto, bool contiene);

} // namespace fbuscaint_busqueda
