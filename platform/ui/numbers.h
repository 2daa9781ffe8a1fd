#pragma once
// User-interface layer: numbers as the program shows them, on screen and on
// paper, and as the user types them, with the separators of the program's
// locale (QLocale(), which the start-up sets to programLocale(),
// application.h): a grid's column, a label, a printed line, a typed amount.
// Files read by other programs (the head office's files, the comma-separated
// exports) write their numbers themselves, in their fixed forms, and never
// through these.
//
// Number patterns: '0' a digit always shown, '#' a digit shown when needed,
// one '.' standing for the decimal separator, ',' in the integer part for
// groups of thousands. With a "," locale "0.00" shows 1500 as 1500,00 and
// "#,##0.00" shows 1234567.891 as 1.234.567,89; with a "." locale they give
// 1500.00 and 1,234,567.89.
#include <QString>
#include <QVariant>

#include <optional>

namespace ui {

// True for a pattern made only of '0', '#', '.' and ',' with at least one
// digit ("0.00", "000000", "#,##0").
bool isNumberPattern(const QString &pattern);

// `value` through a number pattern, rounded to the pattern's decimals.
QString formatNumber(double value, const QString &pattern);
// The same for a stored value; Null (or no value) shows as nothing.
QString formatNumber(const QVariant &value, const QString &pattern);

// A number in its plain form: a whole number without decimals (1500), any
// other with up to fifteen significant digits and the locale's decimal
// separator (1500,5).
QString plainNumber(double value);

// A number typed by the user: the one reading of every typed amount and
// number of the program. Blanks around the text are ignored; then an
// optional sign, the whole part and an optional decimal part, written with
// the locale's marks: its decimal mark, and its group mark only between whole
// groups of three digits ("1.500", "1.500,00" and "12.345.678,90" with a ","
// locale; "1,500" and "1,500.00" with a "." locale; "1500" and ",5" with
// either). Only when that reading fails does a text whose one separator is
// the other mark, followed by one or two digits, read that mark as the
// decimal point, as the numeric keypad writes it ("99.75" and "1.5" are 99.75
// and 1.5 with a "," locale, "1,5" is 1.5 with a "." locale). A mark after a
// lone zero is never a group mark: "0.500" is one half with a "," locale and
// "0,500" with a "." one. Anything else is no number: "1.2.3", "1.5000",
// "1e3", "0x10", an empty text. (A number of any length reads: the callers
// set the limits of what they store.)
std::optional<double> readNumber(const QString &text);

} // namespace ui
