/*
 * Shows, adds, changes and deletes the branch's prospects, with the list of prospects at the
 * right. modo_ steers it: 'i' viewing, 'a' adding, 'm' modifying; modoVisualiza(), modoAlta() and
 * modoModifica() lock or open the controls to match. A row change in DBGrid1 runs cambioDeFila(),
 * which remembers the key and has buscaYMuestra() read that prospect and fill the screen. On
 * accepting, pantalla() gathers the controls and fintcur_pantalla::escribe() puts them into a
 * record that fintcur_datos stores. mostrado_ keeps the record as it was read, so that a change
 * saved elsewhere meanwhile can be noticed.
 */
#include "prospects/fintcur.h"

#include "platform/db/database.h"
#include "platform/ui/application.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datebox.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/flexgrid.h"
#include "program/Module1.h"
#include "program/aplicacion.h"
#include "program/cursos.h"
#include "program/principal.h"
#include "resources/strings.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>

using fintcur_datos::Clave;
using fintcur_datos::Interesado;

namespace {

const QColor kAmarillo(255, 255, 0);   // available
const QColor kCian(0, 255, 255);       // not available

// The course lists in the order of codcur1 .. codcur6.
constexpr int kListasCursos[6] = {0, 1, 3, 4, 5, 6};

// Lists and boxes that a locked control still lets the user move through.
bool teclaDePaso(int tecla)
{
    switch (tecla) {
    case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Return: case Qt::Key_Enter:
    case Qt::Key_Escape: case Qt::Key_F1:
        return true;
    default:
        return false;
    }
}

const char *const kBloqueado = "filialBloqueado";

// The text box keeps only what the exchange files can carry.
void filtraTexto(QLineEdit *caja)
{
    // textEdited comes from the user's typing, not from setText(), so the correction below does
    // not call this again, and texts filled in by the program pass unfiltered.
    QObject::connect(caja, &QLineEdit::textEdited, caja, ui::guarded([caja](const QString &texto) {
        const QString limpio = fintcur_pantalla::soloCodigoDeIntercambio(texto);
        if (limpio == texto)
            return;
        const int cursor = caja->cursorPosition() - int(texto.size() - limpio.size());
        caja->setText(limpio);
        caja->setCursorPosition(qBound(0, cursor, int(limpio.size())));
    }));
}

} // namespace

fintcur::fintcur()
{
    setObjectName(QStringLiteral("fintcur"));
    // A fixed single border, no maximise box.
    setFrame(ui::Frame::Minimizable);
    setEnterMovesFocus(true);
    setCounted(true);

    setBackColor(ui::darkBlue());

    for (int i : {13, 14, 18, 0, 10, 11, 32, 26, 7, 2, 1, 31, 3})
        Label1.create(i, this);

    // Tab order as the window reads from the top: the key, the date, the
    // texts, the availability, the courses row by row, the buttons, the list.
    Combo1.create(2, this)->setSorted(true);
    text1.create(1, this)->setMaxLength(8);
    MaskEdBox1.create(0, this);
    text1.create(0, this)->setMaxLength(30);
    text1.create(2, this)->setMaxLength(40);
    text1.create(3, this)->setMaxLength(30);
    text1.create(4, this)->setMaxLength(30);
    text1_5 = new QPlainTextEdit(this);
    text1_5->setObjectName(QStringLiteral("text1(5)"));
    text1_5->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text1_5->setTabChangesFocus(true);

    MSFlexGrid1 = new ui::FlexGrid(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setRows(13);
    MSFlexGrid1->setCols(7);
    MSFlexGrid1->setFixedRows(1);
    MSFlexGrid1->setFixedCols(1);
    // Disabled while viewing, but as readable as while editing.
    QPalette celdas = MSFlexGrid1->palette();
    for (QPalette::ColorRole papel : {QPalette::Text, QPalette::ButtonText, QPalette::Button, QPalette::Base})
        celdas.setColor(QPalette::Disabled, papel, celdas.color(QPalette::Active, papel));
    MSFlexGrid1->setPalette(celdas);

    for (int i : {0, 1, 4, 3, 5, 6})
        Combo1.create(i, this);
    Combo1.create(7, this)->setSorted(true);
    // Hidden together with its label. muestraInteresado() and modoAlta() still set it, but
    // pantalla() does not read it, so what it holds takes no part in saving.
    Combo1[7]->setVisible(false);
    Label1[2]->setVisible(false);

    for (int i : {3, 2, 1, 0, 6, 5, 4})
        command1.create(i, this);
    butsalir = new QPushButton(this);
    butsalir->setObjectName(QStringLiteral("butsalir"));

    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAllowUpdate(false);
    DBGrid1->setAllowAddNew(false);
    DBGrid1->setAllowDelete(false);

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);

    // "&Eliminar" in light red.
    QPalette rojo = command1[6]->palette();
    rojo.setColor(QPalette::Button, QColor(255, 128, 128));
    command1[6]->setPalette(rojo);
    command1[6]->setAutoFillBackground(true);
    QPalette cian = Label1[3]->palette();
    cian.setColor(QPalette::WindowText, QColor(0, 255, 255));
    Label1[3]->setPalette(cian);
    Label1[3]->setAlignment(Qt::AlignCenter);
    command1[1]->setEnabled(false);

    // Locked lists take neither clicks nor keys; texts keep to the code page.
    for (const auto &[i, lista] : Combo1) {
        lista->installEventFilter(this);
        const int indice = i;
        connect(lista, &ui::ComboBox::clicked, this, ui::guarded([this, indice] {
            Combo1[indice]->setToolTip(Combo1[indice]->currentText());
        }));
    }
    for (int i : {0, 1, 2, 3, 4})
        filtraTexto(text1[i]);
    connect(text1_5, &QPlainTextEdit::textChanged, this, ui::guarded([this] {
        // One line of what the exchange files carry: a typed or pasted line
        // break or tab becomes a blank where it stands.
        const QString texto = text1_5->toPlainText();
        // QPlainTextEdit has no maximum length, so the limit of 120 is kept here. textChanged also
        // follows setPlainText(), so a stored note is filtered when it is shown, while mostrado_
        // keeps it as read.
        QString limpio = fintcur_pantalla::unaLinea(fintcur_pantalla::soloCodigoDeIntercambio(texto)).left(120);
        if (limpio == texto)
            return;
        const int cursor = text1_5->textCursor().position() - int(texto.size() - limpio.size());
        // Without the blocker setPlainText() would emit textChanged and run this handler inside
        // itself.
        const QSignalBlocker bloqueo(text1_5);
        text1_5->setPlainText(limpio);
        QTextCursor c = text1_5->textCursor();
        c.setPosition(qBound(0, cursor, int(limpio.size())));
        text1_5->setTextCursor(c);
    }));

    for (const auto &[i, boton] : command1) {
        const int b = i;
        onClick(boton, [this, b] { pulsa(b); });
    }
    setCancelButton(command1[0]);
    setCausesValidation(command1[0], false);
    connect(butsalir, &QPushButton::clicked, this, ui::guarded([this] { salir(); }));
    setCausesValidation(butsalir, false);

    setCheck(MaskEdBox1[0], [this] { return validaFecha(); });
    setCheck(text1[1], [this] { return validaNumero(); });

    connect(DBGrid1, &ui::DataGrid::currentRowChanged, this, ui::guarded([this](int fila) { cambioDeFila(fila); }));
    connect(DBGrid1, &ui::DataGrid::headClick, this, ui::guarded([this](int columna) { ordena(columna); }));
    connect(MSFlexGrid1, &ui::FlexGrid::clicked, this, ui::guarded([this] { clicGrilla(); }));
    connect(MSFlexGrid1, &ui::FlexGrid::doubleClicked, this, ui::guarded([this] { dobleClicGrilla(); }));
    connect(MSFlexGrid1, &ui::FlexGrid::keyTyped, this, ui::guarded([this](QChar tecla) { teclaGrilla(tecla); }));
}

// ---------------------------------------------------------------- load

void fintcur::onLoad()
{
    // The order matters: the texts, course lists and grid widths must be in place before
    // disponeControles() measures them, and the final size before the window is centred. modo_ is
    // set before the query, because its first row change runs cambioDeFila(), which looks at the
    // mode.
    setCaption(res(367));
    preparaInteresados();
    disponeControles();
    ui::centreWindow(this, ui::currentForm());
    modo_ = QLatin1Char('i');
    // The list's first row change shows its first prospect.
    DBGrid1->setSql(fintcur_datos::consultaListado());
}

void fintcur::onUnload()
{
    DBGrid1->clear();
}

void fintcur::preparaInteresados()
{
    command1[0]->setText(res(163));
    command1[0]->setToolTip(res(166));
    command1[1]->setText(res(404));
    command1[1]->setToolTip(res(405));
    command1[2]->setText(res(407));
    command1[3]->setText(res(406));
    command1[4]->setText(res(548));
    command1[4]->setToolTip(res(549));
    command1[5]->setText(res(536));
    command1[5]->setToolTip(res(537));
    command1[6]->setText(res(666));
    butsalir->setText(res(103));
    butsalir->setToolTip(res(104));

    Label1[13]->setText(res(133) + QLatin1Char('*'));
    Label1[14]->setText(res(122) + QLatin1Char('*'));
    Label1[18]->setText(res(369));
    Label1[0]->setText(res(275));
    Label1[10]->setText(res(276));
    Label1[11]->setText(res(127));
    Label1[32]->setText(res(271));
    Label1[26]->setText(res(370));
    Label1[7]->setText(res(368));
    Label1[2]->setText(res(283));
    Label1[1]->setText(res(387));
    Label1[31]->setText(res(270));

    DBGrid1->setColumnCaption(0, QStringLiteral("tipdni"));
    DBGrid1->setColumnCaption(1, QStringLiteral("codfil"));
    DBGrid1->setColumnCaption(2, res(425));
    DBGrid1->setColumnCaption(3, res(426) + QString(9, QLatin1Char(' ')));
    DBGrid1->setColumnCaption(4, res(276) + QString(9, QLatin1Char(' ')));
    DBGrid1->setColumnCaption(5, res(283));
    static const int anchos[6] = {500, 500, 1000, 2200, 1800, 650};
    for (int c = 0; c < 6; ++c)
        DBGrid1->setColumnWidth(c, anchos[c]);

    MaskEdBox1[0]->setDate(QDate::currentDate());
    cargaCursos();

    for (int texto : {220, 221, 222, 223})
        Combo1[2]->addEntry(res(texto));
    Combo1[2]->setListIndex(0);

    preparaGrilla();

    DBGrid1->setBackColor(QColor(255, 255, 255));
    DBGrid1->setForeColor(principal::colorListado());

    Combo1[7]->addEntry(res(226));
    Combo1[7]->addEntry(res(227));
    Label1[3]->setText(res(422));
}

// The course lists: an empty entry, then the catalogue by name. The main
// window's course (a number in Module1::seleccion) is what "&Alta" proposes.
void fintcur::cargaCursos()
{
    // The selection is compared as a number: an empty one, or one such as "12.5", matches no
    // course and leaves posCursoInicial_ as it was.
    bool esNumero = false;
    const QString seleccion = Module1::seleccion.trimmed();
    const double cursoElegido = seleccion.toDouble(&esNumero);
    QStringList entradas;
    QList<int> codigos;
    {
        db::Snapshot cursos = Module1::baseDatos->snapshot(fintcur_datos::consultaCursos());
        for (; !cursos.eof(); cursos.moveNext()) {
            const int codigo = cursos.value(0).toInt();
            const QVariant descri = cursos.value(1);
            entradas.append(fintcur_pantalla::entradaCurso(codigo, descri.isNull() ? QString() : descri.toString()));
            codigos.append(codigo);
            if (esNumero && !seleccion.isEmpty() && codigo == cursoElegido)
                posCursoInicial_ = int(entradas.size());
        }
    }
    // These six lists must stay unsorted: cursoElegido() takes entry 0 as the empty one, and
    // posCursoInicial_ counts in the order of adding. The code goes along as the entry's data, by
    // which muestraInteresado() finds a course again.
    for (int lista : {0, 1, 3, 4, 5, 6}) {
        Combo1[lista]->addEntry(QString());
        for (int i = 0; i < entradas.size(); ++i)
            Combo1[lista]->addEntry(entradas[i], codigos[i]);
    }
    Combo1[0]->setToolTip(Combo1[0]->currentText());
}

void fintcur::preparaGrilla()
{
    MSFlexGrid1->setColAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    for (int c = 1; c <= 6; ++c)
        MSFlexGrid1->setColAlignment(c, Qt::AlignCenter);
    for (int c = 1; c <= 6; ++c)
        MSFlexGrid1->setColWidth(c, ui::twips(830));
    // The captions of the first column take more than its 1100 twips in this font.
    int primera = ui::twips(1100);
    for (int fila = 0; fila <= 12; ++fila) {
        const QString leyenda = fila == 0 ? res(381) : disponibilidad::leyendaFila(fila);
        primera = qMax(primera, MSFlexGrid1->fontMetrics().horizontalAdvance(leyenda) + 10);
    }
    MSFlexGrid1->setColWidth(0, primera);
    MSFlexGrid1->setTextMatrix(0, 0, res(381));
    for (int fila = 1; fila <= 12; ++fila)
        MSFlexGrid1->setTextMatrix(fila, 0, disponibilidad::leyendaFila(fila));
    for (int dia = 1; dia <= 6; ++dia)
        MSFlexGrid1->setTextMatrix(0, dia, res(374 + dia));
    reiniciaGrilla();
}

// Lays the window out from top to bottom, y being the running height. Many widths are measured
// from captions, font and grid columns, so those must be set first. The data and the availability
// share the left part, the list stands at their right, and courses and buttons run below across
// the window.
void fintcur::disponeControles()
{
    const QFontMetrics fm = fontMetrics();
    const int m = 8;
    const int gap = 6;
    const int alto = qMax(ui::twips(315), Combo1[2]->sizeHint().height());
    const int paso = alto + 6;

    // Left: the prospect's data.
    int anchoEtiqueta = 0;
    for (int i : {13, 0, 10, 11, 32, 26})
        anchoEtiqueta = qMax(anchoEtiqueta, fm.horizontalAdvance(Label1[i]->text()) + 8);
    const int xCampo = m + anchoEtiqueta;
    // As wide as the availability grid, which stands under the data.
    int anchoGrilla = 0;
    for (int c = 0; c <= 6; ++c)
        anchoGrilla += MSFlexGrid1->colWidth(c);
    anchoGrilla += 2 * MSFlexGrid1->frameWidth() + 2;
    const int anchoIzquierda = qMax(450, anchoGrilla);
    const int finIzquierda = m + anchoIzquierda;
    const int anchoCampo = finIzquierda - xCampo;

    auto etiqueta = [&](int i, int x, int y, int ancho) {
        Label1[i]->setGeometry(x, y, ancho, alto);
        Label1[i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    };

    int y = m;
    // The key row: type, number, date.
    const int anchoTipo = qMax(80, Combo1[2]->sizeHint().width());
    const int anchoNumero = fm.horizontalAdvance(QStringLiteral("00000000")) + 16;
    const int anchoFecha = fm.horizontalAdvance(QStringLiteral("00/00/0000")) + 16;
    etiqueta(13, m, y, anchoEtiqueta);
    Combo1[2]->setGeometry(xCampo, y, anchoTipo, alto);
    int x = xCampo + anchoTipo + 2 * gap;
    const int anchoNro = fm.horizontalAdvance(Label1[14]->text()) + 6;
    etiqueta(14, x, y, anchoNro);
    x += anchoNro;
    text1[1]->setGeometry(x, y, anchoNumero, alto);
    x += anchoNumero + 2 * gap;
    y += paso;
    const int anchoFechaEtiqueta = fm.horizontalAdvance(Label1[18]->text()) + 6;
    etiqueta(18, finIzquierda - anchoFecha - anchoFechaEtiqueta, y, anchoFechaEtiqueta);
    MaskEdBox1[0]->setGeometry(finIzquierda - anchoFecha, y, anchoFecha, alto);
    // The mode label at the left of the date row.
    Label1[3]->setGeometry(m, y, finIzquierda - anchoFecha - anchoFechaEtiqueta - m - gap, alto);
    y += paso;

    for (const auto &[label, caja] : {std::pair{0, 0}, std::pair{10, 2}, std::pair{11, 3}, std::pair{32, 4}}) {
        etiqueta(label, m, y, anchoEtiqueta);
        text1[caja]->setGeometry(xCampo, y, anchoCampo, alto);
        y += paso;
    }
    etiqueta(26, m, y, anchoEtiqueta);
    text1_5->setGeometry(xCampo, y, anchoCampo, 2 * alto + 6);
    y += 2 * alto + 6 + gap;

    // The hidden state label and list lie on the same row as label 31; made visible, they would
    // overlap it.
    Label1[2]->setGeometry(m, y, anchoEtiqueta, alto);
    Combo1[7]->setGeometry(xCampo, y, 100, alto);
    etiqueta(31, m, y, anchoIzquierda);
    const int finDatos = y + alto;

    // Under the data, the availability; at the right, the list of prospects
    // as tall as both.
    const int yEtiquetaGrilla = finDatos + gap;
    Label1[1]->setGeometry(m, yEtiquetaGrilla, anchoIzquierda, alto);
    Label1[1]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    int altoFlex = 2 * MSFlexGrid1->frameWidth() + 2;
    for (int f = 0; f < 13; ++f)
        altoFlex += MSFlexGrid1->rowHeight(f);
    MSFlexGrid1->setGeometry(m, yEtiquetaGrilla + alto, anchoGrilla, altoFlex);
    const int finGrilla = yEtiquetaGrilla + alto + altoFlex;

    // Below them, across the window, the courses of interest, three to a
    // row: each list shows whole the longest name the catalogue can hold,
    // also in view mode, where it cannot drop down.
    const int anchoCurso =
        Combo1[0]->widthFor(fintcur_pantalla::entradaCurso(9999, cursos::nombreMasLargo()));
    const int xDerecha = finIzquierda + 2 * m;
    // The window takes the wider of two needs: the left part plus a list of at least 480 pixels,
    // or three course lists side by side. With a left part of 450 the first gives 962; courses 330
    // wide need 16 + 990 + 12 = 1018, so the window becomes 1018 wide and the list of prospects
    // gets the difference.
    const int ancho = qMax(xDerecha + 480 + m, 2 * m + 3 * anchoCurso + 2 * gap);
    DBGrid1->setGeometry(xDerecha, m, ancho - m - xDerecha, finGrilla - m);

    y = finGrilla + gap;
    etiqueta(7, m, y, ancho - 2 * m);
    y += paso;
    const int anchoFilaCurso = (ancho - 2 * m - 2 * gap) / 3;
    // Screen order of the lists, which differs from the codcur order of kListasCursos: list 4 ends
    // the first row, list 3 begins the second.
    static const int filas[2][3] = {{0, 1, 4}, {3, 5, 6}};
    for (int f = 0; f < 2; ++f) {
        for (int c = 0; c < 3; ++c)
            Combo1[filas[f][c]]->setGeometry(m + c * (anchoFilaCurso + gap), y, anchoFilaCurso, alto);
        y += paso;
    }

    const int yLinea = y - paso + alto + 2 * gap;
    Line1->setGeometry(m, yLinea, ancho - 2 * m, 2);

    // Buttons in two rows; the exit button at the right of the second.
    const int altoBoton = qMax(ui::twips(375), command1[0]->sizeHint().height());
    int anchoBoton = ui::twips(1300);
    for (int i : {0, 1, 2, 3, 5, 6})
        anchoBoton = qMax(anchoBoton, command1[i]->sizeHint().width() + 12);
    const int y1 = yLinea + 2 * gap;
    x = m;
    for (int i : {3, 2, 1, 0, 6}) {
        command1[i]->setGeometry(x, y1, anchoBoton, altoBoton);
        x += anchoBoton + gap;
    }
    const int y2 = y1 + altoBoton + gap;
    command1[5]->setGeometry(m, y2, anchoBoton, altoBoton);
    const int anchoListado = command1[4]->sizeHint().width() + 16;
    command1[4]->setGeometry(m + anchoBoton + gap, y2, anchoListado, altoBoton);
    const int anchoSalir = butsalir->sizeHint().width() + 24;
    butsalir->setGeometry(ancho - m - anchoSalir, y2, anchoSalir, altoBoton);

    setFixedSize(ancho, y2 + altoBoton + m);
}

// ---------------------------------------------------------------- modes

void fintcur::bloquea(QWidget *control, bool bloqueado)
{
    // Text boxes become read-only, so their text can still be selected and copied. Other controls
    // get a property that eventFilter() obeys, which has an effect just on those the filter is
    // installed on, the lists of Combo1.
    if (auto *caja = qobject_cast<QLineEdit *>(control))
        caja->setReadOnly(bloqueado);
    else if (auto *nota = qobject_cast<QPlainTextEdit *>(control))
        nota->setReadOnly(bloqueado);
    else
        control->setProperty(kBloqueado, bloqueado);
}

// Opens the list and the action buttons and locks the fields, without touching modo_. `reinicia`
// empties the availability grid; cambioDeFila() passes false because buscaYMuestra() then writes
// the 72 cells or clears them itself.
void fintcur::modoVisualiza(bool reinicia)
{
    command1[1]->setEnabled(false);
    for (int i : {3, 2, 4, 5, 6})
        command1[i]->setEnabled(true);
    DBGrid1->setEnabled(true);
    Label1[3]->setText(res(422));
    MaskEdBox1[0]->setEnabled(false);
    for (const auto &[i, caja] : text1)
        bloquea(caja, true);
    bloquea(text1_5, true);
    for (const auto &[i, lista] : Combo1)
        bloquea(lista, true);
    MSFlexGrid1->setEnabled(false);
    if (reinicia)
        reiniciaGrilla();
}

// Empties the fields and opens them for a new prospect. The document type keeps its last choice,
// and the main window's course is proposed in the first course list. DBGrid1 is disabled, so the
// user cannot change rows halfway. pulsa() sets modo_ afterwards; after a saved addition it is
// already 'a'.
void fintcur::modoAlta()
{
    command1[1]->setEnabled(true);
    for (int i : {3, 2, 4, 5, 6})
        command1[i]->setEnabled(false);
    DBGrid1->setEnabled(false);
    Label1[3]->setText(res(423));
    MaskEdBox1[0]->setDate(QDate::currentDate());
    MaskEdBox1[0]->setEnabled(true);
    for (const auto &[i, caja] : text1) {
        bloquea(caja, false);
        caja->clear();
    }
    bloquea(text1_5, false);
    text1_5->clear();
    for (const auto &[i, lista] : Combo1)
        bloquea(lista, false);
    for (int i : {1, 3, 4, 5, 6})
        Combo1[i]->setListIndex(-1);
    Combo1[0]->setListIndex(posCursoInicial_);
    Combo1[7]->selectText(res(226));
    reiniciaGrilla();
    MSFlexGrid1->setEnabled(true);
    Combo1[2]->setFocus();
}

// Opens the fields for the prospect on the screen but keeps the number (box 1) and the document
// type (list 2) locked: with the branch they form the key by which claveDePantalla() names the row
// to save.
void fintcur::modoModifica()
{
    command1[1]->setEnabled(true);
    for (int i : {3, 2, 4, 5, 6})
        command1[i]->setEnabled(false);
    DBGrid1->setEnabled(false);
    Label1[3]->setText(res(424));
    MaskEdBox1[0]->setEnabled(true);
    for (const auto &[i, caja] : text1)
        bloquea(caja, i == 1);
    bloquea(text1_5, false);
    for (const auto &[i, lista] : Combo1)
        bloquea(lista, i == 2);
    MSFlexGrid1->setEnabled(true);
}

// ---------------------------------------------------------------- the list

void fintcur::cambioDeFila(int fila)
{
    if (fila < 0)
        return;   // an empty list has no row to show
    // The document type is read from column 0 and the number from column 2, so any query given to
    // this list must keep them in those positions.
    tipoDocActual_ = DBGrid1->value(fila, 0).toInt();
    nroDocActual_ = DBGrid1->value(fila, 2).toLongLong();
    // The refresh after a saved addition also changes the row: the key is remembered, but the
    // blank form and the mode stay.
    if (modo_ == QLatin1Char('a'))
        return;
    modo_ = QLatin1Char('i');
    modoVisualiza(false);
    buscaYMuestra(true);
}

void fintcur::ordena(int columna)
{
    const QString sql = fintcur_datos::consultaOrdenada(columna);
    if (!sql.isEmpty())
        DBGrid1->setSql(sql);
}

void fintcur::ubicaInteresado()
{
    buscaYMuestra(false);
}

// Shows the remembered prospect of this branch. One that is not there (a row
// of another branch, or one just deleted): on the list's own row change the
// screen is cleared, since reading the list again would make the same row
// current and start over; otherwise the list is read again, and its first
// row is shown.
void fintcur::buscaYMuestra(bool desdeCambioDeFila)
{
    const Clave clave{codigoFilial(), tipoDocActual_, nroDocActual_};
    std::optional<Interesado> interesado;
    if (fintcur_datos::hayInteresados(*Module1::baseDatos))
        interesado = fintcur_datos::lee(*Module1::baseDatos, clave);
    if (interesado) {
        muestraInteresado(*interesado);
        return;
    }
    if (desdeCambioDeFila) {
        limpiaPantalla();
        return;
    }
    // When the refresh makes a row current, cambioDeFila() calls this method again with true, and
    // that call does not refresh, so the nesting ends there. An emptied list has no row to bring
    // that about, hence the clearing here.
    DBGrid1->refresh();
    if (DBGrid1->recordCount() == 0)
        limpiaPantalla();
}

// Fills the screen from a record and remembers it. The list uses it, and so does validaNumero()
// when a typed key is already stored; it locks and unlocks nothing, so the caller settles the
// mode.
void fintcur::muestraInteresado(const Interesado &i)
{
    // A record without a date shows today's, and pantalla() hands that date on if the prospect is
    // then saved.
    MaskEdBox1[0]->setDate(i.fecfor ? *i.fecfor : QDate::currentDate());
    const QString tipo = fintcur_datos::textoTipoDocumento(i.clave.tipdni);
    if (!tipo.isEmpty())
        Combo1[2]->selectText(tipo);
    text1[1]->setText(QString::number(i.clave.nrodni));
    text1[0]->setText(i.nomint);
    text1[2]->setText(i.domint);
    if (i.estado == QLatin1String("A"))
        Combo1[7]->selectText(res(226));
    else if (i.estado == QLatin1String("I"))
        Combo1[7]->selectText(res(227));
    text1[3]->setText(i.telint);
    text1[4]->setText(i.emaint);
    text1_5->setPlainText(i.memo);
    // Each course by its code, the entries' data; a code the catalogue
    // lacks leaves its list without a choice.
    for (int c = 0; c < 6; ++c) {
        // codcur1 to codcur6 go to lists 0, 1, 3, 4, 5 and 6, so the third course (c = 2) is shown
        // in list 3. Code 0 stands for no course.
        ui::ComboBox *lista = Combo1[kListasCursos[c]];
        if (i.codcur[c] == 0 || !lista->selectData(i.codcur[c]))
            lista->setListIndex(-1);
    }
    MSFlexGrid1->setCol(1);
    MSFlexGrid1->setRow(1);
    for (int n = 1; n <= disponibilidad::kCantidad; ++n) {
        // turnos counts from 0 and slots from 1. Slot 17 is day 2, period 1, shift 2, so
        // turnos[16] goes to row 3 x 1 + 2 = 5, column 2. pantalla() reads the cells back by the
        // same walk.
        const disponibilidad::Turno t = disponibilidad::turnoNumero(n);
        fijaCelda(disponibilidad::filaGrilla(t), t.dia, i.turnos[n - 1] == QLatin1String("1"));
    }
    // Kept as read, not as the controls show it: modificaInteresado() hands it to
    // fintcur_datos::modifica() as the state the user started from.
    mostrado_ = i;
}

// Nothing shown: the texts, the courses and the availability emptied.
void fintcur::limpiaPantalla()
{
    MaskEdBox1[0]->clearDate();
    for (const auto &[i, caja] : text1)
        caja->clear();
    text1_5->clear();
    for (int lista : kListasCursos)
        Combo1[lista]->setListIndex(-1);
    reiniciaGrilla();
    mostrado_.reset();
}

// The code of the course chosen in list `lista` (its entry's data); none on
// the empty entry or with nothing chosen.
std::optional<int> fintcur::cursoElegido(int lista) const
{
    const ui::ComboBox *cursos = Combo1[lista];
    if (cursos->listIndex() <= 0)
        return std::nullopt;
    return cursos->currentData().toInt();
}

fintcur_pantalla::Pantalla fintcur::pantalla() const
{
    fintcur_pantalla::Pantalla p;
    p.tipoDocumento = Combo1[2]->currentText();
    p.numeroDocumento = text1[1]->text();
    p.fecha = MaskEdBox1[0]->isEmpty() ? std::nullopt : std::optional<QDate>(MaskEdBox1[0]->date());
    p.nombre = text1[0]->text();
    p.domicilio = text1[2]->text();
    p.telefono = text1[3]->text();
    p.email = text1[4]->text();
    p.memo = text1_5->toPlainText();
    for (int c = 0; c < 6; ++c)
        p.cursos[c] = cursoElegido(kListasCursos[c]);
    for (int n = 1; n <= disponibilidad::kCantidad; ++n) {
        const disponibilidad::Turno t = disponibilidad::turnoNumero(n);
        p.celdas[n - 1] = MSFlexGrid1->textMatrix(disponibilidad::filaGrilla(t), t.dia);
    }
    return p;
}

// ---------------------------------------------------------------- buttons

void fintcur::pulsa(int boton)
{
    switch (boton) {
    case 0:
        cancelar();
        break;
    case 1:
        aceptar();
        break;
    case 2:
        if (!filialConocida())
            return;
        modoModifica();
        modo_ = QLatin1Char('m');
        break;
    case 3:
        if (!filialConocida())
            return;
        modoAlta();
        modo_ = QLatin1Char('a');
        break;
    case 4:
        if (ui::Form *listado = ui::formByName(QStringLiteral("flistaint"))) {
            listado->show();
            listado->restore();
        }
        break;
    case 5:
        // Modal, but it moves this window's DBGrid1 while open, and the row changes bring each
        // match onto this screen behind it.
        if (ui::Form *busqueda = ui::formByName(QStringLiteral("fbuscaint")))
            busqueda->showModal();
        break;
    case 6:
        eliminaInteresado();
        break;
    default:
        break;
    }
}

// Drops an addition or modification and returns to viewing; from viewing it closes the window and
// brings up the main one. modificaInteresado() also comes here when the row turned out to be gone
// or changed.
void fintcur::cancelar()
{
    if (modo_ == QLatin1Char('a') || modo_ == QLatin1Char('m')) {
        // Set before ubicaInteresado(): should that refresh the list, cambioDeFila() would return
        // early while modo_ was still 'a', and the row would not be shown.
        modo_ = QLatin1Char('i');
        modoVisualiza(true);
        ubicaInteresado();
        return;
    }
    unload();
    aplicacion::muestraPrincipal();
}

void fintcur::aceptar()
{
    if (modo_ == QLatin1Char('m'))
        modificaInteresado();
    else if (modo_ == QLatin1Char('a'))
        daDeAltaInteresado();
}

void fintcur::salir()
{
    aplicacion::saleDelProgramaDesde(*this);
}

// A prospect is stored with the branch code: before the first import there is none.
bool fintcur::filialConocida()
{
    if (codigoFilial() != 0)
        return true;
    ui::msgBox(QStringLiteral("Todavía no se recibieron los datos de la filial: "
                              "no se pueden dar de alta ni modificar interesados."));
    return false;
}

int fintcur::codigoFilial() const
{
    return fintcur_datos::codigoFilial(Module1::datosFilial);
}

// The key as the controls show it. A number that cannot be read becomes 0, so the adding paths
// test it first; modificaInteresado() relies on the number box being locked since the prospect was
// shown.
Clave fintcur::claveDePantalla() const
{
    return Clave{codigoFilial(), fintcur_datos::codigoTipoDocumento(Combo1[2]->currentText()),
                 fintcur_pantalla::numeroDocumento(text1[1]->text()).value_or(0)};
}

// ---------------------------------------------------------------- availability grid

void fintcur::fijaCelda(int fila, int columna, bool disponible)
{
    // Text and colour must change together: the text is what pantalla() and the grid handlers
    // read, the colour is what the user sees. Both are written to the current cell, so this method
    // moves it; a caller that needs the former cell must read it beforehand.
    MSFlexGrid1->setCol(columna);
    MSFlexGrid1->setRow(fila);
    if (disponible) {
        MSFlexGrid1->setText(fintcur_pantalla::textoDisponible());
        MSFlexGrid1->setCellBackColor(kAmarillo);
    } else {
        MSFlexGrid1->setText(fintcur_pantalla::textoNoDisponible());
        MSFlexGrid1->setCellBackColor(kCian);
    }
}

void fintcur::reiniciaGrilla()
{
    for (int fila = 1; fila <= 12; ++fila)
        for (int dia = 1; dia <= 6; ++dia)
            fijaCelda(fila, dia, false);
}

// Turns the clicked slot over. The grid handlers do not look at modo_: modoVisualiza() disables
// the grid, and Qt gives a disabled widget no mouse or keyboard input.
void fintcur::clicGrilla()
{
    const int fila = MSFlexGrid1->row();
    const int columna = MSFlexGrid1->col();
    if (fila < 1 || columna < 1)
        return;
    fijaCelda(fila, columna, MSFlexGrid1->text() == fintcur_pantalla::textoNoDisponible());
}

// Gives the whole column, one day's twelve slots, the opposite of what the current cell shows. The
// new value is worked out before the loop, because the loop rewrites that cell as well.
void fintcur::dobleClicGrilla()
{
    const int columna = MSFlexGrid1->col();
    if (MSFlexGrid1->row() < 1 || columna < 1)
        return;
    const bool disponible = MSFlexGrid1->text() != fintcur_pantalla::textoDisponible();
    for (int fila = 1; fila <= 12; ++fila)
        fijaCelda(fila, columna, disponible);
}

// Keys on the grid, in either letter case: s and n mark the current slot available or not, d
// copies its value to the whole day (the column), h copies it to the same period and shift of the
// six days (the row).
void fintcur::teclaGrilla(QChar tecla)
{
    const int fila = MSFlexGrid1->row();
    const int columna = MSFlexGrid1->col();
    if (fila < 1 || columna < 1)
        return;
    // Read before the loops, since fijaCelda() moves the current cell. With d on row 5 of column
    // 2, this value goes to rows 1 to 12 of column 2.
    const bool si = MSFlexGrid1->text() == fintcur_pantalla::textoDisponible();
    switch (tecla.toLower().unicode()) {
    case 's':
        fijaCelda(fila, columna, true);
        break;
    case 'n':
        fijaCelda(fila, columna, false);
        break;
    case 'd':
        for (int f = 1; f <= 12; ++f)
            fijaCelda(f, columna, si);
        break;
    case 'h':
        for (int dia = 1; dia <= 6; ++dia)
            fijaCelda(fila, dia, si);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- field checks and saving

bool fintcur::validaFecha()
{
    const ui::DateBox *caja = MaskEdBox1[0];
    const std::optional<QDate> fecha =
        caja->isEmpty() ? std::nullopt : std::optional<QDate>(caja->date());
    if (fintcur_pantalla::fechaAceptada(fecha, QDate::currentDate()))
        return true;
    ui::msgBox(res(260));
    return false;
}

// Checks the number typed for a new prospect, and turns the addition into a modification when the
// key is already stored. In the other modes there is no new key to check.
bool fintcur::validaNumero()
{
    if (modo_ != QLatin1Char('a'))
        return true;
    if (!fintcur_pantalla::numeroDocumento(text1[1]->text())) {
        ui::msgBox(res(372));
        return false;
    }
    tipoDocActual_ = fintcur_datos::codigoTipoDocumento(Combo1[2]->currentText());
    // Looked up by the key on the screen, not by the remembered one, whose number is still that of
    // the list's row.
    const std::optional<Interesado> existente = fintcur_datos::lee(*Module1::baseDatos, claveDePantalla());
    if (!existente)
        return true;
    // The key typed is a stored prospect: it is shown, to be modified.
    muestraInteresado(*existente);
    modoModifica();
    modo_ = QLatin1Char('m');
    return true;
}

// Saves a new prospect and leaves the window ready for another. A missing type or number ends it
// without a message. The number is tested here too, besides validaNumero(), because
// claveDePantalla() and the record need one that can be read.
void fintcur::daDeAltaInteresado()
{
    if (Combo1[2]->currentText().trimmed().isEmpty() || text1[1]->text().trimmed().isEmpty())
        return;
    if (!filialConocida())
        return;
    if (!fintcur_pantalla::numeroDocumento(text1[1]->text())) {
        ui::msgBox(res(372));
        text1[1]->setFocus();
        return;
    }
    tipoDocActual_ = fintcur_datos::codigoTipoDocumento(Combo1[2]->currentText());
    Interesado nuevo;
    fintcur_pantalla::escribe(pantalla(), codigoFilial(), true, nuevo);
    const QString nombre = text1[0]->text().trimmed();
    // validaNumero() may have found the key free and another workstation stored it since. The form
    // then stays filled in, as the mode is still 'a' and the refresh does not overwrite it.
    if (fintcur_datos::daDeAlta(*Module1::baseDatos, nuevo) == fintcur_datos::Alta::Existente) {
        ui::msgBox(res(373));
        Combo1[2]->setFocus();
        DBGrid1->refresh();
        return;
    }
    ui::msgBox(res(374) + nombre + QLatin1Char(' ') + res(268));
    modoAlta();
    DBGrid1->refresh();
}

// Saves the changes to a stored prospect under the key on the screen. A missing type or number
// ends it without a message; a row that is gone or was changed meanwhile ends it through
// cancelar(), which drops what was typed.
void fintcur::modificaInteresado()
{
    if (Combo1[2]->currentText().trimmed().isEmpty() || text1[1]->text().trimmed().isEmpty())
        return;
    if (!filialConocida())
        return;
    tipoDocActual_ = fintcur_datos::codigoTipoDocumento(Combo1[2]->currentText());
    const Clave clave = claveDePantalla();
    const fintcur_pantalla::Pantalla p = pantalla();
    const int codfil = codigoFilial();
    // mostrado_ serves for comparison just when it is the same prospect; with another key on the
    // screen no earlier record is handed over.
    const std::optional<Interesado> leido =
        mostrado_ && mostrado_->clave == clave ? mostrado_ : std::nullopt;
    // escribe() works on a record that modifica() supplies, where an addition starts from a blank
    // one. p and codfil are captured by reference, so the function must not be kept beyond this
    // call.
    const fintcur_datos::Modificacion resultado = fintcur_datos::modifica(
        *Module1::baseDatos, clave,
        [&](Interesado &fila) { fintcur_pantalla::escribe(p, codfil, false, fila); }, leido);
    switch (resultado) {
    case fintcur_datos::Modificacion::NoEncontrado:
        ui::msgBox(res(409));
        cancelar();
        return;
    case fintcur_datos::Modificacion::Cambiado:
        // Another workstation saved this prospect after it was shown here:
        // what it stored is shown again instead of being overwritten.
        ui::msgBox(QStringLiteral("Otro usuario modificó el interesado mientras se lo editaba; "
                                  "se muestran los datos guardados."));
        cancelar();
        return;
    case fintcur_datos::Modificacion::Grabado:
        break;
    }
    ui::msgBox(res(374) + text1[0]->text().trimmed() + QLatin1Char(' ') + res(410));
    // modo_ is still 'm' here; cambioDeFila() puts it to 'i' when the refresh makes a row current.
    modoVisualiza(true);
    DBGrid1->refresh();
}

// Deletes the prospect on the screen after a confirmation whose default answer is No. With a
// course still chosen in one of the six lists it is refused, so the courses have to be emptied and
// saved first.
void fintcur::eliminaInteresado()
{
    for (int lista : kListasCursos) {
        if (cursoElegido(lista)) {
            ui::msgBox(res(668), ui::Buttons::Ok, ui::Icon::Information);
            return;
        }
    }
    const std::optional<qint64> numero = fintcur_pantalla::numeroDocumento(text1[1]->text());
    if (!numero)
        return;
    if (ui::msgBox(res(667), ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Atención"),
                   ui::DefaultButton::Second) != ui::Answer::Yes)
        return;
    fintcur_datos::elimina(*Module1::baseDatos,
                           Clave{codigoFilial(), fintcur_datos::codigoTipoDocumento(Combo1[2]->currentText()), *numero});
    // The remembered key is normally that of the row just deleted, so the search finds nothing and
    // the list is read again.
    ubicaInteresado();
    if (DBGrid1->recordCount() > 0)
        DBGrid1->setCurrentRow(DBGrid1->firstVisibleRow());
}

// ---------------------------------------------------------------- locked lists

bool fintcur::eventFilter(QObject *watched, QEvent *event)
{
    // A control without the property gives an invalid value, which reads as false, so lists not
    // yet locked go to the form's own filter.
    if (!watched->property(kBloqueado).toBool())
        return ui::Form::eventFilter(watched, event);
    switch (event->type()) {
    // Returning true swallows the event, so a locked list neither drops down nor changes by click
    // or wheel. Of the key presses just those in teclaDePaso() go through, so focus can still move
    // on; letters and arrows, which would change the choice, stop here.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
        return true;
    case QEvent::KeyPress:
        return !teclaDePaso(static_cast<QKeyEvent *>(event)->key());
    default:
        return ui::Form::eventFilter(watched, event);
    }
}
