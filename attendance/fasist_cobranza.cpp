// The class-day window's payments and collection totals: the procedures the
// window calls where the payments grid, the totals grids, the view choice and
// the scroll bar act. They show nothing yet: the day's, month's and course's
// collections stay blank, the totals grids and the payments grids empty.
#include "attendance/fasist.h"

// The three collection amounts of the course and date (Label1(3), (5), (4)).
void fasist::totalesRecaudacion() {}

// The work table that lines the per-student totals up with the roll.
void fasist::llenaTabla1() {}

// The month and course totals beside the roll (DBGrid1, DBGrid3).
void fasist::muestraTotales() {}

// Keeps the totals grids on the roll's lines.
void fasist::alineaGrillas() {}

// Empties the current student's payments.
void fasist::limpiaPagos() {}

// The current student's payments and his sums per payment code.
void fasist::muestraPagos() {}

// Option2: 0 the detail view (payments), 1 the totals view.
void fasist::eligeVista(int) {}
