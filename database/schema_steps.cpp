#include "database/schema_steps.h"

#include "database/certificate_catalogue.h"
#include "database/shipped_tables.h"
#include "platform/db/database.h"
#include "platform/fs/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>

#include <cerrno>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace datamodel {

namespace {

using db::Field;
using db::FieldType;
using db::TableDef;

// Columns of the tables made here have no default, like any new column of
// the original engine; key columns are required, as a primary index is.
Field column(const char *name, FieldType type, int size = 0)
{
    return Field{QString::fromLatin1(name), type, size, QVariant(), false};
}

const QString kDeudas = QStringLiteral("deudas");
const QString kDeudas2 = QStringLiteral("deudas2");
const QString kMaecerti = QStringLiteral("maecerti");
const QString kCertiemitidos = QStringLiteral("certiemitidos");
const QString kMaealu = QStringLiteral("maealu");

const QString kInsertCatalogueRow = QStringLiteral("insert into maecerti values (?, ?, ?)");
const QString kCountCatalogueRow =
    QStringLiteral("select count(*) from maecerti where CERT_COD = ? and CERT_TIPO = ?");

void insertCatalogueRow(db::Database &database, const CatalogueRow &row)
{
    database.execute(kInsertCatalogueRow, {row.code, QString(QLatin1Char(row.type)),
                                           QString::fromUtf8(row.text)});
}

bool hasCatalogueRow(db::Database &database, const QVariant &code, const QString &type)
{
    return database.scalar(kCountCatalogueRow, {code, type}).toInt() > 0;
}

// Leading and trailing blanks removed; other white space is part of the title.
QString trimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return true;
    default:
        return false;
    }
}

struct FileRow
{
    QVariant code;
    QString title;
};

QList<FileRow> readFileRows(db::Database &file, const QString &type)
{
    QList<FileRow> rows;
    db::Snapshot rs = file.snapshot(
        QStringLiteral("select CERT_COD, CERT_DESCRI from maecerti where CERT_TIPO = ? "
                       "order by CERT_COD"),
        {type});
    for (; !rs.eof(); rs.moveNext())
        rows.append(FileRow{rs.value(0), rs.value(1).toString()});
    return rows;
}

int descriptionSize()
{
    for (const Field &field : maecerti().fields)
        if (field.name == QLatin1String("CERT_DESCRI"))
            return field.size;
    throw std::logic_error("maecerti has no CERT_DESCRI");
}

// Adds one row of the update file; false when it cannot be added: a code
// that is no number, a title empty once trimmed or longer than CERT_DESCRI
// (the catalogue takes no empty title and none longer than its column), or
// an insert the database refuses. A refused insert is undone on its own (a
// savepoint), so the rows before it stay.
bool addFileRow(db::Database &database, const FileRow &row, const QString &type, int maxTitle)
{
    const QString title = trimBlanks(row.title);
    if (!isNumber(row.code) || title.isEmpty() || title.size() > maxTitle)
        return false;
    database.begin();
    try {
        database.execute(kInsertCatalogueRow, {row.code, type, title});
        database.commit();
    } catch (const db::Error &) {
        database.rollback();
        // A failure that cost the whole transaction is no refused row.
        if (database.transactionDepth() == 0)
            throw;
        return false;
    }
    return true;
}

} // namespace

// --- Tables ----------------------------------------------------------------------------

TableDef deudas(DeudasLayout layout)
{
    TableDef t{kDeudas,
               {column("DEUDAS_NROCUR", FieldType::Double),
                column("DEUDAS_DESCRI", FieldType::Text, 100),
                column("DEUDAS_CODALU", FieldType::Double),
                column("DEUDAS_PAGADOCUOTA", FieldType::Double),
                column("DEUDAS_PAGADOOPAGOS", FieldType::Double),
                column("DEUDAS_DEUDACUOTA", FieldType::Double),
                column("DEUDAS_TOTAL", FieldType::Double),
                column("DEUDAS_FECINI", FieldType::Date),
                column("DEUDAS_TIPOCUR", FieldType::Text, 50),
                column("DEUDAS_PAGADOCARPETA", FieldType::Double),
                column("DEUDAS_DEUDACARPETA", FieldType::Double)},
               {}};
    if (layout == DeudasLayout::Earlier) {
        setKey(t, {QStringLiteral("DEUDAS_NROCUR")});
        return t;
    }
    t.fields.append(column("DEUDAS_CODALU2", FieldType::Double));
    if (layout == DeudasLayout::Final) {
        t.fields.append(column("DEUDAS_PROMOCUOTAS", FieldType::Double));
        t.fields.append(column("DEUDAS_PROMOCARPMAT", FieldType::Double));
        t.fields.append(column("DEUDAS_PROMOVARIOS", FieldType::Double));
    }
    setKey(t, {QStringLiteral("DEUDAS_NROCUR"), QStringLiteral("DEUDAS_CODALU")});
    return t;
}

QStringList intcurShiftColumns()
{
    QStringList columns;
    for (const QString &slot : intcurSlotColumns()) {
        columns.append(slot + QLatin1Char('2'));
        columns.append(slot + QLatin1Char('3'));
    }
    return columns;
}

TableDef maecerti()
{
    TableDef t{kMaecerti,
               {column("CERT_COD", FieldType::Double), column("CERT_TIPO", FieldType::Text, 1),
                column("CERT_DESCRI", FieldType::Text, 150)},
               {}};
    setKey(t, {QStringLiteral("CERT_COD"), QStringLiteral("CERT_TIPO")});
    return t;
}

TableDef certiemitidos()
{
    TableDef t{kCertiemitidos,
               {column("CERTEMI_COD", FieldType::Double),
                column("CERTEMI_CODALU", FieldType::Long),
                column("CERTEMI_CODCUR", FieldType::Long),
                column("CERTEMI_TIPO", FieldType::Text, 1),
                column("CERTEMI_FECHAIMPRESA", FieldType::Date),
                column("CERTEMI_MOMENTODEIMPRESION", FieldType::Date),
                column("CERTEMI_NOMBREALU", FieldType::Text, 60)},
               {}};
    setKey(t, {QStringLiteral("CERTEMI_COD")});
    return t;
}

// --- Steps -------------------------------------------------------------------------------

void actualizaDeudasYTurnos(db::Database &database)
{
    db::Transaction transaction(database, db::Transaction::SetUp::Step);

    // An older release rebuilt the table through "deudas2" without a
    // transaction; a start that stopped there left it behind.
    if (database.hasTable(kDeudas2))
        database.dropTable(kDeudas2);

    if (!database.hasTable(kDeudas))
        database.createTable(deudas(DeudasLayout::Earlier));

    // The key became (course instance, student). The table holds only work
    // data, so it is made anew, empty.
    if (!database.hasField(kDeudas, QStringLiteral("DEUDAS_CODALU2"))) {
        TableDef rebuilt = deudas(DeudasLayout::Rebuilt);
        rebuilt.name = kDeudas2;
        database.createTable(rebuilt);
        database.dropTable(kDeudas);
        database.renameTable(kDeudas2, kDeudas);
    }

    if (!database.hasField(kDeudas, QStringLiteral("DEUDAS_PROMOCUOTAS"))) {
        const TableDef finalLayout = deudas(DeudasLayout::Final);
        for (qsizetype i = deudas(DeudasLayout::Rebuilt).fields.size(); i < finalLayout.fields.size(); ++i)
            database.addField(kDeudas, finalLayout.fields.at(i));
    }

    if (!database.hasField(kIntcur, QStringLiteral("lma2"))) {
        for (const QString &name : intcurShiftColumns()) {
            database.addField(kIntcur, Field{name, FieldType::Text, 1, QVariant(), false});
            database.execute(QStringLiteral("update intcur set %1 = '0'")
                                 .arg(db::quoteIdentifier(name)));
        }
    }

    transaction.commit();
}

void creaTablasCertificados(db::Database &database)
{
    db::Transaction transaction(database, db::Transaction::SetUp::Step);

    if (!database.hasTable(kCertiemitidos))
        database.createTable(certiemitidos());

    if (!database.hasTable(kMaecerti)) {
        database.createTable(maecerti());
        for (const CatalogueRow &row : catalogueSeed())
            insertCatalogueRow(database, row);
    }

    for (const CatalogueRow &row : championshipRows())
        if (!hasCatalogueRow(database, row.code, QString(QLatin1Char(row.type))))
            insertCatalogueRow(database, row);

    transaction.commit();
}

QList<db::Index> indicesAlumnos()
{
    return {
        db::Index{QStringLiteral("apellido"),
                  {QStringLiteral("apellido"), QStringLiteral("nombres"), QStringLiteral("codalu")}},
        db::Index{QStringLiteral("nombres"),
                  {QStringLiteral("nombres"), QStringLiteral("apellido"), QStringLiteral("codalu")}},
    };
}

QList<IndiceTabla> indicesHistoria()
{
    auto campos = [](std::initializer_list<const char *> fields) {
        QStringList columns;
        for (const char *f : fields)
            columns.append(QString::fromLatin1(f));
        return columns;
    };
    auto index = [&](const char *table, const char *name, std::initializer_list<const char *> fields,
                     QList<QStringList> anteriores = {}) {
        return IndiceTabla{QString::fromLatin1(table), db::Index{QString::fromLatin1(name), campos(fields), false},
                           std::move(anteriores)};
    };
    return {
        // The enrolment rows (and a day's roll) read by date: every column
        // the windows and the export read of them is in the index, so they
        // are read from it alone, without a look-up of each row.
        index("basasi", "feccla", {"feccla", "nrocur", "codalu", "ini", "fin", "asiste", "cuopag", "imppag"},
              {campos({"feccla", "nrocur", "codalu", "ini", "fin", "asiste"})}),
        index("basasi", "codalu", {"codalu"}),
        index("pagos", "alucurso", {"alu", "curso", "codpag", "importe"}),
        index("bascur", "codcur", {"codcur"}),
        index("bascur", "codpro", {"codpro"}),
    };
}

namespace {

// One index of the step as it stands on the file.
enum class Estado { Falta, Anterior, Hecho, SinTabla };

bool mismosCampos(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

Estado estado(db::Database &database, const IndiceTabla &i)
{
    if (!database.hasTable(i.tabla))
        return Estado::SinTabla;
    if (database.findIndex(i.tabla, i.indice.name).isEmpty())
        return Estado::Falta;
    for (const db::Index &hay : database.indexes(i.tabla)) {
        if (hay.name.compare(i.indice.name, Qt::CaseInsensitive) != 0)
            continue;
        for (const QStringList &anterior : i.anteriores)
            if (mismosCampos(hay.fields, anterior))
                return Estado::Anterior;
    }
    return Estado::Hecho;
}

bool ocupada(const db::Error &e)
{
    const int primario = e.code() & 0xff;
    return e.origin() == db::Error::Origin::Engine && (primario == SQLITE_BUSY || primario == SQLITE_LOCKED);
}

} // namespace

QList<IndiceTabla> indicesDelPaso()
{
    QList<IndiceTabla> todos;
    for (const db::Index &index : indicesAlumnos())
        todos.append(IndiceTabla{kMaealu, index, {}});
    todos += indicesHistoria();
    return todos;
}

IndicesResultado creaIndices(db::Database &database, const AvanceIndices &avance)
{
    // The step waits for another workstation a moment only, never behind
    // its write of minutes (an import): the limits of every wait, shortened
    // to kEsperaIndicesMs while the step runs.
    struct EsperaBreve
    {
        db::WaitLimits antes = db::waitLimits();
        db::WaitLimits breve = antes;
        EsperaBreve()
        {
            breve.ordinaryMs = qMin(antes.ordinaryMs, kEsperaIndicesMs);
            breve.importMs = breve.ordinaryMs;
            db::setWaitLimits(breve);
        }
        ~EsperaBreve() { db::setWaitLimits(antes); }
    } espera;

    IndicesResultado resultado;
    // What the file lacks, looked at without a write lock: a file that has
    // every index (every start but the first) takes none.
    QList<IndiceTabla> porHacer;
    try {
        for (const IndiceTabla &i : indicesDelPaso()) {
            const Estado e = estado(database, i);
            if (e == Estado::Falta || e == Estado::Anterior)
                porHacer.append(i);
        }
    } catch (const db::Error &e) {
        // The file could not be read (another workstation committing past
        // the wait): whatever it lacks waits for the next start.
        resultado.pendientes.append(QStringLiteral("los que falten: %1").arg(e.message()));
        return resultado;
    }
    for (qsizetype k = 0; k < porHacer.size(); ++k) {
        const IndiceTabla &i = porHacer[k];
        const QString nombre = i.tabla + QLatin1Char('.') + i.indice.name;
        if (avance)
            avance(int(k + 1), int(porHacer.size()));
        try {
            // A workstation that waited to write while the step made the
            // index before writes now, before the step takes the file again:
            // it waits for one index, never for two in a row.
            if (k > 0)
                database.letWaitingWritersFirst(espera.breve.ordinaryMs);
            // Each index in a write transaction of its own, looked at again
            // inside it: another workstation may have made it meanwhile.
            db::Transaction transaction(database, db::Transaction::SetUp::Step);
            const Estado e = estado(database, i);
            if (e == Estado::Anterior)
                database.dropIndex(i.tabla, i.indice.name);
            const bool hace = e == Estado::Falta || e == Estado::Anterior;
            if (hace)
                database.createIndex(i.tabla, i.indice);
            transaction.commit();
            if (hace)
                ++resultado.hechos;
        } catch (const db::Error &e) {
            resultado.pendientes.append(QStringLiteral("%1: %2").arg(nombre, e.message()));
            // Another workstation holds the file: the rest wait for the next start too.
            if (ocupada(e)) {
                for (qsizetype r = k + 1; r < porHacer.size(); ++r)
                    resultado.pendientes.append(QStringLiteral("%1.%2: %3")
                                                    .arg(porHacer[r].tabla, porHacer[r].indice.name, e.message()));
                break;
            }
        }
    }
    return resultado;
}

QString catalogueUpdateOpenFailedText()
{
    return QStringLiteral("Problemas al abrir la base de talleres/atelieres");
}

QString catalogueImportMessage(const CatalogueImport &outcome)
{
    if (!outcome.found || outcome.opened)
        return QString();
    if (outcome.problem.isEmpty())
        return catalogueUpdateOpenFailedText();
    return catalogueUpdateOpenFailedText() + QLatin1Char('\n') + outcome.problem;
}

namespace {

// What is wrong with the update file `path` and what to do, when `error`
// says that the file itself cannot be used; empty otherwise.
QString catalogueFileProblem(const QString &path, const db::Error &error)
{
    const db::FileProblem problem = db::fileProblem(error);
    if (problem == db::FileProblem::None)
        return QString();
    return QStringLiteral("El archivo %1 %2; pida a casa central un nuevo archivo %3.")
        .arg(path, db::fileProblemText(problem), QString::fromLatin1(kCatalogueUpdateFile));
}

} // namespace

CatalogueImport importaCatalogo(db::Database &database, const QString &programFolder,
                                const QString &password)
{
    CatalogueImport result;
    const auto name = files::findName(programFolder, QString::fromLatin1(kCatalogueUpdateFile));
    if (!name)
        return result;
    const QString path = QDir(programFolder).filePath(*name);
    if (!QFileInfo(path).isFile())
        return result;
    result.found = true;

    // Read the whole file first and close it, so no merge runs while it is
    // open, and the write transaction below stays short.
    std::unique_ptr<db::Database> file;
    try {
        file = db::Database::open(path, password);
    } catch (const db::Error &e) {
        result.problem = catalogueFileProblem(path, e);
        return result;
    }
    const QString types[] = {QStringLiteral("A"), QStringLiteral("T")};
    QList<FileRow> rows[2];
    try {
        file->checkPages();
        // The head office wrote the file: its text indexes are ordered for
        // another collation until they are rebuilt, and would miss rows.
        file->reindex();
        for (int i = 0; i < 2; ++i)
            rows[i] = readFileRows(*file, types[i]);
    } catch (const db::Error &e) {
        // Damaged past the pages its open reads: the file is what cannot be
        // used, not the working database, and the start goes on without it.
        result.problem = catalogueFileProblem(path, e);
        if (result.problem.isEmpty())
            throw;
        return result;
    }
    result.opened = true;
    file->close();
    file.reset();

    const int maxTitle = descriptionSize();
    db::Transaction transaction(database, db::Transaction::SetUp::Step);
    int added = 0;
    int skipped = 0;
    for (int i = 0; i < 2; ++i) {
        for (const FileRow &row : rows[i]) {
            if (isNumber(row.code) && hasCatalogueRow(database, row.code, types[i]))
                continue;
            if (addFileRow(database, row, types[i], maxTitle))
                ++added;
            else
                ++skipped;
        }
    }
    transaction.commit();
    result.added = added;
    result.skipped = skipped;

    try {
        files::remove(path);
    } catch (const files::FileError &e) {
        if (e.code() != ENOENT)
            throw;
    }
    return result;
}

} // namespace datamodel
