/*
 * Converts stored values into detail-box texts, and a pending selection into an integer. Both
 * selection readers share one 64-bit parse and then apply their own range. The formatters deal
 * with Null first; after that, numero and importe fall back to the stored text when it is no
 * number, while codificado gives an empty text for an unlisted letter.
 */
#include "courses/visor_datos.h"

#include "platform/dates.h"
#include "platform/ui/numbers.h"
#include "resources/strings.h"

#include <cmath>
#include <limits>

namespace visor_datos {

namespace {

std::optional<qint64> leeEntero(const QString &seleccion)
{
    bool ok = false;
    // Base 10 is fixed, so "010" reads as 10, and "0x10", "12.5" or an empty text is refused.
    const qint64 n = seleccion.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

} // namespace

std::optional<qint32> leeSeleccionLarga(const QString &seleccion)
{
    const std::optional<qint64> n = leeEntero(seleccion);
    if (!n || *n < std::numeric_limits<qint32>::min() || *n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(*n);
}

std::optional<qint16> leeSeleccionCorta(const QString &seleccion)
{
    const std::optional<qint64> n = leeEntero(seleccion);
    // The range is checked on the 64-bit value, before the cast: 40000 would otherwise become
    // -25536.
    if (!n || *n < std::numeric_limits<qint16>::min() || *n > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(*n);
}

QString texto(const QVariant &valor)
{
    return valor.isNull() ? QString() : valor.toString();
}

QString numero(const QVariant &valor)
{
    if (valor.isNull())
        return QString();
    bool ok = false;
    const double d = valor.toDouble(&ok);
    if (!ok)
        return valor.toString();
    return ui::plainNumber(d);
}

QString importe(const QVariant &valor)
{
    if (valor.isNull())
        return QString();
    bool ok = false;
    const double d = valor.toDouble(&ok);
    if (!ok)
        return valor.toString();
    return ui::formatNumber(d, QStringLiteral("0.00"));
}

QString fecha(const QVariant &valor)
{
    // Blank text is treated like Null here and does not reach the date conversion.
    if (valor.isNull() || valor.toString().trimmed().isEmpty())
        return QString();
    return dates::dayFirst(dates::toDate(valor));
}

QString codificado(const QVariant &valor, const Codigos &codigos)
{
    if (valor.isNull())
        return QString();
    const QString letra = valor.toString();
    for (const auto &[codigo, textoNumero] : codigos)
        if (letra == codigo)
            return res(textoNumero);
    return QString();
}

const Codigos &estadosActivo()
{
    static const Codigos codigos{{QStringLiteral("A"), 226}, {QStringLiteral("I"), 227}};
    return codigos;
}

const Codigos &tiposDeCurso()
{
    static const Codigos codigos{{QStringLiteral("S"), 630}, {QStringLiteral("N"), 631}};
    return codigos;
}

} // namespace visor_datos
