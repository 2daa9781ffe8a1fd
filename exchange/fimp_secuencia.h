#pragma once
// The import's run, from the typed branch code to the summary, without the
// window: the code check, the archive and the converters (PasosExternos),
// the choice between a first and a regular import, the branch checks, the
// files of the mode checked before anything is written, the readers in their
// fixed order with their status texts, the writes, the summary and the end.
//
// The readers are steps of one fixed list. Each step names its reader; a
// reader is plugged in by name (registraLector) and runs with the import's
// context: it reads and checks its file (telling its bad records) and gives
// back its writes. A step whose reader is not plugged shows its status text
// and reads nothing. Once every file has been read, all the writes run in one
// write transaction, in the order of the steps. The readers are plugged in
// by exchange::registerForms().
//
// An import that stops, at any step, has written nothing and leaves the
// head office's archive where it was, so that running it again completes it;
// a first import that stops once ORV901 has been started also removes
// TATITULO.TXT, so that the next attempt is a first import again.
#include "exchange/lectura.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace db { class Database; }

namespace fimp_secuencia {

enum Modo { kSinDecidir = 0, kImportacionInicial = 1, kImportacionRegular = 2 };

// What the import window shows while it runs.
struct Entorno
{
    // Sets the status label and repaints it at once.
    std::function<void(const QString &)> estado;
    // Shows the import window again and brings it to the front (after the
    // converters, whose windows were in front).
    std::function<void()> alFrente;
};

// How the extraction of the archive ended.
enum class Extraccion {
    Hecha,        // the archive's files are in place; the archive stays until
                  // the import has finished
    SinArchivo,   // no archive: message 520 has been shown
    Fallida,      // the archive was refused or the archiver failed: its
                  // message has been shown, nothing was imported
};

// The work of the external programs: the archiver and the converters.
class PasosExternos
{
public:
    virtual ~PasosExternos() = default;
    // Extracts the archive "FILIAL." + the three-digit code into `carpeta`
    // (the FILIAL folder).
    virtual Extraccion descomprimeArchivo(int nroFilial, const QString &carpeta, const Entorno &entorno) = 0;
    // Runs converter ORV901 (`convertidor` 1) or ORV902 (2) and waits for its
    // end. False when it failed, after its message has been shown.
    virtual bool convierte(int convertidor, const QString &carpeta, const Entorno &entorno) = 0;
    // Deletes the intermediate files after a finished import.
    virtual void borraConvertidos(const QString &carpeta) = 0;
};

// Makes the external steps of one import window; the import window asks for
// them when it loads. By default they are the installed programs of the
// settings (fimp_archivo).
using FabricaPasos = std::function<std::unique_ptr<PasosExternos>()>;
void setFabricaPasosExternos(FabricaPasos fabrica);   // empty: the default back
std::unique_ptr<PasosExternos> creaPasosExternos();

// What a reader works with.
struct Contexto
{
    db::Database &base;
    QString carpeta;        // the FILIAL folder
    int nroFilial = 0;
    Modo modo = kSinDecidir;
    lectura::Cuentas &cuentas;
    lectura::AvisoRegistroMalo registroMalo;   // message 508 with the record's number

    // The bytes of the step's file in `carpeta` (name found without regard to
    // letter case). Throws files::FileError.
    QByteArray contenido(const QString &archivo) const;
};
// Reads and checks the step's file `archivo`; gives its writes (empty: none).
using Lector = std::function<lectura::Escritura(Contexto &contexto, const QString &archivo)>;

// One step of the reader list.
struct Paso
{
    QString lector;        // "importaMaealu" ...
    int texto = 0;         // its status text
    QString archivo;       // "MAEALU.TXT" ...
    bool soloInicial = false;
};
// The eleven steps in their order.
const QList<Paso> &pasos();
// The files a mode reads, in the order of the steps.
QStringList archivosDelModo(Modo modo);

// Plugs in (or with an empty reader takes out) the reader of a step.
void registraLector(const QString &nombre, Lector lector);
Lector lector(const QString &nombre);

// The typed codes: the branch code when the first box holds one to three
// digits (blanks around aside) and the second box the same text.
std::optional<int> validaCodigos(const QString &codigo, const QString &confirmacion);

// The branch code of MAEFIL.TXT in `carpeta`: its first line's first three
// characters, when they are three digits. None when the file is missing,
// unreadable, empty or holds anything else there.
std::optional<int> filialDeMaefil(const QString &carpeta);

// The summary's text.
QString resumen(const lectura::Cuentas &cuentas);

// How a run ended.
enum class Fin {
    CodigosInvalidos,   // message 500; the window stays idle
    SinArchivo,         // message 520; the window closes
    OtraFilial,         // message 501; the window stays idle
    FaltaArchivo,       // a file of the mode missing or unreadable; idle
    FallaExterna,       // the archiver or a converter failed; idle
    Terminada,          // summary shown; the window closes
};
struct Resultado
{
    Fin fin = Fin::CodigosInvalidos;
    Modo modo = kSinDecidir;
    int nroFilial = 0;
    lectura::Cuentas cuentas;
};

// The whole run (the Click of "Iniciar &Importación"). Messages go through
// the dialog seam. The summary and "Importación terminada" are shown, the
// archive deleted and Module1::datosImportados set to the mode only when it
// ends with Terminada. An unexpected error (the database's) goes on to the
// caller after the writes have been rolled back (and, in a first import,
// TATITULO.TXT removed).
Resultado importa(db::Database &base, const QString &codigo, const QString &confirmacion,
                  PasosExternos &externos, const Entorno &entorno);

} // namespace fimp_secuencia
