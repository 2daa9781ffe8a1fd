#include "courses/visor_datos.h"

#include "platform/dates.h"
#include "resources/strings.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace visor_datos {

namespace {

std::optional<qint64> leeEntero(const QString &seleccion)
{
    bool ok = false;
    const qint64 n = seleccion.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

// The decimal point of a number written by QString::number, as the user's
// locale writes it.
QString conSeparador(QString numero)
{
    return numero.replace(QLatin1Char('.'), QLocale().decimalPoint());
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
    if (std::trunc(d) == d && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return conSeparador(QString::number(d, 'g', 15));
}

QString importe(const QVariant &valor)
{
    if (valor.isNull())
        return QString();
    bool ok = false;
    const double d = valor.toDouble(&ok);
    if (!ok)
        return valor.toString();
    return conSeparador(QString::number(d, 'f', 2));
}

QString fecha(const QVariant &valor)
{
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
