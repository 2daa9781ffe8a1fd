#include "platform/ui/numbers.h"

#include <QLocale>
#include <cmath>

namespace ui {

namespace {

// The written number `c` (digits, '.' as its decimal point, ',' between
// groups) with the separators of the program's locale.
QString localised(const QString &c)
{
    const QLocale locale;
    const QString point = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    QString out;
    out.reserve(c.size());
    for (QChar ch : c) {
        if (ch == QLatin1Char('.'))
            out += point;
        else if (ch == QLatin1Char(','))
            out += group;
        else
            out += ch;
    }
    return out;
}

QChar oneChar(const QString &s, QChar otherwise)
{
    return s.size() == 1 ? s.at(0) : otherwise;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A group mark as typed: the locale's own, and for a locale that groups with
// a (no-break) space, any kind of space.
bool isGroupMark(QChar c, QChar group)
{
    if (c == group)
        return true;
    return group.isSpace()
           && (c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F));
}

// `s` (no sign, no blanks around) read with the locale's marks, written as
// "digits" or "digits.digits"; empty when it is no number so read.
QString localeForm(const QString &s, QChar point, QChar group)
{
    QString whole;
    int leading = 0;     // digits before the first group mark
    int grouped = -1;    // digits after the last group mark; -1 before any
    qsizetype i = 0;
    for (; i < s.size() && s.at(i) != point; ++i) {
        const QChar c = s.at(i);
        if (isDigit(c)) {
            whole += c;
            if (grouped < 0)
                ++leading;
            else
                ++grouped;
        } else if (group != point && isGroupMark(c, group)) {
            // A group mark between whole groups of three, never after a lone
            // zero: "0.500" has no thousands.
            if (grouped < 0 ? (leading < 1 || leading > 3 || whole == QLatin1String("0")) : grouped != 3)
                return {};
            grouped = 0;
        } else {
            return {};
        }
    }
    if (grouped >= 0 && grouped != 3)
        return {};
    QString fraction;
    if (i < s.size()) {   // the decimal mark
        for (++i; i < s.size(); ++i) {
            if (!isDigit(s.at(i)))
                return {};
            fraction += s.at(i);
        }
    }
    if (whole.isEmpty() && fraction.isEmpty())
        return {};
    return (whole.isEmpty() ? QStringLiteral("0") : whole)
           + (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
}

// `s` read as the numeric keypad writes it: digits, `mark`, one or two
// digits; empty otherwise.
QString keypadForm(const QString &s, QChar mark)
{
    const qsizetype at = s.indexOf(mark);
    if (at < 0)
        return {};
    const QString whole = s.left(at);
    const QString fraction = s.mid(at + 1);
    if (fraction.isEmpty() || fraction.size() > 2)
        return {};
    for (const QString &part : {whole, fraction})
        for (QChar c : part)
            if (!isDigit(c))
                return {};
    return (whole.isEmpty() ? QStringLiteral("0") : whole) + QLatin1Char('.') + fraction;
}

// `s` as "0", `mark` and digits, read as a decimal: no number has a group
// of thousands after a lone zero, so the mark after it is the decimal point
// whatever the digits after it ("0.500" is one half); empty otherwise.
QString afterLoneZero(const QString &s, QChar mark)
{
    if (s.size() < 3 || s.at(0) != QLatin1Char('0') || s.at(1) != mark)
        return {};
    for (qsizetype i = 2; i < s.size(); ++i)
        if (!isDigit(s.at(i)))
            return {};
    return QStringLiteral("0.") + s.mid(2);
}

} // namespace

bool isNumberPattern(const QString &f)
{
    bool digit = false;
    for (QChar c : f) {
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            digit = true;
        else if (c != QLatin1Char('.') && c != QLatin1Char(','))
            return false;
    }
    return digit;
}

QString formatNumber(double d, const QString &f)
{
    const qsizetype dot = f.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? f : f.left(dot);
    const QString fracPart = dot < 0 ? QString() : f.mid(dot + 1);
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int maxDec = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    const int minDec = int(fracPart.count(QLatin1Char('0')));
    const bool grouping = intPart.contains(QLatin1Char(','));

    // Written first with '.' and ',' (QString::number ignores the locale),
    // then given the locale's separators.
    QString s = QString::number(std::fabs(d), 'f', maxDec);
    QString whole = s, frac;
    if (const qsizetype p = s.indexOf(QLatin1Char('.')); p >= 0) {
        whole = s.left(p);
        frac = s.mid(p + 1);
    }
    while (frac.size() > minDec && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    if (grouping) {
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    }
    QString result = whole;
    if (!frac.isEmpty() || (dot >= 0 && minDec > 0))
        result += QLatin1Char('.') + frac;
    else if (dot >= 0 && frac.isEmpty() && whole.isEmpty())
        result = QStringLiteral("0");
    bool zero = true;
    for (QChar c : result)
        if (c.isDigit() && c != QLatin1Char('0'))
            zero = false;
    if (d < 0 && !zero)
        result.prepend(QLatin1Char('-'));
    return localised(result);
}

QString formatNumber(const QVariant &value, const QString &pattern)
{
    if (!value.isValid() || value.isNull())
        return QString();
    return formatNumber(value.toDouble(), pattern);
}

QString plainNumber(double d)
{
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return localised(QString::number(d, 'g', 15));
}

} // namespace ui

namespace ui {

std::optional<double> readNumber(const QString &text)
{
    const QLocale locale;
    const QChar point = oneChar(locale.decimalPoint(), QLatin1Char('.'));
    const QChar group = oneChar(locale.groupSeparator(), QChar());
    QString s = text.trimmed();
    bool negative = false;
    if (!s.isEmpty()) {
        const QChar c = s.at(0);
        if (c == QLatin1Char('-') || c == oneChar(locale.negativeSign(), QLatin1Char('-'))) {
            negative = true;
            s.remove(0, 1);
        } else if (c == QLatin1Char('+') || c == oneChar(locale.positiveSign(), QLatin1Char('+'))) {
            s.remove(0, 1);
        }
    }
    const QChar other = point == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    QString form = localeForm(s, point, group);
    if (form.isEmpty())
        form = keypadForm(s, other);
    if (form.isEmpty())
        form = afterLoneZero(s, other);
    if (form.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(form, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace ui
