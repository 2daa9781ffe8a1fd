#pragma once
// The class calendar, the roll and its counts of the class-day window,
// without widgets.
//
// The class calendar is clases, one row per course instance and class date.
// The roll of a date is made of the attendance rows of basasi for the course
// and that date (asiste 1 present, 0 absent); the enrolment row of a student
// in a course is its basasi row dated 1900-01-01, whose asiste is the
// student's status (0 studying, 1 abandoned, 2 finished) and whose ini and
// fin hold his own start and end as "yymmdd" text.
//
// A student belongs on the roll of a date while he studies the course (status
// 0) and the date, written "yymmdd", lies between his start and his end,
// compared as text, both included; an empty start or end (Null or blank)
// leaves that side open.
//
// The steps that write run in one write transaction each (a savepoint inside
// one the caller has begun) and test what is missing inside it, so a second
// workstation that did the same meanwhile leaves nothing twice.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace db { class Database; }

namespace fasist_asistencia {

// The date "yymmdd" as ini and fin hold it: 15/03/2024 gives "240315".
QString yymmdd(const QDate &fecha);

// The distinct class dates of the course, oldest first.
QList<QDate> fechasDeClase(db::Database &base, qint32 nrocur);
// The position of `hoy` among `fechas`; with it absent, 0 (the first date).
int posicionInicial(const QList<QDate> &fechas, const QDate &hoy);

// True when `fecha` is in the course's class calendar, or when the course
// already has attendance rows on it.
bool esFechaDeClase(db::Database &base, qint32 nrocur, const QDate &fecha);

// The weekday stored in clases.diasem: "1" Sunday, "2" Monday ... "7" Saturday.
QString diaSemana(const QDate &fecha);
// Adds `fecha` to the course's class calendar (weekday by diaSemana, aula
// and cancla 0, empty hordes and horhas); nothing when it is already there.
// Returns whether a row was added.
bool agregaClase(db::Database &base, qint32 nrocur, const QDate &fecha);

// The students who belong on the roll of `fecha` (see above), by code.
QList<qint32> alumnosDelDia(db::Database &base, qint32 nrocur, const QDate &fecha);
// Adds an attendance row, present, for every student who belongs on the
// roll of `fecha` and has none yet; rows already there (present or absent)
// stay as they are, none is deleted. Returns how many were added.
int generaAsistencia(db::Database &base, qint32 nrocur, const QDate &fecha);

// The roll's query: the attendance rows of the course and date whose student
// exists (the stored query Consulta1), by surname and names. Its columns:
// 0 codalu, 1 apellido, 2 nombres, 3 asiste, and the rest of the row's key,
// 4 nrocur and 5 feccla, by which presence is written into basasi.
struct Consulta
{
    QString sql;
    QVariantList parametros;
};
Consulta consultaLista(qint32 nrocur, const QDate &fecha);

// The present (asiste 1) and absent (asiste 0) attendance rows of the course
// and date, counted in basasi: a row whose student is missing counts too.
struct Cuentas
{
    int presentes = 0;
    int ausentes = 0;
};
Cuentas cuenta(db::Database &base, qint32 nrocur, const QDate &fecha);

} // namespace fasist_asistencia
