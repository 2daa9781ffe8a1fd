#pragma once
// Fixture of the backup tests: an installation in a temporary folder (the
// program folder with settings and a base1.mdb holding the sample data, open
// as Module1::baseDatos), a destination folder, a stand-in for the main
// window, and every dialog scripted.
#include "database/backup.h"
#include "database/makedb.h"
#include "platform/db/database.h"
#include "platform/fs/files.h"
#include "platform/settings.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "support/fixtures_database.h"
#include "support/tempdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace backup_test {

inline const QString kKey = QStringLiteral("clave, \"actual\" \\ @=#");

// Every row of every table and view, table by table, in rowid order.
inline QStringList dump(db::Database &database)
{
    QStringList lines;
    QStringList names = database.tables();
    names.sort();
    for (const QString &table : names) {
        db::Snapshot rs = database.snapshot(QStringLiteral("select * from \"%1\" order by rowid").arg(table));
        for (; !rs.eof(); rs.moveNext()) {
            QStringList values{table};
            for (int i = 0; i < rs.fieldCount(); ++i)
                values << rs.value(i).toString();
            lines << values.join(QLatin1Char('|'));
        }
    }
    QStringList views = database.views();
    views.sort();
    lines << views;
    return lines;
}

// The main window as far as the backup sees it: it keeps cadenafile, lets go
// of its data, and on activa reopens the connection and fills its grid again.
class FakeMainWindow : public BackupHost
{
public:
    QString cadena;
    int cierres = 0;
    bool baseAbiertaAlCerrar = false;   // baseDatos was still open when its data let go
    int aperturas = 0;
    int mensajesAntesDeAbrir = -1;      // messages shown when activa ran
    int filasDeLaGrilla = -1;
    const ui::DialogScript *script = nullptr;

    QString getCadenafile() const override { return cadena; }
    void setCadenafile(const QString &folder) override { cadena = folder; }
    void cierraDatos() override
    {
        ++cierres;
        baseAbiertaAlCerrar = Module1::baseDatos && Module1::baseDatos->isOpen();
    }
    void activa() override
    {
        ++aperturas;
        if (script)
            mensajesAntesDeAbrir = int(script->messageTexts().size());
        Module1::baseDatos = db::Database::open(
            QDir(settings::programFolder()).filePath(QStringLiteral("base1.mdb")),
            settings::current().password);
        filasDeLaGrilla = Module1::baseDatos->snapshot(QStringLiteral("select * from bascur")).recordCount();
    }
};

class BackupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousHandler_ = ui::setDialogFailureHandler(
            [](const QString &message) { ADD_FAILURE() << message.toStdString(); });
        previousFolder_ = settings::programFolder();
        previousSettings_ = settings::current();
        settings::setProgramFolder(dir.path());
        settings::Settings s;
        s.password = kKey;
        settings::setCurrent(s);

        datamodel::makeShippedDatabase(base1(), kKey, {});
        {
            auto database = db::Database::open(base1(), kKey);
            fixtures::addSampleData(*database);
            original_ = dump(*database);
        }
        Module1::reset();
        Module1::baseDatos = db::Database::open(base1(), kKey);
        Module1::datosFilial = fixtures::sampleBranchRecord();
        QDir().mkpath(destination());
    }

    void TearDown() override
    {
        ui::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Module1::reset();
        settings::setCurrent(previousSettings_);
        settings::setProgramFolder(previousFolder_);
        ui::setDialogFailureHandler(previousHandler_);
    }

    QString base1() const { return dir.file(QStringLiteral("base1.mdb")); }
    QString destination() const { return dir.file(QStringLiteral("copias")); }
    QString inDestination(const QString &name) const { return QDir(destination()).filePath(name); }
    // The rows of the sample installation.
    const QStringList &original() const { return original_; }

    // Every entry of the destination folder, hidden ones included, but the
    // "in use" lock files that the tests' own opens of a backup leave there.
    QStringList destinationEntries() const
    {
        QStringList entries = QDir(destination()).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        entries.removeIf([](const QString &e) { return e.endsWith(QLatin1String(".lck"), Qt::CaseInsensitive); });
        return entries;
    }

    static QByteArray bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    backup::Request request(const QDate &date = QDate(2024, 3, 5)) const   // a Tuesday
    {
        return backup::Request{dir.path(), destination() + QLatin1Char('/'),
                               Module1::datosFilial.left(3), date, kKey};
    }

    TestDir dir;

private:
    QStringList original_;
    ui::DialogFailureHandler previousHandler_;
    QString previousFolder_;
    settings::Settings previousSettings_;
};

} // namespace backup_test
