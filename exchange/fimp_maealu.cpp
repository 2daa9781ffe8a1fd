#include "exchange/fimp_maealu.h"

#include "platform/dates.h"
#include "platform/db/database.h"
#include "platform/db/rows.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace fimp_maealu {

namespace {

using lectura::Entero;
using lectura::Linea;

const QString kTabla = QStringLiteral("maealu");
const QString kClave = QStringLiteral("codalu");

QString conEnie(const Linea &l, int posicion, int ancho)
{
    return lectura::conEnie(l.texto(posicion, ancho));
}

QString recortadoConEnie(const Linea &l, int posicion, int ancho)
{
    return lectura::conEnie(l.recortado(posicion, ancho));
}

// The statements of the writes, made once.
struct Sentencias
{
    QString alta = lectura::sqlInsercion(kTabla, QStringList{kClave} + columnasCarga());
    QString completa = lectura::sqlActualizacion(kTabla, columnasCarga(), {kClave});
    QString parcial = lectura::sqlActualizacion(
        kTabla, {QStringLiteral("codest4"), QStringLiteral("obs2")}, {kClave});
};

const Sentencias &sentencias()
{
    static const Sentencias s;
    return s;
}

// Stored modification dates (a null QDate for Null), by code.
using Fechas = QHash<qint32, QDate>;

// Every stored student's, read in one statement.
Fechas fechasGuardadas(db::Database &base)
{
    Fechas fechas;
    base.forEachRow(QStringLiteral("select codalu, fechamodificacion from maealu"), {}, [&fechas](const db::Row &r) {
        fechas.insert(qint32(r.toInt64(0)), dates::toDate(r.value(1)));
    });
    return fechas;
}

// Those of `codigos` alone, each looked up by its key in one read
// transaction (outside one, every lookup would lock and unlock the file).
Fechas fechasGuardadas(db::Database &base, const QSet<qint32> &codigos)
{
    Fechas fechas;
    db::Transaction t(base, db::Transaction::Read::Only);
    for (qint32 codalu : codigos)
        base.forEachRow(QStringLiteral("select fechamodificacion from maealu where codalu = ?"), {codalu},
                        [&](const db::Row &r) { fechas.insert(codalu, dates::toDate(r.value(0))); });
    t.commit();
    return fechas;
}

std::optional<QDate> buscaGuardada(const Fechas &fechas, qint32 codalu)
{
    const auto it = fechas.constFind(codalu);
    if (it == fechas.constEnd())
        return std::nullopt;
    return *it;
}

// Decides a line on `fechas` and keeps there what the table holds after it:
// a code met again later in the same file is decided on that, as a lookup
// after the write would find it.
Accion decideYAnota(Fechas &fechas, const Alumno &a)
{
    const Accion accion = decide(a, buscaGuardada(fechas, a.codalu));
    if (accion == Accion::Alta || accion == Accion::Completa)
        fechas.insert(a.codalu, a.modificacionCargada);
    return accion;
}

// The lines whose whole-number fields fail are bad when the stored row (or
// an earlier line of the file) would need them: looked up, in the order of
// the file, before anything is told. Takes them out of `leidos` and gives
// their numbers.
QList<int> apartaLosQueNoSeCargan(db::Database &base, QList<Lote::Leido> &leidos)
{
    QSet<qint32> dudosos;
    for (const Lote::Leido &l : std::as_const(leidos))
        if (!l.alumno.cargable)
            dudosos.insert(l.alumno.codalu);
    if (dudosos.isEmpty())
        return {};
    Fechas fechas = fechasGuardadas(base, dudosos);
    QList<int> malos;
    QList<Lote::Leido> quedan;
    quedan.reserve(leidos.size());
    for (Lote::Leido &l : leidos) {
        if (dudosos.contains(l.alumno.codalu) && decideYAnota(fechas, l.alumno) == Accion::Malo)
            malos << l.numero;
        else
            quedan.append(std::move(l));
    }
    leidos = std::move(quedan);
    return malos;
}

} // namespace

const QStringList &columnasCarga()
{
    static const QStringList columnas = QStringLiteral(
        "apellido nombres codposp callep nrop pisop dptop barriop provinciap localidad "
        "telefono entre1 entre2 horari filori filact estpri estsec estter estuni "
        "tipodocumento nrodocumento nacionalidad fechanacimiento fechaalta "
        "fechamodificacion sexo estciv estado codest1 codest2 codest3 codest4 codest5 "
        "codest6 obs1 obs2 obs3 alergi epilep diabet asmati hipert embara tratam causa "
        "cobmed nomcob nrocob telcob clave1 clave2 clave3 clave4 email")
                                            .split(QLatin1Char(' '));
    return columnas;
}

Alumno lee(const Linea &l, int nroFilial)
{
    Alumno a;
    a.linea = l;
    a.codalu = l.entero(1, 6, Entero::Largo);
    // Both branch codes are read before either is compared.
    a.filori = l.entero(231, 3, Entero::Corto);
    a.filact = l.entero(234, 3, Entero::Corto);
    if (a.filori != nroFilial && a.filact != nroFilial)
        throw lectura::RegistroMalo();
    // The other whole-number fields of cargaMaealu: one that fails leaves the
    // line fit for a partial update only.
    a.cargable = true;
    const auto numero = [&l, &a](int posicion, int ancho, Entero tipo) {
        try {
            return l.entero(posicion, ancho, tipo);
        } catch (const lectura::RegistroMalo &) {
            a.cargable = false;
            return 0;
        }
    };
    a.tipodocumento = numero(241, 1, Entero::Byte);
    a.nrodocumento = numero(242, 9, Entero::Largo);
    a.clave1 = numero(613, 6, Entero::Largo);
    a.clave2 = numero(619, 6, Entero::Largo);
    a.nacimiento = l.fecha(271);
    a.alta = l.fecha(279);
    const QVariant modificacion = l.fecha(287);
    a.modificacion = modificacion.toDate();
    a.modificacionCargada = modificacion.isValid() ? a.modificacion : a.alta.toDate();
    return a;
}

void carga(const Alumno &a, QVariantList &v)
{
    const Linea &l = a.linea;
    v << recortadoConEnie(l, 7, 20)          // apellido
      << recortadoConEnie(l, 27, 30)         // nombres
      << l.recortado(57, 8)                  // codposp
      << recortadoConEnie(l, 65, 20)         // callep
      << l.recortado(85, 10)                 // nrop
      << l.recortado(95, 5)                  // pisop
      << l.recortado(100, 5)                 // dptop
      << recortadoConEnie(l, 105, 15)        // barriop
      << l.recortado(120, 1)                 // provinciap
      << recortadoConEnie(l, 121, 20)        // localidad
      << l.recortado(141, 20)                // telefono
      << l.recortado(161, 20)                // entre1
      << l.recortado(181, 20)                // entre2
      << l.recortado(201, 30)                // horari
      << a.filori << a.filact
      << l.texto(237, 1) << l.texto(238, 1) << l.texto(239, 1) << l.texto(240, 1)   // estpri..estuni
      << a.tipodocumento << a.nrodocumento
      << l.recortado(251, 20)                // nacionalidad
      << a.nacimiento << a.alta
      << (a.modificacionCargada.isValid() ? QVariant(a.modificacionCargada) : QVariant());
    QString estado = l.mayusculas(297, 1);
    if (lectura::recorta(estado).isEmpty())
        estado = QStringLiteral("A");
    v << l.texto(295, 1) << l.texto(296, 1) << estado;   // sexo, estciv, estado
    for (int p = 298; p <= 308; p += 2)
        v << l.texto(p, 2);                               // codest1..codest6
    v << conEnie(l, 310, 60) << conEnie(l, 370, 60) << conEnie(l, 430, 60);   // obs1..obs3
    for (int p = 490; p <= 496; ++p)
        v << l.texto(p, 1);                               // alergi..tratam
    v << conEnie(l, 497, 50)                 // causa
      << l.texto(547, 1)                     // cobmed
      << conEnie(l, 548, 30)                 // nomcob
      << l.texto(578, 15)                    // nrocob
      << l.texto(593, 20)                    // telcob
      << a.clave1 << a.clave2
      << l.texto(625, 10)                    // clave3
      << l.texto(635, 20)                    // clave4
      << l.texto(655, 30);                   // email
}

Accion decide(const Alumno &alumno, const std::optional<QDate> &guardada)
{
    if (!guardada)
        return alumno.cargable ? Accion::Alta : Accion::Malo;
    if (!alumno.modificacion.isValid())
        return Accion::Intacto;
    if (guardada->isValid() && alumno.modificacion > *guardada)
        return alumno.cargable ? Accion::Completa : Accion::Malo;
    return Accion::Parcial;
}

const cp1252::RecordLayout &diseno()
{
    static const cp1252::RecordLayout d{kLargoLinea, {{1, 6}}};
    return d;
}

Lote prepara(db::Database &base, const lectura::Archivo &archivo, int nroFilial, lectura::Cuentas &cuentas,
             const lectura::AvisoRegistroMalo &registroMalo)
{
    Lote lote{archivo.contenido(), {}};
    const QList<lectura::Renglon> lineas = lectura::registros(archivo);

    // Every line read once; one whose key or branch fails, or that is not
    // one whole record, is bad whatever the table holds.
    lote.leidos.reserve(lineas.size());
    QList<int> malos;
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const int numero = int(i + 1);
        ++cuentas.leidos;
        lectura::avanza();
        try {
            if (!lineas[i].entero())
                throw lectura::RegistroMalo();
            lote.leidos.append({numero, lee(Linea(lineas[i].bytes), nroFilial)});
        } catch (const lectura::RegistroMalo &) {
            malos << numero;
        }
    }
    malos += apartaLosQueNoSeCargan(base, lote.leidos);

    // The bad records told in line order while no transaction is open.
    std::sort(malos.begin(), malos.end());
    for (int numero : std::as_const(malos)) {
        ++cuentas.errores;
        registroMalo(numero);
    }
    return lote;
}

// A student that a failed import already wrote is met again and decided
// like any stored one, so a file read twice leaves the table as read once.
void aplica(db::Database &base, const Lote &lote, lectura::Cuentas &escritas, QList<int> &tardios)
{
    if (lote.leidos.isEmpty())
        return;
    const Sentencias &sql = sentencias();
    Fechas guardadas = fechasGuardadas(base);
    QVariantList valores;   // reused: one list for every row
    valores.reserve(columnasCarga().size() + 1);
    for (const Lote::Leido &l : lote.leidos) {
        lectura::avanza();
        const Alumno &a = l.alumno;
        switch (decideYAnota(guardadas, a)) {
        case Accion::Alta:
            valores.clear();
            valores.append(a.codalu);
            carga(a, valores);
            base.execute(sql.alta, valores);
            ++escritas.altas;
            break;
        case Accion::Completa:
            valores.clear();
            carga(a, valores);
            valores.append(a.codalu);
            base.execute(sql.completa, valores);
            ++escritas.actualizados;
            break;
        case Accion::Parcial:
            base.execute(sql.parcial, {a.linea.texto(304, 2), conEnie(a.linea, 370, 60), a.codalu});
            break;
        case Accion::Intacto:
            ++escritas.actualizados;
            break;
        case Accion::Malo:
            tardios << l.numero;
            break;
        }
    }
}

void importa(db::Database &base, const QByteArray &contenido, int nroFilial,
             lectura::Cuentas &cuentas, const lectura::AvisoRegistroMalo &registroMalo)
{
    const lectura::Archivo archivo(contenido, diseno());
    lectura::escribeSola(base, lectura::escritura(prepara(base, archivo, nroFilial, cuentas, registroMalo), aplica),
                         cuentas, registroMalo);
}

} // namespace fimp_maealu
