// The grid over a long list read by key: the keys in one pass, the rows when
// they are shown, the same rows and values as a full read.
#include "gridtest.h"

#include "support/param_name.h"
#include "support/wait_limits.h"

#include <QScrollBar>

#include <functional>
#include <ostream>
#include <vector>

namespace {

// 700 students, more than two blocks of rows, with equal surnames and names
// (ties), accents, Ñ and letter case, inserted out of code order.
void fillStudents(db::Database &database)
{
    database.execute(QStringLiteral("CREATE TABLE alumnos (codalu LONG INTEGER, apellido TEXT(20) COLLATE NOCASE,"
                                    " nombres TEXT(30) COLLATE NOCASE, callep TEXT(20) COLLATE NOCASE,"
                                    " nrop TEXT(10) COLLATE NOCASE, fechanacimiento DATETIME TEXT)"));
    database.execute(QStringLiteral("CREATE UNIQUE INDEX alumnos__PrimaryKey ON alumnos (codalu)"));
    const QStringList surnames{QStringLiteral("NUÑEZ"), QStringLiteral("nuñez"), QStringLiteral("NUNEZ"),
                               QStringLiteral("ÁLVAREZ"), QStringLiteral("alvarez"), QStringLiteral("O'GARA"),
                               QStringLiteral("PEREZ")};
    const QStringList names{QStringLiteral("ANA"), QStringLiteral("ana maria"), QStringLiteral("LUIS")};
    database.begin();
    for (int i = 0; i < 700; ++i) {
        const int code = (i * 373) % 700 + 1;   // every code once, out of order
        database.execute(QStringLiteral("INSERT INTO alumnos VALUES (?, ?, ?, ?, ?, ?)"),
                         {code, surnames[code % surnames.size()], names[(code / 7) % names.size()],
                          code % 5 ? QVariant(QStringLiteral("CALLE %1").arg(code % 13)) : QVariant(),
                          QString::number(code), QDate(1980 + code % 30, 1 + code % 12, 1 + code % 28)});
    }
    database.commit();
}

class GridKeyedTest : public GridTest
{
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        fillStudents(*db);
    }

    // Every value of every row, in the grid's order.
    QList<QVariantList> rows() const
    {
        QList<QVariantList> out;
        for (int r = 0; r < g->recordCount(); ++r) {
            QVariantList row;
            for (int c = 0; c < g->fieldCount(); ++c)
                row << g->value(r, c);
            out << row;
        }
        return out;
    }
};

struct Query
{
    const char *name;
    const char *sql;
    QVariantList params;
};

void PrintTo(const Query &q, std::ostream *os)
{
    *os << q.name;
}

const Query kQueries[] = {
    {"by surname and names",
     "select codalu, apellido, nombres, callep || ' ' || nrop as domicilio, fechanacimiento from alumnos"
     " order by apellido, nombres",
     {}},
    {"by names and surname",
     "select codalu, apellido, nombres, callep || ' ' || nrop as domicilio, fechanacimiento from alumnos"
     " order by nombres, apellido",
     {}},
    {"by code descending", "select codalu, apellido, fechanacimiento from alumnos order by codalu desc", {}},
    {"with bound values",
     "select codalu, apellido, nombres from alumnos where apellido like ? and codalu > ? order by 2 asc",
     {QStringLiteral("%ñ%"), 100}},
};

class GridKeyedQueries : public GridKeyedTest, public ::testing::WithParamInterface<Query>
{
};

TEST_P(GridKeyedQueries, ShowTheRowsAndValuesOfAFullRead)
{
    const QString sql = QString::fromUtf8(GetParam().sql);
    g->setSql(sql, GetParam().params);
    const QList<QVariantList> full = rows();
    const int fields = g->fieldCount();
    ASSERT_GT(full.size(), 0);

    QSignalSpy moved(g, &ui::DataGrid::rowColChanged);
    g->setKeyedSql(sql, QStringLiteral("CODALU"), GetParam().params);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_EQ(g->keyField(), QStringLiteral("CODALU"));
    EXPECT_EQ(g->fieldCount(), fields);
    EXPECT_EQ(g->recordCount(), full.size());
    const QList<QVariantList> keyed = rows();
    ASSERT_EQ(keyed.size(), full.size());
    for (int r = 0; r < full.size(); ++r)
        for (int c = 0; c < fields; ++c) {
            ASSERT_EQ(keyed[r][c].typeId(), full[r][c].typeId()) << "row " << r << " column " << c;
            ASSERT_EQ(keyed[r][c], full[r][c]) << "row " << r << " column " << c;
        }
    // Rows read backwards, across blocks, read the same.
    for (int r = g->recordCount() - 1; r >= 0; r -= 97)
        EXPECT_EQ(g->text(r, 1), full[r][1].toString());

    // Read as shown: the same rows and values, however far the keys were read.
    g->setKeyedSqlAsShown(sql, QStringLiteral("CODALU"), GetParam().params, sql, GetParam().params);
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_EQ(g->fieldCount(), fields);
    EXPECT_EQ(rows(), full);
}

INSTANTIATE_TEST_SUITE_P(Keyed, GridKeyedQueries, ::testing::ValuesIn(kQueries), ParamName{});

TEST_F(GridKeyedTest, FindsRowsByKeyAndRefreshesByKey)
{
    const QString sql = QStringLiteral("select codalu, apellido from alumnos order by apellido, nombres");
    g->setKeyedSql(sql, QStringLiteral("codalu"));
    const int row = g->findRow(QStringLiteral("codalu"), 512);
    ASSERT_GE(row, 0);
    EXPECT_EQ(g->value(row, 0), QVariant(512));
    EXPECT_TRUE(g->positionOn(QStringLiteral("codalu"), 512));
    EXPECT_EQ(g->currentRow(), row);
    EXPECT_EQ(g->findRow(QStringLiteral("codalu"), 9999), -1);
    EXPECT_EQ(g->findRow(QStringLiteral("apellido"), QStringLiteral("o'gara")),
              g->findRow(QStringLiteral("apellido"), QStringLiteral("O'GARA")));

    // A search over another column finds what a search of the full read
    // finds, from the row given on.
    auto empiezaConP = [](const QVariant &v) { return v.toString().startsWith(QLatin1Char('P')); };
    auto exacto = [](const QVariant &v) { return v.toString() == QStringLiteral("nuñez"); };
    const int keyedP = g->findRow(QStringLiteral("apellido"), empiezaConP);
    const int keyedExact = g->findRow(QStringLiteral("APELLIDO"), exacto, 400);
    const int keyedNone = g->findRow(QStringLiteral("apellido"), [](const QVariant &) { return false; });
    g->setSql(sql);
    EXPECT_EQ(keyedP, g->findRow(QStringLiteral("apellido"), empiezaConP));
    EXPECT_EQ(keyedExact, g->findRow(QStringLiteral("APELLIDO"), exacto, 400));
    EXPECT_GE(keyedExact, 400);
    EXPECT_EQ(keyedNone, -1);
    g->setKeyedSql(sql, QStringLiteral("codalu"));

    db->execute(QStringLiteral("INSERT INTO alumnos (codalu, apellido) VALUES (701, 'AAA')"));
    g->refresh();
    EXPECT_EQ(g->keyField(), QStringLiteral("codalu"));
    EXPECT_EQ(g->recordCount(), 701);
    EXPECT_EQ(g->value(0, 1), QVariant(QStringLiteral("AAA")));

    g->setSql(sql);
    EXPECT_EQ(g->keyField(), QString());
    EXPECT_EQ(g->recordCount(), 701);
}

TEST_F(GridKeyedTest, RowsAreReadWhenShownAndNoStatementStaysOpen)
{
    g->setKeyedSql(QStringLiteral("select codalu, apellido, nombres from alumnos order by codalu"),
                   QStringLiteral("codalu"));
    EXPECT_EQ(g->value(0, 1), QVariant(QStringLiteral("nuñez")));   // code 1
    // Another workstation changes a row not read yet and deletes another.
    auto other = db::Database::open(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"));
    other->execute(QStringLiteral("UPDATE alumnos SET apellido = 'CAMBIADO' WHERE codalu = 600"));
    other->execute(QStringLiteral("DELETE FROM alumnos WHERE codalu = 650"));
    other.reset();
    // The row shows what is stored when it is read; a deleted one only its key.
    EXPECT_EQ(g->value(599, 1), QVariant(QStringLiteral("CAMBIADO")));
    EXPECT_EQ(g->value(649, 0), QVariant(650));
    EXPECT_TRUE(g->value(649, 1).isNull());
    EXPECT_EQ(g->text(649, 1), QStringLiteral("(eliminado)"));   // as the grid shows it
    EXPECT_EQ(g->recordCount(), 700);

    // Same connection: DROP TABLE would be refused while a statement is active.
    db->dropTable(QStringLiteral("alumnos"));
    EXPECT_EQ(g->value(599, 1), QVariant(QStringLiteral("CAMBIADO")));   // read already
    EXPECT_EQ(g->value(300, 0), QVariant(301));                          // not read: the key alone
    EXPECT_TRUE(g->value(300, 1).isNull());
}

// A list read as shown reads the rows that fill the grid and counts the
// rest, and reads further keys as the user scrolls on: the scroll bar spans
// the whole list from the start, and Ctrl+End goes to its last row.
TEST_F(GridKeyedTest, AListReadAsShownReadsFurtherAsTheUserScrolls)
{
    const QString sql = QStringLiteral("select codalu, apellido from alumnos order by codalu");
    g->setKeyedSqlAsShown(sql, QStringLiteral("codalu"), {}, sql);
    EXPECT_TRUE(g->hasRows());
    EXPECT_EQ(g->verticalScrollBar()->maximum() + g->visibleRowCount(), 700);
    g->setFocus();
    key(Qt::Key_PageDown);
    EXPECT_EQ(g->currentRow(), g->visibleRowCount());
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(g->currentRow(), 699);
    EXPECT_EQ(g->value(699, 0), QVariant(700));
    EXPECT_EQ(g->verticalScrollBar()->maximum() + g->visibleRowCount(), 700);
    EXPECT_EQ(g->recordCount(), 700);

    // A query without rows has none to show, and says so without reading more.
    g->setKeyedSqlAsShown(QStringLiteral("select codalu, apellido from alumnos where codalu < 0"),
                          QStringLiteral("codalu"), {}, sql);
    EXPECT_FALSE(g->hasRows());
    EXPECT_EQ(g->currentRow(), -1);
    EXPECT_EQ(g->recordCount(), 0);
}

// Rows on screen that another workstation keeps from being read past the
// wait: the grid tells it once, paints on without asking again, and reads
// them when the rows shown change once the file is free.
TEST_F(GridKeyedTest, RowsTheFileHoldsUpAreToldOnceAndReadWhenShownAgain)
{
    std::vector<ui::DataGrid::Error> told;
    g->setErrorHandler([&told](const ui::DataGrid::Error &e) { told.push_back(e); });
    const QString sql = QStringLiteral("select codalu, apellido from alumnos order by codalu");
    g->setKeyedSql(sql, QStringLiteral("codalu"));
    ASSERT_EQ(g->recordCount(), 700);
    {
        WaitLimitsFor limits({100, 100});
        auto other = db::Database::open(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"));
        other->execute(QStringLiteral("BEGIN EXCLUSIVE"));
        g->setFirstVisibleRow(400);   // rows of a block not read yet
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].operation, ui::DataGrid::Error::Operation::Read);
        EXPECT_EQ(told[0].message, db::busyMessage());
        for (int i = 0; i < 3; ++i) {
            g->viewport()->repaint();
            settle();
        }
        EXPECT_EQ(told.size(), 1u);
        other->execute(QStringLiteral("ROLLBACK"));
    }
    g->setFirstVisibleRow(401);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(g->text(401, 1), g->value(401, 1).toString());
    EXPECT_FALSE(g->value(401, 1).isNull());
}

TEST_F(GridKeyedTest, KeysReadByTheCallerSetTheRowsAndTheirOrder)
{
    const QString sql = QStringLiteral("select apellido, nombres, fechanacimiento, codalu as fila from alumnos"
                                       " order by codalu desc");
    g->setSql(QStringLiteral("select apellido, nombres, fechanacimiento from alumnos order by codalu desc"));
    const QList<QVariantList> full = rows();

    // Those rows in that order, the query run for none of them.
    const std::vector<QVariant> keys{QVariant(5), QVariant(700), QVariant(1)};
    g->setHiddenKeyedSql(sql, QStringLiteral("fila"), {}, &keys);
    ASSERT_EQ(g->recordCount(), 3);
    EXPECT_EQ(g->fieldCount(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(g->value(r, c), full[700 - keys[std::size_t(r)].toInt()][c]) << r << " " << c;
    // A refresh reads the keys from the query.
    g->refresh();
    EXPECT_EQ(g->recordCount(), 700);
    EXPECT_EQ(rows(), full);
}

// Keys the caller read for a list the engine cannot read by key quickly,
// with the list its rows are read from by key: a row read later shows what
// is stored, whether or not it still meets the list's condition; a refresh
// reads the keys from the list again and the rows from the same place.
TEST_F(GridKeyedTest, KeysReadByTheCallerWithTheListTheirRowsAreReadFrom)
{
    const QString sql = QStringLiteral("select codalu, apellido from alumnos where apellido <> 'CAMBIADO'"
                                       " order by codalu");
    const QString rowsSql = QStringLiteral("select codalu, apellido from alumnos");
    std::vector<QVariant> keys;
    for (db::Snapshot r = db->snapshot(QStringLiteral("select codalu from (") + sql + QStringLiteral(")"));
         !r.eof(); r.moveNext())
        keys.push_back(r.value(0));
    ASSERT_EQ(keys.size(), 700u);
    g->setKeyedSql(sql, QStringLiteral("codalu"), {}, &keys, rowsSql);
    EXPECT_EQ(g->rowsSql(), rowsSql);
    EXPECT_EQ(g->recordCount(), 700);
    // Rows not read yet (past the first blocks) that another workstation
    // changes out of the list.
    auto other = db::Database::open(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"));
    auto cambia = [&other](const QVariant &codalu) {
        other->execute(QStringLiteral("UPDATE alumnos SET apellido = 'CAMBIADO' WHERE codalu = ?"), {codalu});
    };
    cambia(keys[600]);
    cambia(keys[601]);
    EXPECT_EQ(g->value(600, 0), keys[600]);
    EXPECT_EQ(g->value(600, 1), QVariant(QStringLiteral("CAMBIADO")));
    EXPECT_EQ(g->value(602, 1), QVariant(QStringLiteral("nuñez")));   // code 603, as stored

    g->refresh();
    EXPECT_EQ(g->rowsSql(), rowsSql);
    ASSERT_EQ(g->recordCount(), 698);
    cambia(g->value(650, 0));
    EXPECT_EQ(g->value(650, 1), QVariant(QStringLiteral("CAMBIADO")));
    other.reset();

    // Another list forgets where the rows of the last one were read from.
    g->setSql(sql);
    EXPECT_EQ(g->rowsSql(), QString());
}

// Keys of every kind the layer reads, in lists longer than the grid keeps
// its keys together (whole numbers first, then texts: the grid changes how
// it keeps them past that length): each row and value (and its type) as a
// full read gives them.
TEST_F(GridKeyedTest, KeysOfEveryKindShowTheRowsOfAFullRead)
{
    struct KeyCase
    {
        const char *what;
        const char *declared;                  // the key column's declared type
        std::function<QVariant(int)> key;      // the key of row i, unique
    };
    const QList<KeyCase> cases{
        {"whole numbers beyond 32 bits", "LONG INTEGER",
         [](int i) { return QVariant(qlonglong(i % 2 ? 5000000000LL + i : -3000000000LL - i)); }},
        {"small and large whole numbers", "LONG INTEGER",
         [](int i) { return i % 3 ? QVariant(i) : QVariant(qlonglong(1) << 40 | i); }},
        {"whole numbers, then texts", "", [](int i) {
             return i < 4500 ? QVariant(i) : QVariant(QStringLiteral("T%1").arg(i));
         }},
        {"numbers of a DOUBLE column", "DOUBLE", [](int i) { return QVariant(i % 2 ? i + 0.5 : double(i)); }},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.what);
        db->execute(QStringLiteral("DROP TABLE IF EXISTS claves"));
        db->execute(QStringLiteral("CREATE TABLE claves (k %1, v TEXT)").arg(QString::fromLatin1(c.declared)));
        db->begin();
        for (int i = 0; i < 5000; ++i)
            db->execute(QStringLiteral("INSERT INTO claves VALUES (?, ?)"),
                        {c.key(i), QStringLiteral("%1").arg((i * 7919) % 5000, 4, 10, QLatin1Char('0'))});
        db->commit();
        const QString sql = QStringLiteral("select k, v from claves order by k");
        g->setSql(sql);
        const QList<QVariantList> full = rows();
        ASSERT_EQ(full.size(), 5000);
        g->setKeyedSql(sql, QStringLiteral("k"));
        const QList<QVariantList> keyed = rows();
        ASSERT_EQ(keyed.size(), full.size());
        for (int r = 0; r < full.size(); ++r)
            for (int col = 0; col < 2; ++col) {
                ASSERT_EQ(keyed[r][col].typeId(), full[r][col].typeId()) << "row " << r << " column " << col;
                ASSERT_EQ(keyed[r][col], full[r][col]) << "row " << r << " column " << col;
            }
        g->clear();
    }
}

TEST_F(GridKeyedTest, AQueryWithoutTheKeyColumnIsAnErrorAndKeepsTheRows)
{
    g->setSql(QStringLiteral("select nrocur from cursos"));
    EXPECT_THROW(g->setKeyedSql(QStringLiteral("select apellido from alumnos"), QStringLiteral("codalu")),
                 db::Error);
    EXPECT_EQ(g->recordCount(), 30);
    EXPECT_EQ(g->fieldName(0), QStringLiteral("nrocur"));
    EXPECT_THROW(g->setKeyedSql(QStringLiteral("select codalu from nada"), QStringLiteral("codalu")), db::Error);
    EXPECT_EQ(g->recordCount(), 30);
}

} // namespace

namespace {

// A list whose shown columns hold no unique key, read by the table's rowid
// as a hidden last column: the same rows and values as a full read of the
// shown columns, and the key is none of the grid's fields.
TEST_F(GridKeyedTest, AHiddenKeyReadsTheRowsOfAFullReadAndIsNotAColumn)
{
    const QString columns = QStringLiteral("select apellido, nombres, callep");
    const QString rest = QStringLiteral(" from alumnos where codalu > ? order by apellido, nombres");
    auto exacto = [](const QVariant &v) { return v.toString() == QStringLiteral("nuñez"); };
    g->setSql(columns + rest, {50});
    const QList<QVariantList> full = rows();
    const int fullExact = g->findRow(QStringLiteral("apellido"), exacto, 300);
    ASSERT_EQ(full.size(), 650);

    const QString keyed = columns + QStringLiteral(", alumnos.rowid as fila") + rest;
    g->setHiddenKeyedSql(keyed, QStringLiteral("fila"), {50});
    EXPECT_EQ(g->keyField(), QStringLiteral("fila"));
    EXPECT_EQ(g->fieldCount(), 3);
    EXPECT_EQ(g->fieldName(2), QStringLiteral("callep"));
    EXPECT_EQ(g->fieldIndex(QStringLiteral("fila")), -1);
    EXPECT_FALSE(g->value(0, QStringLiteral("fila")).isValid());
    EXPECT_EQ(rows(), full);
    EXPECT_EQ(g->findRow(QStringLiteral("apellido"), exacto, 300), fullExact);

    // A refresh reads by the hidden key again.
    db->execute(QStringLiteral("INSERT INTO alumnos (codalu, apellido) VALUES (701, 'AAA')"));
    g->refresh();
    EXPECT_EQ(g->keyField(), QStringLiteral("fila"));
    EXPECT_EQ(g->fieldCount(), 3);
    EXPECT_EQ(g->recordCount(), 651);
    EXPECT_EQ(g->value(0, 0), QVariant(QStringLiteral("AAA")));
}

TEST_F(GridKeyedTest, AHiddenKeyMustBeTheLastColumn)
{
    g->setSql(QStringLiteral("select nrocur from cursos"));
    EXPECT_THROW(g->setHiddenKeyedSql(QStringLiteral("select codalu, apellido from alumnos"), QStringLiteral("codalu")),
                 db::Error);
    EXPECT_EQ(g->recordCount(), 30);
    EXPECT_EQ(g->fieldName(0), QStringLiteral("nrocur"));
}

} // namespace
