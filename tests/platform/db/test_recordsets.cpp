// Snapshots and table recordsets: moves, fields, seek, editing,
// and that none of them keeps a statement active.
#include "dbtest.h"
#include "support/param_name.h"

#include <sqlite3.h>

using namespace dbtest;
using db::Database;
using db::FieldType;
using Mode = db::UpdatableRecordset::EditMode;

namespace {

// Tests record-by-record access of the database layer against SQLite files that the tests make for
// themselves. A snapshot keeps the rows it read when it was opened. A table recordset follows its
// current index, and its changes pass through a buffer that edit or addNew opens, setValue fills
// and update writes. Many tests start from makeClases, whose five rows stand in one order by
// insertion and in another by key, so an expected string such as a,C,E,b,D tells which order was
// followed. Two parameterized suites reuse the fixture for writes from two connections and for
// text sizes.
class RecordsetTest : public DbTest
{
protected:
    // clases: key (nrocur, feccla); rows inserted out of key order.
    std::unique_ptr<Database> makeClases(const QString &name = QStringLiteral("base1.mdb"))
    {
        auto db = makeDb(name);
        db->createTable({"clases",
                         {{"nrocur", FieldType::Long, 0, 0},
                          {"feccla", FieldType::Date},
                          {"diasem", FieldType::Text, 1},
                          {"aula", FieldType::Byte, 0, 0},
                          {"hordes", FieldType::Text, 4}},
                         {{"PrimaryKey", {"nrocur", "feccla"}}, {"dia", {"diasem"}}}});
        // Inserted as b,C,a,D,E, these rows read a,C,E,b,D by key. The mixed case of the letters
        // tells a text order that ignores case (a,b,C,D,E) from a byte order (C,D,E,a,b).
        const struct { int nrocur; QDate fecha; const char *dia; } rows[] = {
            {20, QDate(2015, 3, 2), "b"}, {10, QDate(2015, 3, 9), "C"}, {10, QDate(2015, 3, 2), "a"},
            {30, QDate(2015, 3, 1), "D"}, {20, QDate(2015, 3, 1), "E"},
        };
        for (const auto &r : rows)
            db->execute("INSERT INTO clases (nrocur, feccla, diasem, aula, hordes) VALUES (?, ?, ?, 1, '0900')",
                        {r.nrocur, r.fecha, r.dia});
        return db;
    }
};

// Leaves the recordset at eof, so a caller that needs a current record afterwards must move, seek
// or set an index first.
QString walk(db::Recordset &rs, const QString &field)
{
    QStringList seen;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        seen << rs.value(field).toString();
    return seen.join(',');
}

// Ends at bof, the mirror of walk. Comparing the two shows that moving back passes the same
// records in reverse.
QString walkBack(db::Recordset &rs, const QString &field)
{
    QStringList seen;
    for (rs.moveLast(); !rs.bof(); rs.movePrevious())
        seen << rs.value(field).toString();
    return seen.join(',');
}

TEST_F(RecordsetTest, SnapshotIsReadInFullAndMovesFreely)
{
    auto db = makeDb();
    db::Snapshot s = db->snapshot("SELECT id, name AS Nombre FROM t WHERE id >= ? ORDER BY id", {1});
    db->execute("DELETE FROM t");   // the snapshot already holds its rows
    EXPECT_EQ(s.recordCount(), 3);
    EXPECT_EQ(s.fieldCount(), 2);
    EXPECT_EQ(s.fieldName(1), "Nombre");
    EXPECT_EQ(s.fieldIndex("nombre"), 1);
    EXPECT_EQ(s.fieldIndex("nada"), -1);
    EXPECT_FALSE(s.bof());
    EXPECT_EQ(s.value(0).toInt(), 1);
    EXPECT_EQ(s.value("NOMBRE").toString(), "uno");
    EXPECT_EQ(walk(s, "nombre"), "uno,dos,tres");
    EXPECT_EQ(walkBack(s, "nombre"), "tres,dos,uno");
    // move takes a position counted from zero, not an offset: the recordset stands at bof here,
    // and move(1) lands on the second row. With three rows, 3 is one past the last and gives eof,
    // and -1 gives bof.
    s.move(1);
    EXPECT_EQ(s.position(), 1);
    EXPECT_EQ(s.value("id").toInt(), 2);
    s.move(3);
    EXPECT_TRUE(s.eof());
    EXPECT_EQ(s.position(), -1);
    s.move(-1);
    EXPECT_TRUE(s.bof());

    struct Case { const char *what; std::function<void()> body; int code; };
    // The cases share one cursor and depend on their order. The first two need the bof left by
    // move(-1) above; "unknown field" leaves the first row current, so that "bad position" fails
    // for its column alone; "next at eof" leaves the eof that the last case reads at.
    const Case cases[] = {
        {"read at bof", [&] { s.value(0); }, SQLITE_ERROR},
        {"previous at bof", [&] { s.movePrevious(); }, SQLITE_ERROR},
        {"unknown field", [&] { s.moveFirst(); s.value("nada"); }, SQLITE_ERROR},
        {"bad position", [&] { s.value(2); }, SQLITE_RANGE},
        {"next at eof", [&] { s.moveLast(); s.moveNext(); s.moveNext(); }, SQLITE_ERROR},
        {"read at eof", [&] { s.value("id"); }, SQLITE_ERROR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(c.body).code(), c.code);
    }
    // The DELETE above emptied t, so this result has no rows. It is at bof and eof at once, and
    // moveFirst must accept that, or a loop like the one in walk would throw on an empty result.
    db::Snapshot empty = db->snapshot("SELECT * FROM t");
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(empty.recordCount(), 0);
    EXPECT_NO_THROW(empty.moveFirst());
    EXPECT_TRUE(empty.eof());

    // A snapshot that was never opened differs from an empty one: asking for its count is an
    // error, not 0.
    db::Snapshot closed;
    EXPECT_FALSE(closed.isOpen());
    EXPECT_EQ(errorOf([&] { closed.recordCount(); }).code(), SQLITE_MISUSE);
}

TEST_F(RecordsetTest, TableMovesInTheOrderOfItsIndex)
{
    auto db = makeClases();
    db::TableRecordset rs = db->table("clases");
    EXPECT_EQ(rs.tableName(), "clases");
    EXPECT_EQ(rs.index(), "");
    EXPECT_EQ(rs.recordCount(), 5);
    EXPECT_EQ(rs.fieldCount(), 5);
    EXPECT_EQ(rs.fieldName(1), "feccla");
    EXPECT_EQ(rs.value("diasem").toString(), "b");   // opens on the first row
    EXPECT_EQ(walk(rs, "diasem"), "b,C,a,D,E");
    // walk left the recordset at eof; setting an index puts it on the first record of the new
    // order, so a value can be read at once.
    rs.setIndex("PrimaryKey");
    EXPECT_EQ(rs.value("diasem").toString(), "a");
    EXPECT_EQ(walk(rs, "diasem"), "a,C,E,b,D");
    EXPECT_EQ(walkBack(rs, "diasem"), "D,b,E,C,a");
    rs.setIndex("dia");   // text order without regard to case
    EXPECT_EQ(walk(rs, "diasem"), "a,b,C,D,E");
    // Positions count from zero in the order of the current index: in a,b,C,D,E position 2 is C.
    // Position 7 lies past the five records and gives eof, not an error.
    rs.move(2);
    EXPECT_EQ(rs.value(2).toString(), "C");
    EXPECT_EQ(rs.position(), 2);
    rs.move(7);
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(errorOf([&] { rs.setIndex("nada"); }).message(), "table clases has no index nada");
    EXPECT_EQ(errorOf([&] { db->table("nada"); }).message(), "no such table: nada");

    db->execute("CREATE TABLE vacia (a LONG INTEGER)");
    db::TableRecordset empty = db->table("vacia");
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(empty.recordCount(), 0);
}

TEST_F(RecordsetTest, SeekFindsByEqualityOnTheIndexFields)
{
    auto db = makeClases();
    db::TableRecordset rs = db->table("clases");
    EXPECT_EQ(errorOf([&] { rs.seek(10); }).message(), "seek needs a current index");
    rs.setIndex("PrimaryKey");
    struct Case { QVariantList key; bool found; const char *dia; };
    // Keys are matched by value, not by the type passed: a date-time at midnight finds a date, and
    // the text "20" finds the number 20. A key may name just the leading fields of the index, so
    // {10} matches two records and stops on a, the earlier date. A Null key matches nothing.
    const Case cases[] = {
        {{10, QDate(2015, 3, 9)}, true, "C"},
        {{20, QDateTime(QDate(2015, 3, 1), QTime(0, 0))}, true, "E"},
        {{"20", QDate(2015, 3, 2)}, true, "b"},
        {{10}, true, "a"},                         // first of the key prefix, in index order
        {{30}, true, "D"},
        {{10, QDate(2015, 3, 3)}, false, nullptr},
        {{99}, false, nullptr},
        {{QVariant()}, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.first().toString().toStdString());
        EXPECT_EQ(rs.seek(c.key), c.found);
        EXPECT_EQ(rs.noMatch(), !c.found);
        if (c.found) {
            EXPECT_EQ(rs.value("diasem").toString(), c.dia);
        } else {
            // A seek that fails leaves no current record, so code that ignores its result gets an
            // error on the next read and not the values of the record it stood on before.
            EXPECT_TRUE(rs.eof());
            EXPECT_EQ(errorOf([&] { rs.value(0); }).message(), "no hay registro actual");
        }
    }
    // After a seek the moves go on from the record found.
    rs.seek({20, QDate(2015, 3, 1)});
    // In key order a,C,E,b,D the seek stands on E. One step forward gives b, two back give C,
    // which is position 1.
    rs.moveNext();
    EXPECT_EQ(rs.value("diasem").toString(), "b");
    rs.movePrevious();
    rs.movePrevious();
    EXPECT_EQ(rs.value("diasem").toString(), "C");
    EXPECT_EQ(rs.position(), 1);

    rs.setIndex("dia");
    EXPECT_TRUE(rs.seek(QString("c")));        // without regard to case
    EXPECT_EQ(rs.value("nrocur").toInt(), 10);
    // The index dia has one field, so a key of two values is refused and not cut down to fit.
    EXPECT_EQ(errorOf([&] { rs.seek({"c", 1}); }).code(), SQLITE_ERROR);
}

TEST_F(RecordsetTest, TableAddNewEditAndDelete)
{
    auto db = makeClases();
    db::TableRecordset rs = db->table("clases");
    rs.setIndex("PrimaryKey");
    rs.seek({20, QDate(2015, 3, 1)});

    // Find by key, insert when not found.
    EXPECT_FALSE(rs.seek({15, QDate(2015, 4, 1)}));
    // The failed seek left no current record, and addNew needs none.
    rs.addNew();
    EXPECT_EQ(rs.editMode(), Mode::AddNew);
    rs.setValue("nrocur", 15);
    rs.setValue("FECCLA", QDate(2015, 4, 1));
    rs.setValue(2, "F");
    EXPECT_EQ(rs.value("diasem").toString(), "F");   // the edit buffer
    rs.update();
    EXPECT_EQ(rs.editMode(), Mode::None);
    EXPECT_GT(rs.lastModified(), 0);
    EXPECT_EQ(rs.recordCount(), 6);
    // Fields that were not set take the column's default: aula is declared with 0, hordes has none
    // and stays Null. quote turns that Null into the text NULL; without it the whole concatenation
    // would be Null.
    EXPECT_EQ(db->scalar("SELECT aula || '/' || quote(hordes) FROM clases WHERE nrocur = 15").toString(), "0/NULL");
    EXPECT_EQ(walk(rs, "diasem"), "a,C,F,E,b,D");

    // Edit when found.
    ASSERT_TRUE(rs.seek({15, QDate(2015, 4, 1)}));
    rs.edit();
    rs.setValue("aula", 7);
    EXPECT_EQ(rs.value("aula").toInt(), 7);
    EXPECT_EQ(rs.value("diasem").toString(), "F");
    rs.update();
    EXPECT_EQ(rs.value("aula").toInt(), 7);
    EXPECT_EQ(db->scalar("SELECT aula FROM clases WHERE nrocur = 15").toInt(), 7);
    // An edit of a key field moves the record in the index order.
    rs.edit();
    // Key 40 sorts after 30, so the saved record becomes the last one. It stays current under its
    // new key, which is why the next move reaches eof and not the record that used to follow 15.
    rs.setValue("nrocur", 40);
    rs.update();
    EXPECT_EQ(rs.value("nrocur").toInt(), 40);
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(walk(rs, "diasem"), "a,C,E,b,D,F");

    // Cancelled and dropped edits save nothing.
    rs.moveFirst();
    rs.edit();
    rs.setValue("diasem", "X");
    rs.cancelUpdate();
    rs.edit();
    rs.setValue("diasem", "Y");
    // Moving away with an edit open drops the edit without an error; a caller that wants to keep
    // its changes must call update before it moves.
    rs.moveNext();
    EXPECT_EQ(db->scalar("SELECT count(*) FROM clases WHERE diasem IN ('X', 'Y')").toInt(), 0);

    // A failed save keeps the edit and changes nothing.
    rs.addNew();
    rs.setValue("nrocur", 10);
    rs.setValue("feccla", QDate(2015, 3, 2));
    // The key (10, 2015-03-02) already belongs to record a. The buffer survives the refusal, so a
    // caller can correct the key and call update again, or give up with cancelUpdate as here.
    EXPECT_EQ(errorOf([&] { rs.update(); }).code(), SQLITE_CONSTRAINT);
    EXPECT_EQ(rs.editMode(), Mode::AddNew);
    rs.cancelUpdate();
    EXPECT_EQ(rs.recordCount(), 6);

    // Delete: no current record until the next move, which goes on from there.
    ASSERT_TRUE(rs.seek({20, QDate(2015, 3, 1)}));
    rs.remove();
    EXPECT_EQ(errorOf([&] { rs.value(0); }).message(), "no hay registro actual");
    EXPECT_EQ(rs.recordCount(), 5);
    // The order was a,C,E,b,D,F with E removed. The recordset remembers the place of E, so next
    // gives b, and previous from there gives C.
    rs.moveNext();
    EXPECT_EQ(rs.value("diasem").toString(), "b");
    rs.movePrevious();
    EXPECT_EQ(rs.value("diasem").toString(), "C");

    struct Case { const char *what; std::function<void()> body; };
    // The first two cases need a recordset with no edit open. The last opens its own, so that the
    // unknown name is what fails, and leaves it open; a case added after it would start in edit
    // mode.
    const Case misuse[] = {
        {"set without edit", [&] { rs.setValue("aula", 1); }},
        {"update without edit", [&] { rs.update(); }},
        {"unknown field", [&] { rs.edit(); rs.setValue("nada", 1); }},
    };
    for (const Case &c : misuse) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(c.body).code(), SQLITE_ERROR);
    }
}

TEST_F(RecordsetTest, WalksThatEditOrDeleteEveryRecord)
{
    auto db = makeClases();
    db::TableRecordset rs = db->table("clases");
    rs.setIndex("PrimaryKey");
    int n = 0;
    // aula is not part of the key, so saving it leaves the record in its place and the walk meets
    // each record once. An edit of nrocur here could move a record ahead of the walk and have it
    // visited again.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        rs.edit();
        rs.setValue("aula", ++n);
        rs.update();
    }
    EXPECT_EQ(db->scalar("SELECT group_concat(aula) FROM (SELECT aula FROM clases ORDER BY nrocur, feccla)")
                  .toString(),
              "1,2,3,4,5");
    rs.moveFirst();
    // remove leaves no current record but does not report eof, so the loop must still call
    // moveNext, which goes to the record after the removed one and skips none.
    while (!rs.eof()) {
        rs.remove();
        rs.moveNext();
    }
    EXPECT_EQ(db->scalar("SELECT count(*) FROM clases").toInt(), 0);
    EXPECT_EQ(rs.recordCount(), 0);
}

TEST_F(RecordsetTest, VersionMarkerFoundOrAdded)
{
    auto db = makeDb();
    db->createTable({"usuarios_1",
                     {{"usuario", FieldType::Text, 10}, {"contrasena", FieldType::Long, 0, 0},
                      {"nivel", FieldType::Byte, 0, 0}, {"estado", FieldType::Text, 1}},
                     {{"PrimaryKey", {"usuario"}}, {"usu", {"usuario"}}}});
    db->execute("INSERT INTO usuarios_1 VALUES ('ANA', 123, 1, 'A')");
    db::TableRecordset users = db->table("usuarios_1");
    users.setIndex("usu");
    // The first run adds the record and the second must find it, although the seek is in lower
    // case and the stored name in upper case. A seek that minded case would try to add it twice;
    // the count of 2 below is ANA and this one.
    for (int run = 0; run < 2; ++run) {
        if (!users.seek(QString("zul001"))) {
            users.addNew();
            users.setValue("usuario", "ZUL001");
            users.setValue("contrasena", 1001);
            users.update();
        }
    }
    ASSERT_TRUE(users.seek(QString("ZUL001")));
    EXPECT_EQ(users.value("contrasena"), QVariant(1001));
    EXPECT_EQ(users.value("nivel"), QVariant(0));
    EXPECT_FALSE(users.value("estado").isValid());
    EXPECT_EQ(users.recordCount(), 2);
}

TEST_F(RecordsetTest, TableAccessIsRefusedOnAView)
{
    auto db = makeDb();
    db->createTable({"basasi", {{"nrocur", FieldType::Long, 0, 0}, {"codalu", FieldType::Long, 0, 0}}, {}});
    db->createView("Consulta1", "SELECT codalu, nrocur FROM basasi");
    // A view gets the same message as a name that does not exist, so callers cannot tell the two
    // apart by the error.
    EXPECT_EQ(errorOf([&] { db->table("Consulta1"); }).message(), "no such table: Consulta1");
}

TEST_F(RecordsetTest, OpenRecordsetsBlockNeitherDropTableNorAnotherCommit)
{
    auto db = makeClases();
    db->execute("CREATE TABLE otra (a LONG INTEGER)");
    db::Snapshot snap = db->snapshot("SELECT * FROM clases ORDER BY diasem");
    snap.moveNext();
    db::TableRecordset table = db->table("clases");
    table.setIndex("PrimaryKey");
    table.seek(20);
    table.moveNext();
    // In SQLite a SELECT that is still stepping makes DROP TABLE fail on its own connection and
    // can hold a read lock that delays the commit of another. Both recordsets are in mid-walk
    // here, so the count must be 0 before the two checks below mean anything.
    EXPECT_EQ(activeStatements(*db), 0);

    EXPECT_NO_THROW(db->dropTable("otra"));

    auto other = Database::open(file(), kKey);
    other->begin();
    other->execute("UPDATE clases SET aula = 9");
    EXPECT_NO_THROW(other->commit());
    EXPECT_EQ(other->transactionDepth(), 0);

    // And they go on working, seeing the committed change on their next read.
    table.moveNext();
    EXPECT_EQ(table.value("aula").toInt(), 9);
    EXPECT_EQ(activeStatements(*db), 0);
}

// Two workstations edit one record: the second's write goes through only
// while the fields it changes still hold what it read.
enum class Outcome { Written, Refused, Deleted };

// One row of the conflict table. The change in otherUser lacks its WHERE clause, which the test
// appends so that it touches a single record.
struct ConflictCase
{
    const char *name;
    const char *otherUser;   // what the other workstation does to the record in between
    const char *field;       // the field this workstation changes
    QVariant value;
    Outcome outcome;
    const char *kept;        // a field the other workstation changed that stays so
};

// The record starts as diasem a, aula 1, hordes 0900. A change of case alone counts as a change,
// although the index ignores case, and so does a change to Null, which a plain SQL equality would
// not settle. A date stored without its midnight time is still the same value, so that write goes
// through.
const ConflictCase kConflicts[] = {
    {"SameField", "UPDATE clases SET aula = 7", "aula", 5, Outcome::Refused, nullptr},
    {"AnotherField", "UPDATE clases SET hordes = '1000'", "aula", 5, Outcome::Written, "hordes"},
    {"OnlyTheCase", "UPDATE clases SET diasem = 'A'", "diasem", "x", Outcome::Refused, nullptr},
    {"ToNull", "UPDATE clases SET hordes = NULL", "hordes", "1100", Outcome::Refused, nullptr},
    {"SameDateWithoutItsTime", "UPDATE clases SET feccla = '2015-03-02'", "feccla", QDate(2015, 3, 3),
     Outcome::Written, nullptr},
    {"RecordDeleted", "DELETE FROM clases", "aula", 5, Outcome::Deleted, nullptr},
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failure would
// show the bytes of the struct.
void PrintTo(const ConflictCase &c, std::ostream *os)
{
    *os << c.name;
}

// Deriving from RecordsetTest as well as the parameter interface gives the parameterized test
// makeClases and the files of the fixture.
class WriteConflictTest : public RecordsetTest, public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(WriteConflictTest, WriteOnlyWhatTheOtherUserLeftAsRead)
{
    const ConflictCase &c = GetParam();
    auto db = makeClases("table.mdb");
    const QString where = QStringLiteral(" WHERE nrocur = 10 AND feccla = '2015-03-02 00:00:00'");
    // The rowid is taken before anything changes, because a case may change feccla, after which
    // the key no longer finds the record.
    const qint64 rowid = db->scalar("SELECT rowid FROM clases" + where).toLongLong();
    auto rs = std::make_unique<db::TableRecordset>(db->table("clases"));
    rs->setIndex("PrimaryKey");
    ASSERT_TRUE(rs->seek({10, QDate(2015, 3, 2)}));
    ASSERT_EQ(rs->value("diasem").toString(), "a");

    auto other = Database::open(file("table.mdb"), kKey);
    // The other write falls between this recordset's read and its edit. The refused cases
    // therefore hold only if update compares with what was read earlier, not with values fetched
    // anew by edit.
    other->execute(c.otherUser + where);
    // Reads through the other connection, so it shows what really reached the file and not what
    // this recordset has in memory.
    const auto stored = [&](const char *field) {
        return other->scalar(QStringLiteral("SELECT %1 FROM clases WHERE rowid = ?").arg(field), {rowid});
    };
    const QVariant keptValue = c.kept ? stored(c.kept) : QVariant();
    const QString rowAfterOther = other->scalar(
        "SELECT quote(feccla) || quote(diasem) || quote(aula) || quote(hordes) FROM clases WHERE rowid = ?",
        {rowid}).toString();

    rs->edit();
    rs->setValue(c.field, c.value);
    switch (c.outcome) {
    case Outcome::Written:
        rs->update();
        EXPECT_EQ(rs->value(c.field), stored(c.field));
        // A date column reads back as a date-time, so only its date part can be compared with the
        // QDate that was set.
        if (c.value.typeId() == QMetaType::QDate) {
            EXPECT_EQ(stored(c.field).toDateTime().date(), c.value.toDate());
        } else {
            EXPECT_EQ(stored(c.field), c.value);
        }
        if (c.kept) {
            EXPECT_EQ(stored(c.kept), keptValue);
        }
        break;
    case Outcome::Refused: {
        EXPECT_EQ(errorOf([&] { rs->update(); }).message(),
                  "Otro usuario modificó el registro; se vuelve a leer.");
        // Nothing written; the record is read again and no longer edited.
        EXPECT_EQ(other->scalar("SELECT quote(feccla) || quote(diasem) || quote(aula) || quote(hordes)"
                                " FROM clases WHERE rowid = ?", {rowid}).toString(),
                  rowAfterOther);
        EXPECT_EQ(rs->editMode(), Mode::None);
        EXPECT_EQ(rs->value(c.field), stored(c.field));
        // Now that it has read the other user's change, the write goes through.
        rs->edit();
        rs->setValue(c.field, c.value);
        rs->update();
        EXPECT_EQ(stored(c.field), c.value);
        break;
    }
    case Outcome::Deleted:
        EXPECT_EQ(errorOf([&] { rs->update(); }).message(), "el registro fue eliminado por otro usuario");
        // Four of the five records remain: the failed update must not bring the deleted one back.
        EXPECT_EQ(other->scalar("SELECT count(*) FROM clases").toInt(), 4);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(TwoWorkstations, WriteConflictTest, ::testing::ValuesIn(kConflicts), ParamName{});

// A text longer than its TEXT(n) column is refused when it is set; n counts
// characters, and a memo takes any length.
struct TextSizeCase
{
    const char *name;
    const char *field;
    QString text;
    bool taken;
};

// The limit counts characters, not storage. Five accented letters take ten bytes in UTF-8, and
// five emoji take ten UTF-16 units, which is what QString::size() would report; both fit in
// TEXT(5).
const TextSizeCase kTextSizes[] = {
    {"Full", "nombre", "abcde", true},
    {"OneTooMany", "nombre", "abcdef", false},
    {"AccentsCountOnce", "nombre", "ñáéíó", true},
    {"CharactersOutsideTheBmpCountOnce", "nombre", QString("😀").repeated(5), true},
    {"OutsideTheBmpOneTooMany", "nombre", QString("😀").repeated(6), false},
    {"Memo", "obs", QString("x").repeated(1000), true},
};

void PrintTo(const TextSizeCase &c, std::ostream *os)
{
    *os << c.name;
}

class TextSizeTest : public RecordsetTest, public ::testing::WithParamInterface<TextSizeCase> {};

TEST_P(TextSizeTest, TextLongerThanItsColumnIsRefused)
{
    const TextSizeCase &c = GetParam();
    auto db = makeDb();
    db->execute("CREATE TABLE notas (nombre TEXT(5) COLLATE NOCASE, obs MEMO TEXT COLLATE NOCASE)");
    db->execute("INSERT INTO notas VALUES ('ana', 'nada')");
    db::TableRecordset rs = db->table("notas");
    const QString before = db->scalar(QStringLiteral("SELECT %1 FROM notas").arg(c.field)).toString();
    rs.moveFirst();
    rs.edit();
    if (c.taken) {
        rs.setValue(c.field, c.text);
        rs.update();
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT %1 FROM notas").arg(c.field)).toString(), c.text);
    } else {
        const db::Error e = errorOf([&] { rs.setValue(c.field, c.text); });
        EXPECT_EQ(e.code(), SQLITE_TOOBIG);
        EXPECT_TRUE(e.message().contains("5")) << e.message().toStdString();
        // The refusal comes from setValue, before anything is saved. The buffer keeps the old text
        // and the edit stays open, since update without an edit would throw.
        EXPECT_EQ(rs.value(c.field).toString(), before);
        rs.update();   // the rest of the edit is saved; the field keeps its value
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT %1 FROM notas").arg(c.field)).toString(), before);
    }
    // A new record is held to the same size.
    rs.addNew();
    if (c.taken) {
        EXPECT_NO_THROW(rs.setValue(c.field, c.text));
    } else {
        EXPECT_EQ(errorOf([&] { rs.setValue(c.field, c.text); }).code(), SQLITE_TOOBIG);
    }
    rs.cancelUpdate();
}

INSTANTIATE_TEST_SUITE_P(Fields, TextSizeTest, ::testing::ValuesIn(kTextSizes), ParamName{});

} // namespace
