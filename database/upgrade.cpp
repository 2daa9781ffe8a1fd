#include "database/upgrade.h"

#include "database/schema_steps.h"
#include "database/shipped_tables.h"
#include "platform/fs/files.h"
#include "platform/settings.h"

#include <QDir>

namespace datamodel {

namespace {

using db::Field;
using db::FieldType;
using db::TableDef;

const QString kNoticeTitle = QStringLiteral("Atención");
const QString kNotice = QStringLiteral(
    "Durante los siguientes 4 minutos se terminará de actualizar el sistema Orv Filial, para "
    "operar espere hasta que aparezca un mensaje de aviso de fin de actualización.");
const QString kFileMissing = QStringLiteral("No se encuentra en la carpeta del programa Orv Filial");
const QString kDone = QStringLiteral("Actualización a version 2.0.0 terminada. Puede operar");

// The enrolment row of a student in a course instance carries this class date.
const QDate kEnrolmentDate(1900, 1, 1);

Field field(const char *name, FieldType type, int size = 0, const QVariant &defaultValue = {})
{
    return Field{QString::fromLatin1(name), type, size, defaultValue, false};
}

// Runs `step` in a savepoint of its own. When it fails, the step alone is
// undone and the upgrade goes on; a failure that has ended the whole
// transaction (the engine does that on a full disk or an I/O error) is not
// passed over, since nothing done before it would be kept.
template <typename Step>
void passOver(db::Database &database, Step step)
{
    const int depth = database.transactionDepth();
    try {
        db::Transaction savepoint(database);
        step();
        savepoint.commit();
    } catch (const db::Error &) {
        if (database.transactionDepth() != depth)
            throw;
    }
}

// A field cannot be dropped while an index names it, and the start-up's
// index step names ini and fin in an index of basasi: on a file upgraded and
// indexed before, those indexes go first. The index step, which runs after
// the upgrade, makes them again.
void dropStepIndexesNaming(db::Database &database, const QString &table, const QString &field)
{
    for (const IndiceTabla &i : indicesHistoria())
        if (i.tabla.compare(table, Qt::CaseInsensitive) == 0 && i.indice.fields.contains(field, Qt::CaseInsensitive)
            && !database.findIndex(table, i.indice.name).isEmpty())
            database.dropIndex(table, i.indice.name);
}

// Drops `name` from `table` when it is there (rebuilding the table with its
// other columns, rows and indexes), and appends it again, empty, as the last
// column.
void recreateField(db::Database &database, const QString &table, const Field &f)
{
    dropStepIndexesNaming(database, table, f.name);
    passOver(database, [&] {
        if (database.hasField(table, f.name))
            database.dropField(table, f.name);
    });
    database.addField(table, f);
}

// Payments made on a class day used to be kept in that day's basasi row
// (cuopag, imppag), and a few in the enrolment row. Each such row becomes one
// movement of pagos, dated as the row (no time of day), in the order of the
// rows. A row that pagos refuses (a key already there, a Null in the key) is
// left out; any other failure fails the upgrade. basasi is not changed.
void moveOldPayments(db::Database &database)
{
    database.execute(QStringLiteral(
        "INSERT OR IGNORE INTO pagos (fechahora, curso, alu, codpag, importe, aux2) "
        "SELECT feccla, nrocur, codalu, cuopag, imppag, 0 FROM basasi "
        "WHERE cuopag <> 0 OR imppag <> 0 ORDER BY rowid"));
}

// Each enrolment row takes the dates of its course instance: ini from fecini
// and fin from fecfin as "yymmdd" text, and asiste 2 (finished) when fecfin is
// on or before today. A date that is Null leaves its column Null; a row whose
// course instance is missing or has neither date is not touched.
void fillEnrolmentRows(db::Database &database, const QDate &today)
{
    // SQLite's strftime has no two-digit year: the four-digit form, cut.
    database.execute(
        QStringLiteral(
            "UPDATE basasi SET "
            "ini = (SELECT substr(strftime('%Y%m%d', b.fecini), 3) FROM bascur b "
            "WHERE b.nrocur = basasi.nrocur), "
            "fin = (SELECT substr(strftime('%Y%m%d', b.fecfin), 3) FROM bascur b "
            "WHERE b.nrocur = basasi.nrocur), "
            "asiste = CASE WHEN (SELECT julianday(b.fecfin) FROM bascur b "
            "WHERE b.nrocur = basasi.nrocur) <= julianday(?) THEN 2 ELSE asiste END "
            "WHERE feccla = ? AND EXISTS (SELECT 1 FROM bascur b WHERE b.nrocur = basasi.nrocur "
            "AND (b.fecini IS NOT NULL OR b.fecfin IS NOT NULL))"),
        {today, kEnrolmentDate});
}

// The marker row as the start-up finds it: the first "ZUL001" on the index
// "usu". Seeks it in `users`; false when it is missing.
bool seekMarker(db::TableRecordset &users)
{
    users.setIndex(QStringLiteral("usu"));
    return users.seek(QString::fromLatin1(installation::kVersionMarker));
}

} // namespace

TableDef pagos()
{
    TableDef t{QStringLiteral("pagos"),
               {field("fechahora", FieldType::Date), field("curso", FieldType::Long),
                field("alu", FieldType::Long), field("descrip", FieldType::Text, 30),
                field("codpag", FieldType::Byte), field("importe", FieldType::Double, 0, 0),
                field("aux1", FieldType::Text, 30), field("aux2", FieldType::Double, 0, 0)},
               {}};
    // The key's fields cannot hold Null.
    for (int i = 0; i < 3; ++i)
        t.fields[i].required = true;
    t.indexes = {
        db::Index{QStringLiteral("PrimaryKey"),
                  {QStringLiteral("fechahora"), QStringLiteral("curso"), QStringLiteral("alu")},
                  true},
        db::Index{QStringLiteral("curso"), {QStringLiteral("curso")}, false},
        db::Index{QStringLiteral("alu"), {QStringLiteral("alu")}, false},
        db::Index{QStringLiteral("codpag"), {QStringLiteral("codpag")}, false},
    };
    return t;
}

TableDef tabla1()
{
    return TableDef{QStringLiteral("Tabla1"),
                    {field("nro", FieldType::Long, 0, 0), field("mest", FieldType::Text, 7),
                     field("cursot", FieldType::Long, 0, 0),
                     field("impi", FieldType::Double, 0, 0)},
                    {}};
}

void recreateStoredQueries(db::Database &database)
{
    db::Transaction transaction(database);
    for (const char *name : {"Consulta1", "Consulta2", "Consulta3", "Consulta5", "Consulta6"})
        passOver(database, [&] { database.dropView(QString::fromLatin1(name)); });

    // The class-day window's roll: each basasi row whose student exists.
    database.createView(QStringLiteral("Consulta1"),
                        QStringLiteral("SELECT basasi.codalu, basasi.nrocur, maealu.apellido, "
                                       "maealu.nombres, basasi.asiste, basasi.feccla "
                                       "FROM basasi INNER JOIN maealu ON basasi.codalu = maealu.codalu"));
    // The roll writes presence through it. A change of any other column is
    // refused rather than lost without a word.
    database.execute(QStringLiteral(
        "CREATE TRIGGER \"Consulta1__update\" INSTEAD OF UPDATE ON \"Consulta1\" BEGIN "
        "SELECT RAISE(ABORT, 'Consulta1: only asiste can be changed') "
        "WHERE NEW.codalu IS NOT OLD.codalu OR NEW.nrocur IS NOT OLD.nrocur "
        "OR NEW.feccla IS NOT OLD.feccla OR NEW.apellido IS NOT OLD.apellido "
        "OR NEW.nombres IS NOT OLD.nombres; "
        "UPDATE basasi SET asiste = NEW.asiste "
        "WHERE nrocur = OLD.nrocur AND codalu = OLD.codalu AND feccla = OLD.feccla; "
        "END"));
    // Payments per student, course instance and month; mes is "mm/yyyy", the
    // form in which Tabla1.mest holds the month the class-day window lines up.
    database.createView(QStringLiteral("Consulta5"),
                        QStringLiteral("SELECT alu, curso, strftime('%m/%Y', fechahora) AS mes, "
                                       "sum(importe) AS sump FROM pagos "
                                       "GROUP BY alu, curso, strftime('%m/%Y', fechahora) "
                                       "ORDER BY alu, curso, mes"));
    // Payments per student and course instance.
    database.createView(QStringLiteral("Consulta6"),
                        QStringLiteral("SELECT alu, curso, sum(importe) AS sump FROM pagos "
                                       "GROUP BY alu, curso ORDER BY alu, curso"));
    transaction.commit();
}

void upgradeTo200(db::Database &database, const QDate &today)
{
    db::Transaction transaction(database, db::Transaction::SetUp::Step);

    // Tested again inside the transaction: another workstation that started
    // at the same time may have upgraded the file while this one waited, and
    // its users may already have entered payments that a second run would drop.
    {
        db::TableRecordset users = database.table(QString::fromLatin1(kUsuarios1));
        if (seekMarker(users) && users.value(QStringLiteral("contrasena")).toInt() != kVersionBefore200) {
            transaction.rollback();
            return;
        }
    }

    recreateStoredQueries(database);

    for (const TableDef &t : {pagos(), tabla1()})
        passOver(database, [&] { database.dropTable(t.name); });
    database.createTable(tabla1());
    database.createTable(pagos());

    moveOldPayments(database);

    recreateField(database, QStringLiteral("maecur"), field("tipo", FieldType::Text, 1));
    recreateField(database, QStringLiteral("basasi"), field("ini", FieldType::Text, 6));
    recreateField(database, QStringLiteral("basasi"), field("fin", FieldType::Text, 6));

    fillEnrolmentRows(database, today);

    // The marker moves last, inside the transaction: until the commit the file
    // still says 1001 and the next start runs the upgrade again. A missing
    // marker row fails here (no current record).
    {
        db::TableRecordset users = database.table(QString::fromLatin1(kUsuarios1));
        seekMarker(users);
        users.edit();
        users.setValue(QStringLiteral("contrasena"), kVersion200);
        users.update();
    }

    transaction.commit();
}

QString upgradeNoticeTitle()
{
    return kNoticeTitle;
}

QString upgradeNoticeText()
{
    return kNotice;
}

QString upgradeMessage(const UpgradeOutcome &outcome)
{
    return outcome.result == UpgradeResult::FileMissing ? kFileMissing : kDone;
}

UpgradeOutcome actualizaVersion2(db::Database &database, const QDate &today)
{
    if (!files::fileExists(installation::workingDatabasePath(settings::programFolder())))
        return {UpgradeResult::FileMissing};
    upgradeTo200(database, today);
    return {UpgradeResult::Done};
}

} // namespace datamodel
