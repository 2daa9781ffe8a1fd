// Files that another program wrote: their text indexes rebuilt in this
// program's order before use.
#include "dbtest.h"
#include "support/another_program.h"

#include <sqlite3.h>

using namespace dbtest;
using db::Database;

namespace {

class ReindexTest : public DbTest
{
protected:
    // A keyed file written by another program: alumnos(codalu, nombre) with
    // the index "nombre" on the text column, holding `names` in that order.
    void writeForeignFile(const QStringList &names, bool unique)
    {
        fixtures::writeAsAnotherProgram(
            file(), kKey,
            "CREATE TABLE alumnos (codalu LONG INTEGER, nombre TEXT(30) COLLATE NOCASE)");
        fixtures::writeAsAnotherProgram(
            file(), kKey,
            QString("CREATE %1INDEX alumnos__nombre ON alumnos (nombre)").arg(unique ? "UNIQUE " : ""));
        QList<QVariantList> rows;
        for (int i = 0; i < names.size(); ++i)
            rows << QVariantList{i + 1, names[i]};
        fixtures::writeAsAnotherProgram(file(), kKey, "INSERT INTO alumnos VALUES (?, ?)", rows);
    }
};

TEST_F(ReindexTest, EveryNameIsFoundAfterTheRebuild)
{
    const QStringList names = fixtures::namesOutOfSpanishOrder();
    writeForeignFile(names, false);
    auto db = Database::open(file(), kKey);
    // The fixture is out of order for this program's collation.
    ASSERT_NE(db->integrityCheck(), "ok");
    ASSERT_EQ(db->scalar("SELECT count(*) FROM alumnos WHERE nombre = ?", {"ZETA"}).toInt(), 0);

    db->reindex();
    db.reset();
    db = Database::open(file(), kKey);   // the rebuild is in the file

    EXPECT_EQ(db->integrityCheck(), "ok");
    db::TableRecordset rs = db->table("alumnos");
    rs.setIndex("nombre");
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(db->scalar("SELECT count(*) FROM alumnos WHERE nombre = ?", {name.toLower()}).toInt(), 1);
        ASSERT_TRUE(rs.seek(name.toUpper()));
        EXPECT_EQ(rs.value("nombre").toString(), name);
    }
    QStringList walked;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        walked << rs.value("nombre").toString();
    EXPECT_EQ(walked.join(','),
              QString::fromUtf8("ábaco,élite,índigo,mesa,nube,Ñandu,ñoqui,óleo,oso,úlcera,ZETA"));
}

// "ñandu" and "ÑANDU" are one value for this program: a UNIQUE index holding
// both cannot be rebuilt, and the file stays exactly as it was.
TEST_F(ReindexTest, DuplicatesUnderTheSpanishEqualityAreRefusedAndNothingChanges)
{
    QStringList names = fixtures::namesOutOfSpanishOrder();
    names.removeAll(QString::fromUtf8("Ñandu"));   // the same as "ÑANDU" for the other program too
    writeForeignFile(names << QString::fromUtf8("ñandu") << QString::fromUtf8("ÑANDU"), true);
    const QByteArray before = fileBytes(file());
    auto db = Database::open(file(), kKey);

    const db::Error error = errorOf([&] { db->reindex(); });
    EXPECT_EQ(error.code(), SQLITE_CONSTRAINT);
    EXPECT_EQ(error.message(),
              QString::fromUtf8("no se puede usar base1.mdb: la tabla alumnos tiene valores repetidos en su "
                                "índice nombre, que no los admite (mayúsculas y minúsculas cuentan como "
                                "iguales)"));
    EXPECT_EQ(db->transactionDepth(), 0);

    // Inside a transaction of the caller, only the rebuild is undone.
    db->begin();
    db->execute("INSERT INTO alumnos VALUES (100, 'pez')");
    EXPECT_EQ(errorOf([&] { db->reindex(); }).code(), SQLITE_CONSTRAINT);
    EXPECT_EQ(db->transactionDepth(), 1);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM alumnos WHERE codalu = 100").toInt(), 1);
    db->rollback();

    db.reset();
    EXPECT_EQ(fileBytes(file()), before);
}

// Without an index on text there is nothing to rebuild and nothing is written,
// so a read-only file can be taken as it is.
TEST_F(ReindexTest, NoTextIndexNoWrite)
{
    makeDb()->execute("CREATE INDEX t__id ON t (id)");
    const QByteArray before = fileBytes(file());
    auto db = Database::open(file(), kKey, db::Sharing::Shared, db::Access::ReadOnly);
    EXPECT_NO_THROW(db->reindex());
    db.reset();
    EXPECT_EQ(fileBytes(file()), before);
}

} // namespace
