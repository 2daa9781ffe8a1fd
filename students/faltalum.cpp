/*
 * Enters a new student: the window proposes the number after the last one, gathers the fields,
 * checks some of them on the way and writes one record. The constructor creates the controls and
 * connects their reactions; loading then sets texts and list defaults, and only afterwards the
 * layout, which measures those texts. Saving takes the code from box 32 and tests it again,
 * because the proposal reserves nothing. After a save the window offers courses and printing, then
 * clears itself for another student. Module1 supplies the database and the branch data, and
 * carries the student's code to the courses window.
 */
#include "students/faltalum.h"

#include "platform/db/database.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "program/Module1.h"
#include "program/aplicacion.h"
#include "program/informe.h"
#include "resources/strings.h"
#include "students/faltalum_alta.h"

#include <QPalette>

#include <algorithm>

namespace {

// Messages whose texts the window keeps in its code.
const QString kTituloAlta = QStringLiteral("Alta de Alumnos");
const QString kCodigoTomado =
    QStringLiteral("Número de socio dado de alta recientemente, se cambiará el número.");
const QString kFaltanDatos = QStringLiteral("Verifique si ingresó los datos obligatorios.");
const QString kAsignarCursos = QStringLiteral("Desea Asignarle Cursos ahora?");
const QString kElAlumno = QStringLiteral("El Alumno : ");
const QString kCodigoExcedido =
    QStringLiteral("Se agotó la numeración de alumnos (999999): no se pueden dar de alta alumnos.");

// The text boxes this window numbers its own way (the others are the
// student form's), by index.
const QHash<int, QString> &cajasDelAlta()
{
    // Built on the first call and then shared by reference. The keys are indexes of text1 and do
    // not follow the field names: codest4 is box 24, but codest5 and codest6 are boxes 13 and 15.
    static const QHash<int, QString> campos = {
        {32, QStringLiteral("codalu")},  {33, QStringLiteral("telefono")}, {34, QStringLiteral("filori")},
        {21, QStringLiteral("codest1")}, {22, QStringLiteral("codest2")},  {23, QStringLiteral("codest3")},
        {24, QStringLiteral("codest4")}, {13, QStringLiteral("codest5")},  {15, QStringLiteral("codest6")},
        {17, QStringLiteral("email")},
    };
    return campos;
}

} // namespace

// All controls must exist before enlaza binds them to their fields. The indexes of text1 have gaps
// (7, 18, 19 and 20 are not created), so code that visits every box iterates the array instead of
// counting.
faltalum::faltalum()
{
    setObjectName(QStringLiteral("faltalum"));
    setCounted(true);
    setEnterMovesFocus(true);
    setFrame(ui::Frame::Minimizable);

    setBackColor(ui::darkBlue());

    for (int i = 0; i <= 32; ++i)
        Label1.create(i, this);

    // Created in the order the focus travels: row by row, the yes/no pairs,
    // the coverage and remarks, the buttons.
    text1.create(32, this);
    text1.create(0, this);
    text1.create(1, this);
    text1.create(10, this);
    text1.create(2, this);
    text1.create(3, this);
    text1.create(11, this);
    text1.create(4, this);
    text1.create(5, this);
    Combo1.create(0, this);
    Combo1.create(1, this);
    text1.create(8, this);
    text1.create(6, this);
    text1.create(9, this);
    text1.create(12, this);
    Combo1.create(2, this);
    text1.create(14, this);
    Combo1.create(3, this);
    text1.create(16, this);
    MaskEdBox1.create(0, this);
    MaskEdBox1.create(1, this);
    for (int i : {21, 22, 23, 24, 13, 15, 33, 34})
        text1.create(i, this);
    // Group 7 is left out here and created after box 25, which keeps that box between groups 6 and
    // 7 in the focus order.
    for (int i : {8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6})
        creaMarcoSiNo(i, this, Frame1, Option1, Option2);
    text1.create(25, this);
    creaMarcoSiNo(7, this, Frame1, Option1, Option2);
    for (int i : {26, 27, 28, 29, 30, 31, 17})
        text1.create(i, this);
    command1.create(1, this);
    command1.create(0, this);
    butsalir = new QPushButton(this);
    butsalir->setObjectName(QStringLiteral("butsalir"));
    for (int i : {0, 1, 2}) {
        Line1.create(i, this);
        Line2.create(i, this);
    }

    // The form: every box bound to its field, limited to its width.
    formulario_.enlaza(text1, cajasDelAlta(), MaskEdBox1, Option1, Option2);

    // As designed: the code and codest4 closed to typing, the university
    // studies hidden, primary and secondary studies "Si", the others "No"
    // (set before the reactions are connected: the design runs none).
    for (int i : {32, 24}) {
        // Read-only alone would still let the box take the focus; NoFocus keeps Tab and the mouse
        // from stopping there.
        text1[i]->setReadOnly(true);
        text1[i]->setFocusPolicy(Qt::NoFocus);
    }
    QPalette cian = text1[32]->palette();
    cian.setColor(QPalette::Base, Qt::cyan);
    text1[32]->setPalette(cian);
    for (int i = 0; i < 12; ++i)
        (i == 8 || i == 9 ? Option1[i] : Option2[i])->setChecked(true);
    // Agrees with group 10 starting at "No". It has to be hidden by hand because eligeEstudios is
    // not connected yet.
    Frame1[11]->setVisible(false);

    connect(Combo1[3], &ui::ComboBox::clicked, this, ui::guarded([this] { eligeSexo(); }));
    for (int i : {8, 9, 10}) {
        // Changing a pair toggles both buttons, one off and one on. Testing the new state lets
        // only the button being chosen call eligeEstudios, so it runs once per change.
        connect(Option1[i], &QRadioButton::toggled, this,
                ui::guarded([this, i](bool on) { if (on) eligeEstudios(i, true); }));
        connect(Option2[i], &QRadioButton::toggled, this,
                ui::guarded([this, i](bool on) { if (on) eligeEstudios(i, false); }));
    }

    setCheck(MaskEdBox1[0], [this] { return validaFecha(0); });
    setCheck(MaskEdBox1[1], [this] { return validaFecha(1); });
    setCheck(text1[0], [this] { return buscaCoincidencias(); });
    setCheck(text1[14], [this] { return validaDocumento(); });
    setCheck(text1[34], [this] { return validaFilial(); });

    onClick(command1[1], [this] { daDeAltaAlumno(); });
    onClick(command1[0], [this] { cancelar(); });
    onClick(butsalir, [this] { salir(); });
    // Going to either of these buttons skips the check of the box being left, so an unfinished
    // date or document number does not hold the user in the window.
    setCausesValidation(command1[0], false);
    setCausesValidation(butsalir, false);
    setCancelButton(command1[0]);
}

// The order matters: disponeControles sizes labels and buttons by their texts and hides labels
// without one, so the captions must be in place first. Centring comes after it because the window
// has its final size only then.
void faltalum::onLoad()
{
    setCaption(kTituloAlta);
    cargaTextosAlta();
    // No last number counts as 0, so the first code proposed is 1. The sum is made in 64 bits, so
    // adding one to the largest 32-bit number cannot overflow.
    const std::optional<qint32> ultimo = faltalum_alta::ultimoNumero(*Module1::baseDatos);
    text1[32]->setText(faltalum_alta::formatoCodigo(ultimo.value_or(0) + qint64(1)));
    Module1::alumnoActual = 0;
    text1[12]->setText(res(634));
    muestraFilialPropia();
    disponeControles();
    // Opened from the main window: centred on it.
    ui::centreWindow(this, ui::currentForm());
    text1[0]->setFocus();
}

void faltalum::cargaTextosAlta()
{
    // Captions: the student form's, then this window's own.
    rotulaFormulario(Label1, Frame1, Option1, Option2);
    const struct { int label; int texto; } etiquetas[] = {
        {29, 281}, {19, 156}, {30, 127}, {20, 266}, {31, 270}};
    for (const auto &e : etiquetas)
        Label1[e.label]->setText(res(e.texto));

    // Buttons.
    command1[1]->setText(res(164));
    command1[1]->setToolTip(res(165));
    command1[0]->setText(res(163));
    command1[0]->setToolTip(res(408));
    butsalir->setText(res(103));
    butsalir->setToolTip(res(104));

    // Lists, each filled and then set to its default entry; the sex list's
    // choice runs its reaction.
    formulario_.llenaListas(Combo1);
    // The defaults are chosen by code, not by position in the list. Combo1[3] is already connected
    // at this point, so its default also settles whether group 5 is shown.
    for (const QString &campo : ficha_alumno::camposLista())
        formulario_.eligeCodigo(campo, ficha_alumno::codigoInicialAlta(campo));
}

// Places are given in twips (1440 to the inch, 15 to a pixel at 96 dpi). The window's own size is
// worked out near the end, from the controls as they finally stand, because captions and fonts can
// make them larger than designed.
void faltalum::disponeControles()
{
    // Labels: the window's larger font, except the coverage, remarks and
    // "*Datos Obligatorios" labels.
    QFont grande = font();
    grande.setPointSizeF(9.75);
    for (const auto &[i, label] : Label1) {
        const bool chica = (i >= 23 && i <= 28) || i == 31;
        if (!chica)
            label->setFont(grande);
        // Has to follow the font change, or the label would keep a size measured with the smaller
        // font and could cut its text.
        label->adjustSize();
    }
    const struct { int label; int x; int y; } rotulos[] = {
        {29, 120, 157}, {0, 5040, 157},  {1, 120, 517},   {2, 120, 877},   {3, 3360, 877},
        {4, 120, 1237}, {5, 1680, 1237}, {6, 3855, 1590}, {7, 2880, 1237}, {8, 120, 1597},
        {9, 7200, 1597}, {10, 5040, 517}, {11, 5040, 877}, {16, 120, 1957}, {13, 3855, 1950},
        {14, 6210, 1965}, {15, 7735, 1957}, {12, 120, 2317}, {17, 6000, 1237}, {18, 4440, 2317},
        {19, 7320, 2317}, {30, 4620, 2670}, {20, 7320, 2677}, {21, 120, 2677}, {22, 5520, 4095},
        {23, 1560, 4740}, {24, 1560, 5100}, {25, 5040, 5100}, {26, 120, 5700}, {27, 120, 6060},
        {28, 120, 6420}, {32, 4620, 6390}, {31, 3120, 180}};
    for (const auto &r : rotulos)
        Label1[r.label]->move(ui::twips(r.x), ui::twips(r.y));
    // Label1 indexes the design does not use.
    for (const auto &[i, label] : Label1)
        if (label->text().isEmpty())
            label->setVisible(false);

    const struct { int box; ui::TwipsRect lugar; } cajas[] = {
        {32, {1440, 120, 1095, 315}},  {0, {6600, 120, 2775, 315}},   {1, {1440, 480, 2775, 315}},
        {2, {720, 840, 2535, 315}},    {3, {3840, 840, 975, 315}},    {4, {720, 1200, 855, 315}},
        {5, {2160, 1200, 615, 315}},   {6, {4920, 1560, 1695, 315}},  {8, {1200, 1560, 2415, 315}},
        {9, {8520, 1560, 855, 315}},   {10, {6600, 480, 2775, 315}},  {11, {6600, 840, 2775, 315}},
        {12, {1440, 1920, 1815, 315}}, {14, {6720, 1920, 975, 315}},  {16, {2160, 2280, 2175, 315}},
        {33, {5520, 2640, 1455, 315}}, {34, {8880, 2640, 495, 315}},
        // The six statistics boxes side by side, none running under the next.
        {21, {2160, 2640, 360, 315}},  {22, {2520, 2640, 360, 315}},  {23, {2880, 2640, 360, 315}},
        {24, {3240, 2640, 360, 315}},  {13, {3600, 2640, 360, 315}},  {15, {3960, 2640, 360, 315}},
        {25, {6615, 3960, 2775, 540}}, {26, {3000, 4680, 3135, 315}}, {27, {3000, 5040, 1935, 315}},
        {28, {6240, 5040, 1695, 315}}, {29, {960, 5640, 6975, 315}},  {30, {960, 6000, 6975, 315}},
        {31, {960, 6360, 3495, 315}},  {17, {5220, 6360, 2715, 315}}};
    for (const auto &c : cajas)
        ui::setTwipsGeometry(text1[c.box], c.lugar);
    ui::setTwipsGeometry(Combo1[0], {3840, 1200, 1935, 315});
    ui::setTwipsGeometry(Combo1[1], {7320, 1200, 2055, 315});
    ui::setTwipsGeometry(Combo1[2], {5280, 1920, 735, 315});
    ui::setTwipsGeometry(Combo1[3], {8280, 1920, 1095, 315});
    // Runs once the lists, labels and boxes of that row have their design places. The window's
    // width is measured from Combo1[3] further down, after this call.
    ajustaFilaDocumento(Combo1, Label1, text1);
    ui::setTwipsGeometry(MaskEdBox1[0], {6000, 2280, 975, 315});
    ui::setTwipsGeometry(MaskEdBox1[1], {8400, 2280, 975, 315});
    ensanchaFechas({MaskEdBox1[0], MaskEdBox1[1]});

    disponeMarcosSiNo(Frame1, Option1, Option2, {
        {8, 120, 3120}, {9, 1440, 3120}, {10, 2760, 3120}, {11, 4080, 3120},
        {0, 5520, 3120}, {1, 6840, 3120}, {2, 8160, 3120}, {3, 120, 3840},
        {4, 1440, 3840}, {5, 2760, 3840}, {6, 4080, 3855}, {7, 120, 4605}});

    // The buttons in the box at the lower right.
    int anchoBoton = ui::twips(1335);
    // The three buttons share one width, that of the widest caption, with 1335 twips as the
    // minimum.
    for (QPushButton *b : {command1[1], command1[0], butsalir})
        anchoBoton = qMax(anchoBoton, b->sizeHint().width());
    const int altoBoton = qMax(ui::twips(375), command1[1]->sizeHint().height());
    const int xBotones = ui::twips(8070);
    int y = ui::twips(5070);
    for (QPushButton *b : {command1[1], command1[0], butsalir}) {
        b->setGeometry(xBotones, y, anchoBoton, altoBoton);
        // The gap is added after the last button too, so y ends below the column and serves as a
        // lower limit for the height. With buttons of 375 twips that is 5070 + 3 x 525 = 6645,
        // under the designed 6840; taller buttons stretch the window.
        y += altoBoton + ui::twips(150);
    }
    // The largest need wins: the designed width, the button column with a margin of 60 twips, or
    // the right edge of the sex list with a margin of 105.
    const int ancho = std::max({ui::twips(9480), xBotones + anchoBoton + ui::twips(60),
                            Combo1[3]->geometry().right() + ui::twips(105)});
    const int alto = qMax(ui::twips(6840), y);

    // Separator lines.
    lineaSeparadora(Line1[0], 0, ui::twips(3040), ancho, ui::twips(3040) + 1);
    lineaSeparadora(Line1[1], 0, ui::twips(3795), ui::twips(5410), ui::twips(3795) + 1);
    // Vertical lines start below the line they hang from.
    lineaSeparadora(Line1[2], ui::twips(5410), ui::twips(3040) + 1, ui::twips(5410) + 1, ui::twips(3795));
    lineaSeparadora(Line2[0], 0, ui::twips(5550), ui::twips(8010), ui::twips(5550) + 1);
    lineaSeparadora(Line2[1], ui::twips(8010), ui::twips(4950) + 1, ui::twips(8010) + 1, alto);
    lineaSeparadora(Line2[2], ui::twips(7995), ui::twips(4950), ancho, ui::twips(4950) + 1);

    setFixedSize(ancho, alto);
}

void faltalum::muestraFilialPropia()
{
    // Without a branch code box 34 stays empty. The box feeds the field filori; the save reads the
    // branch number from datosFilial again, so typing here does not change that number.
    const std::optional<int> filial = faltalum_alta::codigoFilial(Module1::datosFilial);
    text1[34]->setText(filial ? QString::number(*filial) : QString());
}

// ---- field checks

bool faltalum::validaFecha(int indice)
{
    // The index selects the kind of date: 0 is the birth date, 1 the date of entry. Both are
    // judged against today's date.
    const faltalum_alta::Fecha tipo =
        indice == 0 ? faltalum_alta::Fecha::Nacimiento : faltalum_alta::Fecha::Alta;
    if (faltalum_alta::fechaAceptada(MaskEdBox1[indice]->maskedText(), tipo, QDate::currentDate()))
        return true;
    ui::msgBox(res(260));
    return false;
}

// Looks the surname up among students and interested people and shows fexist when either search
// finds a row. It returns true on every path: a match informs the user but does not hold him in
// the box, since different people can share a surname.
bool faltalum::buscaCoincidencias()
{
    const QString apellido = ficha_alumno::mayusculas(text1[0]->text().trimmed());
    if (apellido.isEmpty())
        return true;
    db::Database &base = *Module1::baseDatos;
    buscareg1 = faltalum_alta::alumnosDeApellido(base, apellido);
    buscareg2 = faltalum_alta::interesadosConApellido(base, apellido);
    if (!(buscareg1.eof() && buscareg2.eof())) {
        Module1::modoCoincidentes = 1;
        // Its destructor closes both searches and sets modoCoincidentes back to 0 however the
        // block is left, even if showing the window throws. Until then the searches stay open
        // while fexist is on screen.
        struct Vuelta
        {
            faltalum *w;
            ~Vuelta()
            {
                w->buscareg1.close();
                w->buscareg2.close();
                Module1::modoCoincidentes = 0;
            }
        } vuelta{this};
        if (ui::Form *coincidencias = ui::formByName(QStringLiteral("fexist")))
            coincidencias->showModal();
        return true;
    }
    buscareg1.close();
    buscareg2.close();
    return true;
}

bool faltalum::validaDocumento()
{
    const std::optional<qint32> numero = ficha_alumno::leeNumero(text1[14]->text());
    if (!numero) {
        ui::msgBox(res(524));
        return false;
    }
    // With nothing chosen the value is an invalid QVariant, whose toInt gives 0, so the number is
    // still looked up, under type 0.
    const QVariant tipo = Combo1[2]->listIndex() >= 0 ? Combo1[2]->currentData() : QVariant();
    const std::optional<QString> ocupado =
        faltalum_alta::documentoOcupado(*Module1::baseDatos, tipo.toInt(), *numero);
    if (ocupado) {
        ui::msgBox(res(525) + QLatin1Char('\r') + *ocupado);
        return false;
    }
    return true;
}

bool faltalum::validaFilial()
{
    if (faltalum_alta::filialAceptada(text1[34]->text()))
        return true;
    ui::msgBox(res(326));
    return false;
}

// ---- reactions

void faltalum::eligeSexo()
{
    // With no entry chosen the data is not "F" and the group is hidden.
    Frame1[5]->setVisible(Combo1[3]->currentData() == QVariant(QStringLiteral("F")));
}

// The studies form a chain from 8 to 11, and an answer governs all the groups after it: "Si" at 8
// shows 9, 10 and 11, "No" at 9 hides 10 and 11. Only visibility changes here, not the choice made
// in those groups.
void faltalum::eligeEstudios(int indice, bool si)
{
    for (int i = indice + 1; i <= 11; ++i)
        Frame1[i]->setVisible(si);
}

// ---- save

void faltalum::daDeAltaAlumno()
{
    db::Database &base = *Module1::baseDatos;
    // Read once and kept, so the insert's messages, the courses window and the printing all refer
    // to the same number. An unreadable box counts as 0.
    const qint32 codigo = ficha_alumno::leeNumero(text1[32]->text()).value_or(0);

    // Serves both the early test and the result of the insert. It proposes the following number
    // (57 becomes 58) without looking whether that one is free; the next press of the button,
    // which receives the focus, tests it.
    auto codigoTomado = [this, codigo] {
        ui::msgBox(kCodigoTomado);
        text1[32]->setText(faltalum_alta::formatoCodigo(qint64(codigo) + 1));
        command1[1]->setFocus();
    };
    // Spares the user the remaining checks when the code is already gone. Another workstation can
    // still take it before the insert, so the CodigoOcupado result is handled as well.
    if (faltalum_alta::codigoOcupado(base, codigo)) {
        codigoTomado();
        return;
    }
    if (text1[0]->text().trimmed().isEmpty() || text1[1]->text().trimmed().isEmpty()) {
        ui::msgBox(kFaltanDatos);
        text1[0]->setFocus();
        return;
    }
    const std::optional<int> filial = faltalum_alta::codigoFilial(Module1::datosFilial);
    if (!filial) {
        ui::msgBox(faltalum_alta::mensajeSinFilial());
        return;
    }
    if (!formulario_.numerosExportables())
        return;

    // grabaCamposAlta: the form into the new record.
    const QVariantMap campos = ficha_alumno::camposAlta(valoresFormulario(), *filial, QDate::currentDate());
    // Every result but Guardado returns before the form is cleared, so the typed data stays in the
    // boxes for another try.
    switch (faltalum_alta::daDeAlta(base, campos)) {
    case faltalum_alta::Resultado::Guardado:
        break;
    case faltalum_alta::Resultado::CodigoOcupado:
        codigoTomado();
        return;
    case faltalum_alta::Resultado::SinNumeracion:
        ui::msgBox(faltalum_alta::mensajeSinNumeracion());
        return;
    case faltalum_alta::Resultado::CodigoExcedido:
        ui::msgBox(kCodigoExcedido);
        return;
    }

    if (ui::msgBox(kAsignarCursos, ui::Buttons::YesNo) == ui::Answer::Yes) {
        // Both values are set before fasig is requested, so they are in place by the time that
        // window loads.
        Module1::alumnoActual = codigo;
        Module1::origenAsignacion = 1;
        if (ui::Form *asignacion = ui::formByName(QStringLiteral("fasig")))
            asignacion->showModal();
    }
    // The printer is looked for only after a "Yes", since && stops at the first false; without a
    // printer nothing is requested.
    if (ui::msgBox(res(565), ui::Buttons::YesNo) == ui::Answer::Yes && Module1::hayImpresora()) {
        Module1::alumnoActual = codigo;
        informe::pideFicha(codigo);
    }
    // Has to come before limpiaPantalla, which empties the two name boxes used in this text.
    ui::msgBox(kElAlumno + text1[1]->text().trimmed() + QLatin1Char(' ') + text1[0]->text().trimmed()
               + res(268));
    limpiaPantalla();
    text1[0]->setFocus();
}

void faltalum::limpiaPantalla()
{
    // Codes given meanwhile by another workstation are skipped.
    const qint64 usado = ficha_alumno::leeNumero(text1[32]->text()).value_or(0);
    const std::optional<qint32> ultimo = faltalum_alta::ultimoNumero(*Module1::baseDatos);
    if (!ultimo)
        ui::msgBox(faltalum_alta::mensajeSinNumeracion());
    // The database decides when it answers: a last number of 60 gives 61 even if 57 was on screen.
    // Without an answer the count goes on from the screen, 57 giving 58.
    text1[32]->setText(faltalum_alta::formatoCodigo((ultimo ? qint64(*ultimo) : usado) + 1));

    // Box 32 has just received the new code and must not be wiped; boxes 12 and 34 are filled
    // again below.
    for (const auto &[i, box] : text1)
        if (i != 12 && i != 32 && i != 34)
            box->clear();
    text1[12]->setText(res(634));
    muestraFilialPropia();

    for (const QString &campo : ficha_alumno::camposLista())
        formulario_.eligeCodigo(campo, ficha_alumno::codigoInicialAlta(campo));
    MaskEdBox1[0]->clearDate();
    MaskEdBox1[1]->clearDate();

    // Only the "Si" buttons are cleared: every flag then reads "N" until the
    // user chooses "Si", and no group reaction runs.
    for (int i = 0; i < 12; ++i)
        FormularioAlumno::desmarca(Option1[i]);
}

// ---- closing

void faltalum::cancelar()
{
    // Drops whatever was typed without asking; nothing reaches the database before daDeAltaAlumno
    // runs.
    unload();
    aplicacion::muestraPrincipal();
}

void faltalum::salir()
{
    // This window is not unloaded here, unlike in cancelar; it is handed over to aplicacion, which
    // takes charge of leaving.
    aplicacion::saleDelProgramaDesde(*this);
}
