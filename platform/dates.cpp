/*
 * Reads and writes dates in two shapes: the canonical stored text, year first and of fixed width,
 * and the day-first text a person types. The stored shape goes through a character-by-character
 * parser, the typed one through a regular expression, and both leave it to QDate and QTime to
 * refuse a day or time that does not exist. A date and time read from text become a local moment
 * through localDateTime(), which deals with wall clocks that a clock change skips. Failure is
 * reported as an invalid date or a null string, so callers test the result.
 */
#include "platform/dates.h"

#include <QRegularExpression>

namespace dates {

namespace {

// Reads exactly `n` ASCII digits, with no sign or blank allowed; `out` is set only on success.
template<typename Char>
bool digits(const Char *s, int n, int *out)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (s[i] < Char('0') || s[i] > Char('9'))
            return false;
        v = v * 10 + int(s[i] - Char('0'));
    }
    *out = v;
    return true;
}

// Serves both 8-bit and UTF-16 text, which needs no terminator. A text of 10 characters is a date
// alone and gets midnight; the outputs are untouched on failure.
template<typename Char>
bool parse(const Char *s, qsizetype n, QDate *date, QTime *time)
{
    int y, mo, d, h = 0, mi = 0, se = 0;
    // This test has to come first, since the checks below index fixed positions.
    if (n != 10 && n != kCanonicalLength)
        return false;
    if (!digits(s, 4, &y) || s[4] != Char('-') || !digits(s + 5, 2, &mo) || s[7] != Char('-')
        || !digits(s + 8, 2, &d))
        return false;
    if (n == kCanonicalLength
        && (s[10] != Char(' ') || !digits(s + 11, 2, &h) || s[13] != Char(':')
            || !digits(s + 14, 2, &mi) || s[16] != Char(':') || !digits(s + 17, 2, &se)))
        return false;
    // The digit checks let "2023-02-29" through; it is refused here.
    const QDate dd(y, mo, d);
    const QTime tt(h, mi, se);
    if (!dd.isValid() || !tt.isValid())
        return false;
    *date = dd;
    *time = tt;
    return true;
}

// A day-first date with an optional time of day; false when the text is none.
bool parseTyped(QStringView text, QDate *date, QTime *time, bool *hasTime)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\s*([0-9]{1,2})[/.-]([0-9]{1,2})[/.-]([0-9]{2}|[0-9]{4})"
        "(?:\\s+([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    // The groups are day, month, year, so "5/3/24" is 5 March 2024.
    const QDate d(fullYear(m.capturedView(3).toInt()), m.capturedView(2).toInt(),
                  m.capturedView(1).toInt());
    QTime t(0, 0);
    *hasTime = m.capturedLength(4) > 0;
    // Seconds are optional: "10:30" reads as 10:30:00.
    if (*hasTime)
        t = QTime(m.capturedView(4).toInt(), m.capturedView(5).toInt(),
                  m.capturedLength(6) ? m.capturedView(6).toInt() : 0);
    if (!d.isValid() || !t.isValid())
        return false;
    *date = d;
    *time = t;
    return true;
}

} // namespace

bool parseCanonical(const char *text, qsizetype length, QDate *date, QTime *time)
{
    return parse(text, length, date, time);
}

bool parseCanonical(QStringView text, QDate *date, QTime *time)
{
    return parse(text.utf16(), text.size(), date, time);
}

QDateTime localDateTime(const QDate &date, const QTime &time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    const QDateTime local(date, time);
    if (local.isValid())
        return local;
    // The clocks skipped this wall clock. Read it with the offset in force the
    // day before, which lands after the gap, as far past its start as the
    // wall clock was.
    QDateTime moved;
    // Example: clocks jump from 02:00 (+1 h) to 03:00 (+2 h). 02:30 taken as UTC less the earlier
    // hour is 01:30 UTC, which local time shows as 03:30.
    const QDateTime dayBefore(date.addDays(-1), time);
    if (dayBefore.isValid())
        moved = QDateTime::fromMSecsSinceEpoch(QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch()
                                               - qint64(dayBefore.offsetFromUtc()) * 1000);
    if (moved.isValid() && moved.date() == date)
        return moved;
    // A gap that runs past midnight: the day's last moment, so the date stays.
    const QDateTime end = date.endOfDay();
    // With a gap from 23:30 to 00:30, 23:45 would move to 00:45 the next day; the result is the
    // last moment before 23:30 instead. `moved` stands only when the day has no usable end.
    return end.isValid() && end.date() == date ? end : moved;
}

// Text counts only in the canonical shape; a day-first text gives an invalid date, as does a null
// or a number.
QDate toDate(const QVariant &stored)
{
    switch (stored.typeId()) {
    case QMetaType::QDate:
        return stored.toDate();
    case QMetaType::QDateTime:
        return stored.toDateTime().date();
    case QMetaType::QString: {
        QDate d;
        QTime t;
        return parseCanonical(QStringView(*static_cast<const QString *>(stored.constData())), &d, &t)
            ? d : QDate();
    }
    case QMetaType::QByteArray: {
        const QByteArray &b = *static_cast<const QByteArray *>(stored.constData());
        QDate d;
        QTime t;
        return parseCanonical(b.constData(), b.size(), &d, &t) ? d : QDate();
    }
    default:
        return QDate();
    }
}

QDateTime toDateTime(const QVariant &stored)
{
    switch (stored.typeId()) {
    case QMetaType::QDate:
        return localDateTime(stored.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = stored.toDateTime();
        // A value in UTC or another zone keeps its clock digits and is not converted: 10:00 UTC
        // becomes 10:00 local.
        if (!dt.isValid() || dt.timeSpec() == Qt::LocalTime)
            return dt;
        return localDateTime(dt.date(), dt.time());
    }
    case QMetaType::QString: {
        QDate d;
        QTime t;
        if (parseCanonical(QStringView(*static_cast<const QString *>(stored.constData())), &d, &t))
            return localDateTime(d, t);
        return QDateTime();
    }
    case QMetaType::QByteArray: {
        const QByteArray &b = *static_cast<const QByteArray *>(stored.constData());
        QDate d;
        QTime t;
        if (parseCanonical(b.constData(), b.size(), &d, &t))
            return localDateTime(d, t);
        return QDateTime();
    }
    default:
        return QDateTime();
    }
}

// Fills kCanonicalLength characters and adds no terminator. The caller provides the room and a
// valid date and time, with a year from 0 to 9999.
void writeCanonical(char *out, const QDate &date, const QTime &time)
{
    auto two = [](char *p, int v) {
        p[0] = char('0' + v / 10 % 10);
        p[1] = char('0' + v % 10);
    };
    const int y = date.year();
    // The year goes out as two pairs: 2024 is 20 and 24.
    two(out, y / 100);
    two(out + 2, y % 100);
    out[4] = '-';
    two(out + 5, date.month());
    out[7] = '-';
    two(out + 8, date.day());
    out[10] = ' ';
    two(out + 11, time.hour());
    out[13] = ':';
    two(out + 14, time.minute());
    out[16] = ':';
    two(out + 17, time.second());
}

QString canonical(const QDate &date, const QTime &time)
{
    if (!date.isValid())
        return QString();
    char text[kCanonicalLength];
    // An invalid time is written as midnight, whereas an invalid date gives no text at all.
    writeCanonical(text, date, time.isValid() ? time : QTime(0, 0));
    return QString::fromLatin1(text, kCanonicalLength);
}

QString canonical(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    return canonical(dateTime.date(), dateTime.time());
}

QString dayFirst(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

int fullYear(int typedYear)
{
    if (typedYear < 0 || typedYear > 99)
        return typedYear;
    // The pivot is 30: 29 becomes 2029 and 30 becomes 1930.
    return typedYear < 30 ? 2000 + typedYear : 1900 + typedYear;
}

QDate parseDayFirstDate(QStringView text)
{
    QDate d;
    QTime t;
    bool hasTime = false;
    // A text with a time of day is refused, even a valid one such as "05/03/24 10:00";
    // parseDayFirst() accepts it.
    if (!parseTyped(text, &d, &t, &hasTime) || hasTime)
        return QDate();
    return d;
}

QDateTime parseDayFirst(QStringView text)
{
    QDate d;
    QTime t;
    bool hasTime = false;
    if (!parseTyped(text, &d, &t, &hasTime))
        return QDateTime();
    // Without a typed time, `t` is midnight, which localDateTime() moves forward where the clocks
    // skip it.
    return localDateTime(d, t);
}

} // namespace dates
