// The version-2.0.0 upgrade on a file of the earlier layout, as the start-up
// leaves it: users table renamed usuarios_1 and the marker "ZUL001" at 1001.
#include "database/schema_steps.h"
#include "database/shipped_tables.h"
#include "database/upgrade.h"
#include "platform/dates.h"
#include "platform/db/database.h"
#include "platform/settings.h"
#include "support/fixtures_database.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

using fixtures::EarlierLayout;

const QString kKey = QStringLiteral("abc");
// The day the tests run the upgrade on.
const QDate kToday(2025, 6, 15);

// Uses the program's own date form, so that a bound date equals the stored text.
QString day(const QDate &date)
{
    return dates::canonical(date);
}

// Appends midnight, the form the dates have in the tables: "2024-03-04" becomes "2024-03-04
// 00:00:00".
QString day(const char *isoDate)
{
    return QString::fromLatin1(isoDate) + QStringLiteral(" 00:00:00");
}

const QString kEnrolment = day("1900-01-01");

// Everything a file holds, exactly: tables with their fields, indexes and
// stored values (quote() keeps Null, text and numbers apart), views and
// triggers with their SQL.
QStringList dump(db::Database &d)
{
    QStringList out;
    // Sorted by type and name, so two dumps do not differ just because objects were made in
    // another order.
    db::Snapshot objects = d.snapshot(QStringLiteral(
        "SELECT type || ' ' || name || ' on ' || tbl_name || ': ' || sql FROM sqlite_master "
        "WHERE type IN ('view', 'trigger') ORDER BY type, name"));
    for (; !objects.eof(); objects.moveNext())
        out << objects.value(0).toString();
    QStringList tables = d.tables();
    // Tables are listed by name for the same reason; their fields, and their indexes, stay in the
    // order the database gives.
    tables.sort(Qt::CaseInsensitive);
    for (const QString &t : tables) {
        out << QStringLiteral("table ") + t;
        QStringList quoted;
        // One pass writes the field lines and gathers the quote() terms for the query that reads
        // the rows below.
        for (const db::Field &f : d.fields(t)) {
            out << QStringLiteral("  field %1 %2 %3 %4 %5")
                       .arg(f.name)
                       .arg(int(f.type))
                       .arg(f.size)
                       .arg(f.defaultValue.isValid() ? f.defaultValue.toString() : QStringLiteral("-"))
                       .arg(f.required);
            // quote() also turns Null into the text NULL. A bare Null would make the whole joined
            // line Null and hide the row's other values.
            quoted << QStringLiteral("quote(%1)").arg(db::quoteIdentifier(f.name));
        }
        for (const db::Index &i : d.indexes(t))
            out << QStringLiteral("  index %1 (%2) %3").arg(i.name, i.fields.join(QLatin1Char(',')))
                       .arg(i.unique);
        // The rowid is part of the line, so rows that are renumbered or put in another order also
        // count as a change.
        db::Snapshot rows = d.snapshot(QStringLiteral("SELECT rowid || ': ' || %1 FROM %2 ORDER BY rowid")
                                           .arg(quoted.join(QStringLiteral(" || '|' || ")),
                                                db::quoteIdentifier(t)));
        for (; !rows.eof(); rows.moveNext())
            out << QStringLiteral("  ") + rows.value(0).toString();
    }
    return out;
}

QStringList columnNames(db::Database &d, const QString &table)
{
    QStringList names;
    for (const db::Field &f : d.fields(table))
        names << f.name;
    return names;
}

// The version is kept as the contrasena of the row ZUL001. The query needs the table under its new
// name, so it works from the end of SetUp on.
int marker(db::Database &d)
{
    return d.scalar(QStringLiteral("SELECT contrasena FROM usuarios_1 WHERE usuario = 'ZUL001'")).toInt();
}

// Rows of a query as text lines, each value quote()d in SQL by the caller.
QStringList lines(db::Database &d, const QString &sql, const QVariantList &params = {})
{
    // A Null selected as it is comes out as "Null", while one passed through quote() arrives as
    // the text "NULL"; expected lines must use the form their query gives.
    QStringList out;
    db::Snapshot s = d.snapshot(sql, params);
    for (; !s.eof(); s.moveNext()) {
        QStringList values;
        for (int i = 0; i < s.fieldCount(); ++i)
            values << (s.value(i).isNull() ? QStringLiteral("Null") : s.value(i).toString());
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

class Upgrade : public ::testing::Test
{
protected:
    // A Before200 file with the sample data and the rows the cases below need,
    // in the program folder as base1.mdb, as the start-up hands it over.
    void SetUp() override
    {
        // The setting outlives a test, and one case below points it elsewhere, so it is set anew
        // here. The upgrade looks for base1.mdb in this folder.
        settings::setProgramFolder(dir.path());
        database = fixtures::createEarlierDatabase(dir.file(QStringLiteral("base1.mdb")), kKey,
                                                   EarlierLayout::Before200);
        fixtures::addSampleData(*database);
        // The rows go in together and are committed at the end; the upgrade must start with no
        // transaction open.
        db::Transaction t(*database);
        auto &d = *database;
        // Course instances: ending today, ending tomorrow, without dates.
        const QString bascur = QStringLiteral(
            "INSERT INTO bascur (nrocur, codcur, codfil, estado, fecini, fecfin) VALUES (?, 101, 12, 'A', ?, ?)");
        // With kToday at 2025-06-15, course 2001 ends on the day of the run and 2002 on
        // 2025-06-16, the two sides of the limit for counting as finished.
        d.execute(bascur, {2001, day("2025-01-06"), day(kToday)});
        d.execute(bascur, {2002, day("2025-02-03"), day(kToday.addDays(1))});
        d.execute(bascur, {2003, QVariant(), QVariant()});
        // Their enrolment rows, and one of a course instance that is not in bascur.
        const QString basasi = QStringLiteral(
            "INSERT INTO basasi (nrocur, codalu, feccla, cuopag, imppag, asiste) VALUES (?, ?, ?, ?, ?, ?)");
        // The date 1900-01-01 marks an enrolment row, as opposed to a class day. These rows start
        // with asiste 0 or 1, so the 2 the upgrade writes for a finished course stands out.
        d.execute(basasi, {2001, 2, kEnrolment, 0, 0, 1});
        d.execute(basasi, {2002, 2, kEnrolment, 0, 0, 0});
        d.execute(basasi, {2003, 3, kEnrolment, 0, 0, 1});
        d.execute(basasi, {9999, 3, kEnrolment, 0, 0, 0});
        // Old payments beside the sample's two of 2024-03-04: a second one in
        // March, a code without an amount, an amount on an enrolment row, a
        // payment of a course number above 32767 (its student has no record),
        // and a row with zeros that is not one.
        d.execute(QStringLiteral("UPDATE basasi SET cuopag = 2, imppag = 700 WHERE nrocur = 1001 "
                                 "AND codalu = 1 AND feccla = ?"),
                  {day("2024-03-06")});
        // A code with amount 0 still counts as a payment and must reach pagos.
        d.execute(basasi, {1001, 3, day("2024-03-11"), 91, 0, 1});
        d.execute(QStringLiteral("UPDATE basasi SET imppag = 2304.03 WHERE nrocur = 1003 AND codalu = 1"));
        d.execute(basasi, {40123, 7, day("2015-03-10"), 5, 120, 1});
        // With both cuopag and imppag at 0 the row is an ordinary class day and must not reach
        // pagos.
        d.execute(basasi, {1001, 2, day("2024-03-06"), 0, 0, 0});
        // What the start-up does before it calls the upgrade.
        d.renameTable(QStringLiteral("usuarios"), QStringLiteral("usuarios_1"));
        // 1001 is the state before the upgrade; tests that want a second run set the marker back
        // to it.
        d.execute(QStringLiteral("INSERT INTO usuarios_1 (usuario, contrasena) VALUES ('ZUL001', 1001)"));
        t.commit();
    }

    // Runs the whole operation as the start-up does after its notice.
    void runUpgrade()
    {
        outcome = datamodel::actualizaVersion2(*database, kToday);
    }

    // Members are destroyed in reverse order, so the database goes before the folder that holds
    // its file.
    TestDir dir;
    std::unique_ptr<db::Database> database;
    datamodel::UpgradeOutcome outcome;
};

TEST_F(Upgrade, SetsTheMarkerAndGivesTheClosingMessage)
{
    runUpgrade();
    EXPECT_EQ(outcome.result, datamodel::UpgradeResult::Done);
    EXPECT_EQ(datamodel::upgradeMessage(outcome),
              QStringLiteral("Actualización a version 2.0.0 terminada. Puede operar"));
    EXPECT_EQ(marker(*database), datamodel::kVersion200);
    // No transaction may be left open, or the program's later writes would hang on it.
    EXPECT_EQ(database->transactionDepth(), 0);
}

TEST(UpgradeTexts, TheNoticeBeforeTheUpgrade)
{
    EXPECT_EQ(datamodel::upgradeNoticeTitle(), QStringLiteral("Atención"));
    // The whole text is compared, so a change in wording or accents has to be made here as well.
    EXPECT_EQ(datamodel::upgradeNoticeText(),
              QStringLiteral("Durante los siguientes 4 minutos se terminará de actualizar el sistema "
                             "Orv Filial, para operar espere hasta que aparezca un mensaje de aviso "
                             "de fin de actualización."));
}

// A row moves when its cuopag or imppag is not 0. Six rows do: the two of 1500, the 700 of March
// 6, code 91 without an amount, the 2304.03 on an enrolment row and the 120 of course 40123. The
// row of student 2 on 2024-03-06 has two zeros and must be absent.
TEST_F(Upgrade, MovesTheOldPaymentsAndOnlyThose)
{
    // Taken before the run because the payments are copied: basasi must still hold them
    // afterwards, under the same rowids.
    const QStringList basasiBefore =
        lines(*database, QStringLiteral("SELECT rowid, quote(cuopag), quote(imppag) FROM basasi ORDER BY rowid"));
    runUpgrade();
    // In the order of the basasi rows; the date as it was, no time of day;
    // descrip and aux1 Null, aux2 0.
    EXPECT_EQ(lines(*database,
                    QStringLiteral("SELECT quote(fechahora), curso, alu, quote(descrip), codpag, importe, "
                                   "quote(aux1), aux2 FROM pagos ORDER BY rowid")),
              (QStringList{
                  "'1900-01-01 00:00:00'|1003|1|NULL|0|2304.03|NULL|0",
                  "'2024-03-04 00:00:00'|1001|1|NULL|1|1500|NULL|0",
                  "'2024-03-04 00:00:00'|1001|2|NULL|1|1500|NULL|0",
                  "'2024-03-06 00:00:00'|1001|1|NULL|2|700|NULL|0",
                  "'2024-03-11 00:00:00'|1001|3|NULL|91|0|NULL|0",
                  "'2015-03-10 00:00:00'|40123|7|NULL|5|120|NULL|0",
              }));
    // basasi keeps its payment columns as they were.
    EXPECT_EQ(lines(*database, QStringLiteral("SELECT rowid, quote(cuopag), quote(imppag) FROM basasi ORDER BY rowid")),
              basasiBefore);
}

TEST_F(Upgrade, MakesPagosAndTabla1AsTheLaterLayoutHasThem)
{
    runUpgrade();
    // The reference file has the same name, base1.mdb, so it needs a folder of its own. The
    // program folder stays the first one.
    TestDir other;
    auto upgraded = fixtures::createEarlierDatabase(other.file(QStringLiteral("base1.mdb")), kKey,
                                                    EarlierLayout::Upgraded200);
    for (const QString &table : {QStringLiteral("pagos"), QStringLiteral("Tabla1")}) {
        SCOPED_TRACE(table.toStdString());
        const db::TableDef made = database->tableDef(table);
        const db::TableDef expected = upgraded->tableDef(table);
        EXPECT_EQ(made.name, expected.name);
        // The loop reads both lists by the same position, so unequal sizes must stop the test
        // before it reads past the end of one.
        ASSERT_EQ(made.fields.size(), expected.fields.size());
        for (int i = 0; i < made.fields.size(); ++i) {
            EXPECT_EQ(made.fields[i].name, expected.fields[i].name);
            EXPECT_EQ(made.fields[i].type, expected.fields[i].type);
            EXPECT_EQ(made.fields[i].size, expected.fields[i].size);
            EXPECT_EQ(made.fields[i].defaultValue, expected.fields[i].defaultValue);
            EXPECT_EQ(made.fields[i].required, expected.fields[i].required);
        }
        // Indexes are compared by position too, so the order in which the upgrade makes them is
        // part of the check.
        ASSERT_EQ(made.indexes.size(), expected.indexes.size());
        for (int i = 0; i < made.indexes.size(); ++i) {
            EXPECT_EQ(made.indexes[i].name, expected.indexes[i].name);
            EXPECT_EQ(made.indexes[i].fields, expected.indexes[i].fields);
            EXPECT_EQ(made.indexes[i].unique, expected.indexes[i].unique);
        }
    }
    // Checked by itself, so that a mistake shared by the upgrade and the reference layout would
    // still show. A short integer ends at 32767 and could not hold a course number such as 40123.
    EXPECT_EQ(database->fields(QStringLiteral("pagos"))[1].type, db::FieldType::Long);
    EXPECT_EQ(database->scalar(QStringLiteral("SELECT count(*) FROM Tabla1")).toInt(), 0);
}

TEST_F(Upgrade, FillsTheEnrolmentRowsFromTheirCourseInstance)
{
    runUpgrade();
    // ini and fin are the expected texts as two digits each of year, month and day; nullptr stands
    // for Null.
    struct Case { int nrocur; int codalu; const char *ini; const char *fin; int asiste; const char *what; };
    // asiste 2 means finished and is due when the end date is not after kToday. Course 2001 ends
    // on 2025-06-15, giving fin 250615 and asiste 2; 2002 ends a day later, giving 250616, and its
    // 0 stays.
    const Case cases[] = {
        {1001, 1, "240304", "240830", 2, "ended long ago: finished"},
        {1001, 2, "240304", "240830", 2, "ended, abandoned before: finished"},
        {1003, 1, "230403", "230929", 2, "ended: finished"},
        {2001, 2, "250106", "250615", 2, "ends today: finished"},
        {2002, 2, "250203", "250616", 0, "ends tomorrow: still running"},
        {1002, 3, "250303", nullptr, 0, "no end date: fin Null, asiste kept"},
        {2003, 3, nullptr, nullptr, 1, "no dates: untouched"},
        {9999, 3, nullptr, nullptr, 0, "no course instance: untouched"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // feccla is part of the condition because the same student has class rows in the same
        // course; the enrolment date picks the one row the upgrade fills.
        db::Snapshot row = database->snapshot(
            QStringLiteral("SELECT ini, fin, asiste FROM basasi WHERE nrocur = ? AND codalu = ? AND feccla = ?"),
            {c.nrocur, c.codalu, kEnrolment});
        // Without a row there is no value to read, so the test ends here.
        ASSERT_FALSE(row.eof());
        // A Null is compared as an invalid QVariant, so an empty text stored in its place fails
        // the check.
        EXPECT_EQ(row.value(0), c.ini ? QVariant(QString::fromLatin1(c.ini)) : QVariant());
        EXPECT_EQ(row.value(1), c.fin ? QVariant(QString::fromLatin1(c.fin)) : QVariant());
        EXPECT_EQ(row.value(2).toInt(), c.asiste);
    }
    // Class rows keep Null and their presence.
    EXPECT_EQ(lines(*database, QStringLiteral("SELECT quote(ini), quote(fin), asiste FROM basasi "
                                              "WHERE nrocur = 1001 AND codalu = 1 AND feccla <> ? "
                                              "ORDER BY feccla"),
                    {kEnrolment}),
              (QStringList{"NULL|NULL|1", "NULL|NULL|1"}));
}

TEST_F(Upgrade, RecreatesTipoIniAndFinAsEmptyLastColumns)
{
    // Both counts are taken before the run, because making a column anew must not lose a row.
    const int courses = database->scalar(QStringLiteral("SELECT count(*) FROM maecur")).toInt();
    const int rows = database->scalar(QStringLiteral("SELECT count(*) FROM basasi")).toInt();
    runUpgrade();

    // The expected columns come from the program's own definition of maecur, so order and names
    // are checked against what the rest of the code uses.
    QStringList maecur;
    for (const db::Field &f : datamodel::maecur().fields)
        maecur << f.name;
    EXPECT_EQ(columnNames(*database, QStringLiteral("maecur")), maecur);
    EXPECT_EQ(maecur.last(), QStringLiteral("tipo"));
    EXPECT_EQ(database->fields(QStringLiteral("maecur")).last().size, 1);
    // The count of Nulls must equal the number of courses from before: no row lost and none with a
    // value in tipo.
    EXPECT_EQ(database->scalar(QStringLiteral("SELECT count(*) FROM maecur WHERE tipo IS NULL")).toInt(),
              courses);

    EXPECT_EQ(columnNames(*database, QStringLiteral("basasi")),
              (QStringList{"nrocur", "codalu", "feccla", "cuopag", "imppag", "asiste", "ini", "fin"}));
    // Position 6 is ini; its size of 6 is the length of a date such as 250615.
    EXPECT_EQ(database->fields(QStringLiteral("basasi"))[6].size, 6);
    EXPECT_EQ(database->scalar(QStringLiteral("SELECT count(*) FROM basasi")).toInt(), rows);
    // The key index must still be there after the columns have been made anew.
    EXPECT_FALSE(database->findIndex(QStringLiteral("basasi"), QStringLiteral("PrimaryKey")).isEmpty());
}

TEST_F(Upgrade, StoredQueriesGiveTheRollAndTheTotalsTheClassDayWindowReads)
{
    // A stored query of that name with another shape. If the upgrade left it in place, the reads
    // of alu, curso and mes below would fail.
    database->createView(QStringLiteral("Consulta5"), QStringLiteral("SELECT 1 AS old"));
    runUpgrade();
    QStringList views = database->views();
    // Sorted because the check is about which views exist, not the order they are listed in.
    views.sort();
    EXPECT_EQ(views, (QStringList{"Consulta1", "Consulta5", "Consulta6"}));

    // The roll of 2024-03-04: only students that have a record.
    EXPECT_EQ(lines(*database,
                    QStringLiteral("select codalu, apellido, nombres, asiste from consulta1 "
                                   "where nrocur = ? and feccla = ? order by apellido, nombres"),
                    {1001, day("2024-03-04")}),
              (QStringList{"1|GARCIA|ANA|1", "2|PEREZ|JOSE LUIS|1"}));

    // Months as "mm/yyyy" text.
    EXPECT_EQ(lines(*database, QStringLiteral("SELECT alu, curso, quote(mes), sump FROM Consulta5")),
              (QStringList{"1|1001|'03/2024'|2200", "1|1003|'01/1900'|2304.03", "2|1001|'03/2024'|1500",
                           "3|1001|'03/2024'|0", "7|40123|'03/2015'|120"}));
    // The same sums without the month: 1500 on March 4 and 700 on March 6 give 2200 for student 1
    // in course 1001. Student 3 appears with 0, as the payment with code 91 has no amount.
    EXPECT_EQ(lines(*database, QStringLiteral("SELECT alu, curso, sump FROM Consulta6")),
              (QStringList{"1|1001|2200", "1|1003|2304.03", "2|1001|1500", "3|1001|0", "7|40123|120"}));

    // The totals of the roll, lined up through Tabla1 as the window fills it.
    for (int student : {2, 1, 3})
        database->execute(QStringLiteral("INSERT INTO Tabla1 (nro, mest, cursot) VALUES (?, ?, ?)"),
                          {student, QDate(2024, 3, 4).toString(QStringLiteral("MM/yyyy")), 1001});
    // The left join keeps a line for each row of Tabla1, and the rowid keeps the order of
    // insertion: students 2, 1, 3 give 1500, 2200, 0. The match needs mest and mes in the same
    // "03/2024" form.
    EXPECT_EQ(lines(*database, QStringLiteral("select sump from tabla1 left join consulta5 "
                                              "on consulta5.alu = tabla1.nro and tabla1.cursot = consulta5.curso "
                                              "and tabla1.mest = consulta5.mes order by tabla1.rowid")),
              (QStringList{"1500", "2200", "0"}));
}

TEST_F(Upgrade, Consulta1WritesPresenceIntoBasasi)
{
    runUpgrade();
    // SQLite does not update a view by itself; the statement works through a trigger on the view.
    // Course, student and date together name the one basasi row to write.
    const QString update = QStringLiteral(
        "UPDATE Consulta1 SET asiste = ? WHERE nrocur = ? AND codalu = ? AND feccla = ?");
    // The check after it lists all class rows of the course, so a write that reached a further row
    // would show. The 0 of student 2 on 2024-03-06 was there before, from SetUp.
    database->execute(update, {0, 1001, 2, day("2024-03-04")});
    EXPECT_EQ(lines(*database, QStringLiteral("SELECT codalu, quote(feccla), asiste FROM basasi "
                                              "WHERE nrocur = 1001 AND feccla <> ? ORDER BY feccla, codalu"),
                    {kEnrolment}),
              (QStringList{"1|'2024-03-04 00:00:00'|1", "2|'2024-03-04 00:00:00'|0",
                           "1|'2024-03-06 00:00:00'|1", "2|'2024-03-06 00:00:00'|0",
                           "3|'2024-03-11 00:00:00'|1"}));
    // Back to 1, so that setting presence is tried as well as clearing it.
    database->execute(update, {1, 1001, 2, day("2024-03-04")});
    EXPECT_EQ(database->scalar(QStringLiteral("SELECT asiste FROM basasi WHERE nrocur = 1001 AND codalu = 2 "
                                              "AND feccla = ?"),
                               {day("2024-03-04")}).toInt(),
              1);

    // Only presence goes through it: another column is refused, not lost.
    const QStringList before = dump(*database);
    // The statement also sets asiste, which by itself would be accepted; the refusal must cover
    // the whole statement, and the dump proves that no part of it was kept.
    EXPECT_THROW(database->execute(QStringLiteral("UPDATE Consulta1 SET apellido = 'X', asiste = 0 "
                                                  "WHERE codalu = 1")),
                 db::Error);
    EXPECT_EQ(dump(*database), before);
}

TEST_F(Upgrade, RunningItAgainGivesTheSameFile)
{
    runUpgrade();
    const QStringList first = dump(*database);
    // A later import fills tipo; then the marker is set back.
    database->execute(QStringLiteral("UPDATE maecur SET tipo = 'S'"));
    // With the marker at 1001 the upgrade runs in full again. The equal dumps then mean that tipo
    // is Null once more in spite of the 'S', and that pagos does not hold its payments twice.
    database->execute(QStringLiteral("UPDATE usuarios_1 SET contrasena = 1001 WHERE usuario = 'ZUL001'"));
    runUpgrade();
    EXPECT_EQ(dump(*database), first);
}

// A file upgraded and then indexed by the start-up's index step, whose marker
// says 1001 again: the index that names ini and fin would keep them from being
// made anew. The upgrade drops it; the index step makes it again.
TEST_F(Upgrade, RunningItAgainAfterTheIndexStepGivesTheSameFile)
{
    runUpgrade();
    datamodel::creaIndices(*database);
    // Without this index the case would be the same as the one above, so its presence is required.
    ASSERT_FALSE(database->findIndex(QStringLiteral("basasi"), QStringLiteral("feccla")).isEmpty());
    // Taken after the index step, so the comparison at the end has to run that step again too.
    const QStringList first = dump(*database);
    database->execute(QStringLiteral("UPDATE usuarios_1 SET contrasena = 1001 WHERE usuario = 'ZUL001'"));

    ASSERT_NO_THROW(runUpgrade());
    EXPECT_EQ(outcome.result, datamodel::UpgradeResult::Done);
    EXPECT_EQ(marker(*database), datamodel::kVersion200);
    // The columns from position 6 on must be exactly ini and fin, so the second run added no
    // further pair.
    EXPECT_EQ(columnNames(*database, QStringLiteral("basasi")).mid(6),
              (QStringList{QStringLiteral("ini"), QStringLiteral("fin")}));
    datamodel::creaIndices(*database);
    // The same indexes, whatever order the file keeps them in.
    const auto indexesSorted = [](QStringList lines) {
        // Sorts each unbroken run of index lines, which keeps them under their own table. Row
        // lines cannot be mixed in, as a rowid follows their two spaces.
        for (qsizetype i = 0; i < lines.size();) {
            qsizetype end = i;
            while (end < lines.size() && lines[end].startsWith(QStringLiteral("  index ")))
                ++end;
            std::sort(lines.begin() + i, lines.begin() + end);
            // The loop header does not advance i, so this must. For table, index b, index a, row:
            // i goes from 0 to 1, then the run from 1 to 3 is sorted and i goes on at 3.
            i = end == i ? i + 1 : end;
        }
        return lines;
    };
    EXPECT_EQ(indexesSorted(dump(*database)), indexesSorted(first));
}

TEST_F(Upgrade, AFileAnotherWorkstationUpgradedMeanwhileIsLeftAlone)
{
    runUpgrade();
    // A payment entered after the other workstation's upgrade. basasi has no such row, so a run
    // that filled pagos anew from basasi would lose it.
    database->execute(QStringLiteral("INSERT INTO pagos (fechahora, curso, alu, codpag, importe) "
                                     "VALUES (?, 1001, 1, 3, 1500)"),
                      {day("2025-06-15")});
    const QStringList before = dump(*database);
    // Called directly, without the step around it, to show that upgradeTo200 itself leaves a file
    // alone whose marker is already at the new version.
    datamodel::upgradeTo200(*database, kToday);
    EXPECT_EQ(dump(*database), before);
}

// Where the upgrade fails; each failure leaves the file exactly as it was.
struct Failure
{
    // Also gives the test its name, so the letters and digits of the texts must differ from case
    // to case.
    const char *what;
    const char *sql;     // run before the upgrade
    const char *error;   // part of the error's text
};

// Takes SetUp and the members from Upgrade and adds the parameter, so each failure starts from the
// same file as the other cases.
class UpgradeFailure : public Upgrade, public ::testing::WithParamInterface<Failure>
{
};

TEST_P(UpgradeFailure, LeavesTheFileAsItWasAndTheNextStartRunsItAgain)
{
    database->execute(QString::fromLatin1(GetParam().sql));
    // Taken after the obstacle is in place, so that the obstacle belongs to the state to be kept.
    const QStringList before = dump(*database);
    // A try block instead of EXPECT_THROW, because the text of the error is checked too. Without
    // the failure added at its end, an upgrade that went through would pass unnoticed.
    try {
        datamodel::actualizaVersion2(*database, kToday);
        ADD_FAILURE() << "the upgrade did not fail";
    } catch (const db::Error &error) {
        EXPECT_TRUE(error.message().contains(QString::fromLatin1(GetParam().error)))
            << error.message().toStdString();
    }
    // The error must leave no transaction open, or the dump would read changes that are not yet
    // undone.
    EXPECT_EQ(database->transactionDepth(), 0);
    EXPECT_EQ(dump(*database), before);   // the marker at 1001 included
}

// Each statement blocks another part of the work: a table holds the name of a stored query, a view
// holds the name Tabla1, since SQLite keeps tables and views under one set of names, triggers
// refuse the update of asiste or of the marker, and the last case removes the row the marker is
// kept in.
INSTANTIATE_TEST_SUITE_P(
    Upgrade, UpgradeFailure,
    ::testing::Values(
        Failure{"a stored query cannot be made",
                "CREATE TABLE Consulta6 (x SHORT INTEGER)", "Consulta6"},
        Failure{"Tabla1 cannot be made",
                "CREATE VIEW Tabla1 AS SELECT 1 AS nro", "Tabla1"},
        Failure{"an enrolment row cannot be saved",
                "CREATE TRIGGER refuse BEFORE UPDATE OF asiste ON basasi "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END", "refused"},
        Failure{"the marker cannot be saved",
                "CREATE TRIGGER refuse BEFORE UPDATE ON usuarios_1 "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END", "refused"},
        Failure{"the marker row is missing",
                "DELETE FROM usuarios_1 WHERE usuario = 'ZUL001'", "no hay registro actual"}),
    [](const ::testing::TestParamInfo<Failure> &info) {
        // GoogleTest does not accept spaces in a test name, so just letters and digits are kept:
        // "Tabla1 cannot be made" becomes Tabla1cannotbemade.
        std::string name;
        // The cast matters: isalnum is undefined for a negative char.
        for (const char *c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

TEST_F(Upgrade, AfterAFailureTheNextRunCompletes)
{
    database->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON usuarios_1 "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(datamodel::actualizaVersion2(*database, kToday), db::Error);
    database->execute(QStringLiteral("DROP TRIGGER refuse"));
    runUpgrade();
    EXPECT_EQ(marker(*database), datamodel::kVersion200);
    // Six payments, the number a first run gives: nothing of the failed run stayed behind to be
    // counted twice.
    EXPECT_EQ(database->scalar(QStringLiteral("SELECT count(*) FROM pagos")).toInt(), 6);
}

TEST_F(Upgrade, AFailedRunOverAnUpgradedFileKeepsTheColumnsItWouldRebuild)
{
    runUpgrade();
    // This value and the Tabla1 row below cannot be worked out from the rest of the file, so they
    // are back after the failure only if the run was truly undone.
    database->execute(QStringLiteral("UPDATE maecur SET tipo = 'S'"));
    database->execute(QStringLiteral("UPDATE usuarios_1 SET contrasena = 1001 WHERE usuario = 'ZUL001'"));
    database->execute(QStringLiteral("INSERT INTO Tabla1 (nro, mest, cursot) VALUES (1, '03/2024', 1001)"));
    database->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON usuarios_1 "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QStringList before = dump(*database);
    EXPECT_THROW(datamodel::actualizaVersion2(*database, kToday), db::Error);
    EXPECT_EQ(dump(*database), before);
}

TEST_F(Upgrade, WithoutBase1InTheProgramFolderItChangesNothingAndSaysSo)
{
    TestDir elsewhere;
    // The database stays open from its old folder, so the outcome depends on the file being found
    // in the program folder, not on the open connection.
    settings::setProgramFolder(elsewhere.path());
    const QStringList before = dump(*database);
    runUpgrade();
    EXPECT_EQ(outcome.result, datamodel::UpgradeResult::FileMissing);
    EXPECT_EQ(datamodel::upgradeMessage(outcome),
              QStringLiteral("No se encuentra en la carpeta del programa Orv Filial"));
    // The check for the file must come before any change, so even the marker is still at 1001.
    EXPECT_EQ(dump(*database), before);
    EXPECT_EQ(database->transactionDepth(), 0);
}

TEST(UpgradeEdges, WithoutOldPaymentsPagosIsEmptyWithItsIndexes)
{
    TestDir dir;
    settings::setProgramFolder(dir.path());
    // The name in capitals must be found just as base1.mdb is. The sample data is not added, which
    // leaves basasi without payments.
    auto database = fixtures::createEarlierDatabase(dir.file(QStringLiteral("BASE1.MDB")), kKey,
                                                    EarlierLayout::Before200);
    // A plain TEST has no SetUp from the fixture, so the renaming and the marker row that the
    // upgrade expects are done here by hand.
    database->renameTable(QStringLiteral("usuarios"), QStringLiteral("usuarios_1"));
    database->execute(QStringLiteral("INSERT INTO usuarios_1 (usuario, contrasena) VALUES ('ZUL001', 1001)"));
    EXPECT_EQ(datamodel::actualizaVersion2(*database, kToday).result, datamodel::UpgradeResult::Done);
    EXPECT_EQ(database->scalar(QStringLiteral("SELECT count(*) FROM pagos")).toInt(), 0);
    QStringList indexes;
    for (const db::Index &i : database->indexes(QStringLiteral("pagos")))
        indexes << i.name;
    // These four come with the table itself; alucurso is not among them, as creaIndices adds it in
    // a later step.
    EXPECT_EQ(indexes, (QStringList{"PrimaryKey", "curso", "alu", "codpag"}));
    EXPECT_EQ(marker(*database), datamodel::kVersion200);
}

TEST(UpgradeEdges, APaymentPagosRefusesIsLeftOutAndTheRestMoves)
{
    // A damaged file whose basasi lost its key index holds the same row twice.
    TestDir dir;
    settings::setProgramFolder(dir.path());
    auto database = fixtures::createEarlierDatabase(dir.file(QStringLiteral("base1.mdb")), kKey,
                                                    EarlierLayout::Before200);
    // The engine's name for the key index of basasi. With it in place the second insert below
    // would be refused.
    database->execute(QStringLiteral("DROP INDEX basasi__PrimaryKey"));
    const QString insert = QStringLiteral(
        "INSERT INTO basasi (nrocur, codalu, feccla, cuopag, imppag, asiste) VALUES (?, ?, ?, ?, ?, 1)");
    // The first two rows share course, student, date and code and differ just in the amount. The
    // one of 1500 is reached first and is kept; the 900 is refused by pagos and left out.
    database->execute(insert, {1001, 1, day("2024-03-04"), 1, 1500});
    database->execute(insert, {1001, 1, day("2024-03-04"), 1, 900});
    database->execute(insert, {1001, 2, day("2024-03-04"), 1, 1500});
    database->renameTable(QStringLiteral("usuarios"), QStringLiteral("usuarios_1"));
    database->execute(QStringLiteral("INSERT INTO usuarios_1 (usuario, contrasena) VALUES ('ZUL001', 1001)"));
    // A refused payment does not count as a failure: the outcome is still Done, and the row of
    // student 2 after it must move.
    EXPECT_EQ(datamodel::actualizaVersion2(*database, kToday).result, datamodel::UpgradeResult::Done);
    EXPECT_EQ(lines(*database, QStringLiteral("SELECT alu, importe FROM pagos ORDER BY rowid")),
              (QStringList{"1|1500", "2|1500"}));
}

} // namespace
