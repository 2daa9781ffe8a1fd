/*
 * Supplies the SQL for the student list, reads and updates single maealu rows, and finds and
 * copies student photos. The record returned by leeAlumno comes back to modificaAlumno as the
 * expected old values, so a row changed in between is not overwritten. Photos are tied to students
 * by file name alone: lookup and assignment both build it with nombreFoto. Nothing is remembered
 * between calls, and outcomes go back as values for the caller to show.
 */
#include "students/fmodalu_datos.h"

#include "platform/fs/files.h"
#include "platform/db/recordset.h"

#include <QFileInfo>
#include <QImageReader>
#include <QStringList>

namespace fmodalu_datos {

namespace {

// A photo is a small picture: anything that needs more memory than this to
// decode is refused rather than read.
constexpr int kLimiteFotoMiB = 64;

// Code first, because the window reads it from column 0. The trailing blank lets sqlLista append
// its order clause directly.
const QString kCabeza = QStringLiteral(
    "select codalu, apellido, nombres, callep || ' ' || nrop as domicilio, fechanacimiento from maealu ");

} // namespace

QString sqlLista(Orden orden)
{
    switch (orden) {
    case Orden::Codigo:
        return kCabeza + QStringLiteral("order by codalu");
    case Orden::Nombres:
        return kCabeza + QStringLiteral("order by nombres, apellido");
    case Orden::Apellido:
        // Leaves the switch for the return below, so surname order is also the fallback.
        break;
    }
    return kCabeza + QStringLiteral("order by apellido, nombres");
}

std::optional<Orden> ordenDeColumna(int columna)
{
    switch (columna) {
    case 0:
        return Orden::Codigo;
    case 1:
        return Orden::Apellido;
    case 2:
        return Orden::Nombres;
    default:
        return std::nullopt;
    }
}

// Only capital marks are pending: "A125" gives 125, while "a", a bare "B" or a number too large
// for 32 bits gives nothing.
std::optional<qint32> codigoPendiente(const QString &seleccion)
{
    if (!seleccion.startsWith(QLatin1Char('A')) && !seleccion.startsWith(QLatin1Char('B')))
        return std::nullopt;
    bool ok = false;
    const qint32 codigo = seleccion.mid(1).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return codigo;
}

// Drops the code and keeps the origin: "A125" becomes "a". Other values pass unchanged, so a
// second call does no harm.
QString seleccionAtendida(const QString &seleccion)
{
    if (seleccion.startsWith(QLatin1Char('A')))
        return QStringLiteral("a");
    if (seleccion.startsWith(QLatin1Char('B')))
        return QStringLiteral("b");
    return seleccion;
}

std::optional<QString> documentoDeOtro(db::Database &base, int tipo, qint32 numero, qint64 propio)
{
    // 0 counts as no document, so any number of students may have it.
    if (numero == 0)
        return std::nullopt;
    db::Snapshot s = base.snapshot(
        QStringLiteral("select codalu, apellido, nombres from maealu"
                       " where tipodocumento = ? and nrodocumento = ? and codalu <> ? order by codalu"),
        {tipo, numero, propio});
    if (s.eof())
        return std::nullopt;
    // The three-argument arg() replaces all markers in one pass, so a % inside a name is not taken
    // for a marker.
    return QStringLiteral("%1 %2 %3")
        .arg(QString::number(s.value(0).toLongLong()), s.value(1).toString(), s.value(2).toString());
}

QVariantMap leeAlumno(db::Database &base, qint64 codalu)
{
    QVariantMap r;
    // Takes every column, since modificaAlumno looks up the old value of each field it writes. An
    // empty map means there is no such student.
    db::Snapshot s = base.snapshot(QStringLiteral("select * from maealu where codalu = ?"), {codalu});
    if (s.eof())
        return r;
    for (int i = 0; i < s.fieldCount(); ++i)
        r.insert(s.fieldName(i), s.value(i));
    return r;
}

Resultado modificaAlumno(db::Database &base, qint64 codalu, const QVariantMap &leido,
                         QVariantMap campos, bool cambiaNombre)
{
    // Done before both loops, so for these users the names are neither written nor compared.
    if (!cambiaNombre) {
        campos.remove(QStringLiteral("apellido"));
        campos.remove(QStringLiteral("nombres"));
    }
    // Column names come from the form's fixed list of fields.
    QStringList asignaciones;
    QVariantList valores;
    for (auto it = campos.constBegin(); it != campos.constEnd(); ++it) {
        asignaciones.append(it.key() + QStringLiteral(" = ?"));
        valores.append(it.value());
    }
    // The values must follow the order of the question marks: new values, then the code, then
    // whatever unchangedCondition adds. Only columns being written are compared, so a change by
    // someone else to another column is no conflict.
    QStringList condiciones{QStringLiteral("codalu = ?")};
    valores.append(codalu);
    for (auto it = campos.constBegin(); it != campos.constEnd(); ++it)
        condiciones.append(db::unchangedCondition(it.key(), leido.value(it.key()), &valores));

    db::Transaction t(base);
    const int cambiadas = base.execute(QStringLiteral("update maealu set %1 where %2")
                                           .arg(asignaciones.join(QStringLiteral(", ")),
                                                condiciones.join(QStringLiteral(" and "))),
                                       valores);
    // No row matched: either the student is gone or a compared column has changed. Looking for the
    // code alone tells the two apart.
    if (cambiadas == 0) {
        const bool existe =
            base.scalar(QStringLiteral("select 1 from maealu where codalu = ?"), {codalu}).isValid();
        return existe ? Resultado::Conflicto : Resultado::NoEncontrado;
    }
    t.commit();
    return Resultado::Guardado;
}

QString nombreFoto(const QString &datosFilial, qint64 codalu)
{
    // Needs three plain digits at the start. Branch "012" and code 45 give "012000045.jpg"; 6 is a
    // minimum width, so longer codes are not cut.
    const QString filial = datosFilial.left(3);
    if (filial.size() != 3)
        return {};
    for (const QChar c : filial)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    return filial + QStringLiteral("%1").arg(codalu, 6, 10, QLatin1Char('0')) + QStringLiteral(".jpg");
}

QString archivoFoto(const QString &carpeta, const QString &datosFilial, qint64 codalu)
{
    const QString nombre = nombreFoto(datosFilial, codalu);
    if (nombre.isEmpty() || carpeta.isEmpty())
        return {};
    const std::optional<QString> hallado = files::findName(carpeta, nombre);
    if (!hallado)
        return {};
    // Uses the name findName returned, not the one asked for, as the two may be spelled
    // differently.
    const QString ruta = files::joinPath(carpeta, *hallado);
    return files::fileExists(ruta) ? ruta : QString();
}

QImage leeFoto(const QString &archivo)
{
    QImageReader lector(archivo);
    // Past the limit read() returns a null image, which the window shows as no photo.
    lector.setAllocationLimit(kLimiteFotoMiB);
    return lector.read();
}

QString carpetaDialogoFoto(const QString &fotos, const QString &raiz)
{
    // The photo folder is preferred; the root serves when it does not exist.
    for (const QString &carpeta : {fotos, raiz}) {
        const std::optional<QString> enDisco = files::resolve(carpeta);
        if (enDisco && files::folderExists(*enDisco))
            return *enDisco;
    }
    return {};
}

ResultadoFoto asignaFoto(const QString &origen, const QString &carpeta, const QString &datosFilial,
                         qint64 codalu)
{
    // Failures return r with only mensaje filled, so the initial value of foto must be the failing
    // one for the window to show the text.
    ResultadoFoto r;
    const QString nombre = nombreFoto(datosFilial, codalu);
    if (nombre.isEmpty()) {
        r.mensaje = QStringLiteral("Faltan los datos de la filial (se cargan con la primera importación): "
                                   "no se pueden asignar fotos.");
        return r;
    }
    const std::optional<QString> fuente = files::resolve(origen);
    if (!fuente || !files::fileExists(*fuente)) {
        r.mensaje = QStringLiteral("No se encuentra el archivo %1.").arg(origen);
        return r;
    }
    {
        // The inner block closes the reader, and with it the file, before the copy starts.
        QImageReader lector(*fuente);
        lector.setAllocationLimit(kLimiteFotoMiB);
        // Decodes the whole picture, so a damaged jpg is refused before it can replace a good one.
        if (lector.format() != "jpeg" || lector.read().isNull()) {
            r.mensaje = QStringLiteral("El archivo %1 no es una foto jpg.").arg(origen);
            return r;
        }
    }
    try {
        const QString enDisco = files::makeFolders(carpeta);
        const QString actual = archivoFoto(enDisco, datosFilial, codalu);
        // Canonical paths resolve links and relative parts, so a file is recognised as the current
        // photo however it was reached, and is not copied onto itself.
        if (!actual.isEmpty()
            && QFileInfo(actual).canonicalFilePath() == QFileInfo(*fuente).canonicalFilePath()) {
            r.foto = Foto::SinCambios;
            return r;
        }
        // An existing photo is replaced under its present name, which avoids leaving two files for
        // one student.
        files::replace(*fuente, actual.isEmpty() ? files::joinPath(enDisco, nombre) : actual);
    } catch (const files::FileError &e) {
        r.mensaje = QStringLiteral("No se pudo copiar la foto: %1 (%2).").arg(e.message()).arg(e.code());
        return r;
    }
    r.foto = Foto::Copiada;
    return r;
}

} // namespace fmodalu_datos
