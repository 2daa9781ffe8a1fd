/*
 * Logs the certificates of a print run in certiemitidos, all of them or none.
 * registraCertificados() converts the date and calls registraUnaVez(), which copies the work
 * table's rows inside one transaction. An error that vuelveAIntentar() accepts gets a second
 * attempt; any other ends the run at once. The outcome comes back in RegistroCertificados, from
 * which mensajeSinRegistro() builds the text for the user.
 */
#include "printing/registro_certificados.h"

#include "platform/dates.h"
#include "platform/db/database.h"

#include <sqlite3.h>

namespace printing {

namespace {

const QString kMaximo = QStringLiteral("select max(CERTEMI_COD) from certiemitidos");
const QString kAlta = QStringLiteral(
    "insert into certiemitidos (CERTEMI_COD, CERTEMI_CODALU, CERTEMI_CODCUR, CERTEMI_TIPO, "
    "CERTEMI_FECHAIMPRESA, CERTEMI_MOMENTODEIMPRESION, CERTEMI_NOMBREALU) values (?, ?, ?, ?, ?, ?, ?)");

double proximoCodigoCertificado(db::Database &base)
{
    // max() over an empty table gives null, hence code 1; with 120 as the largest code the next is
    // 121.
    const QVariant maximo = base.scalar(kMaximo);
    return maximo.isNull() ? 1 : maximo.toDouble() + 1;
}

int registraUnaVez(db::Database &base, const QString &tabla, const QVariant &fecha, const Reloj &reloj)
{
    db::Transaction t(base);
    // The table name cannot be a bound parameter, so it is put into the text as a quoted
    // identifier.
    db::Snapshot filas = base.snapshot(
        QStringLiteral("select codalu, codcur, tipocurso, nombre from %1 order by nroreg")
            .arg(db::quoteIdentifier(tabla)));
    int registradas = 0;
    for (; !filas.eof(); filas.moveNext()) {
        QString nombre = filas.value(QStringLiteral("nombre")).toString();
        nombre.replace(QLatin1Char('\''), QChar(0x00B4));
        const QDateTime momento = reloj ? reloj() : QDateTime::currentDateTime();
        // The code is read again for each row, after the previous insert, so the rows of one run
        // get consecutive codes.
        base.execute(kAlta, {proximoCodigoCertificado(base), filas.value(QStringLiteral("codalu")),
                             filas.value(QStringLiteral("codcur")), filas.value(QStringLiteral("tipocurso")),
                             fecha, momento, nombre});
        ++registradas;
    }
    t.commit();
    return registradas;
}

// Another workstation holding the database, or taking the code this one read.
bool vuelveAIntentar(const db::Error &e)
{
    // The low byte is the primary SQLite code, so extended codes match as well:
    // SQLITE_CONSTRAINT_PRIMARYKEY is 1555, and 1555 & 0xff is 19, SQLITE_CONSTRAINT.
    const int codigo = e.code() & 0xff;
    return e.origin() == db::Error::Origin::Engine
           && (codigo == SQLITE_BUSY || codigo == SQLITE_LOCKED || codigo == SQLITE_CONSTRAINT);
}

} // namespace

RegistroCertificados registraCertificados(db::Database &base, const QString &tabla, const QString &fecha,
                                          const Reloj &reloj)
{
    const QDate dia = dates::parseDayFirstDate(fecha);
    // A date that cannot be parsed is logged as null and does not stop the run.
    const QVariant fechaImpresa = dia.isValid() ? QVariant(dia) : QVariant();
    RegistroCertificados r;
    for (int intento = 0; intento < 2; ++intento) {
        try {
            r.filas = registraUnaVez(base, tabla, fechaImpresa, reloj);
            r.registrado = true;
            // Clears what a failed first attempt left in the result.
            r.codigo = 0;
            r.error.clear();
            return r;
        } catch (const db::Error &e) {
            r.codigo = e.code();
            r.error = e.message();
            if (!vuelveAIntentar(e))
                break;
        }
    }
    r.filas = 0;
    return r;
}

QString mensajeSinRegistro(const RegistroCertificados &registro)
{
    return QStringLiteral("Los certificados se imprimieron, pero no se pudieron registrar como emitidos.")
           + QLatin1Char('\r') + QStringLiteral("Error %1: %2").arg(registro.codigo).arg(registro.error);
}

} // namespace printing
