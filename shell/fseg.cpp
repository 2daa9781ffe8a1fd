#include "shell/fseg.h"

#include "database/shipped_tables.h"
#include "platform/db/database.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "resources/strings.h"
#include "program/Module1.h"
#include "program/installation.h"
#include "shell/fseg_rules.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>

namespace {

std::function<void()> &mainWindowOpener()
{
    static std::function<void()> opener;
    return opener;
}

const QString kUsersTable = QString::fromLatin1(datamodel::kUsuarios1);

} // namespace

void fseg::setMainWindowOpener(std::function<void()> opener)
{
    mainWindowOpener() = std::move(opener);
}

fseg::fseg()
{
    setObjectName(QStringLiteral("fseg"));
    // A fixed border with the close box only.
    setFrame(ui::Frame::Closable);
    setEnterMovesFocus(true);

    // The background of the program's other windows.
    setBackColor(ui::darkBlue());

    for (int i : {0, 1, 2, 4, 3, 5})
        Label1.create(i, this);
    // Created in tab order: the list, the three boxes, the level list, the
    // buttons, and the state list last, so that Enter leads from the level
    // list straight to "&Aceptar".
    Combo1.create(0, this)->setSorted(true);
    Text1.create(0, this)->setMaxLength(10);
    for (int i : {1, 2}) {
        Text1.create(i, this)->setMaxLength(3);
        Text1[i]->setEchoMode(QLineEdit::Password);
        Text1[i]->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // "*"
    }
    Combo1.create(1, this);
    for (int i : {0, 1, 2, 3})
        Command1.create(i, this);
    Combo1.create(2, this);
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);

    // As designed: the addition's boxes hidden, the lists of the chosen
    // account shown but closed to changes, nothing to accept.
    for (int i : {1, 2, 4})
        Label1[i]->setVisible(false);
    for (int i : {0, 1, 2}) {
        Text1[i]->setVisible(false);
        Text1[i]->setEnabled(false);
    }
    Combo1[1]->setEnabled(false);
    Combo1[2]->setEnabled(false);
    Command1[2]->setEnabled(false);

    connect(Combo1[0], &ui::ComboBox::clicked, this, ui::guarded([this] { eligeUsuario(); }));
    onClick(Command1[0], [this] { modificar(); });
    onClick(Command1[1], [this] { nuevo(); });
    onClick(Command1[2], [this] { aceptar(); });
    onClick(Command1[3], [this] { cancelar(); });
    setCausesValidation(Command1[3], false);
    setCancelButton(Command1[3]);

    setCheck(Text1[0], [this] { return validaNombre(); });
    setCheck(Text1[1], [this] { return validaClave(); });
    setCheck(Text1[2], [this] { return validaConfirmacion(); });
    Combo1[1]->installEventFilter(this);
}

void fseg::onLoad()
{
    setCaption(res(244));
    cargaTextosSeguridad();

    for (const QString &level : fseg_rules::offeredLevels(Module1::nivelUsuario))
        Combo1[1]->addEntry(level);
    Combo1[2]->addEntry(res(226));
    Combo1[2]->addEntry(res(227));
    disponeControles();
    modo_ = Modo::Consulta;
    // Centred on the screen.
    ui::centreWindow(this);

    // The accounts of the user's level and the lower ones. The privileged
    // account is never listed; neither is the version marker, which carries
    // no level (named as well, so that no level it may be given lists it).
    db::Snapshot users = Module1::baseDatos->snapshot(
        QStringLiteral("select usuario from usuarios_1 where nivel >= ? and usuario <> ? and usuario <> ?"),
        {Module1::nivelUsuario, QString::fromLatin1(fseg_rules::kPrivilegedUser),
         QString::fromLatin1(installation::kVersionMarker)});
    for (; !users.eof(); users.moveNext())
        Combo1[0]->addEntry(users.value(0).toString());

    // The user starts on his own account; "QX" starts with none chosen.
    if (!fseg_rules::isPrivileged(Module1::usuarioActual)) {
        const int own = ownEntry();
        if (own >= 0)
            Combo1[0]->setListIndex(own);
    }
    Combo1[0]->setFocus();
}

void fseg::cargaTextosSeguridad()
{
    Label1[0]->setText(res(236));
    Label1[1]->setText(res(236));
    Label1[2]->setText(res(237));
    Label1[3]->setText(res(248));
    Label1[4]->setText(res(247));
    Label1[5]->setText(res(283));
    Command1[0]->setText(res(233));
    Command1[1]->setText(res(250));
    Command1[2]->setText(res(251));
    Command1[3]->setText(res(163));
}

// Positions in twips, widened where the texts of this font need more room.
void fseg::disponeControles()
{
    const QFontMetrics fm = fontMetrics();
    const int margin = ui::twips(240);
    const int gap = ui::twips(120);
    int labelWidth = ui::twips(1800);
    for (const auto &[index, label] : Label1)
        labelWidth = qMax(labelWidth, fm.horizontalAdvance(label->text()) + 4);
    const int fieldX = margin + labelWidth + gap;
    const int fieldWidth = qMax(ui::twips(1935), fm.horizontalAdvance(QStringLiteral("WWWWWWWWWW")) + 12);
    const int rowHeight = qMax(ui::twips(315), Combo1[0]->sizeHint().height());
    const int rowStep = rowHeight + ui::twips(120);

    auto row = [&](QLabel *label, QWidget *field, int r) {
        const int y = margin + r * rowStep;
        label->setGeometry(margin, y, labelWidth, rowHeight);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        field->setGeometry(fieldX, y, fieldWidth, rowHeight);
    };
    // The list of accounts and the name box of an addition share the first
    // row: they are never shown together.
    // The password rows take room only while they are shown (an addition, or
    // a modification that may change the password); browsing leaves no gap.
    const bool conClave = !Text1[1]->isHidden();
    row(Label1[0], Combo1[0], 0);
    row(Label1[1], Text1[0], 0);
    int r = 1;
    if (conClave) {
        row(Label1[2], Text1[1], r++);
        row(Label1[4], Text1[2], r++);
    }
    row(Label1[3], Combo1[1], r++);
    row(Label1[5], Combo1[2], r++);
    const int rows = r;
    for (int i : {1, 2})
        Text1[i]->setFixedWidth(qMin(fieldWidth, fm.horizontalAdvance(QStringLiteral("0000")) + 16));
    for (int i : {1, 2})
        Combo1[i]->setFixedWidth(qMax(ui::twips(1335), Combo1[i]->sizeHint().width()));

    // Two rows of buttons: "&Nuevo" and "&Modificar", "&Aceptar" and "&Cancelar".
    int buttonWidth = ui::twips(1455);
    for (const auto &[index, button] : Command1)
        buttonWidth = qMax(buttonWidth, button->sizeHint().width());
    const int buttonHeight = qMax(ui::twips(375), Command1[0]->sizeHint().height());
    const int buttonGap = ui::twips(240);

    const int width = qMax(fieldX + fieldWidth + margin, 2 * buttonWidth + buttonGap + 2 * margin);
    const int lineY = margin + rows * rowStep;
    Line1->setGeometry(margin, lineY, width - 2 * margin, 2);

    const int buttonsX = (width - 2 * buttonWidth - buttonGap) / 2;
    const int firstY = lineY + ui::twips(240);
    const int secondY = firstY + buttonHeight + ui::twips(120);
    Command1[1]->setGeometry(buttonsX, firstY, buttonWidth, buttonHeight);
    Command1[0]->setGeometry(buttonsX + buttonWidth + buttonGap, firstY, buttonWidth, buttonHeight);
    Command1[2]->setGeometry(buttonsX, secondY, buttonWidth, buttonHeight);
    Command1[3]->setGeometry(buttonsX + buttonWidth + buttonGap, secondY, buttonWidth, buttonHeight);

    setFixedSize(width, secondY + buttonHeight + margin);
}

// The entry of the logged-in user: the first one that names him.
int fseg::ownEntry() const
{
    for (int i = 0; i < Combo1[0]->count(); ++i)
        if (fseg_rules::sameUser(Combo1[0]->itemText(i), Module1::usuarioActual))
            return i;
    return -1;
}

// ---------------------------------------------------------------- browsing

// Shows the chosen account: its name and password in the (hidden) boxes, its
// level and state, and whether it may be modified.
void fseg::eligeUsuario()
{
    if (Combo1[0]->listIndex() < 0)
        return;
    const QString chosen = Combo1[0]->currentText();
    db::Snapshot row = Module1::baseDatos->snapshot(
        QStringLiteral("select usuario, contrasena, nivel, estado from usuarios_1 where usuario = ? and usuario <> ?"),
        {chosen, QString::fromLatin1(fseg_rules::kPrivilegedUser)});
    if (row.eof())
        return;
    const QString usuario = row.value(0).toString();
    const QVariant contrasena = row.value(1);
    const int nivel = row.value(2).toInt();
    const QString estado = row.value(3).toString();

    Text1[0]->setText(usuario);
    Text1[1]->setText(contrasena.isNull() ? QString() : fseg_rules::shownPassword(contrasena.toInt()));
    Command1[0]->setEnabled(fseg_rules::mayModify(Module1::usuarioActual, Module1::nivelUsuario,
                                                 usuario, nivel));
    muestraNivel(nivel);
    Combo1[2]->setListIndex(estado.trimmed().compare(QLatin1String("A"), Qt::CaseInsensitive) == 0 ? 0 : 1);
}

// The stored level in the level list. A level the list does not offer (a row
// changed outside the program) shows as the last, lowest one.
void fseg::muestraNivel(int nivel)
{
    const int count = Combo1[1]->count();
    if (count == 0)
        return;
    const int at = Combo1[1]->findText(QString::number(nivel));
    Combo1[1]->setListIndex(at >= 0 ? at : count - 1);
}

void fseg::nuevo()
{
    if (modo_ != Modo::Consulta)
        return;
    modo_ = Modo::Alta;
    Label1[1]->setVisible(true);
    Text1[0]->setVisible(true);
    Text1[0]->setEnabled(true);
    Text1[0]->clear();
    Text1[0]->setFocus();
    for (int i : {1, 2}) {
        Text1[i]->setVisible(true);
        Text1[i]->setEnabled(true);
        Text1[i]->clear();
    }
    Label1[2]->setVisible(true);
    Label1[4]->setVisible(true);
    Command1[1]->setEnabled(false);
    Command1[0]->setEnabled(false);
    Combo1[0]->setVisible(false);
    Label1[0]->setVisible(false);
    Combo1[1]->setEnabled(true);
    Combo1[2]->setEnabled(true);
    Combo1[1]->selectText(QStringLiteral("3"));
    Combo1[2]->selectText(res(226));
    Command1[2]->setEnabled(true);
    disponeControles();
}

void fseg::modificar()
{
    if (modo_ != Modo::Consulta)
        return;
    modo_ = Modo::Modificacion;
    const QString chosen = Combo1[0]->listIndex() >= 0 ? Combo1[0]->currentText() : QString();
    cambiaClave_ = fseg_rules::mayChangePassword(Module1::usuarioActual, chosen);
    Combo1[1]->setEnabled(true);
    Combo1[2]->setEnabled(true);
    Command1[2]->setEnabled(true);
    if (cambiaClave_) {
        // Both boxes hold the current password, masked.
        for (int i : {1, 2}) {
            Text1[i]->setVisible(true);
            Text1[i]->setEnabled(true);
        }
        Label1[2]->setVisible(true);
        Label1[4]->setVisible(true);
        Text1[2]->setText(Text1[1]->text());
        Text1[1]->setFocus();
    } else {
        Combo1[1]->setFocus();
    }
    Combo1[0]->setEnabled(false);
    Command1[1]->setEnabled(false);
    Command1[0]->setEnabled(false);
    disponeControles();
}

void fseg::aceptar()
{
    if (modo_ == Modo::Alta)
        altaUsuario();
    else if (modo_ == Modo::Modificacion)
        modificaUsuario();
}

void fseg::cancelar()
{
    if (modo_ != Modo::Consulta) {
        vuelveAConsulta();
        return;
    }
    unload();
    if (mainWindowOpener())
        mainWindowOpener()();
}

// Back to browsing from an addition or a modification, saved or not.
void fseg::vuelveAConsulta()
{
    // The focus leaves the controls about to be closed for the cancel button,
    // as a click on it would have left it.
    QWidget *focus = focusWidget();
    for (QWidget *w : {static_cast<QWidget *>(Text1[0]), static_cast<QWidget *>(Text1[1]),
                       static_cast<QWidget *>(Text1[2]), static_cast<QWidget *>(Combo1[1]),
                       static_cast<QWidget *>(Combo1[2]), static_cast<QWidget *>(Command1[2])})
        if (focus == w)
            Command1[3]->setFocus();

    modo_ = Modo::Consulta;
    Combo1[0]->setEnabled(true);
    Combo1[0]->setVisible(true);
    Label1[0]->setEnabled(true);
    Label1[0]->setVisible(true);
    for (int i : {0, 1, 2}) {
        Text1[i]->setEnabled(false);
        Text1[i]->setVisible(false);
    }
    for (int i : {1, 2, 4})
        Label1[i]->setVisible(false);
    disponeControles();
    Combo1[1]->setEnabled(false);
    Combo1[2]->setEnabled(false);
    Command1[0]->setEnabled(true);
    Command1[1]->setEnabled(true);
    Command1[2]->setEnabled(false);

    // The user's own entry again (an addition may have moved it); "QX" keeps
    // the entry it had chosen. Then the chosen account is read again.
    const int own = fseg_rules::isPrivileged(Module1::usuarioActual) ? -1 : ownEntry();
    if (own >= 0)
        Combo1[0]->setListIndex(own);
    else
        eligeUsuario();
}

// ---------------------------------------------------------------- saving

QString fseg::estadoElegido() const
{
    return Combo1[2]->currentText().trimmed() == res(226).trimmed() ? QStringLiteral("A")
                                                                    : QStringLiteral("I");
}

void fseg::altaUsuario()
{
    const QString nombre = Text1[0]->text().trimmed();
    const QString clave = Text1[1]->text().trimmed();
    if (nombre.isEmpty() || clave.isEmpty() || Text1[2]->text().trimmed() != clave
        || !fseg_rules::isValidPassword(clave)) {
        ui::msgBox(res(310));
        Text1[1]->setFocus();
        return;
    }

    // The test and the new row in one write transaction, so that two
    // workstations adding the same name cannot both add it.
    bool existe = false;
    {
        db::Database &base = *Module1::baseDatos;
        db::Transaction transaction(base);
        db::TableRecordset tabla = base.table(kUsersTable);
        tabla.setIndex(QStringLiteral("usu"));
        // The privileged account and the version marker's names are taken
        // whether or not their rows are there.
        existe = fseg_rules::isReservedName(nombre) || tabla.seek(nombre);
        if (!existe) {
            tabla.addNew();
            tabla.setValue(QStringLiteral("usuario"), nombre.toUpper());
            tabla.setValue(QStringLiteral("contrasena"), fseg_rules::storedPassword(clave));
            tabla.setValue(QStringLiteral("nivel"), Combo1[1]->currentText().toInt());
            tabla.setValue(QStringLiteral("estado"), estadoElegido());
            tabla.update();
            transaction.commit();
        }
    }
    if (existe) {
        ui::msgBox(res(305));
        vuelveAConsulta();
        Command1[3]->setFocus();
        return;
    }
    // Listed as typed until the window is opened again.
    Combo1[0]->addEntry(nombre);
    ui::msgBox(res(304));
    vuelveAConsulta();
    Command1[3]->setFocus();
}

void fseg::modificaUsuario()
{
    if (cambiaClave_) {
        if (Text1[2]->text().trimmed() != Text1[1]->text().trimmed()) {
            ui::msgBox(res(306));
            Text1[1]->setFocus();
            return;
        }
        if (!fseg_rules::isValidPassword(Text1[1]->text())
            || !fseg_rules::isValidPassword(Text1[2]->text())) {
            ui::msgBox(res(310));
            Text1[1]->setFocus();
            return;
        }
    }

    bool encontrado = false;
    if (Combo1[0]->listIndex() >= 0) {
        db::Database &base = *Module1::baseDatos;
        db::Transaction transaction(base);
        db::TableRecordset tabla = base.table(kUsersTable);
        tabla.setIndex(QStringLiteral("usu"));
        encontrado = tabla.seek(Combo1[0]->currentText().trimmed());
        if (encontrado) {
            tabla.edit();
            if (cambiaClave_)
                tabla.setValue(QStringLiteral("contrasena"), fseg_rules::storedPassword(Text1[1]->text()));
            tabla.setValue(QStringLiteral("nivel"), Combo1[1]->currentText().toInt());
            tabla.setValue(QStringLiteral("estado"), estadoElegido());
            tabla.update();
            transaction.commit();
        }
    }
    if (!encontrado) {
        // No account chosen, or its row deleted meanwhile by another workstation.
        ui::msgBox(QStringLiteral("error inesperado"));
        return;
    }
    ui::msgBox(res(309));
    vuelveAConsulta();
    Command1[3]->setFocus();
}

// ---------------------------------------------------------------- field checks

bool fseg::validaNombre()
{
    // A name of blanks only would be stored empty: refused as an empty one.
    if (!Text1[0]->text().trimmed().isEmpty())
        return true;
    ui::msgBox(res(307));
    return false;
}

bool fseg::validaClave()
{
    if (fseg_rules::isValidPassword(Text1[1]->text()))
        return true;
    ui::msgBox(res(308));
    return false;
}

bool fseg::validaConfirmacion()
{
    if (!fseg_rules::isValidPassword(Text1[2]->text())) {
        ui::msgBox(res(308));
        Text1[2]->clear();
        return false;
    }
    // The same number: "007" confirms "7". A password box without a valid
    // password confirms nothing.
    if (fseg_rules::isValidPassword(Text1[1]->text())
        && Text1[1]->text().trimmed().toInt() == Text1[2]->text().trimmed().toInt())
        return true;
    ui::msgBox(res(306));
    Text1[1]->clear();
    Text1[2]->clear();
    Text1[1]->setFocus();
    return false;
}

// Focus arriving at the level list while the password box is shown and empty
// goes on to the password box. A click on the list counts as arriving there
// (after the check of the box it leaves) and does not open the list.
bool fseg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != Combo1[1])
        return ui::Form::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason && claveVaciaALaVista())
            Text1[1]->setFocus();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        pulsacionDesviada_ = claveVaciaALaVista();
        if (pulsacionDesviada_)
            Text1[1]->setFocus();
        return pulsacionDesviada_;
    case QEvent::MouseMove:
        return pulsacionDesviada_;
    case QEvent::MouseButtonRelease: {
        const bool desviada = pulsacionDesviada_;
        pulsacionDesviada_ = false;
        return desviada;
    }
    default:
        return false;
    }
}

bool fseg::claveVaciaALaVista() const
{
    return Text1[1]->isVisibleTo(this) && Text1[1]->isEnabled() && Text1[1]->text().isEmpty();
}
