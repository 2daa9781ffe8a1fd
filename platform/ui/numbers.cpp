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
