// The layout of a newly shipped base1.mdb, read back from the file itself.
#include "database/makedb.h"
#include "database/shipped_tables.h"
#include "platform/db/database.h"
#include "program/password.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

using db::FieldType;

// A fresh database with two accounts is built for each test and compared with the layout written
// out by hand in kExpected and kIndexes. typeCode turns the fields read back into the notation of
// kExpected, so a whole table compares as one string. Other tests check behaviour: defaults,
// unique keys, lookup without regard to case, stored passwords and the key needed to open the
// file. The fixture holds the open connection; tests may add rows freely, as the file is theirs
// alone, and those that look at opening or at the folder close it first.
const QString kOldKey = QStringLiteral("old,key;\"\\@=# ");
const QString kCurrentKey = QStringLiteral("Current.Key#1");

// The expected layout, table by table: "column:type" in column order, where
// type is B Byte, I Integer, L Long, D Double, DT Date, Tn Text of n characters.
struct ExpectedTable
{
    const char *table;
    // One space between entries, because the test joins the actual columns with one space and
    // compares the whole text.
    const char *columns;
};

// Also the complete list of table names: a table added to or dropped from the shipped file fails
// the tests until this list follows. Order counts within a table, not between tables.
const ExpectedTable kExpected[] = {
    {"maecur",
     "codcur:I descri:T35 desext1:T255 desext2:T255 desext3:T90 estado:T1 basper:T1 cancla:I "
     "vezsem:B horcla:B hortot:I cancuo:B impcuo:D certif:T1 impcur:D impder:D observ:T60 "
     "tipo:T1"},
    {"bascur",
     "nrocur:L codcur:I codpro:I codfil:I observ:T180 estado:T1 cancuo:B impcuo:D fecres:DT "
     "fecini:DT canini:B fecfin:DT canfin:B horario:T60 clatot:I valcur:D"},
    {"clases", "nrocur:L feccla:DT diasem:T1 aula:B cancla:B hordes:T4 horhas:T4"},
    {"maepro",
     "codigo:I nombre:T40 domici:T40 locali:T25 codpos:T8 codpro:T1 telefo:T25 celular:T25 "
     "email:T40 obser1:T60 obser2:T60 obser3:T60 estado:T1 fecnac:DT fecalt:DT titulo:T60 "
     "califi:T1"},
    {"maeact",
     "codact:I descri:T35 desext1:T255 desext2:T255 desext3:T90 estado:T1 certif:T1 "
     "horario:T60 impact:D observ:T60 fecha:DT codfil:I"},
    {"procur", "codpro:I codcur:I observ:T60"},
    {"maealu",
     "codalu:L apellido:T20 nombres:T30 codposp:T8 callep:T20 nrop:T10 pisop:T5 dptop:T5 "
     "barriop:T15 provinciap:T1 localidad:T20 telefono:T20 entre1:T20 entre2:T20 horari:T30 "
     "filori:I filact:I estpri:T1 estsec:T1 estter:T1 estuni:T1 tipodocumento:B "
     "nrodocumento:L nacionalidad:T20 fechanacimiento:DT fechaalta:DT fechamodificacion:DT "
     "sexo:T1 estciv:T1 estado:T1 codest1:T2 codest2:T2 codest3:T2 codest4:T2 codest5:T2 "
     "codest6:T2 obs1:T60 obs2:T60 obs3:T60 alergi:T1 epilep:T1 diabet:T1 asmati:T1 hipert:T1 "
     "embara:T1 tratam:T1 causa:T50 cobmed:T1 nomcob:T30 nrocob:T15 telcob:T20 clave1:L "
     "clave2:L clave3:T10 clave4:T20 email:T30"},
    {"basasi", "nrocur:L codalu:L feccla:DT cuopag:B imppag:D asiste:I ini:T6 fin:T6"},
    {"tanumero", "codcom:T1 period:B numero:L"},
    {"tatitulomaefil", "tatitulo:T128 maefil1:T255 maefil2:T213"},
    {"usuarios", "usuario:T10 contrasena:I nivel:I estado:T1"},
    {"intcur",
     "codfil:I tipdni:B nrodni:L codcur1:I codcur2:I codcur3:I codcur4:I codcur5:I codcur6:I "
     "fecfor:DT memo:T120 defasi:T1 estado:T1 nomint:T30 domint:T40 telint:T30 emaint:T30 "
     "lma:T1 lme:T1 lt:T1 ln:T1 mama:T1 mame:T1 mat:T1 man:T1 mima:T1 mime:T1 mit:T1 min:T1 "
     "jma:T1 jme:T1 jt:T1 jn:T1 vma:T1 vme:T1 vt:T1 vn:T1 sma:T1 sme:T1 st:T1 sn:T1"},
};

// Key columns ("PrimaryKey", in order) and the other named indexes.
struct ExpectedIndex
{
    const char *table;
    const char *index;
    const char *columns;
    bool unique;
};

// Columns stand in index order, so "codpro codcur" and "codcur codpro" are different keys. The
// number of rows is checked too: it has to equal the number of indexes in the whole file, so a new
// index needs a row here.
const ExpectedIndex kIndexes[] = {
    {"maecur", "PrimaryKey", "codcur", true},
    {"maecur", "descri", "descri", false},
    {"bascur", "PrimaryKey", "nrocur", true},
    {"clases", "PrimaryKey", "nrocur feccla", true},
    {"maepro", "PrimaryKey", "codigo", true},
    {"maepro", "nombre", "nombre", false},
    {"maeact", "PrimaryKey", "codact", true},
    {"procur", "PrimaryKey", "codpro codcur", true},
    {"maealu", "PrimaryKey", "codalu", true},
    {"basasi", "PrimaryKey", "nrocur codalu feccla", true},
    {"tanumero", "PrimaryKey", "codcom period", true},
    {"usuarios", "usu", "usuario", false},
    {"intcur", "PrimaryKey", "codfil tipdni nrodni", true},
};

// Size counts for text alone, so a Text field of 35 gives "T35". Memo has a code although no
// expected column uses it, so such a column shows up as a readable mismatch; an unknown type gives
// an empty code, which matches no entry.
QString typeCode(const db::Field &f)
{
    switch (f.type) {
    case FieldType::Byte: return QStringLiteral("B");
    case FieldType::Integer: return QStringLiteral("I");
    case FieldType::Long: return QStringLiteral("L");
    case FieldType::Double: return QStringLiteral("D");
    case FieldType::Date: return QStringLiteral("DT");
    case FieldType::Text: return QStringLiteral("T%1").arg(f.size);
    case FieldType::Memo: return QStringLiteral("M");
    }
    return QString();
}

// The types whose columns must carry the default 0; dates and texts must have no default.
bool isNumeric(FieldType type)
{
    return type == FieldType::Byte || type == FieldType::Integer || type == FieldType::Long
        || type == FieldType::Double;
}

// A key value of the column's type for a row added with only its key.
QVariant keyValue(const db::Field &f)
{
    // The values fit the narrowest key columns: 7 fits a Byte and "A" a text of one character such
    // as codcom. The date is text with a time part, in line with the DATETIME TEXT declaration.
    switch (f.type) {
    case FieldType::Date: return QStringLiteral("2024-03-04 00:00:00");
    case FieldType::Text: return QStringLiteral("A");
    default: return 7;
    }
}

class ShippedFile : public ::testing::Test
{
protected:
    // The names come in lower or mixed case, one with outer spaces, so that tests can see them
    // normalised. Password 7 has fewer than three digits, which shows the padding when it is
    // decoded.
    void SetUp() override
    {
        path = dir.file(QStringLiteral("base1.mdb"));
        datamodel::makeShippedDatabase(path, kOldKey,
                                       {{QStringLiteral("admin"), 123, 1},
                                        {QStringLiteral(" Ana "), 7, 3}});
        database = db::Database::open(path, kOldKey);
    }

    // Members are destroyed in reverse order, so the connection closes before the folder object
    // goes.
    TestDir dir;
    QString path;
    std::unique_ptr<db::Database> database;
};

TEST_F(ShippedFile, HoldsExactlyTheShippedTablesAllEmptyButTheUsers)
{
    QStringList expected;
    for (const ExpectedTable &t : kExpected)
        expected.append(QString::fromLatin1(t.table));
    QStringList actual = database->tables();
    // Both lists are sorted because the order in which tables are reported is not part of the
    // layout.
    expected.sort();
    actual.sort();
    EXPECT_EQ(actual, expected);
    for (const ExpectedTable &t : kExpected) {
        const QString table = QString::fromLatin1(t.table);
        const int rows = database->scalar(QStringLiteral("select count(*) from ") + table).toInt();
        // The two rows are the accounts given in SetUp.
        EXPECT_EQ(rows, table == QLatin1String("usuarios") ? 2 : 0) << t.table;
    }
}

TEST_F(ShippedFile, EveryTableHasItsColumnsInOrderWithTypesSizesAndDefaults)
{
    for (const ExpectedTable &t : kExpected) {
        SCOPED_TRACE(t.table);
        QStringList actual;
        for (const db::Field &f : database->fields(QString::fromLatin1(t.table))) {
            // Builds entries such as "nrocur:L", so the one comparison after the loop covers
            // names, order, types and text sizes together.
            actual.append(f.name + QLatin1Char(':') + typeCode(f));
            if (isNumeric(f.type)) {
                // An invalid default means none was declared, and toInt() would turn that into 0
                // as well, so validity is checked first.
                EXPECT_TRUE(f.defaultValue.isValid()) << qPrintable(f.name);
                EXPECT_EQ(f.defaultValue.toInt(), 0) << qPrintable(f.name);
            } else {
                EXPECT_FALSE(f.defaultValue.isValid()) << qPrintable(f.name);
            }
        }
        EXPECT_EQ(actual.join(QLatin1Char(' ')), QString::fromLatin1(t.columns));
    }
    // A separate check on the two longest tables that does not depend on the text in kExpected.
    EXPECT_EQ(database->fields(QStringLiteral("intcur")).size(), 41);
    EXPECT_EQ(database->fields(QStringLiteral("maealu")).size(), 56);
}

TEST_F(ShippedFile, DeclaredTypesAreTheProgramsOwn)
{
    // Read straight from the file's schema, as another program would.
    const QString sql = database->scalar(
        QStringLiteral("select sql from sqlite_master where type = 'table' and name = 'bascur'"))
                            .toString();
    // The column name may stand with or without quotes; the type has to read LONG INTEGER either
    // way.
    EXPECT_TRUE(sql.contains(QStringLiteral("\"nrocur\" LONG INTEGER"), Qt::CaseInsensitive)
                || sql.contains(QStringLiteral("nrocur LONG INTEGER"), Qt::CaseInsensitive))
        << qPrintable(sql);
    // NOCASE on the column makes comparisons ignore the case of ASCII letters, which name lookups
    // and text keys rely on.
    EXPECT_TRUE(sql.contains(QStringLiteral("TEXT(180) COLLATE NOCASE"))) << qPrintable(sql);
    // The word TEXT matters: SQLite derives a column's affinity from its declared type, and
    // DATETIME by itself would get numeric affinity instead of text.
    EXPECT_TRUE(sql.contains(QStringLiteral("DATETIME TEXT"))) << qPrintable(sql);
    // Tables have to keep their rowid, since queries order by it to get rows as they were added.
    // The key is therefore a separate unique index named PrimaryKey, not a clause of the table.
    EXPECT_FALSE(sql.contains(QStringLiteral("WITHOUT ROWID"), Qt::CaseInsensitive));
    EXPECT_FALSE(sql.contains(QStringLiteral("PRIMARY KEY"), Qt::CaseInsensitive));
}

TEST_F(ShippedFile, ARowAddedWithOnlyItsKeyReadsZeroInEveryNumericColumn)
{
    for (const ExpectedTable &t : kExpected) {
        const QString table = QString::fromLatin1(t.table);
        if (table == QLatin1String("usuarios"))
            continue;   // has rows; checked below with a name only
        SCOPED_TRACE(t.table);
        const db::TableDef def = database->tableDef(table);
        QStringList keyColumns;
        // The key columns come from the file itself, in index order; a table without a PrimaryKey
        // leaves the list empty.
        for (const db::Index &index : def.indexes)
            if (index.name == QLatin1String("PrimaryKey"))
                keyColumns = index.fields;
        if (keyColumns.isEmpty())
            keyColumns.append(def.fields.first().name);   // tatitulomaefil: a first column
        QStringList marks;
        QVariantList values;
        // Names, marks and values grow in the same order because the values are bound by position.
        // For clases this gives "insert into clases (nrocur, feccla) values (?, ?)" with 7 and the
        // date.
        for (const QString &column : keyColumns) {
            for (const db::Field &f : def.fields)
                if (f.name == column)
                    values.append(keyValue(f));
            marks.append(QStringLiteral("?"));
        }
        database->execute(QStringLiteral("insert into %1 (%2) values (%3)")
                              .arg(table, keyColumns.join(QStringLiteral(", ")),
                                   marks.join(QStringLiteral(", "))),
                          values);
        // select * returns the columns in declared order, so value i belongs to def.fields[i]. The
        // table was empty before, hence exactly one row.
        const db::Snapshot row = database->snapshot(QStringLiteral("select * from ") + table);
        ASSERT_EQ(row.recordCount(), 1);
        for (int i = 0; i < def.fields.size(); ++i) {
            const db::Field &f = def.fields[i];
            // Key columns were given a value above, so their defaults cannot be seen in this row.
            if (keyColumns.contains(f.name))
                continue;
            if (isNumeric(f.type)) {
                // Null has to be ruled out separately, since a Null value also converts to 0.0 and
                // would pass the next check.
                EXPECT_FALSE(row.value(i).isNull()) << qPrintable(f.name);
                EXPECT_EQ(row.value(i).toDouble(), 0.0) << qPrintable(f.name);
            } else {
                // Date and text columns have no default, so a column left out reads Null, not an
                // empty string.
                EXPECT_TRUE(row.value(i).isNull()) << qPrintable(f.name);
            }
        }
    }
    // The version marker row as the start-up adds it: nivel reads 0, estado Null.
    database->execute(QStringLiteral("insert into usuarios (usuario, contrasena) values (?, ?)"),
                      {QStringLiteral("ZUL001"), 1001});
    const db::Snapshot marker = database->snapshot(
        QStringLiteral("select nivel, estado from usuarios where usuario = 'ZUL001'"));
    ASSERT_EQ(marker.recordCount(), 1);
    EXPECT_EQ(marker.value(0).toInt(), 0);
    EXPECT_FALSE(marker.value(0).isNull());
    EXPECT_TRUE(marker.value(1).isNull());
}

TEST_F(ShippedFile, TextColumnsTakeTheEmptyString)
{
    // An SQL comparison with '' does not match Null, so a count of 1 shows that the empty string
    // was stored as such.
    database->execute(QStringLiteral("insert into maecur (codcur, descri, observ) values (1, '', '')"));
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from maecur where descri = ''")).toInt(),
              1);
}

TEST_F(ShippedFile, PrimaryKeyAndNamedIndexesExistOnTheirColumns)
{
    for (const ExpectedIndex &e : kIndexes) {
        SCOPED_TRACE(std::string(e.table) + "." + e.index);
        const QString table = QString::fromLatin1(e.table);
        EXPECT_FALSE(database->findIndex(table, QString::fromLatin1(e.index)).isEmpty());
        bool found = false;
        // Looks the index up by its name within the table, then compares its columns in order and
        // its uniqueness. The flag found catches a missing index, for which the loop would
        // otherwise check nothing.
        for (const db::Index &index : database->indexes(table)) {
            if (index.name != QLatin1String(e.index))
                continue;
            found = true;
            EXPECT_EQ(index.fields.join(QLatin1Char(' ')), QString::fromLatin1(e.columns));
            EXPECT_EQ(index.unique, e.unique);
        }
        EXPECT_TRUE(found);
    }
    // Only these: tatitulomaefil has none, usuarios no PrimaryKey.
    int count = 0;
    // Counts over the whole file, which catches an extra index that the loop above would not
    // notice.
    for (const ExpectedTable &t : kExpected)
        count += database->indexes(QString::fromLatin1(t.table)).size();
    EXPECT_EQ(count, int(std::size(kIndexes)));
}

TEST_F(ShippedFile, ThePrimaryKeyRefusesASecondRowWithTheSameKey)
{
    // 'A' and 'a' with period 99 are the same key because the text column ignores case, so the
    // second insert has to fail.
    database->execute(QStringLiteral("insert into tanumero (codcom, period, numero) values ('A', 99, 5)"));
    EXPECT_THROW(database->execute(QStringLiteral(
                     "insert into tanumero (codcom, period, numero) values ('a', 99, 6)")),
                 db::Error);
    // The same codcom with another period is accepted: the key is the pair, not the first column.
    database->execute(QStringLiteral("insert into tanumero (codcom, period) values ('A', 1)"));
    // A key column is required; left out, it takes its default 0.
    EXPECT_THROW(database->execute(QStringLiteral(
                     "insert into maealu (codalu, apellido) values (NULL, 'X')")),
                 db::Error);
}

TEST_F(ShippedFile, TheUsersIndexFindsANameWithoutRegardToCase)
{
    // The index has to be chosen before seek, which looks the value up in it.
    db::TableRecordset users = database->table(QStringLiteral("usuarios"));
    users.setIndex(QStringLiteral("usu"));
    ASSERT_TRUE(users.seek(QVariant(QStringLiteral("ana"))));
    EXPECT_EQ(users.value(QStringLiteral("usuario")).toString(), QStringLiteral("ANA"));
    EXPECT_EQ(users.value(QStringLiteral("nivel")).toInt(), 3);
    // "anabel" starts with the stored "ANA", so this shows that a seek needs the whole name and
    // does not settle for a near one.
    EXPECT_FALSE(users.seek(QVariant(QStringLiteral("anabel"))));

    // SQL over the name uses the index too.
    db::Snapshot plan = database->snapshot(
        QStringLiteral("explain query plan select * from usuarios where usuario = ?"),
        {QStringLiteral("ana")});
    QString detail;
    // The last column of SQLite's query plan holds the readable description, which names the index
    // used.
    for (; !plan.eof(); plan.moveNext())
        detail += plan.value(plan.fieldCount() - 1).toString();
    // Index names are unique across a whole SQLite file, while names such as PrimaryKey recur from
    // table to table here, so the stored name carries the table in front: usuarios__usu.
    EXPECT_TRUE(detail.contains(QStringLiteral("usuarios__usu"))) << qPrintable(detail);
}

TEST_F(ShippedFile, AccountsAreStoredTrimmedInUpperCaseWithEncodedPasswords)
{
    // Order by rowid gives the accounts as they were passed in SetUp, so row 0 is "admin", stored
    // as ADMIN.
    const db::Snapshot users = database->snapshot(
        QStringLiteral("select usuario, contrasena, nivel, estado from usuarios order by rowid"));
    ASSERT_EQ(users.recordCount(), 2);
    EXPECT_EQ(users.value(0).toString(), QStringLiteral("ADMIN"));
    // Checked both ways: the stored number equals the encoding of "123", and decoding it gives
    // "123" back.
    EXPECT_EQ(users.value(1).toInt(), codificaClave(QStringLiteral("123")).toInt());
    EXPECT_EQ(decodificaClave(users.value(1).toInt()), QStringLiteral("123"));
    EXPECT_EQ(users.value(2).toInt(), 1);
    EXPECT_EQ(users.value(3).toString(), QStringLiteral("A"));
}

TEST_F(ShippedFile, SecondAccountRoundTripsThroughTheEncoding)
{
    const int stored = database->scalar(
        QStringLiteral("select contrasena from usuarios where usuario = 'ANA'")).toInt();
    // The account was given the number 7; decoding pads it to three digits.
    EXPECT_EQ(decodificaClave(stored), QStringLiteral("007"));
}

TEST_F(ShippedFile, TatitulomaefilHasExactlyItsThreeColumnsAndTheFirstRowIsTheOldest)
{
    const db::TableDef def = database->tableDef(QStringLiteral("tatitulomaefil"));
    ASSERT_EQ(def.fields.size(), 3);
    EXPECT_TRUE(def.indexes.isEmpty());
    // T1 goes in first although it sorts after T0, so the query below returns T1 by age, where an
    // order by name would give T0.
    database->execute(QStringLiteral("insert into tatitulomaefil (tatitulo) values ('T1')"));
    database->execute(QStringLiteral("insert into tatitulomaefil (tatitulo) values ('T0')"));
    EXPECT_EQ(database->scalar(QStringLiteral(
                  "select tatitulo from tatitulomaefil order by rowid limit 1")).toString(),
              QStringLiteral("T1"));
}

TEST_F(ShippedFile, OpensOnlyWithTheOlderPassword)
{
    // Closes the fixture's connection, so the file is opened afresh with each key.
    database.reset();
    EXPECT_THROW(db::Database::open(path, kCurrentKey), db::Error);
    EXPECT_THROW(db::Database::open(path, QString()), db::Error);
    // Trimming takes off just the final space of the key, so even that one character has to count.
    EXPECT_THROW(db::Database::open(path, kOldKey.trimmed()), db::Error);
    auto again = db::Database::open(path, kOldKey);
    EXPECT_EQ(again->scalar(QStringLiteral("select count(*) from usuarios")).toInt(), 2);
    // Keyed: the raw file is no plain SQLite file.
    QFile raw(path);
    // A plain SQLite file starts with a fixed 16-byte header, the text below and a closing zero.
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.read(16).startsWith("SQLite format 3"));
}

TEST_F(ShippedFile, LeavesNoOtherFileInTheFolder)
{
    // Closing first keeps files that exist merely while the database is open out of the listing.
    database.reset();
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.removeAll(QStringLiteral("base1.lck"));   // the lock of the open in SetUp
    files.removeAll(QStringLiteral("base1.esc"));   // the writers' turn of the build's write
    // After the two known companions are removed, the database alone may remain; a leftover
    // journal or temporary file fails here.
    EXPECT_EQ(files, QStringList{QStringLiteral("base1.mdb")});
}

} // namespace
