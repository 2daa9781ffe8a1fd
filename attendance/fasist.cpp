#include "attendance/fasist.h"

#include "attendance/codigos_pago.h"
#include "attendance/fasist_asistencia.h"
#include "attendance/fasist_curso.h"
#include "platform/dates.h"
#include "platform/db/database.h"
#include "platform/ui/application.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/numbers.h"
#include "program/Module1.h"
#include "program/aplicacion.h"
#include "program/informe.h"
#include "program/principal.h"
#include "resources/strings.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>
#include <optional>

namespace {

const QColor kCeleste(128, 255, 255);    // &H00FFFF80&, the value labels
const QColor kAzul(0, 0, 255);

// The roll grid's columns: caption and width in twips.
struct ColumnaLista
{
    QString titulo;
    int twips;
};

QFont fuenteGrande(const QWidget *w)
{
    QFont f = w->font();
    f.setPointSizeF(9.75);
    return f;
}

// A description of the payments grid as long as the field holds (thirty
// characters), as the staff write them: the width its column shows whole.
const QString kDescripcionLarga = QStringLiteral("PENDIENTE SALDO CUOTA DE MARZO");

int anchoTexto(const QWidget *w)
{
    return w->sizeHint().width();
}

// The width of a label of amounts: its 870 twips, or more where an amount of
// eight whole digits, as the program's locale writes it, needs more.
int anchoMonto(QLabel *etiqueta)
{
    const QString texto = etiqueta->text();
    etiqueta->setText(ui::formatNumber(-99999999.99, QStringLiteral("0.00")));
    const int ancho = etiqueta->sizeHint().width();
    etiqueta->setText(texto);
    return qMax(ui::twips(870), ancho);
}

} // namespace

fasist::fasist()
{
    setObjectName(QStringLiteral("fasist"));
    setCounted(true);
    setEnterMovesFocus(true);
    // A fixed border without a maximise box.
    setFrame(ui::Frame::Minimizable);

    setBackColor(ui::darkBlue());

    for (int i = 0; i <= 17; ++i)
        Label4.create(i, this);
    for (int i = 0; i <= 13; ++i) {
        QLabel *valor = Label1.create(i, this);
        valor->setAutoFillBackground(true);
        QPalette p = valor->palette();
        p.setColor(QPalette::Window, kCeleste);
        p.setColor(QPalette::WindowText, Qt::black);
        valor->setPalette(p);
        valor->setFrameShape(QFrame::Box);
        valor->setLineWidth(1);
        const bool derecha = i <= 7 || i == 12 || i == 13;
        valor->setAlignment((derecha ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        valor->setContentsMargins(2, 0, 2, 0);
    }

    // In the order the focus travels: course, "Solo Cur. Activos", date, the
    // roll, the view, the mode, the print buttons, the closing buttons.
    Combo1.create(0, this);
    Check1 = new QCheckBox(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setText(QStringLiteral("Solo Cur. Activos"));
    Check1->setChecked(true);
    Combo1.create(1, this);
    Combo1[1]->setEditable(true);
    Combo1[1]->setInsertPolicy(QComboBox::NoInsert);
    Combo1[1]->installEventFilter(this);

    DBGrid2 = new ui::DataGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid3 = new ui::DataGrid(this);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    VScroll1->setRange(0, 0);
    VScroll1->setPageStep(10);
    DBGrid4 = new ui::DataGrid(this);
    DBGrid4->setObjectName(QStringLiteral("DBGrid4"));
    DBGrid5 = new ui::DataGrid(this);
    DBGrid5->setObjectName(QStringLiteral("DBGrid5"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));

    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Option2.create(0, Frame2);
    Option2.create(1, Frame2);
    Option2[1]->setChecked(true);
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Option1.create(0, Frame1);
    Option1.create(1, Frame1);
    Option1[0]->setChecked(true);
    for (QGroupBox *marco : {Frame1, Frame2}) {
        QPalette p = marco->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        marco->setPalette(p);
    }

    Command2.create(0, this);
    Command2.create(1, this);
    command1 = new QPushButton(this);
    command1->setObjectName(QStringLiteral("command1"));
    butsalir = new QPushButton(this);
    butsalir->setObjectName(QStringLiteral("butsalir"));
    for (QPushButton *boton : {command1, butsalir})
        boton->setFont(fuenteGrande(this));
    for (int i = 0; i < 3; ++i) {
        QFrame *regla = Line1.create(i, this);
        regla->setFrameShape(QFrame::HLine);
        regla->setFrameShadow(QFrame::Plain);
        QPalette p = regla->palette();
        p.setColor(QPalette::WindowText, QColor(0, 0xC0, 0xC0));
        regla->setPalette(p);
    }

    // The roll: presence is written into basasi by the row's key (course,
    // student, date), only through the keys and the cell button of the
    // presence column; no cell takes typing.
    DBGrid2->setKeepsEnter(true);
    DBGrid2->setAllowAddNew(false);
    DBGrid2->setAllowDelete(false);
    DBGrid2->setAllowUpdate(true);
    connect(DBGrid2, &ui::DataGrid::gotFocus, this, ui::guarded([this] {
        grillaAsistenciaConFoco = true;
        if (DBGrid2->currentColumn() < 3)
            DBGrid2->setCurrentColumn(3);
    }));
    connect(DBGrid2, &ui::DataGrid::lostFocus, this, ui::guarded([this] { grillaAsistenciaConFoco = false; }));
    connect(DBGrid2, &ui::DataGrid::rowColChanged, this, ui::guarded([this] { cambioEnLista(); }));
    connect(DBGrid2, &ui::DataGrid::buttonClicked, this, ui::guarded([this](int columna) { botonEnLista(columna); }));
    connect(DBGrid2, &ui::DataGrid::afterUpdate, this, ui::guarded([this] { cuentaAsistencia(); }));
    DBGrid2->setKeyHook([this](QKeyEvent *event) {
        teclaEnLista(event);
        return false;
    });

    // The totals grids line up with the roll's rows, without selectors.
    DBGrid1->setRecordSelectors(false);
    DBGrid3->setRecordSelectors(false);
    for (ui::DataGrid *grilla : {DBGrid1, DBGrid3, DBGrid5}) {
        grilla->setAllowUpdate(false);
        grilla->setAllowAddNew(false);
        grilla->setAllowDelete(false);
    }
    DBGrid4->setKeepsEnter(true);
    preparaPagos();
    connect(DBGrid4, &ui::DataGrid::gotFocus, this, ui::guarded([this] { grillaPagosConFoco = true; }));
    connect(DBGrid4, &ui::DataGrid::lostFocus, this, ui::guarded([this] { grillaPagosConFoco = false; }));

    // The payment controls are hidden at open, the payments grid disabled.
    for (QWidget *w : std::initializer_list<QWidget *>{DBGrid4, DBGrid5, List1, Label1[12], Label1[13],
                                                       Label4[15], Label4[16], Label4[17]})
        w->setVisible(false);
    DBGrid4->setEnabled(false);

    connect(Check1, &QCheckBox::toggled, this, ui::guarded([this] { cambiaSoloActivos(); }));
    connect(Combo1[0], &ui::ComboBox::clicked, this, ui::guarded([this] { eligeCurso(); }));
    connect(Combo1[1], &ui::ComboBox::clicked, this, ui::guarded([this] { eligeFecha(); }));
    setCheck(Combo1[1], [this] { return validaFecha(); });
    for (int i : {0, 1}) {
        connect(Option1[i], &QRadioButton::toggled, this,
                ui::guarded([this, i](bool elegida) { if (elegida) eligeModo(i); }));
        connect(Option2[i], &QRadioButton::toggled, this,
                ui::guarded([this, i](bool elegida) { if (elegida) eligeVista(i); }));
        onClick(Command2[i], [this, i] { imprime(i); });
    }
    onClick(command1, [this] { cancelar(); });
    onClick(butsalir, [this] { salir(); });
    setCausesValidation(command1, false);
    setCausesValidation(butsalir, false);
}

// ---------------------------------------------------------------- load

void fasist::onLoad()
{
    cargado_ = false;
    fechaOperacion = QDate::currentDate();
    grillaAsistenciaConFoco = false;
    Module1::tipoImpresion = 0;
    setCaption(res(327));
    Combo1[1]->setEditText(dates::dayFirst(QDate::currentDate()));
    cargaTextosAsistencia();
    disponeControles();
    ui::centreWindow(this, ui::currentForm());
    // The open course instances, none chosen: the first activation chooses
    // the pending one.
    llenaCursos();
    cargado_ = true;
}

void fasist::onUnload()
{
    cargado_ = false;
    for (ui::DataGrid *grilla : {DBGrid2, DBGrid1, DBGrid3, DBGrid4, DBGrid5})
        grilla->clear();
}

void fasist::cargaTextosAsistencia()
{
    const struct { int label; int texto; } etiquetas[] = {
        {0, 122}, {2, 169}, {13, 332}, {1, 283}, {6, 335}, {3, 170}, {4, 179}, {5, 398}, {14, 361},
        {7, 333}, {8, 336}, {9, 337}, {10, 338}, {11, 340}, {12, 339}, {15, 585}, {16, 612}};
    for (const auto &e : etiquetas)
        Label4[e.label]->setText(res(e.texto));
    Label4[17]->setText(QStringLiteral("Bonif."));
    Frame1->setTitle(res(363));
    Option1[0]->setText(res(364));
    Option1[1]->setText(res(365));
    Frame2->setTitle(res(597));
    Option2[0]->setText(res(596));
    Option2[1]->setText(res(595));
    Command2[0]->setText(res(415));
    Command2[1]->setText(res(416));
    command1->setText(res(163));
    butsalir->setText(res(103));
    butsalir->setToolTip(res(104));

    const QString blancos12(12, QLatin1Char(' '));
    const ColumnaLista lista[4] = {{res(281) + QStringLiteral("  "), 720},
                                   {blancos12 + res(274), 1530},
                                   {blancos12 + res(275), 1530},
                                   {res(329), 705}};
    for (int c = 0; c < 4; ++c) {
        DBGrid2->setColumnCaption(c, lista[c].titulo);
        DBGrid2->setColumnWidth(c, lista[c].twips);
        DBGrid2->setColumnLocked(c, true);
    }
    // The rest of the row's key, by which presence is written.
    DBGrid2->setColumnVisible(4, false);
    DBGrid2->setColumnVisible(5, false);
    DBGrid2->setColumnFormat(3, QStringLiteral("Yes/No"));
    DBGrid2->setColumnButton(3, true);
    // Centred, so the cell's button leaves the value in sight.
    DBGrid2->setColumnAlignment(3, Qt::AlignCenter);
    DBGrid1->setColumnCaption(0, res(343));
    DBGrid3->setColumnCaption(0, res(360));
    DBGrid4->setColumnCaption(0, QStringLiteral("   ") + res(332));
    DBGrid4->setColumnCaption(1, QStringLiteral(" ") + res(598));
    DBGrid4->setColumnCaption(2, QString(8, QLatin1Char(' ')) + res(282));
    DBGrid4->setColumnCaption(3, res(474) + QStringLiteral("  "));
    DBGrid5->setColumnCaption(0, res(598));
    DBGrid5->setColumnCaption(1, res(613) + QStringLiteral("  "));

    // White grids; the roll and the totals in the main window's list colour,
    // the payments in blue.
    for (ui::DataGrid *grilla : {DBGrid2, DBGrid1, DBGrid3, DBGrid4, DBGrid5})
        grilla->setBackColor(QColor(255, 255, 255));
    for (ui::DataGrid *grilla : {DBGrid2, DBGrid1, DBGrid3})
        grilla->setForeColor(principal::colorListado());
    DBGrid4->setForeColor(kAzul);
    DBGrid5->setForeColor(kAzul);

    List1->clear();
    List1->addItems(codigos_pago::textosAyuda());
}

// The window's controls, each with its place in one table: first the measures
// the places are made of (rows, columns and the widths the texts need), then
// the table, read by one loop.
void fasist::disponeControles()
{
    const int m = 4;
    const int gap = 6;
    const int alto = qMax(ui::twips(315), Combo1[0]->sizeHint().height());
    const int altoTitulo = Label4[0]->sizeHint().height();
    const int altoOpcion = Option2[0]->sizeHint().height();
    // The widest text of `controles` and `extra` pixels, never under `twips`.
    const auto ajusta = [](std::initializer_list<QWidget *> controles, int extra, int twips = 0) {
        int ancho = ui::twips(twips);
        for (QWidget *w : controles)
            ancho = qMax(ancho, anchoTexto(w) + extra);
        return ancho;
    };

    // Header, left: the course with its captions above, then "Solo Cur.
    // Activos" and the date.
    const int anchoFecha = qMax(ui::twips(1275),
                                fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 30);
    const int anchoEtiquetaFecha = ajusta({Label4[13]}, 4);
    const int anchoCheck = ajusta({Check1}, 4);
    const int anchoCurso = qMax(ui::twips(3435), anchoCheck + gap + anchoEtiquetaFecha + 2 + anchoFecha);
    const int yCurso = m + altoTitulo + 2;
    const int yFecha = yCurso + alto + 4;
    const int xFecha = m + anchoCurso - anchoFecha;
    // Header, middle and right: a caption before each value, three rows.
    const int fila[3] = {m, m + alto + 4, m + 2 * (alto + 4)};
    const int xTitulosMedio = m + anchoCurso + 2 * gap;
    const int anchoTitulosMedio = ajusta({Label4[1], Label4[6], Label4[3]}, 4);
    const int xValoresMedio = xTitulosMedio + anchoTitulosMedio + 2;
    const int xTitulosDerecha = xValoresMedio + ui::twips(2490) + 2 * gap;
    const int anchoTitulosDerecha = ajusta({Label4[4], Label4[5], Label4[14]}, 4);
    const int xValoresDerecha = xTitulosDerecha + anchoTitulosDerecha + 2;
    const int anchoDia = qMax(ui::twips(990), fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 10);
    // The course amount as a course of many quotas writes it.
    const int anchoImporte = qMax(ui::twips(1245),
                                  fontMetrics().horizontalAdvance(QStringLiteral(" 999999 (48 x 99999)")) + 10);
    const int finCabecera = xValoresDerecha + qMax(anchoDia, anchoImporte);

    // Body: the roll, the totals beside it, the scroll bar, the view choice
    // with the code help under it; the payment controls (hidden) over the
    // totals area.
    const int yRegla1 = fila[2] + alto + 4;
    const int yCuerpo = yRegla1 + 3;
    const int altoCuerpo = ui::twips(4395);
    const int finCuerpo = yCuerpo + altoCuerpo;
    const int anchoScroll = ui::twips(315);
    const int xTotalesMes = ui::twips(5000) + anchoScroll;
    const int xTotalesCurso = xTotalesMes + ui::twips(1065);
    const int xScroll = xTotalesCurso + ui::twips(1200);
    // The detail view needs room for the payments grid and the student's
    // total with its caption, wider than the totals grids.
    const int xPagos = xTotalesMes + 2;
    const int anchoTotalAlumno = anchoMonto(Label1[12]);
    // The payments grid reads a description of its thirty characters, as the
    // staff write them, whole beside the date, the code and the amount, with
    // room for its scroll bar.
    const int anchoDescripcion = DBGrid4->fontMetrics().horizontalAdvance(kDescripcionLarga) + 6;
    if (ui::twips(DBGrid4->columnWidth(2)) < anchoDescripcion)
        DBGrid4->setColumnWidth(2, anchoDescripcion * 15);
    int anchoGrillaPagos = DBGrid4->selectorWidth() + DBGrid4->verticalScrollBar()->sizeHint().width()
                           + 2 * DBGrid4->frameWidth();
    for (int c = 0; c < 4; ++c)
        anchoGrillaPagos += ui::twips(DBGrid4->columnWidth(c));
    const int anchoPagosMinimo =
        std::max({ui::twips(4800), anchoTexto(Label4[16]) + 4 + anchoTotalAlumno, anchoGrillaPagos});
    const int xMarco2 = qMax(xScroll + anchoScroll + gap, xPagos + anchoPagosMinimo + gap);
    // The code help's lines are read whole.
    const int anchoAyuda = List1->sizeHintForColumn(0) + List1->verticalScrollBar()->sizeHint().width()
                           + 2 * List1->frameWidth() + 4;
    const int anchoMarco2 = std::max({ui::twips(1650), ajusta({Option2[0], Option2[1]}, 4) + 16, anchoAyuda});
    const int altoMarco2 = qMax(ui::twips(870), 2 * altoOpcion + 26);
    const int yAyuda = yCuerpo + altoMarco2 - 1 + gap;   // a gap under the frame's last line
    const int yListaAyuda = yAyuda + altoTitulo + 2;
    const int anchoPagos = xMarco2 - gap - xPagos;
    const int anchoTituloAlumno = anchoPagos - anchoTotalAlumno - 2;
    const int xTotalAlumno = xPagos + anchoPagos - anchoTotalAlumno;
    const int yBonificado = yCuerpo + alto + 2;
    const int yGrillaPagos = yCuerpo + 2 * (alto + 2) + 2;
    const int altoGrillaPagos = (finCuerpo - yGrillaPagos) * 3 / 5;
    const int ySumas = yGrillaPagos + altoGrillaPagos + 2;

    // Counters: six pairs in a row, the captions Label4(7) to (12) as wide as
    // their texts, then the roll's counts and the collections' amounts, as
    // wide as the student's total (the value labels share font and frame).
    const int yRegla2 = finCuerpo + 3;
    const int yContadores = yRegla2 + 6;
    QRect tituloContador[6];
    QRect valorContador[6];
    int x = m;
    for (int k = 0; k < 6; ++k) {
        tituloContador[k] = QRect(x, yContadores, anchoTexto(Label4[7 + k]) + 2, alto);
        x += tituloContador[k].width() + 3;
        valorContador[k] = QRect(x, yContadores, k < 3 ? ui::twips(450) : anchoTotalAlumno, alto);
        x += valorContador[k].width() + 2 * gap;
    }
    const int finContadores = x - 2 * gap + m;

    // Bottom: the mode, the print buttons, the closing buttons at the right.
    const int yRegla3 = yContadores + alto + 4;
    const int yBajo = yRegla3 + 4;
    const int altoMarco1 = qMax(ui::twips(675), 2 * altoOpcion + 26);
    const int anchoMarco1 = qMax(ui::twips(3660), ajusta({Option1[0], Option1[1]}, 4) + 16);
    const int xImprimir = m + anchoMarco1 + 2 * gap;
    const int anchoImprimir = ajusta({Command2[0], Command2[1]}, 8, 2295);
    const int altoImprimir = (altoMarco1 - 2) / 2;
    const int anchoCancelar = ajusta({command1}, 8, 1455);
    const int anchoSalir = ajusta({butsalir}, 8, 1455);
    const int finBajo = xImprimir + anchoImprimir + 2 * gap + anchoCancelar + gap + anchoSalir + m;
    const int anchoVentana = std::max({ui::twips(9480), finCabecera + m, xMarco2 + anchoMarco2 + m,
                                       finContadores, finBajo});
    const int altoBoton = qMin(ui::twips(615), altoMarco1);
    const int yBoton = yBajo + (altoMarco1 - altoBoton) / 2;
    const int xSalir = anchoVentana - m - anchoSalir;

    const Qt::Alignment derecha = Qt::AlignRight | Qt::AlignVCenter;
    struct Region
    {
        QWidget *control;
        QRect lugar;
        Qt::Alignment alineacion = {};   // a caption's, when not the default
    };
    const Region regiones[] = {
        // Header, left.
        {Label4[0], {m + ui::twips(180), m, ajusta({Label4[0]}, 4, 600), altoTitulo}},
        {Label4[2], {m + ui::twips(1200), m, anchoCurso - ui::twips(1200), altoTitulo}},
        {Combo1[0], {m, yCurso, anchoCurso, alto}},
        {Check1, {m, yFecha, anchoCheck, alto}},
        {Label4[13], {xFecha - anchoEtiquetaFecha - 2, yFecha, anchoEtiquetaFecha, alto}, derecha},
        {Combo1[1], {xFecha, yFecha, anchoFecha, alto}},
        // Header, middle: state, teacher, schedule.
        {Label4[1], {xTitulosMedio, fila[0], anchoTitulosMedio, alto}, derecha},
        {Label1[8], {xValoresMedio, fila[0], ui::twips(1230), alto}},
        {Label4[6], {xTitulosMedio, fila[1], anchoTitulosMedio, alto}, derecha},
        {Label1[9], {xValoresMedio, fila[1], ui::twips(2490), alto}},
        {Label4[3], {xTitulosMedio, fila[2], anchoTitulosMedio, alto}, derecha},
        {Label1[10], {xValoresMedio, fila[2], ui::twips(2490), alto}},
        // Header, right: start, end, course amount.
        {Label4[4], {xTitulosDerecha, fila[0], anchoTitulosDerecha, alto}, derecha},
        {Label1[6], {xValoresDerecha, fila[0], anchoDia, alto}},
        {Label4[5], {xTitulosDerecha, fila[1], anchoTitulosDerecha, alto}, derecha},
        {Label1[7], {xValoresDerecha, fila[1], anchoDia, alto}},
        {Label4[14], {xTitulosDerecha, fila[2], anchoTitulosDerecha, alto}, derecha},
        {Label1[11], {xValoresDerecha, fila[2], anchoImporte, alto}},
        // Body: the roll, the totals, the scroll bar, the view and the code help.
        {DBGrid2, {0, yCuerpo, ui::twips(5000), altoCuerpo}},
        {DBGrid1, {xTotalesMes, yCuerpo, ui::twips(1065), altoCuerpo}},
        {DBGrid3, {xTotalesCurso, yCuerpo, ui::twips(1200), altoCuerpo}},
        {VScroll1, {xScroll, yCuerpo, anchoScroll, altoCuerpo}},
        {Frame2, {xMarco2, yCuerpo, anchoMarco2, altoMarco2}},
        {Option2[1], {8, 18, ajusta({Option2[1]}, 4), altoOpcion}},
        {Option2[0], {8, 20 + altoOpcion, ajusta({Option2[0]}, 4), altoOpcion}},
        {Label4[15], {xMarco2, yAyuda, anchoMarco2, altoTitulo}},
        {List1, {xMarco2, yListaAyuda, anchoMarco2, finCuerpo - yListaAyuda}},
        // The detail view: the student's totals, his payments, his sums per code.
        {Label4[16], {xPagos, yCuerpo, anchoTituloAlumno, alto}, derecha},
        {Label1[12], {xTotalAlumno, yCuerpo, anchoTotalAlumno, alto}},
        {Label4[17], {xPagos, yBonificado, anchoTituloAlumno, alto}, derecha},
        {Label1[13], {xTotalAlumno, yBonificado, anchoTotalAlumno, alto}},
        {DBGrid4, {xPagos, yGrillaPagos, anchoPagos, altoGrillaPagos}},
        {DBGrid5, {xPagos, ySumas, anchoPagos, finCuerpo - ySumas}},
        // Counters: roll size, absent, present, day, month, course.
        {Label4[7], tituloContador[0], derecha}, {Label1[0], valorContador[0]},
        {Label4[8], tituloContador[1], derecha}, {Label1[1], valorContador[1]},
        {Label4[9], tituloContador[2], derecha}, {Label1[2], valorContador[2]},
        {Label4[10], tituloContador[3], derecha}, {Label1[3], valorContador[3]},
        {Label4[11], tituloContador[4], derecha}, {Label1[5], valorContador[4]},
        {Label4[12], tituloContador[5], derecha}, {Label1[4], valorContador[5]},
        // Bottom.
        {Frame1, {m, yBajo, anchoMarco1, altoMarco1}},
        {Option1[0], {8, 18, ajusta({Option1[0]}, 4), altoOpcion}},
        {Option1[1], {8, 20 + altoOpcion, ajusta({Option1[1]}, 4), altoOpcion}},
        {Command2[0], {xImprimir, yBajo, anchoImprimir, altoImprimir}},
        {Command2[1], {xImprimir, yBajo + altoImprimir + 2, anchoImprimir, altoImprimir}},
        {command1, {xSalir - gap - anchoCancelar, yBoton, anchoCancelar, altoBoton}},
        {butsalir, {xSalir, yBoton, anchoSalir, altoBoton}},
        // The rules between header, body, counters and bottom.
        {Line1[0], {0, yRegla1, anchoVentana, 1}},
        {Line1[1], {0, yRegla2, anchoVentana, 1}},
        {Line1[2], {0, yRegla3, anchoVentana, 1}},
    };
    for (const Region &r : regiones) {
        r.control->setGeometry(r.lugar);
        if (r.alineacion)
            static_cast<QLabel *>(r.control)->setAlignment(r.alineacion);
    }
    setFixedSize(anchoVentana, yBajo + altoMarco1 + m);
}

void fasist::llenaCursos()
{
    Combo1[0]->clear();
    for (const fasist_curso::ItemCurso &item : fasist_curso::listaCursos(*Module1::baseDatos, Check1->isChecked()))
        Combo1[0]->addEntry(item.texto, item.nrocur);
}

// ---------------------------------------------------------------- activation

void fasist::onActivate()
{
    const principal::Ventana *ventana = principal::ventana();
    const bool todos = ventana && !ventana->filtroEstadoAbierto() && Check1->isChecked();
    // The main window's current course, when it is listed and not the one shown.
    int posicion = -1;
    if (!Module1::seleccion.trimmed().isEmpty() && Combo1[0]->count() > 0) {
        if (const std::optional<qint32> pendiente = fasist_curso::leeSeleccion(Module1::seleccion))
            posicion = Combo1[0]->findData(*pendiente);
    }
    const bool otroCurso = posicion >= 0 && posicion != Combo1[0]->listIndex();
    // Asked once, for whatever the activation would change.
    if ((todos || otroCurso) && !sueltaPagoPendiente())
        return;
    // The main window's state filter on anything but "A-Abierto" lists every
    // course instance here too; nothing sets Check1 again but the user.
    if (todos) {
        Check1->setChecked(false);
        posicion = -1;
        if (const std::optional<qint32> pendiente = fasist_curso::leeSeleccion(Module1::seleccion))
            posicion = Combo1[0]->findData(*pendiente);
    }
    if (posicion >= 0 && posicion != Combo1[0]->listIndex())
        Combo1[0]->setListIndex(posicion);
}

// ---------------------------------------------------------------- course and date

void fasist::cambiaSoloActivos()
{
    if (!cargado_)
        return;
    if (!sueltaPagoPendiente()) {
        const QSignalBlocker bloqueo(Check1);
        Check1->setChecked(!Check1->isChecked());
        return;
    }
    llenaCursos();
    if (Combo1[0]->count() > 0)
        Combo1[0]->setListIndex(0);
}

void fasist::tomaCursoActual()
{
    const int i = Combo1[0]->listIndex();
    cursoActual = i >= 0 ? Combo1[0]->itemData(i).toInt() : 0;
}

void fasist::eligeCurso()
{
    if (!sueltaPagoPendiente()) {
        // The course shown stays chosen.
        const int posicion = Combo1[0]->findData(cursoActual);
        Combo1[0]->setListIndexQuietly(cursoActual != 0 ? posicion : -1);
        return;
    }
    tomaCursoActual();
    cargaFechasClase();
    if (fechaPendiente) {
        cambiaFecha();
        fechaPendiente = false;
    }
}

void fasist::eligeFecha()
{
    if (!sueltaPagoPendiente()) {
        vuelveAFechaAplicada();
        return;
    }
    tomaCursoActual();
    cambiaFecha();
}

// The date box shows the date applied again, chosen in its list when it is
// one of the course's dates.
void fasist::vuelveAFechaAplicada()
{
    const QString texto = dates::dayFirst(fechaConsulta);
    Combo1[1]->setListIndexQuietly(Combo1[1]->findText(texto));
    Combo1[1]->setEditText(texto);
}

QDate fasist::fechaDeCaja() const
{
    return dates::parseDayFirstDate(Combo1[1]->currentText());
}

// The date box taking the focus: the date it shows is the date on entry.
bool fasist::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Combo1[1] && event->type() == QEvent::FocusIn) {
        ui::guarded([this] {
            const QDate fecha = fechaDeCaja();
            if (fecha.isValid())
                fechaAlEntrar = fecha;
        })();
    }
    return ui::Form::eventFilter(watched, event);
}

bool fasist::validaFecha()
{
    if (Combo1[1]->currentText().trimmed().isEmpty())
        Combo1[1]->setEditText(dates::dayFirst(QDate::currentDate()));
    const QDate fecha = fechaDeCaja();
    if (!fecha.isValid()) {
        ui::msgBox(res(260));
        return false;
    }
    Combo1[1]->setEditText(dates::dayFirst(fecha));
    if (fecha != fechaAlEntrar) {
        // The payments grid, where the check sent the cursor back, keeps it.
        if (!sueltaPagoPendiente()) {
            vuelveAFechaAplicada();
            return false;
        }
        cambiaFecha();
    }
    return true;
}

void fasist::cargaFechasClase()
{
    const QList<QDate> fechas = fasist_asistencia::fechasDeClase(*Module1::baseDatos, cursoActual);
    Combo1[1]->clear();
    for (const QDate &fecha : fechas)
        Combo1[1]->addEntry(dates::dayFirst(fecha));
    if (fechas.isEmpty()) {
        Combo1[1]->setEditText(dates::dayFirst(QDate::currentDate()));
        fechaPendiente = true;
        return;
    }
    Combo1[1]->setListIndex(fasist_asistencia::posicionInicial(fechas, QDate::currentDate()));
}

void fasist::cambiaFecha()
{
    const QDate fecha = fechaDeCaja();
    if (!fecha.isValid())
        return;
    fechaConsulta = fecha;
    // Without a course nothing is written: a calendar row of course 0 would
    // belong to no course.
    std::optional<db::Error> rechazo;
    if (modoCarga() && cursoActual != 0) {
        db::Database &base = *Module1::baseDatos;
        try {
            if (!fasist_asistencia::esFechaDeClase(base, cursoActual, fecha)) {
                // Asked before anything is written: no transaction waits on the user.
                if (ui::msgBox(res(362), ui::Buttons::YesNo) == ui::Answer::Yes) {
                    db::Transaction transaccion(base);
                    fasist_asistencia::agregaClase(base, cursoActual, fecha);
                    fasist_asistencia::generaAsistencia(base, cursoActual, fecha);
                    transaccion.commit();
                }
            } else {
                fasist_asistencia::generaAsistencia(base, cursoActual, fecha);
            }
        } catch (const db::Error &e) {
            if (!db::isRefusedWrite(e))
                throw;
            rechazo = e;   // told below, once the date's roll as stored is shown
        }
    }
    muestraCursoYAlumnos();
    cuentaAsistencia();
    totalesRecaudacion();
    // The roll shown is the date's, as far as it was made; the refusal is
    // told, and choosing the date again completes it.
    if (rechazo)
        throw *rechazo;
}

void fasist::muestraCursoYAlumnos()
{
    if (!DBGrid4->isHidden())
        totalesPendientes = true;

    const fasist_curso::Cabecera cabecera = fasist_curso::leeCabecera(*Module1::baseDatos, cursoActual);
    Label1[8]->setText(cabecera.estado);
    Label1[9]->setText(cabecera.profesor);
    Label1[9]->setToolTip(cabecera.profesor);
    Label1[10]->setText(cabecera.horario);
    Label1[10]->setToolTip(cabecera.horario);
    Label1[11]->setText(cabecera.importe);
    Label1[11]->setToolTip(cabecera.importe);
    Label1[6]->setText(cabecera.inicio);
    Label1[7]->setText(cabecera.fin);
    Combo1[0]->setToolTip(Combo1[0]->currentText());

    const fasist_asistencia::Consulta lista = fasist_asistencia::consultaLista(cursoActual, fechaConsulta);
    DBGrid2->setSql(lista.sql, lista.parametros);
    DBGrid2->setWriteTarget(QStringLiteral("basasi"),
                            {QStringLiteral("nrocur"), QStringLiteral("codalu"), QStringLiteral("feccla")});

    if (DBGrid2->recordCount() == 0)
        DBGrid4->setEnabled(false);
    else if (modoCarga())
        DBGrid4->setEnabled(true);

    // The totals follow every roll shown, whatever the view, so a later
    // attendance list never pairs this roll with another's amounts.
    llenaTabla1();
    muestraTotales();
    if (!Option2[1]->isChecked()) {
        if (DBGrid2->currentRow() < 0)
            limpiaPagos();
        else
            muestraPagos();
    }

    // The scroll bar scrolls the roll by the rows that do not fit.
    const int filas = DBGrid2->recordCount();
    const int visibles = DBGrid2->visibleRowCount();
    VScroll1->setMaximum(filas > visibles ? filas - visibles : 0);
    posicionScroll = VScroll1->value();
}

void fasist::eligeModo(int indice)
{
    if (!cargado_)
        return;
    if (!sueltaPagoPendiente()) {
        const QSignalBlocker bloqueo0(Option1[0]);
        const QSignalBlocker bloqueo1(Option1[1]);
        Option1[indice == 1 ? 0 : 1]->setChecked(true);
        vuelveAlPago();
        return;
    }
    if (indice == 1) {
        try {
            // Load mode writes the roll, its marks and payments: on a file
            // this workstation cannot write, or in a folder it cannot write,
            // it is refused before anything is asked or read, and the window
            // stays as it was, with its roll.
            Module1::baseDatos->checkWritable();
        } catch (const db::Error &) {
            const QSignalBlocker bloqueo0(Option1[0]);
            const QSignalBlocker bloqueo1(Option1[1]);
            Option1[0]->setChecked(true);
            throw;
        }
        cambiaFecha();
        DBGrid4->setEnabled(DBGrid2->recordCount() > 0);
    } else {
        DBGrid4->setEnabled(false);
    }
}

// ---------------------------------------------------------------- the roll

int fasist::cantidadAlumnos() const
{
    return DBGrid2->recordCount();
}

QVariant fasist::valorLista(int fila, int campo) const
{
    return DBGrid2->value(fila, campo);
}

void fasist::cambioEnLista()
{
    // The presence column is the only one worked in.
    if (DBGrid2->currentColumn() < 3) {
        DBGrid2->setCurrentColumn(3);
        if (DBGrid2->currentRow() >= 0)
            return;   // the move comes back here
    }
    if (Option2[1]->isChecked()) {
        alineaGrillas();
        return;
    }
    if (DBGrid2->currentRow() < 0 || volviendoEnLista_)
        return;
    const qint64 alumno = DBGrid2->value(DBGrid2->currentRow(), 0).toLongLong();
    if (alumno == alumnoPagos && (DBGrid4->isLineDirty() || DBGrid4->isEditing()))
        return;   // the same student's payments, a line being typed there
    if (alumno != alumnoPagos && !sueltaPagoPendiente()) {
        // The roll goes back to the student whose line it is.
        const int fila = DBGrid2->findRow(DBGrid2->fieldName(0), alumnoPagos);
        volviendoEnLista_ = true;
        if (fila >= 0)
            DBGrid2->setCurrentRow(fila);
        volviendoEnLista_ = false;
        vuelveAlPago();
        return;
    }
    muestraPagos();
}

void fasist::teclaEnLista(QKeyEvent *event)
{
    if (!modoCarga() || DBGrid2->currentColumn() != 3 || DBGrid2->currentRow() < 0)
        return;
    const QString tecla = event->text();
    if (tecla.compare(QLatin1String("s"), Qt::CaseInsensitive) == 0)
        marcaPresencia(1);
    else if (tecla.compare(QLatin1String("n"), Qt::CaseInsensitive) == 0)
        marcaPresencia(0);
}

void fasist::botonEnLista(int columna)
{
    if (!modoCarga() || columna != 3 || DBGrid2->currentRow() < 0)
        return;
    marcaPresencia(DBGrid2->cellValue(3).toInt() != 0 ? 0 : 1);
}

void fasist::marcaPresencia(int asiste)
{
    // Written at once; the grid's after-update counts again. A write the grid
    // could not make (another user changed the row) it has reported; the row
    // then shows what is stored, and the counts are taken again.
    if (!DBGrid2->setCellValue(3, asiste) || !DBGrid2->commitLine()) {
        DBGrid2->cancelLine();
        cuentaAsistencia();
    }
}

void fasist::cuentaAsistencia()
{
    const int alumnos = DBGrid2->recordCount();
    Label1[0]->setText(QString::number(alumnos));
    const fasist_asistencia::Cuentas cuentas =
        fasist_asistencia::cuenta(*Module1::baseDatos, cursoActual, fechaConsulta);
    Label1[2]->setText(alumnos != 0 ? QString::number(cuentas.presentes) : QString());
    Label1[1]->setText(alumnos != 0 ? QString::number(cuentas.ausentes) : QString());
}

// ---------------------------------------------------------------- buttons

void fasist::imprime(int indice)
{
    if (!Module1::hayImpresora())
        return;
    informe::pide(indice == 0 ? informe::Tipo::AsistenciaParcial : informe::Tipo::AsistenciaCompleta, *this);
}

void fasist::cancelar()
{
    if (!sueltaPagoPendiente())
        return;
    unload();
    aplicacion::muestraPrincipal();
}

void fasist::salir()
{
    // The end of the program asks every window, this one among them.
    aplicacion::saleDelPrograma();
}

// The title bar's close box and the end of the program: as "&Cancelar", a
// payment line waiting is kept or let go first, with this window in front.
bool fasist::onQueryClose()
{
    if (!cargado_)
        return true;
    // Its question brings the window to the front (ui::Form::queryClose).
    return sueltaPagoPendiente();
}
