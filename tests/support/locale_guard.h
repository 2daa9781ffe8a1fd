#pragma once
// The program's locale for one test: numbers shown and printed take the
// separators of `locale` while the guard lives, then the previous default
// locale is back. commaLocale() writes 1500,00 and pointLocale() 1500.00,
// both Spanish, as on machines of different countries.
#include <QLocale>

class LocaleGuard
{
public:
    explicit LocaleGuard(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(before_); }
    LocaleGuard(const LocaleGuard &) = delete;
    LocaleGuard &operator=(const LocaleGuard &) = delete;

private:
    QLocale before_;
};

inline QLocale commaLocale()
{
    return QLocale(QLocale::Spanish, QLocale::Spain);
}

inline QLocale pointLocale()
{
    return QLocale(QLocale::Spanish, QLocale::Mexico);
}
