/*
 * Builds and runs the window that browses and corrects student records. The grid gives only the
 * row: its first column supplies the code, the whole record is read for that code and the shared
 * form object puts it in the boxes. leido_ and mostrado_ are set together at that moment and later
 * tell a save which student to write and what values the row must still hold. Module1::seleccion
 * can name a student to stand on and, once handled, decides which window appears on closing.
 * Controls must exist before they are bound, and captions and lists be loaded before the layout
 * measures them.
 */
#include "students/fmodalu.h"

#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "program/Module1.h"
#include "program/aplicacion.h"
#include "program/informe.h"
#include "program/principal.h"
#include "resources/strings.h"
#include "students/faltalum_alta.h"
#include "students/ficha_alumno.h"

#include <QKeyEvent>
#include <QPalette>
#include <QPixmap>

#include <algorithm>

namespace {

const QString kEspacios = QStringLiteral("         ");

const QString kAlumnoNoEncontrado =
    QStringLiteral("El alumno ya no existe: otro usuario lo ha dado de baja.");

// The text boxes this window numbers its own way (the others are the
// student form's), by index.
const QHash<int, QString> &cajasDeLaModificacion()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for as long as the window lives.
    static const QHash<int, QString> campos = {
        {7, QStringLiteral("telefono")},  {13, QStringLiteral("filori")},  {15, QStringLiteral("codest1")},
        {17, QStringLiteral("codest2")},  {21, QStringLiteral("codest3")}, {22, QStringLiteral("codest4")},
        {23, QStringLiteral("codest5")},  {24, QStringLiteral("codest6")},
        {18, QStringLiteral("fechamodificacion")}, {19, QStringLiteral("email")},
    };
    return campos;
}

} // namespace

fmodalu::fmodalu()
{
    setObjectName(QStringLiteral("fmodalu"));
    setCounted(true);
    setEnterMovesFocus(true);
    setFrame(ui::Frame::Minimizable);

    setBackColor(ui::darkBlue());

    for (int i = 0; i <= 32; ++i)
        Label1.create(i, this);

    // Created in the order the focus travels.
    for (int i : {0, 1, 2, 10, 11})
        text1.create(i, this);
    MaskEdBox1.create(1, this);
    Combo1.create(4, this);
    for (int i : {3, 4, 5})
        text1.create(i, this);
    Combo1.create(0, this);
    text1.create(9, this);
    text1.create(8, this);
    text1.create(6, this);
    text1.create(13, this);
    text1.create(12, this);
    Combo1.create(2, this);
    text1.create(14, this);
    Combo1.create(3, this);
    text1.create(16, this);
    MaskEdBox1.create(0, this);
    text1.create(7, this);
    text1.create(18, this);
    for (int i : {15, 17, 21, 22, 23, 24})
        text1.create(i, this);
    Combo1.create(1, this);
    // Groups 8 to 11 come first because disponeMarcosSiNo puts them at the left of the upper row,
    // ahead of group 0.
    for (int i : {8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7})
        creaMarcoSiNo(i, this, Frame1, Option1, Option2);
    for (int i : {25, 26, 28, 27, 29, 30, 31, 19})
        text1.create(i, this);
    Check1 = new QCheckBox(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    command1.create(5, this);
    // Created before Image1 because later siblings are stacked on top: this caption lies under the
    // picture box and shows through while the box is unfilled.
    Label1.create(33, this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The same order in which disponeControles stacks these buttons from top to bottom, so the
    // focus moves down the column.
    for (int i : {4, 2, 3, 1, 0})
        command1.create(i, this);
    butsalir = new QPushButton(this);
    butsalir->setObjectName(QStringLiteral("butsalir"));
    for (int i = 0; i <= 6; ++i)
        Line1.create(i, this);

    formulario_.enlaza(text1, cajasDeLaModificacion(), MaskEdBox1, Option1, Option2);

    // Shown only: the registration date, the modification date, codest4 and
    // obs2 (the head office's import keeps the last two).
    for (int i : {22, 30})
        text1[i]->setReadOnly(true);
    text1[18]->setReadOnly(true);
    text1[18]->setEnabled(false);
    MaskEdBox1[1]->setReadOnly(true);
    text1[25]->setMinimumHeight(0);
    // Gives each pair a chosen button before any record is shown.
    for (int i = 0; i < 12; ++i)
        Option2[i]->setChecked(true);

    DBGrid1->setAllowUpdate(false);
    DBGrid1->setAllowAddNew(false);
    DBGrid1->setAllowDelete(false);
    connect(DBGrid1, &ui::DataGrid::rowColChanged, this,
            ui::guarded([this](int, int) { posicionaYMuestra(); }));
    // Columns 3 and 4 have no order of their own, so a click on their headers leaves the list as
    // it is.
    connect(DBGrid1, &ui::DataGrid::headClick, this, ui::guarded([this](int col) {
        if (const auto orden = fmodalu_datos::ordenDeColumna(col))
            ordena(*orden);
    }));
    // Home and End go to the first and last row, not column; with 40 rows End goes to row 39. Both
    // return true even when the list is empty.
    DBGrid1->setKeyHook([this](QKeyEvent *e) {
        if (e->key() == Qt::Key_End || e->key() == Qt::Key_Home) {
            if (DBGrid1->recordCount() > 0)
                DBGrid1->setCurrentRow(e->key() == Qt::Key_End ? DBGrid1->recordCount() - 1 : 0);
            return true;
        }
        return false;
    });

    Image1->setScaledContents(true);
    Image1->setFrameShape(QFrame::Box);
    Image1->setAutoFillBackground(false);

    setCheck(MaskEdBox1[0], [this] { return validaFecha(); });
    setCheck(text1[13], [this] { return validaFilial(); });
    setCheck(text1[14], [this] { return validaDocumento(); });

    onClick(command1[0], [this] { cancelar(); });
    onClick(command1[1], [this] { modificaAlumno(); });
    onClick(command1[2], [this] { abreAsignacion(); });
    onClick(command1[3], [this] { abreBusqueda(); });
    onClick(command1[4], [this] { imprimeFicha(); });
    // The check is made here because asignaFoto does not repeat it, and without a student
    // codigoActual would give it -1.
    onClick(command1[5], [this] { if (hayAlumno()) asignaFoto(); });
    onClick(butsalir, [this] { salir(); });
    connect(Check1, &QCheckBox::clicked, this, ui::guarded([this] { visualizaFoto(); }));
    // These two buttons are exempt from the checks set above, so the user can leave while a box
    // still holds a refused value.
    setCausesValidation(command1[0], false);
    setCausesValidation(butsalir, false);
    setCancelButton(command1[0]);
}

// The order matters: texts and lists are loaded first because the layout measures them, the window
// is centred once its size is fixed, and ordena comes last because it fills the grid, which needs
// its database by then.
void fmodalu::onLoad()
{
    // Only levels up to 1 may edit these two boxes. modificaAlumno makes the same test on saving
    // and drops both name columns for everyone else, so the two places must change together.
    const bool cambiaNombre = Module1::nivelUsuario <= 1;
    text1[0]->setReadOnly(!cambiaNombre);
    text1[1]->setReadOnly(!cambiaNombre);
    setCaption(res(526));
    cargaTextosModificacion();
    disponeControles();
    // Centred on the window that opens it (the main window, the student list
    // or the coincidence dialog).
    ui::centreWindow(this, ui::currentForm());
    // The grid gets a plain pointer; the connection stays owned by Module1.
    DBGrid1->setDatabase(Module1::baseDatos.get());
    DBGrid1->setBackColor(Qt::white);
    DBGrid1->setForeColor(principal::colorListado());
    // Stays hidden until visualizaFoto finds Check1 ticked.
    Label1[33]->setVisible(false);
    Module1::alumnoActual = 0;
    ordena(fmodalu_datos::Orden::Apellido);
}

void fmodalu::cargaTextosModificacion()
{
    // Captions: the student form's, then this window's own.
    rotulaFormulario(Label1, Frame1, Option1, Option2);
    const struct { int label; int texto; } etiquetas[] = {
        {19, 127}, {20, 283}, {29, 266}, {30, 156}, {31, 278}, {33, 619}};
    for (const auto &e : etiquetas)
        Label1[e.label]->setText(res(e.texto));
    butsalir->setText(res(103));
    butsalir->setToolTip(res(104));
    const struct { int boton; int texto; int ayuda; } botones[] = {
        {0, 163, 235}, {1, 233, 234}, {2, 356, 355}, {3, 536, 537}, {4, 550, 551}, {5, 620, 0}};
    for (const auto &b : botones) {
        command1[b.boton]->setText(res(b.texto));
        // A 0 in the table means no tooltip, as for command1[5].
        if (b.ayuda)
            command1[b.boton]->setToolTip(res(b.ayuda));
    }
    Check1->setText(res(618));

    // The lists, the student form's and the state, each set to its position
    // in the sorted list.
    formulario_.llenaListas(Combo1);
    formulario_.lista(QStringLiteral("estado"), Combo1[4]);
    // Positions count from 0, so Combo1[1] starts on its fourth entry. A new entry that sorts
    // ahead of the chosen one changes what is preselected here.
    const struct { int combo; int posicion; } posiciones[] = {{0, 1}, {1, 3}, {2, 0}, {3, 0}, {4, 0}};
    for (const auto &p : posiciones)
        Combo1[p.combo]->setListIndex(p.posicion);
}

// Design coordinates in twips are turned into pixels, then widened where a caption or size hint
// needs more. Later pieces are placed from earlier ones: the photo controls push the picture, the
// picture pushes the button column, and those edges set the window size, so blocks cannot be
// reordered freely.
void fmodalu::disponeControles()
{
    QFont grande(QStringLiteral("Arial"));
    grande.setPointSizeF(9.75);
    for (const auto &[i, label] : Label1) {
        const bool chica = (i >= 23 && i <= 28) || i == 32;
        if (!chica)
            label->setFont(grande);
        // Has to follow the font change: the box adjustment further down relies on the real right
        // edge of captions 23 to 25.
        label->adjustSize();
    }
    const struct { int label; int x; int y; } rotulos[] = {
        {0, 120, 157},   {1, 120, 465},   {2, 120, 780},   {3, 120, 1725},  {4, 1800, 1725},
        {5, 3120, 1725}, {6, 3765, 2040}, {7, 4320, 1725}, {8, 120, 2040},  {9, 7320, 1725},
        {10, 120, 1095}, {11, 120, 1410}, {16, 120, 2355}, {13, 3780, 2355}, {14, 6045, 2355},
        {15, 7680, 2355}, {12, 120, 2670}, {17, 6600, 2985}, {18, 4320, 2670}, {30, 4680, 1410},
        {19, 7200, 2700}, {29, 6840, 2040}, {20, 7320, 1410}, {31, 120, 2985}, {21, 2400, 2985},
        {22, 5280, 4245}, {23, 1455, 4755}, {24, 4785, 5070}, {25, 1440, 5070}, {26, 120, 5520},
        {27, 120, 5835}, {28, 120, 6150}, {32, 120, 6465}, {33, 6885, 5715}};
    for (const auto &r : rotulos)
        Label1[r.label]->move(ui::twips(r.x), ui::twips(r.y));

    const struct { int box; ui::TwipsRect lugar; } cajas[] = {
        {0, {1680, 120, 2535, 315}},   {1, {1680, 435, 2535, 315}},   {2, {1680, 750, 2535, 315}},
        {3, {840, 1695, 855, 315}},    {4, {2280, 1695, 735, 315}},   {5, {3600, 1695, 615, 315}},
        {6, {4560, 2010, 1935, 315}},  {8, {1440, 2010, 2055, 315}},  {9, {8520, 1695, 855, 315}},
        {10, {1680, 1065, 2535, 315}}, {11, {1680, 1380, 2535, 315}}, {12, {1440, 2325, 2055, 315}},
        {14, {6600, 2325, 975, 315}},  {16, {2040, 2640, 2175, 315}}, {7, {8040, 2640, 1335, 315}},
        {13, {8400, 2010, 975, 315}},  {18, {1440, 2955, 855, 315}},  {15, {4320, 2955, 360, 315}},
        {17, {4680, 2955, 360, 315}},  {21, {5040, 2955, 360, 315}},  {22, {5400, 2955, 360, 315}},
        {23, {5760, 2955, 360, 315}},  {24, {6120, 2955, 375, 315}},  {25, {6120, 4125, 1815, 495}},
        {26, {2775, 4695, 2460, 315}}, {27, {6105, 5010, 1800, 315}}, {28, {2775, 5010, 1830, 315}},
        {29, {960, 5460, 4305, 315}},  {30, {960, 5775, 4305, 315}},  {31, {960, 6090, 4305, 315}},
        {19, {960, 6405, 4305, 315}}};
    for (const auto &c : cajas)
        ui::setTwipsGeometry(text1[c.box], c.lugar);
    // A box that would run under its caption starts after it, keeping its right edge.
    const int separacionRotulo = ui::twips(60);
    for (const auto &[rotulo, caja] : {std::pair{23, 26}, {24, 27}, {25, 28}}) {
        QLineEdit *box = text1[caja];
        const int desde = Label1[rotulo]->geometry().right() + separacionRotulo;
        // Qt's right() is x + width - 1, hence the + 1. A box covering pixels 185 to 348 whose
        // caption ends at 200, with a gap of 4, starts at 204 and gets a width of 348 + 1 - 204 =
        // 145.
        if (box->x() < desde)
            box->setGeometry(desde, box->y(), box->geometry().right() + 1 - desde, box->height());
    }
    ui::setTwipsGeometry(Combo1[0], {5280, 1695, 1815, 315});
    ui::setTwipsGeometry(Combo1[1], {7800, 2955, 1575, 315});
    ui::setTwipsGeometry(Combo1[2], {5160, 2325, 735, 315});
    ui::setTwipsGeometry(Combo1[3], {8280, 2325, 1095, 315});
    ui::setTwipsGeometry(Combo1[4], {8160, 1380, 1215, 315});
    ajustaFilaDocumento(Combo1, Label1, text1);
    const int separacion = ui::twips(90);
    // Widens these lists to their size hint and never narrows them below the design width.
    for (int i : {0, 1, 4})
        Combo1[i]->resize(qMax(Combo1[i]->width(), Combo1[i]->sizeHint().width()), Combo1[i]->height());
    ui::setTwipsGeometry(MaskEdBox1[0], {5880, 2640, 1095, 315});
    ui::setTwipsGeometry(MaskEdBox1[1], {6000, 1380, 1095, 315});
    ensanchaFechas({MaskEdBox1[0], MaskEdBox1[1]});

    disponeMarcosSiNo(Frame1, Option1, Option2, {
        {8, 45, 3345},   {9, 1365, 3345}, {10, 2685, 3345}, {11, 4005, 3345},
        {0, 5475, 3345}, {1, 6820, 3345}, {2, 8160, 3345},  {3, 45, 4035},
        {4, 1365, 4035}, {5, 2685, 4035}, {6, 4005, 4035},  {7, 45, 4710}});

    ui::setTwipsGeometry(DBGrid1, {4320, 0, 5175, 1365});
    // Columns follow the select list in fmodalu_datos.cpp: code, surname, names, address, birth
    // date. The code must stay in column 0, where codigoActual reads it.
    DBGrid1->setColumnCaption(0, res(281));
    DBGrid1->setColumnCaption(1, kEspacios + res(274));
    DBGrid1->setColumnCaption(2, kEspacios + res(275));
    DBGrid1->setColumnCaption(3, kEspacios + res(276));
    DBGrid1->setColumnCaption(4, res(277));
    const int anchos[] = {610, 1700, 1700, 2000, 1650};
    for (int i = 0; i < 5; ++i)
        DBGrid1->setColumnWidth(i, anchos[i]);
    DBGrid1->setColumnFormat(4, QStringLiteral("dd/mm/yyyy"));

    // Photo.
    ui::setTwipsGeometry(Check1, {5400, 5670, 1185, 330});
    Check1->resize(qMax(Check1->width(), Check1->sizeHint().width()), Check1->height());
    QPalette claro = Check1->palette();
    // The default text colour would be hard to read on the dark blue window.
    claro.setColor(QPalette::WindowText, Qt::white);
    Check1->setPalette(claro);
    ui::setTwipsGeometry(command1[5], {5400, 6210, 1140, 400});
    command1[5]->resize(qMax(command1[5]->width(), command1[5]->sizeHint().width()), command1[5]->height());
    ui::setTwipsGeometry(Image1, {6600, 5445, 1320, 1320});
    // Keeps the picture clear of the check box and photo button, which may have grown. At 15 twips
    // to the pixel a check box of design width ends at pixel 438, so the picture moves from 440 to
    // 438 + 6 = 444.
    Image1->move(std::max({Image1->x(), Check1->geometry().right() + separacion,
                      command1[5]->geometry().right() + separacion}),
                 Image1->y());
    // Only x is recomputed; the design height already falls within the picture box.
    Label1[33]->move(Image1->x() + (Image1->width() - Label1[33]->width()) / 2, Label1[33]->y());
    Label1[33]->lower();

    // The buttons at the lower right.
    int anchoBoton = ui::twips(1455);
    for (int i : {4, 2, 3, 1, 0})
        anchoBoton = qMax(anchoBoton, command1[i]->sizeHint().width());
    anchoBoton = qMax(anchoBoton, butsalir->sizeHint().width());
    const int altoBoton = qMax(ui::twips(380), command1[1]->sizeHint().height());
    // Starts further right than designed when the picture has been pushed towards the buttons.
    const int xBotones = qMax(ui::twips(8040), Image1->geometry().right() + separacion + ui::twips(60));
    int y = ui::twips(4480);
    for (QPushButton *b : {command1[4], command1[2], command1[3], command1[1], command1[0], butsalir}) {
        b->setGeometry(xBotones, y, anchoBoton, altoBoton);
        y += altoBoton;
    }
    // The window keeps its design size unless the button column, the grid or Combo1[3] reaches
    // beyond it.
    const int ancho = std::max({ui::twips(9480), xBotones + anchoBoton, DBGrid1->geometry().right() + 1,
                                Combo1[3]->geometry().right() + ui::twips(105)});
    const int alto = std::max({ui::twips(6795), y, Image1->geometry().bottom() + ui::twips(30)});

    // The separators come last because they run to the final width and height.
    const int xLinea = xBotones - ui::twips(30);
    lineaSeparadora(Line1[0], 0, ui::twips(3330), ancho, ui::twips(3330) + 1);
    lineaSeparadora(Line1[1], 0, ui::twips(4005), ancho, ui::twips(4005) + 1);
    lineaSeparadora(Line1[2], ui::twips(5340), ui::twips(3330) + 1, ui::twips(5340) + 1, ui::twips(4005));
    lineaSeparadora(Line1[3], xLinea, ui::twips(4455) + 1, xLinea + 1, alto);
    lineaSeparadora(Line1[4], 0, ui::twips(5400), xLinea, ui::twips(5400) + 1);
    lineaSeparadora(Line1[5], ui::twips(5340), ui::twips(5400) + 1, ui::twips(5340) + 1, alto);
    lineaSeparadora(Line1[6], xLinea + 1, ui::twips(4455), ancho, ui::twips(4455) + 1);

    setFixedSize(ancho, alto);
}

// ---- the list

void fmodalu::ordena(fmodalu_datos::Orden orden)
{
    // Remembered so that orden() can tell the search dialog how the list is sorted.
    orden_ = orden;
    // Every student of the branch: the codes are read in the list's order,
    // the rest of a row when it is shown.
    DBGrid1->setKeyedSql(fmodalu_datos::sqlLista(orden), QStringLiteral("codalu"));
}

bool fmodalu::hayAlumno() const
{
    // Rows count from 0, so an empty list accepts none, and neither does a current row left past
    // the end.
    return DBGrid1->currentRow() >= 0 && DBGrid1->currentRow() < DBGrid1->recordCount();
}

qint64 fmodalu::codigoActual() const
{
    // -1 stands for no current student; callers that act on a student test hayAlumno first.
    return hayAlumno() ? DBGrid1->value(DBGrid1->currentRow(), 0).toLongLong() : -1;
}

void fmodalu::onActivate()
{
    posicionaYMuestra();
}

// Moving the column or row here can raise rowColChanged, which calls this method again;
// enPosicion_ turns those nested calls away so the student is read once, at the end. With an empty
// list it returns before looking at the selection, which therefore stays pending.
void fmodalu::posicionaYMuestra()
{
    if (!hayAlumno() || enPosicion_)
        return;
    enPosicion_ = true;
    // Clears the flag on every way out, exceptions included. If it stayed set, no later row change
    // would show its student.
    struct Fin { bool &b; ~Fin() { b = false; } } fin{enPosicion_};
    if (DBGrid1->currentColumn() != 0)
        DBGrid1->setCurrentColumn(0);
    // A selection of "A125" moves to the row with code 125 and then becomes "a". When the code is
    // not in the list the current row stays, but the request is still marked handled and is not
    // tried again.
    if (const auto codigo = fmodalu_datos::codigoPendiente(Module1::seleccion)) {
        const int fila = DBGrid1->findRow(QStringLiteral("codalu"), *codigo);
        if (fila >= 0)
            DBGrid1->setCurrentRow(fila);
        Module1::seleccion = fmodalu_datos::seleccionAtendida(Module1::seleccion);
    }
    muestraAlumno();
}

// Reads the row afresh instead of using the grid, which holds five columns only. If the student is
// gone, mostrado_ becomes -1 and the boxes keep their old contents, but modificaAlumno then
// refuses to save them.
void fmodalu::muestraAlumno()
{
    const qint64 codigo = codigoActual();
    leido_ = fmodalu_datos::leeAlumno(*Module1::baseDatos, codigo);
    mostrado_ = leido_.isEmpty() ? -1 : codigo;
    if (!leido_.isEmpty())
        formulario_.muestra(ficha_alumno::valoresDe(leido_));
    muestraFoto();
}

// ---- photo

void fmodalu::muestraFoto()
{
    // Starts empty, so an unticked box, a missing file or an unreadable picture clears the photo
    // of the previous student.
    QPixmap foto;
    if (Check1->isChecked() && hayAlumno()) {
        const QString archivo = fmodalu_datos::archivoFoto(settings::current().fotosFolder(),
                                                           Module1::datosFilial, codigoActual());
        if (!archivo.isEmpty())
            foto = QPixmap::fromImage(fmodalu_datos::leeFoto(archivo));
    }
    Image1->setPixmap(foto);
    // The box hides "Sin foto" beneath it only while it holds a picture.
    Image1->setAutoFillBackground(!foto.isNull());
}

void fmodalu::visualizaFoto()
{
    // The caption follows the tick, so "Sin foto" is seen only when photos are wanted and there is
    // none to show.
    Label1[33]->setVisible(Check1->isChecked());
    muestraFoto();
}

void fmodalu::asignaFoto()
{
    ui::SaveFileRequest pedido;
    pedido.title = res(616);
    pedido.filterDescription = res(617) + QStringLiteral("(*.jpg)");
    pedido.filterPatterns = {QStringLiteral("*.jpg")};
    pedido.directory =
        fmodalu_datos::carpetaDialogoFoto(settings::current().fotosFolder(), settings::current().exchangeRoot());
    // The chosen path is the photo to copy from, so it must name an existing jpg; the destination
    // name is worked out from the branch and student code.
    const std::optional<QString> elegido = ui::saveFileDialog(pedido);
    if (!elegido || elegido->isEmpty())
        return;
    const fmodalu_datos::ResultadoFoto r = fmodalu_datos::asignaFoto(
        *elegido, settings::current().fotosFolder(), Module1::datosFilial, codigoActual());
    // Only a failure carries a message. SinCambios means the chosen file already is this student's
    // photo, so nothing needs saving or redrawing.
    switch (r.foto) {
    case fmodalu_datos::Foto::Fallida:
        ui::msgBox(r.mensaje);
        return;
    case fmodalu_datos::Foto::SinCambios:
        return;
    case fmodalu_datos::Foto::Copiada:
        break;
    }
    // Saves the form's contents too, through the same handler as a click by the user, with its
    // messages.
    command1[1]->click();
    // Needed even after the save, because modificaAlumno can return early without showing the
    // student again.
    muestraFoto();
}

// ---- field checks

bool fmodalu::validaFecha()
{
    if (faltalum_alta::fechaAceptada(MaskEdBox1[0]->maskedText(), faltalum_alta::Fecha::Nacimiento,
                                     QDate::currentDate()))
        return true;
    ui::msgBox(res(260));
    return false;
}

bool fmodalu::validaFilial()
{
    // Tests whether a number was read, not its value: an optional holding 0 counts as true.
    if (ficha_alumno::leeNumero(text1[13]->text()))
        return true;
    ui::msgBox(res(326));
    return false;
}

bool fmodalu::validaDocumento()
{
    const std::optional<qint32> numero = ficha_alumno::leeNumero(text1[14]->text());
    if (!numero) {
        ui::msgBox(res(524));
        return false;
    }
    // With no type chosen the QVariant is invalid and toInt() gives 0, so the search runs with
    // type 0.
    const QVariant tipo = Combo1[2]->listIndex() >= 0 ? Combo1[2]->currentData() : QVariant();
    // Passing mostrado_ leaves the student's own record out, otherwise an unchanged document would
    // be reported as a duplicate.
    const std::optional<QString> otro =
        fmodalu_datos::documentoDeOtro(*Module1::baseDatos, tipo.toInt(), *numero, mostrado_);
    if (otro) {
        ui::msgBox(res(525) + QLatin1Char('\r') + *otro);
        return false;
    }
    return true;
}

// ---- buttons

void fmodalu::modificaAlumno()
{
    // mostrado_ is tested as well as the row, because the row may belong to a student whose record
    // could not be read.
    if (!hayAlumno() || mostrado_ < 0)
        return;
    if (!formulario_.numerosExportables())
        return;
    const int fila = DBGrid1->currentRow();
    const QVariantMap campos = ficha_alumno::camposModificacion(formulario_.lee(), QDate::currentDate());
    // Writes to mostrado_, the student the boxes belong to, and passes leido_ so that the update
    // can detect a change made since it was read.
    const fmodalu_datos::Resultado r = fmodalu_datos::modificaAlumno(
        *Module1::baseDatos, mostrado_, leido_, campos, Module1::nivelUsuario <= 1);
    // Reading again drops the user's edits and takes the other user's values as the new basis for
    // comparison.
    if (r == fmodalu_datos::Resultado::Conflicto) {
        ui::msgBox(db::writeConflictError().message());
        muestraAlumno();
        return;
    }
    DBGrid1->refresh();
    // The list may be shorter after the refresh: if row 9 was the last of 10 and one is gone,
    // min(9, 8) selects row 8.
    if (DBGrid1->recordCount() > 0)
        DBGrid1->setCurrentRow(qMin(fila, DBGrid1->recordCount() - 1));
    // Renews leido_ with the saved values; with the old ones the next save would look like a
    // conflict.
    muestraAlumno();
    ui::msgBox(r == fmodalu_datos::Resultado::Guardado ? res(279) : kAlumnoNoEncontrado);
    DBGrid1->setFocus();
}

void fmodalu::abreAsignacion()
{
    if (!hayAlumno())
        return;
    // Both values are set before the window opens, since they tell it which student to work on and
    // where it was opened from.
    Module1::alumnoActual = long(codigoActual());
    Module1::origenAsignacion = 2;
    if (ui::Form *asignacion = ui::formByName(QStringLiteral("fasig")))
        asignacion->showModal();
}

void fmodalu::imprimeFicha()
{
    if (!hayAlumno())
        return;
    // Asked before alumnoActual is touched, so without a printer nothing changes.
    if (!Module1::hayImpresora())
        return;
    Module1::alumnoActual = long(codigoActual());
    informe::pideFicha(long(codigoActual()));
}

void fmodalu::abreBusqueda()
{
    if (ui::Form *busqueda = ui::formByName(QStringLiteral("fbuscaalu")))
        busqueda->showModal();
}

// ---- closing

void fmodalu::onUnload()
{
    // Only the handled marks "a" and "b" lead back to another window; a request still pending
    // matches neither and ends at the main window.
    const QString seleccion = Module1::seleccion;
    if (seleccion == QLatin1String("a")) {
        ui::Form *lista = ui::findForm(QStringLiteral("flistalum"));
        if (lista && !lista->isMinimized() && !lista->isMaximized()) {
            lista->show();
            return;
        }
    } else if (seleccion == QLatin1String("b")) {
        if (ui::Form *registro = ui::findForm(QStringLiteral("faltalum"))) {
            // Read before show(), so the test below does not depend on what show() does to the
            // window state.
            const bool minimizado = registro->isMinimized();
            registro->show();
            if (minimizado) {
                registro->restore();
                return;
            }
        }
    }
    aplicacion::muestraPrincipal();
}

void fmodalu::cancelar()
{
    unload();
}

void fmodalu::salir()
{
    aplicacion::saleDelProgramaDesde(*this);
}
