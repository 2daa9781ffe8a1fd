#pragma once
// The import's run, from the typed branch code to the summary, without the
// window: the code check, the archive and the converters (PasosExternos),
// the choice between a first and a regular import, the branch checks, the
// files of the mode checked before anything is written, the readers in their
// fixed order with their status texts, the writes, the summary and the end.
//
// The readers are steps of one fixed list, and each step holds its reader
// (a step cannot be written without one). A reader runs with the import's
// context: it reads and checks its file (telling its bad records), stages
// its records, typed, and gives back their writes by the apply step of its
// table. Once every file has been read, all the writes run in one write
// transaction, in the order of the steps, each table's records freed once
// they are written.
//
// The run shows nothing itself: its status texts and its messages go through
// the environment its caller gives (the window shows them), each at the
// moment it happens, never while a write transaction is open.
//
// An import that stops, at any step, has written nothing and leaves the
// head office's archive where it was, so that running it again completes it;
// a first import that stops once ORV901 has been started also removes
// TATITULO.TXT, so that the next attempt is a first import again.
//
// An import is a first import when TATITULO.TXT is missing, or when a first
// import was begun on this database and has not finished: a first import
// marks the database before its first converter runs (in a transaction of
// its own), and the transaction of its writes clears the mark, so only a
// finished first import clears it. A first import cut at any moment (the
// program killed, the power gone) before its commit is therefore a first
// import again at the next attempt, whatever files it left.
//
// Long phases say how far they are: a reader its file and the records read,
// the writes the records written, an external program the seconds it has
// run, refreshed in the status label a few times a second while the window
// paints (Entorno::pinta); each phase opens with its own text alone.
#include "exchange/aviso.h"
#include "exchange/lectura.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace db { class Database; }

namespace fimp_secuencia {

enum Modo { kSinDecidir = 0, kImportacionInicial = 1, kImportacionRegular = 2 };

struct Contexto;
struct Paso;
// A reader in the place of a step's own (Entorno::lectores): it gets the
// step, whose own reader it may run (paso.lee).
using Lector = std::function<lectura::Escritura(Contexto &contexto, const Paso &paso)>;

// What the import window shows while it runs, and what a test puts in the
// place of the readers.
struct Entorno
{
    // Sets the status label and repaints it at once.
    std::function<void(const QString &)> estado;
    // Shows the import window again and brings it to the front (after the
    // converters, whose windows were in front).
    std::function<void()> alFrente;
    // Tells the user a message and returns once it has been read: the run's
    // and its external steps'. Never called while a transaction is open.
    aviso::Avisador avisa = aviso::muestra;
    // Lets the window paint while a long phase runs (reading a file, the
    // writes, an external program): called often, it decides how often it
    // really paints. Empty: nothing.
    std::function<void()> pinta;
    // Readers in the place of steps' own, by the step's name
    // ("importaMaealu" ...): how a test watches a step or makes it fail.
    // Empty: every step runs its own reader. A name no step has stops the
    // import before it starts (std::invalid_argument).
    QHash<QString, Lector> lectores;
};

// How the extraction of the archive ended.
enum class Extraccion {
    Hecha,        // the archive's files are in place; the archive stays until
                  // the import has finished
    SinArchivo,   // no archive: message 520 has been told
    Fallida,      // the archive was refused or the archiver failed: its
                  // message has been told, nothing was imported
};

// The work of the external programs: the archiver and the converters.
class PasosExternos
{
public:
    virtual ~PasosExternos() = default;
    // Extracts the archive "FILIAL." + the three-digit code into `carpeta`
    // (the FILIAL folder). Its messages go through entorno.avisa.
    virtual Extraccion descomprimeArchivo(int nroFilial, const QString &carpeta, const Entorno &entorno) = 0;
    // Runs converter ORV901 (`convertidor` 1) or ORV902 (2) and waits for its
    // end. False when it failed, after its message has been told
    // (entorno.avisa).
    virtual bool convierte(int convertidor, const QString &carpeta, const Entorno &entorno) = 0;
    // Deletes the intermediate files after a finished import.
    virtual void borraConvertidos(const QString &carpeta) = 0;
};

// The lines of its file a reader reads.
enum class Lineas { Todas, LaPrimera };

// What a reader works with.
struct Contexto
{
    db::Database &base;
    QString carpeta;        // the FILIAL folder
    int nroFilial = 0;
    Modo modo = kSinDecidir;
    lectura::Cuentas &cuentas;
    lectura::AvisoRegistroMalo registroMalo;   // tells message 508 with the record's number
    // Told the number of lines of each file contenido() reads (how far the
    // step is is counted against it). Empty: nothing.
    std::function<void(qint64 lineas)> alLeer;
    // Tells the user a message of the reading (the lines a blank line left
    // unread, the lines that run several records together). Empty: nothing
    // is told.
    std::function<void(const QString &texto)> avisa;

    // The step's file in `carpeta` (name found without regard to letter
    // case), read once by `diseno`, the layout of the records its lines
    // carry, for a reader that tells no bad record itself: the lines the
    // reading tells (lectura::Renglon::entero), of which it stores none, are
    // told here (textoNoEnteras, textoDudosas), and a file in UTF-8 is told
    // (textoUtf8) and gives no line. Throws files::FileError.
    lectura::Archivo contenido(const QString &archivo, const cp1252::RecordLayout &diseno = {},
                               Lineas lineas = Lineas::Todas) const;
    // The same for a master file, whose reader tells each line the reading
    // tells as a bad record, and whose reading stops at its first blank
    // line: the lines after it that hold anything are counted as read and
    // as records with errors, and told (textoSinLeer). A file in UTF-8 is
    // told once (textoUtf8), its lines counted so, and gives no line.
    lectura::Archivo registros(const QString &archivo, const cp1252::RecordLayout &diseno) const;
};
// A step's reader: reads and checks the step's file `archivo`, stages its
// records and gives their writes.
using Lee = lectura::Escritura (*)(Contexto &contexto, const QString &archivo);

// One step of the reader list. A step is made with its reader: one without
// does not compile, and a null reader throws std::invalid_argument at once.
struct Paso
{
    Paso(QString lector, int texto, QString archivo, bool soloInicial, Lee lee);

    QString lector;        // the reader's name, how the step is told apart: "importaMaealu" ...
    int texto = 0;         // its status text
    QString archivo;       // "MAEALU.TXT" ...
    bool soloInicial = false;
    Lee lee = nullptr;     // the reader
};
// The eleven steps in their order.
const QList<Paso> &pasos();
// The files a mode reads, in the order of the steps.
QStringList archivosDelModo(Modo modo);

// Whether a first import was begun on `base` and has not finished.
bool inicialPendiente(db::Database &base);

// The typed codes: the branch code when the first box holds one to three
// digits (blanks around aside) and the second box the same text.
std::optional<int> validaCodigos(const QString &codigo, const QString &confirmacion);

// The branch code of MAEFIL.TXT in `carpeta`: its first line's first three
// characters, when they are three digits. None when the file is missing,
// unreadable, empty or holds anything else there.
std::optional<int> filialDeMaefil(const QString &carpeta);

// What a master file's blank line left unread, naming the file.
QString textoSinLeer(const QString &archivo, const lectura::SinLeer &sinLeer);

// The lines of a file that run several records together, naming the file:
// `lineas` of them, the first of which is line `primera` (1 for the first).
QString textoNoEnteras(const QString &archivo, qsizetype lineas, qsizetype primera);

// The lines of a file that another reading of its line ends reads as other
// records, the same way.
QString textoDudosas(const QString &archivo, qsizetype lineas, qsizetype primera);

// A file in UTF-8 (it begins with UTF-8's byte-order mark) of `lineas`
// lines, none of which is imported.
QString textoUtf8(const QString &archivo, qsizetype lineas);

// The summary's text.
QString resumen(const lectura::Cuentas &cuentas);

// What the user is told when the import's writes are refused: the import
// holds the writers' turn, so only another workstation's read, longer than
// the wait, can keep it from putting its changes into the file (at its
// commit, or before it once it holds more than it keeps in memory; all its
// waits count against one limit). Nothing was imported.
QString guardadoRechazado();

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

// The whole run (the Click of "Iniciar &Importación"). Every message goes
// through entorno.avisa: a stop's message, each bad record's (while the files
// are read, and the ones found while writing once the transaction has been
// committed), the records a blank line left unread in a master file and the
// lines of another file the reading tells, a file in UTF-8 (while the files
// are read: textoSinLeer, textoNoEnteras, textoDudosas, textoUtf8), a file
// that cannot be deleted, and
// at the end the summary
// (icon Information, title 507) and "Importación terminada" (499). The
// summary and 499 are told, the archive deleted and Module1::datosImportados
// set to the mode only when it ends with Terminada. An unexpected error (the
// database's; the writes refused past the wait, at their commit or before
// it, as the busy refusal with the words of guardadoRechazado()) goes on to
// the caller after the writes have been rolled back (and, in a first import,
// TATITULO.TXT removed). A reader of
// entorno.lectores named for no step throws std::invalid_argument before
// anything is done.
Resultado importa(db::Database &base, const QString &codigo, const QString &confirmacion,
                  PasosExternos &externos, const Entorno &entorno);

} // namespace fimp_secuencia
