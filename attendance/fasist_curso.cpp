/*
 * Turns course rows of the database into display text and reads a selected course back into a
 * number. listaCursos runs the query of consultaCursos and labels each row through textoItem,
 * while leeCabecera fills a whole header from one joined row, using textoEstado and textoImporte.
 * Nothing is kept between calls, so each result shows the tables as they were when it was read.
 */
#include "attendance/fasist_curso.h"

#include "platform/dates.h"
#include "platform/db/database.h"
#include "platform/ui/numbers.h"
#include "resources/strings.h"

#include <cmath>
#include <limits>

namespace fasist_curso {

QString consultaCursos(bool soloActivos)
{
    // listaCursos reads these columns by position, so nrocur must stay first and descri second.
    return QStringLiteral("select b.nrocur, m.descri from bascur b, maecur m where b.codcur = m.codcur ")
           + (soloActivos ? QStringLiteral("and b.estado = 'A' ") : QString())
           + QStringLiteral("order by m.descri, b.nrocur");
}

QString textoItem(qint32 nrocur, const QString &descripcion)
{
    // The description goes in last, so a "%1" inside it stays as typed. Five digits is a minimum
    // width: 7 gives "00007", while 123456 keeps its six digits.
    return QStringLiteral("%1 - %2").arg(nrocur, 5, 10, QLatin1Char('0')).arg(descripcion.trimmed());
}

QList<ItemCurso> listaCursos(db::Database &base, bool soloActivos)
{
    QList<ItemCurso> items;
    for (db::Snapshot s = base.snapshot(consultaCursos(soloActivos)); !s.eof(); s.moveNext()) {
        const qint32 nrocur = s.value(0).toInt();
        items.append({nrocur, textoItem(nrocur, s.value(1).toString())});
    }
    return items;
}

std::optional<qint32> leeSeleccion(const QString &seleccion)
{
    bool ok = false;
    // Parsing in 64 bits lets the range test see numbers too big for qint32: 2147483648 parses but
    // is refused instead of wrapping to a negative course.
    const qint64 n = seleccion.trimmed().toLongLong(&ok, 10);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(n);
}

int posicionDe(const QList<qint32> &numeros, qint32 nrocur)
{
    return int(numeros.indexOf(nrocur));
}

QString textoEstado(const QVariant &estado)
{
    static const struct { char letra; int texto; } estados[] = {
        {'A', 255}, {'T', 256}, {'C', 257}, {'R', 258}, {'N', 259}};
    const QString letra = estado.isNull() ? QString() : estado.toString().trimmed();
    // Exactly one character must remain, which also makes at(0) below valid; Null, blanks and "AB"
    // all end here. The match is case-sensitive, so "a" finds no state.
    if (letra.size() != 1)
        return QString();
    for (const auto &e : estados)
        if (letra.at(0) == QLatin1Char(e.letra))
            return res(e.texto).mid(2);
    return QString();
}

QString numeroSimple(double numero)
{
    return ui::plainNumber(numero);
}

QString textoImporte(const QVariant &cancuo, const QVariant &impcuo)
{
    const double cuotas = cancuo.isNull() ? 0.0 : cancuo.toDouble();
    const double importe = impcuo.isNull() ? 0.0 : impcuo.toDouble();
    return QStringLiteral(" %1 (%2 x %3)")
        .arg(numeroSimple(importe * cuotas), numeroSimple(cuotas), numeroSimple(importe));
}

Cabecera leeCabecera(db::Database &base, qint32 nrocur)
{
    Cabecera c;
    // The inner join makes a course without its maecur row count as not found, just as the list
    // leaves it out. The value indexes below follow this column order.
    db::Snapshot s = base.snapshot(
        QStringLiteral("select b.estado, b.codpro, mp.nombre, b.fecini, b.fecfin, b.horario, b.cancuo, b.impcuo "
                       "from bascur b inner join maecur m on b.codcur = m.codcur "
                       "left join maepro mp on mp.codigo = b.codpro "
                       "where b.nrocur = ?"),
        {nrocur});
    if (s.eof())
        return c;
    auto texto = [](const QVariant &v) { return v.isNull() ? QString() : v.toString(); };
    c.encontrada = true;
    c.estado = textoEstado(s.value(0));
    c.profesor = texto(s.value(1)) + QStringLiteral(" - ") + texto(s.value(2));
    c.horario = texto(s.value(5));
    c.inicio = dates::dayFirst(dates::toDate(s.value(3)));
    c.fin = dates::dayFirst(dates::toDate(s.value(4)));
    c.importe = textoImporte(s.value(6), s.value(7));
    return c;
}

} // namespace fasist_curso
