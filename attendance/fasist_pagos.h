#pragma once
// The class-day window's payments and collection totals, without widgets.
//
// A movement (pagos) belongs to one student (alu) in one course instance
// (curso) at a date and time of day (fechahora); those three are its key. Its
// payment code (codpag) is one of the accepted codes of codigos_pago; its
// amount (importe) may be negative only for a user of level 1.
//
// Levels 2 and 3 may enter movements of the operation day only, may not change
// what a saved movement holds, nor enter a negative amount, nor delete. The
// cell checks tell the user as he types; the same rules are checked again on
// the whole line when it is saved or deleted, which is the one path by which
// a movement reaches the database.
//
// The collection amounts of a course and date: the day's, the month's and
// the whole course's sums over every student of the course. The per-student
// totals beside the roll come from a work table of this connection only
// (temp.Tabla1Local: the roll's students in roll order), so two workstations
// showing different rolls never mix each other's totals.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace db { class Database; }

namespace fasist_pagos {

// The code cell's text read as an accepted code of codigos_pago (a fraction
// is rounded to the nearest whole number); false for anything else, an empty
// text included.
bool leeCodigo(const QString &texto, int *codigo = nullptr);
// The amounts a movement can hold: their hundredths in fifteen digits, what
// an amount field keeps to the cent and the widest amount the exchange files
// carry. An amount of this size or more is no amount.
inline constexpr double kImporteTope = 1e13;
// An amount as the user types it, in the program's number format
// (ui::readNumber: "1.500,50" with a "," locale, "1,500.50" with a "." one),
// below kImporteTope either side of zero.
bool leeImporte(const QString &texto, double *importe = nullptr);

// The payments of a student in a course, and his sums per code, with the
// sort clause a heading click chose (-1 the default order).
QString consultaPagos(int orden = -1);   // parameters: alu, curso
QString consultaSumas(int orden = -1);   // parameters: alu, curso
// Queries that return no rows, for a roll without current line.
QString consultaPagosVacia();
QString consultaSumasVacia();

// What a line of the payments grid holds.
struct Linea
{
    QVariant fechahora;
    QVariant codpag;
    QVariant importe;
    QVariant descrip;
};
// The level rules on a whole line about to be saved: `original` is what the
// saved line held (nullptr for a new line). Empty when the line may be
// saved, else the message that refuses it.
QString reglaNivelAlGuardar(int nivel, const QDate &hoy, const Linea *original, const Linea &nueva);
// The same for a deletion.
QString reglaNivelAlEliminar(int nivel);
// The message for a line refused at save by its level: the date.
QString textoFechaRefusada();     // "Error en la fecha ingresada"
QString textoNoSeElimina();       // "El movimiento no se puede eliminar"
QString textoNoSeModifica();      // "El movimiento no se puede modificar"
// The question before a payment line typed but not stored goes (Yes: it goes).
QString textoDescartaPendiente();

// The student's total and bonus from the sums per code (code, total).
struct TotalesAlumno
{
    double total = 0;
    double bonificacion = 0;   // shown with its sign inverted
};
TotalesAlumno totalesAlumno(const QList<QPair<int, double>> &sumas);

// The amounts collected in the course on the date, in its month, and in the
// whole course: Null when there is no movement.
struct Recaudacion
{
    QVariant dia;
    QVariant mes;
    QVariant curso;
};
Recaudacion recaudacion(db::Database &base, qint32 curso, const QDate &fecha);
// "0.00", or nothing for Null.
QString textoImporte(const QVariant &importe);

// Refills this connection's work table with the roll's students, in roll
// order, for the course and the date's month.
void llenaTablaLocal(db::Database &base, const QList<qint64> &alumnos, qint32 curso, const QDate &fecha);
// One row per work-table row, in its order: the student's payments in the
// course in the month (sump), and in the whole course.
QString consultaTotalesMes();
QString consultaTotalesCurso();
// One student's payments in the course in the date's month, and in the whole
// course; Null when none.
QVariant importeMes(db::Database &base, qint32 curso, qint64 alumno, const QDate &fecha);
QVariant importeCurso(db::Database &base, qint32 curso, qint64 alumno);

} // namespace fasist_pagos
