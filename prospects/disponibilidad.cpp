/*
 * Converts a weekly slot between number, column name and grid cell, with Turno (day, period,
 * shift) as the form in the middle.
 */
#include "prospects/disponibilidad.h"

namespace disponibilidad {

namespace {

const char *const kPrefijoDia[kDias] = {"l", "ma", "mi", "j", "v", "s"};
const char *const kCodigoPeriodo[kPeriodos] = {"ma", "me", "t", "n"};

} // namespace

Turno turnoNumero(int n)
{
    // Zero-based, then split: 17 gives i = 16, so day 2, period 1, shift 2 (mame2). Numbers
    // outside 1 to 72 are clamped to the nearest end.
    const int i = qBound(1, n, kCantidad) - 1;
    return Turno{i / 12 + 1, (i % 12) / 3, i % 3 + 1};
}

int numero(const Turno &t)
{
    return 12 * (t.dia - 1) + 3 * t.periodo + t.turno;
}

QString columna(const Turno &t)
{
    QString nombre = QString::fromLatin1(kPrefijoDia[t.dia - 1]) + QString::fromLatin1(kCodigoPeriodo[t.periodo]);
    if (t.turno > 1)
        nombre += QString::number(t.turno);
    return nombre;
}

QStringList columnas()
{
    QStringList lista;
    for (int n = 1; n <= kCantidad; ++n)
        lista.append(columna(n));
    return lista;
}

QString nombreListado(int n)
{
    return columna(n) + QLatin1Char('z');
}

Turno turnoDeCelda(int fila, int columnaGrilla)
{
    // Row 5 gives period 1, shift 2.
    return Turno{columnaGrilla, (fila - 1) / 3, (fila - 1) % 3 + 1};
}

QString leyendaFila(int fila)
{
    static const char *const periodos[kPeriodos] = {"Mañana", "Mediodía", "Tarde", "Noche"};
    const Turno t = turnoDeCelda(fila, 1);
    return QString::fromUtf8(periodos[t.periodo]) + QStringLiteral(" T.") + QString::number(t.turno);
}

bool disponible(const QVariant &valor)
{
    return !valor.isNull() && valor.toString() == QLatin1String("1");
}

} // namespace disponibilidad
