#include "shell/flogo.h"

#include "database/migration.h"
#include "database/schema_steps.h"
#include "database/upgrade.h"
#include "platform/db/database.h"
#include "platform/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "resources/strings.h"
#include "program/Module1.h"
#include "program/aplicacion.h"
#include "shell/flogo_arranque.h"
#include "shell/flogo_ingreso.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

namespace {

flogo::FinPrograma &finPrograma()
{
    static flogo::FinPrograma fin = aplicacion::terminaPrograma;
    return fin;
}

int &esperaBase()
{
    static int ms = flogo_arranque::kEsperaBaseMs;
    return ms;
}

} // namespace

flogo::FinPrograma flogo::setFinPrograma(FinPrograma fin)
{
    FinPrograma anterior = std::move(finPrograma());
    finPrograma() = std::move(fin);
    return anterior;
}

int flogo::setEsperaBase(int ms)
{
    const int anterior = esperaBase();
    esperaBase() = ms;
    return anterior;
}

flogo::flogo()
{
    // A fixed tool window without control box, minimise or maximise buttons,
    // kept out of the task bar.
    setFrame(ui::Frame::Tool);
    setFixedSize(ui::twips(5400), ui::twips(3660));

    setBackColor(ui::darkBlue());

    // Created in tab order.
    QLineEdit *usuario = Text1.create(0, this);
    usuario->setMaxLength(10);
    ui::setTwipsGeometry(usuario, {1920, 780, 2400, 360});

    QLineEdit *clave = Text1.create(1, this);
    clave->setMaxLength(3);
    clave->setEchoMode(QLineEdit::Password);
    clave->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    QFont negrita = clave->font();
    negrita.setBold(true);
    clave->setFont(negrita);
    ui::setTwipsGeometry(clave, {1920, 1320, 900, 360});

    ui::setTwipsGeometry(Option1.create(0, this), {1920, 1890, 3240, 300});
    ui::setTwipsGeometry(Option1.create(1, this), {1920, 2250, 3240, 300});
    Option1[0]->setChecked(true);

    ui::setTwipsGeometry(Command1.create(1, this), {3720, 2940, 1440, 435});

    for (int i = 0; i < 2; ++i) {
        QLabel *etiqueta = Label1.create(i, this);
        etiqueta->setBuddy(Text1[i]);
        ui::setTwipsGeometry(etiqueta, {360, i == 0 ? 810 : 1350, 1500, 300});
    }

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(ui::twips(240), ui::twips(180));

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    ui::setTwipsGeometry(Label3, {360, 2600, 4800, 300});   // one line, between the options and the button
    Label3->hide();

    setTabOrder(Text1[0], Text1[1]);
    setTabOrder(Text1[1], Option1[0]);
    setTabOrder(Option1[0], Option1[1]);
    setTabOrder(Option1[1], Command1[1]);

    // Enter in the user box moves on; in the password box it checks the log-in.
    connect(usuario, &QLineEdit::returnPressed, this, ui::guarded([this] { focusNext(true); }));
    connect(clave, &QLineEdit::returnPressed, this, ui::guarded([this] { compruebaIngreso(); }));
    for (int i = 0; i < 2; ++i)
        connect(Option1[i], &QRadioButton::clicked, this, ui::guarded([this] { Text1[0]->setFocus(); }));

    setCancelButton(Command1[1]);
    setCausesValidation(Command1[1], false);
    onClick(Command1[1], [this] { cancela(); });
}

void flogo::cargaTextosIngreso()
{
    Label1[0]->setText(res(236));
    Label1[1]->setText(res(237));
    Command1[1]->setText(res(163));
    Command1[1]->setToolTip(res(242));
    Option1[0]->setText(res(243));
    Option1[1]->setText(res(244));
    Option1[1]->setToolTip(res(241));
}

// ---------------------------------------------------------------- start-up

void flogo::onLoad()
{
    try {
        if (const std::optional<int> codigo = arranca())
            termina(*codigo);
    } catch (const std::exception &error) {
        terminaPorError(error);
    }
}

std::optional<int> flogo::arranca()
{
    const settings::Settings &valores = settings::current();
    const QString carpeta = settings::programFolder();

    Label2->setText(res(470) + QLatin1Char(' ') + Module1::versionPrograma());
    Label2->adjustSize();

    if (!flogo_arranque::hayHabilitacion(valores)) {
        ui::msgBox(res(469));
        return 0;
    }

    // However many opens and statements the start makes, it waits for
    // other workstations one limit in all.
    const db::ActionWait espera;

    flogo_arranque::reindexaBaseEntregada(carpeta, valores.password, valores.oldPassword);
    flogo_arranque::instalaActualizaciones(carpeta);

    Module1::tablaUsuarios.reset();
    Module1::baseDatos.reset();
    if (flogo_arranque::hayBaseNueva(carpeta))
        muestraSiHay(datamodel::migrationMessage(
            datamodel::migraBaseNueva(carpeta, valores.password, valores.oldPassword)));
    Module1::baseDatos = flogo_arranque::abreBase(carpeta, valores.oldPassword, valores.password,
                                            esperaBase(), [this] { muestraEspera(); });
    Label3->hide();
    db::Database &base = *Module1::baseDatos;

    Module1::datosFilial = flogo_arranque::leeDatosFilial(base);
    flogo_arranque::purgaInteresados(base, Module1::datosFilial);

    setCaption(res(311));
    cargaTextosIngreso();

    flogo_arranque::renombraUsuarios(base);
    Module1::tablaUsuarios = std::make_unique<db::TableRecordset>(base.table(QStringLiteral("usuarios_1")));

    intentosFallidos = 0;
    Module1::ventanasAbiertas = 0;
    Module1::reabrirBase = 0;
    Module1::origenAsignacion = 0;

    datamodel::actualizaDeudasYTurnos(base);
    datamodel::creaTablasCertificados(base);
    muestraSiHay(datamodel::catalogueImportMessage(datamodel::importaCatalogo(base, carpeta, valores.password)));

    if (flogo_arranque::marcadorPideActualizacion(base, *Module1::tablaUsuarios)) {
        // The notice comes first: the upgrade takes minutes.
        ui::msgBox(datamodel::upgradeNoticeText(), ui::Buttons::Ok, ui::Icon::Information,
                   datamodel::upgradeNoticeTitle());
        const datamodel::UpgradeOutcome actualizacion = datamodel::actualizaVersion2(base);
        ui::msgBox(datamodel::upgradeMessage(actualizacion));
        if (actualizacion.result == datamodel::UpgradeResult::FileMissing)
            return 1;
    }
    // After the upgrade, which rebuilds basasi without the columns its indexes name.
    preparaIndices();

    // Shown centred, with the focus in the user box.
    ui::centreWindow(this);
    Text1[0]->setFocus();
    esperaIngreso_ = true;
    return std::nullopt;
}

void flogo::muestraSiHay(const QString &mensaje)
{
    if (!mensaje.isEmpty())
        ui::msgBox(mensaje);
}

// Another workstation holds the database a moment: the window shows that the
// start waits, and stays drawn while it does.
void flogo::muestraEspera()
{
    if (Label3->isHidden())
        muestraAvance(QStringLiteral("Esperando a que otro puesto libere la base de datos..."));
    else
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void flogo::muestraAvance(const QString &texto)
{
    Label3->setText(texto);
    if (Label3->isHidden()) {
        Label3->show();
        ui::centreWindow(this);
        show();
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Indexing a large branch's history the first time takes seconds: the window
// says which index it makes and keeps painting while the engine works (what
// the user types meanwhile waits for the log-in). An index that cannot be
// made is written to the log; the next start makes it.
void flogo::preparaIndices()
{
    db::Database &base = *Module1::baseDatos;
    const ui::BusyPointer ocupado;
    QElapsedTimer desdePintado;
    desdePintado.start();
    base.setProgressHandler([&desdePintado] {
        if (desdePintado.elapsed() >= 50) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            desdePintado.restart();
        }
    });
    const datamodel::IndicesResultado resultado = datamodel::creaIndices(base, [this](int cual, int cuantos) {
        muestraAvance(QStringLiteral("Preparando la base de datos… (índice %1 de %2)").arg(cual).arg(cuantos));
    });
    base.setProgressHandler({});
    Label3->hide();
    for (const QString &pendiente : resultado.pendientes)
        qWarning("Índice no creado; se creará en el próximo inicio: %s", qPrintable(pendiente));
}


// ---------------------------------------------------------------- log-in

void flogo::compruebaIngreso()
{
    if (!esperaIngreso_ || terminando_)
        return;
    try {
        const QString clave = Text1[1]->text();
        const std::optional<flogo_ingreso::Cuenta> cuenta =
            flogo_ingreso::buscaCuenta(*Module1::tablaUsuarios, Text1[0]->text());
        switch (flogo_ingreso::compruebaIngreso(clave, cuenta)) {
        case flogo_ingreso::Resultado::Aceptado:
            ingresa(cuenta->usuario, cuenta->nivel);
            return;
        case flogo_ingreso::Resultado::UsuarioSinPermiso:
            ui::msgBox(res(240));
            Text1[0]->setFocus();
            Text1[1]->clear();
            break;
        case flogo_ingreso::Resultado::UsuarioInactivo:
            ui::msgBox(res(245));
            Text1[0]->clear();
            Text1[0]->setFocus();
            Text1[1]->clear();
            break;
        case flogo_ingreso::Resultado::ClaveIncorrecta:
            ui::msgBox(res(239));
            Text1[1]->clear();
            Text1[1]->setFocus();
            break;
        }
    } catch (const std::exception &error) {
        terminaPorError(error);
        return;
    }
    fallaIntento();
}

void flogo::fallaIntento()
{
    ++intentosFallidos;
    if (intentosFallidos >= 3)
        termina(0);
}

void flogo::ingresa(const QString &usuario, int nivel)
{
    Module1::nivelUsuario = quint8(nivel);
    Module1::usuarioActual = flogo_ingreso::usuarioDeSesion(usuario);
    Module1::tablaUsuarios.reset();

    const QString nombre = Option1[0]->isChecked() ? QStringLiteral("finicio") : QStringLiteral("fseg");
    terminando_ = true;
    unload();

    ui::Form *ventana = ui::formByName(nombre);
    if (!ventana) {
        // Nothing to go on with: the program must not stay running without a window.
        Module1::baseDatos.reset();
        finPrograma()(0);
        return;
    }
    ventana->show();
    ventana->restore();
}

void flogo::cancela()
{
    termina(0);
}

// ---------------------------------------------------------------- ending

void flogo::termina(int codigo)
{
    if (terminando_)
        return;
    terminando_ = true;
    esperaIngreso_ = false;
    Module1::tablaUsuarios.reset();
    Module1::baseDatos.reset();
    unload();
    finPrograma()(codigo);
}

void flogo::terminaPorError(const std::exception &error)
{
    // A working database that cannot be used is said with what to do; the
    // file stays as it was.
    const QString inutilizable =
        flogo_arranque::mensajeBaseInutilizable(flogo_arranque::rutaBase(settings::programFolder()), error);
    ui::msgBox(inutilizable.isEmpty() ? ui::errorText(error) : inutilizable, ui::Buttons::Ok, ui::Icon::Critical);
    termina(1);
}

void flogo::closeEvent(QCloseEvent *event)
{
    // Closed by the window manager (Alt+F4): as a cancel, so that the program
    // does not go on without a window.
    event->accept();
    termina(0);
}
