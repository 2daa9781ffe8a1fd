#include "database/migration.h"

#include "database/schema_steps.h"
#include "database/shipped_tables.h"
#include "database/upgrade.h"
#include "platform/fs/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace datamodel {

namespace {

const QString kBascur = QStringLiteral("bascur");
const QString kNrocur = QStringLiteral("nrocur");
const QString kKeptPrefix = QStringLiteral("baseant");
const QString kKeptSuffix = QStringLiteral(".mdb");
const QString kSetAsideSuffix = QStringLiteral(".failed");
// The private copy of the shipped file that the rows are copied into. Hidden,
// so that the resolver never takes it for a file of the program.
const QString kPrivateCopy = QStringLiteral(".BASEN.copia");

CopyCommittedHook &copyCommittedHook()
{
    static CopyCommittedHook hook;
    return hook;
}

[[noreturn]] void fail(const QString &message)
{
    throw db::Error(db::Error::Origin::Engine, SQLITE_ERROR, message);
}

bool isInUse(const db::Error &e)
{
    return e.origin() == db::Error::Origin::System && e.code() == EWOULDBLOCK;
}

QString reasonOf(const db::Error &e)
{
    return QStringLiteral("Error %1: %2").arg(e.code()).arg(e.message());
}

QString reasonOf(const files::FileError &e)
{
    return e.detail();
}

// Damage found in the working database while its rows are read for the
// copy: the working file is the one that cannot be used, not the shipped
// one, which stays as it came for a start on a sound working file.
struct WorkingFileDamaged
{
    db::Error error;
};

// The rows of the working file that `sql` reads.
db::Snapshot readWorking(db::Database &working, const QString &sql)
{
    try {
        return working.snapshot(sql);
    } catch (const db::Error &e) {
        if (db::fileProblem(e) == db::FileProblem::None)
            throw;
        throw WorkingFileDamaged{e};
    }
}

// A shipped file that cannot be used is said by its own name, with what to
// do, not by the name of the private copy, whether its open or a later read
// found it so. Any other error is thrown as it is.
[[noreturn]] void throwAsShipped(const db::Error &e)
{
    const db::FileProblem problem = db::fileProblem(e);
    if (problem == db::FileProblem::None)
        throw e;
    throw db::Error(db::Error::Origin::Engine, e.code(),
                    QStringLiteral("el archivo %1 %2; pida a casa central una nueva %1")
                        .arg(QString::fromLatin1(kNewDatabaseFile), db::fileProblemText(problem)));
}

// The start-up's rotation: open exclusively with the older password, change
// it to the current one, close; a failed open is ignored. True when the open
// was refused because another program holds the file. A change of key that
// did not take (this user may not write the file or its folder, the disk has
// no room) is kept in `refused`: the file is then whole under the older
// password, and the open with the current one that follows tells that
// refusal, as the log-in's own change of password does, never that the file
// is damaged or no database of the program.
bool rotatePassword(const QString &path, const QString &password, const QString &oldPassword,
                    std::optional<db::Error> *refused)
{
    std::unique_ptr<db::Database> database;
    try {
        database = db::Database::open(path, oldPassword, db::Sharing::Exclusive);
    } catch (const db::Error &e) {
        return isInUse(e);
    }
    try {
        database->rekey(password);
    } catch (const db::Error &e) {
        *refused = e;
    }
    database->close();
    return false;
}

// The read-only attribute of the original file system is the owner's write
// permission here. The shipped file may come from a read-only medium, and its
// copy keeps its permissions. A failure shows at the first write.
void makeWritable(const QString &path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
}

// The users are read from the table the working file has: "usuarios_1" once
// the start-up has renamed it, "usuarios" in a file never started.
QString sourceUsersTable(db::Database &source)
{
    const QString renamed = QString::fromLatin1(kUsuarios1);
    return source.hasTable(renamed) ? renamed : QString::fromLatin1(kUsuarios);
}

// Adds the rows of `from`.`sourceTable` to `to`.`targetTable` in the order the
// rows were stored, each value of the first `count` fields (all when
// negative) going to the field at the same position. A table `from` lacks
// counts as empty; a source with fewer fields gives the ones it has.
void copyRows(db::Database &from, db::Database &to, const QString &sourceTable,
              const QString &targetTable, int count)
{
    if (!from.hasTable(sourceTable))
        return;
    if (!to.hasTable(targetTable))
        fail(QStringLiteral("la base nueva no tiene la tabla %1").arg(targetTable));
    const QList<db::Field> sourceFields = from.fields(sourceTable);
    const int copied = count < 0 ? int(sourceFields.size()) : qMin(count, int(sourceFields.size()));
    const QList<db::Field> targetFields = to.fields(targetTable);
    if (targetFields.size() < copied)
        fail(QStringLiteral("la tabla %1 de la base nueva tiene %2 campos y se copian %3")
                 .arg(targetTable)
                 .arg(targetFields.size())
                 .arg(copied));

    QStringList sourceColumns;
    QStringList targetColumns;
    QStringList marks;
    for (int i = 0; i < copied; ++i) {
        sourceColumns << db::quoteIdentifier(sourceFields[i].name);
        targetColumns << db::quoteIdentifier(targetFields[i].name);
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("insert into %1 (%2) values (%3)")
                               .arg(db::quoteIdentifier(targetTable),
                                    targetColumns.join(QStringLiteral(", ")),
                                    marks.join(QStringLiteral(", ")));
    db::Snapshot rows = readWorking(from, QStringLiteral("select %1 from %2 order by rowid")
                                              .arg(sourceColumns.join(QStringLiteral(", ")),
                                                   db::quoteIdentifier(sourceTable)));
    QVariantList values;
    for (; !rows.eof(); rows.moveNext()) {
        values.clear();
        for (int i = 0; i < copied; ++i)
            values << rows.value(i);
        try {
            to.execute(insert, values);
        } catch (const db::Error &e) {
            throw db::Error(e.origin(), e.code(),
                            QStringLiteral("%1: %2").arg(targetTable, e.message()));
        }
    }
}

// A table whose rows nothing else can make again goes over with its
// definition and all its rows when the new file lacks it.
void carryOverWhole(db::Database &from, db::Database &to, const QString &table)
{
    if (!from.hasTable(table) || to.hasTable(table))
        return;
    to.createTable(from.tableDef(table));
    copyRows(from, to, table, table, -1);
}

// The version marker as the start-up finds it: the first "ZUL001" in the
// order of the index on the name, i.e. the first stored.
bool markerSaysUpgraded(db::Database &database)
{
    const QVariant marker = database.scalar(
        QStringLiteral("select contrasena from %1 where usuario = ? order by rowid limit 1")
            .arg(db::quoteIdentifier(QString::fromLatin1(kUsuarios))),
        {QString::fromLatin1(installation::kVersionMarker)});
    return !marker.isNull() && marker.toInt() != kVersionBefore200;
}

// Removes the private copy and the journal the engine may have left beside it.
void discardCopy(const QString &copyPath)
{
    QFile::remove(copyPath);
    QFile::remove(copyPath + QStringLiteral("-journal"));
}

// The shipped file is never written: the rows go into a fresh private copy
// of it, which takes the working file's name once it is complete. Whatever an
// earlier start left of its own copy, stopped before or after its commit, is
// thrown away first (a journal left beside it would be played back into the
// new copy), so every migration starts from the file as shipped.
QString freshCopy(const QString &newPath, const QString &folder)
{
    const QString copyPath = files::joinPath(folder, kPrivateCopy);
    discardCopy(copyPath);
    files::replace(newPath, copyPath);
    makeWritable(copyPath);
    return copyPath;
}

// The whole copy, in one transaction on the private copy: all of it or nothing.
void copyInto(db::Database &source, const QString &copyPath, const QString &oldPassword)
{
    try {
        std::unique_ptr<db::Database> target = db::Database::open(copyPath, oldPassword, db::Sharing::Exclusive);
        // The head office wrote the file: its text indexes are ordered for
        // another collation until they are rebuilt.
        target->reindex();
        // Every page of the shipped file read once, while it holds little
        // more than its tables: damage past the pages read so far is found
        // before the branch's rows go in, not once it is the working file.
        if (target->integrityCheck() != QLatin1String("ok"))
            throw db::Error(db::Error::Origin::Engine, SQLITE_CORRUPT, QStringLiteral("integrity check failed"));
        db::Transaction transaction(*target);

        // The shift columns hold what the prospects said; the schema step gives
        // the new file's intcur the same columns before the rows come.
        if (source.hasField(kIntcur, QStringLiteral("lma2")))
            actualizaDeudasYTurnos(*target);

        for (const MigratedTable &t : migratedTables()) {
            const QString from = t.name == QLatin1String(kUsuarios) ? sourceUsersTable(source) : t.name;
            copyRows(source, *target, from, t.name, t.fields);
        }

        carryOverWhole(source, *target, maecerti().name);
        carryOverWhole(source, *target, certiemitidos().name);

        if (markerSaysUpgraded(*target))
            recreateStoredQueries(*target);

        transaction.commit();
        target->close();
    } catch (const db::Error &e) {
        throwAsShipped(e);
    }
}

// "baseant" + the first free number + ".mdb"; a name taken in any letter
// case counts as taken.
QString keptFileName(const QString &folder)
{
    for (int i = 0;; ++i) {
        const QString name = kKeptPrefix + QString::number(i) + kKeptSuffix;
        if (!files::findName(folder, name))
            return name;
    }
}

// Renames the shipped file aside, never over an earlier one. Returns the name
// given; empty when the file is gone already.
QString setAside(const QString &folder)
{
    const auto name = files::findName(folder, QString::fromLatin1(kNewDatabaseFile));
    if (!name)
        return QString();
    const QString base = QString::fromLatin1(kNewDatabaseFile) + kSetAsideSuffix;
    QString aside = base;
    for (int i = 2; files::findName(folder, aside); ++i)
        aside = base + QString::number(i);
    files::rename(files::joinPath(folder, *name), files::joinPath(folder, aside));
    return aside;
}

// Puts the kept file back under the exact name it had. Refuses to replace
// anything that has taken that name meanwhile.
void putBack(const QString &keptPath, const QString &originalPath)
{
    struct stat st;
    if (::lstat(QFile::encodeName(originalPath).constData(), &st) == 0)
        throw files::FileError(EEXIST, QStringLiteral("renombrar"), originalPath);
    if (::rename(QFile::encodeName(keptPath).constData(),
                 QFile::encodeName(originalPath).constData())
        != 0)
        throw files::FileError(errno, QStringLiteral("renombrar"), keptPath);
}

// Gives the migrated copy the working file's name. Refuses (EEXIST) when
// anything answers to that name, letter case aside.
void putInPlace(const QString &copyPath, const QString &folder)
{
    const QString name = QString::fromLatin1(installation::kWorkingDatabaseFile);
    const QString target = files::joinPath(folder, name);
    if (files::findName(folder, name))
        throw files::FileError(EEXIST, QStringLiteral("renombrar"), target);
    if (::rename(QFile::encodeName(copyPath).constData(), QFile::encodeName(target).constData()) != 0)
        throw files::FileError(errno, QStringLiteral("renombrar"), copyPath);
}

// After a failure: the private copy goes and the shipped file goes aside; the
// outcome says why and under which name. No connection is open any more.
MigrationOutcome failure(const QString &folder, const QString &reason)
{
    discardCopy(files::joinPath(folder, kPrivateCopy));
    MigrationOutcome outcome{MigrationResult::Failed, reason, {}, {}};
    try {
        outcome.setAside = setAside(folder);
    } catch (const files::FileError &e) {
        outcome.asideProblem = reasonOf(e);
    }
    return outcome;
}

} // namespace

CopyCommittedHook setCopyCommittedHook(CopyCommittedHook hook)
{
    CopyCommittedHook previous = std::move(copyCommittedHook());
    copyCommittedHook() = std::move(hook);
    return previous;
}

QList<MigratedTable> migratedTables()
{
    const int intcurFields = int(intcur().fields.size() + intcurShiftColumns().size());
    return {
        {QStringLiteral("basasi"), 8},
        {QStringLiteral("bascur"), 16},
        {QStringLiteral("clases"), 7},
        {kIntcur, intcurFields},
        {QStringLiteral("maeact"), 12},
        {QStringLiteral("maealu"), 56},
        {QStringLiteral("maecur"), 18},
        {QStringLiteral("maepro"), 17},
        {QStringLiteral("pagos"), 8},
        {QStringLiteral("procur"), 3},
        {QStringLiteral("Tabla1"), 4},
        {QStringLiteral("tanumero"), 3},
        {QStringLiteral("tatitulomaefil"), 3},
        {QString::fromLatin1(kUsuarios), 4},
    };
}

bool hasNewerLayout(db::Database &database)
{
    db::Snapshot fields = database.snapshot(
        QStringLiteral("PRAGMA table_info(%1)").arg(db::quoteIdentifier(kBascur)));
    for (; !fields.eof(); fields.moveNext()) {
        if (fields.value(QStringLiteral("name")).toString().compare(kNrocur, Qt::CaseInsensitive) != 0)
            continue;
        db::FieldType type;
        int size = 0;
        // Only the program's own LONG INTEGER counts, not a type that SQLite
        // would merely give the same affinity.
        return db::parseDeclaredType(fields.value(QStringLiteral("type")).toString(), &type, &size)
            && type == db::FieldType::Long;
    }
    fail(QStringLiteral("la tabla bascur o su campo nrocur no existe"));
}

QString migrationInUseText()
{
    return QStringLiteral(
        "La base de datos está en uso por otro programa: no se incorporó la base nueva "
        "BASEN.MDB. El sistema sigue con la base de datos actual; la base nueva se incorporará "
        "en un próximo inicio.");
}

QString migrationFailedText(const QString &reason, const QString &setAside,
                            const QString &asideProblem)
{
    QString text = QStringLiteral("No se pudo incorporar la base nueva BASEN.MDB.\n%1\n"
                                  "El sistema sigue con la base de datos actual.")
                       .arg(reason);
    if (!setAside.isEmpty())
        text += QStringLiteral(" La base nueva quedó con el nombre %1.").arg(setAside);
    else if (!asideProblem.isEmpty())
        text += QStringLiteral(" No se pudo cambiar el nombre de la base nueva: %1").arg(asideProblem);
    return text;
}

QString migrationMessage(const MigrationOutcome &outcome)
{
    switch (outcome.result) {
    case MigrationResult::InUse:
        return migrationInUseText();
    case MigrationResult::Failed:
        return migrationFailedText(outcome.reason, outcome.setAside, outcome.asideProblem);
    case MigrationResult::NotNeeded:
    case MigrationResult::Migrated:
        break;
    }
    return QString();
}

MigrationOutcome migraBaseNueva(const QString &programFolder, const QString &password,
                                const QString &oldPassword)
{
    const QString workingName = files::findName(programFolder, QString::fromLatin1(installation::kWorkingDatabaseFile))
                                    .value_or(QString::fromLatin1(installation::kWorkingDatabaseFile));
    const QString workingPath = files::joinPath(programFolder, workingName);

    std::optional<db::Error> rotationRefused;
    const bool heldElsewhere = rotatePassword(workingPath, password, oldPassword, &rotationRefused);

    // The layout test on a shared connection first: with the newer layout
    // nothing else happens, and a workstation that has the file open is not
    // disturbed.
    {
        std::unique_ptr<db::Database> working;
        try {
            working = db::Database::open(workingPath, password);
        } catch (const db::Error &) {
            // Still under the older password because its change did not
            // take: said as such.
            if (rotationRefused)
                throw *rotationRefused;
            // Held by another program before the rotation could give it the
            // current password: it cannot be migrated now in any case.
            if (!heldElsewhere)
                throw;
            return {MigrationResult::InUse, {}, {}, {}};
        }
        if (hasNewerLayout(*working))
            return {MigrationResult::NotNeeded, {}, {}, {}};
    }

    // The earlier layout: the working file to this program alone, until the
    // new file has taken its name.
    std::unique_ptr<db::Database> source;
    try {
        source = db::Database::open(workingPath, password, db::Sharing::Exclusive);
    } catch (const db::Error &e) {
        if (!isInUse(e))
            throw;
        return {MigrationResult::InUse, {}, {}, {}};
    }
    if (hasNewerLayout(*source))
        return {MigrationResult::NotNeeded, {}, {}, {}};

    const auto newName = files::findName(programFolder, QString::fromLatin1(kNewDatabaseFile));
    if (!newName)
        return {MigrationResult::NotNeeded, {}, {}, {}};
    const QString newPath = files::joinPath(programFolder, *newName);

    QString copyPath;
    try {
        copyPath = freshCopy(newPath, programFolder);
        copyInto(*source, copyPath, oldPassword);
    } catch (const WorkingFileDamaged &damaged) {
        // Said as the start-up says a working database that cannot be used;
        // the shipped file stays for the start after the file is restored.
        source->close();
        discardCopy(files::joinPath(programFolder, kPrivateCopy));
        throw damaged.error;
    } catch (const db::Error &e) {
        source->close();
        return failure(programFolder, reasonOf(e));
    } catch (const files::FileError &e) {
        source->close();
        return failure(programFolder, reasonOf(e));
    }
    if (copyCommittedHook())
        copyCommittedHook()();

    // The swap. The working connection stays open, so its lock keeps other
    // workstations out until the copy has the working file's name.
    const QString keptPath = files::joinPath(programFolder, keptFileName(programFolder));
    try {
        files::rename(workingPath, keptPath);
    } catch (const files::FileError &e) {
        source->close();
        return failure(programFolder, reasonOf(e));
    }
    try {
        putInPlace(copyPath, programFolder);
    } catch (const files::FileError &e) {
        putBack(keptPath, workingPath);
        source->close();
        return failure(programFolder, reasonOf(e));
    }
    source->close();

    // The shipped file has been taken in; a failure to delete it only leaves
    // it for the next start, which finds the newer layout and keeps it.
    try {
        files::remove(newPath);
    } catch (const files::FileError &) {
    }
    return {MigrationResult::Migrated, {}, {}, {}};
}

} // namespace datamodel
