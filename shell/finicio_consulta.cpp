/*
 * Turns filter values and header clicks into the text of the course query, and the filter boxes'
 * texts back into values. The conditions travel in a Filtros; consultaCursos and consultaBusqueda
 * start from the same joined tables and pass it through the same helper, so both apply identical
 * conditions and differ in columns and order. Values leave as bound parameters beside the SQL,
 * never inside it. The functions keep no state between calls, but a day and month without a year
 * is read against today's date.
 */
#include "shell/finicio_consulta.h"

#include "platform/dates.h"

#include <QRegularExpression>

namespace finicio_consulta {

namespace {

// The pieces are joined without separators, so each ends in a space, as do the conditions below.
const char *const kColumnas =
    "select nrocur , bc.codcur, descri, bc.estado, fecini, fecfin, horario, bc.codpro, mp.nombre ";
const char *const kColumnasBusqueda = "select nrocur ,descri ";
const char *const kTablas =
    "from bascur bc, maecur mc, maepro mp where bc.codcur = mc.codcur and bc.codpro = mp.codigo ";

// The conditions in the order of the boxes, each with its values.
void agregaCondiciones(const Filtros &f, Consulta &c)
{
    // Text and value are added together, which keeps the nth "?" matched to the nth parameter.
    auto agrega = [&c](const char *condicion, const QVariant &valor) {
        c.sql += QLatin1String(condicion);
        c.parametros << valor;
    };
    if (f.codigo)
        agrega("and bc.codcur = ? ", *f.codigo);
    if (f.estado)
        agrega("and bc.estado = ? ", QString(*f.estado));
    if (f.profesor)
        agrega("and bc.codpro = ? ", *f.profesor);
    // The parentheses matter: "and" binds tighter than "or", so without them an undated row would
    // pass whatever the joins and other conditions say.
    if (f.iniDesde)
        agrega("and (fecini >= ? or fecini is null) ", *f.iniDesde);
    if (f.iniHasta)
        agrega("and (fecini <= ? or fecini is null) ", *f.iniHasta);
    if (f.finDesde)
        agrega("and (fecfin >= ? or fecfin is null) ", *f.finDesde);
    if (f.finHasta)
        agrega("and (fecfin <= ? or fecfin is null) ", *f.finHasta);
}

} // namespace

QString ordenInicial()
{
    return QStringLiteral("order by descri, nrocur");
}

QString ordenPorColumna(int columna)
{
    // Indexed by grid column, so the entries must follow the select list's order.
    static const char *const ordenes[] = {
        "order by nrocur",           "order by bc.codcur, nrocur", "order by descri, nrocur",
        "order by bc.estado, fecini", "order by fecini",            "order by fecfin",
        "order by horario",          "order by bc.codpro",         "order by mp.nombre",
    };
    if (columna < 0 || columna >= int(std::size(ordenes)))
        return ordenInicial();
    return QString::fromLatin1(ordenes[columna]);
}

Consulta consultaCursos(const Filtros &filtros, const QString &orden)
{
    Consulta c;
    c.sql = QLatin1String(kColumnas) + QLatin1String(kTablas);
    agregaCondiciones(filtros, c);
    // The order is one of the fixed texts above, never outside text.
    c.sql += orden;
    return c;
}

Consulta consultaBusqueda(const Filtros &filtros)
{
    Consulta c;
    c.sql = QLatin1String(kColumnasBusqueda) + QLatin1String(kTablas);
    agregaCondiciones(filtros, c);
    return c;
}

std::optional<int> codigoDeEntrada(const QString &entrada)
{
    bool ok = false;
    // "12-CORTE" gives "12-", which is no number, so codes need padding to three characters.
    const int codigo = entrada.left(3).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return codigo;
}

QChar estadoDeEntrada(int indice)
{
    static const char letras[] = {'A', 'T', 'C', 'R', 'N'};
    // Entry 1 maps to letras[0], 'A'; 0 and a combo's -1 for no selection give the null character.
    if (indice < 1 || indice > 5)
        return QChar();
    return QLatin1Char(letras[indice - 1]);
}

LecturaFecha leeFecha(const QString &texto, const QString &todas)
{
    LecturaFecha lectura;
    const QString limpio = texto.trimmed();
    if (texto == todas || limpio.isEmpty() || limpio == todas.trimmed())
        return lectura;

    QString normal = limpio;
    normal.replace(QLatin1Char('-'), QLatin1Char('/')).replace(QLatin1Char('.'), QLatin1Char('/'));

    // A month and a year: the first day of that month.
    static const QRegularExpression mesAnio(QStringLiteral("^(\\d{1,2})/(\\d{4})$"));
    // The four-digit year separates this form from day and month: "05/2024" is 1 May 2024, while
    // "05/24" falls to the next pattern as day 5 of month 24 and is refused.
    const QRegularExpressionMatch m = mesAnio.match(normal);
    if (m.hasMatch()) {
        const QDate d(dates::fullYear(m.captured(2).toInt()), m.captured(1).toInt(), 1);
        if (d.isValid())
            lectura.fecha = d;
        else
            lectura.valida = false;
        return lectura;
    }

    // A day and a month: that day of the current year.
    static const QRegularExpression diaMes(QStringLiteral("^(\\d{1,2})/(\\d{1,2})$"));
    const QRegularExpressionMatch dm = diaMes.match(normal);
    if (dm.hasMatch()) {
        // "29/2" is accepted only when the current year is a leap year.
        const QDate d(QDate::currentDate().year(), dm.captured(2).toInt(), dm.captured(1).toInt());
        if (d.isValid())
            lectura.fecha = d;
        else
            lectura.valida = false;
        return lectura;
    }

    // A three-digit year stops here; it and an impossible day such as "31/02/2024" both reach the
    // refusal at the end.
    static const QRegularExpression diaMesAnio(QStringLiteral("^\\d{1,2}/\\d{1,2}/(\\d{2}|\\d{4})$"));
    if (diaMesAnio.match(normal).hasMatch()) {
        const QDate d = dates::parseDayFirstDate(normal);
        if (d.isValid()) {
            lectura.fecha = d;
            return lectura;
        }
    }
    lectura.valida = false;
    return lectura;
}

QStringList mesesDelAnio(int anio)
{
    QStringList meses;
    // Zero padding gives "03/2026" for month 3, a text leeFecha reads back as 1 March 2026.
    for (int mes = 1; mes <= 12; ++mes)
        meses << QStringLiteral("%1/%2").arg(mes, 2, 10, QLatin1Char('0')).arg(anio, 4, 10, QLatin1Char('0'));
    return meses;
}

} // namespace finicio_consulta
