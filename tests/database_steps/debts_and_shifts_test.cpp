// The debts work table and the prospects' shift columns, as every start
// leaves them, from each state an older file may be in.
#include "database/schema_steps.h"
#include "steps_support.h"

#include "support/param_name.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>

namespace {

using namespace steps_test;

// Runs datamodel::actualizaDeudasYTurnos from several starting states and checks that the deudas
// table ends in one layout, given by this list in column order. The first test takes a freshly
// shipped file and also checks the shift columns added to intcur. The parameterised test lets a
// DebtsState build an older table, runs the step, and passes the result to the same layout check,
// expectFinalDeudas. What differs between the states is the number of rows that survive.
const QStringList kFinalDeudas = {
    "DEUDAS_NROCUR",      "DEUDAS_DESCRI",        "DEUDAS_CODALU",       "DEUDAS_PAGADOCUOTA",
    "DEUDAS_PAGADOOPAGOS", "DEUDAS_DEUDACUOTA",   "DEUDAS_TOTAL",        "DEUDAS_FECINI",
    "DEUDAS_TIPOCUR",     "DEUDAS_PAGADOCARPETA", "DEUDAS_DEUDACARPETA", "DEUDAS_CODALU2",
    "DEUDAS_PROMOCUOTAS", "DEUDAS_PROMOCARPMAT",  "DEUDAS_PROMOVARIOS"};

void expectFinalDeudas(db::Database &database)
{
    const QList<db::Field> fields = database.fields(QStringLiteral("deudas"));
    QStringList names;
    for (const db::Field &f : fields)
        names.append(f.name);
    EXPECT_EQ(names, kFinalDeudas);
    for (const db::Field &f : fields) {
        const QString &n = f.name;
        if (n == QLatin1String("DEUDAS_DESCRI"))
            EXPECT_EQ(db::declaredType(f), QStringLiteral("TEXT(100) COLLATE NOCASE"));
        else if (n == QLatin1String("DEUDAS_TIPOCUR"))
            EXPECT_EQ(db::declaredType(f), QStringLiteral("TEXT(50) COLLATE NOCASE"));
        else if (n == QLatin1String("DEUDAS_FECINI"))
            EXPECT_EQ(f.type, db::FieldType::Date);
        else
            EXPECT_EQ(f.type, db::FieldType::Double) << qPrintable(n);
        // No column has a default, so whatever an insert leaves out is null. The count of null
        // bonus columns further down depends on this.
        EXPECT_FALSE(f.defaultValue.isValid()) << qPrintable(n);
    }
    const QList<db::Index> indexes = database.indexes(QStringLiteral("deudas"));
    // A fatal assertion needs a function returning void, and it leaves just this helper: the
    // calling test goes on with its next line.
    ASSERT_EQ(indexes.size(), 1);
    EXPECT_EQ(indexes[0].name, QStringLiteral("PrimaryKey"));
    EXPECT_TRUE(indexes[0].unique);
    EXPECT_EQ(indexes[0].fields, (QStringList{"DEUDAS_NROCUR", "DEUDAS_CODALU"}));
    EXPECT_FALSE(database.tables().contains(QStringLiteral("deudas2")));
}

// Fills both key columns, the description and the total, which the earlier and rebuilt layouts
// also accept. The bonus columns stay out because those layouts may not have them yet.
void insertDebt(db::Database &database, int course, int student)
{
    database.execute(QStringLiteral("insert into deudas (DEUDAS_NROCUR, DEUDAS_DESCRI, "
                                    "DEUDAS_CODALU, DEUDAS_TOTAL) values (?, 'PEINADO', ?, 100)"),
                     {course, student});
}

TEST(DebtsAndShifts, AFreshFileGetsTheFinalDebtsTableAndShiftColumnsAtZero)
{
    TestDir dir;
    auto database = shippedDatabase(dir);

    datamodel::actualizaDeudasYTurnos(*database);

    expectFinalDeudas(*database);
    EXPECT_EQ(count(*database, QStringLiteral("select count(*) from deudas")), 0);

    // One row per course instance and student.
    insertDebt(*database, 1001, 1);
    insertDebt(*database, 1001, 2);
    // Repeats the pair (1001, 1) and must be refused, while (1001, 2) above shares the course and
    // is accepted. The count after it stays at 2.
    EXPECT_THROW(insertDebt(*database, 1001, 1), db::Error);
    EXPECT_EQ(count(*database, QStringLiteral("select count(*) from deudas")), 2);

    const QStringList intcur = columnNames(*database, QStringLiteral("intcur"));
    // Fatal, because the positions below need this size: 41 columns from before plus 48 shift
    // columns make 89.
    ASSERT_EQ(intcur.size(), 89);
    EXPECT_EQ(intcur.mid(41), datamodel::intcurShiftColumns());
    EXPECT_EQ(intcur.at(41), QStringLiteral("lma2"));
    EXPECT_EQ(intcur.at(42), QStringLiteral("lma3"));
    EXPECT_EQ(intcur.last(), QStringLiteral("sn3"));
    for (const db::Field &f : database->fields(QStringLiteral("intcur")).mid(41))
        EXPECT_EQ(db::declaredType(f), QStringLiteral("TEXT(1) COLLATE NOCASE"));

    const int prospects = count(*database, QStringLiteral("select count(*) from intcur"));
    EXPECT_EQ(prospects, 3);
    // A null does not equal '0', so a column that was added but not filled for the existing
    // prospects gives a count below 3.
    for (const QString &column : datamodel::intcurShiftColumns())
        EXPECT_EQ(count(*database,
                        QStringLiteral("select count(*) from intcur where %1 = '0'").arg(column)),
                  prospects)
            << qPrintable(column);
}

// The states a debts table may be in when a start finds it.
struct DebtsState
{
    const char *name;
    std::function<void(db::Database &)> prepare;
    // 0 where the step replaces the table, and the number of prepared rows where it keeps it.
    int rowsAfter;   // rows the final table holds
};

void PrintTo(const DebtsState &value, std::ostream *os)
{
    *os << value.name;
}

// The two rows have different courses because the earlier key is the course alone: a second row
// for 1001 would be refused during preparation.
void earlierWithRows(db::Database &database)
{
    database.createTable(datamodel::deudas(datamodel::DeudasLayout::Earlier));
    insertDebt(database, 1001, 1);
    insertDebt(database, 1002, 3);
}

const DebtsState kDebtsStates[] = {
    {"no table", [](db::Database &) {}, 0},
    // The earlier 11-column table, key on the course instance alone: its rows
    // are work data and go.
    {"earlier table with rows", earlierWithRows, 0},
    // An interrupted rebuild of an older release left deudas2 behind.
    {"earlier table and a leftover deudas2",
     [](db::Database &database) {
         earlierWithRows(database);
         // Takes the rebuilt layout under the temporary name, so the step meets a deudas2 that
         // already exists. expectFinalDeudas checks that it is gone afterwards.
         auto leftover = datamodel::deudas(datamodel::DeudasLayout::Rebuilt);
         leftover.name = QStringLiteral("deudas2");
         database.createTable(leftover);
     },
     0},
    // Already rebuilt, without the bonus columns: rows stay.
    {"rebuilt table with rows",
     [](db::Database &database) {
         database.createTable(datamodel::deudas(datamodel::DeudasLayout::Rebuilt));
         insertDebt(database, 1001, 1);
         // The same course with a second student fits just the two-column key, so both rows
         // surviving also shows that the table was recognised as rebuilt.
         insertDebt(database, 1001, 2);
     },
     2},
};

class DebtsStates : public ::testing::TestWithParam<DebtsState>
{
};

TEST_P(DebtsStates, EndInTheFinalLayout)
{
    TestDir dir;
    auto database = shippedDatabase(dir);
    GetParam().prepare(*database);

    datamodel::actualizaDeudasYTurnos(*database);

    expectFinalDeudas(*database);
    EXPECT_EQ(count(*database, QStringLiteral("select count(*) from deudas")), GetParam().rowsAfter);
    // Rows that were kept must have null in all three added bonus columns, not zero. For the
    // rebuilt state both counts are 2; for the others the table is empty and both are 0.
    EXPECT_EQ(count(*database, QStringLiteral("select count(*) from deudas where DEUDAS_PROMOCUOTAS "
                                              "is null and DEUDAS_PROMOCARPMAT is null and "
                                              "DEUDAS_PROMOVARIOS is null")),
              GetParam().rowsAfter);
}

INSTANTIATE_TEST_SUITE_P(Start, DebtsStates, ::testing::ValuesIn(kDebtsStates), ParamName{});

} // namespace
