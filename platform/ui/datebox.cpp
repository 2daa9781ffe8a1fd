#include "platform/ui/datebox.h"

#include "platform/dates.h"

namespace ui {

DateBox::DateBox(QWidget *parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
    setMaxLength(10);
}

QString DateBox::maskedText() const
{
    return displayText();
}

std::optional<QDate> DateBox::read(const QString &masked)
{
    QString digits;
    bool anyDigit = false;
    for (QChar c : masked) {
        if (c == QLatin1Char('/'))
            continue;
        if (c.isDigit())
            anyDigit = true;
        digits += c;
    }
    if (!anyDigit)
        return std::nullopt;
    if (digits.size() != 8 || masked.size() != 10 || masked.at(2) != QLatin1Char('/')
        || masked.at(5) != QLatin1Char('/'))
        return QDate();
    for (QChar c : digits)
        if (!c.isDigit() || c.unicode() > 127)
            return QDate();
    return dates::parseDayFirstDate(masked);
}

DateBox::State DateBox::state() const
{
    const std::optional<QDate> d = read(maskedText());
    if (!d)
        return State::Empty;
    return d->isValid() ? State::Date : State::NotADate;
}

QDate DateBox::date() const
{
    return read(maskedText()).value_or(QDate());
}

void DateBox::setDate(const QDate &date)
{
    if (date.isValid())
        setText(dates::dayFirst(date));
    else
        setText(QString());
}

} // namespace ui
