#pragma once
// The external steps of an import: the head office's archive, the converters
// and the clean-up after the import.
//
// Extraction: the archive "FILIAL." + the three-digit branch code in the
// FILIAL folder is listed and then extracted by the archiver ("e": stored
// folder names dropped, "-y": never a question) into a fresh private folder
// beside the FILIAL folder. Its entries must be plain 8.3 names (letters and
// digits, one dot), each name once; the seven files the import needs
// (MAEALU.nnn, BASCUR.nnn, MAEFIL.nnn, MAECUR.DAT, MAEACT.DAT, MAEPRO.DAT,
// PROCUR.DAT) must be there. Only then are the files renamed into the FILIAL
// folder, MAEALU.nnn, BASCUR.nnn and MAEFIL.nnn to their .DAT names. The
// archive stays: the import deletes it once it has finished, so that an
// import stopped at any later step can be run again. A refused archive or a
// failed archiver leaves the FILIAL folder as it was (bar the leftovers of an
// earlier import, which go first).
//
// Conversion: the COBOL run time runs converter ORV901 or ORV902 (program
// folder as working folder); once it has written its text files it leaves a
// completion flag "01YYMMDD.BAN" / "02YYMMDD.BAN" (today when it starts) in
// the FILIAL folder. A flag of the same name left from earlier is deleted
// first; the flag of this run is deleted after it.
//
// Every external program is started by its absolute path with an argument
// list and waited for, at most [programs] time_limit seconds; one that cannot
// start, runs too long, fails or leaves no flag stops the import with a
// message before any rename or reader.
#include "exchange/fimp_secuencia.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

namespace fimp_archivo {

// "FILIAL." + the code with three digits.
QString nombreArchivo(int nroFilial);
// The completion flag of converter 1 (ORV901) or 2 (ORV902) started on `dia`.
QString nombreBandera(int convertidor, const QDate &dia);
// The seven files the extraction must give, in the order of the wait marks.
QStringList esperados(int nroFilial);
// A plain 8.3 name: one to eight letters or digits, a dot, one to three.
bool nombreAceptable(const QString &nombre);
// The entries' paths as the archiver's verbose listing gives them.
QStringList entradasDelListado(const QByteArray &listado);

// What the external steps need to know.
struct Programas
{
    QString archivador;      // absolute path of the archiver
    QString ejecutorCobol;   // absolute path of the COBOL run time
    QString carpetaPrograma; // the working folder of both
    QString raizOrv;         // the exchange root (leftovers of earlier imports)
    int limiteSegundos = 600;
};
// The current settings' programs and folders.
Programas programasInstalados();

// The import's steps with the real programs.
std::unique_ptr<fimp_secuencia::PasosExternos> creaPasos(const Programas &programas);

// Deletes the intermediate files of an import in `carpeta`, each one that is
// there, going on past any failure. TATITULO.TXT, MAEFIL.TXT (read by the
// next import) and TATITULO.DAT stay.
void borraConvertidos(const QString &carpeta);

} // namespace fimp_archivo
