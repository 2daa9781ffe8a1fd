#pragma once
// The student list's three text exports, as file contents: single-byte
// Windows-1252 text, one record a line, each line ended by CR LF. Nothing
// here writes a file or shows a dialog; the window does both.
//
// - Selection file: the list's rows in its order, the eight columns trimmed
//   (numbers plain, the birth date dd/mm/yyyy, a value without content
//   empty), joined by "," with nothing else; no header.
// - Extended file: a header, then the listed students' code, surname, names,
//   postcode, street, number, floor, flat, locality, e-mail and phone, each
//   through remplazo() and not trimmed, joined by ";"; with it the e-mail
//   list listamails.txt: the trimmed addresses holding "@", five a line, each
//   followed by ";" but for the last address of a last short line.
// - All-enrolments file: a header joined by "; ", then one line per
//   enrolment with its student (";" in texts turned into ","; double quotes
//   kept; the yymmdd start and end as dd/mm/yy); an enrolment without its
//   student, or whose surname is empty (Null), is not written.
//
// Whatever a field holds, a record is one line: a line break (CR LF as one),
// a tab or any other control character in a field is written as a blank.
//
// A character that Windows-1252 cannot hold throws cp1252::EncodingError: the
// file is then not written at all.
#include "lists/flistalum_consulta.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace db { class Database; }

namespace flistalum_exporta {

// `dato` with every ";" turned into "," and then every double quote removed.
QString remplazo(const QString &dato);

// A value as the selection file writes it: numbers in plain decimal digits,
// dates dd/mm/yyyy, texts as they are; empty for a value without content.
QString texto(const QVariant &valor);

// The selection file of the rows given (the list's eight columns each).
QByteArray archivoSeleccion(const QList<QVariantList> &filas);

struct Ampliada
{
    QByteArray archivo;   // the extended file
    QByteArray mails;     // listamails.txt
};
// The extended file and the e-mail list of the students the list's query
// selects (consultaAmpliada of it), read on `db`.
Ampliada archivoAmpliado(db::Database &db, const flistalum_consulta::Consulta &lista);

// The all-enrolments file, read on `db`.
QByteArray archivoTodos(db::Database &db);

// "yymmdd" as dd/mm/yy (characters 5-6, 3-4, 1-2, each pair trimmed).
QString yymmddADia(const QString &yymmdd);

} // namespace flistalum_exporta
