#include "database/makedb.h"

#include "database/shipped_tables.h"
#include "database/upgrade.h"
#include "platform/db/database.h"
#include "program/password.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

namespace datamodel {

namespace {

QString storedName(const QString &name)
{
    return name.trimmed().toUpper();
}

// The engine's rollback journal of the database file `realPath` (a file,
// not a link to one): beside it, named after it.
QString journalOf(const QString &realPath)
{
    return realPath + QStringLiteral("-journal");
}

// Removes the files the engine may leave beside a database that is no more:
// `realPath` is the file itself, never a link to it (what lies beside a link
// is not the file's). Its lock file stays: lock files are never deleted.
void removeLeftovers(const QString &realPath)
{
    QFile::remove(realPath);
    QFile::remove(journalOf(realPath));
}

} // namespace

MakeDbError::MakeDbError(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

QList<db::TableDef> shippedFileTables(ShippedFile kind)
{
    QList<db::TableDef> tables = shippedTables();
    if (kind == ShippedFile::NewLayout)
        tables << pagos() << tabla1();
    return tables;
}

QString accountProblem(const Account &account)
{
    const QString name = storedName(account.name);
    if (name.isEmpty())
        return QStringLiteral("an account has no name");
    if (name.size() > 10)
        return QStringLiteral("account name \"%1\" is longer than 10 characters").arg(name);
    // An account of the version marker's name would be taken for the marker.
    if (name == QLatin1String(installation::kVersionMarker))
        return QStringLiteral("account name \"%1\" is reserved").arg(name);
    if (account.password < 0 || account.password > 999)
        return QStringLiteral("the password of account \"%1\" is not a number from 0 to 999")
            .arg(name);
    if (account.level < 1 || account.level > 3)
        return QStringLiteral("the level of account \"%1\" is %2; it must be 1, 2 or 3")
            .arg(name, QString::number(account.level));
    return QString();
}

void makeShippedDatabase(const QString &path, const QString &key, const QList<Account> &accounts,
                         ShippedFile kind)
{
    if (key.isEmpty())
        throw MakeDbError(QStringLiteral("the database password is empty"));
    QSet<QString> names;
    for (const Account &account : accounts) {
        if (const QString problem = accountProblem(account); !problem.isEmpty())
            throw MakeDbError(problem);
        const QString name = storedName(account.name);
        if (names.contains(name))
            throw MakeDbError(QStringLiteral("account \"%1\" is given twice").arg(name));
        names.insert(name);
    }

    // A symbolic link to a file not made yet is followed: the file is made
    // where the link leads, beside its own lock file and journal, and the
    // link stays as it is.
    const QFileInfo target(db::realFilePath(path));
    if (target.exists())
        throw MakeDbError(QStringLiteral("%1 already exists").arg(QDir::toNativeSeparators(path)));
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        throw MakeDbError(QStringLiteral("folder %1 does not exist")
                              .arg(QDir::toNativeSeparators(folder.path())));

    // Built under a name of its own in the same folder, then renamed into place.
    // The name differs from the target's only after its last dot, so the
    // build's lock file is the one the finished file uses: nothing is left
    // beside it but that.
    const QString temporary = folder.filePath(
        QStringLiteral("%1.makedb-%2").arg(target.completeBaseName(), QUuid::createUuid().toString(QUuid::Id128)));
    try {
        auto database = db::Database::create(temporary, key);
        db::Transaction transaction(*database);
        for (const db::TableDef &table : shippedFileTables(kind))
            database->createTable(table);
        for (const Account &account : accounts) {
            const int code = codificaClave(QString::number(account.password)).toInt();
            database->execute(
                QStringLiteral("insert into usuarios (usuario, contrasena, nivel, estado) "
                               "values (?, ?, ?, ?)"),
                {storedName(account.name), code, account.level, QStringLiteral("A")});
        }
        transaction.commit();
        database->close();
    } catch (...) {
        removeLeftovers(temporary);
        throw;
    }
    // A journal left by an earlier file of that name would be taken for the
    // new file's own, an interrupted write to undo into it.
    QFile::remove(journalOf(target.absoluteFilePath()));
    if (!QFile::rename(temporary, target.absoluteFilePath())) {
        removeLeftovers(temporary);
        throw MakeDbError(QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(path)));
    }
}

} // namespace datamodel
