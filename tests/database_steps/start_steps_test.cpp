// The four steps as the start-up runs them: in order, once per start, each
// as one unit of work.
#include "database/schema_steps.h"
#include "steps_support.h"

#include "support/param_name.h"
#include "support/wait_limits.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <ostream>
#include <future>
#include <thread>

namespace {

using namespace steps_test;

// The steps in the start-up's order; the catalogue update's outcome.
datamodel::CatalogueImport runSteps(db::Database &database, const QString &folder)
{
    datamodel::actualizaDeudasYTurnos(database);
    datamodel::creaTablasCertificados(database);
    datamodel::creaIndices(database);
    return datamodel::importaCatalogo(database, folder, kKey);
}

TEST(StartSteps, ASecondStartChangesNothing)
{
    TestDir dir;
    auto database = shippedDatabase(dir);
    runSteps(*database, dir.path());
    const QStringList schema = schemaDump(*database);
    const qint64 changes = totalChanges(*database);

    const datamodel::CatalogueImport again = runSteps(*database, dir.path());

    EXPECT_EQ(schemaDump(*database), schema);
    EXPECT_EQ(totalChanges(*database), changes);
    EXPECT_FALSE(again.found);
    EXPECT_EQ(datamodel::catalogueImportMessage(again), QString());   // nothing to tell
}

// A step that fails part-way leaves nothing of what it did.
struct FailingStep
{
    const char *name;
    std::function<void(db::Database &)> prepare;
    std::function<void(db::Database &)> step;
    QStringList absentTables;
};

void PrintTo(const FailingStep &value, std::ostream *os)
{
    *os << value.name;
}

const FailingStep kFailingSteps[] = {
    // deudas is made first; the shift columns then fail without intcur.
    {"debts step without intcur",
     [](db::Database &database) { database.dropTable(QStringLiteral("intcur")); },
     datamodel::actualizaDeudasYTurnos,
     {QStringLiteral("deudas")}},
    // certiemitidos is made first; "maecerti" is then missing by its exact
    // name, and the engine refuses to make it beside "MaeCerti".
    {"certificate step beside a table spelt otherwise",
     [](db::Database &database) {
         database.execute(QStringLiteral("create table MaeCerti (x DOUBLE)"));
     },
     datamodel::creaTablasCertificados,
     {QStringLiteral("certiemitidos")}},
};

class FailingSteps : public ::testing::TestWithParam<FailingStep>
{
};

TEST_P(FailingSteps, LeaveTheFileAsItWas)
{
    TestDir dir;
    auto database = shippedDatabase(dir);
    GetParam().prepare(*database);
    const QStringList schema = schemaDump(*database);

    EXPECT_THROW(GetParam().step(*database), db::Error);

    EXPECT_EQ(schemaDump(*database), schema);
    for (const QString &table : GetParam().absentTables)
        EXPECT_FALSE(database->tables().contains(table)) << qPrintable(table);
    EXPECT_EQ(database->transactionDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(Start, FailingSteps, ::testing::ValuesIn(kFailingSteps), ParamName{});

// Two workstations start at once: the second waits for the first and then
// finds the work done, instead of failing on a table or row the first made.
struct Step
{
    const char *name;
    std::function<void(db::Database &)> run;
};

void PrintTo(const Step &value, std::ostream *os)
{
    *os << value.name;
}

const Step kSteps[] = {
    {"debts and shifts", datamodel::actualizaDeudasYTurnos},
    {"certificate tables", datamodel::creaTablasCertificados},
    {"student indexes", [](db::Database &database) { datamodel::creaIndices(database); }},
};

class TwoWorkstations : public ::testing::TestWithParam<Step>
{
};

TEST_P(TwoWorkstations, StartingAtOnceDoTheWorkOnce)
{
    TestDir dir;
    auto first = shippedDatabase(dir);
    auto second = db::Database::open(dir.file(QStringLiteral("base1.mdb")), kKey);

    first->begin();   // the first workstation is inside the step
    WaitBegun secondWaits;
    auto later = std::async(std::launch::async, [&] { GetParam().run(*second); });
    // The second waits for the first, however long its start took.
    EXPECT_TRUE(secondWaits.await()) << "the second workstation never waited for the first";
    GetParam().run(*first);
    first->commit();

    EXPECT_NO_THROW(later.get());
    const QStringList schema = schemaDump(*first);
    const qint64 changes = totalChanges(*first);
    GetParam().run(*first);
    EXPECT_EQ(schemaDump(*first), schema);
    EXPECT_EQ(totalChanges(*first), changes);
}

INSTANTIATE_TEST_SUITE_P(Start, TwoWorkstations, ::testing::ValuesIn(kSteps), ParamName{});

} // namespace
