#pragma once
// The debts export as data: the comma-separated text of the debts listing,
// one header line and one line per listed row, each of eleven fields.
//
// A field is the value's text with its control characters (a line break, CR
// LF as one, a tab ...) as blanks, trimmed, with every comma removed (so a
// line always has eleven fields and a record is one line) and never quoted: empty for no value; a number
// with "." as its decimal point whatever the locale, without thousands
// separator, leading zeros or trailing decimal zeros (a whole number has no
// decimals); a date day first, dd/mm/yyyy; a text as stored. The bytes are
// Windows-1252 and every line ends with CR LF; a character the code page
// cannot hold is refused (cp1252::EncodingError), never replaced.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace fpag_exporta {

// The header line's eleven texts.
QStringList cabecera();

// The text of one value in the file.
QString campo(const QVariant &valor);

// The file's content: the header and one line per row (the eleven columns
// of the debts listing, in its order).
QByteArray archivo(const QList<QVariantList> &filas);

} // namespace fpag_exporta
