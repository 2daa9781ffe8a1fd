/*
 * Checks typed payment values, applies the level rules to whole lines, and supplies the queries
 * and sums for payments and collections. The rule functions return an empty text to allow and a
 * message to refuse, so callers test for emptiness. Several functions only return SQL with
 * placeholders, which the caller must bind in the order student, then course. The per-student
 * totals take two steps: llenaTablaLocal fills a temporary table, then consultaTotalesMes or
 * consultaTotalesCurso reads it on the same connection.
 */
#include "attendance/fasist_pagos.h"

#include "attendance/codigos_pago.h"
#include "platform/dates.h"
#include "platform/db/database.h"
#include "platform/ui/numbers.h"

#include <cmath>

namespace fasist_pagos {

bool leeCodigo(const QString &texto, int *codigo)
{
    double numero = 0;
    // Reading the code as an amount first gives both cells the same number format and the same
    // size limit.
    if (!leeImporte(texto, &numero))
        return false;
    // In the default rounding mode, halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes
    // 4.
    const double redondo = std::nearbyint(numero);
    // The range is tested before the conversion to int, because a double such as 1e12 does not fit
    // an int and converting it would be undefined.
    if (redondo < 0 || redondo > 255 || !codigos_pago::existe(int(redondo)))
        return false;
    if (codigo)
        *codigo = int(redondo);
    return true;
}

bool leeImporte(const QString &texto, double *importe)
{
    const std::optional<double> numero = ui::readNumber(texto);
    if (!numero || std::fabs(*numero) >= kImporteTope)
        return false;
    // The output is written only on success, so a refused text leaves the caller's variable as it
    // was; a null pointer asks for the check alone.
    if (importe)
        *importe = *numero;
    return true;
}

QString consultaPagos(int orden)
{
    static const char *const ordenes[] = {" order by fechahora", " order by codpag", " order by descrip",
                                          " order by importe"};
    // orden only picks an entry of the fixed table and its value never enters the SQL; -1 or 7
    // both fall back to the order by fechahora.
    return QStringLiteral("select fechahora, codpag, descrip, importe, curso, alu, aux1 from pagos "
                          "where alu = ? and curso = ?")
           + QLatin1String(orden >= 0 && orden <= 3 ? ordenes[orden] : ordenes[0]);
}

QString consultaSumas(int orden)
{
    // Only 1 sorts by the summed amount; every other value, the default -1 included, sorts by
    // code.
    return QStringLiteral("select codpag, sum(importe) as tot from pagos where alu = ? and curso = ? "
                          "group by codpag")
           + (orden == 1 ? QStringLiteral(" order by sum(importe)") : QStringLiteral(" order by codpag"));
}

QString consultaPagosVacia()
{
    // The columns match those of consultaPagos, so a grid laid out for one fits the other. It
    // stays empty as long as no movement carries this date and time.
    return QStringLiteral("select fechahora, codpag, descrip, importe, curso, alu, aux1 from pagos "
                          "where fechahora = '1800-01-01 00:00:00'");
}

QString consultaSumasVacia()
{
    return QStringLiteral("select codpag, importe as tot from pagos where fechahora = '1800-01-01 00:00:00'");
}

QString textoFechaRefusada()
{
    return QStringLiteral("Error en la fecha ingresada");
}

QString textoNoSeElimina()
{
    return QStringLiteral("El movimiento no se puede eliminar");
}

QString textoNoSeModifica()
{
    return QStringLiteral("El movimiento no se puede modificar");
}

QString textoDescartaPendiente()
{
    return QStringLiteral("El movimiento que está cargando no fue grabado, desea descartarlo?");
}

namespace {

// Null and blank text count alike as empty, but a zero amount is a filled value, since its text is
// "0".
bool vacio(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// Two empty values are equal and an empty one never equals a filled one. Filled values are
// compared as text, so the number 100 and the text "100.00" differ; both lines should hold their
// values in the same form.
bool iguales(const QVariant &a, const QVariant &b)
{
    if (vacio(a) || vacio(b))
        return vacio(a) == vacio(b);
    return a.toString() == b.toString();
}

} // namespace

QString reglaNivelAlGuardar(int nivel, const QDate &hoy, const Linea *original, const Linea &nueva)
{
    if (nivel <= 1)
        return {};
    // This applies to saved lines too. A filled date of another day cannot pass: left as it was,
    // it fails here; moved to today, it fails the comparison with the original below.
    if (dates::toDateTime(nueva.fechahora).date() != hoy)
        return textoFechaRefusada();
    if (!vacio(nueva.importe) && nueva.importe.toDouble() < 0)
        return textoNoSeModifica();
    if (original) {
        // A filled cell of a saved line keeps what it held; an empty one may be filled.
        const QVariant antes[] = {original->fechahora, original->codpag, original->importe, original->descrip};
        const QVariant despues[] = {nueva.fechahora, nueva.codpag, nueva.importe, nueva.descrip};
        // Both arrays must list the same fields in the same order. An amount going from Null to 50
        // passes, but from 50 to 60, or from 50 to blank, is refused.
        for (int i = 0; i < 4; ++i) {
            if (!vacio(antes[i]) && !iguales(antes[i], despues[i]))
                return textoNoSeModifica();
        }
    }
    return {};
}

QString reglaNivelAlEliminar(int nivel)
{
    return nivel > 1 ? textoNoSeElimina() : QString();
}

// Bonus amounts count in both sums and keep their stored sign: 100 under an ordinary code and -20
// under a bonus code give a total of 80 and a bonificacion of -20.
TotalesAlumno totalesAlumno(const QList<QPair<int, double>> &sumas)
{
    TotalesAlumno t;
    for (const auto &[codigo, importe] : sumas) {
        t.total += importe;
        if (codigos_pago::esBonificacion(codigo))
            t.bonificacion += importe;
    }
    return t;
}

QString textoImporte(const QVariant &importe)
{
    return ui::formatNumber(importe, QStringLiteral("0.00"));
}

namespace {

// Must give the same text as strftime('%m/%Y') in the queries, as the two are compared for
// equality: 5 March 2024 gives "03/2024".
QString mesTexto(const QDate &fecha)
{
    return fecha.toString(QStringLiteral("MM/yyyy"));
}

} // namespace

// The month's and the course's sums read the course's movements by its index
// and keep the grouped views' rules (the month as strftime gives it, Null
// without movements or with Null amounts only): the views group the whole
// of pagos on every call.
Recaudacion recaudacion(db::Database &base, qint32 curso, const QDate &fecha)
{
    Recaudacion r;
    // The upper bound is the next day and is excluded, so a movement at any hour of the date is
    // counted.
    r.dia = base.scalar(QStringLiteral("select sum(importe) from pagos where curso = ? "
                                       "and fechahora >= ? and fechahora < ?"),
                        {curso, dates::canonical(fecha), dates::canonical(fecha.addDays(1))});
    r.mes = base.scalar(QStringLiteral("select sum(importe) from pagos where curso = ? "
                                       "and strftime('%m/%Y', fechahora) = ?"),
                        {curso, mesTexto(fecha)});
    r.curso = base.scalar(QStringLiteral("select sum(importe) from pagos where curso = ?"), {curso});
    return r;
}

void llenaTablaLocal(db::Database &base, const QList<qint64> &alumnos, qint32 curso, const QDate &fecha)
{
    // Only this connection sees a temporary table; writing it locks nothing
    // of the shared file.
    base.execute(QStringLiteral("create temp table if not exists Tabla1Local "
                                "(pos INTEGER, nro INTEGER, mest TEXT, cursot INTEGER)"));
    // The table outlives the call for as long as the connection is open, so the rows of the
    // previous roll must go before the new ones are added.
    base.execute(QStringLiteral("delete from temp.Tabla1Local"));
    const QString mes = mesTexto(fecha);
    // pos stores the list index, which lets the totals queries return row i for student i; a
    // student listed twice gets two rows.
    for (int i = 0; i < alumnos.size(); ++i)
        base.execute(QStringLiteral("insert into temp.Tabla1Local (pos, nro, mest, cursot) values (?, ?, ?, ?)"),
                     {i, alumnos[i], mes, curso});
}

// One sum per work-table line, by the student's and the course's index of
// pagos: Null for a student without movements there, as the views' outer
// join gave.
QString consultaTotalesMes()
{
    // Course and month come from the table's own rows, so there is nothing to bind; changing
    // either means calling llenaTablaLocal again first.
    return QStringLiteral("select (select sum(p.importe) from pagos p where p.alu = t.nro and p.curso = t.cursot "
                          "and strftime('%m/%Y', p.fechahora) = t.mest) as sump "
                          "from temp.Tabla1Local t order by t.pos");
}

QString consultaTotalesCurso()
{
    return QStringLiteral("select (select sum(p.importe) from pagos p where p.alu = t.nro and p.curso = t.cursot) "
                          "as sump from temp.Tabla1Local t order by t.pos");
}

QVariant importeMes(db::Database &base, qint32 curso, qint64 alumno, const QDate &fecha)
{
    // The range runs from the first of the month up to, but not including, the first of the next,
    // and addMonths carries over the year: 17 December 2024 covers 2024-12-01 until 2025-01-01.
    const QVariant v = base.scalar(
        QStringLiteral("select sum(importe) from pagos where curso = ? and alu = ? and fechahora >= ? "
                       "and fechahora < ?"),
        {curso, alumno, dates::canonical(QDate(fecha.year(), fecha.month(), 1)),
         dates::canonical(QDate(fecha.year(), fecha.month(), 1).addMonths(1))});
    return v.isValid() ? v : QVariant();
}

QVariant importeCurso(db::Database &base, qint32 curso, qint64 alumno)
{
    // Course is bound before student here, the reverse of consultaPagos and consultaSumas.
    const QVariant v = base.scalar(QStringLiteral("select sum(importe) from pagos where curso = ? and alu = ?"),
                                   {curso, alumno});
    return v.isValid() ? v : QVariant();
}

} // namespace fasist_pagos
