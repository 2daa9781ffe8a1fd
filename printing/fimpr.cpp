#include "printing/fimpr.h"

#include "platform/print/printers.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "printing/fimpr_despacho.h"
#include "printing/impresion.h"
#include "program/Module1.h"
#include "resources/strings.h"

#include <QGuiApplication>

namespace {

const QColor kLineas(0, 255, 255);

} // namespace

fimpr::fimpr()
{
    setObjectName(QStringLiteral("fimpr"));
    // A fixed dialog border without minimise or maximise box, off the task bar.
    setFrame(ui::Frame::FixedDialog);
    setCounted(true);
    setBackColor(ui::darkBlue());

    QLabel *etiqueta = Label1.create(0, this);
    QPalette blanco = etiqueta->palette();
    blanco.setColor(QPalette::WindowText, Qt::white);
    etiqueta->setPalette(blanco);

    Combo1.create(0, this);

    QFont fuenteBotones(QStringLiteral("Arial"));
    fuenteBotones.setPointSizeF(9.75);
    for (int i : {1, 0}) {
        QPushButton *b = command1.create(i, this);
        b->setFont(fuenteBotones);
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    for (int i : {0, 1}) {
        QFrame *linea = Line1.create(i, this);
        linea->setFrameShape(QFrame::NoFrame);
        linea->setAutoFillBackground(true);
        QPalette cian = linea->palette();
        cian.setColor(QPalette::Window, kLineas);
        linea->setPalette(cian);
    }

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->hide();
    Image1->setEnabled(false);

    setTabOrder(Combo1[0], command1[1]);
    setTabOrder(command1[1], command1[0]);

    connect(Combo1[0], &ui::ComboBox::clicked, this,
            ui::guarded([this](int indice) { eligeImpresora(indice); }));
    onClick(command1[1], [this] { aceptar(); });
    onClick(command1[0], [this] { cancelar(); });
    setCausesValidation(command1[0], false);
    setCancelButton(command1[0]);
}

fimpr::~fimpr() = default;

void fimpr::onLoad()
{
    pedido_ = {static_cast<informe::Tipo>(Module1::tipoImpresion), nullptr, Module1::alumnoActual};
    ponTitulo();
    cargaImpresoras();
    disponeControles();
}

void fimpr::pide(const informe::Pedido &pedido)
{
    pedido_ = pedido;
    ponTitulo();
}

void fimpr::ponTitulo()
{
    const QString titulo = fimpr_despacho::titulo(pedido_.tipo);
    if (titulo.isEmpty())
        setWindowTitle(QString());
    else
        setCaption(titulo);
}

// Sizes and places in twips as designed; the buttons and the list grow where
// this font needs more room for their texts.
void fimpr::disponeControles()
{
    Label1[0]->adjustSize();
    Label1[0]->move(ui::twips(300), ui::twips(285));

    const int alturaLista = qMax(ui::twips(330), Combo1[0]->sizeHint().height());
    Combo1[0]->setGeometry(ui::twips(1560), ui::twips(225), ui::twips(5175), alturaLista);

    int anchoBoton = ui::twips(1455);
    for (const auto &[i, b] : command1)
        anchoBoton = qMax(anchoBoton, b->sizeHint().width());
    const int altoBoton = qMax(ui::twips(615), command1[0]->sizeHint().height());
    const int xAceptar = ui::twips(5280);
    const int yBotones = ui::twips(660);
    command1[1]->setGeometry(xAceptar, yBotones, anchoBoton, altoBoton);
    command1[0]->setGeometry(xAceptar + anchoBoton, yBotones, anchoBoton, altoBoton);

    const int ancho = qMax(ui::twips(8160), xAceptar + 2 * anchoBoton);
    const int alto = qMax(ui::twips(1275), yBotones + altoBoton);
    // The two cyan rules frame the buttons from above and from the left.
    Line1[0]->setGeometry(ui::twips(5250), ui::twips(630), ancho - ui::twips(5250), 1);
    Line1[1]->setGeometry(ui::twips(5250), ui::twips(630) + 1, 1, alto - ui::twips(630) - 1);
    Image1->setGeometry(ui::twips(900), ui::twips(585), ui::twips(600), ui::twips(465));
    setFixedSize(ancho, alto);

    ui::centreWindow(this);
}

void fimpr::cargaImpresoras()
{
    impresoras_ = Module1::impresoras();
    ui::ComboBox *lista = Combo1[0];
    lista->clear();
    for (const QString &nombre : impresoras_->names())
        lista->addEntry(nombre);

    Label1[0]->setText(res(414));
    command1[0]->setText(res(163));
    command1[1]->setText(res(404));

    // Preselecting is not the user's choice: it leaves impresoraElegida as it is.
    lista->setCurrentIndex(fimpr_despacho::preseleccion(
        impresoras_->names(), Module1::impresoraElegida,
        Module1::nombreImpresoraEnUso(*impresoras_)));
}

void fimpr::eligeImpresora(int indice)
{
    const QString nombre = Combo1[0]->itemText(indice);
    Combo1[0]->setToolTip(nombre);
    Module1::impresoraElegida = nombre;
}

void fimpr::aceptar()
{
    const int indice = Combo1[0]->currentIndex();
    // A report needs a printer: with none chosen there is nothing to do yet.
    if (indice < 0)
        return;
    if (const fimpr_despacho::Reporte *reporte = fimpr_despacho::reporte(pedido_.tipo)) {
        printing::Impresion impresion(*impresoras_, indice, this, pedido_);
        // A whole list runs to thousands of pages and takes seconds.
        const ui::BusyPointer ocupado;
        (*reporte)(impresion);
    }
    // A report may have closed the dialog itself; unloading again does nothing.
    unload();
}

void fimpr::cancelar()
{
    unload();
}
