/*
 * Lists the matches another window has found and carries out the action chosen for one of them.
 * With Module1::modoCoincidentes at 1, both lists are filled from the result sets of faltalum;
 * otherwise the left list alone is filled from the fasig window through AsignacionConInteresados.
 * Prospect items carry their database key as item data, while a student's code is read back from
 * the line's text. The mode is not stored but read again at each action, so it must not change
 * while the dialog is open. The other windows are looked up by name when needed, and a missing one
 * is tolerated.
 */
#include "students/fexist.h"

#include "platform/db/recordset.h"
#include "platform/ui/application.h"
#include "program/Module1.h"
#include "students/faltalum.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// kRolDato holds a prospect's key. kRolCurso holds the course code and is filled only outside mode
// 1.
constexpr int kRolDato = Qt::UserRole;
constexpr int kRolCurso = Qt::UserRole + 1;

QVariant claveComoDato(const fexist_datos::ClaveInteresado &c)
{
    // The order branch, document type, number is a contract with claveDeDato, which reads the
    // values back by position.
    return QVariantList{c.codfil, c.tipdni, c.nrodni};
}

std::optional<fexist_datos::ClaveInteresado> claveDeDato(const QVariant &dato)
{
    const QVariantList l = dato.toList();
    // An item that was given no key, such as a student's line, yields an empty list and so
    // nullopt.
    if (l.size() != 3)
        return std::nullopt;
    return fexist_datos::ClaveInteresado{l[0].toInt(), l[1].toInt(), l[2].toLongLong()};
}

// The chosen line of a list, when it is not blank.
QListWidgetItem *elegida(QListWidget *lista)
{
    // Qt can keep an item current without it being selected, so both are required before a line
    // counts as chosen.
    QListWidgetItem *item = lista->currentItem();
    if (!item || !item->isSelected() || item->text().trimmed().isEmpty())
        return nullptr;
    return item;
}

faltalum *registro()
{
    // Null when no such form is found or it is of another class; the callers test for it.
    return qobject_cast<faltalum *>(ui::findForm(QStringLiteral("faltalum")));
}

AsignacionConInteresados *asignacion()
{
    // A run-time cast from the form to its AsignacionConInteresados side, so fasig is used here
    // without its own class being known. Null when the form is absent or lacks that side.
    return dynamic_cast<AsignacionConInteresados *>(ui::findForm(QStringLiteral("fasig")));
}

} // namespace

fexist::fexist()
{
    setObjectName(QStringLiteral("fexist"));
    setFrame(ui::Frame::FixedDialog);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    for (QListWidget *l : {List1, List2}) {
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        // The filter lets Enter in a list do the same as a double click.
        l->installEventFilter(this);
        setKeepsEnter(l);
    }
    for (int i : {1, 0, 2}) {
        QPushButton *b = command1.create(i, this);
        b->setAutoDefault(false);
    }
    // Each call places its second widget after its first, so the chain has to be built in this
    // order.
    setTabOrder(List1, command1[1]);
    setTabOrder(command1[1], command1[0]);
    setTabOrder(command1[0], List2);
    setTabOrder(List2, command1[2]);

    connect(List1, &QListWidget::itemClicked, this, ui::guarded([this] { tooltips(); }));
    connect(List1, &QListWidget::itemDoubleClicked, this, ui::guarded([this] { accionIzquierda(); }));
    connect(List2, &QListWidget::itemDoubleClicked, this, ui::guarded([this] {
        if (modoAlta())
            traeInteresado();
    }));
    onClick(command1[1], [this] { accionIzquierda(); });
    onClick(command1[0], [this] { unload(); });
    onClick(command1[2], [this] {
        if (modoAlta())
            traeInteresado();
    });
    setCancelButton(command1[2]);
}

bool fexist::modoAlta() const
{
    return Module1::modoCoincidentes == 1;
}

void fexist::onLoad()
{
    setCaption(modoAlta() ? QStringLiteral("Lista de Apellidos coincidentes")
                          : QStringLiteral("Lista Coincidentes Interesados"));
    cargaCoincidencias();
}

// Fills lists, captions and button states for the current mode. An action button whose list stays
// empty is disabled.
void fexist::cargaCoincidencias()
{
    const bool alta = modoAlta();
    List1->clear();
    List2->clear();
    if (alta) {
        command1[1]->setText(QStringLiteral("Ir a &Modificar el alumno"));
        command1[0]->setText(QStringLiteral("Continuar con el &Alta"));
        command1[2]->setText(QStringLiteral("&Traer Datos Interesado"));
        List2->setEnabled(true);
        command1[2]->setEnabled(true);
        if (faltalum *r = registro()) {
            // A reference to the registration window's own result set: the loop moves that cursor
            // and leaves it at the end. A set that is not open leaves the list empty.
            db::Snapshot &alumnos = r->buscareg1;
            if (alumnos.isOpen()) {
                for (alumnos.moveFirst(); !alumnos.eof(); alumnos.moveNext()) {
                    auto *item = new QListWidgetItem(fexist_datos::lineaAlumno(
                        alumnos.value(QStringLiteral("codalu")), alumnos.value(QStringLiteral("apellido")),
                        alumnos.value(QStringLiteral("nombres")),
                        alumnos.value(QStringLiteral("fechanacimiento"))));
                    // The item is created without a parent; addItem hands its ownership to the
                    // list.
                    List1->addItem(item);
                }
            }
            db::Snapshot &interesados = r->buscareg2;
            if (interesados.isOpen()) {
                for (interesados.moveFirst(); !interesados.eof(); interesados.moveNext()) {
                    auto *item = new QListWidgetItem(fexist_datos::lineaInteresado(
                        interesados.value(QStringLiteral("nomint")),
                        interesados.value(QStringLiteral("tipdni")),
                        interesados.value(QStringLiteral("nrodni"))));
                    // The visible line is built without the branch code, so the full key travels
                    // with the item for traeInteresado to read the prospect again.
                    item->setData(kRolDato, claveComoDato({interesados.value(QStringLiteral("codfil")).toInt(),
                                                          interesados.value(QStringLiteral("tipdni")).toInt(),
                                                          interesados.value(QStringLiteral("nrodni")).toLongLong()}));
                    List2->addItem(item);
                }
            }
        }
        if (List1->count() > 0) {
            // The first line starts out chosen, so the button and Enter work without a click.
            List1->setCurrentRow(0);
            tooltips();
        } else {
            command1[1]->setEnabled(false);
        }
        if (List2->count() > 0)
            List2->setCurrentRow(0);
        else
            command1[2]->setEnabled(false);
    } else {
        command1[1]->setText(QStringLiteral("&Desvincular de Interesado"));
        command1[0]->setText(QStringLiteral("&Continuar con la Asignación"));
        command1[2]->setText(QString());
        List2->setEnabled(false);
        command1[2]->setEnabled(false);
        if (AsignacionConInteresados *a = asignacion()) {
            for (const AsignacionConInteresados::Interesado &i : a->interesadosCoincidentes()) {
                auto *item = new QListWidgetItem(fexist_datos::lineaInteresadoCurso(
                    i.nomint, i.clave.tipdni, i.clave.nrodni, i.codcur, i.descri));
                item->setData(kRolDato, claveComoDato(i.clave));
                // Unlinking needs the course as well as the prospect, and the key does not include
                // it.
                item->setData(kRolCurso, i.codcur);
                List1->addItem(item);
            }
        }
        if (List1->count() > 0) {
            List1->setCurrentRow(0);
            tooltips();
        } else {
            command1[1]->setEnabled(false);
        }
    }
    // Done last, because the button widths depend on the captions set above.
    disponeControles(alta);
}

void fexist::tooltips()
{
    // The tooltip belongs to the list rather than to the line, so it has to be set again when the
    // choice changes. With no current item it is emptied.
    List1->setToolTip(List1->currentItem() ? List1->currentItem()->text() : QString());
    List2->setToolTip(List2->currentItem() ? List2->currentItem()->text() : QString());
}

bool fexist::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == List1 || watched == List2)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // guarded returns a callable, and the trailing parentheses run it at once, under the
            // same wrapper the signal handlers use.
            ui::guarded([this, watched] {
                if (watched == List1)
                    accionIzquierda();
                else if (modoAlta())
                    traeInteresado();
            })();
            // The key is consumed even when nothing was chosen, so neither the list nor the form
            // acts on it again.
            return true;
        }
    }
    return ui::Form::eventFilter(watched, event);
}

void fexist::accionIzquierda()
{
    if (modoAlta())
        irAModificar();
    else
        desvinculaInteresado();
}

void fexist::irAModificar()
{
    QListWidgetItem *item = elegida(List1);
    if (!item)
        return;
    // The code comes out of the displayed text, so the format of lineaAlumno and the reading in
    // codigoDeLinea must change together.
    const std::optional<qint32> codigo = fexist_datos::codigoDeLinea(item->text());
    if (!codigo)
        return;
    // Set before fmodalu is fetched and shown, so that it can find the selection there: code 45 is
    // passed as "B45".
    Module1::seleccion = QStringLiteral("B") + QString::number(*codigo);
    unload();
    if (ui::Form *modificacion = ui::formByName(QStringLiteral("fmodalu"))) {
        modificacion->show();
        modificacion->restore();
    }
    // The registration window is minimized rather than closed, which keeps what was typed in it.
    if (faltalum *r = registro(); r && !r->isMinimized())
        r->minimize();
}

void fexist::traeInteresado()
{
    QListWidgetItem *item = elegida(List2);
    if (!item)
        return;
    faltalum *r = registro();
    // The key is copied out of the item before unload, and later steps use copies and other
    // windows, not the lists.
    const std::optional<fexist_datos::ClaveInteresado> clave = claveDeDato(item->data(kRolDato));
    if (r && clave && Module1::baseDatos) {
        // The prospect is read again by key. Fields that are present overwrite the boxes, and
        // absent ones leave what the user had typed.
        if (const auto datos = fexist_datos::leeInteresado(*Module1::baseDatos, *clave)) {
            if (datos->apellido)
                r->text1[0]->setText(*datos->apellido);
            if (datos->telefono)
                r->text1[33]->setText(*datos->telefono);
            if (datos->calle)
                r->text1[2]->setText(*datos->calle);
            if (datos->documento)
                r->text1[14]->setText(*datos->documento);
            if (datos->tipoDocumento)
                r->Combo1[2]->selectData(*datos->tipoDocumento);
        }
    }
    // The dialog closes even when the prospect could not be read; the boxes then stay as they
    // were.
    unload();
    if (r && r->isMinimized())
        r->restore();
}

void fexist::desvinculaInteresado()
{
    QListWidgetItem *item = elegida(List1);
    if (!item)
        return;
    const std::optional<fexist_datos::ClaveInteresado> clave = claveDeDato(item->data(kRolDato));
    AsignacionConInteresados *a = asignacion();
    if (a && clave)
        a->desvinculaInteresado(*clave, item->data(kRolCurso).toInt());
    unload();
    // The window is reached here through AsignacionConInteresados, so a cast back to ui::Form is
    // needed for its state. A null pointer stays null and skips the restore.
    if (auto *f = dynamic_cast<ui::Form *>(a); f && f->isMinimized())
        f->restore();
}

// Places in twips as designed; in mode 0 the right list and the third button
// lie beyond the narrower window, so they are hidden.
void fexist::disponeControles(bool alta)
{
    const int altoBoton = qMax(ui::twips(435), command1[0]->sizeHint().height());
    List1->setGeometry(ui::twips(120), ui::twips(240), ui::twips(5600), ui::twips(2205));
    List2->setGeometry(ui::twips(5850), ui::twips(240), ui::twips(3570), ui::twips(2205));
    const int yBotones = ui::twips(2460);
    // Both left buttons take the width of the wider caption, and the second begins where the first
    // ends.
    int ancho1 = ui::twips(2820);
    for (int i : {0, 1})
        ancho1 = qMax(ancho1, command1[i]->sizeHint().width());
    command1[1]->setGeometry(ui::twips(120), yBotones, ancho1, altoBoton);
    command1[0]->setGeometry(ui::twips(120) + ancho1, yBotones, ancho1, altoBoton);
    command1[2]->setGeometry(ui::twips(5860), yBotones, ui::twips(3570), altoBoton);
    List2->setVisible(alta);
    command1[2]->setVisible(alta);
    // Outside mode 1 the width is two margins plus two buttons: at 2820 twips each that makes
    // 5880, so the minimum of 5940 holds, while at 3000 each the window grows to about 6240.
    const int ancho = alta ? ui::twips(9570) : qMax(ui::twips(5940), ui::twips(120) * 2 + 2 * ancho1);
    // 2460 + 435 + 90 is exactly 2985, so the window grows only when the font needs taller
    // buttons.
    const int alto = qMax(ui::twips(2985), yBotones + altoBoton + ui::twips(90));
    // The final size is fixed first, since the centred position depends on it.
    setFixedSize(ancho, alto);
    ui::centreOnOwner(this, ui::currentForm());
}
