#pragma once
// What the prospects window's entry controls hold, and how it goes into an
// intcur row and back: the record writer and the display of the window,
// without widgets. Besides, the window's field checks and the texts it
// accepts.
#include "prospects/fintcur_datos.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace fintcur_pantalla {

// The texts of the screen.
struct Pantalla
{
    QString tipoDocumento;                // text of the document-type list
    QString numeroDocumento;              // text1(1)
    // The date box: no value when it is empty, a null date when it holds no
    // date, else the date.
    std::optional<QDate> fecha;
    QString nombre, domicilio, telefono, email, memo;   // text1(0), (2), (3), (4), (5)
    // The codes chosen in the course lists for codcur1..codcur6 (the
    // entries' data); none where a list has no course chosen.
    std::array<std::optional<int>, 6> cursos;
    std::array<QString, disponibilidad::kCantidad> celdas;   // grid texts, in slot order
};

// The texts of the availability cells.
QString textoDisponible();      // "Si"
QString textoNoDisponible();    // "No"

// The record writer: copies the screen into `fila`. The key only when
// `conClave` (a new prospect; a modification keeps the stored key); the
// date only when the box holds one; every course, text, the state ("A"
// with a course of interest, "I" without), defasi "F" and all 72 slots
// ("1" exactly where the cell reads "Si").
void escribe(const Pantalla &pantalla, int codfil, bool conClave, fintcur_datos::Interesado &fila);

// A course-list entry: the code as four digits, " - " and the name (the
// list carries the code as the entry's data).
QString entradaCurso(int codcur, const QString &descri);

// The document number typed: a whole number of 1 to 8 digits (blanks around
// it allowed); no value for anything else (empty, a sign, a letter, a point).
std::optional<qint64> numeroDocumento(const QString &texto);

// The registration date check: an empty box passes, and so does a date whose
// year is within one of today's; anything else is refused.
bool fechaAceptada(const std::optional<QDate> &fecha, const QDate &hoy);

// A text typed by the user as it is stored: trimmed, and in upper (or lower)
// case letter by letter within the exchange code page (cp1252::toUpper), so
// it never changes length and a letter without such a capital stays.
QString mayusculas(const QString &texto);
QString minusculas(const QString &texto);

// The note as one line: every line break (CR LF, CR, LF, the editor's line
// and paragraph separators), tab or other control character becomes one
// blank. The note goes into a fixed-width record of the export.
QString unaLinea(const QString &texto);

// The text without the characters that the exchange files' code page cannot
// hold.
QString soloCodigoDeIntercambio(const QString &texto);

} // namespace fintcur_pantalla
