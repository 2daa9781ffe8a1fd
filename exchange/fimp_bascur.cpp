/*
 * Turns fixed-width course lines into rows of bascur and clases. prepara reads and checks the
 * whole file first, collecting good records and reporting bad ones; aplica then writes the
 * collected records, and importa hands both to lectura::escribeSola. A record carries its column
 * values in the order of columnas(), since the SQL pairs them by position, and its class slots as
 * raw bytes whose day and hours are decoded only on writing.
 */
#include "exchange/fimp_bascur.h"

#include "platform/db/database.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace fimp_bascur {

namespace {

using lectura::Entero;
using lectura::Linea;

// A one-character number: its digit, or 0 for anything else.
int digito(const Linea &l, int posicion)
{
    // The size test covers a position beyond the end of a short line. A bad digit gives 0 and does
    // not reject the record.
    const QByteArray c = l.corta(posicion, 1);
    return c.size() == 1 && c[0] >= '0' && c[0] <= '9' ? c[0] - '0' : 0;
}

// A piece without bytes also counts as blank.
bool enBlanco(const Linea &l, int posicion, int ancho)
{
    for (char c : l.corta(posicion, ancho))
        if (c != ' ')
            return false;
    return true;
}

// Course and date alone identify a class; a different room or hour does not make another one.
struct ClaveClase
{
    qint32 nrocur;
    QDate feccla;
    bool operator==(const ClaveClase &o) const { return nrocur == o.nrocur && feccla == o.feccla; }
};
size_t qHash(const ClaveClase &c, size_t semilla = 0)
{
    // The second seed differs so that equal numbers in both halves do not cancel out in the XOR.
    // The global qHash is named explicitly because this overload hides it.
    return ::qHash(c.nrocur, semilla) ^ ::qHash(c.feccla.toJulianDay(), semilla + 1);
}

} // namespace

// nrocur is left out as it is the key: the insert puts it first, the update last. A change of
// order here needs the same change in lee.
const QStringList &columnas()
{
    static const QStringList c = QStringLiteral(
        "codcur codpro codfil observ estado cancuo impcuo fecres fecini canini fecfin canfin "
        "horario clatot valcur")
                                     .split(QLatin1Char(' '));
    return c;
}

std::optional<Clase> clase(const Linea &l, int k)
{
    const int p = inicioClase(k);
    // The date fills p to p + 7, so a line ending earlier has no usable slot. That slot is skipped
    // and the record stays good.
    if (l.largo() < p + 7)
        return std::nullopt;
    const QVariant fecha = l.fecha(p, lectura::OrdenFecha::DiaMesAnio);
    if (!fecha.isValid())
        return std::nullopt;
    Clase c;
    c.feccla = fecha.toDate();
    c.aula = quint8(digito(l, p + 9));
    c.cancla = quint8(digito(l, p + 11));
    // The line may end inside the slot, so only the first `largo` bytes count. The slot size has
    // to fit a quint8.
    const QByteArray bytes = l.corta(p, int(c.slot.size()));
    c.largo = quint8(bytes.size());
    std::copy(bytes.cbegin(), bytes.cend(), c.slot.begin());
    return c;
}

namespace {

// The slot's bytes as a line of their own, positions counted from its start.
Linea lineaDe(const Clase &c)
{
    return Linea(QByteArray(c.slot.data(), c.largo));
}

} // namespace

QString Clase::diasem() const
{
    // Positions here start at 1 within the slot: the date takes 1 to 8 and the day follows at 9,
    // which is p + 8 in the full line.
    return lineaDe(*this).mayusculas(9, 1);
}

QString Clase::hordes() const
{
    return lineaDe(*this).texto(15, 4);
}

QString Clase::horhas() const
{
    return lineaDe(*this).texto(19, 4);
}

// Gives a complete record or throws RegistroMalo. A record of another branch is treated as bad
// too.
Curso lee(const Linea &l, int nroFilial)
{
    Curso c;
    c.nrocur = l.entero(1, 6, Entero::Largo);
    const qint32 codfil = l.entero(13, 3, Entero::Corto);
    if (codfil != nroFilial)
        throw lectura::RegistroMalo();
    c.valores << l.entero(7, 3, Entero::Corto)     // codcur
              << l.entero(10, 3, Entero::Corto)    // codpro
              << codfil
              << l.recortado(16, 180)              // observ
              << l.texto(196, 1)                   // estado, as cut
              << l.entero(197, 2, Entero::Byte)    // cancuo
              << l.importe(199, 7)                 // impcuo
              << l.fecha(208)                      // fecres
              << l.fecha(216)                      // fecini
              << l.entero(224, 2, Entero::Byte)    // canini
              << l.fecha(226)                      // fecfin
              << l.entero(234, 2, Entero::Byte);   // canfin
    // Slots are kept in line order, which matters because aplica lets the first one with a date
    // win.
    for (int k = 1; k <= kClases; ++k)
        if (const std::optional<Clase> cl = clase(l, k))
            c.clases.append(*cl);
    // Blank totals become 0 without reaching the number readers. The blank test spans seven
    // positions for importe's 5; impcuo shows the same two extra, with 7 at position 199 and the
    // next field at 208.
    c.valores << l.recortado(3756, 60)             // horario
              << (enBlanco(l, 3816, 3) ? 0 : l.entero(3816, 3, Entero::Corto))                 // clatot
              << (enBlanco(l, 3819, 7) ? 0.0 : l.importe(3819, 5));                           // valcur
    return c;
}

const cp1252::RecordLayout &diseno()
{
    static const cp1252::RecordLayout d{kLargoLinea, {{1, 6}}};
    return d;
}

// Does not touch the database. leidos counts each line, including those passed over silently, so
// it can exceed good records plus errors. Reported line numbers start at 1.
QList<Curso> prepara(const lectura::Archivo &archivo, int nroFilial, lectura::Cuentas &cuentas,
                     const lectura::AvisoRegistroMalo &registroMalo)
{
    const QList<lectura::Renglon> lineas = lectura::registros(archivo);

    // Every line read and checked first; bad records told in line order
    // while no transaction is open.
    QList<Curso> buenos;
    buenos.reserve(lineas.size());
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        ++cuentas.leidos;
        lectura::avanza();
        if (!lineas[i].entero()) {
            // Lines run together: told, whatever their first course number.
            ++cuentas.errores;
            registroMalo(int(i + 1));
            continue;
        }
        const Linea linea(lineas[i].bytes);
        try {
            // The value is discarded; only the throw matters. Without this step lee would throw
            // for the same line and it would be counted and reported as an error.
            linea.entero(1, 6, Entero::Largo);
        } catch (const lectura::RegistroMalo &) {
            continue;   // no course number: passed over without a word
        }
        try {
            buenos.append(lee(linea, nroFilial));
        } catch (const lectura::RegistroMalo &) {
            ++cuentas.errores;
            registroMalo(int(i + 1));
        }
    }
    return buenos;
}

// The calendar is emptied and rebuilt in the same transaction as the course
// instances, so it is never seen half made.
void aplica(db::Database &base, const QList<Curso> &cursos, lectura::Cuentas &escritas, QList<int> &)
{
    const QString existe = QStringLiteral("select count(*) from bascur where nrocur = ?");
    const QString inserta =
        lectura::sqlInsercion(QStringLiteral("bascur"), QStringList{QStringLiteral("nrocur")} + columnas());
    const QString actualiza =
        lectura::sqlActualizacion(QStringLiteral("bascur"), columnas(), {QStringLiteral("nrocur")});
    const QString insertaClase = lectura::sqlInsercion(
        QStringLiteral("clases"),
        QString::fromLatin1("nrocur feccla diasem aula cancla hordes horhas").split(QLatin1Char(' ')));
    // Empties the whole table, so courses absent from the file lose their classes while their
    // bascur rows remain.
    base.execute(QStringLiteral("delete from clases"));
    // Spans all records, not one course: if a course appears twice, its earlier line wins for each
    // shared date.
    QSet<ClaveClase> clasesPuestas;
    for (const Curso &c : cursos) {
        lectura::avanza();
        for (const Clase &cl : c.clases) {
            const ClaveClase clave{c.nrocur, cl.feccla};
            if (clasesPuestas.contains(clave))
                continue;   // the first slot with a date wins
            clasesPuestas.insert(clave);
            base.execute(insertaClase, {c.nrocur, cl.feccla, cl.diasem(), int(cl.aula), int(cl.cancla), cl.hordes(),
                                        cl.horhas()});
        }
        // Asked anew for each record, so a course repeated in the file is inserted once and then
        // updated: its later values stay, and it counts in both altas and actualizados.
        if (base.scalar(existe, {c.nrocur}).toInt() > 0) {
            base.execute(actualiza, c.valores + QVariantList{c.nrocur});
            ++escritas.actualizados;
        } else {
            base.execute(inserta, QVariantList{c.nrocur} + c.valores);
            ++escritas.altas;
        }
    }
}

// prepara is evaluated as an argument and so has finished, with its messages shown, before
// escribeSola starts writing.
void importa(db::Database &base, const QByteArray &contenido, int nroFilial,
             lectura::Cuentas &cuentas, const lectura::AvisoRegistroMalo &registroMalo)
{
    const lectura::Archivo archivo(contenido, diseno());
    lectura::escribeSola(base, lectura::escritura(prepara(archivo, nroFilial, cuentas, registroMalo), aplica), cuentas,
                         registroMalo);
}

} // namespace fimp_bascur
