#pragma once
// Fixture of the import window's tests: the program fixture's installation
// (branch 012) with its exchange folder; the window opened with stand-ins:
// the external steps replaced by a fake that extracts (leaving the archive,
// as the real extraction does) and converts by dropping prepared text files,
// and every reader step recording the status text it ran under (the step's
// own reader still runs, unless the test puts another in `readers`).
#include "exchange/fimp.h"
#include "exchange/fimp_secuencia.h"
#include "platform/db/database.h"
#include "platform/settings.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "resources/strings.h"
#include "support/program_fixture.h"

#include <QHash>
#include <QMap>
#include <functional>
#include <QTest>
#include <gtest/gtest.h>

namespace fimp_test {

// A MAEALU.TXT line (684 positions) of a new student of branch 012.
QByteArray studentLine(int codalu);

// The import's closing summary for these counts of records.
QString summary(int read, int added, int updated, int bad);

// What the archiver and the converters would do, as far as the import sees it.
class FakeSteps : public fimp_secuencia::PasosExternos
{
public:
    fimp_secuencia::Extraccion descomprimeArchivo(int nroFilial, const QString &carpeta,
                                                  const fimp_secuencia::Entorno &entorno) override;
    bool convierte(int convertidor, const QString &carpeta, const fimp_secuencia::Entorno &entorno) override;
    void borraConvertidos(const QString &carpeta) override;

    QMap<int, QMap<QString, QByteArray>> drops;   // files each converter writes
    int failing = 0;                              // the converter that fails (says so, writes nothing)
    QStringList calls;                            // "FILIAL.012", "ORV901", "ORV902", "borra"
    std::function<void(int convertidor)> converted;   // after a converter has written its files
};

class FimpTest : public ProgramTest
{
protected:
    void SetUp() override;

    QString filial() const { return settings::current().filialFolder(); }
    void writeFile(const QString &name, const QByteArray &content);
    bool fileThere(const QString &name) const;

    // The archive of branch 012 in the exchange folder, and the files of a
    // regular import ready to be dropped by ORV902 (MAEALU.TXT with one new
    // student 345 of branch 012). `firstImport`: no TATITULO.TXT in the
    // folder, and ORV901 drops the files of the first import.
    void prepare(bool firstImport);

    // Logs in as `user` and opens the window.
    fimp *open(const QString &user = QStringLiteral("ADMIN"));
    void typeCodes(const QString &first, const QString &second);
    void start();   // "Iniciar &Importación"

    // Queues `n` OK answers.
    void expectMessages(int n);

    FakeSteps fake;
    fimp *w = nullptr;
    QStringList statusAtSteps;   // the status label when each reader step ran
    // Readers the window's imports run in the place of steps' own, by step
    // name; a test may put one in before it starts the import.
    QHash<QString, fimp_secuencia::Lector> readers;
};

} // namespace fimp_test
