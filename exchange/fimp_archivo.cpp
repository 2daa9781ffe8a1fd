/*
 * Drives the programs outside the import and handles the files they exchange. An extraction moves
 * in stages (find the archive, clear leftovers, check the listing, extract to a private folder,
 * compare the result with the listing, rename into place), and each stage may end it before the
 * next one touches more files. A conversion counts as done only when the program ran without
 * failure and its flag file exists. Both go through ejecuta, which tells its own failures, so its
 * callers simply return. Between calls the steps object keeps only the program settings;
 * everything else passes on as files on disk.
 */
#include "exchange/fimp_archivo.h"

#include "platform/fs/files.h"
#include "platform/process/process.h"
#include "platform/settings.h"
#include "program/Module1.h"
#include "resources/strings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace fimp_archivo {

namespace {

using fimp_secuencia::Entorno;
using fimp_secuencia::Extraccion;

// Cleared once the archive has been found but before it is listed, so even an archive refused
// later costs these files. The names are those the expected files carry after the final renames.
const char *const kSobrantes[] = {"MAEALU.DAT", "BASCUR.DAT", "MAEFIL.DAT", "MAECUR.DAT",
                                  "MAEACT.DAT", "MAEPRO.DAT", "PROCUR.DAT"};

// Includes the seven names of kSobrantes. A file that a later import still reads must not be added
// here: MAEFIL.DAT is listed, MAEFIL.TXT is not.
const char *const kConvertidos[] = {"MAEALU.TXT", "BASCUR.TXT", "BASASI.TXT", "TANUMERO.TXT", "INTCUR.TXT",
                                    "MAECUR.TXT", "MAEPRO.TXT", "PROCUR.TXT", "MAEACT.TXT", "MAEALU.DAT",
                                    "BASCUR.DAT", "PROCUR.DAT", "MAEACT.DAT", "MAECUR.DAT", "MAEPRO.DAT",
                                    "MAEFIL.DAT", "TANUMERO.DAT"};

// Deletes `nombre` in `carpeta` when it is there; a failure is left alone.
void borraSiEsta(const QString &carpeta, const QString &nombre)
{
    const QString ruta = files::joinPath(carpeta, nombre);
    if (!files::fileExists(ruta))
        return;
    // The caller gets no sign of a failure, so no later step may count on the file being gone.
    try {
        files::remove(ruta);
    } catch (const files::FileError &) {
    }
}

// The text ends in a full stop; callers append a space and then the consequence for the import.
// With the operation "renombrar" it begins "No se puede renombrar el archivo".
QString errorDeArchivo(const files::FileError &e)
{
    return QStringLiteral("No se puede %1 el archivo %2. Error %3: %4.")
        .arg(e.operation(), e.path())
        .arg(e.code())
        .arg(e.message());
}

// A folder of our own beside the FILIAL folder (same file system, so its
// files are renamed, not copied, into place), removed with its content when
// the extraction ends.
class CarpetaPrivada
{
public:
    // Does not throw: after a failure ruta() is empty and error() holds the errno, so ruta() must
    // be tested before it is used.
    explicit CarpetaPrivada(const QString &junto)
    {
        // mkdtemp overwrites the six X's in this very buffer, which is why it is a writable byte
        // array and why the final name is read back from it.
        QByteArray plantilla = QFile::encodeName(files::joinPath(junto, QStringLiteral(".extraccion-XXXXXX")));
        if (::mkdtemp(plantilla.data()))   // mode 0700
            ruta_ = QFile::decodeName(plantilla);
        else
            error_ = errno;
    }
    // Runs on each return after the folder was made, so a refused extraction leaves none of its
    // files behind. After a success the files have already been renamed out.
    ~CarpetaPrivada()
    {
        if (!ruta_.isEmpty())
            QDir(ruta_).removeRecursively();
    }
    // A copy would delete the folder while the other object still uses it.
    CarpetaPrivada(const CarpetaPrivada &) = delete;
    CarpetaPrivada &operator=(const CarpetaPrivada &) = delete;

    const QString &ruta() const { return ruta_; }
    int error() const { return error_; }

private:
    QString ruta_;
    int error_ = 0;
};

class PasosReales : public fimp_secuencia::PasosExternos
{
public:
    explicit PasosReales(Programas p) : p_(std::move(p)) {}

    Extraccion descomprimeArchivo(int nroFilial, const QString &carpeta, const Entorno &entorno) override;
    bool convierte(int convertidor, const QString &carpeta, const Entorno &entorno) override;
    // The qualified name is needed: unqualified, the call would find this method itself and
    // recurse without end.
    void borraConvertidos(const QString &carpeta) override { fimp_archivo::borraConvertidos(carpeta); }

private:
    // Runs `programa`; on any failure tells the message (what was being done,
    // `paraQue`, the reason, and `despues`) and gives nothing.
    // While it runs, the status label shows `estado` with the seconds it has
    // run, and the window paints.
    std::optional<process::Outcome> ejecuta(const QString &programa, const QStringList &argumentos,
                                            const QString &paraQue, const QString &despues, bool salida,
                                            const QString &estado, const Entorno &entorno);

    Programas p_;
};

// A program that cannot start arrives as StartError, one that ran and failed as a non-empty
// motivoDeFalla. Both have been shown to the user when nullopt comes back, so callers must not add
// a message of their own.
std::optional<process::Outcome> PasosReales::ejecuta(const QString &programa, const QStringList &argumentos,
                                                     const QString &paraQue, const QString &despues, bool salida,
                                                     const QString &estado, const Entorno &entorno)
{
    process::Options opciones;
    opciones.workingFolder = p_.carpetaPrograma;
    opciones.timeLimitMs = p_.limiteSegundos * 1000;
    // The listing asks for the output because its text is parsed afterwards; the other runs are
    // judged by their outcome and the files they leave.
    opciones.captureOutput = salida;
    QElapsedTimer reloj;
    reloj.start();
    qint64 segundos = 0;
    // The label is rewritten only when a new whole second is reached: at 2999 ms the division
    // gives 2, at 3000 ms it gives 3 and "(3 s)" appears. Nothing is added during the first
    // second, so the caller sets the plain text beforehand. The lambda holds references to locals,
    // valid because run returns only with the outcome.
    opciones.whileWaiting = [&] {
        if (reloj.elapsed() / 1000 > segundos) {
            segundos = reloj.elapsed() / 1000;
            entorno.estado(QStringLiteral("%1  (%2 s)").arg(estado).arg(segundos));
        }
        // pinta may be left unset; estado and avisa are called without a test and must be set.
        if (entorno.pinta)
            entorno.pinta();
    };
    process::Outcome fin;
    try {
        fin = process::run(programa, argumentos, opciones);
    } catch (const process::StartError &e) {
        entorno.avisa({QStringLiteral("No se pudo ejecutar %1 (%2): %3. %4").arg(programa, paraQue, e.message(), despues),
                       ui::Icon::Critical});
        return std::nullopt;
    }
    const QString motivo = Module1::motivoDeFalla(fin, p_.limiteSegundos);
    if (!motivo.isEmpty()) {
        entorno.avisa({QStringLiteral("El programa %1 (%2) %3. %4").arg(programa, paraQue, motivo, despues),
                       ui::Icon::Critical});
        return std::nullopt;
    }
    return fin;
}

// SinArchivo is returned before anything on disk has changed. Each later refusal is Fallida and
// comes after the leftovers were cleared.
Extraccion PasosReales::descomprimeArchivo(int nroFilial, const QString &carpeta, const Entorno &entorno)
{
    const QString nombre = nombreArchivo(nroFilial);
    const std::optional<QString> archivo = files::resolve(files::joinPath(carpeta, nombre));
    if (!archivo || !files::fileExists(*archivo)) {
        entorno.avisa({res(520)});
        return Extraccion::SinArchivo;
    }
    for (const char *s : kSobrantes)
        borraSiEsta(p_.raizOrv, QString::fromLatin1(s));
    for (const char *s : kSobrantes)
        borraSiEsta(carpeta, QString::fromLatin1(s));

    const QString paraQue = QStringLiteral("descompresor del archivo de central %1").arg(*archivo);
    const QString queda = QStringLiteral("El archivo de central quedó en su lugar; no se importó nada.");
    // Tells the reason and yields Fallida, so a check can report and leave in one return
    // statement.
    const auto rechazo = [&](const QString &motivo) {
        entorno.avisa({QStringLiteral("El archivo de central %1 no se puede importar: %2. %3").arg(*archivo, motivo, queda),
                       ui::Icon::Critical});
        return Extraccion::Fallida;
    };

    // The entries first: "e" would silently write two entries of one name
    // (stored under different folders) over each other.
    entorno.estado(res(521));
    const std::optional<process::Outcome> listado =
        ejecuta(p_.archivador, {QStringLiteral("v"), QStringLiteral("-y"), *archivo}, paraQue, queda, true, res(521),
                entorno);
    if (!listado)
        return Extraccion::Fallida;
    // The stored spelling is kept because the extracted files are looked up by it; the upper-case
    // set serves the duplicate and completeness checks. With "a/maealu.005" and "b/MAEALU.005" the
    // second is refused, as both would land on one name.
    QSet<QString> nombres;   // as stored, folder names dropped
    QSet<QString> vistos;    // the same, letter case aside
    for (const QString &entrada : entradasDelListado(listado->output)) {
        // Cuts after the last separator of either kind. Without one both searches give -1, so
        // mid(0) keeps the whole entry. An entry ending in a separator leaves an empty name, which
        // nombreAceptable refuses.
        const QString n = entrada.mid(qMax(entrada.lastIndexOf(QLatin1Char('/')), entrada.lastIndexOf(QLatin1Char('\\'))) + 1);
        if (!nombreAceptable(n))
            return rechazo(QStringLiteral("contiene la entrada \"%1\", que no es un nombre de archivo válido").arg(entrada));
        if (vistos.contains(n.toUpper()))
            return rechazo(QStringLiteral("contiene más de una vez el archivo %1").arg(n));
        vistos.insert(n.toUpper());
        nombres.insert(n);
    }
    // Only missing files are refused here. Further files with acceptable names pass and are moved
    // into the FILIAL folder as well.
    for (const QString &e : esperados(nroFilial))
        if (!vistos.contains(e))
            return rechazo(QStringLiteral("le falta el archivo %1").arg(e));

    // Made inside `carpeta` and only after the listing was accepted. It must stay in scope until
    // the renames are over, because its destructor deletes whatever is still in it.
    CarpetaPrivada privada(carpeta);
    if (privada.ruta().isEmpty()) {
        entorno.avisa({QStringLiteral("No se puede crear una carpeta de trabajo en %1. Error %2: %3. %4")
                           .arg(carpeta)
                           .arg(privada.error())
                           .arg(files::systemErrorText(privada.error()), queda),
                       ui::Icon::Critical});
        return Extraccion::Fallida;
    }
    entorno.estado(res(521));
    if (!ejecuta(p_.archivador,
                 {QStringLiteral("e"), QStringLiteral("-y"), QStringLiteral("-i"), *archivo, privada.ruta() + QLatin1Char('/')},
                 paraQue, queda, true, res(521), entorno))
        return Extraccion::Fallida;

    // What was extracted must be what the listing named, regular files only.
    const QStringList hay = QDir(privada.ruta()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &n : hay) {
        struct stat st {};
        const QByteArray ruta = QFile::encodeName(files::joinPath(privada.ruta(), n));
        // lstat does not follow links, so a symbolic link is judged as a link and refused even
        // when it points to a regular file.
        if (!nombres.contains(n) || ::lstat(ruta.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return rechazo(QStringLiteral("contiene la entrada \"%1\", que no es un archivo común").arg(n));
    }
    // The loop above finds files that were not listed, this one listed files that did not come
    // out; together they require both sets to be equal.
    for (const QString &n : nombres)
        if (!hay.contains(n))
            return rechazo(QStringLiteral("el descompresor no extrajo el archivo %1").arg(n));
    entorno.estado(res(522));

    // Into the FILIAL folder under one spelling each; the student, course and
    // branch files under their .DAT names.
    const QString sufijo = QStringLiteral(".%1").arg(nroFilial, 3, 10, QLatin1Char('0'));
    for (const QString &n : nombres) {
        // For branch 5 the suffix is ".005", so "maealu.005" becomes "MAEALU.005" and then
        // "MAEALU.DAT". Names outside the three bases are only put in upper case.
        QString destino = n.toUpper();
        for (const char *base : {"MAEALU", "BASCUR", "MAEFIL"})
            if (destino == QString::fromLatin1(base) + sufijo)
                destino = QString::fromLatin1(base) + QStringLiteral(".DAT");
        const QString rutaDestino = files::joinPath(carpeta, destino);
        try {
            // Where letter case matters on disk, a file such as "maecur.dat" would survive beside
            // the new "MAECUR.DAT". The same spelling needs no removal, since rename replaces it.
            if (const std::optional<QString> otro = files::findName(carpeta, destino); otro && *otro != destino)
                files::remove(files::joinPath(carpeta, *otro));
            // The failure is turned into a FileError so that removal and rename share one handler.
            // Files moved before a failure stay where they are; a repeated run starts by clearing
            // the leftovers and renames over the rest.
            if (std::rename(QFile::encodeName(files::joinPath(privada.ruta(), n)).constData(),
                            QFile::encodeName(rutaDestino).constData())
                != 0)
                throw files::FileError(errno, QStringLiteral("renombrar"), rutaDestino);
        } catch (const files::FileError &e) {
            entorno.avisa({errorDeArchivo(e) + QStringLiteral(" El archivo de central quedó en su lugar; no se importó nada."),
                           ui::Icon::Critical});
            return Extraccion::Fallida;
        }
    }
    // The archive stays until the import has finished: an import stopped
    // later on is run again from it.
    return Extraccion::Hecha;
}

bool PasosReales::convierte(int convertidor, const QString &carpeta, const Entorno &entorno)
{
    // Fixed before the program starts: a conversion that runs past midnight is still checked
    // against the day it began.
    const QString bandera = nombreBandera(convertidor, QDate::currentDate());
    const QString rutaBandera = files::joinPath(carpeta, bandera);
    const QString programa = QStringLiteral("ORV90%1").arg(convertidor);
    const QString detenida = QStringLiteral("La importación se detuvo.");
    // Only a flag this run makes may say it has finished.
    if (files::fileExists(rutaBandera)) {
        // Here a failed deletion stops the import, unlike in borraSiEsta, because the old flag
        // would satisfy the check after the run.
        try {
            files::remove(rutaBandera);
        } catch (const files::FileError &e) {
            entorno.avisa({errorDeArchivo(e) + QLatin1Char(' ') + detenida, ui::Icon::Critical});
            return false;
        }
    }
    entorno.estado(res(487));
    if (!ejecuta(p_.ejecutorCobol, {programa}, QStringLiteral("conversor %1").arg(programa), detenida, false,
                 res(487) + QLatin1Char(' ') + programa, entorno))
        return false;
    if (!files::fileExists(rutaBandera)) {
        entorno.avisa({QStringLiteral("El conversor %1 terminó sin dejar su marca de fin %2 en %3. %4")
                           .arg(programa, bandera, carpeta, detenida),
                       ui::Icon::Critical});
        return false;
    }
    // A flag that cannot be deleted does not undo the conversion; another run on the same day
    // meets it at the top of this method.
    borraSiEsta(carpeta, bandera);
    return true;
}

} // namespace

// Branch 5 gives "FILIAL.005". Three is a minimum width, so a code above 999 would come out
// longer.
QString nombreArchivo(int nroFilial)
{
    return QStringLiteral("FILIAL.%1").arg(nroFilial, 3, 10, QLatin1Char('0'));
}

// Converter 2 in year 31, month 03, day 07 gives "02310307.BAN".
QString nombreBandera(int convertidor, const QDate &dia)
{
    return QStringLiteral("%1%2.BAN").arg(convertidor, 2, 10, QLatin1Char('0')).arg(dia.toString(QStringLiteral("yyMMdd")));
}

// The names are in upper case because the extraction looks them up in its upper-case set.
QStringList esperados(int nroFilial)
{
    const QString sufijo = QStringLiteral(".%1").arg(nroFilial, 3, 10, QLatin1Char('0'));
    return {QStringLiteral("MAEALU") + sufijo, QStringLiteral("BASCUR") + sufijo, QStringLiteral("MAEFIL") + sufijo,
            QStringLiteral("MAECUR.DAT"),      QStringLiteral("MAEACT.DAT"),      QStringLiteral("MAEPRO.DAT"),
            QStringLiteral("PROCUR.DAT")};
}

bool nombreAceptable(const QString &nombre)
{
    // Anchored at both ends, so separators, spaces, "..", and names without an extension fail.
    // "MAEALU.005" passes with six and three characters; a nine-letter base does not.
    static const QRegularExpression ochoTres(QStringLiteral("^[A-Za-z0-9]{1,8}\\.[A-Za-z0-9]{1,3}$"));
    return ochoTres.match(nombre).hasMatch();
}

// "001) TMP/MAEALU.005" gives "TMP/MAEALU.005"; lines of another form are dropped. Output without
// entries gives an empty list, which the extraction then refuses for its first expected file.
QStringList entradasDelListado(const QByteArray &listado)
{
    // Each entry opens with its sequence number: "001) folder/NAME.EXT".
    static const QRegularExpression entrada(QStringLiteral("^[0-9]{3,}\\) (.*)$"));
    QStringList entradas;
    for (QByteArray linea : listado.split('\n')) {
        // Splitting at the line feed leaves the carriage return, which would otherwise spoil the
        // match or end up in the name.
        if (linea.endsWith('\r'))
            linea.chop(1);
        const QRegularExpressionMatch m = entrada.match(QString::fromLatin1(linea));
        if (m.hasMatch())
            entradas << m.captured(1);
    }
    return entradas;
}

// Copies the settings' values, so steps already created keep the programs and limit they were
// given.
Programas programasInstalados()
{
    const settings::Settings &s = settings::current();
    Programas p;
    p.archivador = s.archiver;
    p.ejecutorCobol = s.cobolRuntime;
    p.carpetaPrograma = settings::programFolder();
    p.raizOrv = s.orvRoot;
    p.limiteSegundos = s.timeLimitSeconds;
    return p;
}

std::unique_ptr<fimp_secuencia::PasosExternos> creaPasos(const Programas &programas)
{
    return std::make_unique<PasosReales>(programas);
}

void borraConvertidos(const QString &carpeta)
{
    for (const char *n : kConvertidos)
        borraSiEsta(carpeta, QString::fromLatin1(n));
}

} // namespace fimp_archivo
