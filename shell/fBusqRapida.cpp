#include "shell/fBusqRapida.h"

#include "platform/ui/application.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "program/Module1.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

namespace filtro = fBusqRapida_filtro;

QString fBusqRapida::sql;
QVariantList fBusqRapida::parametros;
QString fBusqRapida::titulo;
int fBusqRapida::bandera_ = 0;

fBusqRapida::fBusqRapida()
{
    setObjectName(QStringLiteral("fBusqRapida"));
    // A fixed border with the close box only; the texts are the dialog's own.
    setFrame(ui::Frame::Closable);
    setWindowTitle(QStringLiteral("Búsqueda Rápida"));
    setEnterMovesFocus(true);

    Dg = new ui::DataGrid(this);
    Dg->setObjectName(QStringLiteral("Dg"));
    Dg->setRecordSelectors(false);
    Dg->setRowHighlight(true);
    Dg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Dg->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Enter accepts in the grid; the grid sees it before the window does.
    Dg->setKeepsEnter(true);

    TxBusqueda = new QLineEdit(this);
    TxBusqueda->setObjectName(QStringLiteral("TxBusqueda"));
    setKeepsEnter(TxBusqueda);
    TxBusqueda->installEventFilter(this);

    Command1.create(2, this)->setText(QStringLiteral("&Aceptar"));
    Command1.create(3, this)->setText(QStringLiteral("&Cancelar"));
    for (const auto &[index, button] : Command1)
        button->setAutoDefault(false);

    setTabOrder(TxBusqueda, Command1[2]);
    setTabOrder(Command1[2], Command1[3]);
    setTabOrder(Command1[3], Dg);

    connect(TxBusqueda, &QLineEdit::textChanged, this, ui::guarded([this] { filtra(); }));
    connect(Dg, &ui::DataGrid::headClick, this, ui::guarded([this](int col) { ordenaPor(col); }));
    connect(Dg, &ui::DataGrid::doubleClicked, this, ui::guarded([this] {
        if (hayFilas())
            aceptar();
    }));
    Dg->setKeyHook([this](QKeyEvent *e) {
        if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Without rows Enter moves on, as in the rest of the window.
            if (hayFilas())
                aceptar();
            else
                focusNext(true);
            return true;
        case Qt::Key_Right:
            TxBusqueda->setFocus(Qt::OtherFocusReason);
            TxBusqueda->end(false);
            return true;
        default:
            return false;
        }
    });
    onClick(Command1[2], [this] { aceptar(); });
    onClick(Command1[3], [this] { cancelar(); });
    setCausesValidation(Command1[3], false);
    setCancelButton(Command1[3]);

    disponeControles();
}

// A column's width in twips: as designed, widened where this font needs more
// room for the header caption (the grid leaves 2 pixels on either side).
int fBusqRapida::anchoColumna(const filtro::Columna &c) const
{
    if (c.ancho == 0)
        return 0;
    const int needed = (Dg->fontMetrics().horizontalAdvance(c.titulo) + 6) * 15;   // 15 twips a pixel
    return qMax(c.ancho, needed);
}

// The load happens when the dialog is shown, so that the caller may set sql,
// parametros and the mode before or after referring to the window.
void fBusqRapida::setVisible(bool visible)
{
    if (visible && !datosCargados_) {
        load();
        if (!isLoaded())
            return;
        QWidget *owner = ui::currentForm();
        datosCargados_ = true;
        try {
            cargaDatos();
        } catch (...) {
            unload();   // nothing half-shown stays loaded
            throw;
        }
        ui::centreWindow(this, owner);
        TxBusqueda->setFocus(Qt::OtherFocusReason);
    }
    Form::setVisible(visible);
}

// Sizes in twips, widened where this font needs more room.
void fBusqRapida::disponeControles()
{
    const int margin = ui::twips(120);
    const int gap = ui::twips(120);

    // The grid holds the widest set of columns of the three modes beside its
    // scroll bar, and a dozen rows under the header.
    const int frame = 2 * Dg->frameWidth();
    int columnsWidth = 0;
    for (filtro::Modo m : {filtro::Modo::Alumnos, filtro::Modo::Cursos, filtro::Modo::Certificados}) {
        int w = 0;
        for (const filtro::Columna &c : filtro::columnas(m))
            w += ui::twips(anchoColumna(c));
        columnsWidth = qMax(columnsWidth, w);
    }
    const int gridWidth = columnsWidth + Dg->verticalScrollBar()->sizeHint().width() + frame;
    const int gridHeight = 13 * Dg->rowHeight() + frame;
    Dg->setGeometry(margin, margin, gridWidth, gridHeight);

    const int textHeight = qMax(ui::twips(315), TxBusqueda->sizeHint().height());
    const int textY = margin + gridHeight + gap;
    TxBusqueda->setGeometry(margin, textY, gridWidth, textHeight);

    int buttonWidth = ui::twips(1215);
    for (const auto &[index, button] : Command1)
        buttonWidth = qMax(buttonWidth, button->sizeHint().width());
    const int buttonHeight = qMax(ui::twips(375), Command1[2]->sizeHint().height());
    const int buttonsY = textY + textHeight + gap;
    const int right = margin + gridWidth;
    Command1[3]->setGeometry(right - buttonWidth, buttonsY, buttonWidth, buttonHeight);
    Command1[2]->setGeometry(right - 2 * buttonWidth - gap, buttonsY, buttonWidth, buttonHeight);

    setFixedSize(right + margin, buttonsY + buttonHeight + margin);
}

void fBusqRapida::cargaDatos()
{
    modo_ = filtro::modoDe(Module1::modoBusqueda);
    orden_ = filtro::ordenInicial();
    filtro_ = {};
    consultaBase_ = sql;
    // Until the first keystroke or header click the rows come in the query's
    // own order.
    configuraColumnas();
    const filtro::Consulta consulta{consultaBase_ + QLatin1Char(' '), parametros};
    muestra(consulta, consulta);
    // Accepting needs a row: a query without rows leaves nothing to accept.
    Command1[2]->setEnabled(hayFilas());
}

void fBusqRapida::configuraColumnas()
{
    const QList<filtro::Columna> cols = filtro::columnas(modo_);
    for (int i = 0; i < cols.size(); ++i) {
        const filtro::Columna &c = cols[i];
        Dg->setColumnCaption(i, c.titulo);
        Dg->setColumnWidth(i, anchoColumna(c));
        Dg->setColumnFormat(i, c.formato);
        Dg->setColumnAlignment(i, c.alineacion);
    }
}

void fBusqRapida::filtra()
{
    const QString texto = TxBusqueda->text();
    if (texto.trimmed().isEmpty()) {
        filtro_ = {};
        consultaBase_ = sql;
    } else {
        consultaBase_ = filtro::sinOrden(sql);
        filtro_ = filtro::armaFiltro(modo_, texto, filtro::tieneWhere(consultaBase_));
    }
    refrescaBusqueda();
}

fBusqRapida_filtro::Consulta fBusqRapida::consultaActual() const
{
    return filtro::armaConsulta(consultaBase_, parametros, filtro_, orden_);
}

fBusqRapida_filtro::Consulta fBusqRapida::consultaSinOrden() const
{
    return filtro::armaConsulta(consultaBase_, parametros, filtro_, QString());
}

void fBusqRapida::refrescaBusqueda()
{
    muestra(consultaActual(), consultaSinOrden());
    Command1[2]->setEnabled(hayFilas());
}

// Every student of the branch may be listed, and again at each keystroke:
// the rows that fill the grid are read at once and the rest counted (the
// list without its order, `sinOrden`), so that the scroll bar spans the whole
// list; the codes of the rest are read as the user scrolls on, and a row
// read later by its code alone, from the caller's query without the filter,
// so that a row another workstation changed meanwhile shows what is stored.
// A query that fails leaves the rows shown as they were.
void fBusqRapida::muestra(const filtro::Consulta &consulta, const filtro::Consulta &sinOrden)
{
    Dg->setKeyedSqlAsShown(consulta.sql, filtro::columnas(modo_).at(0).campo, consulta.parametros,
                           filtro::sinOrden(sql), parametros, sinOrden.sql);
}

void fBusqRapida::ordenaPor(int columna)
{
    orden_ = filtro::ordenPorEncabezado(columna, bandera_);
    refrescaBusqueda();
}

bool fBusqRapida::hayFilas() const
{
    return Dg->hasRows();
}

// Qt calls the filter: an error of what it runs stops here.
bool fBusqRapida::eventFilter(QObject *watched, QEvent *event)
{
    bool tomado = true;
    ui::guarded([&] { tomado = filtraEvento(watched, event); })();
    return tomado;
}

bool fBusqRapida::filtraEvento(QObject *watched, QEvent *event)
{
    if (watched == TxBusqueda && event->type() == QEvent::KeyPress) {
        auto *e = static_cast<QKeyEvent *>(event);
        if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return Form::eventFilter(watched, event);
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Without rows Enter moves on to the next control.
            if (hayFilas())
                aceptar();
            else
                focusNext(true);
            return true;
        case Qt::Key_Down:
        case Qt::Key_Up:
            if (!hayFilas())
                break;
            Dg->setFocus(Qt::OtherFocusReason);
            {
                QKeyEvent move(QEvent::KeyPress, e->key(), Qt::NoModifier);
                QCoreApplication::sendEvent(Dg, &move);
            }
            return true;
        default:
            break;
        }
    }
    return Form::eventFilter(watched, event);
}

void fBusqRapida::aceptar()
{
    // A current row left past the end of a list read again shorter (even
    // without rows) is told below.
    const int row = Dg->currentRow();
    if (row < 0)
        return;
    // The row is read again by its code now, however long ago it was read,
    // and only what is stored is handed on: a row another workstation
    // deleted meanwhile, a row past the list's end where the list turned out
    // shorter than counted, or one whose read another workstation held up
    // past the wait (told by the grid), leaves the dialog open for another
    // choice.
    switch (Dg->readRow(row)) {
    case ui::DataGrid::RowRead::Read:
        break;
    case ui::DataGrid::RowRead::Gone:
        ui::msgBox(filtro::avisoEliminado(modo_), ui::Buttons::Ok, ui::Icon::Warning);
        return;
    case ui::DataGrid::RowRead::NotListed:
        ui::msgBox(filtro::avisoFueraDeLista(modo_), ui::Buttons::Ok, ui::Icon::Warning);
        return;
    case ui::DataGrid::RowRead::NotRead:
        return;
    }
    Module1::busqCodigo = filtro::codigoComoTexto(Dg->value(row, 0));
    Module1::busqDescripcion = Dg->value(row, 1).toString();
    if (modo_ == filtro::Modo::Alumnos)
        Module1::busqNombre = filtro::nombreCompleto(Dg->value(row, 1), Dg->value(row, 2));
    unload();
}

void fBusqRapida::cancelar()
{
    Module1::busqCodigo.clear();
    Module1::busqDescripcion.clear();
    Module1::busqNombre.clear();
    unload();
}
