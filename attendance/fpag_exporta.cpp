/*
 * Builds the debts export in memory. archivo turns each cell into text with campo, which passes
 * floating-point values to numero, then joins a row's texts and encodes the line. Nothing is kept
 * between calls, and an encoding error leaves archivo without a partial result.
 */
#include "attendance/fpag_exporta.h"

#include "platform/dates.h"
#include "platform/fs/cp1252.h"

#include <cmath>

namespace fpag_exporta {

namespace {

QString numero(double d)
{
    // The bound is tested before the cast and keeps it inside qint64's range: 1500.0 gives 1500,
    // while 1234.5 goes on to the general format below.
    if (std::floor(d) == d && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    // Fifteen significant digits, as a number is written as text; "." as
    // the decimal point, so removing commas never joins two digits.
    return QString::number(d, 'g', 15);
}

} // namespace

QStringList cabecera()
{
    return {QStringLiteral("Nro. C."),   QStringLiteral("Descrip. Curso"), QStringLiteral("Fec. Ini"),
            QStringLiteral("P. Cuotas"), QStringLiteral("P. Carpeta"),     QStringLiteral("P. Otros"),
            QStringLiteral("D. Cuotas"), QStringLiteral("D. Carpeta"),     QStringLiteral("D. Total"),
            QStringLiteral("Cod. Alu."), QStringLiteral("Apellido y Nom.")};
}

QString campo(const QVariant &valor)
{
    QString texto;
    if (valor.isValid() && !valor.isNull()) {
        switch (valor.typeId()) {
        case QMetaType::QDateTime:
        case QMetaType::QDate:
            texto = dates::dayFirst(dates::toDate(valor));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            texto = numero(valor.toDouble());
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            texto = QString::number(valor.toLongLong());
            break;
        default:
            texto = valor.toString();
            break;
        }
    }
    // Controls become blanks before the trim, so a trailing line break disappears too.
    return cp1252::withoutControls(texto).trimmed().remove(QLatin1Char(','));
}

QByteArray archivo(const QList<QVariantList> &filas)
{
    QList<QByteArray> lineas;
    lineas.reserve(filas.size() + 1);
    // The header does not pass through campo, so its texts must hold no comma themselves.
    lineas << cp1252::encode(cabecera().join(QLatin1Char(',')));
    for (const QVariantList &fila : filas) {
        QStringList campos;
        // A short row is padded with empty fields and a longer one is cut after the eleventh.
        for (int c = 0; c < 11; ++c)
            campos << campo(c < fila.size() ? fila[c] : QVariant());
        lineas << cp1252::encode(campos.join(QLatin1Char(',')));
    }
    QByteArray contenido;
    for (const QByteArray &l : lineas)
        contenido += l + "\r\n";
    return contenido;
}

} // namespace fpag_exporta
