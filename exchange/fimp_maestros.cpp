/*
 * Turns fixed-width catalogue lines into keyed records and hands them to the merge in lectura.
 * Each catalogue has a table description (table name, key columns, value columns, line length and
 * key positions) and a loader that cuts one line into a Registro. The two meet only by position:
 * the loader's n-th value goes with the n-th column named, and the same holds for the keys. So a
 * field added, dropped or moved in one must change in the other too. Positions count from 1.
 */
#include "exchange/fimp_maestros.h"

namespace fimp_maestros {

namespace {

using lectura::Entero;
using lectura::Linea;
using lectura::Registro;

// Names must be parted by exactly one space: a double space would yield an empty column name.
// Where a list spans two literals, the space ending the first keeps names apart, as with hortot
// and cancuo.
QStringList columnas(const char *nombres)
{
    return QString::fromLatin1(nombres).split(QLatin1Char(' '));
}

// Trims first, then passes the text through conEnie; the plain recortado fields skip that second
// step.
QString recortadoConEnie(const Linea &l, int posicion, int ancho)
{
    return lectura::conEnie(l.recortado(posicion, ancho));
}

// A three-digit code at `posicion`: the key of the catalogues.
qint32 codigo(const Linea &l, int posicion)
{
    return l.entero(posicion, 3, Entero::Corto);
}

} // namespace

const lectura::TablaPorClave &tablaMaecur()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid for a staged merge.
    static const lectura::TablaPorClave t{
        QStringLiteral("maecur"), {QStringLiteral("codcur")},
        columnas("descri desext1 desext2 desext3 estado basper cancla vezsem horcla hortot "
                 "cancuo impcuo certif impcur impder observ tipo"),
        {740, {{1, 3}}}};
    return t;
}

const lectura::TablaPorClave &tablaMaepro()
{
    static const lectura::TablaPorClave t{
        QStringLiteral("maepro"), {QStringLiteral("codigo")},
        columnas("nombre domici locali codpos codpro telefo celular email obser1 obser2 obser3 "
                 "estado fecnac fecalt titulo califi"),
        {465, {{1, 3}}}};
    return t;
}

const lectura::TablaPorClave &tablaMaeact()
{
    static const lectura::TablaPorClave t{
        QStringLiteral("maeact"), {QStringLiteral("codact")},
        columnas("descri desext1 desext2 desext3 estado certif horario impact observ fecha codfil"), {781, {{1, 3}}}};
    return t;
}

// The key spans two fields, 1-3 and 4-6, so the same teacher may appear once for each course.
const lectura::TablaPorClave &tablaProcur()
{
    static const lectura::TablaPorClave t{QStringLiteral("procur"),
                                          {QStringLiteral("codpro"), QStringLiteral("codcur")},
                                          {QStringLiteral("observ")},
                                          {66, {{1, 3}, {4, 3}}}};
    return t;
}

// A RegistroMalo from the code, a number or an amount leaves the function before r is returned, so
// no half-filled record reaches the merge. An amount's field runs two positions past the width
// passed: importe(652, 7) is followed by the field at 661, not 659.
Registro cargaMaecur(const Linea &l)
{
    Registro r;
    r.clave << codigo(l, 1);
    // Upper case before trimming; the description is the one field both get.
    r.valores << lectura::conEnie(lectura::recorta(l.mayusculas(4, 35)))
              << recortadoConEnie(l, 39, 255)          // desext1
              << recortadoConEnie(l, 294, 255)         // desext2
              << recortadoConEnie(l, 549, 90)          // desext3
              << l.recortado(639, 1)                   // estado
              << l.recortado(640, 1)                   // basper
              << l.entero(641, 3, Entero::Corto)       // cancla
              << l.entero(644, 1, Entero::Byte)        // vezsem
              << l.entero(645, 2, Entero::Byte)        // horcla
              << l.entero(647, 3, Entero::Corto)       // hortot
              << l.entero(650, 2, Entero::Byte)        // cancuo
              << l.importe(652, 7)                     // impcuo
              << l.recortado(661, 1)                   // certif
              << l.importe(662, 7)                     // impcur
              << l.importe(671, 7)                     // impder
              << recortadoConEnie(l, 680, 60)          // observ
              << l.mayusculas(740, 1);                 // tipo, not trimmed
    return r;
}

// The only number read is the code. Dates take eight positions each: 389-396, 397-404, and the
// title starts at 405.
Registro cargaMaepro(const Linea &l)
{
    Registro r;
    r.clave << codigo(l, 1);
    r.valores << recortadoConEnie(l, 4, 40)      // nombre
              << recortadoConEnie(l, 44, 40)     // domici
              << recortadoConEnie(l, 84, 25)     // locali
              << l.recortado(109, 8)             // codpos
              << l.recortado(117, 1)             // codpro: the province letter
              << l.recortado(118, 25)            // telefo
              << l.recortado(143, 25)            // celular
              << l.recortado(168, 40)            // email
              << recortadoConEnie(l, 208, 60)    // obser1
              << recortadoConEnie(l, 268, 60)    // obser2
              << recortadoConEnie(l, 328, 60)    // obser3
              << l.recortado(388, 1)             // estado
              << l.fecha(389)                    // fecnac
              << l.fecha(397)                    // fecalt
              << l.recortado(405, 60)            // titulo
              << l.recortado(465, 1);            // califi
    return r;
}

Registro cargaMaeact(const Linea &l)
{
    Registro r;
    r.clave << codigo(l, 1);
    // A blank certif is stored as N; cargaMaecur keeps its own as it comes.
    QString certif = l.recortado(640, 1);
    if (certif.isEmpty())
        certif = QStringLiteral("N");
    // An amount or a branch that is no number is no failure: 0 and Null.
    double impact = 0;
    // Read apart from the chain below, where a throw would lose the whole record. Only
    // RegistroMalo is absorbed; another exception still goes up.
    try {
        impact = l.importe(701, 8);
    } catch (const lectura::RegistroMalo &) {
    }
    QVariant codfil;
    // On failure codfil stays an invalid QVariant, which is bound as Null, so an unreadable branch
    // differs from branch 0.
    try {
        codfil = l.entero(779, 3, Entero::Corto);
    } catch (const lectura::RegistroMalo &) {
    }
    r.valores << recortadoConEnie(l, 4, 35)      // descri, letter case kept
              << recortadoConEnie(l, 39, 255)    // desext1
              << recortadoConEnie(l, 294, 255)   // desext2
              << recortadoConEnie(l, 549, 90)    // desext3
              << l.recortado(639, 1)             // estado
              << certif
              << l.recortado(641, 60)            // horario
              << impact
              << recortadoConEnie(l, 711, 60)    // observ
              << l.fecha(771)                    // fecha
              << codfil;
    return r;
}

Registro cargaProcur(const Linea &l)
{
    Registro r;
    // Same order as the key columns codpro, codcur: a line starting 012345 gives teacher 12 and
    // course 345. Swapped, the pair would be stored under the wrong codes.
    r.clave << codigo(l, 1) << codigo(l, 4);   // teacher first
    r.valores << l.recortado(7, 60);
    return r;
}

// Merges from bytes in one call. The import sequence instead passes the same table and loader to
// preparaMezcla, so a change to either reaches both routes.
void importaMaecur(db::Database &base, const QByteArray &contenido, lectura::Cuentas &cuentas,
                   const lectura::AvisoRegistroMalo &registroMalo)
{
    lectura::mezclaPorClave(base, contenido, tablaMaecur(), cargaMaecur, cuentas, registroMalo);
}

void importaMaepro(db::Database &base, const QByteArray &contenido, lectura::Cuentas &cuentas,
                   const lectura::AvisoRegistroMalo &registroMalo)
{
    lectura::mezclaPorClave(base, contenido, tablaMaepro(), cargaMaepro, cuentas, registroMalo);
}

void importaMaeact(db::Database &base, const QByteArray &contenido, lectura::Cuentas &cuentas,
                   const lectura::AvisoRegistroMalo &registroMalo)
{
    lectura::mezclaPorClave(base, contenido, tablaMaeact(), cargaMaeact, cuentas, registroMalo);
}

void importaProcur(db::Database &base, const QByteArray &contenido, lectura::Cuentas &cuentas,
                   const lectura::AvisoRegistroMalo &registroMalo)
{
    lectura::mezclaPorClave(base, contenido, tablaProcur(), cargaProcur, cuentas, registroMalo);
}

} // namespace fimp_maestros
