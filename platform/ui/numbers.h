#pragma once
// User-interface layer: numbers as the program shows them, on screen and on
// paper, with the separators of the program's locale (QLocale(), which the
// start-up sets to programLocale(), application.h): a grid's column, a label,
// a printed line. Files read by other programs (the head office's files, the
// comma-separated exports) write their numbers themselves, in their fixed
// forms, and never through these.
//
// Number patterns: '0' a digit always shown, '#' a digit shown when needed,
// one '.' standing for the decimal separator, ',' in the integer part for
// groups of thousands. With a "," locale "0.00" shows 1500 as 1500,00 and
// "#,##0.00" shows 1234567.891 as 1.234.567,89; with a "." locale they give
// 1500.00 and 1,234,567.89.
#include <QString>
#include <QVariant>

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

} // namespace ui
