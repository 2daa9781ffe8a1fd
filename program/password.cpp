#include "program/password.h"

#include <QRegularExpression>

#include <array>
#include <cstdlib>

namespace {

using Permutation = std::array<char, 10>;

// Fixed for the life of the system: codes stored under other tables match no
// password.
constexpr std::array<Permutation, 3> forward = {{
    {'7', '3', '9', '0', '5', '1', '8', '2', '6', '4'},  // hundreds
    {'4', '8', '1', '6', '0', '9', '2', '5', '3', '7'},  // tens
    {'2', '5', '8', '1', '9', '6', '0', '3', '7', '4'},  // units
}};

constexpr std::array<Permutation, 3> invert(const std::array<Permutation, 3> &tables)
{
    std::array<Permutation, 3> inverse{};
    for (size_t position = 0; position < tables.size(); ++position)
        for (int digit = 0; digit < 10; ++digit)
            inverse[position][size_t(tables[position][size_t(digit)] - '0')] = char('0' + digit);
    return inverse;
}

constexpr std::array<Permutation, 3> backward = invert(forward);

// Replaces each digit of the first three characters through the table of its position.
QString substitute(QString text, const std::array<Permutation, 3> &tables)
{
    for (qsizetype position = 0; position < 3 && position < text.size(); ++position) {
        const QChar c = text[position];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            text[position] = QLatin1Char(tables[size_t(position)][size_t(c.unicode() - '0')]);
    }
    return text;
}

// A whole number written with at least three digits, sign in front.
QString threeDigits(const QString &digits, bool negative)
{
    return (negative ? QStringLiteral("-") : QString()) + digits.rightJustified(3, QLatin1Char('0'));
}

// Three characters: cut, or padded with blanks on the right.
QString fitThree(const QString &text)
{
    return text.left(3).leftJustified(3, QLatin1Char(' '));
}

} // namespace

QString codificaClave(const QString &text)
{
    QString written = text.trimmed();
    // A plain decimal number: sign, digits, an optional fraction.
    static const QRegularExpression number(QStringLiteral("^([+-]?)(\\d+\\.?\\d*|\\.\\d+)$"));
    const QRegularExpressionMatch match = number.match(written);
    if (match.hasMatch()) {
        // Nearest whole number, halves away from zero; kept as digits so no
        // length of number overflows.
        QString whole = match.captured(2);
        QString fraction;
        if (const qsizetype point = whole.indexOf(QLatin1Char('.')); point >= 0) {
            fraction = whole.mid(point + 1);
            whole = whole.left(point);
        }
        whole.remove(QRegularExpression(QStringLiteral("^0+")));
        if (!fraction.isEmpty() && fraction[0] >= QLatin1Char('5')) {
            // Add one to the digit string.
            qsizetype i = whole.size() - 1;
            while (i >= 0 && whole[i] == QLatin1Char('9'))
                whole[i--] = QLatin1Char('0');
            if (i < 0)
                whole.prepend(QLatin1Char('1'));
            else
                whole[i] = QChar(whole[i].unicode() + 1);
        }
        const bool negative = match.captured(1) == QLatin1String("-") && !whole.isEmpty();
        written = threeDigits(whole, negative);
    }
    return substitute(fitThree(written), forward);
}

QString decodificaClave(int stored)
{
    const QString digits = QString::number(std::abs(qint64(stored)));
    return substitute(fitThree(threeDigits(digits, stored < 0)), backward);
}
