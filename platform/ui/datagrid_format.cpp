/*
 * Turns a cell's value into the text the grid shows, and a typed text back into a value for a
 * field. In the first direction the column's format picks a route: yes/no, date, number, or the
 * plain form. Values that arrive as text are first read as a number or a date where the format
 * asks for one, and stand unchanged when they cannot be read so. In the other direction the
 * field's type decides, and a refusal comes back as false with a message for the user. Nothing is
 * kept between calls.
 */
#include "platform/ui/datagrid_format.h"

#include "platform/dates.h"
#include "platform/ui/numbers.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace ui {

namespace {

// One such letter anywhere is enough, so "Yes/No" passes too, by its y. formatValue() therefore
// tests for yes/no first and lets a number pattern win over this test.
bool isDatePattern(const QString &f)
{
    for (QChar c : f) {
        const QChar l = c.toLower();
        if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y')
            || l == QLatin1Char('h') || l == QLatin1Char('n') || l == QLatin1Char('s'))
            return true;
    }
    return false;
}

bool isYesNo(const QString &f)
{
    return f.compare(QLatin1String("Yes/No"), Qt::CaseInsensitive) == 0;
}


// A stored text that holds a number ("12", "-3.5"), in the C form that the
// database writes, else as the user would have typed it.
bool storedNumber(const QString &text, double *out)
{
    QLocale written = QLocale::c();
    // Without this the C locale would take "12,345" as 12345, whatever the comma means to the
    // user. Refused here, such a text goes on to readNumber().
    written.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double d = written.toDouble(text.trimmed(), &ok);
    if (ok && std::isfinite(d)) {
        *out = d;
        return true;
    }
    const std::optional<double> typed = readNumber(text);
    if (typed)
        *out = *typed;
    return typed.has_value();
}

QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Walks the pattern once, taking each run of the same letter, in either case, as one field. For
// 14:05:09, "hh:mm:ss" gives 14, then 05 as minutes because an hour came just before, then 09.
QString formatDate(const QDateTime &dt, const QString &f)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    bool afterHour = false;
    qsizetype i = 0;
    // Counts the equal letters from i on without moving i; the end of the loop steps over them.
    auto run = [&](QChar c) {
        qsizetype n = 0;
        while (i + n < f.size() && f.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    while (i < f.size()) {
        const QChar c = f.at(i).toLower();
        qsizetype n = 1;
        if (c == QLatin1Char('d')) {
            n = run(c);
            out += n >= 2 ? two(d.day()) : QString::number(d.day());
            afterHour = false;
        } else if (c == QLatin1Char('y')) {
            n = run(c);
            out += n >= 4 ? QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'))
                          : two(d.year() % 100);
            afterHour = false;
        } else if (c == QLatin1Char('m')) {
            n = run(c);
            const int v = afterHour ? t.minute() : d.month();
            out += n >= 2 ? two(v) : QString::number(v);
            afterHour = false;
        } else if (c == QLatin1Char('h')) {
            n = run(c);
            out += n >= 2 ? two(t.hour()) : QString::number(t.hour());
            afterHour = true;
        } else if (c == QLatin1Char('n')) {
            n = run(c);
            out += n >= 2 ? two(t.minute()) : QString::number(t.minute());
            afterHour = false;
        } else if (c == QLatin1Char('s')) {
            n = run(c);
            out += n >= 2 ? two(t.second()) : QString::number(t.second());
            afterHour = false;
        } else {
            out += f.at(i);   // separators keep an hour's "mm" meaning minutes
        }
        i += n;
    }
    return out;
}

QString plainValue(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        return ui::plainNumber(v.toDouble());
    }
    // QVariant would write a Bool as "true" or "false"; here true shows as -1.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    return v.toString();
}

} // namespace

// Goes by the stored type alone: a QString "12" is not numeric here, and formatValue() reads it
// through storedNumber() instead.
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}


QString formatValue(const QVariant &value, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (isYesNo(format)) {
        double d = 0;
        if (isNumeric(value))
            d = value.toDouble();
        else if (!storedNumber(value.toString(), &d))
            return value.toString();
        return d != 0 ? QStringLiteral("Sí") : QStringLiteral("No");
    }
    const bool dateFormat = !format.isEmpty() && isDatePattern(format) && !isNumberPattern(format);
    // A text is taken for a date only when the column asks for a date format.
    const QDateTime dt = value.typeId() == QMetaType::QString && !dateFormat ? QDateTime()
                                                                              : dates::toDateTime(value);
    if (dt.isValid()) {
        if (dateFormat)
            return formatDate(dt, format);
        // A time of exactly midnight counts as no time of day, so only the date shows.
        return dt.time() == QTime(0, 0) ? formatDate(dt, QStringLiteral("dd/mm/yyyy"))
                                         : formatDate(dt, QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    }
    if (isNumberPattern(format)) {
        double d = 0;
        if (isNumeric(value))
            return formatNumber(value.toDouble(), format);
        if (storedNumber(value.toString(), &d))
            return formatNumber(d, format);
        return value.toString();
    }
    if (isNumeric(value))
        return plainValue(value);
    return value.toString();
}

// On refusal *value is left as it was; on success *error is. A size of 0 or less sets no limit on
// a text.
bool parseTyped(const QString &text, db::FieldType type, int size, QVariant *value,
                QString *error)
{
    using db::FieldType;
    if (type == FieldType::Text || type == FieldType::Memo) {
        if (type == FieldType::Text && size > 0 && text.size() > size) {
            *error = QStringLiteral("El texto es más largo que el campo (%1 caracteres como máximo).")
                         .arg(size);
            return false;
        }
        *value = text;
        return true;
    }
    if (text.trimmed().isEmpty()) {
        *value = QVariant();
        return true;
    }
    if (type == FieldType::Date) {
        const QDateTime dt = dates::parseDayFirst(text);
        if (!dt.isValid()) {
            *error = QStringLiteral("El valor no es una fecha.");
            return false;
        }
        *value = dt;
        return true;
    }
    const std::optional<double> typed = readNumber(text);
    if (!typed) {
        *error = QStringLiteral("El valor no es un número.");
        return false;
    }
    const double d = *typed;
    if (type == FieldType::Double) {
        *value = d;
        return true;
    }
    // The 32-bit limits stand for whole-number types other than Byte and Integer; a double holds
    // them exactly.
    double low = std::numeric_limits<qint32>::min();
    double high = std::numeric_limits<qint32>::max();
    if (type == FieldType::Byte) {
        low = 0;
        high = 255;
    } else if (type == FieldType::Integer) {
        low = -32768;
        high = 32767;
    }
    // Rounded before the range test, so for a Byte 255.4 becomes 255 and passes, while 255.5
    // becomes 256 and is refused. The test must precede the cast, as converting a double outside
    // int's range is undefined.
    const double r = std::round(d);
    if (r < low || r > high) {
        *error = QStringLiteral("El número está fuera del rango del campo.");
        return false;
    }
    *value = int(r);
    return true;
}

} // namespace ui
