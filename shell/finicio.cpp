#include "shell/finicio.h"

#include "platform/db/database.h"
#include "platform/fs/files.h"
#include "platform/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "resources/strings.h"
#include "program/Module1.h"
#include "program/aplicacion.h"
#include "program/busqueda_rapida.h"
#include "program/informe.h"
#include "program/installation.h"
#include "shell/finicio_panel.h"
#include "shell/flogo_arranque.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QApplication>

namespace {

finicio::FinPrograma &finProgramaPrincipal()
{
    static finicio::FinPrograma fin = aplicacion::terminaPrograma;
    return fin;
}


// The grid's columns: caption (string number, blanks appended) and width in points.
struct ColumnaGrilla
{
    int texto;
    int blancos;
    int puntos;
};
const ColumnaGrilla kColumnas[9] = {
    {460, 0, 54}, {281, 0, 29}, {169, 12, 139}, {283, 0, 29}, {179, 0, 70},
    {172, 0, 70}, {170, 11, 120}, {174, 0, 75}, {175, 15, 150},
};

QString rutaBase()
{
    return installation::workingDatabasePath(settings::programFolder());
}

// A key cell of the grid as a number; none for a blank cell.
std::optional<qint32> claveDeCelda(const QVariant &valor)
{
    bool numero = false;
    const qint32 clave = valor.toInt(&numero);
    if (valor.isNull() || !numero)
        return std::nullopt;
    return clave;
}

} // namespace

finicio::FinPrograma finicio::setFinPrograma(FinPrograma fin)
{
    FinPrograma anterior = std::move(finProgramaPrincipal());
    finProgramaPrincipal() = std::move(fin);
    return anterior;
}

QColor finicio::colorListado()
{
    const finicio *w = ui::loadedForm<finicio>();
    return w ? w->colorElegido() : QColor(0, 0, 255);
}

QColor finicio::colorElegido() const
{
    if (Option1[0]->isChecked())
        return QColor(0, 0, 255);
    if (Option1[1]->isChecked())
        return QColor(0, 0, 128);
    return QColor(0, 0, 0);
}

bool finicio::filtroEstadoAbierto() const
{
    return Combo1[1]->listIndex() == 1;
}

std::optional<principal::CursoActual> finicio::tomaCursoActual()
{
    const int fila = DBGrid1->currentRow();
    if (fila < 0)
        return std::nullopt;
    principal::CursoActual curso;
    DBGrid1->setCurrentColumn(0);
    curso.textoNumero = DBGrid1->text(fila, 0);
    curso.nrocur = claveDeCelda(DBGrid1->value(fila, 0));
    DBGrid1->setCurrentColumn(1);
    curso.textoCodigo = DBGrid1->text(fila, 1);
    curso.codcur = claveDeCelda(DBGrid1->value(fila, 1));
    return curso;
}

finicio::finicio()
{
    setObjectName(QStringLiteral("finicio"));
    // A fixed border with minimise and close boxes, no maximise box.
    setFrame(ui::Frame::Minimizable);
    setEnterMovesFocus(true);

    setBackColor(ui::darkBlue());

    // Tab order: the filters row by row, the grid, the print buttons, the
    // colour, the panel row by row, the exit button.
    Combo1.create(0, this);
    Combo1.create(1, this);
    Label2.create(0, this);
    Combo1.create(2, this);
    Label2.create(1, this);
    Combo1.create(3, this);
    Combo1.create(5, this);
    Label2.create(2, this);
    Combo1.create(6, this);
    Label2.create(3, this);
    Combo1.create(7, this);
    for (int caja : {2, 3, 6, 7}) {
        Combo1[caja]->setEditable(true);
        Combo1[caja]->setSorted(true);
        Combo1[caja]->setInsertPolicy(QComboBox::NoInsert);
        Combo1[caja]->installEventFilter(this);
        setCheck(Combo1[caja], [this, caja] { return validaFecha(caja); });
    }
    for (const auto &[caja, combo] : Combo1) {
        const int c = caja;
        connect(combo, &ui::ComboBox::clicked, this,
                ui::guarded([this, c](int indice) { eligeEntrada(c, indice); }));
    }

    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Enter stays in the grid; elsewhere it moves to the next control.
    DBGrid1->setKeepsEnter(true);
    DBGrid1->setAllowUpdate(false);
    DBGrid1->setAllowAddNew(false);
    DBGrid1->setAllowDelete(false);
    connect(DBGrid1, &ui::DataGrid::clicked, this, ui::guarded([this] { DBGrid1->setCurrentColumn(0); }));
    connect(DBGrid1, &ui::DataGrid::rowColChanged, this, ui::guarded([this] {
        if (DBGrid1->currentRow() >= 0 && DBGrid1->visibleRow() != 0 && DBGrid1->currentColumn() != 0)
            DBGrid1->setCurrentColumn(0);
    }));
    connect(DBGrid1, &ui::DataGrid::gotFocus, this, ui::guarded([this] {
        if (cantidadCursos_ != 0) {
            DBGrid1->setCurrentColumn(0);
            Module1::seleccion = DBGrid1->text(DBGrid1->currentRow(), 0);
        }
    }));
    // A double click anywhere on the rows (the grid's own signal needs the
    // current cell, which the first click has moved to column 0).
    DBGrid1->viewport()->installEventFilter(this);
    connect(DBGrid1, &ui::DataGrid::headClick, this, ui::guarded([this](int columna) { ordenaPor(columna); }));
    DBGrid1->setKeyHook([](QKeyEvent *) {
        // The quick search's mode lasts only while the grid's F1 runs it.
        Module1::modoBusqueda = 0;
        return false;
    });
    setF1Handler(DBGrid1, [this] { buscaCurso(); });

    for (int boton : {9, 13})
        command1.create(boton, this);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    for (int i = 0; i < 3; ++i) {
        Option1.create(i, Frame1)->setText(QString::number(i + 1));
        connect(Option1[i], &QRadioButton::clicked, this, ui::guarded([this] { eligeColor(); }));
    }
    Option1[0]->setChecked(true);

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Line2 = new QFrame(this);
    Line2->setObjectName(QStringLiteral("Line2"));
    Line2->setFrameShape(QFrame::VLine);
    Line2->setFrameShadow(QFrame::Sunken);

    // The panel, row by row as it is laid out.
    for (int boton : {2, 12, 10, 5, 1, 4, 8, 6, 3, 7, 11, 0})
        command1.create(boton, this);
    for (const auto &[boton, control] : command1) {
        const int b = boton;
        onClick(control, [this, b] { pulsa(b); });
    }
    butsalir = new QPushButton(this);
    butsalir->setObjectName(QStringLiteral("butsalir"));
    connect(butsalir, &QPushButton::clicked, this, ui::guarded([this] { salir(); }));
    // Leaving never waits for a date box's check.
    setCausesValidation(butsalir, false);
}

// ---------------------------------------------------------------- load

void finicio::onLoad()
{
    listo_ = false;
    ordenCursos_ = finicio_consulta::ordenInicial();
    setCaption(res(101));
    preparaPrincipal();
    configuraGrillaCursos();
    habilitaPorNivel();
    disponeControles();
    // Centred on the screen.
    ui::centreWindow(this);
    eligeColor();
    listo_ = true;
    armaConsultaCursos();
}

void finicio::disponeControles()
{
    const QFontMetrics fm = fontMetrics();
    // Narrow margins: the grid's columns alone are 736 points wide, and the
    // window, frame included, must fit a 1024-pixel screen; the grid itself
    // keeps only a sliver of margin at its sides.
    const int m = 4;
    const int mGrilla = 2;
    const int gap = 8;
    const int alto = qMax(ui::twips(315), Combo1[0]->sizeHint().height());

    // Filters: course and state on the first row, teacher under the course,
    // the date bounds at the right of both rows.
    int anchoFecha = fm.horizontalAdvance(QStringLiteral("00/00/0000")) + 48;
    int anchoDesde = 0;
    for (int i : {0, 2})
        anchoDesde = qMax(anchoDesde, fm.horizontalAdvance(Label2[i]->text()) + 12);
    int anchoHasta = 0;
    for (int i : {1, 3})
        anchoHasta = qMax(anchoHasta, fm.horizontalAdvance(Label2[i]->text()) + 12);
    const int anchoEstado = qMax(150, Combo1[1]->sizeHint().width());
    const int anchoCurso = 330;

    int anchoGrilla = 0;
    for (const ColumnaGrilla &c : kColumnas)
        anchoGrilla += ui::points(c.puntos);
    // Record selectors, vertical scroll bar and frame, as the grid draws them.
    anchoGrilla += ui::twips(255) + DBGrid1->verticalScrollBar()->sizeHint().width() + 2 * DBGrid1->frameWidth();

    const int xFechas = m + anchoCurso + gap + anchoEstado + 2 * gap;
    const int finFiltros = xFechas + anchoDesde + anchoFecha + gap + anchoHasta + anchoFecha;
    const int anchoVentana = qMax(anchoGrilla + 2 * mGrilla, finFiltros + m);

    auto filaFiltros = [&](int y, int desde, int hasta, int etiquetaDesde, int etiquetaHasta) {
        int x = xFechas;
        Label2[etiquetaDesde]->setGeometry(x, y, anchoDesde, alto);
        x += anchoDesde;
        Combo1[desde]->setGeometry(x, y, anchoFecha, alto);
        x += anchoFecha + gap;
        Label2[etiquetaHasta]->setGeometry(x, y, anchoHasta, alto);
        x += anchoHasta;
        Combo1[hasta]->setGeometry(x, y, anchoFecha, alto);
    };
    for (const auto &[i, etiqueta] : Label2) {
        etiqueta->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        etiqueta->setContentsMargins(0, 0, 4, 0);
    }
    const int y1 = m;
    const int y2 = y1 + alto + 6;
    Combo1[0]->setGeometry(m, y1, anchoCurso, alto);
    Combo1[1]->setGeometry(m + anchoCurso + gap, y1, anchoEstado, alto);
    Combo1[5]->setGeometry(m, y2, anchoCurso + gap + anchoEstado, alto);
    filaFiltros(y1, 2, 3, 0, 1);
    filaFiltros(y2, 6, 7, 2, 3);

    const int yGrilla = y2 + alto + gap;
    const int altoGrilla = 360;
    DBGrid1->setGeometry(mGrilla, yGrilla, anchoVentana - 2 * mGrilla, altoGrilla);

    // Under the grid: the print and certificate buttons, the count, the colour.
    const int altoBoton = qMax(ui::twips(375), command1[0]->sizeHint().height());
    const int yBajo = yGrilla + altoGrilla + gap;
    int x = m;
    for (int boton : {9, 13}) {
        const int ancho = qMax(ui::twips(1200), command1[boton]->sizeHint().width() + 12);
        command1[boton]->setGeometry(x, yBajo + 6, ancho, altoBoton);
        x += ancho + gap;
    }
    const int anchoOpcion = Option1[0]->sizeHint().width() + 12;
    const int anchoMarco = qMax(3 * anchoOpcion + 24, fm.horizontalAdvance(Frame1->title()) + 24);
    const int altoMarco = altoBoton + 22;
    Frame1->setGeometry(anchoVentana - m - anchoMarco, yBajo, anchoMarco, altoMarco);
    for (int i = 0; i < 3; ++i)
        Option1[i]->setGeometry(10 + i * anchoOpcion, 18, anchoOpcion, altoBoton - 6);
    Label4->setGeometry(x + gap, yBajo + 6, Frame1->x() - x - 2 * gap, altoBoton);

    // The panel: three rows of four buttons, a vertical rule, the exit button.
    const int yLinea = yBajo + altoMarco + gap;
    Line1->setGeometry(m, yLinea, anchoVentana - 2 * m, 2);
    const int yPanel = yLinea + gap + 2;
    const int altoPanel = qMax(ui::twips(495), altoBoton);
    int anchoPanel = 0;
    for (const auto &[boton, control] : command1)
        if (boton != 9 && boton != 13)
            anchoPanel = qMax(anchoPanel, control->sizeHint().width() + 16);
    const int anchoSalir = qMax(200, butsalir->sizeHint().width() + 24);
    const int libre = anchoVentana - 2 * m - anchoSalir - 3 * gap;
    anchoPanel = qMax(anchoPanel, (libre - 3 * gap) / 4);
    static const int filas[3][4] = {{2, 12, 10, 5}, {1, 4, 8, 6}, {3, 7, 11, 0}};
    for (int f = 0; f < 3; ++f)
        for (int c = 0; c < 4; ++c)
            command1[filas[f][c]]->setGeometry(m + c * (anchoPanel + gap), yPanel + f * (altoPanel + gap),
                                               anchoPanel, altoPanel);
    const int xRegla = m + 4 * (anchoPanel + gap) + gap;
    const int altoBotones = 3 * altoPanel + 2 * gap;
    Line2->setGeometry(xRegla, yPanel, 2, altoBotones);
    butsalir->setGeometry(anchoVentana - m - anchoSalir, yPanel, anchoSalir, altoBotones);

    setFixedSize(anchoVentana, yPanel + altoBotones + m);
}

// Activation: first the requests of a backup (reopen) and of an import
// (reopen, reload the branch and the lists), then the current course.
void finicio::onActivate()
{
    if (!backup::reabrePendiente(*this))
        return;   // the user ended the program while the file stayed taken
    if (Module1::datosImportados == 1 || Module1::datosImportados == 2) {
        activa();
        preparaPrincipal();
        setCaption(res(101));
        armaConsultaCursos();
    }
    if (cantidadCursos_ != 0 && DBGrid1->currentRow() >= 0) {
        DBGrid1->setCurrentColumn(0);
        Module1::seleccion = DBGrid1->text(DBGrid1->currentRow(), 0);
    }
}

// Texts, the branch identity after an import, and the filter lists.
void finicio::preparaPrincipal()
{
    static const int textos[finicio_panel::kBotones] = {265, 161, 167, 116, 261, 263, 264,
                                                262, 566, 443, 105, 246, 567, 0};
    for (int boton = 0; boton < finicio_panel::kBotones; ++boton)
        if (textos[boton])
            command1[boton]->setText(res(textos[boton]));
    command1[13]->setText(QStringLiteral("Impresión de Certificados"));
    command1[9]->setToolTip(res(458));
    butsalir->setText(res(103));
    butsalir->setToolTip(res(104));
    Label2[0]->setText(res(112));
    Label2[1]->setText(res(113));
    Label2[2]->setText(res(114));
    Label2[3]->setText(res(113));
    Frame1->setTitle(res(272));

    if (Module1::datosImportados == 1 || Module1::datosImportados == 2) {
        Module1::datosFilial = flogo_arranque::leeDatosFilial(*Module1::baseDatos);
        Module1::datosImportados = 0;
    }
    // Before the first import the boxes stay empty.
    if (Module1::datosFilial.trimmed().isEmpty())
        return;
    llenaFiltros();
}

void finicio::llenaFiltros()
{
    for (const auto &[caja, combo] : Combo1)
        combo->clear();

    Combo1[0]->addEntry(res(108));
    {
        db::TableRecordset tablaCursos = Module1::baseDatos->table(QStringLiteral("maecur"));
        tablaCursos.setIndex(QStringLiteral("descri"));
        for (; !tablaCursos.eof(); tablaCursos.moveNext()) {
            const int codigo = tablaCursos.value(QStringLiteral("codcur")).toInt();
            Combo1[0]->addEntry(QStringLiteral("%1-%2")
                                    .arg(codigo, 3, 10, QLatin1Char('0'))
                                    .arg(tablaCursos.value(QStringLiteral("descri")).toString().trimmed()),
                                codigo);
        }
    }
    Combo1[0]->setListIndex(0);

    for (int texto : {109, 255, 256, 257, 258, 259})
        Combo1[1]->addEntry(res(texto));
    Combo1[1]->setListIndex(1);

    Combo1[5]->addEntry(res(111));
    {
        db::TableRecordset tablaProfesores = Module1::baseDatos->table(QStringLiteral("maepro"));
        tablaProfesores.setIndex(QStringLiteral("nombre"));
        for (; !tablaProfesores.eof(); tablaProfesores.moveNext()) {
            const int codigo = tablaProfesores.value(QStringLiteral("codigo")).toInt();
            Combo1[5]->addEntry(QStringLiteral("%1-%2")
                                    .arg(codigo, 3, 10, QLatin1Char('0'))
                                    .arg(tablaProfesores.value(QStringLiteral("nombre")).toString().trimmed()),
                                codigo);
        }
    }
    Combo1[5]->setListIndex(0);

    const QStringList meses = finicio_consulta::mesesDelAnio(QDate::currentDate().year());
    for (int caja : {2, 3, 6, 7}) {
        for (const QString &mes : meses)
            Combo1[caja]->addEntry(mes);
        Combo1[caja]->addEntry(res(254));
        Combo1[caja]->setListIndex(0);
    }
}

void finicio::configuraGrillaCursos()
{
    for (int c = 0; c < 9; ++c) {
        DBGrid1->setColumnCaption(c, res(kColumnas[c].texto) + QString(kColumnas[c].blancos, QLatin1Char(' ')));
        DBGrid1->setColumnWidth(c, kColumnas[c].puntos * 20);
    }
}

void finicio::armaConsultaCursos()
{
    consulta_ = finicio_consulta::consultaCursos(filtros_, ordenCursos_);
    // Every course instance of the branch may be listed: the course numbers
    // are read in the list's order, the rest of a row when it is shown.
    DBGrid1->setKeyedSql(consulta_.sql, QStringLiteral("nrocur"), consulta_.parametros);
    cantidadCursos_ = DBGrid1->recordCount();
    Label4->setText(res(102) + QString::number(cantidadCursos_));
}

// ---------------------------------------------------------------- filters

void finicio::eligeEntrada(int caja, int indice)
{
    if (indice < 0)
        return;
    const QString entrada = Combo1[caja]->itemText(indice);
    switch (caja) {
    case 0:
        filtros_.codigo = indice == 0 ? std::nullopt : finicio_consulta::codigoDeEntrada(entrada);
        Combo1[0]->setToolTip(Combo1[0]->currentText());
        break;
    case 1: {
        const QChar letra = finicio_consulta::estadoDeEntrada(indice);
        filtros_.estado = letra.isNull() ? std::nullopt : std::optional<QChar>(letra);
        break;
    }
    case 5:
        filtros_.profesor = indice == 0 ? std::nullopt : finicio_consulta::codigoDeEntrada(entrada);
        Combo1[5]->setToolTip(Combo1[5]->currentText());
        break;
    default: {
        // The lists hold only " TODAS" and month entries, which always read.
        const finicio_consulta::LecturaFecha lectura = finicio_consulta::leeFecha(entrada, res(254));
        fijaFecha(caja, lectura.valida ? lectura.fecha : std::nullopt);
        break;
    }
    }
    if (listo_)
        armaConsultaCursos();
}

void finicio::fijaFecha(int caja, std::optional<QDate> fecha)
{
    switch (caja) {
    case 2: filtros_.iniDesde = fecha; break;
    case 3: filtros_.iniHasta = fecha; break;
    case 6: filtros_.finDesde = fecha; break;
    case 7: filtros_.finHasta = fecha; break;
    default: break;
    }
}

// Qt calls the filter: an error of what it runs stops here.
bool finicio::eventFilter(QObject *watched, QEvent *event)
{
    bool tomado = true;
    ui::guarded([&] { tomado = filtraEvento(watched, event); })();
    return tomado;
}

bool finicio::filtraEvento(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && DBGrid1->currentRow() >= 0
            && mouse->position().y() > DBGrid1->headerRect(0).bottom()) {
            DBGrid1->setCurrentColumn(0);
            tomaDeColumna(0, Module1::seleccion);
            muestra(QStringLiteral("fcursos"));
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        const int caja = Combo1.indexOf(watched);
        if (esCajaFecha(caja))
            textoAlEntrar_ = Combo1[caja]->currentText().trimmed();
    }
    return ui::Form::eventFilter(watched, event);
}

bool finicio::validaFecha(int caja)
{
    const QString texto = Combo1[caja]->currentText();
    textoAlEntrar_ = texto.trimmed() == textoAlEntrar_ ? QStringLiteral("0") : QStringLiteral("1");
    const finicio_consulta::LecturaFecha lectura = finicio_consulta::leeFecha(texto, res(254));
    if (!lectura.valida) {
        ui::msgBox(res(260));
        return false;
    }
    fijaFecha(caja, lectura.fecha);
    if (textoAlEntrar_ == QLatin1String("1") && listo_)
        armaConsultaCursos();
    return true;
}

void finicio::ordenaPor(int columna)
{
    ordenCursos_ = finicio_consulta::ordenPorColumna(columna);
    if (cantidadCursos_ > 0)
        armaConsultaCursos();
}

// F1 in the grid: the quick search over the listed courses; the chosen one
// becomes the current row.
void finicio::buscaCurso()
{
    const finicio_consulta::Consulta busqueda = finicio_consulta::consultaBusqueda(filtros_);
    const int posicion = DBGrid1->currentRow();
    const auto eleccion = busqueda_rapida::elige(
        {busqueda_rapida::Modo::Cursos, QStringLiteral("Presentaciones"), busqueda.sql, busqueda.parametros});
    Module1::modoBusqueda = 0;

    if (!eleccion)
        return;
    const int fila =
        eleccion->codigo ? DBGrid1->findRow(QStringLiteral("nrocur"), qlonglong(*eleccion->codigo)) : -1;
    if (fila < 0) {
        if (posicion >= 0)
            DBGrid1->setCurrentRow(posicion);
        return;
    }
    DBGrid1->setCurrentRow(fila);
    if (fila > 5)
        DBGrid1->scrollRows(5);
}

void finicio::eligeColor()
{
    DBGrid1->setBackColor(QColor(255, 255, 255));
    DBGrid1->setForeColor(colorElegido());
}

// ---------------------------------------------------------------- panel

void finicio::habilitaPorNivel()
{
    for (int boton = 0; boton < finicio_panel::kBotones; ++boton)
        command1[boton]->setEnabled(finicio_panel::habilitado(Module1::nivelUsuario, boton));
    butsalir->setEnabled(true);
}

bool finicio::tomaDeColumna(int columna, QString &destino) const
{
    if (DBGrid1->currentRow() < 0)
        return false;
    const QString texto = DBGrid1->text(DBGrid1->currentRow(), columna);
    if (texto.trimmed().isEmpty())
        return false;
    destino = texto;
    return true;
}

void finicio::muestra(const QString &ventana)
{
    if (ui::Form *w = ui::formByName(ventana)) {
        w->show();
        w->restore();
    }
}

void finicio::pulsa(int indice)
{
    switch (indice) {
    case 0:
        if (Module1::ventanasAbiertas != 0) {
            ui::msgBox(res(315));
            return;
        }
        iniciaBackup(*this);
        return;
    case 4:
        // On the whole table, not on the filtered grid.
        if (Module1::baseDatos->snapshot(QStringLiteral("select nrocur from bascur limit 1")).eof()) {
            ui::msgBox(res(540));
            return;
        }
        break;
    case 5:
        if (Module1::ventanasAbiertas != 0) {
            ui::msgBox(res(468));
            return;
        }
        break;
    case 6:
        if (Module1::ventanasAbiertas != 0) {
            ui::msgBox(res(484));
            return;
        }
        break;
    case 9:
        // The course list: the printing dialog reads this window's rows.
        if (!Module1::hayImpresora())
            return;
        informe::pide(informe::Tipo::Cursos, *this);
        return;
    default:
        break;
    }
    const finicio_panel::Boton &boton = finicio_panel::boton(indice);
    if (boton.columnaSeleccion)
        tomaDeColumna(*boton.columnaSeleccion, Module1::seleccion);
    if (boton.columnaCurso)
        tomaDeColumna(*boton.columnaCurso, Module1::cursoSeleccionado);
    muestra(QString::fromLatin1(boton.ventana));
}

// Closes the database and ends the program; every other window closes with it.
void finicio::salir()
{
    terminaPrograma();
}

void finicio::terminaPrograma()
{
    // Each window that holds typing is asked first, in the order they were
    // opened; a "No" keeps the program running, every window as it was.
    if (!ui::queryCloseAll())
        return;
    if (finicio *principal = ui::loadedForm<finicio>())
        principal->DBGrid1->clear();
    if (Module1::baseDatos)
        Module1::baseDatos->close();
    Module1::baseDatos.reset();
    ui::unloadAll();
    finProgramaPrincipal()(0);
}

int finicio::cantidadFilas() const
{
    return DBGrid1->recordCount();
}

QVariant finicio::valorCurso(int fila, int columna) const
{
    return DBGrid1->value(fila, columna);
}

QString finicio::textoFiltroCurso() const
{
    return Combo1[0]->currentText();
}

void finicio::cierraDatos()
{
    DBGrid1->clear();
}

void finicio::activa()
{
    // The previous connection goes first, with everything read through it.
    DBGrid1->clear();
    if (Module1::baseDatos)
        Module1::baseDatos->close();
    Module1::baseDatos.reset();
    // A failure here goes to the caller: the backup's reopening waits while
    // another program has the file to itself (backup::reabrePendiente); any
    // other failure is not trapped: the program reports it and ends.
    Module1::baseDatos = db::Database::open(rutaBase(), settings::current().password,
                                            db::Sharing::Shared, db::Access::ReadWrite);
    if (listo_)
        armaConsultaCursos();
}
