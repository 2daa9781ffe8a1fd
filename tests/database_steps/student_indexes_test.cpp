// The students' indexes: made by the start-up where missing, and read by the
// student lists' queries in their order without changing a row of it.
#include "database/schema_steps.h"
#include "database/upgrade.h"
#include "attendance/fpag_consulta.h"
#include "steps_support.h"

#include "platform/db/collation.h"
#include "shell/fBusqRapida_filtro.h"
#include "students/fmodalu_datos.h"
#include "support/param_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace {

using namespace steps_test;

const QString kMaealu = QStringLiteral("maealu");

// The match is on the exact name. With no match the caller gets a default-built Index, so its
// comparison of the fields fails there instead of reading a missing entry.
db::Index indexNamed(db::Database &database, const QString &name)
{
    for (const db::Index &index : database.indexes(kMaealu))
        if (index.name == name)
            return index;
    return {};
}

TEST(StudentIndexes, AFileWithoutThemGetsBoth)
{
    TestDir dir;
    auto database = shippedDatabase(dir);
    // If the shipped file already had the index, the checks after the step would prove nothing, so
    // the test stops here.
    ASSERT_TRUE(database->findIndex(kMaealu, QStringLiteral("apellido")).isEmpty());

    datamodel::creaIndices(*database);

    const db::Index surname = indexNamed(*database, QStringLiteral("apellido"));
    // The order of the fields counts: codalu comes last so that students with the same surname and
    // names still have a fixed order, which the list queries below rely on.
    EXPECT_EQ(surname.fields, (QStringList{QStringLiteral("apellido"), QStringLiteral("nombres"),
                                           QStringLiteral("codalu")}));
    EXPECT_FALSE(surname.unique);
    const db::Index names = indexNamed(*database, QStringLiteral("nombres"));
    EXPECT_EQ(names.fields, (QStringList{QStringLiteral("nombres"), QStringLiteral("apellido"),
                                         QStringLiteral("codalu")}));
    EXPECT_FALSE(names.unique);
    // findIndex gives the name the engine knows, table and index joined by two underscores. The
    // plan checks below search for that form.
    EXPECT_EQ(database->findIndex(kMaealu, QStringLiteral("apellido")), QStringLiteral("maealu__apellido"));
    EXPECT_EQ(database->integrityCheck(), QStringLiteral("ok"));
}

TEST(StudentIndexes, AnIndexOfThatNameIsLeftAsItIs)
{
    TestDir dir;
    auto database = shippedDatabase(dir);
    // An index of the same name but with one field instead of three shows that the step goes by
    // the name and does not rebuild what differs.
    database->createIndex(kMaealu, db::Index(QStringLiteral("apellido"), {QStringLiteral("apellido")}));

    datamodel::creaIndices(*database);

    EXPECT_EQ(indexNamed(*database, QStringLiteral("apellido")).fields, QStringList{QStringLiteral("apellido")});
    // One index already present must not keep the step from making the other.
    EXPECT_FALSE(database->findIndex(kMaealu, QStringLiteral("nombres")).isEmpty());
}

TEST(StudentIndexes, TheHistoryTablesGetTheirsAndAMissingTableIsPassedOver)
{
    TestDir dir;
    auto database = shippedDatabase(dir);
    ASSERT_FALSE(database->hasTable(QStringLiteral("pagos")));

    datamodel::creaIndices(*database);

    EXPECT_EQ(database->findIndex(QStringLiteral("basasi"), QStringLiteral("feccla")),
              QStringLiteral("basasi__feccla"));
    EXPECT_FALSE(database->findIndex(QStringLiteral("basasi"), QStringLiteral("codalu")).isEmpty());
    EXPECT_FALSE(database->findIndex(QStringLiteral("bascur"), QStringLiteral("codcur")).isEmpty());
    EXPECT_FALSE(database->findIndex(QStringLiteral("bascur"), QStringLiteral("codpro")).isEmpty());

    // The payments table comes with the version upgrade; the next start indexes it.
    database->createTable(datamodel::pagos());
    // This second run meets the basasi and bascur indexes it made before, so the step must be
    // repeatable and add just what is missing.
    datamodel::creaIndices(*database);
    EXPECT_EQ(database->findIndex(QStringLiteral("pagos"), QStringLiteral("alucurso")),
              QStringLiteral("pagos__alucurso"));
    EXPECT_EQ(database->integrityCheck(), QStringLiteral("ok"));
}

// A table the file lacks is passed over like pagos: the step never stops
// the start, and makes the other tables' indexes.
TEST(StudentIndexes, WithoutTheStudentsTableTheirIndexesArePassedOver)
{
    TestDir dir;
    auto database = shippedDatabase(dir);
    database->dropTable(kMaealu);

    const datamodel::IndicesResultado resultado = datamodel::creaIndices(*database);

    // An absent table must not be reported as pending either. The joined entries are printed if
    // the check fails.
    EXPECT_TRUE(resultado.pendientes.isEmpty()) << resultado.pendientes.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(database->hasTable(kMaealu));
    EXPECT_FALSE(database->findIndex(QStringLiteral("basasi"), QStringLiteral("feccla")).isEmpty());
    // Depth 0 means the step has closed every transaction it opened, also when it passes over a
    // table.
    EXPECT_EQ(database->transactionDepth(), 0);
}

// The student lists' queries, with and without the indexes.
enum class Lista { PorApellido, PorCodigo, PorNombres, BusquedaTodos, BusquedaLetra, BusquedaNumero };

// One case of the parameterised test. The numbers in order are column positions counted from 0: in
// the quick search's select, 0 is codalu, 1 apellido and 2 nombres, so {1, 2, 0} means surname,
// names, code.
struct ListQuery
{
    const char *name;
    Lista lista;
    // The columns the query sorts by, then those by which the index orders
    // rows that tie on them.
    std::vector<int> order;
};

// GoogleTest finds this function by the argument's type and prints the case's name with a failure
// instead of the raw bytes of the struct.
void PrintTo(const ListQuery &q, std::ostream *os)
{
    *os << q.name;
}

const ListQuery kListQueries[] = {
    {"modification list by surname", Lista::PorApellido, {1, 2, 0}},
    {"modification list by code", Lista::PorCodigo, {0}},
    {"modification list by names", Lista::PorNombres, {2, 1, 0}},
    {"quick search all", Lista::BusquedaTodos, {1, 2, 0}},
    {"quick search by a letter", Lista::BusquedaLetra, {1, 2, 0}},
    {"quick search by a number", Lista::BusquedaNumero, {1, 2, 0}},
};

fBusqRapida_filtro::Consulta consulta(Lista lista)
{
    using namespace fBusqRapida_filtro;
    const QString base = QStringLiteral("select codalu, apellido, nombres from maealu");
    // Goes through the same filter and query builders as the quick search, so the test follows a
    // change in their SQL. The searches differ just in the text typed.
    auto busqueda = [&](const QString &texto) {
        return armaConsulta(base, {}, armaFiltro(Modo::Alumnos, texto, false), ordenInicial());
    };
    switch (lista) {
    case Lista::PorApellido:
        return {fmodalu_datos::sqlLista(fmodalu_datos::Orden::Apellido), {}};
    case Lista::PorCodigo:
        return {fmodalu_datos::sqlLista(fmodalu_datos::Orden::Codigo), {}};
    case Lista::PorNombres:
        return {fmodalu_datos::sqlLista(fmodalu_datos::Orden::Nombres), {}};
    case Lista::BusquedaTodos:
        return busqueda(QStringLiteral(" "));
    case Lista::BusquedaLetra:
        return busqueda(QStringLiteral("n"));
    // Leaves the switch for the return at the end, so every path returns a value without a default
    // label, and a compiler can still warn about a Lista value with no case.
    case Lista::BusquedaNumero:
        break;
    }
    return busqueda(QStringLiteral("1"));
}

// Students whose surnames and names tie, differ only by accents, Ñ or letter
// case, or are missing, inserted out of code order.
void addStudents(db::Database &database)
{
    const QVariant surnames[] = {QStringLiteral("NUÑEZ"), QStringLiteral("nuñez"), QStringLiteral("NUNEZ"),
                                 QStringLiteral("ÁLVAREZ"), QStringLiteral("alvarez"), QStringLiteral("O'GARA"),
                                 QStringLiteral("ÑANDU"), QVariant(), QStringLiteral("")};
    const QVariant names[] = {QStringLiteral("ANA"), QStringLiteral("ana"), QStringLiteral("ÁNGEL"),
                              QStringLiteral("LUIS 1"), QVariant()};
    // One transaction around the 180 inserts spares the engine a commit for each row.
    database.begin();
    for (int i = 0; i < 180; ++i) {
        // 67 and 180 share no factor, so the codes 1000 to 1179 come up once each, out of order:
        // 1000, 1067, 1134, 1021 and so on. Surname and name repeat every 45 codes, so 1000, 1045,
        // 1090 and 1135 are all nuñez, ana, and just the code tells them apart.
        const int code = 1000 + (i * 67) % 180;
        database.execute(QStringLiteral("insert into maealu (codalu, apellido, nombres, callep, nrop)"
                                        " values (?, ?, ?, 'CALLE', ?)"),
                         {code, surnames[code % 9], names[(code / 9) % 5], QString::number(code % 17)});
    }
    database.commit();
}

using Row = QVariantList;

// Copies the result out in the order the engine gave it, so it can still be compared after the
// indexes are made.
QList<Row> readRows(db::Database &database, const fBusqRapida_filtro::Consulta &q)
{
    QList<Row> rows;
    db::Snapshot rs = database.snapshot(q.sql, q.parametros);
    for (; !rs.eof(); rs.moveNext()) {
        Row row;
        for (int c = 0; c < rs.fieldCount(); ++c)
            row << rs.value(c);
        rows << row;
    }
    return rows;
}

// The engine's order of two values of a column: Null first, numbers as
// numbers, texts by the program's text order.
int compareValues(const QVariant &a, const QVariant &b)
{
    // With a Null and b not, this gives 0 - 1 = -1, so the Null goes first; two Nulls give 0 and
    // count as a tie.
    if (a.isNull() || b.isNull())
        return int(b.isNull()) - int(a.isNull());
    // The type of a decides for both, so a column must hold either numbers or texts, not a mix.
    if (a.typeId() != QMetaType::QString)
        return a.toLongLong() < b.toLongLong() ? -1 : a.toLongLong() > b.toLongLong() ? 1 : 0;
    const QByteArray x = a.toString().toUtf8();
    const QByteArray y = b.toString().toUtf8();
    return db::detail::compareText(x.constData(), std::size_t(x.size()), y.constData(), std::size_t(y.size()));
}

// Column 3 of SQLite's query plan holds the readable text of a step. The query's own parameters
// are bound here too, as its SQL still has their placeholders.
QString planOf(db::Database &database, const fBusqRapida_filtro::Consulta &q)
{
    QStringList steps;
    db::Snapshot rs = database.snapshot(QStringLiteral("explain query plan ") + q.sql, q.parametros);
    for (; !rs.eof(); rs.moveNext())
        steps << rs.value(3).toString();
    return steps.join(QStringLiteral("; "));
}

// Turns the rows into text so that a failure shows them line by line. Null is written apart
// because the test students include both a missing and an empty surname.
QString describe(const QList<Row> &rows)
{
    QStringList out;
    for (const Row &row : rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n'));
}

class StudentListQueries : public ::testing::TestWithParam<ListQuery>
{
};

// The same rows in the same order; rows that tie on the sort columns, whose
// order the query leaves open, now come in the index's order.
TEST_P(StudentListQueries, ReadAnIndexInTheirOrderAndGiveTheSameRows)
{
    TestDir dir;
    auto database = shippedDatabase(dir);
    addStudents(*database);
    const fBusqRapida_filtro::Consulta q = consulta(GetParam().lista);
    // Read before the indexes exist, so these rows are the reference for what the queries must
    // still return.
    QList<Row> expected = readRows(*database, q);
    // With a handful of rows a wrong order could pass by chance.
    ASSERT_GT(expected.size(), 10);
    const std::vector<int> &order = GetParam().order;
    // The first column in which two rows differ decides. The code stands last in each order, which
    // settles rows that tie on surname and names.
    std::stable_sort(expected.begin(), expected.end(), [&](const Row &a, const Row &b) {
        for (int c : order)
            if (const int r = compareValues(a[c], b[c]))
                return r < 0;
        return false;
    });

    datamodel::creaIndices(*database);

    const QString plan = planOf(*database, q);
    // SQLite names a temporary B-tree in the plan when it has to sort the rows itself; without one
    // they come in order straight from the index.
    EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << qPrintable(plan);
    // The prefix matches whichever index of maealu the query uses, since the six cases do not
    // share one.
    EXPECT_TRUE(plan.contains(QLatin1String("INDEX maealu__"))) << qPrintable(plan);
    EXPECT_EQ(describe(readRows(*database, q)), describe(expected));
}

INSTANTIATE_TEST_SUITE_P(Students, StudentListQueries, ::testing::ValuesIn(kListQueries), ParamName{});

} // namespace

namespace {

// One student's attendance, with no dates given, reads that student's rows
// through the index, not the whole history.
TEST(StudentIndexes, OneStudentsAttendanceIsReadByTheStudent)
{
    TestDir dir;
    auto database = shippedDatabase(dir);
    datamodel::creaIndices(*database);
    fpag_consulta::Filtros f;
    f.modo = fpag_consulta::Modo::Asistencia;
    f.detallado = true;
    // Only the student is set; the dates stay at their defaults, which leaves the student as the
    // means to narrow the rows.
    f.alumno = 77;
    const fpag_consulta::Consulta q = fpag_consulta::consultaDiasAsistencia(f);
    // planOf takes the quick search's query type, so the SQL and parameters are repacked from the
    // attendance query's own type.
    const QString plan = planOf(*database, {q.sql, q.parametros});
    EXPECT_TRUE(plan.contains(QLatin1String("basasi__codalu"))) << qPrintable(plan);
    EXPECT_FALSE(plan.contains(QLatin1String("SCAN TABLE basasi"))) << qPrintable(plan);
}

} // namespace
