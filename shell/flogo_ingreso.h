#pragma once
// The log-in check of the log-in window, as plain functions: what a typed
// user name and password give against the users table.
#include <QString>
#include <QVariant>

#include <optional>

namespace db { class TableRecordset; }

namespace flogo_ingreso {

// An account of the users table (usuarios_1), as the check reads it.
struct Cuenta
{
    QString usuario;      // as stored
    QVariant contrasena;  // the stored code of the password; Null when empty
    int nivel = 0;        // 1 most rights, 3 fewest
    QString estado;       // "I" inactive; anything else counts as active
};

enum class Resultado {
    Aceptado,           // the log-in succeeds
    UsuarioSinPermiso,  // no such user (string 240)
    UsuarioInactivo,    // the user's state is "I" (string 245)
    ClaveIncorrecta,    // wrong password, or one that is not a number (string 239)
};

// True when the typed password is a number: blanks around it aside, an
// optional sign, digits with an optional decimal point. An empty text is not
// a number.
bool esNumero(const QString &clave);

// The name sought in the users table: the typed name trimmed, in upper case.
QString nombreBuscado(const QString &tecleado);

// Seeks the typed user name through the index "usu" of `usuarios`.
// Throws db::Error when the table cannot be read.
std::optional<Cuenta> buscaCuenta(db::TableRecordset &usuarios, const QString &tecleado);

// The outcome of a log-in attempt with the typed password `clave` and the
// account found for the typed name (none when there is no such user):
// - a number: no account -> UsuarioSinPermiso; state "I" -> UsuarioInactivo;
//   the password's code (read as an integer) not the stored one, or nothing
//   stored -> ClaveIncorrecta; otherwise Aceptado;
// - not a number: ClaveIncorrecta when the account exists (its state is not
//   looked at), UsuarioSinPermiso otherwise.
Resultado compruebaIngreso(const QString &clave, const std::optional<Cuenta> &cuenta);

// The logged-in user's name as the program keeps it: padded with blanks or
// cut to 10 characters.
QString usuarioDeSesion(const QString &usuario);

} // namespace flogo_ingreso
