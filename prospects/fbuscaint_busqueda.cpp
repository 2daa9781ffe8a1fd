/*
 * Gives the query, the text to look for, and a row by row walk that returns the index of the first
 * name coincide() accepts.
 */
#include "prospects/fbuscaint_busqueda.h"

#include "platform/fs/cp1252.h"

namespace fbuscaint_busqueda {

QString seleccion()
{
    return QStringLiteral("select tipdni, codfil, nrodni, nomint, domint, estado ") + QStringLiteral("from intcur");
}

QString textoBuscado(const QString &tecleado)
{
    // As the names are stored: a letter without a capital in the code page stays.
    return cp1252::toUpper(tecleado.trimmed());
}

bool coincide(const QVariant &nombre, const QString &texto, bool contiene)
{
    if (nombre.isNull() || texto.isEmpty())
        return false;
    const QString n = nombre.toString();
    if (contiene)
        return n.contains(texto, Qt::CaseInsensitive);
    // Exact letter case, so texto must already have gone through textoBuscado().
    return n.size() >= texto.size() && QStringView(n).left(texto.size()) == texto;
}

int buscaDesde(const QList<QVariant> &nombres, int desde, const QString &texto, bool contiene)
{
    // A negative start counts as 0; one past the end finds nothing.
    for (int i = qMax(0, desde); i < nombres.size(); ++i)
        if (coincide(nombres[i], texto, contiene))
            return i;
    return -1;
}

} // namespace fbuscaint_busqueda
