#include "shell/flogo_arranque.h"

#include "database/shipped_tables.h"
#include "database/upgrade.h"
#include "platform/db/database.h"
#include "platform/fs/files.h"
#include "program/installation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <sqlite3.h>
#include <stdexcept>

namespace flogo_arranque {

QList<Actualizacion> actualizaciones()
{
    // The targets keep the one spelling every installed file has.
    return {
        {QStringLiteral("V001.ORV"), QString::fromLatin1(installation::kWorkingDatabaseFile)},
        {QStringLiteral("V002.ORV"), QStringLiteral("ARJ.EXE")},
        {QStringLiteral("V003.ORV"), QStringLiteral("asistenciaremota.exe")},
        {QStringLiteral("V004.ORV"), QStringLiteral("ORV901.COB")},
        {QStringLiteral("V005.ORV"), QStringLiteral("ORV902.COB")},
        {QStringLiteral("V006.ORV"), QStringLiteral("ORV903.COB")},
        {QStringLiteral("V007.ORV"), QStringLiteral("AYUDA.DOC")},
        {QStringLiteral("V008.ORV"), QStringLiteral("RUNCOBOL.EXE")},
    };
}

bool hayHabilitacion(const settings::Settings &valores)
{
    return files::fileExists(QDir(valores.filialFolder()).filePath(QString::fromLatin1(kHabilitacion)));
}

void instalaActualizaciones(const QString &carpeta)
{
    const QDir dir(carpeta);
    for (const Actualizacion &a : actualizaciones()) {
        const QString archivo = dir.filePath(a.archivo);
        if (!files::fileExists(archivo))
            continue;
        const QString destino = dir.filePath(a.destino);
        try {
            if (files::fileExists(destino))
                files::remove(archivo);
            else
                files::rename(archivo, destino);
        } catch (const files::FileError &) {
            // Another workstation switched on at the same moment took it
            // between the look and the act: it is installed.
            if (files::exists(archivo))
                throw;
        }
    }
}

namespace {

// The refusal of a shipped working database that cannot be used, by its own
// name and with what to do: installed, it would take the working
// database's name, and a sound one sent again would then be dropped as an
// update whose target is there.
[[noreturn]] void entregadaInutilizable(const QString &archivo, db::FileProblem problema)
{
    throw std::runtime_error(QStringLiteral("No se puede instalar la base de datos nueva: el archivo %1 %2. Pida a "
                                            "casa central un nuevo archivo %3.")
                                 .arg(archivo, db::fileProblemText(problema), QFileInfo(archivo).fileName())
                                 .toStdString());
}

} // namespace

void reindexaBaseEntregada(const QString &carpeta, const QString &clave, const QString &claveAnterior)
{
    const QDir dir(carpeta);
    const Actualizacion base = actualizaciones().constFirst();
    const auto archivo = files::resolve(dir.filePath(base.archivo));
    if (!archivo || !files::fileExists(*archivo) || files::fileExists(dir.filePath(base.destino)))
        return;
    // Refused only while it is still there: another start switched on at
    // the same moment may have installed it meanwhile and be changing its
    // key, and what this one reads of it then is no measure of the file.
    const auto inutilizable = [&archivo](db::FileProblem problema) {
        if (files::fileExists(*archivo))
            entregadaInutilizable(*archivo, problema);
    };
    std::unique_ptr<db::Database> entregada;
    // Under the key it carries, a damaged or empty file says so; under the
    // other it is no database at all.
    db::FileProblem problema = db::FileProblem::None;
    for (const QString &k : {clave, claveAnterior}) {
        try {
            entregada = db::Database::open(*archivo, k);
            break;
        } catch (const db::Error &e) {
            const db::FileProblem este = db::fileProblem(e);
            if (problema == db::FileProblem::None || este == db::FileProblem::Damaged
                || este == db::FileProblem::Empty)
                problema = este;
        }
    }
    if (!entregada) {
        if (problema != db::FileProblem::None)
            inutilizable(problema);
        return;   // gone by now: another start installed it
    }
    try {
        entregada->checkPages();
        entregada->reindex();
    } catch (const db::Error &e) {
        if (e.origin() == db::Error::Origin::Engine && e.code() == SQLITE_CONSTRAINT)
            throw;
        if (const db::FileProblem p = db::fileProblem(e); p != db::FileProblem::None)
            inutilizable(p);
        // Busy or gone: another start is installing the same file.
    }
}

bool hayBaseNueva(const QString &carpeta)
{
    return files::fileExists(QDir(carpeta).filePath(QString::fromLatin1(kBaseNueva)));
}

QString rutaBase(const QString &carpeta)
{
    return installation::workingDatabasePath(carpeta);
}

namespace {

bool enUso(const db::Error &error)
{
    return error.origin() == db::Error::Origin::System && error.code() == EWOULDBLOCK;
}

} // namespace

bool rotaClave(const QString &carpeta, const QString &claveAnterior, const QString &claveActual)
{
    std::unique_ptr<db::Database> base;
    bool retenida = false;
    try {
        base = db::Database::open(rutaBase(carpeta), claveAnterior, db::Sharing::Exclusive);
    } catch (const db::Error &error) {
        // Already under the current password, missing, or held by another program.
        retenida = enUso(error);
    } catch (const std::exception &) {
    }
    if (!base)
        return retenida;
    // Still under the older password: a change of key this workstation
    // cannot make (a file or folder its user cannot write) is told as it is,
    // where the open under the current password would call the file no
    // database of this program.
    base->rekey(claveActual);
    try {
        base->close();
    } catch (const std::exception &) {
    }
    return retenida;
}

std::unique_ptr<db::Database> abreBase(const QString &carpeta, const QString &claveAnterior,
                                       const QString &claveActual, int esperaMs,
                                       const std::function<void()> &esperando)
{
    constexpr int kPausaMs = 100;
    // The start's one wait: the engine's waits inside the opens and the
    // pauses between them count together.
    db::ActionWait espera;
    for (;;) {
        QElapsedTimer vuelta;
        vuelta.start();
        const qint64 antes = espera.waitedMs();
        const bool retenida = rotaClave(carpeta, claveAnterior, claveActual);
        try {
            return db::Database::open(rutaBase(carpeta), claveActual);
        } catch (const db::Error &error) {
            // Held by another program; or it held the file during the
            // rotation and left it still under the older password (another
            // start that has migrated it and rotates it next): both pass.
            // Another workstation's write kept busy past the wait: the
            // engine has waited what the start had left.
            if (!(enUso(error) || retenida) || db::isBusyError(error) || espera.waitedMs() >= esperaMs)
                throw;
        }
        if (esperando)
            esperando();
        QThread::msleep(kPausaMs);
        // What the engine waited meanwhile is counted already.
        espera.add(vuelta.elapsed() - (espera.waitedMs() - antes));
    }
}

QString mensajeBaseInutilizable(const QString &ruta, const std::exception &error)
{
    const db::FileProblem problema = db::fileProblem(error);
    if (problema == db::FileProblem::None)
        return QString();
    return QStringLiteral("No se puede usar la base de datos: el archivo %1 %2. Restaure la última copia de "
                          "seguridad o pida la base de datos a casa central.")
        .arg(ruta, db::fileProblemText(problema));
}

QString leeDatosFilial(db::Database &base)
{
    const db::Snapshot filial = base.snapshot(
        QStringLiteral("select maefil1, maefil2 from tatitulomaefil order by rowid limit 1"));
    if (filial.eof())
        return QString();
    return filial.value(0).toString() + filial.value(1).toString();
}

std::optional<int> codigoFilial(const QString &datosFilial)
{
    if (datosFilial.size() < 3)
        return std::nullopt;
    for (int i = 0; i < 3; ++i)
        if (datosFilial[i] < QLatin1Char('0') || datosFilial[i] > QLatin1Char('9'))
            return std::nullopt;
    return datosFilial.left(3).toInt();
}

void purgaInteresados(db::Database &base, const QString &datosFilial)
{
    // A blank or unreadable code would read as 0 and take every prospect with it.
    const std::optional<int> codigo = codigoFilial(datosFilial);
    if (!codigo)
        return;
    base.tryExecute(QStringLiteral("delete from intcur where codfil <> ?"), {*codigo});
}

void renombraUsuarios(db::Database &base)
{
    const QString usuarios = QString::fromLatin1(datamodel::kUsuarios);
    // Looked for and renamed in one write transaction: of two workstations
    // starting at once, the second finds the work done.
    db::Transaction transaccion(base, db::Transaction::SetUp::Step);
    if (base.tables().contains(usuarios, Qt::CaseSensitive))
        base.renameTable(usuarios, QString::fromLatin1(datamodel::kUsuarios1));
    transaccion.commit();
}

bool marcadorPideActualizacion(db::Database &base, db::TableRecordset &usuarios)
{
    db::Transaction transaccion(base, db::Transaction::SetUp::Step);
    usuarios.setIndex(QStringLiteral("usu"));
    bool pide = true;
    if (usuarios.seek(QString::fromLatin1(installation::kVersionMarker))) {
        const QVariant version = usuarios.value(QStringLiteral("contrasena"));
        pide = !version.isNull() && version.toInt() == datamodel::kVersionBefore200;
    } else {
        usuarios.addNew();
        usuarios.setValue(QStringLiteral("usuario"), QString::fromLatin1(installation::kVersionMarker));
        usuarios.setValue(QStringLiteral("contrasena"), datamodel::kVersionBefore200);
        usuarios.update();
    }
    transaccion.commit();
    return pide;
}

} // namespace flogo_arranque
