#include "exchange/fimp_secuencia.h"

#include "exchange/avance.h"
#include "exchange/fimp_archivo.h"
#include "exchange/fimp_bascur.h"
#include "exchange/fimp_inicial.h"
#include "exchange/fimp_maealu.h"
#include "exchange/fimp_maestros.h"
#include "platform/db/database.h"
#include "platform/fs/cp1252.h"
#include "platform/fs/files.h"
#include "platform/settings.h"
#include "program/Module1.h"
#include "resources/strings.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <fcntl.h>
#include <unistd.h>

namespace fimp_secuencia {

namespace {

// Refuses a reader put in the place of a step no step has: a misspelt name
// would watch nothing.
void compruebaLectores(const Entorno &entorno)
{
    for (auto it = entorno.lectores.cbegin(); it != entorno.lectores.cend(); ++it)
        if (std::none_of(pasos().cbegin(), pasos().cend(), [&it](const Paso &p) { return p.lector == it.key(); }))
            throw std::invalid_argument("no import step is named " + it.key().toStdString());
}

// The readers of the steps: each reads and checks its file, stages its
// records and gives their writes by the apply step of its table, which the
// import runs in one write transaction once every file has been read.
lectura::Escritura importaTanumero(Contexto &c, const QString &archivo)
{
    return lectura::escritura(fimp_inicial::preparaTanumero(c.contenido(archivo, fimp_inicial::disenoTanumero())),
                              fimp_inicial::aplicaTanumero);
}

lectura::Escritura importaTatitulo(Contexto &c, const QString &archivo)
{
    return lectura::escritura(
        fimp_inicial::preparaTatitulo(c.contenido(archivo, fimp_inicial::disenoTatitulo(), Lineas::LaPrimera)),
        fimp_inicial::aplicaTatitulo);
}

lectura::Escritura importaBasasi(Contexto &c, const QString &archivo)
{
    return lectura::escritura(
        fimp_inicial::preparaBasasi(c.contenido(archivo, fimp_inicial::disenoBasasi()), c.cuentas),
        fimp_inicial::aplicaBasasi);
}

lectura::Escritura importaIntcur(Contexto &c, const QString &archivo)
{
    return lectura::escritura(
        fimp_inicial::preparaIntcur(c.contenido(archivo, fimp_inicial::disenoIntcur()), c.cuentas),
        fimp_inicial::aplicaIntcur);
}

lectura::Escritura importaMaefil(Contexto &c, const QString &archivo)
{
    return lectura::escritura(
        fimp_inicial::preparaMaefil(c.contenido(archivo, fimp_inicial::disenoMaefil(), Lineas::LaPrimera)),
        fimp_inicial::aplicaMaefil);
}

lectura::Escritura importaMaealu(Contexto &c, const QString &archivo)
{
    return lectura::escritura(
        fimp_maealu::prepara(c.base, c.registros(archivo, fimp_maealu::diseno()), c.nroFilial, c.cuentas,
                             c.registroMalo),
        fimp_maealu::aplica);
}

lectura::Escritura importaBascur(Contexto &c, const QString &archivo)
{
    return lectura::escritura(
        fimp_bascur::prepara(c.registros(archivo, fimp_bascur::diseno()), c.nroFilial, c.cuentas, c.registroMalo),
        fimp_bascur::aplica);
}

// A master file merged into its table by the record's code.
lectura::Escritura mezcla(Contexto &c, const QString &archivo, const lectura::TablaPorClave &tabla,
                          const lectura::Cargador &cargador)
{
    return lectura::escritura(
        lectura::preparaMezcla(c.registros(archivo, tabla.diseno), tabla, cargador, c.cuentas, c.registroMalo),
        lectura::aplicaMezcla);
}

lectura::Escritura importaMaecur(Contexto &c, const QString &archivo)
{
    return mezcla(c, archivo, fimp_maestros::tablaMaecur(), fimp_maestros::cargaMaecur);
}

lectura::Escritura importaMaepro(Contexto &c, const QString &archivo)
{
    return mezcla(c, archivo, fimp_maestros::tablaMaepro(), fimp_maestros::cargaMaepro);
}

lectura::Escritura importaMaeact(Contexto &c, const QString &archivo)
{
    return mezcla(c, archivo, fimp_maestros::tablaMaeact(), fimp_maestros::cargaMaeact);
}

lectura::Escritura importaProcur(Contexto &c, const QString &archivo)
{
    return mezcla(c, archivo, fimp_maestros::tablaProcur(), fimp_maestros::cargaProcur);
}

// What the step runs: the reader the environment puts in its place, or its own.
lectura::Escritura lee(const Paso &paso, Contexto &contexto, const Entorno &entorno)
{
    if (const auto otro = entorno.lectores.constFind(paso.lector); otro != entorno.lectores.cend() && *otro)
        return (*otro)(contexto, paso);
    return paso.lee(contexto, paso.archivo);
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
        return files::cannotText(QStringLiteral("leer"), *ruta, codigo) + QStringLiteral(" No se importó nada.");
    }
    ::close(fd);
    return std::nullopt;
}

void detenida(const Entorno &entorno, const QString &mensaje)
{
    entorno.avisa({mensaje});
    entorno.estado(QString());
}

// Deletes the title file a first import brought, so that the next attempt
// is a first import again.
void quitaTatitulo(const QString &tatitulo, const Entorno &entorno)
{
    if (!files::fileExists(tatitulo))
        return;
    try {
        files::remove(tatitulo);
    } catch (const files::FileError &e) {
        entorno.avisa({e.sentence()});
    }
}

// Deletes the head office's archive once its data are in.
void quitaArchivo(const QString &carpeta, int nroFilial, const Entorno &entorno)
{
    const std::optional<QString> archivo =
        files::resolve(files::joinPath(carpeta, fimp_archivo::nombreArchivo(nroFilial)));
    if (!archivo || !files::fileExists(*archivo))
        return;
    try {
        files::remove(*archivo);
    } catch (const files::FileError &e) {
        // The data are in: the import has finished all the same.
        entorno.avisa({e.sentence(), ui::Icon::Warning});
    }
}

// The mark of a first import begun and not finished: the database's user
// version, a number of its header that the engine writes in the transaction
// like any row and that nothing else of the program uses.
constexpr int kSinPendiente = 0;
constexpr int kInicialPendiente = 1;

// What an import keeps of its changes in memory until its commit, in KiB of
// pages (see db::kImportInMemoryKiB). A regular import is made while the
// branch works: its changes (at ten times a large branch some 170 MiB of
// pages: every student's row rewritten, the calendar rebuilt) stay in
// memory to its commit, so that the others' reads wait for its commit alone;
// beside its records its process stays under 500 MB (bench/, the import
// benchmark). A first import, made when the branch is set up, writes far
// more (460 MB at ten times a large branch) beside far larger records: it
// keeps the usual bound and puts the rest into the file before its commit.
constexpr int kEnMemoriaRegularKiB = 256 * 1024;

int enMemoriaKiB(Modo modo)
{
    return modo == kImportacionInicial ? db::kImportInMemoryKiB : kEnMemoriaRegularKiB;
}

void marcaInicial(db::Database &base, int marca)
{
    // A pragma takes no bound value; the mark is one of two constants.
    base.execute(QStringLiteral("PRAGMA user_version = %1").arg(marca));
}

} // namespace

QString guardadoRechazado()
{
    return QStringLiteral("No se pudo guardar la importación: otra estación está leyendo la base de datos y "
                          "la mantiene ocupada. No se importó nada; intente nuevamente.");
}

bool inicialPendiente(db::Database &base)
{
    return base.scalar(QStringLiteral("PRAGMA user_version")).toInt() == kInicialPendiente;
}

namespace {

// A reader's file read once, its lines told to contexto.alLeer.
lectura::Archivo leeArchivo(const Contexto &contexto, const QString &archivo, const cp1252::RecordLayout &diseno)
{
    lectura::Archivo leido(files::readAll(files::joinPath(contexto.carpeta, archivo)), diseno);
    if (contexto.alLeer)
        contexto.alLeer(leido.renglones().size());
    return leido;
}

// The lines the reading of a file tells, by why.
struct Dichas
{
    qsizetype juntas = 0;        // records one after another without line ends
    qsizetype primeraJunta = 0;
    qsizetype dudosas = 0;       // read otherwise by another reading of its line ends
    qsizetype primeraDudosa = 0;
    qsizetype lineas = 0;        // every line of the file
    bool utf8 = false;           // the file begins with UTF-8's byte-order mark
};

Dichas dichas(const lectura::Archivo &leido, Lineas lineas)
{
    Dichas d;
    for (const lectura::Renglon &renglon : leido.renglones()) {
        ++d.lineas;
        switch (renglon.dicho) {
        case cp1252::Told::No:
            break;
        case cp1252::Told::RunTogether:
            if (++d.juntas == 1)
                d.primeraJunta = d.lineas;
            break;
        case cp1252::Told::Unclear:
            if (++d.dudosas == 1)
                d.primeraDudosa = d.lineas;
            break;
        case cp1252::Told::NotThisCodePage:
            d.utf8 = true;
            break;
        }
        if (lineas == Lineas::LaPrimera && !d.utf8)
            break;
    }
    return d;
}

void avisaDichas(const Contexto &contexto, const QString &archivo, const Dichas &d)
{
    if (!contexto.avisa)
        return;
    if (d.utf8) {
        contexto.avisa(textoUtf8(archivo, d.lineas));
        return;
    }
    if (d.juntas > 0)
        contexto.avisa(textoNoEnteras(archivo, d.juntas, d.primeraJunta));
    if (d.dudosas > 0)
        contexto.avisa(textoDudosas(archivo, d.dudosas, d.primeraDudosa));
}

} // namespace

lectura::Archivo Contexto::contenido(const QString &archivo, const cp1252::RecordLayout &diseno,
                                     Lineas lineas) const
{
    lectura::Archivo leido = leeArchivo(*this, archivo, diseno);
    // Its reader tells nothing: the lines the reading tells are told here,
    // so that no record goes missing without a word.
    const Dichas d = dichas(leido, lineas);
    avisaDichas(*this, archivo, d);
    if (d.utf8)
        return {};   // nothing of it is read
    return leido;
}

lectura::Archivo Contexto::registros(const QString &archivo, const cp1252::RecordLayout &diseno) const
{
    lectura::Archivo leido = leeArchivo(*this, archivo, diseno);
    const Dichas d = dichas(leido, Lineas::Todas);
    if (d.utf8) {
        // Every line of it counted as read and with errors, told once, none
        // read: its reader would tell each as a bad record.
        cuentas.leidos += d.lineas;
        cuentas.errores += d.lineas;
        avisaDichas(*this, archivo, d);
        return {};
    }
    // Any other line the reading tells, its reader tells as a bad record,
    // by its number.
    const lectura::SinLeer sinLeer = lectura::sinLeer(leido);
    if (sinLeer.lineas > 0) {
        // Records the reading stops short of: counted among the records of
        // the file and among those with errors, and told, so that the
        // summary never looks like a whole import.
        cuentas.leidos += sinLeer.lineas;
        cuentas.errores += sinLeer.lineas;
        if (avisa)
            avisa(textoSinLeer(archivo, sinLeer));
    }
    return leido;
}

Paso::Paso(QString lector_, int texto_, QString archivo_, bool soloInicial_, Lee lee_)
    : lector(std::move(lector_)), texto(texto_), archivo(std::move(archivo_)), soloInicial(soloInicial_), lee(lee_)
{
    if (!lee)
        throw std::invalid_argument("the import step " + lector.toStdString() + " has no reader");
}

const QList<Paso> &pasos()
{
    static const QList<Paso> lista = {
        {QStringLiteral("importaTanumero"), 488, QStringLiteral("TANUMERO.TXT"), true, importaTanumero},
        {QStringLiteral("importaTatitulo"), 489, QStringLiteral("TATITULO.TXT"), true, importaTatitulo},
        {QStringLiteral("importaBasasi"), 490, QStringLiteral("BASASI.TXT"), true, importaBasasi},
        {QStringLiteral("importaIntcur"), 491, QStringLiteral("INTCUR.TXT"), true, importaIntcur},
        {QStringLiteral("importaMaefil"), 492, QStringLiteral("MAEFIL.TXT"), false, importaMaefil},
        {QStringLiteral("importaMaealu"), 493, QStringLiteral("MAEALU.TXT"), false, importaMaealu},
        {QStringLiteral("importaBascur"), 494, QStringLiteral("BASCUR.TXT"), false, importaBascur},
        {QStringLiteral("importaMaecur"), 495, QStringLiteral("MAECUR.TXT"), false, importaMaecur},
        {QStringLiteral("importaMaepro"), 496, QStringLiteral("MAEPRO.TXT"), false, importaMaepro},
        {QStringLiteral("importaMaeact"), 497, QStringLiteral("MAEACT.TXT"), false, importaMaeact},
        {QStringLiteral("importaProcur"), 498, QStringLiteral("PROCUR.TXT"), false, importaProcur},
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
        linea = lectura::primeraLinea(
            lectura::Archivo(files::readAll(files::joinPath(carpeta, QStringLiteral("MAEFIL.TXT"))),
                             fimp_inicial::disenoMaefil()));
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

QString textoSinLeer(const QString &archivo, const lectura::SinLeer &sinLeer)
{
    const QString despues = sinLeer.lineas == 1
                                ? QStringLiteral("la línea que la sigue no se importó")
                                : QStringLiteral("las %1 líneas que la siguen no se importaron").arg(sinLeer.lineas);
    return QStringLiteral("El archivo %1 tiene una línea en blanco (la línea %2): %3. Se cuentan como "
                          "registros con errores.")
        .arg(archivo)
        .arg(sinLeer.lineaEnBlanco)
        .arg(despues);
}

QString textoNoEnteras(const QString &archivo, qsizetype lineas, qsizetype primera)
{
    if (lineas == 1)
        return QStringLiteral("El archivo %1 tiene una línea que junta varios registros sin que se pueda saber "
                              "dónde termina cada uno (la línea %2): no se importó.")
            .arg(archivo)
            .arg(primera);
    return QStringLiteral("El archivo %1 tiene %2 líneas que juntan varios registros sin que se pueda saber "
                          "dónde termina cada uno (la primera es la línea %3): no se importaron.")
        .arg(archivo)
        .arg(lineas)
        .arg(primera);
}

QString textoDudosas(const QString &archivo, qsizetype lineas, qsizetype primera)
{
    if (lineas == 1)
        return QStringLiteral("El archivo %1 tiene una línea que, según cómo terminen sus líneas, se lee como "
                              "registros distintos, y nada de los registros permite elegir (la línea %2): no se "
                              "importó.")
            .arg(archivo)
            .arg(primera);
    return QStringLiteral("El archivo %1 tiene %2 líneas que, según cómo terminen sus líneas, se leen como "
                          "registros distintos, y nada de los registros permite elegir (la primera es la línea %3): "
                          "no se importaron.")
        .arg(archivo)
        .arg(lineas)
        .arg(primera);
}

QString textoUtf8(const QString &archivo, qsizetype lineas)
{
    return QStringLiteral("El archivo %1 está escrito en UTF-8 (empieza con la marca de UTF-8), no en la página de "
                          "códigos de los archivos de la oficina central: no se importó ninguna de sus %2 líneas. "
                          "Pida a la oficina central que lo envíe de nuevo.")
        .arg(archivo)
        .arg(lineas);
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
    compruebaLectores(entorno);
    Resultado r;
    const std::optional<int> nro = validaCodigos(codigo, confirmacion);
    if (!nro) {
        entorno.avisa({res(500)});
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

    const QString tatitulo = files::joinPath(carpeta, QStringLiteral("TATITULO.TXT"));
    // A first import that was cut before its writes were committed left its
    // mark on the database, whatever files it left behind.
    const bool inicial = !files::fileExists(tatitulo) || inicialPendiente(base);
    // A first import that stops, wherever it stops once ORV901 has been
    // started, removes the title file ORV901 writes, so that the next
    // attempt is a first import again; and it has written nothing (the
    // writes come last, in one transaction). The archive stays in any case:
    // the next attempt runs the whole import again.
    const auto deshaceInicial = [&] {
        if (inicial)
            quitaTatitulo(tatitulo, entorno);
    };
    // A converter that failed has said why; the import stops before any reader.
    const auto convierte = [&](int convertidor) {
        if (externos.convierte(convertidor, carpeta, entorno))
            return true;
        entorno.estado(QString());
        deshaceInicial();
        r.fin = Fin::FallaExterna;
        return false;
    };

    entorno.estado(res(487));
    if (inicial) {
        r.modo = kImportacionInicial;
        // Marked before ORV901 writes the title file: from here on only the
        // commit of this import's writes makes the next one a regular one.
        {
            db::Transaction t(base);
            marcaInicial(base, kInicialPendiente);
            t.commit();
        }
        if (!convierte(1) || !convierte(2))
            return r;
        if (entorno.alFrente)
            entorno.alFrente();
        if (filialDeMaefil(carpeta) != r.nroFilial) {
            detenida(entorno, res(501));
            deshaceInicial();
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
            deshaceInicial();
            r.fin = Fin::FaltaArchivo;
            return r;
        }
    }

    // The readers read and check their files in their order, each under its
    // status text, telling their bad records while no transaction is open.
    avance::Progreso progreso(entorno.estado, entorno.pinta);
    qint64 lineas = 0;   // of every file read: what the writes count against
    Contexto contexto{base, carpeta, r.nroFilial, r.modo, r.cuentas,
                      [&entorno](int numero) { entorno.avisa({res(508) + QString::number(numero)}); },
                      [&](qint64 n) {
                          progreso.total(n);
                          lineas += n;
                      },
                      [&entorno](const QString &texto) { entorno.avisa({texto}); }};
    QList<lectura::Escritura> escrituras;
    try {
        const lectura::AvanceEn conteo([&progreso] { progreso.uno(); });
        for (const Paso &paso : pasos()) {
            if (paso.soloInicial && r.modo != kImportacionInicial)
                continue;
            progreso.fase(res(paso.texto), paso.archivo);
            if (lectura::Escritura e = lee(paso, contexto, entorno))
                escrituras.append(std::move(e));
        }
    } catch (const files::FileError &e) {
        detenida(entorno, files::cannotText(QStringLiteral("leer"), e.path(), e.code())
                              + QStringLiteral(" La importación se detuvo."));
        deshaceInicial();
        r.fin = Fin::FaltaArchivo;
        return r;
    } catch (...) {
        deshaceInicial();
        throw;
    }

    // Then everything is written in one write transaction, in the readers'
    // order: an import that fails anywhere leaves the database as it was,
    // and an import run again after a failure ends as one run once. The
    // other workstations' writes wait for it, told that an import holds the
    // file; their reads go on, unless the import is larger than what it
    // keeps in memory (enMemoriaKiB()): then they wait for it too.
    progreso.fase(res(502), QString(), lineas);
    lectura::Cuentas escritas;
    QList<int> tardios;
    try {
        const lectura::AvanceEn conteo([&progreso] { progreso.uno(); });
        db::Transaction t(base, db::Transaction::Import::Write, enMemoriaKiB(r.modo));
        try {
            // Each table's records are freed once written: the memory they
            // held serves the pages the next tables write.
            while (!escrituras.isEmpty()) {
                const lectura::Escritura escritura = escrituras.takeFirst();
                escritura(base, escritas, tardios);
            }
            // A finished first import: the next one is a regular one.
            if (r.modo == kImportacionInicial)
                marcaInicial(base, kSinPendiente);
            t.commit();
        } catch (const db::Error &e) {
            // This import holds the writers' turn: only another
            // workstation's read keeps it waiting past the limit, where it
            // puts its changes into the file past what it keeps in memory
            // and at its commit (one limit for all its waits).
            if (!db::isBusyError(e))
                throw;
            throw db::Error(e.origin(), e.code(), guardadoRechazado());
        }
    } catch (...) {
        deshaceInicial();
        throw;
    }
    r.cuentas.altas += escritas.altas;
    r.cuentas.actualizados += escritas.actualizados;
    for (int numero : std::as_const(tardios)) {
        ++r.cuentas.errores;
        contexto.registroMalo(numero);
    }
    quitaArchivo(carpeta, r.nroFilial, entorno);

    entorno.avisa({resumen(r.cuentas), ui::Icon::Information, res(507)});
    entorno.avisa({res(499)});
    entorno.estado(QString());
    Module1::datosImportados = r.modo;
    externos.borraConvertidos(carpeta);
    r.fin = Fin::Terminada;
    return r;
}

} // namespace fimp_secuencia
