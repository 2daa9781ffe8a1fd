/*
 * Describes the listings grid and its summary labels as plain values. disposicion picks a column
 * list from the mode and, for collections and attendance, also from the detailed flag; the two
 * totals functions add up a listing's values and format them into captioned texts. Nothing is
 * stored between calls, so the functions can be called in any order.
 */
#include "attendance/fpag_grilla.h"

#include "attendance/codigos_pago.h"
#include "platform/ui/numbers.h"
#include "resources/strings.h"

#include <cmath>

namespace fpag_grilla {

namespace {

const Qt::Alignment kCentro = Qt::AlignHCenter;

QString espacios(int n)
{
    return QString(n, QLatin1Char(' '));
}

QString tituloNombre(int blancos)
{
    return espacios(blancos) + res(274) + QStringLiteral(" - ") + res(275);
}

} // namespace

QString dosDecimales(double valor)
{
    return ui::formatNumber(valor, QStringLiteral("0.00"));
}

QList<Columna> disposicion(fpag_consulta::Modo modo, bool detallado, bool todosLosCursos)
{
    using fpag_consulta::Modo;
    const QString impo = res(474) + espacios(5);
    switch (modo) {
    case Modo::Cobranzas:
        // The course column is second in the detailed listing and last in the summary, so a column
        // index has a meaning only together with the mode and this flag.
        if (detallado)
            return {{res(332), 1000, kCentro, {}, true},
                    {QStringLiteral("Curso"), 700, {}, {}, true},
                    {QStringLiteral("Cod. Alu"), 700, kCentro, {}, true},
                    {tituloNombre(5), 1800, {}, {}, true},
                    {espacios(12) + res(282), 2000, {}, {}, true},
                    {res(578), 450, kCentro, {}, true},
                    {impo, 1000, {}, QStringLiteral("0.00"), true}};
        return {{res(281), 700, kCentro, {}, true},
                {tituloNombre(5), 1800, {}, {}, true},
                {res(578), 450, kCentro, {}, true},
                {impo, 1000, {}, QStringLiteral("0.00"), true},
                {QStringLiteral("Curso"), 2800, {}, {}, true}};
    // When one course is chosen the last column is hidden, not dropped, so the column count and
    // positions stay the same either way.
    case Modo::Asistencia:
        if (detallado)
            return {{res(332), 1000, kCentro, {}, true},
                    {res(281), 700, kCentro, {}, true},
                    {tituloNombre(16), 3000, {}, {}, true},
                    {res(329), 700, {}, QStringLiteral("Yes/No"), true},
                    {res(477), 600, {}, {}, todosLosCursos}};
        return {{res(281), 700, kCentro, {}, true},
                {tituloNombre(5), 1800, {}, {}, true},
                {res(329), 700, {}, QStringLiteral("0"), true},
                {res(477), 600, {}, {}, todosLosCursos}};
    case Modo::Deudas:
        break;
    }
    // Only the debts mode gets here, and neither flag changes its layout. The export in
    // fpag_exporta writes eleven fields per row, so a column added or moved here has to be matched
    // there.
    return {{res(403), 510, kCentro, {}, true},
            {res(169).left(11), 900, {}, {}, true},
            {res(435), 900, {}, {}, true},
            {res(663), 800, {}, QStringLiteral("0.00"), true},
            {res(664), 700, {}, QStringLiteral("0.00"), true},
            {res(660), 950, {}, QStringLiteral("0.00"), true},
            {res(661), 800, {}, QStringLiteral("0.00"), true},
            {res(665), 700, {}, QStringLiteral("0.00"), true},
            {res(662), 650, {}, QStringLiteral("0.00"), true},
            {res(671), 650, {}, {}, true},
            {res(672), 3500, {}, {}, true}};
}

Totales totalesCobranzas(const QList<Pago> &pagos)
{
    Totales t;
    // Leaving early keeps the labels empty and avoids dividing by a zero count below.
    if (pagos.isEmpty())
        return t;
    double total = 0;
    double bonif = 0;
    // Rows are added from last to first. Floating-point sums depend on the order, so turning the
    // loop round could change the last digits.
    for (qsizetype i = pagos.size() - 1; i >= 0; --i) {
        total += pagos[i].importe;
        if (codigos_pago::esBonificacion(pagos[i].codpag))
            bonif += pagos[i].importe;
    }
    const auto n = pagos.size();
    t.total = res(581) + dosDecimales(total);
    t.promedio = res(582) + dosDecimales(total / double(n));
    // The bonuses are shown with their sign inverted; none is 0,00.
    t.bonif = QStringLiteral("Total Bonif.: ") + dosDecimales(-bonif);
    // Bonuses are already inside total, so they are taken off once here: payments of 100 and 50
    // with a bonus of 25 give a total of 175 and 150 collected.
    t.cobrado = QStringLiteral("Total Cobrado: ") + dosDecimales(total - bonif);
    t.registros = res(583) + QString::number(n);
    return t;
}

Totales totalesAsistencia(const QList<double> &valores, bool detallado)
{
    Totales t;
    if (valores.isEmpty())
        return t;
    double total = 0;
    for (qsizetype i = valores.size() - 1; i >= 0; --i)
        total += valores[i];
    const auto n = valores.size();
    const double promedio = total / double(n);
    // Presences are counted: a whole number.
    t.total = res(581) + ui::plainNumber(total);
    // Three presences in four detailed rows give 0.75, shown as 75% after rounding to a whole
    // percentage; in the summary, 7 days over 2 rows give a mean of 3.5 with two decimals.
    t.promedio = res(582)
                 + (detallado ? QString::number(std::llround(promedio * 100)) + QLatin1Char('%')
                              : dosDecimales(promedio));
    t.registros = res(583) + QString::number(n);
    return t;
}

} // namespace fpag_grilla
