/*
 * Turns rows into the bytes of the text exports. Values become text through texto(), directly or
 * by way of the small helpers, then a record's fields are joined, encoded to Windows-1252 and
 * gathered, and cp1252::joinLines makes the file at the end. archivoSeleccion works on rows its
 * caller already holds, while the other two builders run their own query and read it forward once.
 * Columns are taken by position, so a query's column order, the header text and the reading code
 * have to change together.
 */
#include "lists/flistalum_exporta.h"

#include "platform/dates.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/fs/cp1252.h"

#include <QDateTime>

#include <cmath>

namespace flistalum_exporta {

namespace {

// A stored text as a field of a line: its control characters as blanks.
QString textoNulo(const QVariant &valor)
{
    return valor.isNull() ? QString() : cp1252::withoutControls(texto(valor));
}

// `nulo` is what a missing value is written as: the student code passes an empty text, the course
// code and course number pass "0".
QString numero(const QVariant &valor, const QString &nulo)
{
    return valor.isNull() ? nulo : texto(valor);
}

// Unlike remplazo(), this keeps double quotes.
QString sinPuntoYComa(const QVariant &valor)
{
    return textoNulo(valor).replace(QLatin1Char(';'), QLatin1Char(','));
}

} // namespace

QString remplazo(const QString &dato)
{
    QString r = dato;
    r.replace(QLatin1Char(';'), QLatin1Char(','));
    r.remove(QLatin1Char('"'));
    return r;
}

QString texto(const QVariant &valor)
{
    if (valor.isNull() || !valor.isValid())
        return QString();
    switch (valor.typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        // Only the day survives: a time of day is dropped by toDate(), and an invalid date comes
        // out empty.
        return dates::dayFirst(dates::toDate(valor));
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = valor.toDouble();
        // The bound keeps the cast within qint64's range: 42.0 gives "42", while infinity and NaN
        // fail the test and go to the general format.
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        // Fifteen significant digits hide binary rounding: a stored 0.1 + 0.2 is written 0.3.
        return QString::number(d, 'g', 15);
    }
    default:
        return valor.toString();
    }
}

QByteArray archivoSeleccion(const QList<QVariantList> &filas)
{
    QList<QByteArray> lineas;
    lineas.reserve(filas.size());
    for (const QVariantList &fila : filas) {
        QStringList textos;
        // Controls become blanks before the trim, so one at either end of a value goes away with
        // it.
        for (const QVariant &valor : fila)
            textos << cp1252::withoutControls(texto(valor)).trimmed();
        lineas << cp1252::encode(textos.join(QLatin1Char(',')));
    }
    return cp1252::joinLines(lineas);
}

Ampliada archivoAmpliado(db::Database &db, const flistalum_consulta::Consulta &lista)
{
    const flistalum_consulta::Consulta consulta = flistalum_consulta::consultaAmpliada(lista);
    QList<QByteArray> lineas{cp1252::encode(QStringLiteral(
        "Cod. Alumno;Apellido;Nombre;Codigo postal;Calle;Nro;Piso;Dpto;Localidad;Mail;Teléfono"))};
    QList<QByteArray> lineasMails;
    QString pendiente;
    int cuenta = 0;
    for (db::Snapshot filas = db.snapshot(consulta.sql, consulta.parametros); !filas.eof(); filas.moveNext()) {
        // The code is written as a number; columns 1 to 10 follow in the header's order, column 9
        // being the e-mail read again below.
        QStringList campos{numero(filas.value(0), QString())};
        for (int c = 1; c < 11; ++c)
            campos << remplazo(textoNulo(filas.value(c)));
        lineas << cp1252::encode(campos.join(QLatin1Char(';')));
        const QString email = textoNulo(filas.value(9));
        if (email.contains(QLatin1Char('@'))) {
            pendiente += email.trimmed() + QLatin1Char(';');
            // `pendiente` and `cuenta` restart together. Seven addresses make two lines: one of
            // five, then the two left over after the loop.
            if (++cuenta == 5) {
                lineasMails << cp1252::encode(pendiente);
                pendiente.clear();
                cuenta = 0;
            }
        }
    }
    // A last short line ends without the separator after its last address.
    if (!pendiente.isEmpty())
        lineasMails << cp1252::encode(pendiente.chopped(1));
    return {cp1252::joinLines(lineas), cp1252::joinLines(lineasMails)};
}

QByteArray archivoTodos(db::Database &db)
{
    const flistalum_consulta::Consulta consulta = flistalum_consulta::consultaTodos();
    QList<QByteArray> lineas{cp1252::encode(QStringLiteral(
        "Cod. Alumno; Apellido; Nombre; Cod. Curso; Descripción; Nro. de Curso; Fecha Inicio; Fecha Fin; "
        "Teléfono; Email"))};
    for (db::Snapshot filas = db.snapshot(consulta.sql, consulta.parametros); !filas.eof(); filas.moveNext()) {
        // An enrolment without its student (or without a surname) is passed over.
        if (filas.value(1).isNull())
            continue;
        // Null dates are tested here because yymmddADia() would make "//" of an empty text.
        const QStringList campos{
            numero(filas.value(0), QString()),
            sinPuntoYComa(filas.value(1)),
            sinPuntoYComa(filas.value(2)),
            numero(filas.value(3), QStringLiteral("0")),
            sinPuntoYComa(filas.value(4)),
            numero(filas.value(5), QStringLiteral("0")),
            filas.value(6).isNull() ? QString() : yymmddADia(filas.value(6).toString()),
            filas.value(7).isNull() ? QString() : yymmddADia(filas.value(7).toString()),
            sinPuntoYComa(filas.value(8)),
            sinPuntoYComa(filas.value(9)),
        };
        lineas << cp1252::encode(campos.join(QLatin1Char(';')));
    }
    return cp1252::joinLines(lineas);
}

// Cuts by position without checking that the day exists: "240305" gives "05/03/24".
QString yymmddADia(const QString &yymmdd)
{
    return yymmdd.mid(4, 2).trimmed() + QLatin1Char('/') + yymmdd.mid(2, 2).trimmed() + QLatin1Char('/')
           + yymmdd.mid(0, 2).trimmed();
}

} // namespace flistalum_exporta
