/*
 * Turns the texts of an entry form into a prospect row and checks what was typed. escribe() puts
 * the texts through the number, one-line and case helpers below and fills the row it is handed;
 * the other functions each answer from their arguments alone, so no state is kept between calls.
 */
#include "prospects/fintcur_pantalla.h"

#include "platform/fs/cp1252.h"
#include "resources/strings.h"

namespace fintcur_pantalla {

QString textoDisponible()
{
    return res(158);
}

QString textoNoDisponible()
{
    return res(159);
}

QString mayusculas(const QString &texto)
{
    return cp1252::toUpper(texto.trimmed());
}

QString minusculas(const QString &texto)
{
    return cp1252::toLower(texto.trimmed());
}

void escribe(const Pantalla &p, int codfil, bool conClave, fintcur_datos::Interesado &fila)
{
    if (conClave) {
        fila.clave.codfil = codfil;
        // A type text with code 0 leaves tipdni as it came in, while a refused number is written
        // as 0.
        if (const int tipo = fintcur_datos::codigoTipoDocumento(p.tipoDocumento))
            fila.clave.tipdni = tipo;
        fila.clave.nrodni = numeroDocumento(p.numeroDocumento).value_or(0);
    }
    bool conCurso = false;
    for (int c = 0; c < 6; ++c) {
        fila.codcur[c] = p.cursos[c].value_or(0);
        conCurso = conCurso || p.cursos[c].has_value();
    }
    if (p.fecha && p.fecha->isValid())
        fila.fecfor = *p.fecha;
    // Line breaks become blanks before the trimming, so one at either end of the note leaves
    // nothing behind.
    fila.memo = mayusculas(unaLinea(p.memo));
    fila.defasi = QStringLiteral("F");
    fila.estado = conCurso ? QStringLiteral("A") : QStringLiteral("I");
    fila.nomint = mayusculas(p.nombre);
    fila.domint = mayusculas(p.domicilio);
    fila.telint = mayusculas(p.telefono);
    fila.emaint = minusculas(p.email);
    const QString si = textoDisponible();
    for (int n = 0; n < disponibilidad::kCantidad; ++n)
        fila.turnos[n] = p.celdas[n] == si ? QStringLiteral("1") : QStringLiteral("0");
}

QString entradaCurso(int codcur, const QString &descri)
{
    return QStringLiteral("%1 - %2").arg(codcur, 4, 10, QLatin1Char('0')).arg(descri);
}

std::optional<qint64> numeroDocumento(const QString &texto)
{
    const QString t = texto.trimmed();
    // Eight digits at most also keep toLongLong() below from overflowing.
    if (t.isEmpty() || t.size() > 8)
        return std::nullopt;
    // Compared with '0' and '9' themselves, so digits of other scripts are refused.
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return t.toLongLong();
}

bool fechaAceptada(const std::optional<QDate> &fecha, const QDate &hoy)
{
    if (!fecha)
        return true;
    // With today in 2024, dates from 1 January 2023 to 31 December 2025 pass.
    return fecha->isValid() && fecha->year() >= hoy.year() - 1 && fecha->year() <= hoy.year() + 1;
}

QString unaLinea(const QString &texto)
{
    return cp1252::withoutControls(texto);
}

QString soloCodigoDeIntercambio(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        // A character outside the basic plane is two units: kept or dropped whole.
        const qsizetype largo = texto[i].isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
        const QString c = texto.mid(i, largo);
        if (cp1252::canEncode(c))
            r += c;
        // Steps over the second unit of a pair; the loop's own step covers the first.
        i += largo - 1;
    }
    return r;
}

} // namespace fintcur_pantalla
