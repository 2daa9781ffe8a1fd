/*
 * Builds the text lines that show students and prospects, and reads back what a chosen one stands
 * for. The line builders take raw column values and pass them through small helpers that turn Null
 * into an empty piece, so the separators stay in place. A student is found again from the line
 * itself, because its zero-padded code comes first; a prospect is looked up in intcur by its
 * three-part key, since its line alone does not carry the whole key.
 */
#include "students/fexist_datos.h"

#include "platform/db/database.h"
#include "platform/ui/datagrid_format.h"

namespace fexist_datos {

namespace {

QString texto(const QVariant &v)
{
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

QString numero(const QVariant &v, const QString &formato)
{
    return v.isNull() || !v.isValid() ? QString() : ui::formatValue(v, formato);
}

const QString kSeparador = QStringLiteral(" - ");

} // namespace

QString textoDocumento(const QVariant &tipdni)
{
    if (tipdni.isNull() || !tipdni.isValid())
        return QStringLiteral("Otros");
    switch (tipdni.toInt()) {
    case 1: return QStringLiteral("LE");
    case 2: return QStringLiteral("LC");
    case 3: return QStringLiteral("DNI");
    default: return QStringLiteral("Otros");
    }
}

QString lineaAlumno(const QVariant &codalu, const QVariant &apellido, const QVariant &nombres,
                    const QVariant &fechanacimiento)
{
    return numero(codalu, QStringLiteral("000000")) + kSeparador + texto(apellido) + kSeparador
           + texto(nombres) + kSeparador + QStringLiteral("F. de nac.") + kSeparador
           + numero(fechanacimiento, QStringLiteral("dd/mm/yyyy"));
}

QString lineaInteresado(const QVariant &nomint, const QVariant &tipdni, const QVariant &nrodni)
{
    return texto(nomint) + kSeparador + textoDocumento(tipdni) + QStringLiteral(".: ")
           + numero(nrodni, QStringLiteral("00000000"));
}

QString lineaInteresadoCurso(const QVariant &nomint, const QVariant &tipdni, const QVariant &nrodni,
                             const QVariant &codcur, const QVariant &descri)
{
    return lineaInteresado(nomint, tipdni, nrodni) + QStringLiteral(" - Curso de Interés: ")
           + numero(codcur, QStringLiteral("00000")) + kSeparador + texto(descri);
}

std::optional<qint32> codigoDeLinea(const QString &linea)
{
    // "000123 - GARCIA - ANA" gives "000123" and then 123, as toInt reads base 10 in spite of the
    // leading zeros. A line built from a Null code starts with " - ", fails the digit test and
    // yields nothing.
    const QString codigo = linea.left(6);
    if (codigo.size() < 6)
        return std::nullopt;
    for (QChar c : codigo)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return codigo.toInt();
}

std::optional<DatosInteresado> leeInteresado(db::Database &base, const ClaveInteresado &clave)
{
    db::Snapshot s = base.snapshot(
        QStringLiteral("select nomint, tipdni, nrodni, domint, telint from intcur"
                       " where codfil = ? and tipdni = ? and nrodni = ?"),
        {clave.codfil, clave.tipdni, clave.nrodni});
    if (s.eof())
        return std::nullopt;
    DatosInteresado d;
    // Empty and Null both become nullopt, so the caller can tell "nothing to copy" from a real
    // value.
    auto noVacio = [](const QVariant &v, int largo) -> std::optional<QString> {
        const QString t = texto(v);
        if (t.isEmpty())
            return std::nullopt;
        return t.left(largo);
    };
    d.apellido = noVacio(s.value(QStringLiteral("nomint")), 20);
    d.telefono = noVacio(s.value(QStringLiteral("telint")), 20);
    d.calle = noVacio(s.value(QStringLiteral("domint")), 20);
    const QVariant nrodni = s.value(QStringLiteral("nrodni"));
    if (!nrodni.isNull())
        d.documento = QString::number(nrodni.toLongLong()).left(9);
    // A type outside 1 to 4 is left unset on its own; the document number above is still returned.
    const QVariant tipdni = s.value(QStringLiteral("tipdni"));
    if (!tipdni.isNull() && tipdni.toInt() >= 1 && tipdni.toInt() <= 4)
        d.tipoDocumento = tipdni.toInt();
    return d;
}

} // namespace fexist_datos
