// Table, field and index definitions: declared types, index names, rename,
// add and drop of fields, views.
#include "dbtest.h"

#include <QRegularExpression>
#include <sqlite3.h>

using namespace dbtest;
using db::Field;
using db::FieldType;
using db::Index;
using db::TableDef;

namespace {

// Checks that a table definition given to the database layer can be written to SQLite, read back
// and altered without losing data, indexes, views or triggers. Tests open a database with makeDb()
// and build tables from TableDef values or raw SQL. What fields(), indexes() and findIndex() then
// report is held against expected lists, SQLite's own catalogue or the behaviour of later
// statements. Several tests count on the table t that makeDb() leaves, with the fields id and name
// and three rows. An index has two names here: the one its table knows it by, and a physical one
// that is unique in the database.
class SchemaTest : public DbTest {};

// After the type come the size and then the default, so 0, 0 means no size and a default of 0,
// while Text, 30 gives no default. No index here sets the unique flag, yet CreateTableWithIndexes
// expects PrimaryKey to be unique: the name alone decides that.
TableDef pagos()
{
    return {"pagos",
            {{"fechahora", FieldType::Date},
             {"curso", FieldType::Long},
             {"alu", FieldType::Long},
             {"descrip", FieldType::Text, 30},
             {"codpag", FieldType::Byte},
             {"importe", FieldType::Double, 0, 0},
             {"aux1", FieldType::Text, 30},
             {"aux2", FieldType::Double, 0, 0}},
            {{"PrimaryKey", {"fechahora", "curso", "alu"}},
             {"curso", {"curso"}},
             {"alu", {"alu"}},
             {"codpag", {"codpag"}}}};
}

QString declaredTypeOf(db::Database &db, const QString &table, const QString &field)
{
    db::Snapshot s = db.snapshot(QString("PRAGMA table_info(%1)").arg(table));
    for (; !s.eof(); s.moveNext())
        if (s.value("name").toString() == field)
            return s.value("type").toString();
    return QString();
}

TEST_F(SchemaTest, DeclaredTypesAreWrittenAndReadBack)
{
    auto db = makeDb();
    struct Case { Field field; const char *declared; QVariant value; const char *storage; };
    // Each row holds a field, the type text it must be declared with, a value to store and the
    // storage class typeof() must then report. SQLite takes the affinity from words inside the
    // declared type: INT in "BYTE INTEGER" turns the string "7" into an integer, DOUB in "DOUBLE"
    // turns 7 into a real, and TEXT in "DATETIME TEXT" keeps dates as text.
    const Case cases[] = {
        {{"b", FieldType::Byte, 0, 0}, "BYTE INTEGER", "7", "integer"},
        {{"i", FieldType::Integer, 0, 0}, "SHORT INTEGER", 7.0, "integer"},
        {{"l", FieldType::Long, 0, QVariant(), true}, "LONG INTEGER", "7", "integer"},
        {{"d", FieldType::Double, 0, 1.5}, "DOUBLE", 7, "real"},
        {{"z", FieldType::Double, 0, 0.0}, "DOUBLE", "7", "real"},
        {{"f", FieldType::Date}, "DATETIME TEXT", QDate(2020, 1, 2), "text"},
        {{"e", FieldType::Date, 0, QDateTime(QDate(1900, 1, 1), QTime(0, 0))}, "DATETIME TEXT",
         "x", "text"},
        {{"s", FieldType::Text, 35, "N"}, "TEXT(35)", 7, "text"},
        {{"m", FieldType::Memo}, "MEMO TEXT", 7, "text"},
    };
    TableDef def{"tipos", {}, {}};
    for (const Case &c : cases)
        def.fields << c.field;
    db->createTable(def);

    const QList<Field> back = db->fields("tipos");
    // Has to stop the test on a mismatch, because the loop uses one index for both back and cases.
    ASSERT_EQ(back.size(), int(std::size(cases)));
    for (int i = 0; i < back.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.declared);
        EXPECT_EQ(back[i].name, c.field.name);
        EXPECT_EQ(back[i].type, c.field.type);
        EXPECT_EQ(back[i].size, c.field.size);
        EXPECT_EQ(back[i].defaultValue, c.field.defaultValue);
        // QVariant compares numbers by value, so an int 0 equals a double 0.0. Comparing the type
        // ids as well tells the default of b from that of z.
        EXPECT_EQ(back[i].defaultValue.typeId(), c.field.defaultValue.typeId());
        EXPECT_EQ(back[i].required, c.field.required);
        EXPECT_EQ(declaredTypeOf(*db, "tipos", c.field.name), c.declared);
        // The declared type gives SQLite the affinity the value is stored with.
        db->execute("DELETE FROM tipos");
        // l is required and has no default, so a row can't exist without it. The UPDATE then sets
        // just the field under test.
        db->execute("INSERT INTO tipos (l) VALUES (1)");
        db->execute(QString("UPDATE tipos SET %1 = ?").arg(c.field.name), {c.value});
        EXPECT_EQ(db->scalar(QString("SELECT typeof(%1) FROM tipos").arg(c.field.name)).toString(),
                  c.storage);
    }
    // Defaults fill fields a new row leaves out; a required field refuses Null.
    db->execute("DELETE FROM tipos");
    db->execute("INSERT INTO tipos (l) VALUES (1)");
    EXPECT_EQ(db->scalar("SELECT d FROM tipos").toDouble(), 1.5);
    EXPECT_EQ(db->scalar("SELECT s FROM tipos").toString(), "N");
    EXPECT_EQ(db->scalar("SELECT b FROM tipos").toInt(), 0);
    EXPECT_EQ(errorOf([&] { db->execute("INSERT INTO tipos (b) VALUES (1)"); }).code(), SQLITE_CONSTRAINT);
    // Text fields compare with the Spanish NOCASE collation.
    db->execute("UPDATE tipos SET s = 'GARCÍA'");
    // SQLite's built-in NOCASE folds ASCII letters only and would keep Í and í apart. A match here
    // needs the connection's own collation under that name.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM tipos WHERE s = 'garcía'").toInt(), 1);
}

TEST_F(SchemaTest, LayoutTestReadsTheTypeOfAField)
{
    auto db = makeDb();
    db->createTable({"bascur", {{"nrocur", FieldType::Long, 0, 0}, {"codcur", FieldType::Integer, 0, 0}},
                     {{"PrimaryKey", {"nrocur"}}}});
    db->createTable({"bascur_old", {{"nrocur", FieldType::Integer, 0, 0}}, {}});
    EXPECT_EQ(db->fields("bascur").at(0).type, FieldType::Long);
    EXPECT_EQ(db->fields("bascur_old").at(0).type, FieldType::Integer);
    // A missing table is an error for fields(), not an empty list; hasField() answers false in the
    // same situation.
    EXPECT_EQ(errorOf([&] { db->fields("nada"); }).message(), "no such table: nada");
}

TEST_F(SchemaTest, TablesAreListedWithExactNamesOnly)
{
    auto db = makeDb();
    db->execute("CREATE TABLE Tabla1 (nro LONG INTEGER)");
    // AUTOINCREMENT makes SQLite add its sqlite_sequence table, and ANALYZE below adds its
    // statistics table. Neither may turn up in tables().
    db->execute("CREATE TABLE seq (id INTEGER PRIMARY KEY AUTOINCREMENT, x LONG INTEGER)");
    db->execute("INSERT INTO seq (x) VALUES (1)");
    db->execute("CREATE INDEX t__name ON t (name)");
    db->execute("ANALYZE");
    db->createView("Consulta6", "SELECT id FROM t");
    // The expected order is that of creation; an alphabetical list would not begin with t.
    EXPECT_EQ(db->tables(), QStringList({"t", "Tabla1", "seq"}));
    EXPECT_TRUE(db->hasTable("TABLA1"));
    EXPECT_FALSE(db->hasTable("Consulta6"));
    EXPECT_EQ(db->views(), QStringList({"Consulta6"}));
}

// Table and field names follow the engine's rule: letter case aside.
TEST_F(SchemaTest, FieldsAreFoundWithoutRegardToLetterCase)
{
    auto db = makeDb();
    db->execute("CREATE TABLE deudas (DEUDAS_CODALU2 LONG INTEGER)");
    EXPECT_TRUE(db->hasField("deudas", "DEUDAS_CODALU2"));
    EXPECT_TRUE(db->hasField("DEUDAS", "deudas_codalu2"));
    EXPECT_FALSE(db->hasField("deudas", "DEUDAS_PROMOCUOTAS"));
    EXPECT_FALSE(db->hasField("nada", "DEUDAS_CODALU2"));   // no table: no field, no error
}

TEST_F(SchemaTest, CreateTableWithIndexes)
{
    auto db = makeDb();
    db->createTable(pagos());
    EXPECT_EQ(db->tableDef("PAGOS").name, "pagos");
    const QList<Field> f = db->fields("pagos");
    QStringList names;
    for (const Field &x : f)
        names << x.name;
    EXPECT_EQ(names, QStringList({"fechahora", "curso", "alu", "descrip", "codpag", "importe", "aux1", "aux2"}));
    const QList<Index> idx = db->indexes("pagos");
    ASSERT_EQ(idx.size(), 4);
    struct Expect { const char *name; QStringList fields; bool unique; const char *physical; };
    // The physical name is the table's name, two underscores and the index name, as in
    // pagos__curso. SQLite keeps index names unique across the whole database, so without the
    // prefix only one table could have a "PrimaryKey".
    const Expect expected[] = {
        {"PrimaryKey", {"fechahora", "curso", "alu"}, true, "pagos__PrimaryKey"},
        {"curso", {"curso"}, false, "pagos__curso"},
        {"alu", {"alu"}, false, "pagos__alu"},
        {"codpag", {"codpag"}, false, "pagos__codpag"},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(idx[i].name, expected[i].name);
        EXPECT_EQ(idx[i].fields, expected[i].fields);
        EXPECT_EQ(idx[i].unique, expected[i].unique);
        EXPECT_EQ(db->findIndex("pagos", expected[i].name), expected[i].physical);
    }
    // The primary key refuses a second row with the same key; a table has no PRIMARY KEY clause.
    const QVariantList row{QDateTime(QDate(2015, 3, 10), QTime(0, 0)), 5, 7, 120.0};
    db->execute("INSERT INTO pagos (fechahora, curso, alu, importe) VALUES (?, ?, ?, ?)", row);
    EXPECT_EQ(errorOf([&] {
                  db->execute("INSERT INTO pagos (fechahora, curso, alu, importe) VALUES (?, ?, ?, ?)", row);
              }).code(),
              SQLITE_CONSTRAINT);
    EXPECT_FALSE(db->scalar("SELECT sql FROM sqlite_master WHERE name = 'pagos'").toString().contains("PRIMARY"));
    // A table whose definition fails is not left half made.
    TableDef bad{"mala", {{"a", FieldType::Long}}, {{"PrimaryKey", {"nada"}}}};
    // The table part of this definition is valid and only the index names a missing field. An
    // index can't be made before its table, so the failure comes after the table's creation, which
    // then has to be undone.
    EXPECT_THROW(db->createTable(bad), db::Error);
    EXPECT_FALSE(db->hasTable("mala"));
}

TEST_F(SchemaTest, IndexNamesBelongToTheirTable)
{
    auto db = makeDb();
    db->createTable({"maecur", {{"codcur", FieldType::Integer, 0, 0}, {"descri", FieldType::Text, 35}},
                     {{"PrimaryKey", {"codcur"}}, {"descri", {"descri"}}}});
    db->createTable({"maepro", {{"codigo", FieldType::Integer, 0, 0}, {"nombre", FieldType::Text, 40}},
                     {{"PrimaryKey", {"codigo"}}, {"nombre", {"nombre"}, true}}});
    EXPECT_EQ(db->findIndex("maecur", "PrimaryKey"), "maecur__PrimaryKey");
    EXPECT_EQ(db->findIndex("maepro", "PrimaryKey"), "maepro__PrimaryKey");
    EXPECT_EQ(db->findIndex("maepro", "primarykey"), "maepro__PrimaryKey");
    // maepro has an index called nombre, but the search stays within the given table and yields an
    // empty string when that table has none.
    EXPECT_EQ(db->findIndex("maecur", "nombre"), QString());
    EXPECT_TRUE(db->indexes("maepro").at(1).unique);
    // A second index of the same name on the same table is refused. It does not get a numbered
    // physical name, as happens further down when the name is held by another table.
    EXPECT_EQ(errorOf([&] { db->createIndex("maecur", {"descri", {"descri"}}); }).code(), SQLITE_ERROR);

    // A renamed table keeps its indexes under their old physical names.
    db->renameTable("maepro", "profes");
    EXPECT_FALSE(db->hasTable("maepro"));
    EXPECT_EQ(db->findIndex("profes", "PrimaryKey"), "maepro__PrimaryKey");
    EXPECT_EQ(db->indexes("profes").size(), 2);
    db->execute("INSERT INTO profes VALUES (1, 'ANA')");
    db::TableRecordset rs = db->table("profes");
    // The recordset takes the table's name for the index, although the physical name still begins
    // with maepro.
    rs.setIndex("PrimaryKey");
    EXPECT_TRUE(rs.seek(1));
    EXPECT_EQ(rs.value("nombre").toString(), "ANA");
    // A new table of the old name gets its own "PrimaryKey".
    db->createTable({"maepro", {{"codigo", FieldType::Integer, 0, 0}}, {{"PrimaryKey", {"codigo"}}}});
    // The index of profes still holds maepro__PrimaryKey, so the new one gets a number after the
    // table name. Code that finds an index by gluing the current table name to the index name
    // would therefore miss both: profes has no profes__PrimaryKey, and maepro's own is
    // maepro_2__PrimaryKey.
    EXPECT_EQ(db->findIndex("maepro", "PrimaryKey"), "maepro_2__PrimaryKey");
    EXPECT_EQ(db->findIndex("profes", "PrimaryKey"), "maepro__PrimaryKey");
    db->execute("INSERT INTO maepro VALUES (1)");
    EXPECT_EQ(errorOf([&] { db->execute("INSERT INTO maepro VALUES (1)"); }).code(), SQLITE_CONSTRAINT);
}

TEST_F(SchemaTest, DropIndexFindsItByItsNameOfTheTable)
{
    auto db = makeDb();
    db->createIndex("t", {"nombre", {"name"}});
    db->renameTable("t", "u");   // the index keeps its physical name
    // The physical name was formed while the table was called t, so dropIndex() has to look it up
    // by table and index name rather than build it from u.
    db->dropIndex("u", "nombre");
    EXPECT_EQ(db->findIndex("u", "nombre"), QString());
    EXPECT_EQ(errorOf([&] { db->dropIndex("u", "nombre"); }).code(), SQLITE_ERROR);
    db->dropField("u", "name");   // no index names it any more
    EXPECT_FALSE(db->hasField("u", "name"));
}

TEST_F(SchemaTest, AddFieldAppendsWithItsDefault)
{
    auto db = makeDb();
    db->addField("t", {"importe", FieldType::Double, 0, 0});
    db->addField("t", {"tipo", FieldType::Text, 1});
    const QList<Field> f = db->fields("t");
    ASSERT_EQ(f.size(), 4);
    EXPECT_EQ(f[2].name, "importe");
    EXPECT_EQ(f[3].name, "tipo");
    EXPECT_EQ(f[3].size, 1);
    EXPECT_EQ(db->scalar("SELECT sum(importe) FROM t").toDouble(), 0.0);
    // tipo was added without a default, so the three rows that were there before hold Null in it.
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t WHERE tipo IS NULL").toInt(), 3);
    EXPECT_EQ(errorOf([&] { db->addField("t", {"tipo", FieldType::Text, 1}); }).code(), SQLITE_ERROR);
}

TEST_F(SchemaTest, DropFieldRebuildsTheTableKeepingEverythingElse)
{
    auto db = makeDb();
    db->createTable({"basasi",
                     {{"nrocur", FieldType::Long, 0, 0, true},
                      {"codalu", FieldType::Long, 0, 0, true},
                      {"cuopag", FieldType::Byte, 0, 0},
                      {"ini", FieldType::Text, 6},
                      {"apellido", FieldType::Text, 20, "X"},
                      {"feccla", FieldType::Date}},
                     {{"PrimaryKey", {"nrocur", "codalu"}}, {"apellido", {"apellido"}}}});
    for (int i = 1; i <= 5; ++i)
        db->execute("INSERT INTO basasi VALUES (?, ?, ?, ?, ?, ?)",
                    {10, i, i % 2, "150310", i == 2 ? "garcía" : "PÉREZ", QDate(2015, 3, i)});
    // The remaining row ids are 1, 2, 4 and 5. A rebuild that copied the rows without their ids
    // would number them 1 to 4, and the comparison with rowsBefore would fail.
    db->execute("DELETE FROM basasi WHERE codalu = 3");   // a gap in the row ids
    db->execute("CREATE TABLE log (n LONG INTEGER)");
    // Created after the five inserts, so log is still empty when the field is dropped. The count
    // of 1 expected at the end comes from the later insert of (11, 1): copying the rows during the
    // rebuild must not fire the trigger.
    db->execute("CREATE TRIGGER basasi_log AFTER INSERT ON basasi BEGIN INSERT INTO log VALUES (new.codalu); END");
    const QString rowsBefore = db->scalar(
        "SELECT group_concat(rowid || ':' || nrocur || ':' || codalu || ':' || apellido || ':' || feccla, ';') "
        "FROM basasi").toString();
    QList<Field> expected = db->fields("basasi");
    // Position 3 is ini, after nrocur, codalu and cuopag. It is dropped below as "INI", so letter
    // case must not matter.
    expected.removeAt(3);

    db->dropField("basasi", "INI");

    const QList<Field> after = db->fields("basasi");
    ASSERT_EQ(after.size(), expected.size());
    for (int i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].name, expected[i].name);
        EXPECT_EQ(after[i].type, expected[i].type);
        EXPECT_EQ(after[i].size, expected[i].size);
        EXPECT_EQ(after[i].defaultValue, expected[i].defaultValue);
        EXPECT_EQ(after[i].required, expected[i].required);
    }
    EXPECT_EQ(db->scalar("SELECT group_concat(rowid || ':' || nrocur || ':' || codalu || ':' || apellido || ':' "
                         "|| feccla, ';') FROM basasi").toString(),
              rowsBefore);
    const QList<Index> idx = db->indexes("basasi");
    ASSERT_EQ(idx.size(), 2);
    EXPECT_EQ(idx[0].name, "PrimaryKey");
    EXPECT_TRUE(idx[0].unique);
    EXPECT_EQ(idx[0].fields, QStringList({"nrocur", "codalu"}));
    EXPECT_EQ(idx[1].name, "apellido");
    EXPECT_FALSE(idx[1].unique);
    EXPECT_EQ(db->findIndex("basasi", "PrimaryKey"), "basasi__PrimaryKey");
    // Collation, defaults, the key and the trigger still work.
    EXPECT_EQ(db->scalar("SELECT codalu FROM basasi WHERE apellido = 'GARCÍA'").toInt(), 2);
    db->execute("INSERT INTO basasi (nrocur, codalu) VALUES (11, 1)");
    // The insert named only the two key fields, so apellido falls back to "X" and cuopag to 0.
    EXPECT_EQ(db->scalar("SELECT apellido || cuopag FROM basasi WHERE nrocur = 11").toString(), "X0");
    EXPECT_EQ(db->scalar("SELECT count(*) FROM log").toInt(), 1);
    EXPECT_EQ(errorOf([&] { db->execute("INSERT INTO basasi (nrocur, codalu) VALUES (11, 1)"); }).code(),
              SQLITE_CONSTRAINT);
    EXPECT_FALSE(db->hasTable("basasi__rebuild"));
    EXPECT_EQ(db->integrityCheck(), "ok");
}

// Statements the connection runs, as the engine reports them.
int traceStatement(unsigned, void *seen, void *, void *sql)
{
    // For SQLITE_TRACE_STMT the last argument is the statement's text in UTF-8, and seen is the
    // list handed over at registration. fromUtf8() makes a copy, so the list doesn't depend on how
    // long the engine keeps its text.
    static_cast<QStringList *>(seen)->append(QString::fromUtf8(static_cast<const char *>(sql)));
    return 0;
}

TEST_F(SchemaTest, DropFieldKeepsTheViewsAndTriggersThatNameTheTable)
{
    auto db = makeDb();
    db->createTable({"maealu", {{"codalu", FieldType::Long, 0, 0}, {"apellido", FieldType::Text, 20},
                                {"obs", FieldType::Memo}},
                     {{"PrimaryKey", {"codalu"}}}});
    db->execute("INSERT INTO maealu VALUES (1, 'GARCIA', 'x'), (2, 'PEREZ', 'y')");
    // The view reads maealu and the trigger below deletes from it, but neither uses obs. Both
    // refer to the table by name, so they have to find the rebuilt one under that same name.
    db->createView("Consulta1", "SELECT m.codalu, m.apellido, t.name FROM maealu m JOIN t ON t.id = m.codalu");
    db->execute("CREATE TRIGGER t_borra AFTER DELETE ON t BEGIN DELETE FROM maealu WHERE codalu = old.id; END");

    // The rebuilt table is renamed into place with the legacy rename (which
    // leaves the views and triggers naming it alone), and the connection's
    // setting goes back afterwards.
    QStringList seen;
    sqlite3_trace_v2(db->connection()->handle(), SQLITE_TRACE_STMT, traceStatement, &seen);
    db->dropField("maealu", "obs");
    // Tracing ends here because seen is a local list and db outlives it; a statement run later
    // would append to a list that is gone.
    sqlite3_trace_v2(db->connection()->handle(), 0, nullptr, nullptr);
    const auto at = [&](const char *text) { return seen.indexOf(QString::fromLatin1(text)); };
    const qsizetype rename = seen.indexOf(QRegularExpression("^ALTER TABLE .* RENAME TO \"maealu\"$"));
    ASSERT_GE(rename, 0) << seen.join('\n').toStdString();
    // indexOf() gives -1 for a text that never ran, and -1 would pass the "less than rename" check
    // below. This line rules that out.
    EXPECT_GE(at("PRAGMA legacy_alter_table=ON"), 0) << seen.join('\n').toStdString();
    EXPECT_LT(at("PRAGMA legacy_alter_table=ON"), rename);
    EXPECT_GT(at("PRAGMA legacy_alter_table=OFF"), rename);

    EXPECT_EQ(db->scalar("SELECT group_concat(apellido || name) FROM Consulta1").toString(), "GARCIAuno,PEREZdos");
    // Fires t_borra, which deletes the row with codalu 1 from the rebuilt table and leaves 2.
    db->execute("DELETE FROM t WHERE id = 1");
    EXPECT_EQ(db->scalar("SELECT group_concat(codalu) FROM maealu").toString(), "2");
    EXPECT_EQ(db->integrityCheck(), "ok");
}

TEST_F(SchemaTest, DropFieldRefusalsLeaveTheTableAsItWas)
{
    auto db = makeDb();
    db->createTable({"maecur", {{"codcur", FieldType::Integer, 0, 0}, {"descri", FieldType::Text, 35},
                                {"tipo", FieldType::Text, 1}},
                     {{"PrimaryKey", {"codcur"}}}});
    db->execute("INSERT INTO maecur VALUES (1, 'CORTE', 'S')");
    db->execute("CREATE TABLE log (t TEXT(1))");
    db->execute("CREATE TRIGGER maecur_log AFTER UPDATE ON maecur BEGIN INSERT INTO log VALUES (new.tipo); END");
    // Joins the SQL of every table, index and trigger, so one comparison shows whether a refused
    // drop changed any definition.
    const QString sqlBefore = db->scalar("SELECT group_concat(sql, ';') FROM sqlite_master").toString();
    struct Case { const char *field; const char *text; };
    const Case cases[] = {
        {"codcur", "part of index PrimaryKey"},
        {"nada", "has no field nada"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        const db::Error e = errorOf([&] { db->dropField("maecur", c.field); });
        EXPECT_TRUE(e.message().contains(c.text)) << e.message().toStdString();
        EXPECT_EQ(db->scalar("SELECT group_concat(sql, ';') FROM sqlite_master").toString(), sqlBefore);
        EXPECT_EQ(db->scalar("SELECT codcur || descri || tipo FROM maecur").toString(), "1CORTES");
        // A refusal must not leave a transaction open, or the caller's next begin() would be
        // nested in it.
        EXPECT_EQ(db->transactionDepth(), 0);
    }
    // Inside a caller's transaction the drop is undone with it.
    db->execute("DROP TRIGGER maecur_log");
    db->begin();
    // The trigger that reads new.tipo has to be gone before tipo goes. The rebuild must not commit
    // on its own account, since rollback() has to bring the third field back.
    db->dropField("maecur", "tipo");
    EXPECT_EQ(db->fields("maecur").size(), 2);
    db->rollback();
    EXPECT_EQ(db->fields("maecur").size(), 3);
}

TEST_F(SchemaTest, RenameAndDropTablesAndViews)
{
    auto db = makeDb();
    db->execute("CREATE TABLE usuarios (usuario TEXT(10) COLLATE NOCASE)");
    db->renameTable("usuarios", "usuarios_1");
    EXPECT_EQ(db->tables(), QStringList({"t", "usuarios_1"}));
    db->dropTable("usuarios_1");
    EXPECT_EQ(db->tables(), QStringList({"t"}));
    EXPECT_EQ(errorOf([&] { db->dropTable("usuarios_1"); }).code(), SQLITE_ERROR);

    db->createView("Consulta1", "SELECT id, name FROM t WHERE id > 1");
    db::Snapshot s = db->snapshot("SELECT * FROM consulta1 ORDER BY id");
    EXPECT_EQ(s.recordCount(), 2);
    EXPECT_EQ(s.value("name").toString(), "dos");
    db->dropView("Consulta1");
    EXPECT_TRUE(db->views().isEmpty());
    EXPECT_EQ(db->tryExecute("DROP VIEW Consulta1").code, SQLITE_ERROR);
}

TEST_F(SchemaTest, NamesThatCannotBeQuotedAreRefused)
{
    auto db = makeDb();
    // Names are put into the SQL between double quotes, and a quote inside the name would end it
    // early. Such a name, like an empty one, gives an error, and the table list stays as it was.
    EXPECT_EQ(errorOf([&] { db->createTable({"a\"b", {{"x", FieldType::Long}}, {}}); }).code(), SQLITE_ERROR);
    EXPECT_EQ(errorOf([&] { db->dropTable(""); }).code(), SQLITE_ERROR);
    EXPECT_EQ(db->tables(), QStringList({"t"}));
}

} // namespace
