/*
 * Holds the variables the windows share and the small helpers built on them. reset() returns them
 * to their starting values, and conectaInterfaz() lends some of them to the window layer. Printer
 * questions go through impresoras(), which asks a replaceable source first and otherwise builds
 * the system's list. External programs are run by ejecutaYEspera(), whose outcome motivoDeFalla()
 * puts into words.
 */
#include "program/Module1.h"

#include "platform/db/database.h"
#include "platform/print/printers.h"
#include "platform/settings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/long_work.h"
#include "platform/ui/program_context.h"
#include "resources/strings.h"

#include <QSysInfo>

namespace Module1 {

std::unique_ptr<db::Database> baseDatos;
QString datosFilial;
std::unique_ptr<db::TableRecordset> tablaUsuarios;
QString usuarioActual;
int nivelUsuario = 0;
int ventanasAbiertas = 0;
QString seleccion;
QString cursoSeleccionado;
long alumnoActual = 0;
int origenAsignacion = 0;
int tipoImpresion = 0;
QString impresoraElegida;
QString impresoraEnUso;
int modoBusqueda = 0;
QString busqCodigo;
QString busqDescripcion;
QString busqNombre;
int modoCoincidentes = 0;
int reabrirBase = 0;
int datosImportados = 0;

namespace {

FuenteImpresoras &fuenteImpresoras()
{
    // Built at the first call and kept from then on; it starts empty, which means the default
    // printers.
    static FuenteImpresoras fuente;
    return fuente;
}

} // namespace

void reset()
{
    // The users table reads through the connection: it goes first.
    tablaUsuarios.reset();
    baseDatos.reset();
    datosFilial.clear();
    usuarioActual.clear();
    nivelUsuario = 0;
    ventanasAbiertas = 0;
    seleccion.clear();
    cursoSeleccionado.clear();
    alumnoActual = 0;
    origenAsignacion = 0;
    tipoImpresion = 0;
    impresoraElegida.clear();
    impresoraEnUso.clear();
    modoBusqueda = 0;
    busqCodigo.clear();
    busqDescripcion.clear();
    busqNombre.clear();
    modoCoincidentes = 0;
    reabrirBase = 0;
    datosImportados = 0;
    // Leaves the function empty, so impresoras() goes back to the system's list.
    fuenteImpresoras() = nullptr;
}

void conectaInterfaz()
{
    // The counter goes by address and the database through a function, so the window layer sees
    // the connection open at that moment, even after baseDatos has been closed and reopened.
    ui::setProgramContext({&ventanasAbiertas, nombreFilial, [] { return baseDatos.get(); }});
}

QString nombreFilial()
{
    // Positions count from 0, so 3 is the fourth character. A text of three characters or fewer
    // gives an empty name.
    return datosFilial.mid(3, 40).trimmed();
}

QString versionPrograma()
{
    return QStringLiteral("%1.%2.%3")
        .arg(FILIAL_VERSION_MAJOR)
        .arg(FILIAL_VERSION_MINOR)
        .arg(FILIAL_VERSION_PATCH);
}

process::Outcome ejecutaYEspera(const QString &programa, const QStringList &argumentos)
{
    process::Options opciones;
    opciones.workingFolder = settings::programFolder();
    // The setting is in seconds and the limit in milliseconds: 60 becomes 60000.
    opciones.timeLimitMs = settings::current().timeLimitSeconds * 1000;
    // The window that waits keeps painting, when it runs a long work.
    opciones.whileWaiting = [] { ui::LongWork::keepPaintingCurrent(); };
    return process::run(programa, argumentos, opciones);
}

QString motivoDeFalla(const process::Outcome &fin, int limiteSegundos)
{
    // The order decides which reason is given when several hold: the time limit first, then a
    // crash, then the exit code.
    if (fin.timedOut)
        return QStringLiteral("no terminó en %1 segundos y se lo detuvo").arg(limiteSegundos);
    if (fin.crashed)
        return QStringLiteral("terminó de forma anormal");
    if (fin.exitCode != 0)
        return QStringLiteral("terminó con el código de error %1").arg(fin.exitCode);
    return {};
}

bool hayImpresora(const print::Printers &impresoras)
{
    if (impresoras.hasPrinters())
        return true;
    ui::msgBox(res(539));
    return false;
}

bool hayImpresora()
{
    return hayImpresora(*impresoras());
}

std::unique_ptr<print::Printers> impresoras()
{
    // An empty function tests false here. The list is made anew at each call and belongs to the
    // caller.
    if (const FuenteImpresoras &fuente = fuenteImpresoras())
        return fuente();
    return std::make_unique<print::SystemPrinters>(settings::current().pdfPrinter);
}

QString nombreImpresoraEnUso(const print::Printers &lista)
{
    return impresoraEnUso.isEmpty() ? lista.defaultName() : impresoraEnUso;
}

void setFuenteImpresoras(FuenteImpresoras fuente)
{
    fuenteImpresoras() = std::move(fuente);
}

int filtraTecla(int tecla, bool permitePunto, bool permiteMenos)
{
    // Checked before the cast to 16 bits, which would drop the higher bits: 0x10031 would pass as
    // "1".
    if (tecla <= 0 || tecla > 0xFFFF)
        return 0;
    const QChar paso = ui::numericKeyFilter(permitePunto, permiteMenos)(QChar(char16_t(tecla)));
    return paso.isNull() ? 0 : int(paso.unicode());
}

QString nombreEquipo()
{
    return nombreEquipoDe(QSysInfo::machineHostName());
}

QString nombreEquipoDe(const QString &nombreHost)
{
    QString nombre = nombreHost.toUpper();
    // Accented letters are replaced too, as only plain A-Z and 0-9 stay: "caja-1.local" gives
    // "CAJA_1_LOCAL".
    for (QChar &c : nombre)
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            c = QLatin1Char('_');
    return nombre;
}

} // namespace Module1
