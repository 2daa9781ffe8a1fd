/*
 * Searches the prospects window's list by name and moves that list's current row to the match, so
 * the prospects window itself shows the result. The buttons go through pulsa() to
 * buscaInteresado(), which reloads the list for a new search or goes on below the current row, as
 * continuar_ says. The names are read from the grid at each press and compared in
 * fbuscaint_busqueda; the dialog keeps no results between presses.
 */
#include "prospects/fbuscaint.h"

#include "platform/ui/application.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "prospects/fbuscaint_busqueda.h"
#include "prospects/fintcur.h"
#include "resources/strings.h"

#include <QFontMetrics>

fbuscaint::fbuscaint()
{
    setObjectName(QStringLiteral("fbuscaint"));
    // A fixed border without minimise and maximise boxes.
    setFrame(ui::Frame::Dialog);
    setEnterMovesFocus(true);

    setBackColor(ui::darkBlue());

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMaxLength(20);
    Option1.create(0, this)->setChecked(true);
    Option1.create(1, this);
    // Created in the order they stand on screen, 0, 2, 1, which Qt also takes as the Tab order.
    for (int i : {0, 2, 1})
        command1.create(i, this);
    command1[2]->setText(QStringLiteral("busc"));
    command1[2]->setEnabled(false);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QPalette cian = Label2->palette();
    cian.setColor(QPalette::WindowText, QColor(0, 255, 255));
    Label2->setPalette(cian);

    for (const auto &[i, boton] : command1) {
        // A copy, because a structured binding cannot be captured by a lambda before C++20.
        const int b = i;
        onClick(boton, [this, b] { pulsa(b); });
    }
    setCancelButton(command1[1]);
}

void fbuscaint::onLoad()
{
    setCaption(res(590));
    cargaTextosBusqInteresado();
    // After the texts are set, since the widths are measured from them.
    disponeControles();
    continuar_ = 0;
    ui::centreOnOwner(this, ui::loadedForm<fintcur>());
}

void fbuscaint::cargaTextosBusqInteresado()
{
    Label1->setText(res(594));
    command1[0]->setText(res(534));
    command1[1]->setText(res(163));
    Option1[0]->setText(res(592));
    Option1[1]->setText(res(593));
}

void fbuscaint::disponeControles()
{
    const QFontMetrics fm = fontMetrics();
    const int m = 10;
    const int gap = 8;
    const int alto = qMax(ui::twips(315), Text1->sizeHint().height());
    const int anchoTexto = qMax(fm.horizontalAdvance(QStringLiteral("W")) * 20 / 2 + 16, 200);
    int y = m;
    Label1->setGeometry(m, y, qMax(anchoTexto, fm.horizontalAdvance(Label1->text()) + 8), alto);
    y += alto + 4;
    Text1->setGeometry(m, y, anchoTexto, alto);
    y += alto + gap;
    int x = m;
    for (int i : {0, 1}) {
        const int ancho = Option1[i]->sizeHint().width() + 8;
        Option1[i]->setGeometry(x, y, ancho, alto);
        x += ancho + 2 * gap;
    }
    y += alto + gap;
    int anchoBoton = ui::twips(1200);
    for (const auto &[i, boton] : command1)
        anchoBoton = qMax(anchoBoton, boton->sizeHint().width() + 12);
    // "busc" becomes "&Buscar siguiente": room for the longer text.
    anchoBoton = qMax(anchoBoton, fm.horizontalAdvance(res(591)) + 24);
    const int altoBoton = qMax(ui::twips(375), command1[0]->sizeHint().height());
    x = m;
    for (int i : {0, 2, 1}) {
        command1[i]->setGeometry(x, y, anchoBoton, altoBoton);
        x += anchoBoton + gap;
    }
    // x has passed the last button by one gap, so that gap is taken back before the right margin
    // is added.
    const int ancho = qMax(x - gap + m, Label1->width() + 2 * m);
    y += altoBoton + gap;
    Label2->setGeometry(m, y, ancho - 2 * m, alto);
    setFixedSize(ancho, y + alto + m);
}

void fbuscaint::pulsa(int boton)
{
    switch (boton) {
    case 1:
        unload();
        return;
    case 0:
        if (Text1->text().trimmed().isEmpty())
            return;
        // Puts buscaInteresado() on the path that reloads the list and starts at row 0; case 2
        // leaves the flag as it is.
        continuar_ = 0;
        buscaInteresado();
        return;
    case 2:
        if (Text1->text().trimmed().isEmpty())
            return;
        buscaInteresado();
        return;
    default:
        return;
    }
}

// Walks the prospects window's list from its first row (a new search) or from
// the row after its current one (the next match), and makes the match its
// current row.
void fbuscaint::buscaInteresado()
{
    fintcur *interesados = ui::loadedForm<fintcur>();
    if (!interesados)
        return;
    ui::DataGrid *lista = interesados->DBGrid1;
    // Taken before setSql() can move the current row; a search without a match goes back to it.
    const int posicion = lista->currentRow();
    Label2->setText(res(538));
    // Painted at once, as the search below runs without returning to the event loop.
    Label2->repaint();

    const QString texto = fbuscaint_busqueda::textoBuscado(Text1->text());
    const bool contiene = Option1[1]->isChecked();
    int desde = 0;
    if (continuar_ == 1) {
        desde = lista->currentRow() + 1;
    } else {
        lista->setSql(fbuscaint_busqueda::seleccion());
        // Set before the outcome is known; a search without a match puts it back to 0 below.
        continuar_ = 1;
    }
    QList<QVariant> nombres;
    nombres.reserve(lista->recordCount());
    for (int fila = 0; fila < lista->recordCount(); ++fila)
        nombres.append(lista->value(fila, fbuscaint_busqueda::kColumnaNombre));
    const int hallada = fbuscaint_busqueda::buscaDesde(nombres, desde, texto, contiene);

    Label2->clear();
    Label2->repaint();
    if (hallada >= 0) {
        lista->setCurrentRow(hallada);
        command1[2]->setText(res(591));
        command1[2]->setEnabled(true);
        return;
    }
    continuar_ = 0;
    command1[2]->setEnabled(false);
    // The reloaded list may have fewer rows than when the position was taken, hence the upper
    // bound.
    if (posicion >= 0 && posicion < lista->recordCount())
        lista->setCurrentRow(posicion);
    ui::msgBox(res(535));
    Text1->setFocus();
}
