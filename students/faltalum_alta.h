#pragma once
// The registration window's checks, numbering, coincidence search and save,
// as plain functions on a database: no widgets, no messages.
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace faltalum_alta {

// ---- numbering: the tanumero row ("A", 99) holds the last student code given

// The last code given; nullopt when the row is missing.
std::optional<qint32> ultimoNumero(db::Database &base);
// A code as the code box shows it: six digits ("000004").
QString formatoCodigo(qint64 codigo);
// The highest code a student can have (six digits).
constexpr qint32 kCodigoMaximo = 999999;

// ---- branch identity

// The own branch code: characters 1-3 of datosFilial, trimmed, as a number;
// nullopt while the identity is empty or holds no number there (a branch
// before its first import).
std::optional<int> codigoFilial(const QString &datosFilial);

// What keeps the window from opening: an empty message when nothing does.
QString impedimentoApertura(db::Database &base, const QString &datosFilial);
QString mensajeSinNumeracion();
QString mensajeSinFilial();

// ---- field checks

enum class Fecha { Nacimiento, Alta };
// A masked date box's text: the empty mask passes; otherwise it must be a date
// read day first whose year lies in the window of its kind: birth
// Y-100..Y-10, registration Y-15 or later (Y the year of `hoy`).
bool fechaAceptada(const QString &enmascarada, Fecha tipo, const QDate &hoy);

// The branch of origin: blank or a number.
bool filialAceptada(const QString &texto);

// The student who already holds this document type and number, as the
// message shows him ("<code> <surname> <names>", the code without leading
// zeros); nullopt when nobody does.
std::optional<QString> documentoOcupado(db::Database &base, int tipo, qint32 numero);

// ---- coincidence search

// The students whose surname is exactly `apellido` (codalu, apellido, nombres,
// fechanacimiento; by names).
db::Snapshot alumnosDeApellido(db::Database &base, const QString &apellido);
// The prospects whose name holds `apellido` anywhere (nomint, tipdni, nrodni,
// domint, telint; by name). "%" and "_" in it are matched as themselves.
db::Snapshot interesadosConApellido(db::Database &base, const QString &apellido);
// `texto` with "\", "%" and "_" escaped by "\" for a LIKE ... ESCAPE '\'.
QString escapaLike(const QString &texto);

// ---- save

// Whether a student with this code exists.
bool codigoOcupado(db::Database &base, qint32 codigo);

enum class Resultado {
    Guardado,          // inserted, and the numbering row holds the code
    CodigoOcupado,     // another student has the code: nothing written
    SinNumeracion,     // the numbering row is missing: nothing written
    CodigoExcedido,    // the code has more than six digits: nothing written
};
// Inserts the student `campos` (its codalu included) and stores its code in
// the numbering row, in one transaction; a code taken meanwhile (the test and
// the insert both inside the transaction, or the key index refusing the
// insert) writes nothing.
Resultado daDeAlta(db::Database &base, const QVariantMap &campos);

} // namespace faltalum_alta
