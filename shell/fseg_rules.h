#pragma once
// The rules of user management, kept apart from the window so they can be
// tested without widgets. User names compare without regard to letter case
// and surrounding blanks, as the users table compares them.
#include <QString>
#include <QStringList>

namespace fseg_rules {

// The privileged account: never listed; when logged in, it may modify every
// listed account, passwords included.
inline constexpr const char *kPrivilegedUser = "QX";

// Same user name: trimmed, without regard to letter case.
bool sameUser(const QString &a, const QString &b);

// The logged-in user is the privileged account.
bool isPrivileged(const QString &usuarioActual);

// A name that no account may be given here: the privileged account's, or one
// that begins like the version marker ("ZUL0").
bool isReservedName(const QString &name);

// One to three digits, surrounding blanks ignored.
bool isValidPassword(const QString &text);

// The levels a user of level `nivelUsuario` may give: from his own to 3, as
// their digits ("2", "3" for level 2).
QStringList offeredLevels(int nivelUsuario);

// "&Modificar" for the chosen account: another account of the logged-in
// user's own level may not be modified; his own account and those of lower
// levels may. The privileged account may modify any.
bool mayModify(const QString &usuarioActual, int nivelUsuario, const QString &chosenUser,
               int chosenLevel);

// Only one's own password may be changed, except by the privileged account.
bool mayChangePassword(const QString &usuarioActual, const QString &chosenUser);

// The stored form of a password (the scrambled three digits as an integer).
int storedPassword(const QString &text);

// The password shown for a stored value, leading zeros dropped.
QString shownPassword(int stored);

} // namespace fseg_rules
