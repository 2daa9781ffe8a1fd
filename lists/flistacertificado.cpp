/*
 * Collects a list of course certificates to print: the user picks a course or workshop, adds
 * students of the system or typed names, sets a date and a teacher, and prints. The lines live in
 * a work table named by tabla_, and the grid shows a query on it. Each change to that table is
 * followed by a refresh of the grid, and the count, the delete buttons and hayFilas() all follow
 * the grid's record count. Queries and rules on the data are in flistacertificado_datos; the form
 * supplies the controls' state, shows the messages and moves the focus. onLoad() must name and
 * create the table before anything queries it, and onUnload() gives it up.
 */
#include "lists/flistacertificado.h"

#include "lists/flistacertificado_datos.h"
#include "platform/db/database.h"
#include "platform/ui/application.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "program/Module1.h"
#include "program/aplicacion.h"
#include "program/busqueda_rapida.h"
#include "program/informe.h"
#include "resources/strings.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

#include <algorithm>

namespace datos = flistacertificado_datos;

namespace {

// Each colour ties controls together: orange is the certificate list, green the student list and
// the button that adds from it.
const QColor kNaranja(255, 224, 192);
const QColor kVerde(192, 255, 192);

const QString kTituloCertificados = QStringLiteral("Impresión de Certificados");
// Placeholders are entry 0 of their list, with 0 as data. The checks take index 0 as nothing
// chosen, so a placeholder has to stay first.
const QString kMarcadorInicial = QStringLiteral("Seleccion un Taller...");
const QString kMarcadorTaller = QStringLiteral("Seleccione un Taller...");
const QString kMarcadorAtelier = QStringLiteral("Seleccione un Atelier...");
const QString kMarcadorAlumno = QStringLiteral("Seleccion un Alumno...");
const QString kMarcadorProfesor = QStringLiteral("Seleccione/Edite un Profesor...");
const QString kCantidad = QStringLiteral("Cant. de Certificados a Imprimir: ");
const QString kBusquedaRapida = QStringLiteral("Búsqueda Rápida");
const QString kSinCurso = QStringLiteral("Debe seleccionar un curso");
const QString kSinAlumno = QStringLiteral("Debe seleccionar un alumno");
const QString kNombreErroneo = QStringLiteral("Nombre erroneo, por favor ingréselo nuevamente");
const QString kYaCargado = QStringLiteral("Ya se encuentra cargado el registro");
const QString kModificaNombre = QStringLiteral("Modifique el nombre del alumno:");
const QString kNombrePersona = QStringLiteral("Ingrese el nombre de la persona:");

// Rows are read by position: code first, description second. The parameter is the type letter
// given by tipoElegido().
const QString kCatalogo =
    QStringLiteral("select CERT_COD, CERT_DESCRI from maecerti where CERT_TIPO = ? order by CERT_DESCRI");
const QString kBusquedaCatalogo =
    QStringLiteral("select CERT_COD, CERT_DESCRI from maecerti where CERT_TIPO = ?");
// Read by position too: 0 the code, 1 the surname, 2 the first names.
const QString kAlumnos =
    QStringLiteral("select codalu, apellido, nombres from maealu order by apellido, nombres");
const QString kBusquedaAlumnos = QStringLiteral("select codalu, apellido, nombres from maealu");
const QString kProfesores =
    QStringLiteral("select codigo, nombre from maepro where estado = 'A' order by nombre");

// Sets both roles because a text or list area is painted with Base and a button with Button, so
// one helper serves the combo boxes and the push button. The palette is copied first to keep its
// other colours.
void colorDeFondo(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Button, color);
    w->setPalette(p);
}

// A line's texts are read by the keys of the entries chosen, never cut from
// what the lists show. An entry whose record is gone meanwhile counts as
// none chosen.
std::optional<QString> textoDeCertificado(const datos::Linea &linea)
{
    // Looks the text up by course code and type together, so both must be set in the line before
    // the call. On an empty result the user has already been told, and the caller just returns.
    std::optional<QString> texto = datos::textoCertificado(*Module1::baseDatos, linea.codcur, linea.tipocurso);
    if (!texto)
        ui::msgBox(kSinCurso);
    return texto;
}

} // namespace

// Builds the controls and connects them; no data is read until onLoad(). The indexes of the
// control arrays have gaps (Combo1 has 0 for certificates, 1 for teachers and 3 for students), so
// loops name the indexes they want instead of counting.
flistacertificado::flistacertificado()
{
    setObjectName(QStringLiteral("flistacertificado"));
    setCounted(true);
    setEnterMovesFocus(true);
    setFrame(ui::Frame::Minimizable);

    setBackColor(ui::darkBlue());

    // Created in the order the focus travels.
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // The two radio buttons share Frame1 as parent, which is what makes them exclude each other
    // without touching buttons in other frames.
    Option2.create(0, Frame1)->setText(QStringLiteral("Talleres"));
    Option2.create(1, Frame1)->setText(QStringLiteral("Atelieres"));
    Combo1.create(0, this);
    Command2 = new QToolButton(this);
    Command2->setText(QStringLiteral("?"));
    Command2->setObjectName(QStringLiteral("Command2"));
    Label1.create(18, this)->setText(QStringLiteral("Fecha Certificado :*"));
    MaskEdBox1 = new ui::DateBox(this);
    MaskEdBox1->setObjectName(QStringLiteral("MaskEdBox1"));

    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Label1.create(3, Frame2)->setText(QStringLiteral("Alumnos"));
    Combo1.create(3, Frame2);
    Command3 = new QToolButton(Frame2);
    Command3->setText(QStringLiteral("?"));
    Command3->setObjectName(QStringLiteral("Command3"));
    Label1.create(2, Frame2)->setText(QStringLiteral("Mod. Nombre?"));
    Label1[2]->setToolTip(QStringLiteral("Modifica nombre del alumno ?."));
    Option1.create(0, Frame2)->setText(QStringLiteral("Si"));
    Option1.create(1, Frame2)->setText(QStringLiteral("No"));
    command1.create(13, Frame2)->setText(QStringLiteral("Agregar"));
    command1[13]->setToolTip(QStringLiteral("Agrega alumno de sistema"));
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    command1.create(4, this)->setText(QStringLiteral("Nuevo Alumno"));
    command1[4]->setToolTip(QStringLiteral("Agrega alumno nuevo (no en existe en sistema)"));
    command1.create(2, this)->setText(QStringLiteral("Eliminar Registro"));
    command1.create(3, this)->setText(QStringLiteral("Eliminar Todos"));

    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    Label1.create(0, this);
    Label1.create(1, this)->setText(QStringLiteral("Profesor *"));
    Combo1.create(1, this)->setEditable(true);
    // Without NoInsert, pressing Enter on a typed name would add it to the list as a new entry.
    // Typed names are used as text and stay out of the list.
    Combo1[1]->setInsertPolicy(QComboBox::NoInsert);
    // The box and its inner line edit are both watched, as eventFilter() accepts typing that
    // reaches either. The line edit exists only once the box is editable, so this must follow
    // setEditable(true).
    Combo1[1]->installEventFilter(this);
    Combo1[1]->lineEdit()->installEventFilter(this);
    Command4 = new QToolButton(this);
    Command4->setText(QStringLiteral("?"));
    Command4->setObjectName(QStringLiteral("Command4"));
    command1.create(1, this);
    command1.create(0, this);
    butsalir = new QPushButton(this);
    butsalir->setObjectName(QStringLiteral("butsalir"));

    for (QToolButton *b : {Command2, Command3, Command4})
        b->setToolTip(kBusquedaRapida);
    colorDeFondo(Combo1[0], kNaranja);
    colorDeFondo(Combo1[3], kVerde);
    colorDeFondo(command1[13], kVerde);
    // setChecked() emits no clicked(), so these defaults load nothing; they settle what
    // tipoElegido() answers on the first load.
    Option2[0]->setChecked(true);
    Option1[1]->setChecked(true);
    // Hidden until refrescaListaCertificados() finds lines to delete.
    command1[2]->setVisible(false);
    command1[3]->setVisible(false);

    // Each list's tooltip is the entry chosen in it.
    for (int i : {0, 1, 3}) {
        ui::ComboBox *lista = Combo1[i];
        connect(lista, &ui::ComboBox::clicked, this,
                ui::guarded([lista](int indice) { lista->setToolTip(lista->itemText(indice)); }));
    }
    // Changing the type reloads the catalogue. The button is already switched when clicked()
    // arrives, so choosing Atelieres gives its own placeholder and a query for "A". Lines already
    // in the grid stay, each with the type it was added with.
    for (int i : {0, 1})
        connect(Option2[i], &QRadioButton::clicked, this, ui::guarded([this] {
                    cargaCertificados(Option2[0]->isChecked() ? kMarcadorTaller : kMarcadorAtelier);
                }));
    setF1Handler(Combo1[0], [this] { busca(0); });
    setF1Handler(Combo1[3], [this] { busca(3); });
    setCheck(MaskEdBox1, [this] { return validaFecha(); });

    onClick(Command2, [this] { busca(0); });
    onClick(Command3, [this] { busca(3); });
    onClick(command1[13], [this] { agregaAlumno(); });
    onClick(command1[4], [this] { agregaPersona(); });
    onClick(command1[2], [this] { eliminaRegistro(); });
    onClick(command1[3], [this] { eliminaTodos(); });
    onClick(command1[1], [this] { imprime(); });
    onClick(command1[0], [this] { cancelar(); });
    onClick(butsalir, [this] { salir(); });
    // Cancelling and leaving are exempt from the date check, so a bad date in the box does not
    // hold the user in the form.
    setCausesValidation(command1[0], false);
    setCausesValidation(butsalir, false);
}

// The order matters: the table name comes first, then the captions, lists and table, then the
// grid's query on that table. The layout is last because it measures the captions.
void flistacertificado::onLoad()
{
    setCaption(kTituloCertificados);
    tabla_ = datos::tablaDeEsteEquipo();
    DBGrid1->setDatabase(Module1::baseDatos.get());
    preparaCertificados();
    vaciaListaCertificados();
    disponeControles();
    // Opened from the main window: centred on it.
    ui::centreWindow(this, ui::currentForm());
}

void flistacertificado::onUnload()
{
    // The form may go when the database is closed or before a table was named; then there is
    // nothing to give up. The grid is cleared first, so it no longer shows the table when that is
    // removed.
    if (Module1::baseDatos && Module1::baseDatos->isOpen() && !tabla_.isEmpty()) {
        DBGrid1->clear();
        datos::borraTabla(*Module1::baseDatos, tabla_);
    }
}

void flistacertificado::preparaCertificados()
{
    command1[1]->setText(res(443));
    command1[1]->setToolTip(res(458));
    command1[0]->setText(res(163));
    command1[0]->setToolTip(res(457));
    butsalir->setText(res(103));
    butsalir->setToolTip(res(104));

    cargaAlumnos();
    cargaCertificados(kMarcadorInicial);
    cargaProfesores();
    MaskEdBox1->setDate(QDate::currentDate());
    // Needed before the first query of the grid, which onLoad() sets next.
    datos::creaTablaTemporal(*Module1::baseDatos, tabla_);
}

// Refills the list for the type chosen and goes back to the placeholder, so a course picked under
// the other type cannot stay selected. With no rows the placeholder stands alone and validaCurso()
// refuses it.
void flistacertificado::cargaCertificados(const QString &marcador)
{
    ui::ComboBox *lista = Combo1[0];
    lista->clear();
    lista->addEntry(marcador, 0);
    db::Snapshot rs = Module1::baseDatos->snapshot(kCatalogo, {tipoElegido()});
    // The code goes into the entry's text and also into its data; adding a line and the quick
    // search use the data.
    for (; !rs.eof(); rs.moveNext())
        lista->addEntry(datos::entradaCertificado(rs.value(0), rs.value(1).toString()),
                        rs.value(0).toLongLong());
    lista->setListIndex(0);
}

void flistacertificado::cargaAlumnos()
{
    ui::ComboBox *lista = Combo1[3];
    lista->clear();
    lista->addEntry(kMarcadorAlumno, 0);
    // The placeholder is selected before any student is read, so opening the form does not wait
    // for the whole table.
    lista->setListIndex(0);
    // Every student of the branch, after the placeholder: read when the user
    // first opens the list or types into it, or a search looks an entry up.
    lista->setDeferredFill([lista] {
        // One forward pass: nothing of the list is held twice.
        Module1::baseDatos->forEachRow(kAlumnos, {}, [lista](const db::Row &r) {
            const qint64 codigo = r.toInt64(0);
            lista->addEntry(datos::entradaAlumno(codigo, r.toString(1), r.toString(2)), codigo);
        });
    });
}

// Only the teacher's text is used later, by way of currentText(). The placeholder must remain
// entry 0, since profesorEsMarcador() compares the box with it.
void flistacertificado::cargaProfesores()
{
    ui::ComboBox *lista = Combo1[1];
    lista->clear();
    lista->addEntry(kMarcadorProfesor, 0);
    db::Snapshot rs = Module1::baseDatos->snapshot(kProfesores);
    for (; !rs.eof(); rs.moveNext())
        lista->addEntry(rs.value(1).toString().trimmed(), rs.value(0).toLongLong());
    lista->setListIndex(0);
}

QString flistacertificado::tipoElegido() const
{
    // The same letter filters the catalogue and the search and is stored in each line, so the
    // three agree on the type.
    return Option2[0]->isChecked() ? QStringLiteral("T") : QStringLiteral("A");
}

// ---- the list

void flistacertificado::vaciaListaCertificados()
{
    // Starts the grid on the list's query in its empty form and writes the count as 0 without
    // asking the grid.
    DBGrid1->setSql(datos::consultaLista(tabla_, true));
    Label1[0]->setText(kCantidad + QLatin1Char('0'));
    command1[2]->setVisible(false);
    command1[3]->setVisible(false);
}

void flistacertificado::refrescaListaCertificados()
{
    // Setting the query again makes the grid show what the table holds now. One count then drives
    // the rest: with 3 lines the label ends in 3 and both delete buttons show; with 0 they hide.
    DBGrid1->setSql(datos::consultaLista(tabla_));
    const int cantidad = DBGrid1->recordCount();
    Label1[0]->setText(kCantidad + QString::number(cantidad));
    command1[2]->setVisible(cantidad > 0);
    command1[3]->setVisible(cantidad > 0);
}

bool flistacertificado::hayFilas() const
{
    // Asks the grid, not the table, so the answer is as fresh as the last refresh. Whatever
    // changes the table must refresh before this is relied on.
    return DBGrid1->recordCount() > 0;
}

int flistacertificado::cantidadCertificados() const
{
    return DBGrid1->recordCount();
}

QVariant flistacertificado::valorCertificado(int fila, int columna) const
{
    return DBGrid1->value(fila, columna);
}

QString flistacertificado::fechaCertificados() const
{
    // The text as it stands in the box, mask included, and not a converted date.
    return MaskEdBox1->maskedText();
}

QString flistacertificado::profesorCertificados() const
{
    // Takes the box's text, so a name typed by hand serves as well as one from the list.
    return Combo1[1]->currentText();
}

// ---- checks

bool flistacertificado::validaCurso()
{
    // Covers the placeholder (0) and no selection (-1), which a quick search leaves when the list
    // lacks the code.
    if (Combo1[0]->listIndex() <= 0) {
        ui::msgBox(kSinCurso);
        Combo1[0]->setFocus();
        return false;
    }
    return true;
}

bool flistacertificado::validaCursoYAlumno()
{
    // The course is checked first and ends the check, so the user gets one message at a time with
    // the focus on the control concerned.
    if (!validaCurso())
        return false;
    if (Combo1[3]->listIndex() <= 0) {
        ui::msgBox(kSinAlumno);
        Combo1[3]->setFocus();
        return false;
    }
    return true;
}

bool flistacertificado::validaFecha()
{
    // Refuses just a text that is not a date; any other state may leave the box. validaImpresion()
    // is stricter and accepts State::Date alone.
    if (MaskEdBox1->state() != ui::DateBox::State::NotADate)
        return true;
    ui::msgBox(res(260));
    return false;
}

bool flistacertificado::profesorEsMarcador() const
{
    // The index alone is not enough: typing in an editable box can leave it at 0. With "Ana" typed
    // over the placeholder the index may still be 0, but the texts differ, so the name counts as a
    // teacher.
    return Combo1[1]->listIndex() == 0 && Combo1[1]->currentText() == Combo1[1]->itemText(0);
}

// Typing into the teacher box while it shows its placeholder replaces the
// placeholder: it asks for a name and is no part of one.
bool flistacertificado::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == Combo1[1] || watched == Combo1[1]->lineEdit()) && profesorEsMarcador()) {
        bool escribe = false;
        if (event->type() == QEvent::KeyPress) {
            const QString texto = static_cast<QKeyEvent *>(event)->text();
            // Arrows and the like carry no text, and Backspace or Enter carry a control character;
            // none of these count as typing, so they leave the placeholder unselected.
            escribe = !texto.isEmpty() && texto.at(0).isPrint();
        } else if (event->type() == QEvent::InputMethod) {
            // An input method counts once it commits text; a composition still in progress does
            // not.
            escribe = !static_cast<QInputMethodEvent *>(event)->commitString().isEmpty();
        }
        // Selecting everything lets the event that follows replace it: pressing "A" leaves "A"
        // alone in the box. The event is passed on, not consumed, or the character would be lost.
        if (escribe)
            Combo1[1]->lineEdit()->selectAll();
    }
    return ui::Form::eventFilter(watched, event);
}

bool flistacertificado::validaImpresion()
{
    // The form gathers the state and datos::validaImpresion() judges it, together with the table;
    // the fault returned decides message, icon, title and focus.
    datos::EstadoImpresion estado;
    estado.hayFilas = hayFilas();
    estado.fechaValida = MaskEdBox1->state() == ui::DateBox::State::Date;
    estado.profesor = Combo1[1]->currentText();
    // The placeholder counts as chosen while its text stands in the box; a
    // name typed over it is a teacher.
    estado.profesorEsMarcador = profesorEsMarcador();
    const datos::Falla falla = datos::validaImpresion(estado, *Module1::baseDatos, tabla_);
    if (falla == datos::Falla::Ninguna)
        return true;
    ui::msgBox(datos::mensaje(falla), ui::Buttons::Ok,
               datos::conAdvertencia(falla) ? ui::Icon::Warning : ui::Icon::None,
               datos::tituloMensaje(falla));
    // Faults that belong to no single control leave the focus where it is.
    switch (falla) {
    case datos::Falla::SinFecha:
        MaskEdBox1->setFocus();
        break;
    case datos::Falla::SinProfesor:
    case datos::Falla::ProfesorLargo:
        Combo1[1]->setFocus();
        break;
    default:
        break;
    }
    return false;
}

// ---- adding

QString flistacertificado::pideNombre(const QString &pregunta, const QString &propuesta)
{
    // Returns only with a name that is not empty. A cancelled box is taken as an empty answer and
    // the question is asked again, so callers need no check of their own.
    for (;;) {
        const std::optional<QString> respuesta = ui::inputBox(pregunta, QString(), propuesta);
        const QString nombre = datos::nombreTipeado(respuesta.value_or(QString()));
        if (!nombre.isEmpty())
            return nombre;
        ui::msgBox(kNombreErroneo, ui::Buttons::Ok, ui::Icon::Critical);
    }
}

// The first line of a list creates its work table; a line already listed is
// refused with a message.
void flistacertificado::agregaLinea(const datos::Linea &linea)
{
    // Taken before the table is touched, because it decides both steps below. For the first line
    // the table is created and agrega() gets false; for the later ones the table is kept and it
    // gets true.
    const bool nuevaLista = !hayFilas();
    if (nuevaLista)
        datos::creaTablaTemporal(*Module1::baseDatos, tabla_);
    // A duplicate leaves the table as it was, so the grid needs no refresh.
    if (datos::agrega(*Module1::baseDatos, tabla_, linea, !nuevaLista) == datos::Alta::Duplicada) {
        ui::msgBox(kYaCargado);
        return;
    }
    refrescaListaCertificados();
}

void flistacertificado::agregaAlumno()
{
    if (!validaCursoYAlumno())
        return;
    datos::Linea linea;
    // The keys come from the entries' data. The check above has ruled out the placeholders, whose
    // data is 0.
    linea.codcur = qint32(Combo1[0]->currentData().toLongLong());
    linea.codalu = qint32(Combo1[3]->currentData().toLongLong());
    linea.tipocurso = tipoElegido();
    const std::optional<QString> curso = textoDeCertificado(linea);
    if (!curso)
        return;
    linea.curso = *curso;
    // "-" marks a student of the system; agregaPersona() marks a typed person with "N".
    linea.marca = QStringLiteral("-");
    // The name is read again by its key, since the student may have gone from the table after the
    // list was filled.
    const std::optional<QString> alumno = datos::nombreAlumno(*Module1::baseDatos, linea.codalu);
    if (!alumno) {
        ui::msgBox(kSinAlumno);
        return;
    }
    const QString &listado = *alumno;
    if (Option1[0]->isChecked()) {
        linea.nombre = pideNombre(kModificaNombre, listado);
        // Back to "No" after each use, so the next student is added without the question unless
        // the user asks for it again.
        Option1[1]->setChecked(true);
    } else {
        linea.nombre = datos::sinApostrofos(listado.trimmed());
    }

    agregaLinea(linea);
}

void flistacertificado::agregaPersona()
{
    if (!validaCurso())
        return;
    datos::Linea linea;
    // Asked before the course text is looked up; if the course is gone by then, the name is
    // dropped and no line is added.
    linea.nombre = pideNombre(kNombrePersona, QString());
    // A typed person has no student code; 0 stands for none, as in the placeholders.
    linea.codalu = 0;
    linea.codcur = qint32(Combo1[0]->currentData().toLongLong());
    linea.tipocurso = tipoElegido();
    const std::optional<QString> curso = textoDeCertificado(linea);
    if (!curso)
        return;
    linea.curso = *curso;
    linea.marca = QStringLiteral("N");

    agregaLinea(linea);
}

// ---- deleting

void flistacertificado::eliminaRegistro()
{
    if (!hayFilas())
        return;
    DBGrid1->setCurrentColumn(0);
    // With no current row (-1) this gives row 0, which exists because hayFilas() has just said so.
    // Column 0 of the row holds the key the deletion goes by.
    const int fila = std::max(DBGrid1->currentRow(), 0);
    datos::eliminaRegistro(*Module1::baseDatos, tabla_, DBGrid1->value(fila, 0).toLongLong());
    refrescaListaCertificados();
}

void flistacertificado::eliminaTodos()
{
    if (!hayFilas())
        return;
    datos::eliminaTodos(*Module1::baseDatos, tabla_);
    // Brings the count to 0 and hides the delete buttons; the next line added then counts as the
    // first of a new list.
    refrescaListaCertificados();
}

// ---- quick search

void flistacertificado::busca(int indiceLista)
{
    // Serves both searches: 0 is the certificate list, any other index the student one. The
    // certificate search is limited to the type chosen, so its result belongs to the entries
    // loaded.
    ui::ComboBox *lista = Combo1[indiceLista];
    if (lista->count() == 0)
        return;
    const busqueda_rapida::Pedido pedido =
        indiceLista == 0
            ? busqueda_rapida::Pedido{busqueda_rapida::Modo::Certificados,
                                      Option2[0]->isChecked() ? QStringLiteral("Talleres")
                                                              : QStringLiteral("Atelieres"),
                                      kBusquedaCatalogo, {tipoElegido()}}
            : busqueda_rapida::Pedido{busqueda_rapida::Modo::Alumnos, QStringLiteral("Alumnos"),
                                      kBusquedaAlumnos, {}};
    // Closing the search without a choice leaves the list's selection as it was.
    const auto eleccion = busqueda_rapida::elige(pedido);
    if (!eleccion)
        return;

    // The entry of the code chosen, by the entries' data; none when the list lacks it.
    lista->setListIndex(-1);
    if (eleccion->codigo)
        lista->selectData(*eleccion->codigo);
    // The list takes the focus first so that focusNext() starts from it and lands on the control
    // after it.
    lista->setFocus();
    focusNext();
}

// ---- printing

void flistacertificado::imprime()
{
    // The form's own data is checked before the printer, so the user corrects the list first. The
    // report is given the form itself.
    if (!validaImpresion())
        return;
    if (!Module1::hayImpresora())
        return;
    informe::pide(informe::Tipo::Certificados, *this);
}

// ---- closing

void flistacertificado::cancelar()
{
    unload();
    aplicacion::muestraPrincipal();
}

void flistacertificado::salir()
{
    aplicacion::saleDelProgramaDesde(*this);
}

// ---- layout

void flistacertificado::disponeControles()
{
    // Labels take their natural size first, as the positions below are worked out from their right
    // edges.
    for (const auto &[i, label] : Label1)
        label->adjustSize();
    // Row height in twips. setTwipsGeometry() takes twips as they are; setGeometry(), move() and
    // resize() take pixels, so their values go through ui::twips().
    const int alto = 315;

    // Top row: the type options, the certificate list and its "?", the date.
    ui::setTwipsGeometry(Frame1, {120, 120, 2400, alto});
    Frame1->setFrameShape(QFrame::NoFrame);
    Option2[0]->setGeometry(0, 0, ui::twips(1080), ui::twips(alto));
    Option2[1]->setGeometry(ui::twips(1140), 0, ui::twips(1200), ui::twips(alto));
    ui::setTwipsGeometry(Combo1[0], {2640, 120, 6000, alto});
    ui::setTwipsGeometry(Command2, {8700, 120, 375, alto});
    Label1[18]->move(ui::twips(9240), ui::twips(165));
    // The date box stands at 10860 unless the label needs more room: starting at 9240 with a gap
    // of 90, a label wider than 1530 twips pushes it right.
    const int xFecha = std::max(ui::twips(10860), Label1[18]->geometry().right() + ui::twips(90));
    MaskEdBox1->setGeometry(xFecha, ui::twips(120),
                            std::max(ui::twips(1215), MaskEdBox1->fontMetrics().horizontalAdvance(
                                                          ui::DateBox::emptyMask()) + 12),
                            ui::twips(alto));
    // The form widens only if the date box needs it: at its least, 10860 + 1215 + 120 = 12195, so
    // 12360 holds. The grid and the bottom buttons are placed from this width.
    const int ancho = std::max(ui::twips(12360), MaskEdBox1->geometry().right() + ui::twips(120));

    // The student row in its white-bordered box.
    ui::setTwipsGeometry(Frame2, {120, 600, 8520, 1200});
    Frame2->setFrameShape(QFrame::Box);
    // A plain box frame is drawn in the WindowText colour, hence the white there.
    QPalette blanco = Frame2->palette();
    blanco.setColor(QPalette::WindowText, Qt::white);
    Frame2->setPalette(blanco);
    Label1[3]->move(ui::twips(120), ui::twips(165));
    ui::setTwipsGeometry(Combo1[3], {1200, 120, 6600, alto});
    ui::setTwipsGeometry(Command3, {7920, 120, 375, alto});
    Label1[2]->move(ui::twips(120), ui::twips(705));
    const int xSi = Label1[2]->geometry().right() + ui::twips(150);
    Option1[0]->setGeometry(xSi, ui::twips(660), std::max(ui::twips(600), Option1[0]->sizeHint().width()),
                            ui::twips(alto));
    Option1[1]->setGeometry(Option1[0]->geometry().right() + ui::twips(90), ui::twips(660),
                            std::max(ui::twips(600), Option1[1]->sizeHint().width()), ui::twips(alto));
    ui::setTwipsGeometry(command1[13], {6120, 630, 1695, 375});

    // The dotted separator and the buttons beside the box.
    Line1->setFrameShape(QFrame::NoFrame);
    Line1->setAttribute(Qt::WA_StyledBackground);
    Line1->setStyleSheet(QStringLiteral("QFrame { border: none; border-left: 1px dotted white; "
                                        "background: transparent; }"));
    ui::setTwipsGeometry(Line1, {8760, 600, 30, 1200});
    // The three buttons share the width of the widest caption. They step by 412, which is 375 of
    // height and a gap of 37: tops at 600, 1012 and 1424, ending at 1799 beside a box that ends at
    // 1800.
    int anchoBoton = ui::twips(1935);
    for (int i : {4, 2, 3})
        anchoBoton = std::max(anchoBoton, command1[i]->sizeHint().width());
    int y = ui::twips(600);
    for (int i : {4, 2, 3}) {
        command1[i]->setGeometry(ui::twips(8880), y, anchoBoton, ui::twips(375));
        y += ui::twips(412);
    }

    // The grid.
    DBGrid1->setGeometry(ui::twips(120), ui::twips(1920), ancho - ui::twips(240), ui::twips(3960));
    // Captions and widths go by position, so this order must match the columns of the list's
    // query. The first, without a title, is the key that eliminaRegistro() reads.
    const struct { const char *titulo; int ancho; } columnas[] = {
        {"", 600}, {"Cod. Alu.", 900}, {"Apellido y Nombre/s (a IMPRIMIR)", 3900},
        {"Curso (a IMPRIMIR)", 4500}, {"marca", 600}, {"Tipo Cert.", 900}};
    for (int c = 0; c < 6; ++c) {
        DBGrid1->setColumnCaption(c, QString::fromUtf8(columnas[c].titulo));
        DBGrid1->setColumnWidth(c, columnas[c].ancho);
    }

    // The count and the teacher row at the bottom left, the three main
    // buttons at the bottom right.
    Label1[0]->setText(Label1[0]->text());
    Label1[0]->move(ui::twips(120), ui::twips(6000));
    // Wider than the text needs now, because the count grows later and the label is not measured
    // again.
    Label1[0]->resize(ui::twips(4500), Label1[0]->height());
    Label1[1]->move(ui::twips(120), ui::twips(6525));
    ui::setTwipsGeometry(Combo1[1], {1080, 6480, 3600, alto});
    ui::setTwipsGeometry(Command4, {4740, 6480, 375, alto});
    int anchoPrincipal = ui::twips(1335);
    for (QPushButton *b : {command1[1], command1[0], butsalir})
        anchoPrincipal = std::max(anchoPrincipal, b->sizeHint().width());
    const int altoBoton = std::max(ui::twips(495), command1[1]->sizeHint().height());
    // Counts back from the right edge: margin, three buttons, two gaps. With 12360 and 1335 that
    // is 12360 - 120 - 4005 - 240 = 7995; the last button starts at 10905 and ends at 12240, 120
    // short of the edge.
    int x = ancho - ui::twips(120) - 3 * anchoPrincipal - 2 * ui::twips(120);
    for (QPushButton *b : {command1[1], command1[0], butsalir}) {
        b->setGeometry(x, ui::twips(6000), anchoPrincipal, altoBoton);
        x += anchoPrincipal + ui::twips(120);
    }
    // The height is 7000 unless taller buttons need more: 6000 + 495 + 240 = 6735 fits, while a
    // button of 800 would give 7040.
    setFixedSize(ancho, std::max(ui::twips(7000), ui::twips(6000) + altoBoton + ui::twips(240)));
}
