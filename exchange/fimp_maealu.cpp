#include "exchange/fimp_maealu.h"

#include "platform/dates.h"
#include "platform/db/database.h"

#include <QHash>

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

} // namespace

QVariantList carga(const Linea &l)
{
    QVariantList v;
    v.reserve(55);
    carga(l, v);
    return v;
}

void carga(const Linea &l, QVariantList &v)
{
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
      << l.entero(231, 3, Entero::Corto)     // filori
      << l.entero(234, 3, Entero::Corto)     // filact
      << l.texto(237, 1) << l.texto(238, 1) << l.texto(239, 1) << l.texto(240, 1)   // estpri..estuni
      << l.entero(241, 1, Entero::Byte)      // tipodocumento
      << l.entero(242, 9, Entero::Largo)     // nrodocumento
      << l.recortado(251, 20);               // nacionalidad
    const QVariant nacimiento = l.fecha(271);
    const QVariant alta = l.fecha(279);
    const QVariant modificacion = l.fecha(287);
    v << nacimiento << alta << (modificacion.isValid() ? modificacion : alta);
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
      << l.entero(613, 6, Entero::Largo)     // clave1
      << l.entero(619, 6, Entero::Largo)     // clave2
      << l.texto(625, 10)                    // clave3
      << l.texto(635, 20)                    // clave4
      << l.texto(655, 30);                   // email
}

namespace {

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

// Every stored student's modification date (a null QDate for Null), by code.
QHash<qint32, QDate> fechasGuardadas(db::Database &base)
{
    QHash<qint32, QDate> fechas;
    db::Snapshot s = base.snapshot(QStringLiteral("select codalu, fechamodificacion from maealu"));
    fechas.reserve(s.recordCount());
    for (; !s.eof(); s.moveNext())
        fechas.insert(s.value(0).toInt(), dates::toDate(s.value(1)));
    return fechas;
}

// What the table holds after `accion`: a code met again later in the same
// file is decided on it, as a lookup after the write would find it.
void anota(QHash<qint32, QDate> &fechas, const Alumno &a, Accion accion)
{
    if (accion == Accion::Alta || accion == Accion::Completa)
        fechas.insert(a.codalu, a.modificacionCargada);
}

std::optional<QDate> buscaGuardada(const QHash<qint32, QDate> &fechas, qint32 codalu)
{
    const auto it = fechas.constFind(codalu);
    if (it == fechas.constEnd())
        return std::nullopt;
    return *it;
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

Alumno lee(const Linea &linea, int nroFilial)
{
    Alumno a;
    a.codalu = linea.entero(1, 6, Entero::Largo);
    // Both branch codes are read before either is compared.
    const qint32 origen = linea.entero(231, 3, Entero::Corto);
    const qint32 actual = linea.entero(234, 3, Entero::Corto);
    if (origen != nroFilial && actual != nroFilial)
        throw lectura::RegistroMalo();
    // The whole-number fields of cargaMaealu (the branch codes read above);
    // its other fields cannot fail.
    try {
        linea.entero(241, 1, Entero::Byte);
        linea.entero(242, 9, Entero::Largo);
        linea.entero(613, 6, Entero::Largo);
        linea.entero(619, 6, Entero::Largo);
        a.cargable = true;
    } catch (const lectura::RegistroMalo &) {
        a.cargable = false;
    }
    a.modificacion = linea.fecha(287).toDate();
    a.modificacionCargada = a.modificacion.isValid() ? a.modificacion : linea.fecha(279).toDate();
    return a;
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

lectura::Escritura prepara(db::Database &base, const QByteArray &contenido, int nroFilial,
                           lectura::Cuentas &cuentas, const lectura::AvisoRegistroMalo &registroMalo)
{
    const QList<QByteArray> lineas = lectura::registros(contenido);

    // Every line read and checked first; its bad records told in line order
    // while no transaction is open. The stored students' modification dates
    // are read in one statement: a lookup a line outside a transaction would
    // lock and unlock the file (and check it for changes) once per line.
    QHash<qint32, QDate> guardadas;
    if (!lineas.isEmpty())
        guardadas = fechasGuardadas(base);
    struct Bueno
    {
        int indice;       // of the line; its fields are cut again when written
        Alumno alumno;
    };
    QList<Bueno> buenos;
    buenos.reserve(lineas.size());
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const int numero = int(i + 1);
        ++cuentas.leidos;
        lectura::avanza();
        try {
            const Alumno a = lee(Linea(lineas[i]), nroFilial);
            const Accion accion = decide(a, buscaGuardada(guardadas, a.codalu));
            if (accion == Accion::Malo)
                throw lectura::RegistroMalo();
            anota(guardadas, a, accion);
            buenos.append({int(i), a});
        } catch (const lectura::RegistroMalo &) {
            ++cuentas.errores;
            registroMalo(numero);
        }
    }
    if (buenos.isEmpty())
        return {};

    // The good records, written in the write transaction, each decided again
    // on what the table holds then (another workstation may have changed
    // students while the messages were shown). A student that a failed
    // import already wrote is met again and decided like any stored one, so
    // a file read twice leaves the table as read once. The lines are views
    // of the content, which the writes keep.
    return [contenido, lineas, buenos = std::move(buenos)](db::Database &base, lectura::Cuentas &escritas,
                                                         QList<int> &tardios) {
        const Sentencias &sql = sentencias();
        QHash<qint32, QDate> guardadas = fechasGuardadas(base);
        QVariantList valores;   // reused: one list for every row
        valores.reserve(columnasCarga().size() + 1);
        for (const Bueno &b : buenos) {
            lectura::avanza();
            const Alumno &a = b.alumno;
            const Linea linea(lineas[b.indice]);
            const Accion accion = decide(a, buscaGuardada(guardadas, a.codalu));
            anota(guardadas, a, accion);
            switch (accion) {
            case Accion::Alta:
                valores.clear();
                valores.append(a.codalu);
                carga(linea, valores);
                base.execute(sql.alta, valores);
                ++escritas.altas;
                break;
            case Accion::Completa:
                valores.clear();
                carga(linea, valores);
                valores.append(a.codalu);
                base.execute(sql.completa, valores);
                ++escritas.actualizados;
                break;
            case Accion::Parcial:
                base.execute(sql.parcial, {linea.texto(304, 2), conEnie(linea, 370, 60), a.codalu});
                break;
            case Accion::Intacto:
                ++escritas.actualizados;
                break;
            case Accion::Malo:
                tardios << b.indice + 1;
                break;
            }
        }
    };
}

void importa(db::Database &base, const QByteArray &contenido, int nroFilial,
             lectura::Cuentas &cuentas, const lectura::AvisoRegistroMalo &registroMalo)
{
    lectura::escribeSola(base, prepara(base, contenido, nroFilial, cuentas, registroMalo), cuentas, registroMalo);
}

} // namespace fimp_maealu
