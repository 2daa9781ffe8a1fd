// The start-up's index step: each index in a write transaction of its own,
// never an error that stops the start, and an index of an earlier version
// brought to its present columns.
#include "database/schema_steps.h"
#include "steps_support.h"
#include "support/other_station.h"
#include "support/other_workstation.h"
#include "support/wait_limits.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace steps_test;

QStringList fieldsOf(db::Database &database, const QString &table, const QString &name)
{
    for (const db::Index &index : database.indexes(table))
        if (index.name == name)
            return index.fields;
    return {};
}

// Between two indexes the step holds nothing: another workstation writes at
// once, and the step is told which index of how many it makes.
TEST(IndexStep, MakesEachIndexInATransactionOfItsOwn)
{
    TestDir dir;
    auto database = shippedDatabase(dir);
    auto other = db::Database::open(dir.file(QStringLiteral("base1.mdb")), kKey);
    QList<std::pair<int, int>> told;
    QList<int> otherWriteWaits;   // the waits each write of the other told
    WaitsTold waits;

    const datamodel::IndicesResultado resultado = datamodel::creaIndices(*database, [&](int cual, int cuantos) {
        told.append({cual, cuantos});
        EXPECT_EQ(database->transactionDepth(), 0);
        const std::size_t before = waits.seen.size();
        db::Transaction write(*other);
        other->execute(QStringLiteral("update tanumero set numero = numero + 1"));
        write.commit();
        otherWriteWaits.append(int(waits.seen.size() - before));
    });

    // pagos comes with the version upgrade: six of the seven.
    EXPECT_EQ(resultado.hechos, 6);
    EXPECT_TRUE(resultado.pendientes.isEmpty());
    EXPECT_EQ(told, (QList<std::pair<int, int>>{{1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}}));
    EXPECT_EQ(otherWriteWaits, QList<int>(6, 0)) << "the other workstation waited between two indexes";
    EXPECT_EQ(database->integrityCheck(), QStringLiteral("ok"));
}

// Workstations that start to write while the step makes an index wait for
// that index only: between it and the next the step lets them write, each
// in its turn, before it takes the file again, and then makes the next one.
// The step makes two indexes here, the students', over enough students that
// the engine ticks while it makes each. At the first tick of the first, the
// step holding the file, two other workstations (processes of their own)
// start a write each, and the index goes on once both wait. At the first
// tick of the second index both writes are in the file.
TEST(IndexStep, WorkstationsWaitingThroughOneIndexWriteBeforeTheNext)
{
    TestDir dir;
    auto database = shippedDatabase(dir);
    const QString path = dir.file(QStringLiteral("base1.mdb"));
    for (const datamodel::IndiceTabla &i : datamodel::indicesHistoria())
        if (database->hasTable(i.tabla))
            database->createIndex(i.tabla, i.indice);
    database->execute(QStringLiteral(
        "insert into maealu (codalu, apellido, nombres) "
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
        "select 100000 + i, 'APELLIDO ' || i, 'NOMBRE ' || i from n"));
    // The table each of the other workstations adds its line to.
    database->execute(QStringLiteral("create table estacion (n LONG INTEGER)"));
    auto reader = db::Database::open(path, kKey);

    constexpr int kOthers = 2;
    int haciendo = 0;
    std::vector<std::unique_ptr<OtherStation>> others;
    int waiting = 0;
    int writtenBeforeTheSecond = -1;
    database->setProgressHandler([&] {
        if (haciendo == 1 && others.empty()) {
            for (int n = 0; n < kOthers; ++n)
                others.push_back(std::make_unique<OtherStation>(path, kKey, QStringLiteral("espera")));
            for (const auto &other : others)
                waiting += other->waitForLine("esperando") ? 1 : 0;
        } else if (haciendo == 2 && writtenBeforeTheSecond < 0) {
            writtenBeforeTheSecond = reader->scalar(QStringLiteral("select count(*) from estacion")).toInt();
        }
    });
    const datamodel::IndicesResultado resultado =
        datamodel::creaIndices(*database, [&](int cual, int) { haciendo = cual; });
    database->setProgressHandler({});

    ASSERT_EQ(int(others.size()), kOthers) << "the engine never ticked while the first index was made";
    EXPECT_EQ(waiting, kOthers);
    for (const auto &other : others) {
        const QByteArray end = other->finish();
        EXPECT_TRUE(end.startsWith("hecho")) << other->printed().toStdString() << other->errors().toStdString();
    }
    EXPECT_EQ(resultado.hechos, 2);
    EXPECT_TRUE(resultado.pendientes.isEmpty()) << resultado.pendientes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(writtenBeforeTheSecond, kOthers);
    EXPECT_EQ(reader->scalar(QStringLiteral("select count(*) from estacion")).toInt(), kOthers);
}

// Another workstation's read transaction keeps the step from committing: it
// waits the wait's limit once, leaves every index for the next start, tells
// why, and returns; the start goes on. The next start makes them.
TEST(IndexStep, AnotherWorkstationsReadLeavesTheIndexesForTheNextStart)
{
    TestDir dir;
    auto database = shippedDatabase(dir);
    const QStringList schema = schemaDump(*database);
    auto reader = db::Database::open(dir.file(QStringLiteral("base1.mdb")), kKey);
    reader->beginRead();
    reader->scalar(QStringLiteral("select count(*) from maealu"));

    constexpr int kLimitMs = 1000;
    WaitLimitsFor limits({kLimitMs, 2 * kLimitMs});
    datamodel::IndicesResultado resultado;
    {
        WaitsTold waits;
        ASSERT_NO_THROW(resultado = datamodel::creaIndices(*database));
        EXPECT_EQ(waits.ended(), 1) << "one wait, not one per index";
    }
    limits.restore();

    EXPECT_EQ(resultado.hechos, 0);
    ASSERT_EQ(resultado.pendientes.size(), 6) << resultado.pendientes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(resultado.pendientes.first().startsWith(QStringLiteral("maealu.apellido: ")));
    EXPECT_TRUE(resultado.pendientes.last().startsWith(QStringLiteral("bascur.codpro: ")));
    EXPECT_EQ(database->transactionDepth(), 0);
    reader->commit();
    EXPECT_EQ(schemaDump(*database), schema);

    const datamodel::IndicesResultado siguiente = datamodel::creaIndices(*database);
    EXPECT_EQ(siguiente.hechos, 6);
    EXPECT_TRUE(siguiente.pendientes.isEmpty());
}

// Another workstation's import holds the writers' turn (its one write of a
// large branch lasts minutes): the step waits a moment only, far from the
// import's wait or even the ordinary one, leaves every index for the next
// start, and the start goes on with the waits as they were. The next start,
// after the import, makes them.
TEST(IndexStep, AnotherWorkstationsImportIsNotWaitedFor)
{
    TestDir dir;
    auto database = shippedDatabase(dir);
    const QStringList schema = schemaDump(*database);
    WaitLimitsFor limits({20000, 600000});
    OtherWorkstation import(dir.file(QStringLiteral("base1.mdb")), kKey, OtherWorkstation::Holds::Import);
    ASSERT_TRUE(import.holding()) << import.failure().toStdString();

    QElapsedTimer t;
    t.start();
    datamodel::IndicesResultado resultado;
    ASSERT_NO_THROW(resultado = datamodel::creaIndices(*database));
    const qint64 waited = t.elapsed();
    EXPECT_GE(waited, datamodel::kEsperaIndicesMs);
    EXPECT_LT(waited, 20000);
    EXPECT_EQ(resultado.hechos, 0);
    ASSERT_EQ(resultado.pendientes.size(), 6) << resultado.pendientes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(database->transactionDepth(), 0);
    EXPECT_EQ(schemaDump(*database), schema);
    EXPECT_EQ(db::waitLimits().ordinaryMs, 20000);
    EXPECT_EQ(db::waitLimits().importMs, 600000);

    import.release();
    const datamodel::IndicesResultado siguiente = datamodel::creaIndices(*database);
    EXPECT_EQ(siguiente.hechos, 6);
    EXPECT_TRUE(siguiente.pendientes.isEmpty());
}

// The enrolment index an earlier version made lacks cuopag and imppag, which
// the export reads: it is made again with them. A start on a file with
// every index in its present form then does nothing.
TEST(IndexStep, AnEarlierEnrolmentIndexGetsItsPresentColumns)
{
    TestDir dir;
    auto database = shippedDatabase(dir);
    const QStringList earlier{QStringLiteral("feccla"), QStringLiteral("nrocur"), QStringLiteral("codalu"),
                              QStringLiteral("ini"),    QStringLiteral("fin"),    QStringLiteral("asiste")};
    database->createIndex(QStringLiteral("basasi"), db::Index(QStringLiteral("feccla"), earlier));
    datamodel::creaIndices(*database);
    const QStringList present = earlier + QStringList{QStringLiteral("cuopag"), QStringLiteral("imppag")};
    ASSERT_EQ(fieldsOf(*database, QStringLiteral("basasi"), QStringLiteral("feccla")), present);

    // Any other columns under that name are someone else's: left alone.
    database->dropIndex(QStringLiteral("basasi"), QStringLiteral("feccla"));
    database->createIndex(QStringLiteral("basasi"), db::Index(QStringLiteral("feccla"), {QStringLiteral("feccla")}));
    int told = 0;
    const datamodel::IndicesResultado resultado = datamodel::creaIndices(*database, [&](int, int) { ++told; });
    EXPECT_EQ(resultado.hechos, 0);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(fieldsOf(*database, QStringLiteral("basasi"), QStringLiteral("feccla")), QStringList{QStringLiteral("feccla")});
}

} // namespace
