#include "attendance/fpag.h"

#include "attendance/codigos_pago.h"
#include "attendance/fpag_asistencia.h"
#include "attendance/fpag_deudas.h"
#include "attendance/fpag_exporta.h"
#include "attendance/fpag_grilla.h"
#include "platform/db/database.h"
#include "platform/fs/cp1252.h"
#include "platform/fs/files.h"
#include "platform/ui/application.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datebox.h"
#include "platform/ui/dialogs.h"
#include "program/Module1.h"
#include "program/aplicacion.h"
#include "program/busqueda_rapida.h"
#include "program/informe.h"
#include "program/principal.h"
#include "resources/strings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>

using fpag_consulta::Modo;

namespace {


// Fixed texts of the window.
const char *const kTituloAsistencia = "Listado de Asistencia y Cobranzas";
const char *const kTodosLosPagos = "Todos los pagos";

// The window's size and its columns, in pixels.
constexpr int kAncho = 640;
constexpr int kAlto = 452;

void blanco(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Window, ui::darkBlue());
    w->setPalette(p);
}

} // namespace

fpag::fpag()
{
    setObjectName(QStringLiteral("fpag"));
    setFrame(ui::Frame::Minimizable);
    setEnterMovesFocus(true);
    setCounted(true);
    setBackColor(ui::darkBlue());

    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    for (int i = 0; i < 3; ++i)
        Option1.create(i, Frame2);
    Option1[0]->setChecked(true);

    Frame4 = new QGroupBox(this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    text1.create(4, Frame4);
    text1.create(1, Frame4)->setEnabled(false);
    text1.create(0, Frame4);
    for (int i : {23, 24})
        Label1.create(i, Frame4);
    Label1[23]->setText(QStringLiteral("Busqueda Doc. Alu :"));
    Label1[23]->setToolTip(QStringLiteral("Busqueda de Alumno por Nro. de Documento:"));
    Label1[24]->setText(QStringLiteral("Obs. 1 :"));
    text1[4]->setAlignment(Qt::AlignHCenter);
    text1[4]->setMaxLength(12);
    text1[1]->setMaxLength(12);
    text1[0]->setMaxLength(60);
    text1[0]->setReadOnly(true);
    {
        QPalette gris = text1[0]->palette();
        gris.setColor(QPalette::Base, QColor(192, 192, 192));
        text1[0]->setPalette(gris);
        QPalette blancoFondo = text1[1]->palette();
        blancoFondo.setColor(QPalette::Base, Qt::white);
        text1[1]->setPalette(blancoFondo);
        text1[4]->setPalette(blancoFondo);
    }

    for (int i : {17, 0, 3, 2, 1, 10, 7, 4, 5, 6, 8, 9, 22, 25})
        Label1.create(i, this);
    for (int i : {0, 1, 2, 3, 4, 5})
        Combo1.create(i, this);
    for (int i : {0, 1, 2})
        MaskEdBox1.create(i, this);
    Command2 = new QPushButton(QStringLiteral("Trae Curso"), this);
    Command2->setObjectName(QStringLiteral("Command2"));

    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAllowUpdate(false);
    DBGrid1->setAllowAddNew(false);
    DBGrid1->setAllowDelete(false);
    DBGrid1->setKeepsEnter(false);
    // The listings' twips were measured in a narrower font: no heading is cut.
    DBGrid1->setColumnsFitCaptions(true);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label2 = new QLabel(Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Frame3 = new QFrame(this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Frame3->setFrameShape(QFrame::NoFrame);
    for (int i = 0; i <= 8; ++i)
        Label3.create(i, Frame3);
    for (int i : {11, 12, 13, 14, 15, 16, 18, 19, 20})
        Label1.create(i, Frame3);
    command1.create(4, Frame3)->setText(QStringLiteral("E&xportar"));
    for (int i : {2, 1, 3, 0})
        command1.create(i, this);
    QPalette verde = command1[3]->palette();
    verde.setColor(QPalette::Button, QColor(192, 255, 192));
    command1[3]->setPalette(verde);
    command1[3]->setAutoFillBackground(true);

    for (QWidget *w : std::initializer_list<QWidget *>{Frame2, Frame4, Frame1, Frame3})
        blanco(w);

    // Handlers.
    for (const auto &[i, lista] : Combo1) {
        const int l = i;
        connect(lista, &ui::ComboBox::clicked, this, ui::guarded([this, l] { eligeEntrada(l); }));
    }
    setF1Handler(Combo1[3], [this] { buscaAlumno(); });
    setF1Handler(text1[4], [this] { buscaDocumento(); });
    setCheck(text1[4], [this] {
        validaDocumento();
        return true;
    });
    for (const auto &[i, caja] : text1) {
        ui::setKeyFilter(caja, ui::numericKeyFilter());
        caja->installEventFilter(this);
    }
    for (const auto &[i, opcion] : Option1)
        connect(opcion, &QRadioButton::clicked, this, ui::guarded([this] { cambiaModo(); }));
    for (const auto &[i, caja] : MaskEdBox1) {
        const int c = i;
        caja->installEventFilter(this);
        setCheck(caja, [this, c] { return validaFecha(c); });
    }
    for (const auto &[i, boton] : command1) {
        const int b = i;
        onClick(boton, [this, b] { pulsa(b); });
    }
    for (int b : {0, 3, 4})
        setCausesValidation(command1[b], false);
    setCancelButton(command1[3]);
    onClick(Command2, [this] { traeCurso(); });
    connect(DBGrid1, &ui::DataGrid::headClick, this, ui::guarded([this](int columna) { ordenaPor(columna); }));
    connect(DBGrid1, &ui::DataGrid::rowColChanged, this, ui::guarded([this] {
        DBGrid1->setToolTip(DBGrid1->text(DBGrid1->currentRow(), DBGrid1->currentColumn()));
    }));

    // Tab order: as the user moves with Enter.
    QList<QWidget *> orden{text1[4], Combo1[0], Combo1[2], Combo1[3], Combo1[1], MaskEdBox1[0],
                           MaskEdBox1[1], Combo1[4], DBGrid1, command1[1], command1[0], Option1[0],
                           Option1[1], Option1[2], command1[2], Combo1[5], command1[3], command1[4],
                           Command2, text1[0], text1[1], MaskEdBox1[2]};
    for (int i = 1; i < orden.size(); ++i)
        setTabOrder(orden[i - 1], orden[i]);
}

Modo fpag::modo() const
{
    if (Option1[1]->isChecked())
        return Modo::Asistencia;
    if (Option1[2]->isChecked())
        return Modo::Deudas;
    return Modo::Cobranzas;
}

bool fpag::detallado() const
{
    return Combo1[1]->currentText() == res(576);
}

// ---------------------------------------------------------------- load

void fpag::onLoad()
{
    setCaption(QString::fromUtf8(kTituloAsistencia));
    const bool nivel1 = Module1::nivelUsuario == 1;
    Label1[10]->setVisible(nivel1);
    Combo1[4]->setVisible(nivel1);
    // The cut-off date shows only in the debts mode, where the to date hides.
    MaskEdBox1[2]->setVisible(false);

    preparaListado();
    MaskEdBox1[0]->setDate(QDate(QDate::currentDate().year(), 1, 1));
    ordenListado = fpag_consulta::ordenNombre();
    disponeControles();
    ui::centreWindow(this, ui::currentForm());
    armaConsultaListado();
    text1[4]->setFocus();
}

void fpag::onUnload()
{
    alumnoBuscado = 0;
    DBGrid1->clear();
}

void fpag::preparaListado()
{
    Option1[0]->setText(res(635));
    Option1[1]->setText(QStringLiteral("&Asistencia"));
    Option1[2]->setText(QStringLiteral("&Deudas"));
    Label1[0]->setText(res(460));
    Label1[1]->setText(QStringLiteral("Concepto"));
    Label1[2]->setText(QStringLiteral("Tipo de listado"));
    Label1[3]->setText(QStringLiteral("Alumno"));
    Label1[4]->setText(res(113));
    Label1[5]->setText(res(464));
    Label1[7]->setText(QStringLiteral("Desde"));
    Label1[17]->setText(res(459));
    Frame1->setTitle(res(585));
    command1[0]->setText(res(163));
    command1[1]->setText(res(443));
    command1[3]->setText(QStringLiteral("&Actualizar Listado"));
    command1[2]->setText(res(670));
    command1[2]->setEnabled(false);

    Label2->setText(codigos_pago::textosConceptos().join(QStringLiteral(" | ")));

    const int textos[6] = {663, 664, 660, 661, 665, 662};
    for (int i = 0; i < 6; ++i)
        Label3[i]->setText(res(textos[i]) + QStringLiteral(" :"));
    Label3[8]->setText(QStringLiteral("B. Cuotas :"));
    Label3[7]->setText(QStringLiteral("B. Carp. / Mat. :"));
    Label3[6]->setText(QStringLiteral("B. O. Pagos :"));
    for (QLabel *negrita : {Label3[5], Label1[16]}) {
        QFont f = negrita->font();
        f.setBold(true);
        negrita->setFont(f);
    }
    for (const auto &[i, l] : Label3)
        l->setVisible(false);
    Frame3->setVisible(false);
    command1[4]->setVisible(false);
    command1[3]->setVisible(false);
    command1[3]->setEnabled(false);

    cargaCodigos();

    Combo1[1]->addEntry(res(576));
    Combo1[1]->addEntry(res(577));
    pone(1, 1);

    Combo1[2]->addEntry(QString::fromUtf8(kTodosLosPagos));
    for (const QString &concepto : codigos_pago::textosConceptos())
        Combo1[2]->addEntry(concepto);
    pone(2, 0);

    DBGrid1->setBackColor(Qt::white);
    DBGrid1->setForeColor(principal::colorListado());

    Label1[10]->setText(res(236));
    cargaUsuarios();
}

// The course-code list: "(todos)" and the catalogue by description; the main
// window's course code, when it is a number in the list, is chosen.
void fpag::cargaCodigos()
{
    Combo1[5]->addEntry(res(108));
    bool esNumero = false;
    const QString elegido = Module1::cursoSeleccionado.trimmed();
    const double codigo = elegido.toDouble(&esNumero);
    int posicion = 0;
    const fpag_consulta::Consulta c = fpag_consulta::consultaCodigosCurso();
    db::Snapshot filas = Module1::baseDatos->snapshot(c.sql, c.parametros);
    for (; !filas.eof(); filas.moveNext()) {
        const long codcur = filas.value(0).toLongLong();
        const int i = Combo1[5]->addEntry(fpag_consulta::entradaCodigo(codcur, filas.value(1).toString()), qlonglong(codcur));
        if (esNumero && !elegido.isEmpty() && double(codcur) == codigo && posicion == 0)
            posicion = i;
    }
    pone(5, posicion);
}

void fpag::cargaUsuarios()
{
    Combo1[4]->addEntry(res(547));
    const fpag_consulta::Consulta c = fpag_consulta::consultaUsuarios();
    db::Snapshot filas = Module1::baseDatos->snapshot(c.sql, c.parametros);
    for (; !filas.eof(); filas.moveNext())
        Combo1[4]->addEntry(filas.value(0).toString());
    const QString actual = Module1::usuarioActual;
    QString sinBlancos = actual;
    while (sinBlancos.endsWith(QLatin1Char(' ')))
        sinBlancos.chop(1);
    for (int i = 1; i < Combo1[4]->count(); ++i) {
        if (Combo1[4]->itemText(i) == sinBlancos) {
            pone(4, i);
            break;
        }
    }
}

// The student list: "Todos" and the students of the chosen course code and
// number (every student when none is chosen), each with his code as its key,
// "Todos" chosen; empty when there are none. The students themselves are put
// in when the user first opens the list or types into it, or when the window
// looks an entry up, so a list of every student of the branch costs nothing
// until it is used.
void fpag::cargaAlumnos()
{
    Combo1[3]->setDeferredFill({});
    Combo1[3]->clear();
    const fpag_consulta::Consulta c = fpag_consulta::consultaAlumnos(clave(0), clave(5));
    const bool hay = Module1::baseDatos
                         ->scalar(QStringLiteral("select exists (") + c.sql + QStringLiteral(")"), c.parametros)
                         .toBool();
    if (!hay)
        return;
    Combo1[3]->addEntry(res(547));
    Combo1[3]->setDeferredFill([this, c] {
        ui::ComboBox *lista = Combo1[3];
        // codalu, apellido, nombres: one forward pass.
        Module1::baseDatos->forEachRow(c.sql, c.parametros, [lista](const db::Row &fila) {
            const qint64 codalu =
                fila.type(0) == db::Row::Type::Integer ? fila.toInt64(0) : fila.value(0).toLongLong();
            lista->addEntry(fpag_consulta::entradaAlumno(codalu, fila.toString(1), fila.toString(2)), codalu);
        });
    });
    pone(3, 0);
}

// ---------------------------------------------------------------- layout

void fpag::disponeControles()
{
    const int m = 4;
    const int alto = 21;
    const int paso = 22;

    // Top: the modes and the document search.
    Frame2->setGeometry(m, 2, 300, 44);
    for (int i = 0; i < 3; ++i)
        Option1[i]->setGeometry(10 + i * 96, 18, 92, 18);
    // The document search: captions above the boxes.
    Frame4->setGeometry(310, 2, kAncho - 310 - m, 44);
    Label1[23]->setGeometry(8, 4, 140, 14);
    Label1[24]->setGeometry(152, 4, 80, 14);
    text1[4]->setGeometry(8, 19, 80, 20);
    text1[1]->setGeometry(92, 19, 56, 20);
    text1[0]->setGeometry(152, 19, Frame4->width() - 160, 20);

    // The filters: two columns of labelled lists.
    const int xLista = 92;
    const int anchoLista = 200;
    const int xEtiquetaDerecha = 376;
    const int xListaDerecha = 456;
    const int anchoListaDerecha = kAncho - m - xListaDerecha;
    auto etiqueta = [&](int i, int x, int y, int ancho) {
        Label1[i]->setGeometry(x, y, ancho, alto);
        Label1[i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    };
    int y = 52;
    etiqueta(17, m, y, xLista - m - 2);
    Combo1[5]->setGeometry(xLista, y, anchoLista, alto);
    Command2->setGeometry(xLista + anchoLista + 6, y, qMax(84, Command2->sizeHint().width()), alto);
    y += paso;
    etiqueta(0, m, y, xLista - m - 2);
    Combo1[0]->setGeometry(xLista, y, anchoLista, alto);
    etiqueta(1, xEtiquetaDerecha, y, xListaDerecha - xEtiquetaDerecha - 2);
    Combo1[2]->setGeometry(xListaDerecha, y, anchoListaDerecha, alto);
    y += paso;
    etiqueta(3, m, y, xLista - m - 2);
    Combo1[3]->setGeometry(xLista, y, anchoLista, alto);
    etiqueta(2, xEtiquetaDerecha, y, xListaDerecha - xEtiquetaDerecha - 2);
    Combo1[1]->setGeometry(xListaDerecha, y, anchoListaDerecha, alto);
    y += paso;
    etiqueta(7, m, y, xLista - m - 2);
    MaskEdBox1[0]->setGeometry(xLista, y, 80, alto);
    etiqueta(4, xLista + 90, y, 36);
    MaskEdBox1[1]->setGeometry(xLista + 128, y, 80, alto);
    MaskEdBox1[2]->setGeometry(xLista + 128, y, 80, alto);
    etiqueta(10, xEtiquetaDerecha, y, xListaDerecha - xEtiquetaDerecha - 2);
    Combo1[4]->setGeometry(xListaDerecha, y, anchoListaDerecha, alto);
    y += paso + 4;

    // The grid.
    const int yAbajo = kAlto - 4 - 3 * 46;
    DBGrid1->setGeometry(m, y, kAncho - 2 * m, yAbajo - y - 6);

    // Below: the totals at the left, the code help or the debts in the
    // middle, the buttons at the right.
    const int anchoTotales = 210;
    int yl = yAbajo;
    for (int i : {5, 6, 8, 9, 22, 25}) {
        Label1[i]->setGeometry(m, yl, anchoTotales, 18);
        yl += 20;
    }
    const int xBotones = kAncho - m - 104;
    const int xMedio = m + anchoTotales + 4;
    const int anchoMedio = xBotones - 6 - xMedio;
    Frame1->setGeometry(xMedio, yAbajo - 4, anchoMedio, kAlto - yAbajo);
    Label2->setGeometry(6, 16, anchoMedio - 12, Frame1->height() - 20);
    Frame3->setGeometry(xMedio, yAbajo - 4, anchoMedio, kAlto - yAbajo);
    const int anchoCol = (anchoMedio - 8) / 2;
    const int anchoTitulo = anchoCol - 64;
    // Each caption with its value: paid and quota/folder bonuses at the
    // left, debts and the other bonuses at the right.
    const int filas[2][5] = {{0, 1, 2, 8, 7}, {3, 4, 5, 6, -1}};
    const int valores[2][5] = {{11, 12, 13, 20, 19}, {14, 15, 16, 18, -1}};
    for (int c = 0; c < 2; ++c) {
        for (int f = 0; f < 5; ++f) {
            if (filas[c][f] < 0)
                continue;
            const int x = 4 + c * (anchoCol + 4);
            Label3[filas[c][f]]->setGeometry(x, 4 + f * 20, anchoTitulo, 18);
            Label1[valores[c][f]]->setGeometry(x + anchoTitulo, 4 + f * 20, 62, 18);
            Label1[valores[c][f]]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    command1[4]->setGeometry(anchoMedio - 4 - 100, Frame3->height() - 4 - 40, 100, 40);

    command1[2]->setGeometry(xBotones, yAbajo, 104, 42);
    command1[1]->setGeometry(xBotones, yAbajo + 46, 104, 42);
    command1[3]->setGeometry(xBotones, yAbajo + 46, 104, 42);
    command1[0]->setGeometry(xBotones, yAbajo + 92, 104, 42);

    setFixedSize(kAncho, kAlto);
}

// ---------------------------------------------------------------- filters

// The key of the entry chosen in list `lista` (its item data); 0 for its
// first entry ("(todos)", "Todos") or none chosen.
long fpag::clave(int lista) const
{
    const ui::ComboBox *c = Combo1[lista];
    return c->listIndex() > 0 ? long(c->currentData().toLongLong()) : 0;
}

// The user chose an entry of list `lista`: what the choice sets, then the
// name order and the listing built once.
void fpag::eligeEntrada(int lista)
{
    toma(lista);
    ordenListado = fpag_consulta::ordenNombre();
    armaConsultaListado();
}

// Entry `indice` of list `lista` chosen by the window itself: what the
// choice sets, without building the listing. Nothing when the list has no
// such entry.
void fpag::pone(int lista, int indice)
{
    Combo1[lista]->setListIndexQuietly(indice);
    if (indice >= 0 && Combo1[lista]->listIndex() == indice)
        toma(lista);
}

// What the entry chosen in list `lista` sets in the window besides the
// listing: the course code refills the course numbers, the course number
// the students (each list set without running its handler, and taken in
// turn); the concept shows or hides the user filter; the student enables
// "&Por Duplicado" for one student. The list's tooltip shows its entry.
void fpag::toma(int lista)
{
    switch (lista) {
    case 5:
        llenaNumeros();
        toma(0);
        break;
    case 0:
        cargaAlumnos();
        break;
    case 2: {
        const bool ultimo = Combo1[2]->listIndex() == Combo1[2]->count() - 1;
        const bool muestra = Module1::nivelUsuario == 1 && !ultimo;
        Label1[10]->setVisible(muestra);
        Combo1[4]->setVisible(muestra);
        break;
    }
    case 3:
        if (Combo1[3]->listIndex() >= 0)
            command1[2]->setEnabled(Combo1[3]->listIndex() != 0);
        break;
    default:
        break;
    }
    Combo1[lista]->setToolTip(Combo1[lista]->currentText());
}

// The course numbers of the chosen course code, each with its number as its
// key; Module1::seleccion is chosen when it is listed, "(todos)" otherwise.
void fpag::llenaNumeros()
{
    const fpag_consulta::Consulta c = fpag_consulta::consultaNumerosCurso(clave(5));
    bool esNumero = false;
    const QString pendiente = Module1::seleccion.trimmed();
    const double seleccion = pendiente.toDouble(&esNumero);
    Combo1[0]->setDeferredFill({});
    Combo1[0]->clear();
    Combo1[0]->addEntry(res(452));
    // The instances go in when the user first opens the list or types into
    // it, or when the window looks one up; at once when one of them is to be
    // chosen now.
    auto llena = [this, c](const std::function<void(long, int)> &puesta) {
        ui::ComboBox *lista = Combo1[0];
        Module1::baseDatos->forEachRow(c.sql, c.parametros, [&](const db::Row &fila) {
            const long nrocur = fila.value(0).toLongLong();
            const int i = lista->addEntry(fpag_consulta::entradaNumero(nrocur, fila.value(1).toString()), qlonglong(nrocur));
            if (puesta)
                puesta(nrocur, i);
        });
    };
    int posicion = 0;
    if (esNumero && !pendiente.isEmpty()) {
        llena([&](long nrocur, int i) {
            if (double(nrocur) == seleccion && posicion == 0)
                posicion = i;
        });
    } else {
        Combo1[0]->setDeferredFill([llena] { llena({}); });
    }
    Combo1[0]->setListIndexQuietly(posicion);
}

void fpag::buscaAlumno()
{
    if (Combo1[3]->count() == 0)
        return;
    const fpag_consulta::Consulta c = fpag_consulta::busquedaAlumnos(clave(0));
    const auto eleccion = busqueda_rapida::elige(
        {busqueda_rapida::Modo::Alumnos, QStringLiteral("Alumnos"), c.sql, c.parametros});
    if (!eleccion)
        return;
    const qint64 buscado = eleccion->codigo.value_or(0);
    // A student not in the list leaves no entry chosen: the listing loses
    // its student condition.
    if (!Combo1[3]->selectDataQuietly(qlonglong(buscado)))
        Combo1[3]->setListIndexQuietly(-1);
    eligeEntrada(3);
    focusNext();
}

// ---------------------------------------------------------------- modes

void fpag::cambiaModo()
{
    const Modo m = modo();
    const bool nivel1 = Module1::nivelUsuario == 1;
    const bool cobranzas = m == Modo::Cobranzas;
    const bool deudas = m == Modo::Deudas;

    MaskEdBox1[1]->setVisible(!deudas);
    MaskEdBox1[2]->setVisible(deudas);
    if (deudas)
        MaskEdBox1[2]->setDate(QDate::currentDate());
    Label1[2]->setVisible(!deudas);
    Combo1[1]->setVisible(!deudas);
    // The debts show their count only when they have rows.
    if (!deudas)
        Label1[5]->setVisible(true);
    Label1[1]->setVisible(cobranzas);
    Combo1[2]->setVisible(cobranzas);
    Frame1->setVisible(cobranzas);
    Label1[10]->setVisible(!deudas && nivel1);
    Combo1[4]->setVisible(!deudas && nivel1);
    Label1[6]->setVisible(!deudas);
    const bool totales = m == Modo::Asistencia || (cobranzas && nivel1);
    Label1[8]->setVisible(totales);
    Label1[9]->setVisible(totales);
    command1[1]->setVisible(!deudas);
    command1[2]->setVisible(cobranzas);
    Frame3->setVisible(deudas);
    command1[4]->setVisible(deudas);
    for (const auto &[i, l] : Label3)
        l->setVisible(deudas);
    for (int i : {11, 12, 13, 14, 15, 16, 18, 19, 20})
        Label1[i]->setVisible(deudas);
    command1[3]->setVisible(deudas);
    command1[3]->setEnabled(deudas);

    ordenListado = fpag_consulta::ordenNombre();
    borraDeudas();
    // With a student found by document the debts mode computes his debts at
    // once, which builds the listing.
    const QString codigo = text1[1]->text().trimmed();
    if (deudas && !codigo.isEmpty() && codigo != QLatin1String("0")) {
        recalculaDeudas();
        alumnoBuscado = 0;
    } else {
        armaConsultaListado();
    }
}

// ---------------------------------------------------------------- dates

bool fpag::eventFilter(QObject *watched, QEvent *event)
{
    bool tomado = false;
    ui::guarded([&] { tomado = filtraEvento(watched, event); })();
    return tomado || ui::Form::eventFilter(watched, event);
}

bool fpag::filtraEvento(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && MaskEdBox1.indexOf(watched) >= 0)
        fechaAnterior_ = static_cast<ui::DateBox *>(watched)->maskedText();
    // A click on the document or the remark box shows its whole text.
    if (event->type() == QEvent::MouseButtonPress && (watched == text1[4] || watched == text1[0]))
        static_cast<QLineEdit *>(watched)->setToolTip(static_cast<QLineEdit *>(watched)->text());
    return false;
}

bool fpag::validaFecha(int caja)
{
    bool valida = true;
    if (MaskEdBox1[caja]->state() == ui::DateBox::State::NotADate) {
        ui::msgBox(res(260));
        valida = false;
    }
    const QString texto = MaskEdBox1[caja]->maskedText();
    if (texto != fechaAnterior_) {
        fechaAnterior_ = texto;
        armaConsultaListado();
    }
    return valida;
}

// ---------------------------------------------------------------- listing

// The one refresh of the listing: the filters read from the controls, the
// query built, the grid filled, its columns laid out and the totals shown.
void fpag::armaConsultaListado()
{
    leeFiltros();
    muestra(filtros);
}

// The filters as the controls hold them, into `filtros`; the course lists'
// and the student list's keys are their entries' item data.
void fpag::leeFiltros()
{
    fpag_consulta::Filtros f;
    f.modo = modo();
    f.detallado = detallado();
    f.nroCurso = clave(0);
    f.codCurso = clave(5);
    if (Combo1[4]->listIndex() > 0)
        f.usuario = Combo1[4]->currentText();
    f.concepto = fpag_consulta::conceptoDePosicion(Combo1[2]->listIndex(), &f.codigoConcepto);
    f.alumno = clave(3);
    if (MaskEdBox1[0]->state() == ui::DateBox::State::Date)
        f.desde = MaskEdBox1[0]->date();
    if (MaskEdBox1[1]->state() == ui::DateBox::State::Date)
        f.hasta = MaskEdBox1[1]->date();
    f.nivelUsuario = Module1::nivelUsuario;
    f.usuarioActual = Module1::usuarioActual;
    filtros = f;
    nroCursoElegido = f.nroCurso;
    codCursoElegido = f.codCurso;
}

void fpag::muestra(const fpag_consulta::Filtros &f)
{
    muestraListado(f);
    disponeGrilla(f);
}

// The listing into the grid: read whole, or, where it can be long, by key as
// the grid shows its rows. The detailed attendance in the name order has its
// keys and presences worked out beforehand (fpag_asistencia); the presences
// (whole numbers, whose sum is the same in any order) also give its totals
// in any other order. The debts in their first order are in the order they
// were written.
void fpag::muestraListado(const fpag_consulta::Filtros &f)
{
    consultaListado = fpag_consulta::consultaListado(f, ordenListado, ordenDeudas);
    asistenciasListado_.reset();
    if (!fpag_consulta::leidoPorClave(f)) {
        DBGrid1->setSql(consultaListado.sql, consultaListado.parametros);
        return;
    }
    const fpag_consulta::Consulta grilla = fpag_consulta::consultaGrilla(f, ordenListado, ordenDeudas);
    const QString clave = fpag_consulta::claveListado();
    if (f.modo == Modo::Asistencia) {
        std::optional<fpag_asistencia::Filas> filas = fpag_asistencia::porNombre(*Module1::baseDatos, f);
        if (filas) {
            asistenciasListado_ = std::move(filas->asistencias);
            if (ordenListado == fpag_consulta::ordenNombre()) {
                DBGrid1->setHiddenKeyedSql(grilla.sql, clave, grilla.parametros, &filas->claves);
                return;
            }
        }
    }
    if (f.modo == Modo::Deudas && ordenDeudas == fpag_consulta::ordenDeudasInicial()) {
        if (const auto claves = fpag_deudas::clavesEnOrdenInicial(*Module1::baseDatos)) {
            DBGrid1->setHiddenKeyedSql(grilla.sql, clave, grilla.parametros, &*claves);
            return;
        }
    }
    DBGrid1->setHiddenKeyedSql(grilla.sql, clave, grilla.parametros);
}

// The grid's columns for the listing of `f`, and below it the count and
// totals of the collections and attendance listings.
void fpag::disponeGrilla(const fpag_consulta::Filtros &f)
{
    const Modo m = f.modo;
    const bool det = f.detallado;
    const bool todos = Combo1[0]->listIndex() <= 0;
    const QList<fpag_grilla::Columna> columnas = fpag_grilla::disposicion(m, det, todos);
    for (int c = 0; c < columnas.size(); ++c) {
        DBGrid1->setColumnCaption(c, columnas[c].titulo);
        DBGrid1->setColumnWidth(c, columnas[c].ancho);
        DBGrid1->setColumnAlignment(c, columnas[c].alineacion);
        DBGrid1->setColumnFormat(c, columnas[c].formato);
        DBGrid1->setColumnVisible(c, columnas[c].visible);
    }
    if (m == Modo::Deudas) {
        // The collections' totals are not the debts': their own totals are
        // in the debts frame.
        for (int i : {6, 8, 9, 22, 25})
            Label1[i]->clear();
        return;
    }

    const int n = DBGrid1->recordCount();
    fpag_grilla::Totales t;
    if (m == Modo::Cobranzas) {
        const int impo = DBGrid1->fieldIndex(QStringLiteral("impo"));
        const int codpag = DBGrid1->fieldIndex(QStringLiteral("codpag"));
        QList<fpag_grilla::Pago> pagos;
        pagos.reserve(n);
        for (int r = 0; r < n; ++r)
            pagos.append({DBGrid1->value(r, impo).toDouble(), DBGrid1->value(r, codpag).toInt()});
        t = fpag_grilla::totalesCobranzas(pagos);
    } else if (asistenciasListado_ && asistenciasListado_->size() == n) {
        t = fpag_grilla::totalesAsistencia(*asistenciasListado_, det);
    } else {
        const int col = DBGrid1->fieldIndex(det ? QStringLiteral("asiste") : QStringLiteral("sumasist"));
        QList<double> valores;
        valores.reserve(n);
        for (int r = 0; r < n; ++r)
            valores.append(DBGrid1->value(r, col).toDouble());
        t = fpag_grilla::totalesAsistencia(valores, det);
    }
    Label1[5]->setText(t.registros);
    Label1[6]->setText(t.l6);
    Label1[8]->setText(t.total);
    Label1[9]->setText(t.promedio);
    Label1[22]->setText(t.bonif);
    Label1[25]->setText(t.cobrado);
}

void fpag::ordenaPor(int columna)
{
    const Modo m = modo();
    if (const std::optional<QString> orden = fpag_consulta::ordenPorColumna(m, detallado(), columna)) {
        if (m == Modo::Deudas)
            ordenDeudas = *orden;
        else
            ordenListado = *orden;
    }
    armaConsultaListado();
}

// ---------------------------------------------------------------- debts

void fpag::borraDeudas()
{
    fpag_deudas::vacia(*Module1::baseDatos);
    ordenDeudas = fpag_consulta::ordenDeudasInicial();
    // The totals of the emptied table: none.
    for (int i : {11, 12, 13, 14, 15, 16, 18, 19, 20})
        Label1[i]->clear();
    if (modo() == Modo::Deudas) {
        Label1[5]->clear();
        Label1[5]->setVisible(false);
    }
}

void fpag::recalculaDeudas()
{
    if (modo() != Modo::Deudas && alumnoBuscado == 0)
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    {
        const ui::BusyPointer reloj;
        if (MaskEdBox1[2]->state() != ui::DateBox::State::Date)
            MaskEdBox1[2]->setDate(QDate::currentDate());
        borraDeudas();
        leeFiltros();
        fpag_deudas::Seleccion s;
        s.nroCurso = filtros.nroCurso;
        s.codCurso = filtros.codCurso;
        s.alumno = filtros.alumno;
        if (MaskEdBox1[0]->state() == ui::DateBox::State::Date)
            s.desde = MaskEdBox1[0]->date();
        fpag_deudas::Totales totales;
        fpag_deudas::calcula(*Module1::baseDatos, s, MaskEdBox1[2]->date(), &totales);
        totalesDeudas(totales);
        fpag_consulta::Filtros f = filtros;
        f.modo = Modo::Deudas;
        muestra(f);
    }
}

void fpag::totalesDeudas(const fpag_deudas::Totales &totales)
{
    const fpag_deudas::Textos t = fpag_deudas::textos(totales);
    Label1[11]->setText(t.pagadoCuotas);
    Label1[12]->setText(t.pagadoCarpeta);
    Label1[13]->setText(t.pagadoOtros);
    Label1[14]->setText(t.deudaCuotas);
    Label1[15]->setText(t.deudaCarpeta);
    Label1[16]->setText(t.total);
    Label1[20]->setText(t.bonifCuotas);
    Label1[19]->setText(t.bonifCarpeta);
    Label1[18]->setText(t.bonifOtros);
    Label1[5]->setText(t.registros);
    Label1[5]->setVisible(!t.registros.isEmpty());
}

// The whole listing, from its first row, into a comma-separated file; the
// grid stays where it is. The save dialog's answer decides: cancelled is
// nothing, an empty name is a message, any other name is written.
void fpag::exportaDeudas()
{
    ui::SaveFileRequest pedido;
    pedido.title = QStringLiteral("Ubicación del archivo de destino");
    pedido.filterDescription = QStringLiteral("Archivos *.csv (deudas.csv)");
    pedido.filterPatterns = {QStringLiteral("deudas.csv")};
    pedido.fileName = QStringLiteral("alumnos");
    const std::optional<QString> ruta = ui::saveFileDialog(pedido);
    if (!ruta)
        return;
    if (ruta->trimmed().isEmpty()) {
        ui::msgBox(QStringLiteral("Falta seleccionar el archivo de origen o destino"));
        return;
    }
    QString error;
    {
        const ui::BusyPointer reloj;
        // The grid's rows, read in one pass of the listing it shows rather
        // than by key a block at a time.
        QList<QVariantList> filas;
        filas.reserve(DBGrid1->recordCount());
        Module1::baseDatos->forEachRow(consultaListado.sql, consultaListado.parametros, [&](const db::Row &fila) {
            const int columnas = std::min(fila.columnCount(), 11);
            QVariantList valores;
            valores.reserve(columnas);
            for (int c = 0; c < columnas; ++c)
                valores << fila.value(c);
            filas << valores;
        });
        try {
            files::writeAtomically(*ruta, fpag_exporta::archivo(filas));
        } catch (const cp1252::EncodingError &e) {
            error = QStringLiteral("No se pudo exportar: el carácter \"%1\" (%2) no puede escribirse en el archivo "
                                   "de texto. No se escribió ningún archivo.")
                        .arg(e.character(), e.codePoint());
        } catch (const files::FileError &e) {
            error = QStringLiteral("No se pudo escribir el archivo %1. %2.")
                        .arg(e.path(), files::errorText(e.code()));
        }
    }
    if (!error.isEmpty()) {
        ui::msgBox(error, ui::Buttons::Ok, ui::Icon::Warning);
        return;
    }
    ui::msgBox(QStringLiteral("Exportación terminada"));
}

// ---------------------------------------------------------------- document search

void fpag::colorDocumento(const QColor &color)
{
    QPalette p = text1[4]->palette();
    p.setColor(QPalette::Base, color);
    text1[4]->setPalette(p);
}

void fpag::muestraAlumno(const QString &documento, const QString &codigo, const QString &observacion)
{
    text1[4]->setText(documento);
    text1[1]->setText(codigo);
    text1[0]->setText(observacion.trimmed());
    colorDocumento(QColor(0, 255, 0));
}

void fpag::validaDocumento()
{
    const std::optional<qint64> documento = fpag_consulta::leeDocumento(text1[4]->text());
    if (!documento) {
        colorDocumento(Qt::white);
        text1[0]->clear();
        text1[1]->clear();
        return;
    }
    const fpag_consulta::Consulta c = fpag_consulta::alumnoPorDocumento(*documento);
    QVariant codigo;
    QString nro;
    QString observacion;
    {
        db::Snapshot fila = Module1::baseDatos->snapshot(c.sql, c.parametros);
        if (!fila.eof()) {
            codigo = fila.value(0);
            nro = fila.value(1).toString();
            observacion = fila.value(2).toString();
        }
    }
    if (!codigo.isValid()) {
        text1[1]->clear();
        text1[0]->clear();
        colorDocumento(QColor(255, 0, 0));
        return;
    }
    muestraAlumno(nro, QString::number(codigo.toLongLong()), observacion);
    seleccionaAlumnoBuscado(codigo.toLongLong());
}

void fpag::buscaDocumento()
{
    const fpag_consulta::Consulta busqueda = fpag_consulta::busquedaAlumnos(0);
    const auto eleccion = busqueda_rapida::elige(
        {busqueda_rapida::Modo::Alumnos, QStringLiteral("Alumnos"), busqueda.sql, busqueda.parametros});
    // A student code, never 0.
    if (!eleccion || !eleccion->codigo || *eleccion->codigo == 0)
        return;
    const qint64 codigo = *eleccion->codigo;
    const fpag_consulta::Consulta c = fpag_consulta::alumnoPorCodigo(codigo);
    bool hallado = false;
    QString nro;
    QString observacion;
    {
        db::Snapshot fila = Module1::baseDatos->snapshot(c.sql, c.parametros);
        if (!fila.eof()) {
            hallado = true;
            nro = fila.value(1).toString();
            observacion = fila.value(2).toString();
        }
    }
    if (!hallado)
        return;
    muestraAlumno(nro, QString::number(codigo), observacion);
    seleccionaAlumnoBuscado(codigo);
    text1[4]->setFocus();
}

void fpag::seleccionaAlumnoBuscado(qint64 codigo)
{
    // Every course code and number: the lists set back to their first
    // entries, the students refilled once.
    const bool otroCodigo = Combo1[5]->listIndex() > 0;
    if (otroCodigo) {
        Combo1[5]->setListIndexQuietly(0);
        Combo1[5]->setToolTip(Combo1[5]->currentText());
        llenaNumeros();
    }
    if (otroCodigo || Combo1[0]->listIndex() > 0) {
        Combo1[0]->setListIndexQuietly(0);
        toma(0);
    }
    // The student chosen; none when the list lacks him.
    Combo1[3]->setListIndexQuietly(-1);
    Combo1[3]->selectDataQuietly(qlonglong(codigo));
    toma(3);
    ordenListado = fpag_consulta::ordenNombre();
    alumnoBuscado = -1;
    if (modo() == Modo::Deudas)
        recalculaDeudas();
    else
        armaConsultaListado();
}

// ---------------------------------------------------------------- buttons

void fpag::pulsa(int boton)
{
    switch (boton) {
    case 0:
        alumnoBuscado = 0;
        unload();
        aplicacion::muestraPrincipal();
        break;
    case 1:
    case 2:
        if (!Module1::hayImpresora())
            return;
        informe::pide(boton == 1 ? informe::Tipo::Listado : informe::Tipo::CobranzasDuplicado, *this);
        break;
    case 3:
        if (MaskEdBox1[2]->state() != ui::DateBox::State::Date)
            MaskEdBox1[2]->setDate(QDate::currentDate());
        text1[4]->clear();
        text1[0]->clear();
        text1[1]->clear();
        recalculaDeudas();
        break;
    case 4:
        exportaDeudas();
        break;
    default:
        break;
    }
}

// "Trae Curso": the main window's current course, its code chosen again.
void fpag::traeCurso()
{
    principal::Ventana *ventana = principal::ventana();
    if (!ventana)
        return;
    const std::optional<principal::CursoActual> curso = ventana->tomaCursoActual();
    if (!curso)
        return;
    Module1::seleccion = curso->textoNumero;
    Module1::cursoSeleccionado = curso->textoCodigo;
    if (curso->codcur && Combo1[5]->selectDataQuietly(qlonglong(*curso->codcur)))
        eligeEntrada(5);
}

// ---- what the printed listings read

bool fpag::modoCobranzas() const
{
    return Option1[0]->isChecked();
}

bool fpag::listadoDetallado() const
{
    return Combo1[1]->listIndex() == 0;
}

int fpag::filasListado() const
{
    return DBGrid1->recordCount();
}

QVariant fpag::primeraColumnaListado(int fila) const
{
    return DBGrid1->value(fila, 0);
}

QVariant fpag::campoListado(int fila, const QString &campo) const
{
    const int columna = DBGrid1->fieldIndex(campo);
    return columna < 0 ? QVariant() : DBGrid1->value(fila, columna);
}

int fpag::indiceCursoListado() const
{
    return Combo1[0]->listIndex();
}

QString fpag::textoCursoListado() const
{
    return Combo1[0]->currentText();
}

bool fpag::usuarioVisibleListado() const
{
    // Shown by the window's own rules, whether or not the window is on screen.
    return !Combo1[4]->isHidden();
}

QString fpag::etiquetaUsuarioListado() const
{
    return Label1[10]->text();
}

QString fpag::textoUsuarioListado() const
{
    return Combo1[4]->currentText();
}

QString fpag::etiquetaListado(int indice) const
{
    return Label1.contains(indice) ? Label1[indice]->text() : QString();
}
