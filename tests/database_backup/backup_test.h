#pragma once
// Fixture of the backup tests: the program fixture's installation, a
// destination folder and a stand-in for the main window.
#include "database/backup.h"
#include "platform/db/database.h"
#include "platform/fs/files.h"
#include "platform/settings.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "support/fixtures_database.h"
#include "support/program_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace backup_test {

inline const QString kKey = ProgramTest::kKey;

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
    bool progresoAlAbrir = false;       // the progress window was still loaded then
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
        progresoAlAbrir = ui::findForm(QStringLiteral("fbac")) != nullptr;
        Module1::baseDatos = db::Database::open(
            QDir(settings::programFolder()).filePath(QStringLiteral("base1.mdb")),
            settings::current().password);
        filasDeLaGrilla = Module1::baseDatos->snapshot(QStringLiteral("select * from bascur")).recordCount();
    }
};

class BackupTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        QDir().mkpath(destination());
    }

    void addData(db::Database &database) override { original_ = dump(database); }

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

private:
    QStringList original_;
};

} // namespace backup_test
