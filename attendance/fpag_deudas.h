#pragma once
// The listings window's debts, without widgets: what each selected enrolment
// has paid on its course instance and what it still owes, written into the
// work table `deudas`, and the totals of that table.
//
// The six sums of codigos_pago (paid on quotas, on folder and enrolment, on
// every other code, and each group's bonus once more), per enrolment
// (student `alu`, course instance `curso`) over `pagos`. A sum over no
// movement is 0.
//
// The quota rule. Quotas fall due every 30 days from the enrolment's start
// (the first on the start itself) up to the earlier of the student's end and
// the cut-off date, never more than the instance's number of quotas. The
// quota debt is the due quotas times the quota amount less what was paid on
// quotas (0 when none is due; negative when paid ahead). The folder debt is
// the course value less the quotas' share of it less what was paid on folder
// codes, owed from the start whatever the dates. The total is both debts.
//
// The start: for a course of permanent enrolment (type "S") the student's
// own start `basasi.ini` ("yymmdd"); for any other type the instance's
// `bascur.fecini`, or the student's start when the instance has none. An
// enrolment without a usable start is listed with an empty start and no
// quota debt; a from date leaves it out, since it cannot be compared.
//
// The work table belongs to this connection (a temporary table of the same
// columns as the shipped `deudas`, which it hides for unqualified names), so
// two workstations computing at once never empty each other's table; it is
// emptied and filled in one transaction.
#include "attendance/fpag_consulta.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace db { class Database; }

namespace fpag_deudas {

// ---- the quota rule

// A "yymmdd" text (basasi.ini, basasi.fin) as a date, the two-digit year by
// the program's one rule; a null date when it is not six digits of a date.
QDate leeYymmdd(const QString &texto);

// The date from which quotas fall due: `tipo` is maecur.tipo, `ini` the
// student's start "yymmdd", `fecini` the instance's start (a stored date or
// Null). A null date when there is none usable.
QDate fechaInicio(const QString &tipo, const QString &ini, const QVariant &fecini);

// The quotas due by `limite` (inclusive) from `inicio`, at most `cancuo`;
// 0 without a start or when `cancuo` is 0 or less.
int cuotasVencidas(int cancuo, const QDate &inicio, const QDate &limite);

// The quota debt. `fin` is the student's end (a null date: no end); the
// limit is the cut-off date or the end, whichever comes first.
double deudaCuotas(int cancuo, double impcuo, const QDate &inicio, double pagadoCuota, const QDate &fin,
                   const QDate &corte);

// ---- one enrolment

struct Sumas
{
    double pagadoCuotas = 0;
    double pagadoCarpeta = 0;
    double pagadoOtros = 0;
    double bonifCuotas = 0;
    double bonifCarpeta = 0;
    double bonifOtros = 0;
};

struct Inscripcion
{
    qint64 nrocur = 0;
    qint64 codalu = 0;
    QString descri;        // maecur.descri
    QString tipo;          // maecur.tipo
    double valcur = 0;
    int cancuo = 0;
    double impcuo = 0;
    QString ini;           // basasi.ini, "yymmdd"
    QVariant fecini;       // bascur.fecini
    QString fin;           // basasi.fin, "yymmdd" or empty
    Sumas sumas;
};

// A row of `deudas`.
struct Fila
{
    qint64 nrocur = 0;
    QString descri;
    qint64 codalu = 0;
    QDate fecini;          // null: no usable start
    QString tipocur;
    Sumas sumas;
    double deudaCuota = 0;
    double deudaCarpeta = 0;
    double total = 0;
};

Fila calculaFila(const Inscripcion &inscripcion, const QDate &corte);

// ---- the work table

// What the window's filters select: 0 for every course instance, course code
// or student; no from date for every start.
struct Seleccion
{
    qint64 nroCurso = 0;
    qint64 codCurso = 0;
    qint64 alumno = 0;
    std::optional<QDate> desde;
};

// The selected enrolments are read by three queries joined in the program
// by course instance and student:
// - the enrolments (their row of 01/01/1900): nrocur, codalu, ini, fin, by
//   course instance and student; the from date is not in it;
fpag_consulta::Consulta consultaInscripciones(const Seleccion &seleccion);
// - the course instances with their course master (an enrolment is listed
//   when its instance is among them): nrocur, valcur, cancuo, impcuo,
//   descri, tipo, fecini (as text);
fpag_consulta::Consulta consultaInstancias(const Seleccion &seleccion);
// - the movements of `pagos`, narrowed like the enrolments, by student and
//   course instance (through the payments' index by student and course
//   instance, in its order): alu, curso, codpag, importe; the program adds
//   them up into each enrolment's six sums (an enrolment without movements
//   sums 0).
fpag_consulta::Consulta consultaMovimientos(const Seleccion &seleccion);

// The selected enrolments with their six sums, by course instance and
// student; the from date applied to their start.
QList<Inscripcion> inscripciones(db::Database &base, const Seleccion &seleccion);

// Creates this connection's work table when it has none yet, and empties it.
void vacia(db::Database &base);

struct Totales;
// Empties the work table and fills it with one row per selected enrolment,
// in one transaction. Returns the number of rows written; with `totales`,
// also puts there the totals of what it wrote, as totales() reads them.
int calcula(db::Database &base, const Seleccion &seleccion, const QDate &corte, Totales *totales = nullptr);

// The keys (rowids) of the work table's rows in the listing's first order
// (fpag_consulta::ordenDeudasInicial(): by course instance, equal ones in
// the order they were written), read without sorting when the rows were
// written in that order, as calcula() writes them; nullopt when they were
// not.
std::optional<std::vector<QVariant>> clavesEnOrdenInicial(db::Database &base);

// The column totals of the work table and its row count (Null totals when
// it is empty).
struct Totales
{
    QVariant pagadoCuotas, pagadoCarpeta, pagadoOtros;
    QVariant deudaCuotas, deudaCarpeta, total;
    QVariant bonifCuotas, bonifCarpeta, bonifOtros;
    int filas = 0;
};
Totales totales(db::Database &base);

// The texts of the value labels: "0.00" for the paid amounts and debts, and
// for the bonuses with their sign inverted (a bonus of 25 shows -25,00, none
// 0,00); empty for a Null total.
struct Textos
{
    QString pagadoCuotas, pagadoCarpeta, pagadoOtros;     // Label1(11), (12), (13)
    QString deudaCuotas, deudaCarpeta, total;             // Label1(14), (15), (16)
    QString bonifCuotas, bonifCarpeta, bonifOtros;        // Label1(20), (19), (18)
    QString registros;                                    // Label1(5); empty without rows
};
Textos textos(const Totales &t);

} // namespace fpag_deudas
