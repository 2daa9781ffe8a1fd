#pragma once
// Small helpers shared by the tests of the start-up schema steps.
#include "database/makedb.h"
#include "platform/db/database.h"
#include "support/fixtures_database.h"
#include "support/tempdir.h"

#include <QStringList>
#include <memory>

namespace steps_test {

inline const QString kKey = QStringLiteral("clave-actual");

// A newly shipped base1.mdb with the sample data (three prospects), open.
inline std::unique_ptr<db::Database> shippedDatabase(const TestDir &dir)
{
    const QString path = dir.file(QStringLiteral("base1.mdb"));
    datamodel::makeShippedDatabase(path, kKey, {});
    auto database = db::Database::open(path, kKey);
    fixtures::addSampleData(*database);
    return database;
}

inline QStringList columnNames(db::Database &database, const QString &table)
{
    QStringList names;
    for (const db::Field &f : database.fields(table))
        names.append(f.name);
    return names;
}

inline int count(db::Database &database, const QString &sql, const QVariantList &params = {})
{
    return database.scalar(sql, params).toInt();
}

// Every table, index and view with its SQL, in a fixed order.
inline QStringList schemaDump(db::Database &database)
{
    QStringList lines;
    db::Snapshot rs = database.snapshot(QStringLiteral(
        "select type, name, tbl_name, coalesce(sql, '') from sqlite_master order by type, name"));
    for (; !rs.eof(); rs.moveNext())
        lines.append(QStringList{rs.value(0).toString(), rs.value(1).toString(),
                                 rs.value(2).toString(), rs.value(3).toString()}
                         .join(QLatin1Char('|')));
    return lines;
}

// Rows inserted, changed or deleted on this connection so far.
inline qint64 totalChanges(db::Database &database)
{
    return database.scalar(QStringLiteral("select total_changes()")).toLongLong();
}

} // namespace steps_test
