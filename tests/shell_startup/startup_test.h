#pragma once
// Fixture of the start-up and log-in tests: the program fixture's
// installation without a database (each test writes the one its start finds),
// an exchange root of its own and the settings a start reads.
#include "database/makedb.h"
#include "database/shipped_tables.h"
#include "database/upgrade.h"
#include "platform/db/database.h"
#include "platform/settings.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "shell/flogo.h"
#include "support/fixtures_database.h"
#include "support/program_fixture.h"
#include "support/tempdir.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace startup_test {

inline const QString kClave = QStringLiteral("Clave,Actual;\"x\\#1");
inline const QString kAnterior = QStringLiteral("abc");
// The branch record of the test databases: branch 012 "CENTRO".
inline const QString kFilial = QStringLiteral("012") + QStringLiteral("CENTRO").leftJustified(40);

inline void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file under `folder` with its content, by path relative to it.
inline QMap<QString, QByteArray> folderContents(const QString &folder)
{
    QMap<QString, QByteArray> contents;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        contents.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return contents;
}

inline QStringList fileNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Fills the last pages of the file `path` with `rows` course lines of
// prospects (procur, a table the migration copies), so that damage to those
// pages is damage past the file's schema.
inline void addProcurRows(const QString &path, const QString &key, int rows = 3000)
{
    auto d = db::Database::open(path, key);
    db::Transaction t(*d);
    for (int i = 1; i <= rows; ++i)
        d->execute(QStringLiteral("insert into procur (codpro, codcur, observ) values (?, 1, ?)"),
                   {50000 + i, QStringLiteral("OBSERVACION %1").arg(i).leftJustified(60, QLatin1Char('x'))});
    t.commit();
}

// Overwrites the last `part` of the whole pages of the file `path` with
// bytes that are no page (as a copy stopped half-way leaves a file of the
// right size): its schema, in the first pages, reads as before; the engine
// finds the damage only when it reads the rows past it.
inline void damagePastItsSchema(const QString &path, const QString &key, double part = 0.25)
{
    qint64 pageSize = 0;
    {
        auto d = db::Database::open(path, key);
        pageSize = d->scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    }
    QFile::remove(db::lockFilePath(path));   // left by the open above
    QFile f(path);
    ASSERT_TRUE(pageSize > 0 && f.open(QIODevice::ReadWrite)) << path.toStdString();
    const qint64 pages = f.size() / pageSize;
    ASSERT_GE(pages, 8) << "too small a file to damage past its schema";
    const qint64 damaged = qint64(double(pages) * part);
    ASSERT_TRUE(f.seek((pages - damaged) * pageSize));
    ASSERT_EQ(f.write(fixtures::noise(damaged * pageSize)), damaged * pageSize);
}

struct Cuenta
{
    const char *nombre;
    int clave;
    int nivel;
};

class Startup : public ProgramTest
{
protected:
    Startup() : ProgramTest(Base::None)
    {
        values.password = kClave;
        values.oldPassword = kAnterior;
        values.unlinkWord = QStringLiteral("W");
        values.orvRoot = orv.path();
        values.archiver = QStringLiteral("/usr/bin/arj");
        values.cobolRuntime = QStringLiteral("/opt/runcobol");
    }

    void SetUp() override
    {
        ProgramTest::SetUp();
        QDir(orv.path()).mkpath(QStringLiteral("FILIAL"));
        writeFile(habilitacion(), "TITULO");

        // Values the start-up must set.
        Module1::datosFilial = QStringLiteral("999OTRA");
        Module1::ventanasAbiertas = 4;
        Module1::reabrirBase = 1;
        Module1::origenAsignacion = 2;
    }

    QString habilitacion() const { return orv.file(QStringLiteral("FILIAL/TATITULO.DAT")); }
    QString base() const { return dir.file(QStringLiteral("base1.mdb")); }

    // A shipped database with the sample data (branch 012 "CENTRO", ADMIN 123 level 1,
    // ANA 456 level 3) and `extra` accounts, keyed with `clave`, written as
    // `path`. `arrancada`: as an earlier start leaves it (users table renamed,
    // version marker at 1200), so that the start runs no upgrade.
    void creaBase(const QString &path, const QString &clave, bool arrancada = true,
                  const QList<Cuenta> &extra = {})
    {
        QList<datamodel::Account> cuentas;
        for (const Cuenta &c : extra)
            cuentas.append({QString::fromLatin1(c.nombre), c.clave, c.nivel});
        datamodel::makeShippedDatabase(path, clave, cuentas);
        auto d = db::Database::open(path, clave);
        fixtures::addSampleData(*d);
        d->execute(QStringLiteral("update tatitulomaefil set maefil1 = ?, maefil2 = ''"), {kFilial});
        if (arrancada) {
            d->renameTable(QStringLiteral("usuarios"), QStringLiteral("usuarios_1"));
            d->execute(QStringLiteral("insert into usuarios_1 (usuario, contrasena) values (?, ?)"),
                       {QString::fromLatin1(installation::kVersionMarker), datamodel::kVersion200});
        }
    }
    void creaBase(const QString &clave = kClave, bool arrancada = true, const QList<Cuenta> &extra = {})
    {
        creaBase(base(), clave, arrancada, extra);
    }

    // Loads the start-up window, which runs the start-up; the window when it
    // waits for the log-in, nullptr when the start-up ended the program.
    flogo *arranca()
    {
        ui::form<flogo>();
        return ui::loadedForm<flogo>();
    }

    // The database as the start left it, on a connection of the test's own.
    std::unique_ptr<db::Database> abreBase(const QString &clave = kClave)
    {
        return db::Database::open(base(), clave);
    }

    static int count(db::Database &d, const QString &sql, const QVariantList &params = {})
    {
        return d.scalar(sql, params).toInt();
    }

    TestDir orv;
};

} // namespace startup_test
