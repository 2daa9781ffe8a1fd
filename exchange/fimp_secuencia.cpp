#include "exchange/fimp_secuencia.h"

#include "exchange/fimp_archivo.h"
#include "platform/db/database.h"
#include "platform/fs/files.h"
#include "platform/settings.h"
#include "platform/ui/dialogs.h"
#include "program/Module1.h"
#include "resources/strings.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fimp_secuencia {

namespace {

// The last step of a first import's set-up transaction.
constexpr const char *kFinDeLaAlta = "importaMaefil";

FabricaPasos &fabrica()
{
    static FabricaPasos f;
    return f;
}

QHash<QString, Lector> &lectores()
{
    static QHash<QString, Lector> l;
    return l;
}

// Whether `archivo` of `carpeta` is there and can be read; otherwise the
// message that says what is wrong.
std::optional<QString> problemaDeArchivo(const QString &carpeta, const QString &archivo)
{
    const std::optional<QString> ruta = files::resolve(files::joinPath(carpeta, archivo));
    if (!ruta || !files::fileExists(*ruta))
        return QStringLiteral("Falta el archivo %1 en %2. No se importó nada.").arg(archivo, carpeta);
    const int fd = ::open(QFile::encodeName(*ruta).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int codigo = errno;
        return QStringLiteral("No se puede leer el archivo %1. Error %2: %3. No se importó nada.")
            .arg(*ruta)
            .arg(codigo)
            .arg(files::systemErrorText(codigo));
    }
    ::close(fd);
    return std::nullopt;
}

void detenida(const Entorno &entorno, const QString &mensaje)
{
    ui::msgBox(mensaje);
    entorno.estado(QString());
}

// Deletes the title file a first import brought, so that the next attempt
// is a first import again.
void quitaTatitulo(const QString &tatitulo)
{
    if (!files::fileExists(tatitulo))
        return;
    try {
        files::remove(tatitulo);
    } catch (const files::FileError &e) {
        ui::msgBox(QStringLiteral("No se puede borrar el archivo %1. Error %2: %3.")
                       .arg(e.path())
                       .arg(e.code())
                       .arg(e.message()));
    }
}

} // namespace

void setFabricaPasosExternos(FabricaPasos f)
{
    fabrica() = std::move(f);
}

std::unique_ptr<PasosExternos> creaPasosExternos()
{
    if (fabrica())
        return fabrica()();
    return fimp_archivo::creaPasos(fimp_archivo::programasInstalados());
}

QByteArray Contexto::contenido(const QString &archivo) const
{
    return files::readAll(files::joinPath(carpeta, archivo));
}

const QList<Paso> &pasos()
{
    static const QList<Paso> lista = {
        {QStringLiteral("importaTanumero"), 488, QStringLiteral("TANUMERO.TXT"), true},
        {QStringLiteral("importaTatitulo"), 489, QStringLiteral("TATITULO.TXT"), true},
        {QStringLiteral("importaBasasi"), 490, QStringLiteral("BASASI.TXT"), true},
        {QStringLiteral("importaIntcur"), 491, QStringLiteral("INTCUR.TXT"), true},
        {QStringLiteral("importaMaefil"), 492, QStringLiteral("MAEFIL.TXT"), false},
        {QStringLiteral("importaMaealu"), 493, QStringLiteral("MAEALU.TXT"), false},
        {QStringLiteral("importaBascur"), 494, QStringLiteral("BASCUR.TXT"), false},
        {QStringLiteral("importaMaecur"), 495, QStringLiteral("MAECUR.TXT"), false},
        {QStringLiteral("importaMaepro"), 496, QStringLiteral("MAEPRO.TXT"), false},
        {QStringLiteral("importaMaeact"), 497, QStringLiteral("MAEACT.TXT"), false},
        {QStringLiteral("importaProcur"), 498, QStringLiteral("PROCUR.TXT"), false},
    };
    return lista;
}

QStringList archivosDelModo(Modo modo)
{
    QStringList archivos;
    for (const Paso &p : pasos())
        if (!p.soloInicial || modo == kImportacionInicial)
            archivos << p.archivo;
    return archivos;
}

void registraLector(const QString &nombre, Lector l)
{
    if (l)
        lectores().insert(nombre, std::move(l));
    else
        lectores().remove(nombre);
}

Lector lector(const QString &nombre)
{
    return lectores().value(nombre);
}

std::optional<int> validaCodigos(const QString &codigo, const QString &confirmacion)
{
    static const QRegularExpression deUnoATres(QStringLiteral("^[0-9]{1,3}$"));
    const QString c = codigo.trimmed();
    if (!deUnoATres.match(c).hasMatch() || confirmacion.trimmed() != c)
        return std::nullopt;
    return c.toInt();
}

std::optional<int> filialDeMaefil(const QString &carpeta)
{
    QByteArray linea;
    try {
        linea = lectura::primeraLinea(files::readAll(files::joinPath(carpeta, QStringLiteral("MAEFIL.TXT"))));
    } catch (const files::FileError &) {
        return std::nullopt;
    }
    if (linea.size() < 3)
        return std::nullopt;
    int codigo = 0;
    for (int i = 0; i < 3; ++i) {
        if (linea[i] < '0' || linea[i] > '9')
            return std::nullopt;
        codigo = codigo * 10 + (linea[i] - '0');
    }
    return codigo;
}

QString resumen(const lectura::Cuentas &c)
{
    return res(503) + QString::number(c.leidos) + QLatin1Char('.') + QString(105, QLatin1Char(' '))
           + res(504) + QString::number(c.altas) + res(505) + QString::number(c.actualizados)
           + res(506) + QString::number(c.errores) + QLatin1Char('.');
}

Resultado importa(db::Database &base, const QString &codigo, const QString &confirmacion,
                  PasosExternos &externos, const Entorno &entorno)
{
    Resultado r;
    const std::optional<int> nro = validaCodigos(codigo, confirmacion);
    if (!nro) {
        ui::msgBox(res(500));
        r.fin = Fin::CodigosInvalidos;
        return r;
    }
    r.nroFilial = *nro;
    const QString carpeta = settings::current().filialFolder();

    switch (externos.descomprimeArchivo(r.nroFilial, carpeta, entorno)) {
    case Extraccion::Hecha:
        break;
    case Extraccion::SinArchivo:
        r.fin = Fin::SinArchivo;
        return r;
    case Extraccion::Fallida:
        entorno.estado(QString());
        r.fin = Fin::FallaExterna;
        return r;
    }
    // A converter that failed has said why; the import stops before any reader.
    const auto convierte = [&](int convertidor) {
        if (externos.convierte(convertidor, carpeta, entorno))
            return true;
        entorno.estado(QString());
        r.fin = Fin::FallaExterna;
        return false;
    };

    const QString tatitulo = files::joinPath(carpeta, QStringLiteral("TATITULO.TXT"));
    const bool inicial = !files::fileExists(tatitulo);
    entorno.estado(res(487));
    if (inicial) {
        r.modo = kImportacionInicial;
        if (!convierte(1) || !convierte(2))
            return r;
        if (entorno.alFrente)
            entorno.alFrente();
        if (filialDeMaefil(carpeta) != r.nroFilial) {
            detenida(entorno, res(501));
            quitaTatitulo(tatitulo);
            r.fin = Fin::OtraFilial;
            return r;
        }
    } else {
        r.modo = kImportacionRegular;
        // The MAEFIL.TXT the previous import left names the branch.
        if (filialDeMaefil(carpeta) != r.nroFilial) {
            detenida(entorno, res(501));
            r.fin = Fin::OtraFilial;
            return r;
        }
        if (!convierte(2))
            return r;
        if (entorno.alFrente)
            entorno.alFrente();
    }

    // Every file of the mode before the first reader: a missing one stops
    // the import before anything has changed.
    for (const QString &archivo : archivosDelModo(r.modo)) {
        if (const std::optional<QString> problema = problemaDeArchivo(carpeta, archivo)) {
            detenida(entorno, *problema);
            r.fin = Fin::FaltaArchivo;
            return r;
        }
    }

    Contexto contexto{base, carpeta, r.nroFilial, r.modo, r.cuentas,
                      [](int numero) { ui::msgBox(res(508) + QString::number(numero)); }};
    // A first import sets the branch up in one transaction: its set-up
    // steps, up to and including the branch record, show no message, and
    // either all of them are stored or none, with the title file removed so
    // that the next attempt is a first import again.
    std::optional<db::Transaction> alta;
    if (r.modo == kImportacionInicial)
        alta.emplace(base);
    for (const Paso &paso : pasos()) {
        if (paso.soloInicial && r.modo != kImportacionInicial)
            continue;
        entorno.estado(res(paso.texto));
        const Lector l = lector(paso.lector);
        try {
            if (l)
                l(contexto, paso.archivo);
            if (alta && paso.lector == QLatin1String(kFinDeLaAlta)) {
                alta->commit();
                alta.reset();
            }
        } catch (const files::FileError &e) {
            if (alta) {
                alta.reset();
                quitaTatitulo(tatitulo);
            }
            detenida(entorno, QStringLiteral("No se puede leer el archivo %1. Error %2: %3. La importación se detuvo.")
                                  .arg(e.path())
                                  .arg(e.code())
                                  .arg(e.message()));
            r.fin = Fin::FaltaArchivo;
            return r;
        } catch (...) {
            if (alta) {
                alta.reset();
                quitaTatitulo(tatitulo);
            }
            throw;
        }
    }

    entorno.estado(res(502));
    ui::msgBox(resumen(r.cuentas), ui::Buttons::Ok, ui::Icon::Information, res(507));
    ui::msgBox(res(499));
    entorno.estado(QString());
    Module1::datosImportados = r.modo;
    externos.borraConvertidos(carpeta);
    r.fin = Fin::Terminada;
    return r;
}

} // namespace fimp_secuencia
