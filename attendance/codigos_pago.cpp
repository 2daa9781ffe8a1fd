/*
 * Keeps one table of payment code classes and derives everything else from it: acceptance of a
 * code, the help and concept lists, and the sums a payment counts in. The sums exist in two forms,
 * as flags for a single code and as SQL text for the database, both selecting classes by group and
 * bonus mark. A change to the table therefore reaches both forms, but a change to the selection
 * rule must be made in each.
 */
#include "attendance/codigos_pago.h"

#include "resources/strings.h"

#include <algorithm>

namespace codigos_pago {

namespace {

constexpr Grupo kCuotas = Grupo::Cuotas;
constexpr Grupo kCarpeta = Grupo::Carpeta;
constexpr Grupo kOtros = Grupo::Otros;

// The group of each bonus sum, in the order of Suma.
constexpr Grupo kGrupoDeBonificacion[3] = {kCuotas, kCarpeta, kOtros};

bool enGrupo(double codigo, Grupo grupo, bool soloBonificaciones)
{
    return std::any_of(clases().cbegin(), clases().cend(), [&](const Clase &c) {
        return c.grupo == grupo && (c.bonificacion || !soloBonificaciones) && c.contiene(codigo);
    });
}

// The codes of `grupo` (its bonuses alone when `soloBonificaciones`) as a
// condition on codpag, lowest codes first.
QString condicionDeGrupo(Grupo grupo, bool soloBonificaciones)
{
    // Copies the matching classes so they can be sorted without disturbing the help-list order.
    // For the quotas with bonuses the result is "(codpag >= 1 and codpag <= 48) or codpag = 80".
    // The "or" is left without outer parentheses, so a caller that negates it must add them. A
    // group with no matching class would give an empty condition and break the SQL.
    std::vector<Clase> del;
    for (const Clase &c : clases())
        if (c.grupo == grupo && (c.bonificacion || !soloBonificaciones))
            del.push_back(c);
    std::sort(del.begin(), del.end(), [](const Clase &a, const Clase &b) { return a.desde < b.desde; });
    QStringList partes;
    for (const Clase &c : del)
        partes << (c.desde == c.hasta ? QStringLiteral("codpag = %1").arg(c.desde)
                                      : QStringLiteral("(codpag >= %1 and codpag <= %2)").arg(c.desde).arg(c.hasta));
    return partes.join(QStringLiteral(" or "));
}

} // namespace

QString Clase::textoAyuda() const
{
    return texto != 0 ? res(texto) : QString::fromUtf8(fijo);
}

const std::vector<Clase> &clases()
{
    // Built on the first call and never changed, so pointers into it stay valid. Row order is the
    // help-list order. Ranges must not overlap between groups, or one payment would count in two
    // of them.
    static const std::vector<Clase> lista = {
        {99, 99, 599, nullptr, kOtros, false, 1},
        {98, 98, 600, nullptr, kOtros, false, 2},
        {97, 97, 601, nullptr, kOtros, false, 3},
        {96, 96, 602, nullptr, kOtros, false, 4},
        {95, 95, 603, nullptr, kOtros, false, 5},
        {94, 94, 604, nullptr, kOtros, false, 6},
        {93, 93, 605, nullptr, kOtros, false, 7},
        {92, 92, 606, nullptr, kCarpeta, false, 8},
        {91, 91, 607, nullptr, kCarpeta, false, 9},
        {82, 82, 675, nullptr, kOtros, true, 0},
        {81, 81, 674, nullptr, kCarpeta, true, 0},
        {80, 80, 673, nullptr, kCuotas, true, 0},
        {73, 73, 610, nullptr, kOtros, false, 12},
        {72, 72, 609, nullptr, kOtros, false, 11},
        {71, 71, 608, nullptr, kOtros, false, 10},
        {kPrimeraCuota, kUltimaCuota, 611, nullptr, kCuotas, false, 15},
        {kTalleres, kTalleres, 0, "50 - Talleres", kOtros, false, 13},
        {kAtelieres, kAtelieres, 0, "51 - Atelieres", kOtros, false, 14},
    };
    return lista;
}

bool existe(int codigo)
{
    return std::any_of(clases().cbegin(), clases().cend(), [codigo](const Clase &c) { return c.contiene(codigo); });
}

bool esBonificacion(int codigo)
{
    return std::any_of(clases().cbegin(), clases().cend(),
                       [codigo](const Clase &c) { return c.bonificacion && c.contiene(codigo); });
}

QStringList textosAyuda()
{
    QStringList textos;
    for (const Clase &c : clases())
        textos << c.textoAyuda();
    return textos;
}

QStringList textosConceptos()
{
    QStringList textos;
    // Stops at the first place without a class, so the concept numbers in the table must run from
    // 1 without a gap.
    for (int posicion = 1; const Clase *c = concepto(posicion); ++posicion)
        textos << c->textoAyuda();
    return textos;
}

const Clase *concepto(int posicion)
{
    // Zero marks classes outside the concept list; without this test, place 0 would find the class
    // of code 82.
    if (posicion <= 0)
        return nullptr;
    const auto c = std::find_if(clases().cbegin(), clases().cend(),
                                [posicion](const Clase &c) { return c.concepto == posicion; });
    return c != clases().cend() ? &*c : nullptr;
}

std::array<bool, kSumas> sumasDe(double codigo)
{
    std::array<bool, kSumas> en{};
    en[PagadoCuotas] = enGrupo(codigo, kCuotas, false);
    en[PagadoCarpeta] = enGrupo(codigo, kCarpeta, false);
    // Taken by exclusion rather than from the table, so an unlisted code such as 60 still lands
    // here.
    en[PagadoOtros] = !en[PagadoCuotas] && !en[PagadoCarpeta];
    // Relies on the bonus sums being consecutive in Suma: code 81 sets PagadoCarpeta and, with b =
    // 1, BonifCarpeta.
    for (int b = 0; b < 3; ++b)
        en[BonifCuotas + b] = enGrupo(codigo, kGrupoDeBonificacion[b], true);
    return en;
}

QString columnasSumas()
{
    const auto suma = [](const QString &condicion, const char *nombre) {
        return QStringLiteral(" sum(case when %1 then importe end) as %2").arg(condicion, QLatin1String(nombre));
    };
    QStringList sumas;
    // A Null codpag leaves the negated condition Null too, so it falls outside "otros" as well.
    sumas << suma(condicionDeGrupo(kCuotas, false), "cuotas") << suma(condicionDeGrupo(kCarpeta, false), "carpeta")
          << suma(QStringLiteral("not (%1 or %2)").arg(condicionDeGrupo(kCuotas, false), condicionDeGrupo(kCarpeta, false)),
                  "otros");
    const char *const bonificaciones[3] = {"bcuotas", "bcarpeta", "botros"};
    for (int b = 0; b < 3; ++b)
        sumas << suma(condicionDeGrupo(kGrupoDeBonificacion[b], true), bonificaciones[b]);
    return sumas.join(QLatin1Char(','));
}

} // namespace codigos_pago
