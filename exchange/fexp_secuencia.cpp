/*
 * Carries an export from the branch code to the finished archive. exporta() checks the code, has
 * the text files written and the photos copied, and passes on to convierteYComprime(), which runs
 * the converter, renames its output and archives it. Once the code is accepted, borraExportados()
 * clears the intermediate files whether the run finishes, is cut, is refused or throws. Expected
 * failures become a message and a Fin value, while other exceptions reach the caller after the
 * clean-up.
 */
#include "exchange/fexp_secuencia.h"

#include "exchange/fexp_textos.h"
#include "platform/db/database.h"
#include "platform/fs/files.h"
#include "platform/settings.h"
#include "resources/strings.h"

#include <QDir>
#include <QFile>

namespace fexp_secuencia {

namespace {

// " en <folder>": the words of message 516 before its folder, then the folder
// where the archive really is, absolute and written the system's way.
QString enCarpeta(const QString &carpeta)
{
    // Keeps message 516 up to and including its last space: " en CARPETA" would leave " en ".
    // Without a space lastIndexOf() gives -1, left(0) is empty and the folder stands alone.
    const QString texto = res(516);
    const QString palabras = texto.left(texto.lastIndexOf(QLatin1Char(' ')) + 1);
    return palabras + QDir::toNativeSeparators(QDir::cleanPath(QDir(carpeta).absolutePath()));
}

const QStringList kNombres{QStringLiteral("BASASI"), QStringLiteral("INTCUR"), QStringLiteral("MAEALU"),
                           QStringLiteral("PAGOS")};
const QString kCorte = QStringLiteral("Se cortó la importación");

void estado(const Entorno &entorno, int texto)
{
    if (entorno.estado)
        entorno.estado(res(texto));
}

// The message of a cut export; `porque` (why a program failed) on a line of its own.
bool corta(const Entorno &entorno, const QString &porque = {})
{
    // avisa must be callable here, whereas estado may be empty. The false returned lets
    // convierteYComprime() report and leave in one statement.
    entorno.avisa({porque.isEmpty() ? kCorte : kCorte + QLatin1Char('\r') + porque});
    return false;
}

void privado(const QString &ruta)
{
    QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Deletes `nombre` in `carpeta` when something answers to it.
void borraSiEsta(const QString &carpeta, const QString &nombre)
{
    if (const auto n = files::findName(carpeta, nombre))
        files::remove(files::joinPath(carpeta, *n));
}

} // namespace

std::optional<QString> leeCodigoFilial(db::Database &base)
{
    db::Snapshot s = base.snapshot(QStringLiteral("select maefil1 from tatitulomaefil"));
    if (s.eof())
        return std::nullopt;
    // Only the first row counts. No row gives nullopt, while an empty code comes back as an empty
    // string, which codigoValido() refuses; "0125" would be cut to "012".
    return s.value(0).toString().left(3);
}

bool codigoValido(const QString &codigo)
{
    if (codigo.size() != 3)
        return false;
    // Compared with 0 to 9 because QChar::isDigit() also accepts the digits of other scripts, and
    // the code becomes a file extension.
    for (QChar c : codigo)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString nombreBandera(const QDate &hoy)
{
    // Year, month and day take two digits each, padded with zeros: 5 March 2024 gives
    // 03240305.BAN.
    return QStringLiteral("03%1%2%3.BAN")
        .arg(hoy.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(hoy.month(), 2, 10, QLatin1Char('0'))
        .arg(hoy.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QString> copiaFoto(const QString &fotos, const QString &codFilial, qint32 codalu)
{
    // For branch 012 and codalu 1234 the photo sought is 012001234.JPG and its copy is 001234.012.
    // A missing photo is no error: the result is just empty.
    const QString c = QStringLiteral("%1").arg(codalu, 6, 10, QLatin1Char('0'));
    const auto foto = files::findName(fotos, codFilial + c + QStringLiteral(".JPG"));
    if (!foto)
        return std::nullopt;
    const QByteArray bytes = files::readAll(files::joinPath(fotos, *foto));
    const QString nombre = c + QLatin1Char('.') + codFilial;
    std::unique_ptr<QFile> copia = fexp_textos::creaArchivoPrivado(fotos, nombre);
    const QString ruta = files::joinPath(fotos, nombre);
    // write() may only fill QFile's buffer, so flush() is needed for a full disk to show before
    // the copy is reported as made.
    if (copia->write(bytes) != bytes.size() || !copia->flush())
        throw files::FileError(EIO, QStringLiteral("copiar"), ruta);
    copia->close();
    return ruta;
}

bool convierteYComprime(const QString &ocen, const QString &codFilial, const QStringList &copias,
                        fexp_externos::Programas &programas, const Entorno &entorno, const QDate &hoy)
{
    estado(entorno, 512);
    const QString bandera = nombreBandera(hoy);
    // A flag left by an earlier run of the same day would make an unfinished conversion look
    // complete.
    borraSiEsta(ocen, bandera);

    const fexp_externos::Ejecucion conversion = programas.convierte();
    if (!conversion.ok)
        return corta(entorno, conversion.error);
    // A successful exit is not enough: without the flag the export is cut, with no reason to add
    // to the message.
    if (!files::findName(ocen, bandera))
        return corta(entorno);
    borraSiEsta(ocen, bandera);

    QStringList archivos;
    // Clears the target names, so the renames below do not meet the files of an earlier run.
    for (const QString &nombre : kNombres)
        borraSiEsta(ocen, nombre + QLatin1Char('.') + codFilial);
    for (const QString &nombre : kNombres) {
        const QString convertido = nombre + QStringLiteral(".DAT");
        const auto dat = files::findName(ocen, convertido);
        // The flag without all four files: the conversion did not finish.
        if (!dat)
            return corta(entorno, QStringLiteral("Falta el archivo %1.").arg(convertido));
        const QString destino = files::joinPath(ocen, nombre + QLatin1Char('.') + codFilial);
        // With branch 012, BASASI.DAT becomes BASASI.012, the name under which it is archived and
        // which borraExportados() later looks for.
        files::rename(files::joinPath(ocen, *dat), destino);
        privado(destino);
        archivos.append(destino);
    }

    const QString nombreArchivo = QStringLiteral("FILIAL.") + codFilial;
    // An old archive must go first: comprime() is to make a new one, and the look for the result
    // afterwards would otherwise find the old one.
    borraSiEsta(ocen, nombreArchivo);
    estado(entorno, 513);
    const QString archivo = files::joinPath(ocen, nombreArchivo);
    const fexp_externos::Ejecucion compresion = programas.comprime(archivo, copias + archivos);
    if (!compresion.ok) {
        // A failed archiver may leave a broken archive: it must not be sent.
        borraSiEsta(ocen, nombreArchivo);
        return corta(entorno, compresion.error);
    }
    // The archive must really be on disk, whatever the archiver reported; the name found is the
    // one whose permissions are then narrowed.
    const auto hecho = files::findName(ocen, nombreArchivo);
    if (!hecho)
        return corta(entorno);
    privado(files::joinPath(ocen, *hecho));
    estado(entorno, 514);
    return true;
}

QStringList borraExportados(const QString &ocen, const QString &codFilial, const QStringList &copias,
                            const std::function<void(const QString &)> &borra)
{
    // Lists the text files, the renamed data files and the photo copies, but not FILIAL.nnn, so
    // the archive survives. Paths with no file are passed over, which lets this run after a stop
    // at any step. A file that cannot be deleted is noted and the loop goes on to the others.
    QStringList rutas;
    for (const QString &nombre : kNombres)
        rutas.append(files::joinPath(ocen, nombre + QStringLiteral(".TXT")));
    for (const QString &nombre : kNombres)
        rutas.append(files::joinPath(ocen, nombre + QLatin1Char('.') + codFilial));
    rutas += copias;
    QStringList fallas;
    for (const QString &ruta : rutas) {
        if (!files::fileExists(ruta))
            continue;
        try {
            if (borra)
                borra(ruta);
            else
                files::remove(ruta);
        } catch (const files::FileError &e) {
            fallas.append(QStringLiteral("%1: %2").arg(e.path(), e.message()));
        }
    }
    return fallas;
}

Resultado exporta(db::Database &base, fexp_externos::Programas &programas, const Entorno &entorno,
                  const QDate &hoy)
{
    Resultado r;
    const std::optional<QString> codigo = leeCodigoFilial(base);
    if (!codigo) {
        entorno.avisa({QStringLiteral("No hay datos para exportar"), ui::Icon::Information, QStringLiteral("Atención")});
        r.fin = Fin::SinDatos;
        return r;
    }
    // Checked before any folder or file is touched, since the code becomes part of the file names.
    if (!codigoValido(*codigo)) {
        entorno.avisa({QStringLiteral("El código de la filial (\"%1\") no tiene tres dígitos: no se puede exportar.")
                           .arg(*codigo),
                       ui::Icon::Warning, QStringLiteral("Atención")});
        r.fin = Fin::CodigoInvalido;
        return r;
    }
    r.codFilial = *codigo;

    const settings::Settings &ajustes = settings::current();
    const QString ocen = ajustes.ocenFolder();
    const QString fotos = ajustes.fotosFolder();
    // The folder as it is on disk, named to the user at the end.
    QString ocenEnDisco = ocen;
    try {
        ocenEnDisco = files::makeFolders(ocen);
    } catch (const files::FileError &) {
        // Writing the files will tell.
    }

    bool hecho = false;
    try {
        fexp_textos::Avisos avisos;
        avisos.estado = entorno.estado;
        avisos.pinta = entorno.pinta;
        // Adds each copy to r.copias as soon as it is made, so the copies listed before an
        // exception are still deleted by the clean-up.
        avisos.copiaFoto = [&](qint32 codalu) {
            if (const auto copia = copiaFoto(fotos, r.codFilial, codalu))
                r.copias.append(*copia);
        };
        fexp_textos::generaArchivosTexto(base, ocen, hoy, avisos);
        hecho = convierteYComprime(ocen, r.codFilial, r.copias, programas, entorno, hoy);
        r.fin = hecho ? Fin::Terminada : Fin::Cortada;
    } catch (const fexp_textos::Rechazo &rechazo) {
        // Not thrown on: a refusal is a normal ending, and control goes on to the common clean-up
        // below.
        entorno.avisa({rechazo.mensaje(), ui::Icon::Critical});
        r.fin = Fin::Rechazada;
    } catch (...) {
        // Unexpected: the intermediate files go before the error is shown.
        borraExportados(ocen, r.codFilial, r.copias, entorno.borra);
        throw;
    }

    // Reached by finished, cut and refused runs alike. Files left behind bring a warning but do
    // not change r.fin, so an export whose archive was made still counts as finished.
    r.noBorrados = borraExportados(ocen, r.codFilial, r.copias, entorno.borra);
    if (!r.noBorrados.isEmpty())
        entorno.avisa({QStringLiteral("No se pudieron borrar estos archivos de la exportación:\n")
                           + r.noBorrados.join(QLatin1Char('\n')),
                       ui::Icon::Warning});
    if (hecho) {
        estado(entorno, 518);
        // Comes last, after the clean-up, and reads as message 515, the branch code, the folder
        // and, on a new line, message 519.
        entorno.avisa({res(515) + r.codFilial + enCarpeta(ocenEnDisco) + QLatin1Char('\r') + res(519)});
    }
    return r;
}

} // namespace fexp_secuencia
