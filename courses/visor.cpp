#include "courses/visor.h"

#include "platform/db/database.h"
#include "platform/ui/application.h"
#include "platform/ui/datagrid.h"
#include "program/Module1.h"
#include "program/aplicacion.h"
#include "program/principal.h"
#include "resources/strings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextDocument>

namespace courses {

namespace {

Visor::FinPrograma &finPrograma()
{
    static Visor::FinPrograma fin = aplicacion::terminaPrograma;
    return fin;
}


// Labels and buttons are written larger than the rest of the window.
QFont fuenteGrande(const QWidget *w)
{
    QFont f = w->font();
    f.setPointSizeF(9.75);
    return f;
}

} // namespace

// ---------------------------------------------------------------- detail box

CajaDetalle::CajaDetalle(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(1);
    viewport()->setCursor(Qt::ForbiddenCursor);
    QPalette colores = palette();
    colores.setColor(QPalette::Base, Qt::white);
    colores.setColor(QPalette::Text, Qt::black);
    setPalette(colores);
    setMultiLine(false);
}

void CajaDetalle::setMultiLine(bool multiLine)
{
    setLineWrapMode(multiLine ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// ---------------------------------------------------------------- frame

Visor::FinPrograma Visor::setFinPrograma(FinPrograma fin)
{
    FinPrograma anterior = std::move(finPrograma());
    finPrograma() = std::move(fin);
    return anterior;
}

Visor::Visor(const QString &nombre, const Definicion &definicion) : def_(definicion)
{
    setObjectName(nombre);
    // A fixed border without a maximise box.
    setFrame(ui::Frame::Minimizable);
    setCounted(true);

    setBackColor(ui::darkBlue());

    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAllowUpdate(false);
    DBGrid1->setAllowAddNew(false);
    DBGrid1->setAllowDelete(false);
    connect(DBGrid1, &ui::DataGrid::rowColChanged, this, ui::guarded([this] { cambioDeFila(); }));
    connect(DBGrid1, &ui::DataGrid::headClick, this, ui::guarded([this](int columna) { ordenaPor(columna); }));

    const QFont grande = fuenteGrande(this);
    for (const Caja &caja : def_.cajas) {
        QLabel *etiqueta = Label1.create(caja.etiqueta, this);
        etiqueta->setFont(grande);
        text1.create(caja.indice, this)->setMultiLine(caja.variasLineas);
    }

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Plain);
    QPalette linea = Line1->palette();
    linea.setColor(QPalette::WindowText, QColor(0, 0xC0, 0xC0));   // &H00C0C000&
    Line1->setPalette(linea);

    command1 = new QPushButton(this);
    command1->setObjectName(QStringLiteral("command1"));
    butsalir = new QPushButton(this);
    butsalir->setObjectName(QStringLiteral("butsalir"));
    for (QPushButton *boton : {command1, butsalir}) {
        boton->setFont(grande);
        boton->setAutoDefault(false);
        setCausesValidation(boton, false);
    }
    connect(command1, &QPushButton::clicked, this, ui::guarded([this] { cancelar(); }));
    connect(butsalir, &QPushButton::clicked, this, ui::guarded([this] { salir(); }));
    setCancelButton(command1);
}

void Visor::onLoad()
{
    descargando_ = false;
    setCaption(res(def_.titulo));
    cargaTextos();
    tabla_ = Module1::baseDatos->table(def_.tabla);
    disponeControles();
    ui::centreWindow(this, ui::currentForm());
    // The main window's choice as it is now; a later change does not reach
    // an open browser.
    DBGrid1->setBackColor(QColor(255, 255, 255));
    DBGrid1->setForeColor(principal::colorListado());
    // The first row becomes current: the row change positions on the pending
    // selection and fills the detail.
    DBGrid1->setSql(consultaInicial());
}

void Visor::onUnload()
{
    descargando_ = true;
    tabla_.close();
}

void Visor::cargaTextos()
{
    for (int c = 0; c < def_.columnas.size(); ++c) {
        DBGrid1->setColumnCaption(c, def_.columnas[c].titulo);
        DBGrid1->setColumnWidth(c, def_.columnas[c].twips);
    }
    for (const Caja &caja : def_.cajas)
        Label1[caja.etiqueta]->setText(caja.textoEtiqueta);
    butsalir->setText(res(103));
    butsalir->setToolTip(res(104));
    command1->setText(res(163));
}

void Visor::disponeControles()
{
    // The grid at the top right, wide enough for its columns, the record
    // selectors and the scroll bar.
    int anchoGrilla = ui::twips(255) + DBGrid1->verticalScrollBar()->sizeHint().width()
                      + 2 * DBGrid1->frameWidth();
    for (const Columna &c : def_.columnas)
        anchoGrilla += ui::twips(c.twips);
    const int xGrilla = ui::twips(4320);
    const int margen = 4;
    const int ancho = qMax(ui::twips(9480), xGrilla + anchoGrilla + margen);
    DBGrid1->setGeometry(xGrilla, 0, anchoGrilla, ui::twips(1455));

    // Each label at the left of its box, on the box's first line.
    for (const Caja &caja : def_.cajas) {
        const int x = ui::twips(caja.x);
        const int y = ui::twips(caja.y);
        text1[caja.indice]->setGeometry(x, y, ui::twips(caja.ancho), ui::twips(caja.alto));
        const int xEtiqueta = ui::twips(caja.etiquetaX);
        Label1[caja.etiqueta]->setGeometry(xEtiqueta, y, x - xEtiqueta - margen, ui::twips(315));
        Label1[caja.etiqueta]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    // The rule and, under it at the right, the two buttons.
    Line1->setGeometry(0, ui::twips(6000), ancho, 2);
    const int yBotones = ui::twips(6120);
    const int altoBoton = ui::twips(615);
    const int anchoSalir = qMax(ui::twips(1455), butsalir->sizeHint().width() + 12);
    const int anchoCancelar = qMax(ui::twips(1455), command1->sizeHint().width() + 12);
    butsalir->setGeometry(ancho - 2 * margen - anchoSalir, yBotones, anchoSalir, altoBoton);
    command1->setGeometry(butsalir->x() - 2 * margen - anchoCancelar, yBotones, anchoCancelar, altoBoton);

    setFixedSize(ancho, ui::twips(6795));
}

void Visor::cambioDeFila()
{
    // The moves of the selection rule and of column 0 come back here: they
    // neither search again nor fill the detail in between.
    if (enCambio_ || descargando_)
        return;
    if (DBGrid1->currentRow() < 0)
        return;
    QScopedValueRollback<bool> enCurso(enCambio_, true);
    DBGrid1->setCurrentColumn(0);
    if (!Module1::seleccion.isEmpty())
        aplicaSeleccion();
    muestraDetalle();
}

void Visor::posicionaEn(const QString &campo, const QVariant &clave)
{
    const int fila = DBGrid1->findRow(campo, clave);
    if (fila >= 0)
        DBGrid1->setCurrentRow(fila);
}

void Visor::muestraDetalle()
{
    const QVariant clave = DBGrid1->value(DBGrid1->currentRow(), 0);
    tabla_.setIndex(QStringLiteral("PrimaryKey"));
    if (!tabla_.seek(clave)) {
        // The row is gone from the table (another workstation's import):
        // nothing of another record stays on show.
        for (const auto &[indice, caja] : text1)
            caja->setText(QString());
        return;
    }
    for (const auto &[indice, texto] : detalle(tabla_))
        text1[indice]->setText(texto);
}

void Visor::ordenaPor(int columna)
{
    const std::optional<QString> consulta = consultaOrdenada(columna);
    if (consulta)
        DBGrid1->setSql(*consulta);
}

void Visor::cancelar()
{
    unload();
    aplicacion::muestraPrincipal();
}

// Closes the database and ends the program at once; every other window
// closes with it.
void Visor::salir()
{
    // Each window that holds typing is asked first; a "No" ends nothing.
    if (!ui::queryCloseAll())
        return;
    unload();
    if (Module1::baseDatos)
        Module1::baseDatos->close();
    Module1::baseDatos.reset();
    ui::unloadAll();
    finPrograma()(0);
}

} // namespace courses
