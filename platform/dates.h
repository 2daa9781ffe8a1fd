#pragma once
// Dates of the program: how a stored date is read and written, and how a
// typed one is read.
//
// A date or a date-time is stored as text in one canonical form,
// "YYYY-MM-DD HH:MM:SS" (00:00:00 for a date alone). It is a wall clock with
// no time zone: read back it is the local date-time with that wall clock, so
// it equals QDateTime(date, time) and compares right with currentDateTime()
// in whatever zone the program runs. A QDateTime is written by its own wall
// clock (date() and time()), never converted to another zone.
//
// Dates are typed day first, "dd/mm/yyyy" or "dd/mm/yy", and a year below 100
// is read by one rule everywhere: 00-29 -> 2000-2029, 30-99 -> 1930-1999.
// ("yy" of QDate::fromString gives 19xx for every year, so it is never used.)
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QVariant>

namespace dates {

// ---- stored values

// Length of the canonical text.
inline constexpr int kCanonicalLength = 19;

// Reads "YYYY-MM-DD HH:MM:SS" (or a bare "YYYY-MM-DD", midnight) into *date
// and *time; false, leaving them alone, when the text is not a valid one.
bool parseCanonical(const char *text, qsizetype length, QDate *date, QTime *time);
bool parseCanonical(QStringView text, QDate *date, QTime *time);

// The wall clock `date` `time` as a local date-time. A time that the local
// clocks skipped (a daylight-saving gap) moves forward by the gap, as the
// clocks did; a midnight that was skipped becomes the first moment of that
// same day.
QDateTime localDateTime(const QDate &date, const QTime &time = QTime(0, 0));

// A stored value as the database layer returns it (QDateTime, QDate) or as
// canonical text, read as a date; a null QDate when it is none (Null too).
QDate toDate(const QVariant &stored);
// The same read as a wall-clock local date-time; invalid when it is none. A
// QDateTime of another zone keeps its wall clock.
QDateTime toDateTime(const QVariant &stored);

// ---- writing

// Writes the canonical text (kCanonicalLength characters, no terminator).
void writeCanonical(char *out, const QDate &date, const QTime &time);
// The canonical text; empty for an invalid date.
QString canonical(const QDate &date, const QTime &time = QTime(0, 0));
QString canonical(const QDateTime &dateTime);

// A date as it is shown and typed: "dd/mm/yyyy"; empty for a null date.
QString dayFirst(const QDate &date);

// ---- typed dates

// A year as typed: 0-99 by the two-digit-year rule, any other as it stands.
int fullYear(int typedYear);

// A date typed day first, "d/m/yy" or "d/m/yyyy" ("/", "-" or "." between the
// parts, spaces around it allowed); a null QDate when it is none.
QDate parseDayFirstDate(QStringView text);
// The same, optionally followed by a time of day "h:m" or "h:m:s"; an invalid
// QDateTime when it is none. The result is local, like a stored value read.
QDateTime parseDayFirst(QStringView text);

} // namespace dates
