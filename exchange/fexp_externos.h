#pragma once
// The external programs of the export: the COBOL run time with the converter
// ORV903, and the archiver. The export sees them through Programas so that
// tests put a fake in their place.
#include "platform/process/process.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace fexp_externos {

// How a run of an external program went.
struct Ejecucion
{
    bool ok = false;
    QString error;   // why not, in the user's words; empty when ok
};

class Programas
{
public:
    virtual ~Programas() = default;
    // "RUNCOBOL ORV903": converts the four text files of the OCEN folder
    // into the .DAT files and leaves the completion flag; waits for its end.
    virtual Ejecucion convierte() = 0;
    // Adds exactly `archivos` (full paths) to the new archive `archivo`,
    // stored under their bare names; waits for its end.
    virtual Ejecucion comprime(const QString &archivo, const QStringList &archivos) = 0;
};

// The installed programs: the COBOL run time and the archiver named in
// filial.ini, started from the program folder (Module1::ejecutaYEspera).
// The archiver is called as `arj a -e -2d -y -i <archive> <file>...`: bare
// names in the archive, MS-DOS headers that the head office's archiver
// reads, no questions. Only exit code 0 is success; a program still running
// at [programs] time_limit is stopped and counts as failed.
std::unique_ptr<Programas> programasInstalados();

// The arguments of the archiver for `archivo` and `archivos`.
QStringList argumentosArchivador(const QString &archivo, const QStringList &archivos);

// Makes the programs of one export; tests plug a fake in (empty: the
// installed ones back).
using Fabrica = std::function<std::unique_ptr<Programas>()>;
void setFabrica(Fabrica fabrica);
std::unique_ptr<Programas> creaProgramas();

} // namespace fexp_externos
