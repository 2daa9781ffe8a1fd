#pragma once
// Fixture of the export's tests: the program fixture's installation (branch
// 012) with its ORV root, basasi, intcur and maealu emptied so that each test
// adds the few rows it shows, and the external programs replaced by a fake
// that converts by copying each text file to its .DAT and dropping the flag,
// and archives by writing the bare names it was given into the archive.
#include "exchange/fexp.h"
#include "exchange/fexp_externos.h"
#include "exchange/fexp_secuencia.h"
#include "exchange/fexp_textos.h"
#include "platform/db/database.h"
#include "platform/fs/files.h"
#include "platform/settings.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "resources/strings.h"
#include "support/program_fixture.h"

#include <QDate>
#include <QTest>
#include <gtest/gtest.h>

namespace fexp_test {

// The permission bits of a file (07777 of its mode), or -1 when it is not there.
int modeOf(const QString &path);

class FakeProgramas : public fexp_externos::Programas
{
public:
    fexp_externos::Ejecucion convierte() override;
    fexp_externos::Ejecucion comprime(const QString &archivo, const QStringList &archivos) override;

    QString ocen;
    QDate hoy;
    bool dejaBandera = true;          // ORV903 leaves its flag
    bool escribeArchivo = true;       // the archiver makes the archive
    int codigoArchivador = 0;         // its exit code
    QStringList llamadas;             // "ORV903", "ARJ"
    bool banderaAlConvertir = false;  // the flag was there when ORV903 started
    bool archivoAlComprimir = false;  // an archive was there when the archiver started
    QStringList entradas;             // bare names handed to the archiver
    QString archivo;                  // the archive it was asked to make
    std::function<void()> alConvertir;  // run while ORV903 "runs"
};

class ExportTest : public ProgramTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    void addData(db::Database &d) override;

    QString ocen() const { return settings::current().ocenFolder(); }
    QString fotos() const { return settings::current().fotosFolder(); }
    QByteArray read(const QString &folder, const QString &name) const;
    bool there(const QString &folder, const QString &name) const
    {
        return files::fileExists(files::joinPath(folder, name));
    }
    void writePhoto(int codalu, const QByteArray &bytes = "JPEG");
    // Every name in `folder`, sorted.
    QStringList names(const QString &folder) const;

    db::Database &base() { return *Module1::baseDatos; }
    void sql(const QString &text, const QVariantList &params = {}) { base().execute(text, params); }
    // A student with `codalu`; the other fields as `extra` (column, value).
    void student(int codalu, const QList<QPair<QString, QVariant>> &extra = {});

    FakeProgramas fake;
};

} // namespace fexp_test
