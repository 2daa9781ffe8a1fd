/*
 * Runs the dialog's two course lists for one student. onLoad() fills the combo and the available
 * list, then seleccionaAlumnoActual() creates the pending set `asignacion_`, without which the
 * operations do nothing. Each operation takes a course number from a selected line, checks the
 * date through validfec(), records the change in `asignacion_` and brings the assigned list up to
 * date. confirmaAsignacion() alone writes the set; on a conflict it drops the set and shows the
 * database again. `cursoDeAsignados` has to be set before validfec(), which reads the course from
 * the list it designates.
 */
#include "courses/fasig.h"

#include "platform/dates.h"
#include "platform/db/database.h"
#include "platform/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "program/Module1.h"
#include "resources/strings.h"

#include <QGuiApplication>
#include <QPalette>

namespace asig = fasig_operaciones;

namespace {

// Said when another workstation changed the student's courses while the
// dialog held changes that no longer fit them.
const QString kCambioAjeno = QStringLiteral(
    "Otra terminal cambió los cursos de este alumno mientras tanto. No se guardó ningún cambio; "
    "revise la asignación.");
// The same when the change is an enrolment another workstation made first.
const QString kAceptaAjena = QStringLiteral(
    "Otra terminal inscribió a este alumno en el curso %1 mientras tanto. No se guardó ningún cambio; "
    "revise la asignación.");
// Said on "&Ligar" when the course is no longer as the dialog shows it.
const QString kInscripcionAjena = QStringLiteral(
    "Otra terminal inscribió a este alumno en el curso %1 mientras tanto; se muestra su inscripción.");
const QString kQuitadaAjena = QStringLiteral(
    "Otra terminal quitó la inscripción de este alumno en el curso %1 mientras tanto.");

// Qt can keep an item current after its selection has gone, so both are asked for; null means that
// no line is chosen, and each caller tests for it.
QListWidgetItem *elegido(const QListWidget *lista)
{
    QListWidgetItem *item = lista->currentItem();
    return item && item->isSelected() ? item : nullptr;
}

} // namespace

// The handlers either test that there is a student or a chosen line before they call an operation,
// or, for the double clicks, call it directly. The operations therefore repeat the tests they
// depend on.
fasig::fasig()
{
    setObjectName(QStringLiteral("fasig"));
    // A fixed single border without minimise or maximise button.
    setFrame(ui::Frame::Closable);

    setBackColor(ui::darkBlue());

    // Created in tab order, top to bottom.
    for (int i : {2, 0, 3, 1})
        Label1.create(i, this);
    Combo1 = new ui::ComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // The student is fixed by the caller: the combo shows him but cannot be used to change him.
    Combo1->setEnabled(false);
    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    for (int i : {0, 1, 4, 5, 2, 3}) {
        // In a Qt dialog Enter presses an auto-default button; with this off, Enter in the date or
        // code box does not link, unlink or accept by accident.
        command1.create(i, this)->setAutoDefault(false);
    }
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setEchoMode(QLineEdit::Password);
    Text1->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // "*"
    // Whether this box is hidden is also the state of the unlinking: autorizaDesligue() takes a
    // hidden box as the first press and a shown one as the second.
    Text1->setVisible(false);
    MaskEdBox1.create(0, this);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    for (QListWidget *lista : {List1, List2}) {
        lista->setSelectionMode(QAbstractItemView::SingleSelection);
        lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }

    // seleccionaAlumnoActual() reaches this by setting the combo's index. Only origin 2,
    // modification, reads the enrolments; with any other origin the assigned list starts empty.
    connect(Combo1, &ui::ComboBox::clicked, this, ui::guarded([this] {
        if (Module1::origenAsignacion == 2)
            cargaCursosAsignados();
    }));
    onClick(command1[0], [this] {
        if (hayAlumno())
            ligaCurso();
    });
    onClick(command1[1], [this] {
        if (hayAlumno())
            autorizaDesligue();
    });
    onClick(command1[2], [this] { confirmaAsignacion(); });
    onClick(command1[3], [this] { unload(); });
    // These two buttons act on a line of the assigned list, so without a selected, non-blank line
    // they do nothing, not even the date check.
    onClick(command1[4], [this] {
        if (hayAsignadoElegido())
            abandonaRetoma();
    });
    onClick(command1[5], [this] {
        if (hayAsignadoElegido())
            finalizaCurso();
    });
    // Leaving the date box for this button does not run the box's check, so the dialog can be
    // cancelled while the date is wrong.
    setCausesValidation(command1[3], false);
    setCancelButton(command1[3]);
    // The double clicks skip hayAlumno(); ligaCurso() and desligaCurso() test the line and the
    // pending set themselves.
    connect(List2, &QListWidget::itemDoubleClicked, this, ui::guarded([this] { ligaCurso(); }));
    connect(List1, &QListWidget::itemDoubleClicked, this, ui::guarded([this] { autorizaDesligue(); }));
    // The tool tip repeats the whole line, which can be wider than the list.
    connect(List1, &QListWidget::itemClicked, this, ui::guarded([this] {
        if (QListWidgetItem *item = elegido(List1))
            List1->setToolTip(item->text());
    }));
    setCheck(MaskEdBox1[0], [this] { return validaFechaCaja(); });

    // The texts go first because disponeControles() measures the labels and buttons with them.
    cargaTextosAsignacion();
    disponeControles();
}

fasig::~fasig() = default;

void fasig::cargaTextosAsignacion()
{
    Label1[0]->setText(res(345));
    Label1[1]->setText(res(346));
    Label1[2]->setText(res(351));
    Label1[3]->setText(res(622));
    command1[0]->setText(res(347));
    command1[0]->setToolTip(res(349));
    command1[1]->setText(res(348));
    command1[1]->setToolTip(res(350));
    command1[2]->setText(res(251));
    command1[2]->setToolTip(res(359));
    command1[3]->setText(res(163));
    command1[3]->setToolTip(res(358));
    // One button serves both directions, so its caption joins two texts over two lines;
    // abandonaRetoma() decides from the course's status which of them is done.
    command1[4]->setText(res(541) + QStringLiteral("/\n") + res(543));
    command1[4]->setToolTip(res(542));
    command1[5]->setText(res(623));
    command1[5]->setToolTip(res(624));
    Combo1->setToolTip(res(353));
}

// Places in pixels, from the dialog's 9405 x 5490 twips; the buttons grow to
// their texts where this font needs it.
void fasig::disponeControles()
{
    // `y` runs down the dialog from block to block and ends as its height, so a new row has to add
    // its own height before the next one is placed.
    const int margen = 8;
    const int ancho = ui::twips(9285);
    const int derecha = ancho - margen;
    const int alto = qMax(21, Combo1->sizeHint().height());

    // The labels are white on the dark background.
    for (const auto &[i, label] : Label1) {
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->adjustSize();
    }

    // Student line, top right.
    const int anchoCombo = ui::twips(4935);
    Combo1->setGeometry(derecha - anchoCombo, margen, anchoCombo, alto);
    // The label is placed leftwards from the combo by its own width, which is right only after the
    // adjustSize() above.
    Label1[2]->move(Combo1->x() - 6 - Label1[2]->width(), margen + (alto - Label1[2]->height()) / 2);
    Label1[0]->move(margen, margen + alto - Label1[0]->height());

    int y = margen + alto + 4;
    const int altoLista = ui::twips(1680);
    List2->setGeometry(margen, y, derecha - margen, altoLista);
    y += altoLista + 8;

    // One row of buttons, the code box right of "&Cancelar".
    int anchoBoton = 0;
    int altoBoton = 0;
    // All the buttons share the size of the largest one, so a longer text in any of them widens
    // the whole row.
    for (const auto &[i, boton] : command1) {
        anchoBoton = qMax(anchoBoton, boton->sizeHint().width());
        altoBoton = qMax(altoBoton, boton->sizeHint().height());
    }
    anchoBoton = qMax(anchoBoton, ui::twips(1215));
    const int separacion = 6;
    int x = margen;
    // The same order as the tab order in the constructor: link, unlink, abandon or resume, finish,
    // accept, cancel. With buttons 81 pixels wide the code box starts at 8 + 6 * (81 + 6) = 530.
    for (int i : {0, 1, 4, 5, 2, 3}) {
        command1[i]->setGeometry(x, y, anchoBoton, altoBoton);
        x += anchoBoton + separacion;
    }
    const int altoTexto = qMax(21, Text1->sizeHint().height());
    // The code box takes what the buttons leave: its usual width, or less when the row already
    // comes near the right margin.
    Text1->setGeometry(x, y + (altoBoton - altoTexto) / 2, qMin(ui::twips(1335), derecha - x), altoTexto);
    y += altoBoton + 8;

    // The date box right, above the assigned list.
    const int anchoFecha = qMax(ui::twips(1215), MaskEdBox1[0]->fontMetrics().horizontalAdvance(
                                                     QStringLiteral("00/00/00000")) + 10);
    const int altoFecha = qMax(21, MaskEdBox1[0]->sizeHint().height());
    MaskEdBox1[0]->setGeometry(derecha - anchoFecha, y, anchoFecha, altoFecha);
    Label1[3]->move(MaskEdBox1[0]->x() - 6 - Label1[3]->width(), y + (altoFecha - Label1[3]->height()) / 2);
    Label1[1]->move(margen, y + altoFecha - Label1[1]->height());
    y += altoFecha + 4;

    List1->setGeometry(margen, y, derecha - margen, altoLista);
    y += altoLista + margen;

    // The width is given and the height is the sum of the rows, so the user cannot resize the
    // dialog.
    setFixedSize(ancho, y);
}

// The order matters: cargaCursosDisponibles() puts the student into the combo while
// Module1::alumnoActual still holds him, and seleccionaAlumnoActual() then looks for him there and
// sets it to 0.
void fasig::onLoad()
{
    setCaption(res(344));
    cargaCursosDisponibles();
    MaskEdBox1[0]->setDate(QDate::currentDate());
    seleccionaAlumnoActual();
    if (List2->count() > 0)
        List2->setCurrentRow(0);
    // Cleared at each load, so that the caller does not read the result of an earlier showing.
    confirmado = 0;

    // Centred on the window that opens it.
    ui::centreWindow(this, ui::currentForm());
}

// A student who is not in the database adds no entry; the combo stays empty, no pending set is
// made for him and hayAlumno() answers false.
void fasig::cargaCursosDisponibles()
{
    Combo1->clear();
    if (const std::optional<QString> linea = asig::lineaAlumno(*Module1::baseDatos, qint32(Module1::alumnoActual)))
        Combo1->addEntry(*linea, qlonglong(Module1::alumnoActual));
    llenaDisponibles();
}

void fasig::llenaDisponibles()
{
    List2->clear();
    for (const asig::Linea &l : asig::cursosDisponibles(*Module1::baseDatos)) {
        // Constructing the item with the list adds it there and makes the list its owner. The
        // course number travels in Qt::UserRole, so nothing has to be parsed back from the text.
        auto *item = new QListWidgetItem(l.texto, List2);
        item->setData(Qt::UserRole, l.nrocur);
    }
}

void fasig::seleccionaAlumnoActual()
{
    // Looks for the entry by the code stored with it, not by its text. When none matches,
    // `asignacion_` and Module1::alumnoActual stay as they were.
    for (int i = 0; i < Combo1->count(); ++i) {
        if (Combo1->itemData(i).toLongLong() != Module1::alumnoActual)
            continue;
        // The pending set belongs to the student found; choosing him fills the
        // assigned list when the dialog comes from modification.
        asignacion_ = std::make_unique<asig::Asignacion>(*Module1::baseDatos, qint32(Module1::alumnoActual));
        // The set has to exist by now, since the handler of this change calls
        // cargaCursosAsignados(), which lists nothing without one.
        Combo1->setListIndex(i);
        Module1::alumnoActual = 0;
        return;
    }
}

// Rebuilds the list from the database with the pending changes laid over it. The items are
// replaced, so the selection is lost and no item pointer may be kept across this call.
void fasig::cargaCursosAsignados()
{
    List1->clear();
    if (!asignacion_)
        return;
    for (const asig::Linea &l : asignacion_->cursosAsignados()) {
        auto *item = new QListWidgetItem(l.texto, List1);
        item->setData(Qt::UserRole, l.nrocur);
    }
}

// Needs both the pending set, which every change is recorded in, and a student's line in the
// combo.
bool fasig::hayAlumno() const
{
    return asignacion_ && !Combo1->currentText().trimmed().isEmpty();
}

bool fasig::hayAsignadoElegido() const
{
    const QListWidgetItem *item = elegido(List1);
    return item && !item->text().trimmed().isEmpty();
}

// 0 stands for no course: nothing selected, or a blank line. Callers test for it before they touch
// the pending set.
qint32 fasig::cursoDe(const QListWidget *lista) const
{
    const QListWidgetItem *item = elegido(lista);
    if (!item || item->text().trimmed().isEmpty())
        return 0;
    return qint32(item->data(Qt::UserRole).toLongLong());
}

// ---- the date box

bool fasig::validaFechaCaja()
{
    ui::DateBox *caja = MaskEdBox1[0];
    // An empty box is filled with today's date and passes; text that is no date gives the message
    // and false.
    if (caja->isEmpty())
        caja->setDate(QDate::currentDate());
    if (caja->state() != ui::DateBox::State::Date) {
        ui::msgBox(res(260));
        return false;
    }
    return true;
}

// The date to register; a box left empty is today, as its check makes it.
std::optional<QDate> fasig::fechaARegistrar()
{
    ui::DateBox *caja = MaskEdBox1[0];
    if (caja->isEmpty())
        caja->setDate(QDate::currentDate());
    // After this test the box holds a date, which is why the operations may read date() from it
    // once validfec() has answered true.
    if (caja->state() != ui::DateBox::State::Date) {
        ui::msgBox(res(260));
        return std::nullopt;
    }
    return caja->date();
}

// Works on the list that `cursoDeAsignados` designates, so an operation sets that field first: 0
// in ligaCurso(), 1 in abandonaRetoma() and finalizaCurso().
bool fasig::validfec()
{
    const std::optional<QDate> fecha = fechaARegistrar();
    if (!fecha)
        return false;
    const qint32 nrocur = cursoDe(cursoDeAsignados == 1 ? List1 : List2);
    // Without a chosen course there are no limits to compare with and the date passes. True
    // therefore does not mean that a course is selected; callers check that apart.
    if (nrocur == 0)
        return true;
    // fueraDeLimites() answers with the text to show; an empty text means that the date is within
    // the course.
    const QString mensaje = asig::fueraDeLimites(*fecha, asig::limitesCurso(*Module1::baseDatos, nrocur));
    if (mensaje.isEmpty())
        return true;
    ui::msgBox(mensaje);
    return false;
}

// The code depends on today's date and on the configured word, so yesterday's code no longer
// matches.
bool fasig::validaclave()
{
    return asig::claveValida(Text1->text(), settings::current().unlinkWord, QDate::currentDate());
}

bool fasig::registraDesvinculo(qint32 codfil, qint32 tipdni, qint64 nrodni, qint32 codcur)
{
    // Without a pending set there is nowhere to record the removal and the answer is false.
    return asignacion_ && asignacion_->quitaInteres(codfil, tipdni, nrodni, codcur);
}

QList<AsignacionConInteresados::Interesado> fasig::interesadosCoincidentes() const
{
    QList<AsignacionConInteresados::Interesado> lista;
    // Copies each prospect into the type the coincidence dialog knows, with its three-part key
    // first; that key comes back in desvinculaInteresado().
    for (const fasig_operaciones::Interesado &i : aux)
        lista.append({{i.codfil, i.tipdni, i.nrodni}, i.nomint, i.codcur, i.descri});
    return lista;
}

void fasig::desvinculaInteresado(const fexist_datos::ClaveInteresado &clave, int codcur)
{
    // Recorded in the pending set like any other change; cancelling the dialog also forgets this
    // removal.
    registraDesvinculo(clave.codfil, clave.tipdni, clave.nrodni, codcur);
}

// ---- the operations

void fasig::ligaCurso()
{
    cursoDeAsignados = 0;
    const QListWidgetItem *disponible = elegido(List2);
    // Nothing to link without a course, nor without a student to link it to.
    if (!disponible || disponible->text().isEmpty() || !asignacion_)
        return;
    const qint32 nrocur = qint32(disponible->data(Qt::UserRole).toLongLong());
    bool asignado = false;
    // What the list shows, compared by course number. ligaComoSeMuestra() needs it to tell whether
    // another workstation has changed the enrolment since the list was filled.
    for (int i = 0; i < List1->count() && !asignado; ++i)
        asignado = List1->item(i)->data(Qt::UserRole).toLongLong() == nrocur;
    if (!validfec())
        return;
    const QDate fecha = MaskEdBox1[0]->date();
    const QDate hoy = QDate::currentDate();
    // New or a new start as the dialog shows the course, checked against the
    // row in the one read that records the change.
    switch (asignacion_->ligaComoSeMuestra(nrocur, asignado, fecha, hoy)) {
    // The line's start date has changed, so the list is read again.
    case asig::Asignacion::Ligado::NuevoInicio:
        // Already assigned: a new start only, no prospect look-up.
        cargaCursosAsignados();
        return;
    case asig::Asignacion::Ligado::Ajena:
        // The text follows what the user saw: a listed course has lost its enrolment, an unlisted
        // one has gained it. The number is padded to five digits, 42 as 00042.
        ui::msgBox((asignado ? kQuitadaAjena : kInscripcionAjena).arg(nrocur, 5, 10, QLatin1Char('0')),
                   ui::Buttons::Ok, ui::Icon::Warning);
        cargaCursosAsignados();
        return;
    case asig::Asignacion::Ligado::Nueva:
        break;
    }
    // Builds the line as lineaAsignada() would for a course just started: the available line,
    // state A as every available course has, the start date and the text of status 0. A start on 5
    // March 2024 adds " - A - 05/03/24 - " and that text.
    const QString linea = disponible->text() + QStringLiteral(" - A - ") + asig::ddmmaa(asig::aammdd(fecha))
                          + QStringLiteral(" - ") + res(545);
    // Added at the end, where cursosAsignados() also puts the courses linked in this session, so a
    // later reload keeps its place.
    auto *item = new QListWidgetItem(linea, List1);
    item->setData(Qt::UserRole, nrocur);
    // Runs after the enrolment is recorded and for a new enrolment only; a new start has already
    // returned above.
    verificaInteresados(nrocur);
}

void fasig::verificaInteresados(qint32 nrocur)
{
    // The student by his code, not by the text of his line.
    const std::optional<asig::Alumno> alumno = asig::leeAlumno(*Module1::baseDatos, asignacion_->codalu());
    // The search text is the first four characters of the student's line, so prospects whose name
    // is written a little differently can still be found.
    if (alumno)
        aux = asignacion_->interesados(asig::buscadoDeAlumno(*alumno), nrocur);
    // The coincidence dialog lists them in its course-assignment mode and may
    // remove the course from one of them through registraDesvinculo().
    if (!aux.empty() && ui::isFormKnown(QStringLiteral("fexist")))
        if (ui::Form *f = ui::formByName(QStringLiteral("fexist")))
            f->showModal();
    // `aux` is filled only for the time the modal dialog is open; once it has closed, the
    // prospects are no longer offered.
    aux.clear();
}

void fasig::autorizaDesligue()
{
    // isHidden() tells whether this box itself was hidden, whereas isVisible() also depends on its
    // window being shown.
    if (Text1->isHidden()) {
        Text1->setVisible(true);
        ui::msgBox(QStringLiteral("Para desligar debe pedir autorización a central"));
    } else {
        if (validaclave())
            desligaCurso();
        // The box is hidden again whether the code was right or wrong, so each unlinking, and each
        // new try, starts from the first press.
        Text1->setVisible(false);
    }
    // Emptied on both presses, so that no code stays typed for the next course.
    Text1->clear();
}

void fasig::desligaCurso()
{
    QListWidgetItem *item = elegido(List1);
    if (!item || item->text().trimmed().isEmpty() || !asignacion_)
        return;
    const qint32 nrocur = qint32(item->data(Qt::UserRole).toLongLong());
    // Asks only when days of attendance would be lost with the enrolment; a course without any is
    // unlinked at once.
    if (asignacion_->diasPresentes(nrocur) > 0
        && ui::msgBox(res(357), ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    asignacion_->desliga(nrocur);
    // takeItem() hands the item over to the caller, so it must be deleted here. Only this line
    // goes; the rest of the list is not read again.
    delete List1->takeItem(List1->row(item));
}

// One action in two directions. Status 0 (studying) or 2 (finished) becomes abandoned; anything
// else, such as 1 (abandoned), goes back to studying.
void fasig::abandonaRetoma()
{
    cursoDeAsignados = 1;
    const qint32 nrocur = cursoDe(List1);
    if (nrocur == 0 || !asignacion_)
        return;
    const std::optional<asig::Inscripcion> fila = asignacion_->inscripcion(nrocur);
    if (!fila)
        return;   // gone meanwhile: nothing to change
    const QDate hoy = QDate::currentDate();
    bool ok = false;
    const double asiste = fila->asiste.toDouble(&ok);
    // Null is tested apart, so that a missing status is not taken for the 0 of a student who is
    // studying.
    if (!fila->asiste.isNull() && ok && (asiste == 0 || asiste == 2)) {
        if (validfec())
            asignacion_->abandona(nrocur, MaskEdBox1[0]->date(), hoy);
    } else {
        // Resuming clears the end date and records none, so the date box is not checked here.
        asignacion_->retoma(nrocur, hoy);
    }
    cargaCursosAsignados();
}

void fasig::finalizaCurso()
{
    cursoDeAsignados = 1;
    if (!validfec() || !asignacion_)
        return;
    const qint32 nrocur = cursoDe(List1);
    // validfec() also answers true when no line is chosen, so the course is tested again before
    // anything is recorded.
    if (nrocur == 0)
        return;
    asignacion_->finaliza(nrocur, MaskEdBox1[0]->date(), QDate::currentDate());
    cargaCursosAsignados();
}

// Accepting either writes the whole set and closes, or writes nothing and leaves the dialog open
// on fresh lists.
void fasig::confirmaAsignacion()
{
    if (asignacion_ && asignacion_->aplica() == asig::Asignacion::Resultado::Conflicto) {
        // The transaction has ended: say so, then show the database as it is.
        const qint32 ajena = asignacion_->inscripcionAjena();
        // The set is dropped before the lists are filled, since cargaCursosAsignados() would
        // otherwise lay the rejected changes over the database again.
        asignacion_->descarta();
        // A number other than 0 means that the conflict was an enrolment made elsewhere, which the
        // message can name; any other conflict gets the general text.
        ui::msgBox(ajena != 0 ? kAceptaAjena.arg(ajena, 5, 10, QLatin1Char('0')) : kCambioAjeno,
                   ui::Buttons::Ok, ui::Icon::Warning);
        llenaDisponibles();
        if (List2->count() > 0)
            List2->setCurrentRow(0);
        cargaCursosAsignados();
        return;
    }
    // Set before unload(), so that the caller finds it once the dialog has closed.
    confirmado = 1;
    unload();
}
