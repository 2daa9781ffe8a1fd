#include "database/backup.h"

#include "database/fbac.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/fs/files.h"
#include "platform/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/long_work.h"
#include "resources/strings.h"
#include "program/Module1.h"
#include "program/aplicacion.h"
#include "program/installation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <optional>
#include <utility>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {

namespace {

// The temporary target of the compaction in older releases; one may still be
// lying in the program folder after a backup that was interrupted there.
const QString kLeftover = QStringLiteral("base2.mdb");

// A job step that fails for a reason of its own (not an exception of the
// database layer or of the file operations).
struct Refusal
{
    int code;
    QString description;
    Outcome::Cause cause = Outcome::Cause::Other;
};

// The system's refusal for what this user may not write.
bool permissionDenied(int code)
{
    return code == EACCES || code == EPERM;
}

// The words of every refused write, for the folder the user chose and for
// the backup file in it: what cannot be written and whom to ask.
Refusal destinationNotWritable(int code, const QString &folder)
{
    return {code,
            QStringLiteral("No se puede escribir en la carpeta elegida para el backup (%1); pida al administrador "
                           "permiso de escritura en esa carpeta e intente nuevamente.")
                .arg(QDir::toNativeSeparators(QDir::cleanPath(folder))),
            Outcome::Cause::CannotWrite};
}

Refusal backupFileNotWritable(int code, const QString &file)
{
    return {code,
            QStringLiteral("No se puede escribir en el archivo de backup %1; pida al administrador permiso de "
                           "escritura en ese archivo e intente nuevamente.")
                .arg(QDir::toNativeSeparators(file)),
            Outcome::Cause::CannotWrite};
}

// Another program has the file to itself: another workstation's backup, most
// likely one started at the same moment as this one's, which won it, or
// another workstation's windows working on it.
bool tomadaPorOtro(const db::Error &e)
{
    return (e.origin() == db::Error::Origin::System && e.code() == EWOULDBLOCK) || db::isBusyError(e);
}

// The existing backup file must be one the user lets us overwrite: a file
// without any write permission is a backup the user has protected, and so is
// one this process may not write.
void requireWritable(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        throw files::FileError(errno, QStringLiteral("reemplazar"), path);
    if (S_ISDIR(st.st_mode))
        throw files::FileError(EISDIR, QStringLiteral("reemplazar"), path);
    if ((st.st_mode & 0222) == 0)
        throw files::FileError(EACCES, QStringLiteral("reemplazar"), path);
    if (::access(native.constData(), W_OK) != 0)
        throw files::FileError(errno, QStringLiteral("reemplazar"), path);
}

// A hidden name beside the target that nothing else uses; hidden names are
// invisible to the program's file resolver.
QString temporaryBeside(const QString &folder, const QString &fileName)
{
    for (;;) {
        const QString candidate = files::joinPath(folder, QStringLiteral(".%1.tmp%2")
                                                   .arg(fileName)
                                                   .arg(QRandomGenerator::global()->generate(), 8, 16,
                                                        QLatin1Char('0')));
        if (!QFileInfo::exists(candidate) && !QFileInfo::exists(candidate + QLatin1String("-journal")))
            return candidate;
    }
}

void moveOnto(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw files::FileError(errno, QStringLiteral("renombrar"), from);
    // Makes the rename itself durable where the file system allows it.
    const int fd = ::open(QFile::encodeName(QFileInfo(to).path()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// An error text of the copy with the hidden temporary file (by path, or by
// name alone) replaced by the backup file it stands for.
QString namingTarget(QString text, const QString &temporary, const QString &target)
{
    text.replace(temporary, target);
    return text.replace(QFileInfo(temporary).fileName(), QFileInfo(target).fileName());
}

bool isBranchCode(const QString &code)
{
    if (code.size() != 3)
        return false;
    for (QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

QString weekdayCode(const QDate &date)
{
    // Qt counts Monday 1 .. Sunday 7; the file names count Sunday 1 .. Saturday 7.
    return QStringLiteral("%1").arg(date.dayOfWeek() % 7 + 1, 2, 10, QLatin1Char('0'));
}

QString backupFileName(const QString &branchCode, const QDate &date)
{
    QString code = branchCode;
    if (code.trimmed().isEmpty())
        code.clear();   // no branch record yet (before the first import)
    else if (!isBranchCode(code))
        return {};
    return QStringLiteral("bk") + code + QStringLiteral("d") + weekdayCode(date) + QStringLiteral(".bck");
}

Outcome runBackup(const Request &request)
{
    QString temporary;
    try {
        // The weekday is taken once, here: a job that runs across midnight
        // still writes one file.
        const QString fileName = backupFileName(request.branchCode, request.date);
        if (fileName.isEmpty())
            throw Refusal{EINVAL, QStringLiteral("El código de filial \"%1\" no es de tres cifras.")
                                      .arg(request.branchCode)};

        const QString base1Path =
            files::joinPath(request.programFolder, QString::fromLatin1(installation::kWorkingDatabaseFile));
        const auto base1 = files::resolve(base1Path);
        if (!base1)
            throw files::FileError(ENOENT, QStringLiteral("abrir"), base1Path);
        // Held to ourselves from here to the end: another program that has the
        // file open makes this fail at once.
        auto database = db::Database::open(*base1, request.password, db::Sharing::Exclusive);

        if (const auto leftover = files::resolve(files::joinPath(request.programFolder, kLeftover))) {
            try {
                files::remove(*leftover);
            } catch (const files::FileError &e) {
                if (!permissionDenied(e.code()))
                    throw;
                throw Refusal{e.code(), db::folderNotWritableMessage(QFileInfo(*leftover).absolutePath()),
                              Outcome::Cause::CannotWrite};
            }
        }

        const auto destination = files::resolve(request.destinationFolder);
        if (!destination || !QFileInfo(*destination).isDir())
            throw files::FileError(ENOENT, QStringLiteral("escribir"), request.destinationFolder);
        // An existing backup of that name keeps the spelling it has on disk.
        QString target = files::joinPath(*destination, fileName);
        if (const auto existing = files::findName(*destination, fileName)) {
            target = files::joinPath(*destination, *existing);
            try {
                requireWritable(target);
            } catch (const files::FileError &e) {
                if (!permissionDenied(e.code()))
                    throw;
                throw backupFileNotWritable(e.code(), target);
            }
        }

        {
            // The repair: text indexes rebuilt in this program's order (a
            // file that another program wrote has them in SQLite's own), then
            // the check. A finding undoes the rebuild, so the file is left
            // exactly as it was.
            db::Transaction repair(*database);
            database->reindex();
            const QString findings = database->integrityCheck();
            if (findings != QLatin1String("ok"))
                throw Refusal{SQLITE_CORRUPT, findings.section(QLatin1Char('\n'), 0, 0)};
            repair.commit();
        }

        temporary = temporaryBeside(*destination, fileName);
        try {
            database->compactInto(temporary, request.password);
        } catch (const db::Error &e) {
            // The temporary file, made first, is refused where the folder
            // cannot be written.
            if (e.origin() == db::Error::Origin::System && permissionDenied(e.code()))
                throw destinationNotWritable(e.code(), *destination);
            // The temporary file is ours; the user knows only the backup file.
            throw db::Error(e.origin(), e.code(), namingTarget(e.message(), temporary, target));
        }
        try {
            moveOnto(temporary, target);
        } catch (const files::FileError &e) {
            // The folder took the temporary file: what it refuses is the
            // backup file in its place (another user's, in a folder that
            // keeps each user's files to their owner).
            if (!permissionDenied(e.code()))
                throw;
            throw backupFileNotWritable(e.code(), target);
        }
        temporary.clear();

        database->vacuum();
        database->close();
        return {};
    } catch (const db::Error &e) {
        if (!temporary.isEmpty())
            QFile::remove(temporary);
        // The engine's refusals of a write already name what cannot be
        // written and whom to ask.
        const Outcome::Cause cause =
            tomadaPorOtro(e) ? Outcome::Cause::InUse
            : e.origin() == db::Error::Origin::Engine && (e.code() & 0xFF) == SQLITE_READONLY
                ? Outcome::Cause::CannotWrite
                : Outcome::Cause::Other;
        return {false, e.code(), e.message(), cause};
    } catch (const files::FileError &e) {
        if (!temporary.isEmpty())
            QFile::remove(temporary);
        return {false, e.code(), e.message()};
    } catch (const Refusal &r) {
        if (!temporary.isEmpty())
            QFile::remove(temporary);
        return {false, r.code, r.description, r.cause};
    }
}

QString failureMessage(const Outcome &outcome)
{
    // String 342 tells the user to close the windows: said only where
    // another program's windows have the file.
    const QString fallo = QStringLiteral("Error al intentar hacer backup.");
    if (outcome.cause == Outcome::Cause::CannotWrite)
        return fallo + QLatin1Char(' ') + outcome.description.trimmed();
    // The number is one the user can look up: an extended code of the engine
    // shows its primary code, which it carries in its low byte, as the
    // engine's other refusals do. No errno reaches past that byte, so a file
    // error keeps its number.
    const int number = outcome.code & 0xFF;
    const QString inner = files::errorText(number, outcome.description.trimmed());
    // Words that end their sentence keep its period, and the message ends
    // with the parenthesis: never a second period after it.
    return (outcome.cause == Outcome::Cause::InUse ? res(342) : fallo) + QStringLiteral(" (") + inner
           + (inner.endsWith(QLatin1Char('.')) ? QStringLiteral(")") : QStringLiteral(")."));
}

QString folderOf(const QString &chosenPath)
{
    QString folder = QFileInfo(chosenPath).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

namespace {
// From the progress window's showing to the job's end: the file must stay
// free for the job, so a reopen asked for meanwhile (the main window's
// activation may still be pending) waits for the job.
bool &jobWaiting()
{
    static bool waiting = false;
    return waiting;
}
} // namespace

QString preguntaBaseOcupada()
{
    return QStringLiteral("La base de datos sigue ocupada por otra estación y todavía no se puede volver a abrir.\n"
                          "Desea salir del programa? Responda No para seguir esperando.");
}

bool reabrePendiente(BackupHost &host)
{
    if (Module1::reabrirBase != 1 || jobWaiting())
        return true;
    Module1::reabrirBase = 0;
    constexpr int kPausaMs = 50;
    // The wait is told as every wait for another workstation is: the notice
    // over the window, naming the other workstation and counting the seconds
    // waited, the time of the questions left out.
    struct Aviso
    {
        qint64 antes = 0;   // waited before the last question
        QElapsedTimer vuelta;
        bool dicho = false;
        qint64 esperado() const { return antes + vuelta.elapsed(); }
        void cuenta()
        {
            dicho = true;
            db::reportWait({.waitedMs = esperado(), .heldExclusively = true});
        }
        void termina()
        {
            if (std::exchange(dicho, false))
                db::reportWait({.waitedMs = esperado(), .finished = true, .heldExclusively = true});
        }
    } aviso;
    aviso.vuelta.start();
    // Whatever ends the wait with an error (the reopening fails otherwise,
    // a question cannot be asked) takes the notice away and goes on to the
    // user.
    try {
        std::optional<ui::LongWork> espera;
        for (;;) {
            try {
                host.activa();
                aviso.termina();
                return true;
            } catch (const db::Error &e) {
                if (!tomadaPorOtro(e))
                    throw;
            }
            if (aviso.vuelta.elapsed() >= db::waitLimits().ordinaryMs) {
                aviso.termina();
                aviso.antes += aviso.vuelta.elapsed();
                espera.reset();
                // Ending the program is the answer to say: Enter and Esc wait on.
                if (ui::msgBox(preguntaBaseOcupada(), ui::Buttons::YesNo, ui::Icon::Warning, QString(),
                               ui::DefaultButton::Second)
                    == ui::Answer::Yes) {
                    aplicacion::saleDelPrograma();
                    if (ui::loadedForms().isEmpty())
                        return false;
                    // A window kept the program running: without its database
                    // it can only wait on.
                }
                aviso.vuelta.restart();
                continue;
            }
            if (!espera)
                espera.emplace(nullptr);
            QThread::msleep(kPausaMs);
            aviso.cuenta();
            espera->keepPainting();
        }
    } catch (...) {
        aviso.termina();
        throw;
    }
}

} // namespace backup

void iniciaBackup(BackupHost &host)
{
    ++Module1::ventanasAbiertas;

    ui::SaveFileRequest request;
    request.title = res(312);
    request.filterDescription = res(313) + QStringLiteral("(*.bck)");
    request.filterPatterns = {QStringLiteral("*.bck")};
    request.directory = settings::programFolder();
    request.fileName = res(314);
    const auto chosen = ui::saveFileDialog(request);
    if (!chosen) {
        --Module1::ventanasAbiertas;
        return;
    }
    host.setCadenafile(backup::folderOf(*chosen));

    host.cierraDatos();
    if (Module1::baseDatos) {
        Module1::baseDatos->close();
        Module1::baseDatos.reset();
    }

    auto job = [&host] {
        struct Done { ~Done() { backup::jobWaiting() = false; } } done;
        backup::Request r;
        r.programFolder = settings::programFolder();
        r.destinationFolder = host.getCadenafile();
        r.branchCode = Module1::datosFilial.left(3);
        r.date = QDate::currentDate();
        r.password = settings::current().password;
        return backup::runBackup(r);
    };
    // Once the job has run and its window is gone: the connection reopened
    // (by the main window's activation as the progress window went, or
    // here), then the word of how it went, over the main window, when the
    // main window can go on with its data. A failed backup left the
    // working file whole and may be tried again: it is told as every
    // refused write is.
    auto done = [&host](const backup::Outcome &outcome) {
        if (!backup::reabrePendiente(host) || !Module1::baseDatos)
            return;   // the user ended the program while the file stayed taken
        if (outcome.ok)
            ui::msgBox(res(316));
        else
            ui::tellRefusedWrite(backup::failureMessage(outcome));
    };
    backup::jobWaiting() = true;
    auto *window = new fbac(job, done);
    window->showModal();
    backup::jobWaiting() = false;   // also when the window closed before the job
    backup::reabrePendiente(host);
}
