// Integrity check, compaction in place and into a new keyed file.
#include "dbtest.h"
#include "platform/db/connection_p.h"

#include <QFileInfo>
#include <sqlite3.h>

using namespace dbtest;
using db::Database;
using db::FieldType;

namespace {

// Checks that a database's upkeep loses nothing: it builds a keyed file with a filled table, an
// index and a view, runs the integrity check or a compaction on it, and compares what is left with
// what was there. The fixture makes the content, and the dump taken before and after a compaction
// turns definitions and rows into one string to compare. Reopening the file then shows that the
// result is on disk under the expected key, not just in the open connection.
class UpkeepTest : public DbTest
{
protected:
    std::unique_ptr<Database> makeFull()
    {
        auto db = makeDb();
        db->createTable({"alumnos",
                         {{"codalu", FieldType::Long, 0, 0}, {"apellido", FieldType::Text, 20},
                          {"fechaalta", FieldType::Date}, {"saldo", FieldType::Double, 0, 0},
                          {"obs", FieldType::Memo}},
                         {{"PrimaryKey", {"codalu"}}, {"apellido", {"apellido"}}}});
        const char *names[] = {"NUÑEZ", "ÁLVAREZ", "garcia", "OBAL"};
        // Row i = 1 becomes codalu 2, "ÁLVAREZ1", 2015-01-02, 1.25 and 200 x's; obs is null
        // wherever i divides by 3, so nulls are copied too.
        for (int i = 0; i < 400; ++i)
            db->execute("INSERT INTO alumnos VALUES (?, ?, ?, ?, ?)",
                        {i + 1, QString::fromUtf8(names[i % 4]) + QString::number(i), QDate(2015, 1, 1).addDays(i),
                         i * 1.25, i % 3 ? QVariant(QString(200, QChar('x'))) : QVariant()});
        db->createView("Consulta6", "SELECT codalu, sum(saldo) AS sump FROM alumnos GROUP BY codalu");
        return db;
    }
};

// Every table's rows in row id order, every definition: what must survive a copy.
QString dump(Database &db)
{
    QStringList out;
    // The inner ORDER BY fixes the order of the lines. Root pages are left out because a
    // compaction may move them, and an automatic index, whose sql is null, drops out of
    // group_concat.
    out << db.scalar("SELECT group_concat(type || ' ' || name || ' ' || tbl_name || ' ' || sql, '\n') "
                     "FROM (SELECT * FROM sqlite_master ORDER BY type, name)").toString();
    for (const QString &table : db.tables()) {
        db::Snapshot s = db.snapshot(QString("SELECT rowid, * FROM \"%1\" ORDER BY rowid").arg(table));
        for (; !s.eof(); s.moveNext()) {
            QStringList row;
            // The type name goes beside the text, so a number that came back as the same digits in
            // text would still differ.
            for (int i = 0; i < s.fieldCount(); ++i)
                row << QString("%1:%2").arg(s.value(i).typeName() ? s.value(i).typeName() : "null",
                                            s.value(i).toString());
            out << table + " " + row.join('|');
        }
    }
    return out.join('\n');
}

TEST_F(UpkeepTest, IntegrityCheckReportsOkOrTheFinding)
{
    auto db = makeFull();
    EXPECT_EQ(db->integrityCheck(), "ok");
    db->close();
    {
        // Another program writes with SQLite's ASCII NOCASE: the Spanish index order breaks.
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(file().toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        const QByteArray k = kKey.toUtf8();
        // The key has to be given before the first statement reads the file.
        sqlite3_key(raw, k.constData(), int(k.size()));
        // By bytes Ñ and É sort after O and F, while Spanish order puts them before, so these rows
        // land in the wrong places of the apellido index.
        ASSERT_EQ(sqlite3_exec(raw, "INSERT INTO alumnos (codalu, apellido) VALUES (1001, 'ÑA'), (1002, 'OA'), "
                                    "(1003, 'ÉA'), (1004, 'FA')", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    db = Database::open(file(), kKey);
    const QString finding = db->integrityCheck();
    EXPECT_NE(finding, "ok");
    EXPECT_TRUE(finding.contains("alumnos__apellido")) << finding.toStdString();
}

TEST_F(UpkeepTest, VacuumInPlaceKeepsTheContent)
{
    auto db = makeFull();
    db->execute("DELETE FROM alumnos WHERE codalu > 50");
    const QString before = dump(*db);
    // Taken after the delete: freed pages normally stay in the file until the vacuum, so the size
    // drops only there.
    const qint64 size = QFileInfo(file()).size();
    db->vacuum();
    EXPECT_LT(QFileInfo(file()).size(), size);
    EXPECT_EQ(dump(*db), before);
    db->close();
    db = Database::open(file(), kKey);
    EXPECT_EQ(dump(*db), before);
    EXPECT_EQ(db->integrityCheck(), "ok");
}

TEST_F(UpkeepTest, CompactIntoANewKeyedFile)
{
    auto db = makeFull();
    db->execute("DELETE FROM alumnos WHERE codalu % 2 = 0");
    // The dump covers only definitions and rows, so this value is read back from the copy on its
    // own at the end.
    db->execute("PRAGMA user_version = 7");   // the header's mark of the program
    const QString before = dump(*db);
    const QString target = file("base2.mdb");
    db->compactInto(target, "otra clave");
    EXPECT_EQ(dump(*db), before);   // the source is unchanged and still usable
    EXPECT_LT(QFileInfo(target).size(), QFileInfo(file()).size());

    // The key went in as a bound value only: no statement text holds it.
    for (sqlite3_stmt *s = sqlite3_next_stmt(db->connection()->handle(), nullptr); s;
         s = sqlite3_next_stmt(db->connection()->handle(), s)) {
        EXPECT_FALSE(QString::fromUtf8(sqlite3_sql(s)).contains("otra clave"));
        // The expanded text has the bound values filled in, so it also shows a key still bound to
        // a kept statement. The caller owns this string and must free it.
        char *expanded = sqlite3_expanded_sql(s);
        EXPECT_FALSE(QString::fromUtf8(expanded).contains("otra clave"));
        sqlite3_free(expanded);
    }

    // The source's key must not open the copy, which shows that the copy was encrypted under the
    // new one.
    EXPECT_EQ(errorOf([&] { Database::open(target, kKey); }).code(), SQLITE_NOTADB);
    auto copy = Database::open(target, "otra clave");
    EXPECT_EQ(dump(*copy), before);
    EXPECT_EQ(copy->integrityCheck(), "ok");
    EXPECT_EQ(copy->findIndex("alumnos", "PrimaryKey"), "alumnos__PrimaryKey");
    EXPECT_EQ(copy->views(), QStringList({"Consulta6"}));
    EXPECT_EQ(copy->scalar("PRAGMA user_version").toInt(), 7);
}

TEST_F(UpkeepTest, CompactIntoRefusesAnExistingFileAndCleansUpAFailure)
{
    auto db = makeFull();
    QFile existing(file("base2.mdb"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("leftover");
    existing.close();
    const db::Error e = errorOf([&] { db->compactInto(file("base2.mdb"), kKey); });
    EXPECT_EQ(e.origin(), db::Error::Origin::System);
    // The refusal carries the system's errno, not an SQLite code, and the bytes already there stay
    // as they were.
    EXPECT_EQ(e.code(), EEXIST);
    EXPECT_EQ(fileBytes(file("base2.mdb")), QByteArray("leftover"));

    // The parent folder is missing, so the target cannot be created.
    const QString nowhere = file("no/such/folder/base2.mdb");
    EXPECT_THROW(db->compactInto(nowhere, kKey), db::Error);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    db::Snapshot attached = db->snapshot("PRAGMA database_list");
    EXPECT_EQ(attached.recordCount(), 1);   // only "main": nothing left attached
    EXPECT_EQ(db->scalar("SELECT count(*) FROM alumnos").toInt(), 400);
    // No b3.mdb exists yet, so this refusal comes from the null key and not from the target.
    EXPECT_EQ(errorOf([&] { db->compactInto(file("b3.mdb"), QString()); }).code(), SQLITE_MISUSE);
}

} // namespace
