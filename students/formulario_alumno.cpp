#include "students/formulario_alumno.h"

#include "resources/strings.h"

#include <QValidator>

namespace {

// Refuses any text with a character the exchange files' code page has no
// byte for, so nothing typed or pasted reaches a record that the export
// could not write.
class ValidadorIntercambio : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        return ficha_alumno::cabeEnCodigoIntercambio(input) ? Acceptable : Invalid;
    }
};

} // namespace

void FormularioAlumno::texto(const QString &campo, QLineEdit *box)
{
    const int largo = ficha_alumno::largoDe(campo);
    if (largo > 0)
        box->setMaxLength(largo);
    box->setValidator(new ValidadorIntercambio(box));
    textos_.insert(campo, box);
}

void FormularioAlumno::lista(const QString &campo, ui::ComboBox *list)
{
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
    for (auto it = listas_.constBegin(); it != listas_.constEnd(); ++it)
        if (it.value())
            v.codigos.insert(it.key(), it.value()->listIndex() >= 0 ? it.value()->currentData() : QVariant());
    for (auto it = fechas_.constBegin(); it != fechas_.constEnd(); ++it)
        if (it.value())
            v.fechas.insert(it.key(), it.value()->maskedText());
    for (auto it = siNo_.constBegin(); it != siNo_.constEnd(); ++it)
        v.si.insert(it.key(), it.value().first && it.value().first->isChecked());
    return v;
}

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
        const std::optional<QDate> d = ui::DateBox::read(t);
        it.value()->setDate(d ? *d : QDate());
    }
    for (auto it = siNo_.constBegin(); it != siNo_.constEnd(); ++it) {
        if (!v.si.contains(it.key()))
            continue;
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
        const int arriba = qMin(ui::twips(240), frame->height() - alto - 1);
        s->setGeometry(ui::twips(60), arriba, qMax(ui::twips(500), s->sizeHint().width()), alto);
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
