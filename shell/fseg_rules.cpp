/*
 * Answers who may modify an account, which names and levels may be given, and how a password
 * passes between its typed and stored forms. The functions keep no user state. The privileged
 * account is recognised through sameUser, so blanks and letter case never matter there.
 */
#include "shell/fseg_rules.h"

#include "program/password.h"

#include <QRegularExpression>

namespace fseg_rules {

bool sameUser(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

bool isPrivileged(const QString &usuarioActual)
{
    return sameUser(usuarioActual, QString::fromLatin1(kPrivilegedUser));
}

bool isReservedName(const QString &name)
{
    const QString n = name.trimmed();
    return sameUser(n, QString::fromLatin1(kPrivilegedUser))
        || n.startsWith(QLatin1String("ZUL0"), Qt::CaseInsensitive);
}

bool isValidPassword(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    return digits.match(text.trimmed()).hasMatch();
}

QStringList offeredLevels(int nivelUsuario)
{
    QStringList levels;
    // A level above 3 gives an empty list.
    for (int level = nivelUsuario; level <= 3; ++level)
        levels.append(QString::number(level));
    return levels;
}

bool mayModify(const QString &usuarioActual, int nivelUsuario, const QString &chosenUser,
               int chosenLevel)
{
    if (isPrivileged(usuarioActual))
        return true;
    // For user A of level 2, another account of level 2 is refused and one of level 3 accepted.
    return sameUser(chosenUser, usuarioActual) || chosenLevel != nivelUsuario;
}

bool mayChangePassword(const QString &usuarioActual, const QString &chosenUser)
{
    return isPrivileged(usuarioActual) || sameUser(chosenUser, usuarioActual);
}

int storedPassword(const QString &text)
{
    return codificaClave(text.trimmed()).toInt();
}

QString shownPassword(int stored)
{
    return QString::number(decodificaClave(stored).toInt());
}

} // namespace fseg_rules
