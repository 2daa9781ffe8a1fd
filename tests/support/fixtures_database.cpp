/*
 * Builds the databases and bytes that tests run against. The earlier layouts are not written out
 * in full: they are derived from the shipped table definitions by dropping, retyping, renaming and
 * adding, so a change to the shipped tables reaches them too. The sample rows are written once and
 * pass through one insert helper, which asks the open database what columns its table has. A
 * caller therefore creates a database first and adds the sample data to it afterwards. Two further
 * helpers leave a rollback journal beside a closed database and produce repeatable bytes.
 */
#include "support/fixtures_database.h"

#include "database/makedb.h"
#include "database/shipped_tables.h"
#include "database/upgrade.h"
#include "program/password.h"

#include <QFile>
#include <QPair>
#include <QStringList>

#include <stdexcept>
#include <sys/stat.h>

namespace fixtures {

namespace {

using db::Field;
using db::FieldType;
using db::TableDef;

// Throws when the field is missing, so a renamed shipped column stops the tests here instead of
// leaving an earlier layout with a column it should not have. The name must match exactly, case
// included.
void removeField(TableDef &def, const QString &name)
{
    for (int i = 0; i < def.fields.size(); ++i)
        if (def.fields[i].name == name) {
            // Returning at once matters: the removal shifts the later fields down, and the index
            // would no longer fit them.
            def.fields.removeAt(i);
            return;
        }
    throw std::logic_error("no such field in the fixture layout");
}


// Dates are stored as text with a midnight time: "2024-03-04" becomes "2024-03-04 00:00:00". Dates
// compared or joined across tables must all come through here to match.
QString day(const char *isoDate)
{
    return QString::fromLatin1(isoDate) + QStringLiteral(" 00:00:00");
}

// The class date that sets an enrolment row of basasi apart from an attendance row, which carries
// the real date of a class.
const QString kEnrolment = day("1900-01-01");

using Values = QList<QPair<QString, QVariant>>;

// Inserts the values of the columns the table has; the others are left out.
void insertRow(db::Database &database, const QString &table, const Values &values)
{
    // Names are compared in lower case on both sides, so the spelling in a layout does not matter.
    // A name that matches no column is dropped without an error, a mistyped one included.
    QStringList present;
    for (const Field &f : database.fields(table))
        present.append(f.name.toLower());
    QStringList columns;
    QStringList marks;
    QVariantList params;
    // Columns, marks and parameters grow together in one pass, so the nth mark belongs to the nth
    // column and value.
    for (const auto &[column, value] : values) {
        if (!present.contains(column.toLower()))
            continue;
        columns.append(db::quoteIdentifier(column));
        marks.append(QStringLiteral("?"));
        params.append(value);
    }
    // Identifiers cannot be bound as parameters, so they are quoted into the text while the values
    // are bound. Passing all three to one arg call also keeps a percent sign in a name from being
    // taken for a place marker.
    database.execute(QStringLiteral("insert into %1 (%2) values (%3)")
                         .arg(db::quoteIdentifier(table), columns.join(QStringLiteral(", ")),
                              marks.join(QStringLiteral(", "))),
                     params);
}

// The renamed table is looked for first, so it wins if a database has both. The outer loop must
// stay the one over names for that to hold, whatever order the tables are listed in.
QString usersTable(db::Database &database)
{
    for (const char *name : {datamodel::kUsuarios1, datamodel::kUsuarios})
        for (const QString &table : database.tables())
            if (table == QLatin1String(name))
                return table;
    throw std::logic_error("the fixture database has no users table");
}

void addCourses(db::Database &d)
{
    struct Course { int code; const char *descri; const char *estado; const char *basper;
                    int cancla; int cancuo; double impcuo; const char *tipo; };
    // The hours total is derived from the class count at two hours a class: 24 classes give 48 for
    // course 101. The codes are the ones that the course instances and prospects below refer to.
    for (const Course &c : {Course{101, "PEINADO", "A", "B", 24, 6, 1500, "N"},
                            Course{102, "COLORIMETRIA", "A", "P", 16, 4, 2100.5, "S"},
                            Course{103, "MAQUILLAJE SOCIAL", "I", "B", 8, 2, 900, "N"}}) {
        insertRow(d, QStringLiteral("maecur"),
                  {{"codcur", c.code}, {"descri", c.descri}, {"desext1", ""}, {"desext2", ""},
                   {"desext3", ""}, {"estado", c.estado}, {"basper", c.basper},
                   {"cancla", c.cancla}, {"vezsem", 2}, {"horcla", 2}, {"hortot", c.cancla * 2},
                   {"cancuo", c.cancuo}, {"impcuo", c.impcuo}, {"certif", "D"}, {"impcur", 0},
                   {"impder", 0}, {"observ", ""}, {"tipo", c.tipo}});
    }
}

void addTeachers(db::Database &d)
{
    struct Teacher { int code; const char *nombre; const char *estado; };
    for (const Teacher &t : {Teacher{1, "GOMEZ MARIA", "A"}, Teacher{2, "PEREZ JUAN", "A"},
                             Teacher{3, "LOPEZ ANA", "I"}}) {
        // Here codpro is a letter, while in bascur the column of that name holds a teacher's
        // codigo.
        insertRow(d, QStringLiteral("maepro"),
                  {{"codigo", t.code}, {"nombre", t.nombre}, {"domici", "SAN MARTIN 100"},
                   {"locali", "CORDOBA"}, {"codpos", "5000"}, {"codpro", "X"},
                   {"telefo", "4123456"}, {"celular", ""}, {"email", ""}, {"obser1", ""},
                   {"obser2", ""}, {"obser3", ""}, {"estado", t.estado},
                   {"fecnac", day("1980-05-17")}, {"fecalt", day("2010-02-01")},
                   {"titulo", "PROFESORA"}, {"califi", "A"}});
    }
}

void addCourseInstances(db::Database &d)
{
    // The dates are variants so that an open end can be stored as null, as for 1002, rather than
    // as an empty text.
    struct Instance { int nrocur; int codcur; int codpro; const char *estado;
                      QVariant fecini; QVariant fecfin; const char *horario; };
    for (const Instance &i :
         {Instance{1001, 101, 1, "A", day("2024-03-04"), day("2024-08-30"), "LU-MI 18 A 20"},
          Instance{1002, 102, 2, "A", day("2025-03-03"), QVariant(), "MA-JU 9 A 11"},
          Instance{1003, 103, 1, "T", day("2023-04-03"), day("2023-09-29"), "SA 10 A 12"}}) {
        insertRow(d, QStringLiteral("bascur"),
                  {{"nrocur", i.nrocur}, {"codcur", i.codcur}, {"codpro", i.codpro},
                   {"codfil", kSampleBranch}, {"observ", ""}, {"estado", i.estado},
                   {"cancuo", 6}, {"impcuo", 1500}, {"fecres", QVariant()},
                   {"fecini", i.fecini}, {"canini", 0}, {"fecfin", i.fecfin}, {"canfin", 0},
                   {"horario", i.horario}, {"clatot", 48}, {"valcur", 10000}});
    }
    // Weekdays count from Sunday as 1: 2024-03-04 is a Monday, hence "2", and 2024-03-06 a
    // Wednesday, hence "4". A new date needs its matching number.
    for (const auto &[date, weekday] : {QPair<const char *, const char *>{"2024-03-04", "2"},
                                        {"2024-03-06", "4"}, {"2024-03-11", "2"}}) {
        insertRow(d, QStringLiteral("clases"),
                  {{"nrocur", 1001}, {"feccla", day(date)}, {"diasem", weekday}, {"aula", 1},
                   {"cancla", 1}, {"hordes", "1800"}, {"horhas", "2000"}});
    }
}

void addStudents(db::Database &d)
{
    struct Student { int code; const char *apellido; const char *nombres; int doc;
                     const char *sexo; };
    for (const Student &s : {Student{1, "GARCIA", "ANA", 30111222, "F"},
                             Student{2, "PEREZ", "JOSE LUIS", 28999888, "M"},
                             Student{3, "MUÑOZ", "MARIA", 35123456, "F"}}) {
        Values v{{"codalu", s.code}, {"apellido", QString::fromUtf8(s.apellido)},
                 {"nombres", s.nombres}, {"filori", kSampleBranch}, {"filact", kSampleBranch},
                 {"tipodocumento", 3}, {"nrodocumento", s.doc}, {"nacionalidad", "ARGENTINA"},
                 {"fechanacimiento", day("1995-07-21")}, {"fechaalta", day("2024-02-20")},
                 {"fechamodificacion", day("2024-02-20")}, {"sexo", s.sexo}, {"estciv", "S"},
                 {"estado", "A"}, {"clave1", 0}, {"clave2", 0}, {"clave3", QVariant()},
                 {"clave4", QVariant()}, {"email", ""}};
        // The other text columns as the registration window leaves an empty box.
        for (const char *empty : {"codposp", "callep", "nrop", "pisop", "dptop", "barriop",
                                  "provinciap", "localidad", "telefono", "entre1", "entre2",
                                  "horari", "estpri", "estsec", "estter", "estuni", "codest1",
                                  "codest2", "codest3", "codest4", "codest5", "codest6", "obs1",
                                  "obs2", "obs3", "alergi", "epilep", "diabet", "asmati",
                                  "hipert", "embara", "tratam", "causa", "cobmed", "nomcob",
                                  "nrocob", "telcob"})
            v.append({QString::fromLatin1(empty), QString()});
        insertRow(d, QStringLiteral("maealu"), v);
    }
    // The counter equals the highest student code above, so adding a student means raising it too,
    // along with kSampleStudents.
    insertRow(d, QStringLiteral("tanumero"), {{"codcom", "A"}, {"period", 99}, {"numero", 3}});
}

void addEnrolments(db::Database &d)
{
    // Decides where payments go, by the table's presence rather than by a layout name, so the
    // shipped layout needs no case of its own. A payment is written in one place, never in both.
    const bool withPagos = d.hasTable(QStringLiteral("pagos"));
    struct Enrolment { int nrocur; int codalu; int asiste; const char *ini; const char *fin;
                       double imppag; };
    // With pagos present, imppag of an enrolment is no amount but a date: fin if set, otherwise
    // ini, read as yymmdd and divided by 100. So 240304 gives 2403.04, and student 2, who left on
    // 240410, has 2404.10.
    for (const Enrolment &e : {Enrolment{1001, 1, 0, "240304", nullptr, 2403.04},
                               Enrolment{1001, 2, 1, "240304", "240410", 2404.10},
                               Enrolment{1002, 3, 0, "250303", nullptr, 2503.03},
                               Enrolment{1003, 1, 0, "230403", nullptr, 2304.03}}) {
        // In these rows asiste 1 marks the abandoned enrolment; in the attendance rows below it
        // means the student came. The date in feccla tells which reading applies.
        insertRow(d, QStringLiteral("basasi"),
                  {{"nrocur", e.nrocur}, {"codalu", e.codalu}, {"feccla", kEnrolment},
                   {"cuopag", 0}, {"imppag", withPagos ? e.imppag : 0.0}, {"asiste", e.asiste},
                   {"ini", e.ini}, {"fin", e.fin ? QVariant(e.fin) : QVariant()}});
    }
    // Attendance; before 2.0.0 a payment made on a class day was kept in its row.
    struct Attendance { int codalu; const char *date; int cuopag; double imppag; };
    for (const Attendance &a : {Attendance{1, "2024-03-04", 1, 1500},
                                Attendance{2, "2024-03-04", 1, 1500},
                                Attendance{1, "2024-03-06", 0, 0}}) {
        insertRow(d, QStringLiteral("basasi"),
                  {{"nrocur", 1001}, {"codalu", a.codalu}, {"feccla", day(a.date)},
                   {"cuopag", withPagos ? 0 : a.cuopag}, {"imppag", withPagos ? 0.0 : a.imppag},
                   {"asiste", 1}});
        // The class of 2024-03-06 has no payment, so three attendance rows yield two rows in
        // pagos.
        if (withPagos && a.cuopag != 0)
            insertRow(d, QStringLiteral("pagos"),
                      {{"fechahora", day(a.date)}, {"curso", 1001}, {"alu", a.codalu},
                       {"descrip", "CUOTA 1"}, {"codpag", a.cuopag}, {"importe", a.imppag},
                       {"aux1", QStringLiteral("ADMIN").leftJustified(10)}, {"aux2", 0}});
    }
}

void addProspects(db::Database &d)
{
    struct Prospect { int codfil; int nrodni; int codcur1; int codcur2; const char *nomint; };
    // The first prospect has the document number of student 1, so the set holds a person who is
    // both. Unused course slots are 0.
    for (const Prospect &p : {Prospect{kSampleBranch, 30111222, 102, 0, "GARCIA ANA"},
                              Prospect{kSampleBranch, 40555666, 101, 103, "SOSA LAURA"},
                              Prospect{7, 33444555, 101, 0, "RIOS PEDRO"}}) {
        Values v{{"codfil", p.codfil}, {"tipdni", 3}, {"nrodni", p.nrodni},
                 {"codcur1", p.codcur1}, {"codcur2", p.codcur2}, {"codcur3", 0},
                 {"codcur4", 0}, {"codcur5", 0}, {"codcur6", 0}, {"fecfor", day("2024-01-15")},
                 {"memo", ""}, {"defasi", "F"}, {"estado", "A"}, {"nomint", p.nomint},
                 {"domint", "BELGRANO 55"}, {"telint", "4555123"}, {"emaint", ""}};
        // Sets every fourth slot, at indexes 3, 7, 11 and so on, so which ones are "1" depends on
        // the order of the returned list. Where intcur lacks these columns, insertRow drops them.
        const QStringList slotColumns = datamodel::intcurSlotColumns();
        for (int i = 0; i < slotColumns.size(); ++i)
            v.append({slotColumns[i], i % 4 == 3 ? QStringLiteral("1") : QStringLiteral("0")});
        insertRow(d, QStringLiteral("intcur"), v);
    }
}

void addUsers(db::Database &d)
{
    const QString table = usersTable(d);
    struct User { const char *name; int password; int level; };
    // The encoded password is stored as a number, so the encoder's result must be all digits:
    // toInt would turn anything else into 0. In the upgraded layout these rows join the version
    // marker already in the table.
    for (const User &u : {User{"ADMIN", 123, 1}, User{"ANA", 456, 3}}) {
        insertRow(d, table,
                  {{"usuario", u.name},
                   {"contrasena", codificaClave(QString::number(u.password)).toInt()},
                   {"nivel", u.level}, {"estado", "A"}});
    }
}

} // namespace

QList<db::TableDef> earlierTables(EarlierLayout layout)
{
    QList<TableDef> tables;
    // Taken by value, so the edits below touch a copy and not the shipped definition.
    for (TableDef t : datamodel::shippedTables()) {
        if (t.name == QLatin1String("bascur")) {
            // Found by position, not by name, so nrocur has to stay the first field of bascur.
            t.fields[0].type = FieldType::Integer;   // nrocur: the earlier layout's mark
        } else if (t.name == QLatin1String("maecur") && layout == EarlierLayout::Before200) {
            removeField(t, QStringLiteral("tipo"));
        } else if (t.name == QLatin1String("basasi") && layout == EarlierLayout::Before200) {
            removeField(t, QStringLiteral("ini"));
            removeField(t, QStringLiteral("fin"));
        } else if (t.name == QLatin1String(datamodel::kUsuarios)
                   && layout == EarlierLayout::Upgraded200) {
            t.name = QString::fromLatin1(datamodel::kUsuarios1);
        }
        tables.append(t);
    }
    // These two are appended, so the shipped list must not contain them already, or
    // createEarlierDatabase would create them twice.
    if (layout == EarlierLayout::Upgraded200) {
        // pagos and Tabla1 as the version-2.0.0 upgrade of this release makes them.
        tables.append(datamodel::pagos());
        tables.append(datamodel::tabla1());
    }
    return tables;
}

std::unique_ptr<db::Database> createEarlierDatabase(const QString &path, const QString &key,
                                                    EarlierLayout layout)
{
    auto database = db::Database::create(path, key);
    // Declared after the database so that, if a step throws, the transaction is destroyed while
    // the database still exists. It refers to the object itself, which lives on when the pointer
    // is returned.
    db::Transaction transaction(*database);
    for (const TableDef &t : earlierTables(layout))
        database->createTable(t);
    if (layout == EarlierLayout::Before200) {
        database->createView(QStringLiteral("Consulta2"),
                             QStringLiteral("select codalu, nrocur, feccla from basasi"));
        // On the sample data this gives two rows, students 1 and 2 of course 1001, whose payments
        // this layout keeps in basasi.
        database->createView(QStringLiteral("Consulta3"),
                             QStringLiteral("select nrocur, codalu from basasi where cuopag <> 0"));
    } else {
        // The marker's 1200 is a plain number in the password column; unlike the passwords of
        // addUsers it does not go through the encoder.
        database->execute(QStringLiteral("insert into usuarios_1 (usuario, contrasena) values (?, ?)"),
                          {QStringLiteral("ZUL001"), 1200});
    }
    transaction.commit();
    return database;
}

void createNewLayoutFile(const QString &path, const QString &key)
{
    datamodel::makeShippedDatabase(path, key, {{QString::fromLatin1(kNewLayoutAccount), 321, 1}},
                                   datamodel::ShippedFile::NewLayout);
}

// Fixed width, 43 characters: the number fills the first three, zero-padded, and the name starts
// at index 3.
QString sampleBranchRecord()
{
    return QStringLiteral("%1").arg(kSampleBranch, 3, 10, QLatin1Char('0'))
        + QStringLiteral("CENTRO").leftJustified(40);
}

void addSampleData(db::Database &database)
{
    db::Transaction transaction(database);
    // The title spells the branch number by hand, so it has to change together with kSampleBranch.
    insertRow(database, QStringLiteral("tatitulomaefil"),
              {{"tatitulo", "ORV FILIAL 012"}, {"maefil1", sampleBranchRecord()},
               {"maefil2", ""}});
    addCourses(database);
    addTeachers(database);
    addCourseInstances(database);
    addStudents(database);
    addEnrolments(database);
    addProspects(database);
    addUsers(database);
    transaction.commit();
}

// A linear congruential generator with a fixed seed; the unsigned arithmetic wraps at 32 bits by
// definition. The top byte is used because the low bits of such a generator repeat after a few
// steps. The first seed becomes 3554416254, so the first byte is 0xD3.
QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, '\0');
    quint32 seed = 12345;
    for (char &c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    return bytes;
}

// Copies the journal while a large write is open, rolls the write back, then puts the copy in
// place again. The journal holds the pages as they were before the write, so playing it back over
// the restored file changes nothing in its content.
bool leaveInterruptedWrite(const QString &path, const QString &key, int mode)
{
    const QString journal = path + QStringLiteral("-journal");
    QByteArray left;
    {
        auto writer = db::Database::open(path, key);
        // More changes than its cache holds: the engine completes the
        // journal and puts changes into the file before the commit, and from
        // then on the journal must be played back.
        writer->execute(QStringLiteral("PRAGMA cache_size = 10"));
        writer->begin();
        writer->execute(QStringLiteral("CREATE TABLE escritura_interrumpida (x MEMO TEXT)"));
        // hex doubles the 1000 random bytes, so 100 rows make about 200,000 characters, far more
        // than ten pages of the usual 4096 bytes.
        writer->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                                       "INSERT INTO escritura_interrumpida SELECT hex(randomblob(1000)) FROM n"));
        // Has to be read before the rollback, which removes the journal. If it cannot be opened,
        // the copy stays empty and the function returns false.
        QFile f(journal);
        if (f.open(QIODevice::ReadOnly))
            left = f.readAll();
        writer->rollback();
    }
    QFile f(journal);
    // The order counts: an empty copy stops the chain before open would create an empty journal,
    // flush brings out a write error that buffering would hide, and the permissions come last so
    // that a read-only mode does not hinder the writing.
    return !left.isEmpty() && f.open(QIODevice::WriteOnly) && f.write(left) == left.size() && f.flush()
           && ::chmod(QFile::encodeName(journal).constData(), mode_t(mode)) == 0;
}

} // namespace fixtures
