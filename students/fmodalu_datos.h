#pragma once
// What the student modification window asks of the database and of the
// photo folder, without widgets: the list's query in its three orders, the
// pending "A"/"B" selection, the document check, the save of an edited
// student and the student's photo file.
#include "platform/db/database.h"

#include <QImage>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace fmodalu_datos {

// ---- the list

enum class Orden { Apellido, Codigo, Nombres };
// codalu, apellido, nombres, domicilio (street, a blank and number; empty
// when either is missing), fechanacimiento.
QString sqlLista(Orden orden);
// The order a click on the header of column `columna` asks for; none for the
// address and birth-date columns.
std::optional<Orden> ordenDeColumna(int columna);

// ---- the pending selection

// The student code of a pending selection ("A123", "B123"); none for any
// other value (a course number, "a", "b", empty).
std::optional<qint32> codigoPendiente(const QString &seleccion);
// What the selection becomes once handled: "a" for "A...", "b" for "B...".
QString seleccionAtendida(const QString &seleccion);

// ---- checks

// Another student who holds this document: "code surname names" for the
// message; none when the number is 0 (no document) or only `propio` holds it.
std::optional<QString> documentoDeOtro(db::Database &base, int tipo, qint32 numero, qint64 propio);

// ---- the record

// The stored student as field -> value; empty when there is none.
QVariantMap leeAlumno(db::Database &base, qint64 codalu);

enum class Resultado { Guardado, NoEncontrado, Conflicto };
// Writes `campos` (ficha_alumno::camposModificacion) into the student, in
// one transaction, only while the columns it changes still hold what
// `leido` holds. Without `cambiaNombre` (users above level 1) the surname
// and the names are never written.
Resultado modificaAlumno(db::Database &base, qint64 codalu, const QVariantMap &leido,
                         QVariantMap campos, bool cambiaNombre);

// ---- the photo

// "<branch code><six-digit code>.jpg"; empty when the branch code (the first
// three characters of datosFilial) is not three digits.
QString nombreFoto(const QString &datosFilial, qint64 codalu);
// The student's photo file as it is on disk; empty when there is none.
QString archivoFoto(const QString &carpeta, const QString &datosFilial, qint64 codalu);
// The picture of a photo file (null when it cannot be read; a picture that
// needs too much memory is not read).
QImage leeFoto(const QString &archivo);

// The folder the photo's file dialog opens at: the photos folder `fotos`,
// or the exchange root `raiz` while there is no photos folder yet; empty
// (the dialog's own choice) when neither is there.
QString carpetaDialogoFoto(const QString &fotos, const QString &raiz);

enum class Foto { Copiada, SinCambios, Fallida };
struct ResultadoFoto
{
    Foto foto = Foto::Fallida;
    QString mensaje;   // for Fallida
};
// Copies `origen` as the student's photo: the folder is made when missing,
// the source must be a JPEG picture, and the old photo is replaced only once
// the whole copy is written. The current photo itself changes nothing.
ResultadoFoto asignaFoto(const QString &origen, const QString &carpeta, const QString &datosFilial,
                         qint64 codalu);

} // namespace fmodalu_datos
