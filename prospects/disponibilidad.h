#pragma once
// A prospect's weekly availability: 72 yes/no slots, six days (Monday to
// Saturday) by four periods of the day (morning, midday, afternoon, night) by
// three shifts. Each slot is a one-character column of intcur, "1" available
// and "0" not; its name is the day prefix, the period code and the shift
// suffix (none for shift 1, "2", "3"): lma, mame2, min, sn3.
//
// The slots are always walked in one order: day by day from Monday, period by
// period from the morning, shift by shift. Slot number n (1 to 72) is
// 12 x (day - 1) + 3 x period + shift.
//
// On the prospects window's availability grid (13 x 7, row 0 and column 0
// fixed) a slot is the cell of column = day and row = 3 x period + shift.
// The availability listing names each slot's computed column after the slot
// column with "z" appended (lmaz ... sn3z).
#include <QString>
#include <QStringList>
#include <QVariant>

namespace disponibilidad {

inline constexpr int kDias = 6;
inline constexpr int kPeriodos = 4;
inline constexpr int kTurnos = 3;
inline constexpr int kCantidad = kDias * kPeriodos * kTurnos;   // 72

struct Turno
{
    int dia = 1;       // 1 Monday .. 6 Saturday
    int periodo = 0;   // 0 morning, 1 midday, 2 afternoon, 3 night
    int turno = 1;     // 1 .. 3
};

// The slot of number n (1 to 72).
Turno turnoNumero(int n);
// The number (1 to 72) of a slot.
int numero(const Turno &t);

// The column of a slot: "lma", "mame2", "sn3".
QString columna(const Turno &t);
inline QString columna(int n) { return columna(turnoNumero(n)); }
// The 72 columns in the walking order.
QStringList columnas();
// The availability listing's name of a slot's column: "lmaz", "lma2z".
QString nombreListado(int n);

// Where a slot is on the availability grid.
inline int filaGrilla(const Turno &t) { return 3 * t.periodo + t.turno; }
inline int columnaGrilla(const Turno &t) { return t.dia; }
// The slot of a grid cell (rows 1 to 12, columns 1 to 6).
Turno turnoDeCelda(int fila, int columnaGrilla);

// The caption of grid row 1 to 12: "Mañana T.1" ... "Noche T.3".
QString leyendaFila(int fila);

// A stored value read as the screen and the counts read it: only "1" is
// available; "0", an empty value, Null or anything else is not.
bool disponible(const QVariant &valor);

} // namespace disponibilidad
