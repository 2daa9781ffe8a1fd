// The certificate catalogue and the printed-certificate log: created when
// missing, the catalogue seeded when created, the championship ateliers added
// whenever one is missing.
#include "database/certificate_catalogue.h"
#include "database/schema_steps.h"
#include "steps_support.h"

#include "support/param_name.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>

namespace {

using namespace steps_test;

// Runs datamodel::creaTablasCertificados on a temporary shipped database and checks the two tables
// it leaves, maecerti and certiemitidos, by reading columns, indexes and rows back. The first
// three tests start without a catalogue and look at layout, exact texts and insert order. The
// parameterised test first puts a partial catalogue in place through a CatalogueState and then
// compares the complete row list. A test builds its own TestDir and database, so no rows pass from
// one to another, and the prepare step has to run before the schema step.
QString catalogueText(db::Database &database, int code, const QString &type)
{
    return database
        .scalar(QStringLiteral("select CERT_DESCRI from maecerti where CERT_COD = ? and "
                               "CERT_TIPO = ?"),
                {code, type})
        .toString();
}

TEST(CertificateTables, AFreshFileGetsTheSeededCatalogueAndAnEmptyLog)
{
    TestDir dir;
    auto database = shippedDatabase(dir);

    datamodel::creaTablasCertificados(*database);

    EXPECT_EQ(columnNames(*database, QStringLiteral("certiemitidos")),
              (QStringList{"CERTEMI_COD", "CERTEMI_CODALU", "CERTEMI_CODCUR", "CERTEMI_TIPO",
                           "CERTEMI_FECHAIMPRESA", "CERTEMI_MOMENTODEIMPRESION",
                           "CERTEMI_NOMBREALU"}));
    EXPECT_EQ(count(*database, QStringLiteral("select count(*) from certiemitidos")), 0);
    const QList<db::Index> logIndexes = database->indexes(QStringLiteral("certiemitidos"));
    // An ASSERT, since the lines below read element 0 and an empty list must end the test first.
    ASSERT_EQ(logIndexes.size(), 1);
    EXPECT_EQ(logIndexes[0].name, QStringLiteral("PrimaryKey"));
    EXPECT_EQ(logIndexes[0].fields, QStringList{"CERTEMI_COD"});

    EXPECT_EQ(columnNames(*database, QStringLiteral("maecerti")),
              (QStringList{"CERT_COD", "CERT_TIPO", "CERT_DESCRI"}));
    const QList<db::Index> catalogueIndexes = database->indexes(QStringLiteral("maecerti"));
    ASSERT_EQ(catalogueIndexes.size(), 1);
    // The key is the pair, so the same code may stand once as an atelier and once as a workshop,
    // as A1 and T1 do.
    EXPECT_EQ(catalogueIndexes[0].fields, (QStringList{"CERT_COD", "CERT_TIPO"}));
    EXPECT_TRUE(catalogueIndexes[0].unique);

    // Ateliers 1-156 and workshops 1-187, each code once per type.
    EXPECT_EQ(count(*database, QStringLiteral("select count(*) from maecerti")), 343);
    // For whole codes, a distinct count equal to the maximum with a minimum of 1 leaves no gaps.
    // As 156 + 187 = 343 is also the full row count, no code is repeated within a type.
    const char *byType = "select count(distinct CERT_COD), min(CERT_COD), max(CERT_COD) "
                         "from maecerti where CERT_TIPO = ?";
    for (const auto &[type, last] : {std::pair{"A", 156}, std::pair{"T", 187}}) {
        db::Snapshot rs = database->snapshot(QString::fromLatin1(byType), {QString::fromLatin1(type)});
        EXPECT_EQ(rs.value(0).toInt(), last) << type;
        EXPECT_EQ(rs.value(1).toInt(), 1) << type;
        EXPECT_EQ(rs.value(2).toInt(), last) << type;
    }
}

// One expected catalogue row: type and code form the key it is looked up by, and text is UTF-8
// from this source, decoded before it is compared.
struct SeedText
{
    const char *type;
    int code;
    const char *text;
};

// Texts keep their blanks exactly as the catalogue has them.
const SeedText kSeedTexts[] = {
    {"A", 27, "MANICURIA  - Todo lo que hay que saber para ofrecer un servicio actual y rentable"},
    {"A", 122, "CORTE -  distintas formas de pulir o refinar con distintas herramientas"},
    {"T", 60, "MASOTERAPIA / EXP. EN MASOTERAPIA - Las emociones que provocan el dolor cervical "},
    {"A", 86, "COLOR - Las canas ya no son  un problema"},
    {"A", 39, "UÑAS ESCULPIDAS - Uso correcto del torno, cuidados y precauciones"},
    {"T", 182, "UÑAS ESCULPIDAS - Uso correcto del torno, cuidados y precauciones"},
    {"A", 155, "CAMPEONATO DE PELUQUERÍA"},
    {"A", 156, "CAMPEONATO DE ESTÉTICA"},
};

TEST(CertificateTables, SeedTextsAreStoredExactly)
{
    TestDir dir;
    auto database = shippedDatabase(dir);
    datamodel::creaTablasCertificados(*database);

    for (const SeedText &s : kSeedTexts)
        EXPECT_EQ(catalogueText(*database, s.code, QString::fromLatin1(s.type)),
                  QString::fromUtf8(s.text))
            << s.type << s.code;
    // The longest text still fits CERT_DESCRI.
    EXPECT_EQ(count(*database, QStringLiteral("select max(length(CERT_DESCRI)) from maecerti")), 142);
    // Names the row that reaches the maximum, so a cut or lengthened T48 is noticed even if
    // another row also had 142 characters.
    EXPECT_EQ(catalogueText(*database, 48, QStringLiteral("T")).size(), 142);
}

TEST(CertificateTables, SeedRowsGoInInTheirOrderThenTheChampionships)
{
    TestDir dir;
    auto database = shippedDatabase(dir);
    datamodel::creaTablasCertificados(*database);

    QStringList inserted;
    // The rowid grows with each insert into a table without deletions, so this order is the insert
    // order. The cast keeps a code held as a floating-point number from reading "A1.0" instead of
    // "A1".
    db::Snapshot rs = database->snapshot(
        QStringLiteral("select CERT_TIPO || CAST(CERT_COD AS INTEGER) from maecerti order by rowid"));
    for (; !rs.eof(); rs.moveNext())
        inserted.append(rs.value(0).toString());
    ASSERT_EQ(inserted.size(), 343);
    EXPECT_EQ(inserted.mid(0, 3), (QStringList{"A1", "T1", "A2"}));
    // With A and T alternating up to code 153, the pairs fill positions 0 to 305. A154 and T154
    // follow at 306 and 307, and from T155 on the workshops stand alone.
    EXPECT_EQ(inserted.mid(306, 3), (QStringList{"A154", "T154", "T155"}));
    // T180 comes out of turn, after T187. Counting from T155 at 308, T186 would be at 339, but the
    // skipped 180 puts it at 338, which leaves five rows to the end of the 343.
    EXPECT_EQ(inserted.mid(338), (QStringList{"T186", "T187", "T180", "A155", "A156"}));
    EXPECT_EQ(catalogueText(*database, 1, QStringLiteral("A")),
              QStringLiteral("MASOTERAPIA - Función y objetivo del masaje. Introducción al curso"));
    EXPECT_EQ(catalogueText(*database, 180, QStringLiteral("T")),
              QStringLiteral("UÑAS ESCULPIDAS - Taller de uñas artificiales con novedoso sistema - Capsulas"));
}

// Files that already have some of the tables.
struct CatalogueState
{
    const char *name;
    // Runs on the shipped file before the step and has to leave the catalogue exactly as the case
    // describes it.
    std::function<void(db::Database &)> prepare;
    QStringList rowsAfter;   // "<type><code> <text>" of every catalogue row, in insert order
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failure would print the raw bytes of the struct.
void PrintTo(const CatalogueState &value, std::ostream *os)
{
    *os << value.name;
}

// The insert names no columns, so the values depend on the table's order: CERT_COD, CERT_TIPO,
// CERT_DESCRI.
void insertRow(db::Database &database, int code, const char *type, const char *text)
{
    database.execute(QStringLiteral("insert into maecerti values (?, ?, ?)"),
                     {code, QString::fromLatin1(type), QString::fromUtf8(text)});
}

// Defined above kCatalogueStates because that array copies these strings while it is initialised,
// and objects of one source file are initialised in order of definition.
const QString kPeluqueria = QStringLiteral("CAMPEONATO DE PELUQUERÍA");
const QString kEstetica = QStringLiteral("CAMPEONATO DE ESTÉTICA");

const CatalogueState kCatalogueStates[] = {
    // An existing catalogue is never seeded again, even empty.
    {"empty catalogue",
     [](db::Database &database) { database.createTable(datamodel::maecerti()); },
     {"A155 " + kPeluqueria, "A156 " + kEstetica}},
    // Each championship row is looked for on its own.
    {"catalogue with 156 only",
     [](db::Database &database) {
         database.createTable(datamodel::maecerti());
         // A text unlike the seeded one shows that the existing row is kept, not rewritten. The
         // missing 155 is then added after it, so the expected order is 156, 155.
         insertRow(database, 156, "A", "CAMPEONATO PROPIO");
     },
     {"A156 CAMPEONATO PROPIO", "A155 " + kPeluqueria}},
    {"catalogue with 155 only",
     [](db::Database &database) {
         database.createTable(datamodel::maecerti());
         insertRow(database, 155, "A", "CAMPEONATO PROPIO");
     },
     {"A155 CAMPEONATO PROPIO", "A156 " + kEstetica}},
    {"catalogue complete, log missing",
     [](db::Database &database) {
         database.createTable(datamodel::maecerti());
         // An ordinary row beside both championships: the expected list has just these three rows,
         // so any seeding or repeated championship would show.
         insertRow(database, 1, "T", "UNO - Uno");
         insertRow(database, 155, "A", "CAMPEONATO PROPIO");
         insertRow(database, 156, "A", "OTRO CAMPEONATO");
     },
     {"T1 UNO - Uno", "A155 CAMPEONATO PROPIO", "A156 OTRO CAMPEONATO"}},
};

class CatalogueStates : public ::testing::TestWithParam<CatalogueState>
{
};

TEST_P(CatalogueStates, GetOnlyWhatIsMissing)
{
    TestDir dir;
    auto database = shippedDatabase(dir);
    GetParam().prepare(*database);

    datamodel::creaTablasCertificados(*database);

    QStringList rows;
    db::Snapshot rs = database->snapshot(QStringLiteral(
        "select CERT_TIPO || CAST(CERT_COD AS INTEGER) || ' ' || CERT_DESCRI from maecerti "
        "order by rowid"));
    for (; !rs.eof(); rs.moveNext())
        rows.append(rs.value(0).toString());
    // Comparing the whole list in insert order catches extra, missing, rewritten and reordered
    // rows at once.
    EXPECT_EQ(rows, GetParam().rowsAfter);
    // None of the prepare functions makes the log, so its presence shows that an existing
    // catalogue does not keep the step from creating it.
    EXPECT_TRUE(database->tables().contains(QStringLiteral("certiemitidos")));
}

// ValuesIn makes one test per array element, so a further starting state needs just a new entry in
// kCatalogueStates.
INSTANTIATE_TEST_SUITE_P(Start, CatalogueStates, ::testing::ValuesIn(kCatalogueStates), ParamName{});

} // namespace
