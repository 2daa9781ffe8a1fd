#pragma once
// The payment codes, written once: which codes a movement (pagos.codpag) may
// carry, how the class-day window's help list and the listings' concept list
// name them, and in which sums of an enrolment's payments each one counts.
//
//   codes      meaning                       sum of the debts   bonus
//   99 .. 93   diploma and certificate       others
//   92, 91     enrolment fee, folder         folder
//   82         other bonus                   others             yes
//   81         folder or enrolment bonus     folder             yes
//   80         quota bonus                   quotas             yes
//   73 .. 71   various                       others
//   1 .. 48    quota number                  quotas
//   50, 51     workshops, ateliers           others
//
// Every other code (0, 49, 52-70, 74-79, 83-90, 100 and above) is refused
// where it is typed. A movement that carries one all the same (written by
// another program) counts among the others in the debts, as does a code
// that is no number; a Null code counts in no sum. A bonus counts in the sum
// of its group and once more in that group's bonus.
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace codigos_pago {

// The quota numbers.
inline constexpr int kPrimeraCuota = 1;
inline constexpr int kUltimaCuota = 48;
// The workshops and the ateliers, which the collections listing lists apart
// from the course filters.
inline constexpr int kTalleres = 50;
inline constexpr int kAtelieres = 51;

// The group of the debts in which a code's payments are paid.
enum class Grupo { Cuotas, Carpeta, Otros };

// One line of the help list: a code, or a range of codes.
struct Clase
{
    int desde;
    int hasta;
    int texto;             // the string number of its help-list line; 0: `fijo`
    const char *fijo;      // its help-list line when it has no string number
    Grupo grupo;
    bool bonificacion;     // summed apart too
    int concepto;          // its place in the listings' concept list after
                           // "Todos los pagos" (1 the first); 0: not there

    bool contiene(double codigo) const { return codigo >= desde && codigo <= hasta; }
    // Its help-list line ("99 - Diploma completo").
    QString textoAyuda() const;
};

// The classes, in the order of the class-day window's help list.
const std::vector<Clase> &clases();

// Whether `codigo` is an accepted payment code.
bool existe(int codigo);
// The bonus codes, summed apart.
bool esBonificacion(int codigo);

// The class-day window's help list, in its order.
QStringList textosAyuda();
// The listings' concept list after "Todos los pagos", in its order.
QStringList textosConceptos();
// The class at place `posicion` of the concept list (1 the first after
// "Todos los pagos"); nullptr for any other place.
const Clase *concepto(int posicion);

// The six sums of an enrolment's payments, in this order: what was paid in
// each group, then each group's bonus.
enum Suma { PagadoCuotas, PagadoCarpeta, PagadoOtros, BonifCuotas, BonifCarpeta, BonifOtros, kSumas };
// In which of them a movement whose code is the number `codigo` counts.
std::array<bool, kSumas> sumasDe(double codigo);
// The same as the engine sums them: for each sum in its order
// " sum(case when <the codes of the sum> then importe end) as <name>", joined
// with "," (names cuotas, carpeta, otros, bcuotas, bcarpeta, botros), over
// the columns codpag and importe of pagos.
QString columnasSumas();

} // namespace codigos_pago
