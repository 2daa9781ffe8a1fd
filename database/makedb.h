#pragma once
// Writes a newly shipped database file: the shipped tables, empty, with the
// users table under its shipped name "usuarios" holding the accounts for the
// first log-in. The file is keyed with the older database password of the
// installation, the one the start-up replaces by the current password.
// Used by the command-line program filial-makedb, the demo installation and
// the tests. No account or password is built in: the caller gives them.
//
// Two kinds of file: the working database as the first installation brings
// it (base1.mdb), and a file of the newer layout that replaces an earlier
// working database through the migration (BASEN.MDB), which also holds the
// payments table pagos and the work table Tabla1 as the version-2.0.0
// upgrade makes them.
#include "platform/db/schema.h"

#include <QList>
#include <QString>

#include <stdexcept>

namespace datamodel {

struct Account
{
    QString name;       // stored trimmed and in upper case; 1-10 characters
    int password = -1;  // the numeric password, 0-999; stored encoded
    int level = 0;      // 1 (most rights) to 3
};

// A refusal of the generator: bad input, or a target that already exists.
// The message says what is wrong and never holds a password.
class MakeDbError : public std::runtime_error
{
public:
    explicit MakeDbError(const QString &message);
    QString message() const { return message_; }

private:
    QString message_;
};

enum class ShippedFile {
    WorkingDatabase,   // base1.mdb: the twelve shipped tables
    NewLayout,         // BASEN.MDB: the twelve shipped tables, pagos and Tabla1
};

// The tables of a shipped file, in the order they are made.
QList<db::TableDef> shippedFileTables(ShippedFile kind);

// What is wrong with an account, or an empty string when it can be stored.
QString accountProblem(const Account &account);

// Writes the file at `path` (which must not exist; its folder must) keyed
// with `key`; where `path` is a symbolic link to a file not made yet, the
// file is made where the link leads, and the link stays. Accounts are
// stored in the order given, each with state "A". Throws MakeDbError for an
// empty key, a refused account, two accounts of the same name or an
// existing target, and db::Error when the engine fails. The file is built
// under a temporary name beside it and renamed into place, so a failure
// leaves nothing at `path`; a rollback journal left there by an earlier
// file of the name is removed.
void makeShippedDatabase(const QString &path, const QString &key,
                         const QList<Account> &accounts,
                         ShippedFile kind = ShippedFile::WorkingDatabase);

} // namespace datamodel
