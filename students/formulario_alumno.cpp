/*
 * Ties the controls of a student window to the student's fields by name and carries values between
 * them and ficha_alumno::Valores. enlaza and llenaListas fill four tables from field name to
 * control through texto, fecha, siNo and lista; lee, muestra and eligeCodigo work from those
 * tables, so a field never bound is neither read nor shown. The tables hold QPointers: they own
 * nothing, and a control that is destroyed turns null in them. The lists must be filled before
 * muestra or eligeCodigo can choose an entry. The free functions make, caption and place the
 * shared controls by index.
 */
#include "students/formulario_alumno.h"

#include "platform/ui/dialogs.h"
#include "resources/strings.h"

#include <QPalette>

#include <QValidator>

namespace {

// Refuses any text with a character the exchange files' code page has no
// byte for, so nothing typed or pasted reaches a record that the export
// could not write.
class ValidadorIntercambio : public QValidator
{
public:
    using QValidator::QValidator;
    // Judges the whole text and never answers Intermediate, so an edit that brings in one bad
    // character is undone, and a paste holding one is refused entirely.
    State validate(QString &input, int &) const override
    {
        return ficha_alumno::cabeEnCodigoIntercambio(input) ? Acceptable : Invalid;
    }
};

const QColor kLinea(0, 192, 192);

} // namespace

const QHash<int, QString> &cajasComunes()
{
    // Indexes 7, 13, 15 and 17 to 24 are absent: a window with boxes there passes them to enlaza
    // in `propias`. An entry added here makes enlaza look up that box in every window that calls
    // it.
    static const QHash<int, QString> campos = {
        {0, QStringLiteral("apellido")},  {1, QStringLiteral("nombres")},     {2, QStringLiteral("callep")},
        {3, QStringLiteral("nrop")},      {4, QStringLiteral("pisop")},       {5, QStringLiteral("dptop")},
        {6, QStringLiteral("barriop")},   {8, QStringLiteral("localidad")},   {9, QStringLiteral("codposp")},
        {10, QStringLiteral("entre1")},   {11, QStringLiteral("entre2")},     {12, QStringLiteral("nacionalidad")},
        {14, QStringLiteral("nrodocumento")}, {16, QStringLiteral("horari")}, {25, QStringLiteral("causa")},
        {26, QStringLiteral("nomcob")},   {27, QStringLiteral("nrocob")},     {28, QStringLiteral("telcob")},
        {29, QStringLiteral("obs1")},     {30, QStringLiteral("obs2")},       {31, QStringLiteral("obs3")},
    };
    return campos;
}

void creaMarcoSiNo(int indice, QWidget *ventana, ui::ControlArray<QGroupBox> &marcos,
                   ui::ControlArray<QRadioButton> &si, ui::ControlArray<QRadioButton> &no)
{
    // The frame comes first because it is the parent of both buttons. Qt's auto-exclusion goes by
    // parent, so checking one button clears only the other of its own pair.
    QGroupBox *marco = marcos.create(indice, ventana);
    si.create(indice, marco);
    no.create(indice, marco);
}

void rotulaFormulario(const ui::ControlArray<QLabel> &rotulos, const ui::ControlArray<QGroupBox> &marcos,
                      const ui::ControlArray<QRadioButton> &si, const ui::ControlArray<QRadioButton> &no)
{
    // Label index and string number. Labels may share a text, as 3 and 14 both take 122; 10 and 11
    // are set apart below because theirs is 128 plus a digit.
    const struct { int rotulo; int texto; } comunes[] = {
        {0, 117},  {1, 118},  {2, 121},  {3, 122},  {4, 123},  {5, 124},  {6, 125},  {7, 126},
        {8, 120},  {9, 119},  {12, 129}, {13, 133}, {14, 122}, {15, 136}, {16, 134}, {17, 139},
        {18, 135}, {21, 228}, {22, 151}, {23, 153}, {24, 154}, {25, 155}, {26, 141}, {27, 142},
        {28, 143}, {32, 271}};
    for (const auto &c : comunes)
        rotulos[c.rotulo]->setText(res(c.texto));
    rotulos[10]->setText(res(128) + QStringLiteral("1"));
    rotulos[11]->setText(res(128) + QStringLiteral("2"));
    for (int i = 0; i < 12; ++i) {
        si[i]->setText(res(158));
        no[i]->setText(res(159));
        marcos[i]->setTitle(res(ficha_alumno::tituloSiNo(i)));
    }
}

void ajustaFilaDocumento(const ui::ControlArray<ui::ComboBox> &listas, const ui::ControlArray<QLabel> &rotulos,
                         const ui::ControlArray<QLineEdit> &cajas)
{
    // Goes from left to right, each control placed after the edge its neighbour has just been
    // given, so the order of the steps matters. qMax lets controls only grow or move right: with a
    // gap of 6, a list ending at 200 pushes a caption from 190 to 206, while one at 220 stays.
    const int separacion = ui::twips(90);
    ui::ComboBox *tipo = listas[2];
    tipo->resize(qMax(tipo->width(), tipo->sizeHint().width()), tipo->height());
    QLabel *numero = rotulos[14];
    numero->move(qMax(numero->x(), tipo->geometry().right() + separacion), numero->y());
    QLineEdit *documento = cajas[14];
    documento->move(qMax(documento->x(), numero->geometry().right() + separacion), documento->y());
    QLabel *rotuloSexo = rotulos[15];
    rotuloSexo->move(qMax(rotuloSexo->x(), documento->geometry().right() + separacion), rotuloSexo->y());
    ui::ComboBox *sexo = listas[3];
    sexo->setGeometry(qMax(sexo->x(), rotuloSexo->geometry().right() + separacion), sexo->y(),
                      qMax(sexo->width(), sexo->sizeHint().width()), sexo->height());
}

void lineaSeparadora(QFrame *linea, int x1, int y1, int x2, int y2)
{
    linea->setFrameShape(QFrame::NoFrame);
    // With NoFrame the frame draws no border; what shows as the line is its background, filled
    // with the palette's Window colour.
    linea->setAutoFillBackground(true);
    QPalette p = linea->palette();
    p.setColor(QPalette::Window, kLinea);
    linea->setPalette(p);
    // A horizontal line has y1 equal to y2, so its zero height is raised to 1: (10, 50) to (300,
    // 50) gives 290 by 1 pixels.
    linea->setGeometry(x1, y1, qMax(1, x2 - x1), qMax(1, y2 - y1));
    linea->lower();
}

void FormularioAlumno::enlaza(const ui::ControlArray<QLineEdit> &cajas, const QHash<int, QString> &propias,
                              const ui::ControlArray<ui::DateBox> &fechas, const ui::ControlArray<QRadioButton> &si,
                              const ui::ControlArray<QRadioButton> &no)
{
    for (const QHash<int, QString> *tabla : {&cajasComunes(), &propias})
        for (auto it = tabla->constBegin(); it != tabla->constEnd(); ++it)
            texto(it.value(), cajas[it.key()]);
    fecha(QStringLiteral("fechanacimiento"), fechas[0]);
    fecha(QStringLiteral("fechaalta"), fechas[1]);
    // Index i joins the field, the frame title from tituloSiNo(i) and the buttons, so camposSiNo
    // must keep that same order and hold at least twelve names.
    for (int i = 0; i < 12; ++i)
        siNo(ficha_alumno::camposSiNo().at(i), si[i], no[i]);
}

void FormularioAlumno::llenaListas(const ui::ControlArray<ui::ComboBox> &listas)
{
    // A field's position in camposLista is also the index of its list, so changing that order
    // would fill the wrong control.
    const QStringList &campos = ficha_alumno::camposLista();
    for (int i = 0; i < campos.size(); ++i)
        lista(campos.at(i), listas[i]);
}

void FormularioAlumno::texto(const QString &campo, QLineEdit *box)
{
    const int largo = ficha_alumno::largoDe(campo);
    // A field without a positive width leaves the box's limit as it was.
    if (largo > 0)
        box->setMaxLength(largo);
    // The box is the validator's parent and deletes it along with itself.
    box->setValidator(new ValidadorIntercambio(box));
    textos_.insert(campo, box);
}

void FormularioAlumno::lista(const QString &campo, ui::ComboBox *list)
{
    // Entries are sorted, so a position says nothing about a code; reading and choosing go by the
    // item data.
    list->setSorted(true);
    list->clear();
    for (const ficha_alumno::Entrada &e : ficha_alumno::lista(campo))
        list->addEntry(res(e.texto), e.codigo);
    listas_.insert(campo, list);
}

void FormularioAlumno::fecha(const QString &campo, ui::DateBox *box)
{
    fechas_.insert(campo, box);
}

void FormularioAlumno::siNo(const QString &campo, QRadioButton *si, QRadioButton *no)
{
    siNo_.insert(campo, {si, no});
}

ficha_alumno::Valores FormularioAlumno::lee() const
{
    ficha_alumno::Valores v;
    for (auto it = textos_.constBegin(); it != textos_.constEnd(); ++it)
        if (it.value())
            v.textos.insert(it.key(), it.value()->text());
    // A list with nothing chosen still gets its key, with an invalid QVariant. That lets muestra
    // tell "clear this list" from a field the values do not mention.
    for (auto it = listas_.constBegin(); it != listas_.constEnd(); ++it)
        if (it.value())
            v.codigos.insert(it.key(), it.value()->listIndex() >= 0 ? it.value()->currentData() : QVariant());
    for (auto it = fechas_.constBegin(); it != fechas_.constEnd(); ++it)
        if (it.value())
            v.fechas.insert(it.key(), it.value()->maskedText());
    // Only the "Si" button is asked: a pair with neither button checked reads as false, just like
    // "No".
    for (auto it = siNo_.constBegin(); it != siNo_.constEnd(); ++it)
        v.si.insert(it.key(), it.value().first && it.value().first->isChecked());
    return v;
}

bool FormularioAlumno::numerosExportables() const
{
    const std::optional<ficha_alumno::NumeroRechazado> rechazo = ficha_alumno::numeroNoExportable(lee());
    if (!rechazo)
        return true;
    ui::msgBox(rechazo->mensaje);
    // A rejected field without a bound box gives null here: the message has been shown, no focus
    // is set, and the answer is still false.
    if (QLineEdit *caja = textos_.value(rechazo->campo))
        caja->setFocus();
    return false;
}

// Touches only the fields present in `v`; the others keep what their controls show, so partial
// values change only part of the form.
void FormularioAlumno::muestra(const ficha_alumno::Valores &v)
{
    for (auto it = textos_.constBegin(); it != textos_.constEnd(); ++it)
        if (it.value() && v.textos.contains(it.key()))
            it.value()->setText(v.textos.value(it.key()));
    for (auto it = listas_.constBegin(); it != listas_.constEnd(); ++it) {
        if (!it.value() || !v.codigos.contains(it.key()))
            continue;
        const QVariant codigo = v.codigos.value(it.key());
        if (!codigo.isValid() || !it.value()->selectData(codigo))
            it.value()->setListIndex(-1);
    }
    for (auto it = fechas_.constBegin(); it != fechas_.constEnd(); ++it) {
        if (!it.value() || !v.fechas.contains(it.key()))
            continue;
        const QString t = v.fechas.value(it.key());
        // A text that does not read as a date becomes a null QDate, which replaces the date shown
        // before.
        const std::optional<QDate> d = ui::DateBox::read(t);
        it.value()->setDate(d ? *d : QDate());
    }
    for (auto it = siNo_.constBegin(); it != siNo_.constEnd(); ++it) {
        if (!v.si.contains(it.key()))
            continue;
        // Checking the right button is enough, since auto-exclusion clears its partner.
        QRadioButton *marcado = v.si.value(it.key()) ? it.value().first : it.value().second;
        if (marcado)
            marcado->setChecked(true);
    }
}

bool FormularioAlumno::eligeCodigo(const QString &campo, const QVariant &codigo)
{
    ui::ComboBox *list = listas_.value(campo);
    return list && list->selectData(codigo);
}

void FormularioAlumno::desmarca(QRadioButton *button)
{
    if (!button || !button->isChecked())
        return;
    // Qt keeps the checked button of an exclusive group checked even on setChecked(false), so
    // exclusion is lifted for that call. It must be put back, or both buttons could be checked
    // later.
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

void disponeMarcosSiNo(const ui::ControlArray<QGroupBox> &marcos, const ui::ControlArray<QRadioButton> &si,
                       const ui::ControlArray<QRadioButton> &no, std::initializer_list<LugarMarco> lugares)
{
    for (const LugarMarco &m : lugares) {
        QGroupBox *frame = marcos[m.frame];
        frame->setGeometry(ui::twips(m.x), ui::twips(m.y), ui::twips(1215), ui::twips(615));
        QRadioButton *s = si[m.frame];
        QRadioButton *n = no[m.frame];
        const int alto = qMax(ui::twips(195), s->sizeHint().height());
        // Tall buttons move up to stay inside the frame: 28-pixel buttons in a 41-pixel frame
        // start at 41 - 28 - 1 = 12 at the lowest.
        const int arriba = qMin(ui::twips(240), frame->height() - alto - 1);
        s->setGeometry(ui::twips(60), arriba, qMax(ui::twips(500), s->sizeHint().width()), alto);
        // right() is the last pixel of "Si", so + 2 leaves one free pixel when a wide "Si" pushes
        // "No" along.
        n->setGeometry(qMax(ui::twips(580), s->geometry().right() + 2), arriba,
                       qMax(ui::twips(500), n->sizeHint().width()), alto);
    }
}

void ensanchaFechas(std::initializer_list<ui::DateBox *> cajas)
{
    for (ui::DateBox *box : cajas)
        box->resize(qMax(box->width(), box->fontMetrics().horizontalAdvance(ui::DateBox::emptyMask()) + 12),
                    box->height());
}
