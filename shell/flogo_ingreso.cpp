/*
 * Turns a typed user name and password into one log-in outcome: buscaCuenta copies the matching
 * row into a Cuenta, and compruebaIngreso then judges that copy without touching the table.
 */
#include "shell/flogo_ingreso.h"

#include "platform/db/recordset.h"
#include "program/password.h"

#include <QRegularExpression>

namespace flogo_ingreso {

bool esNumero(const QString &clave)
{
    // Takes "7", "-7", "7." and ".5", but not "." alone, since both branches need a digit.
    static const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return numero.match(clave.trimmed()).hasMatch();
}

QString nombreBuscado(const QString &tecleado)
{
    return tecleado.trimmed().toUpper();
}

std::optional<Cuenta> buscaCuenta(db::TableRecordset &usuarios, const QString &tecleado)
{
    // The seek below goes through this index, so it has to be set first.
    usuarios.setIndex(QStringLiteral("usu"));
    if (!usuarios.seek(nombreBuscado(tecleado)))
        return std::nullopt;
    Cuenta cuenta;
    cuenta.usuario = usuarios.value(QStringLiteral("usuario")).toString();
    cuenta.contrasena = usuarios.value(QStringLiteral("contrasena"));
    cuenta.nivel = usuarios.value(QStringLiteral("nivel")).toInt();
    cuenta.estado = usuarios.value(QStringLiteral("estado")).toString();
    return cuenta;
}

Resultado compruebaIngreso(const QString &clave, const std::optional<Cuenta> &cuenta)
{
    if (!esNumero(clave))
        return cuenta ? Resultado::ClaveIncorrecta : Resultado::UsuarioSinPermiso;
    if (!cuenta)
        return Resultado::UsuarioSinPermiso;
    if (cuenta->estado == QLatin1String("I"))
        return Resultado::UsuarioInactivo;
    // toInt gives 0 when it fails, so without the two flags an unreadable code would match a
    // stored 0.
    bool esEntero = false;
    const int codigo = codificaClave(clave).trimmed().toInt(&esEntero);
    if (!esEntero || cuenta->contrasena.isNull())
        return Resultado::ClaveIncorrecta;
    bool guardadoEsEntero = false;
    const int guardado = cuenta->contrasena.toInt(&guardadoEsEntero);
    if (!guardadoEsEntero || guardado != codigo)
        return Resultado::ClaveIncorrecta;
    return Resultado::Aceptado;
}

QString usuarioDeSesion(const QString &usuario)
{
    // leftJustified pads but does not cut by default, hence left first: "ANA" gains seven blanks.
    return usuario.left(10).leftJustified(10, QLatin1Char(' '));
}

} // namespace flogo_ingreso
