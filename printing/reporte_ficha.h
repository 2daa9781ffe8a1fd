#pragma once
// Report 6, the student's registration card: one portrait page with the
// branch, today's date, the student's personal and health data, the photo
// (or its empty 40 x 40 mm frame), up to six open courses with schedule and
// teacher, the finished ones among the student's first six enrolments, the
// school's rules and the lines for further data and the signature. It reads
// the student it is asked for (the student of Module1::alumnoActual, which
// the window that asks for the card sets too) and the student's enrolments
// from the database, and writes nothing.
#include <QString>
#include <QStringList>

class QImage;

namespace db { class Database; }

namespace printing {

class Impresion;

// The rules text, in the ten cuts the card prints it in (each cut ends just
// after a blank).
QString textoReglamento();
QStringList cortesReglamento();

// The photo file of a student: "<branch code><code, six digits>.jpg" in the
// photo folder, found without regard to letter case. Empty when there is none.
QString archivoFoto(const QString &carpetaFotos, const QString &codigoFilial, long codalu);

// Reads a photo for the card; a null image when the file is no picture or too
// large to decode safely.
QImage leeFoto(const QString &archivo);

// Prints the card of `codalu` from `base` on the printer chosen in
// `impresion`. A code without a student says so and prints nothing.
void imprimeFicha(Impresion &impresion, db::Database &base, long codalu);

// The report as the printing dialog runs it: the student of the request
// (informe::Pedido::alumno) on Module1::baseDatos.
void imprimeFicha(Impresion &impresion);

} // namespace printing
