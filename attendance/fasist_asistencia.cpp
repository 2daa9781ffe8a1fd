/*
 * Each function reads or writes the class calendar and the roll through the database it is handed
 * and keeps nothing between calls. One condition text, kEnCurso, decides who belongs on a date,
 * both for the list of students and for the insert that creates their rows, so the two agree.
 * Adding a date to the calendar and filling its roll are separate steps, each committed on its
 * own.
 */
#include "attendance/fasist_asistencia.h"

#include "platform/dates.h"
#include "platform/db/database.h"

namespace fasist_asistencia {

namespace {

// The enrolment rows are dated 1900-01-01.
QVariant fechaInscripcion()
{
    return QDate(1900, 1, 1);
}

// The conditions on an enrolment row `e` for the date "yymmdd" bound twice.
const char *const kEnCurso =
    "e.nrocur = ? and e.feccla = ? and e.asiste = 0 "
    "and (e.ini is null or trim(e.ini) = '' or e.ini <= ?) "
    "and (e.fin is null or trim(e.fin) = '' or e.fin >= ?) ";

} // namespace

// Year first and zero-padded, so within one century text order is date order, which the
// comparisons in kEnCurso rely on.
QString yymmdd(const QDate &fecha)
{
    return fecha.toString(QStringLiteral("yyMMdd"));
}

QList<QDate> fechasDeClase(db::Database &base, qint32 nrocur)
{
    QList<QDate> fechas;
    db::Snapshot s = base.snapshot(
        QStringLiteral("select feccla from clases where nrocur = ? group by feccla order by feccla"), {nrocur});
    for (; !s.eof(); s.moveNext()) {
        const QDate d = dates::toDate(s.value(0));
        // A stored value that does not read as a date is skipped, so callers get only valid dates.
        if (d.isValid())
            fechas.append(d);
    }
    return fechas;
}

int posicionInicial(const QList<QDate> &fechas, const QDate &hoy)
{
    const qsizetype i = fechas.indexOf(hoy);
    // An empty list gives 0 too, so the caller must check for that before using the position.
    return i < 0 ? 0 : int(i);
}

bool esFechaDeClase(db::Database &base, qint32 nrocur, const QDate &fecha)
{
    if (base.scalar(QStringLiteral("select 1 from clases where feccla = ? and nrocur = ? limit 1"),
                    {fecha, nrocur}).isValid())
        return true;
    // Presence is not tested: a row marked absent counts as well.
    return base.scalar(QStringLiteral("select 1 from basasi where feccla = ? and nrocur = ? limit 1"),
                       {fecha, nrocur}).isValid();
}

// Sunday, 7, gives 7 % 7 + 1 = 1; Saturday, 6, gives 7.
QString diaSemana(const QDate &fecha)
{
    // Qt counts Monday 1 .. Sunday 7.
    return QString::number(fecha.dayOfWeek() % 7 + 1);
}

bool agregaClase(db::Database &base, qint32 nrocur, const QDate &fecha)
{
    db::Transaction transaccion(base);
    const int agregadas = base.execute(
        QStringLiteral("insert into clases (nrocur, feccla, diasem, aula, cancla, hordes, horhas) "
                       "select ?, ?, ?, 0, 0, '', '' "
                       "where not exists (select 1 from clases where nrocur = ? and feccla = ?)"),
        {nrocur, fecha, diaSemana(fecha), nrocur, fecha});
    transaccion.commit();
    return agregadas > 0;
}

QList<qint32> alumnosDelDia(db::Database &base, qint32 nrocur, const QDate &fecha)
{
    const QString dia = yymmdd(fecha);
    QList<qint32> alumnos;
    // The values follow the placeholders of kEnCurso: course, enrolment date, then the day twice.
    db::Snapshot s = base.snapshot(
        QStringLiteral("select e.codalu from basasi e where ") + QLatin1String(kEnCurso)
            + QStringLiteral("order by e.codalu"),
        {nrocur, fechaInscripcion(), dia, dia});
    for (; !s.eof(); s.moveNext())
        alumnos.append(s.value(0).toInt());
    return alumnos;
}

int generaAsistencia(db::Database &base, qint32 nrocur, const QDate &fecha)
{
    const QString dia = yymmdd(fecha);
    db::Transaction transaccion(base);
    // The first value bound is the new row's date, ahead of the four of kEnCurso; the last is for
    // the duplicate test.
    const int agregadas = base.execute(
        QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste) "
                       "select e.nrocur, e.codalu, ?, 1 from basasi e where ")
            + QLatin1String(kEnCurso)
            + QStringLiteral("and not exists (select 1 from basasi a "
                             "where a.nrocur = e.nrocur and a.codalu = e.codalu and a.feccla = ?) "
                             "order by e.codalu"),
        {fecha, nrocur, fechaInscripcion(), dia, dia, fecha});
    transaccion.commit();
    return agregadas;
}

Consulta consultaLista(qint32 nrocur, const QDate &fecha)
{
    // Column order matters: the window reads the student code from column 0.
    return {QStringLiteral("select codalu, apellido, nombres, asiste, nrocur, feccla from Consulta1 "
                           "where nrocur = ? and feccla = ? order by apellido, nombres"),
            {nrocur, fecha}};
}

Cuentas cuenta(db::Database &base, qint32 nrocur, const QDate &fecha)
{
    // A row whose asiste is neither 1 nor 0 enters neither count.
    const QString sql =
        QStringLiteral("select count(asiste) from basasi where nrocur = ? and feccla = ? and asiste = ?");
    Cuentas c;
    c.presentes = base.scalar(sql, {nrocur, fecha, 1}).toInt();
    c.ausentes = base.scalar(sql, {nrocur, fecha, 0}).toInt();
    return c;
}

} // namespace fasist_asistencia
