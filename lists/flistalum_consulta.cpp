#include "lists/flistalum_consulta.h"

#include "platform/dates.h"

#include <QDate>
#include <QRegularExpression>

namespace flistalum_consulta {

namespace {

const char *const kColumnas = "select ma.codalu, ma.apellido, ma.nombres, ma.obs1, ma.telefono, "
                              "ma.fechanacimiento, ma.estado, ma.email from maealu ma";
const char *const kTablas = ", basasi ba, bascur bc";
const char *const kAgrupa = " group by ma.codalu, ma.apellido, ma.nombres, ma.obs1, ma.telefono, "
                            "ma.fechanacimiento, ma.estado, ma.email";
// The enrolment row of a student in a course instance, and its instance.
const char *const kInscripcion =
    "ba.codalu = ma.codalu and ba.feccla = '1900-01-01 00:00:00' and ba.nrocur = bc.nrocur";

// One condition of the list with its values.
struct Pieza
{
    QString sql;
    QVariantList parametros;
};

Pieza piezaCodigo(const Filtros &f)
{
    Pieza p;
    if (f.codigo) {
        p.sql = QStringLiteral("(bc.codcur = ?");
        p.parametros << *f.codigo;
        for (int extra : f.codigosExtra) {
            p.sql += QStringLiteral(" or bc.codcur = ?");
            p.parametros << extra;
        }
        p.sql += QStringLiteral(") and ") + QLatin1String(kInscripcion);
    } else if (f.profesor) {
        // The teacher's condition needs the enrolments and instances joined.
        p.sql = QLatin1String(kInscripcion);
    }
    return p;
}

Pieza piezaNumero(const Filtros &f)
{
    Pieza p;
    if (!f.nrocur)
        return p;
    p.sql = QStringLiteral("ba.nrocur = ?");
    p.parametros << *f.nrocur;
    // Without a course code or a situation nothing else joins the enrolments.
    if (!f.codigo && f.situacion == Situacion::Todos)
        p.sql += QStringLiteral(" and ") + QLatin1String(kInscripcion);
    return p;
}

Pieza piezaValor(const char *columna, const std::optional<QString> &valor)
{
    Pieza p;
    if (valor) {
        p.sql = QLatin1String(columna) + QStringLiteral(" = ?");
        p.parametros << *valor;
    }
    return p;
}

Pieza piezaLetra(const char *columna, const std::optional<QChar> &letra)
{
    return piezaValor(columna, letra ? std::optional<QString>(QString(*letra)) : std::nullopt);
}

// Month and day of the birth date (stored "yyyy-mm-dd hh:mm:ss") as "mmdd".
Pieza piezaCumple(const char *comparacion, const std::optional<QString> &mmdd)
{
    Pieza p;
    if (mmdd) {
        p.sql = QStringLiteral("substr(ma.fechanacimiento, 6, 2) || substr(ma.fechanacimiento, 9, 2) ")
                + QLatin1String(comparacion) + QStringLiteral(" ?");
        p.parametros << *mmdd;
    }
    return p;
}

// The enrolment's own "yymmdd" start or end, compared as text.
Pieza piezaYymmdd(const char *columna, const char *comparacion, const std::optional<QString> &yymmdd)
{
    Pieza p;
    if (yymmdd) {
        p.sql = QStringLiteral("substr(%1, 1, 6) %2 ?").arg(QLatin1String(columna), QLatin1String(comparacion));
        p.parametros << *yymmdd;
    }
    return p;
}

Pieza piezaSituacion(const Filtros &f)
{
    Pieza p;
    const char *asiste = nullptr;
    switch (f.situacion) {
    case Situacion::Cursando: asiste = "0"; break;
    case Situacion::Abandono: asiste = "1"; break;
    case Situacion::Finalizo: asiste = "2"; break;
    case Situacion::Todos: break;
    }
    if (asiste)
        p.sql = QStringLiteral("ba.asiste = %1 and ").arg(QLatin1String(asiste)) + QLatin1String(kInscripcion);
    else if (f.hayFechasCurso())
        p.sql = QLatin1String(kInscripcion);
    return p;
}

Pieza piezaProfesor(const Filtros &f)
{
    Pieza p;
    if (f.profesor) {
        p.sql = QStringLiteral("bc.codpro = ?");
        p.parametros << *f.profesor;
    }
    return p;
}

} // namespace

Consulta consultaAlumnos(const Filtros &f)
{
    const Pieza piezas[] = {
        piezaCodigo(f),
        piezaNumero(f),
        piezaLetra("ma.estado", f.estado),
        piezaLetra("ma.sexo", f.sexo),
        piezaValor("ma.localidad", f.localidad),
        piezaValor("ma.barriop", f.barrio),
        piezaValor("ma.codest1", f.codest[0]),
        piezaValor("ma.codest2", f.codest[1]),
        piezaValor("ma.codest3", f.codest[2]),
        piezaValor("ma.codest4", f.codest[3]),
        piezaValor("ma.codest5", f.codest[4]),
        piezaValor("ma.codest6", f.codest[5]),
        piezaCumple(">=", f.cumpleDesde),
        piezaYymmdd("ba.ini", ">=", f.iniDesde),
        piezaYymmdd("ba.ini", "<=", f.iniHasta),
        piezaYymmdd("ba.fin", ">=", f.finDesde),
        piezaYymmdd("ba.fin", "<=", f.finHasta),
        piezaCumple("<=", f.cumpleHasta),
        piezaSituacion(f),
        piezaProfesor(f),
    };
    Consulta c;
    c.agrupa = f.situacion != Situacion::Todos || f.hayFechasCurso();
    const bool unida = f.codigo || f.nrocur || c.agrupa || f.profesor;
    if (unida)
        c.desde = QLatin1String(kTablas);
    bool primera = true;
    for (const Pieza &p : piezas) {
        if (p.sql.isEmpty())
            continue;
        c.desde += (primera ? QStringLiteral(" where ") : QStringLiteral(" and ")) + p.sql;
        c.parametros += p.parametros;
        primera = false;
    }
    if (c.agrupa)
        c.desde += QLatin1String(kAgrupa);
    c.sql = QLatin1String(kColumnas) + c.desde;
    return c;
}

QString ordenPorColumna(int columna, bool descendente)
{
    struct Orden
    {
        const char *columna;
        const char *segunda;
    };
    static const Orden ordenes[8] = {
        {"ma.codalu", nullptr},   {"ma.apellido", "ma.nombres"}, {"ma.nombres", "ma.apellido"},
        {"ma.obs1", "ma.apellido"}, {"ma.telefono", nullptr},       {"ma.fechanacimiento", nullptr},
        {"ma.estado", "ma.apellido"}, {"ma.email", nullptr},
    };
    if (columna < 0 || columna >= 8)
        return QString();
    QString orden = QStringLiteral(" order by ") + QLatin1String(ordenes[columna].columna)
                    + (descendente ? QStringLiteral(" desc") : QStringLiteral(" asc"));
    if (ordenes[columna].segunda)
        orden += QStringLiteral(", ") + QLatin1String(ordenes[columna].segunda);
    return orden;
}

Consulta consultaAmpliada(const Consulta &lista)
{
    Consulta c;
    c.sql = QStringLiteral("select ma.codalu, ma.apellido, ma.nombres, ma.codposp, ma.callep, ma.nrop, "
                           "ma.pisop, ma.dptop, ma.localidad, ma.email, ma.telefono from maealu ma")
            + lista.desde;
    // The grouping covers the added columns too, so each student comes once.
    if (lista.agrupa)
        c.sql += QStringLiteral(", ma.codposp, ma.callep, ma.nrop, ma.pisop, ma.dptop, ma.localidad");
    c.parametros = lista.parametros;
    c.desde = lista.desde;
    c.agrupa = lista.agrupa;
    return c;
}

Consulta consultaTodos()
{
    Consulta c;
    c.sql = QStringLiteral(
        "select ma.codalu, ma.apellido, ma.nombres, mc.codcur, mc.descri, ba.nrocur, ba.ini, ba.fin, "
        "ma.telefono, ma.email "
        "from basasi ba join bascur bc on bc.nrocur = ba.nrocur join maecur mc on mc.codcur = bc.codcur "
        "left join maealu ma on ma.codalu = ba.codalu "
        "where ba.feccla = '1900-01-01 00:00:00' order by ma.codalu, ba.nrocur");
    return c;
}

std::optional<QString> leeCumple(const QString &texto, int anio)
{
    static const QRegularExpression forma(QStringLiteral("^(\\d\\d)/(\\d\\d)$"));
    const QRegularExpressionMatch m = forma.match(texto);
    if (!m.hasMatch() || !QDate(anio, m.captured(2).toInt(), m.captured(1).toInt()).isValid())
        return std::nullopt;
    return m.captured(2) + m.captured(1);
}

std::optional<QString> leeFechaCorta(const QString &texto)
{
    static const QRegularExpression forma(QStringLiteral("^(\\d\\d)/(\\d\\d)/(\\d\\d)$"));
    const QRegularExpressionMatch m = forma.match(texto);
    if (!m.hasMatch()
        || !QDate(dates::fullYear(m.captured(3).toInt()), m.captured(2).toInt(), m.captured(1).toInt()).isValid())
        return std::nullopt;
    return m.captured(3) + m.captured(2) + m.captured(1);
}

std::optional<qint64> codigoDeEntrada(const QString &entrada, int ancho)
{
    bool ok = false;
    const qint64 codigo = entrada.left(ancho).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return codigo;
}

} // namespace flistalum_consulta
