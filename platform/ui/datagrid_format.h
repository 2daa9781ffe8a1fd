#pragma once
// User-interface layer, part of the data-bound grid: how a cell value is shown
// through a column format, and how a typed text becomes a value of a field.
//
// Formats (the windows' column formats):
// - number patterns of '0' (a digit always shown), '#' (a digit shown when
//   needed), one '.' (the decimal separator) and ',' in the integer part
//   (groups of thousands), shown with the separators of the program's locale
//   (numbers.h): "000000" shows 7 as 000007, "0.00" shows 2.5 as 2,50 (2.50
//   with a "." locale);
// - date patterns of dd, d, mm, m, yyyy, yy (day, month, year), hh, h, nn, n,
//   ss, s (hours, minutes, seconds; "mm" right after an hour means minutes),
//   other characters as they stand: "dd/mm/yyyy", "dd/mm/yy hh:mm:ss";
// - "Yes/No": "Sí" for a value other than 0, "No" for 0.
// Without a format a number shows in its plain form (numbers.h), a date as dd/mm/yyyy
// (with hh:mm:ss when it has a time of day), a text as it stands. A Null shows
// as nothing. A text holding a number or a stored date takes the format too.
//
// Typed values are read by the field's type: numbers in the program's number
// format (numbers.h, readNumber), whole numbers rounded for the integer types and refused
// outside their range, dates day first as dates::parseDayFirst reads them
// (d/m/yy or d/m/yyyy, optionally followed by h:m or h:m:s, the one
// two-digit-year rule), texts refused when longer than the field. An empty text is Null,
// except for text fields, where it is the empty text.
#include "platform/db/schema.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace ui {

// True for a value of a numeric type (what the grid aligns to the right).
bool isNumeric(const QVariant &value);

QString formatValue(const QVariant &value, const QString &format);

// The value of a field of `type` (and `size` for text) typed as `text`; false
// with a reason in *error when the text cannot be one.
bool parseTyped(const QString &text, db::FieldType type, int size, QVariant *value,
                QString *error);

} // namespace ui
