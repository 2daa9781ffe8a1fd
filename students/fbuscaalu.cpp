/*
 * Turns a typed code or surname beginning into a row of the grid in the loaded fmodalu window and
 * makes that row current. codigoBuscado decides which search runs. A code is looked up directly
 * among the grid's rows; a surname first reorders the grid, then primeroConApellido reads the same
 * ordering from the database and yields a code to look up in the grid. The surname route therefore
 * needs Module1::baseDatos set and the grid and the query in the same order. Both routes end in
 * one row number, with -1 for nothing found.
 */
#include "students/fbuscaalu.h"

#include "platform/db/collation.h"
#include "platform/db/database.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "program/Module1.h"
#include "resources/strings.h"
#include "students/ficha_alumno.h"
#include "students/fmodalu.h"
#include "students/fmodalu_datos.h"

#include <QPalette>

namespace fbuscaalu_busqueda {

std::optional<qint32> codigoBuscado(const QString &texto)
{
    // The whole text must be a number before it is cut. "1234567" then asks for 123456, and
    // "00012345" for 123, because leading zeros use up places.
    const QString t = texto.trimmed();
    // A number of any length is a code: only its first six characters count.
    if (!ficha_alumno::esNumero(t))
        return std::nullopt;
    return ficha_alumno::leeNumero(t.left(6));
}

bool empiezaCon(const QString &apellido, const QString &texto)
{
    // The typed text alone is changed to upper case; the surname is compared as stored. " gar "
    // becomes "GAR", which "GARCIA" begins with and "GA" does not.
    const QString prefijo = ficha_alumno::mayusculas(texto.trimmed());
    return apellido.size() >= prefijo.size() && apellido.left(prefijo.size()) == prefijo;
}

// Reads rows in surname order from the prefix on and stops at the first exact match or at the
// first surname past the prefix. Stopping early loses nobody as long as the rows arrive in the
// order sqlLista gives.
std::optional<qint64> primeroConApellido(db::Database &base, const QString &texto)
{
    const QString lista = fmodalu_datos::sqlLista(fmodalu_datos::Orden::Apellido);
    const QString prefijo = ficha_alumno::mayusculas(texto.trimmed());
    if (prefijo.isEmpty()) {
        // Every surname begins with nothing: the list's first student.
        const QVariant primero = base.scalar(QStringLiteral("select codalu from (") + lista
                                             + QStringLiteral("\n) limit 1"));
        return primero.isValid() ? std::optional<qint64>(primero.toLongLong()) : std::nullopt;
    }
    // In the collation's order a surname that begins with the prefix's
    // letters (whatever their case and accents) sorts before the prefix
    // followed by any character; one that sorts after that differs from the
    // prefix within its first characters, and so does every one after it.
    const QByteArray tope = (prefijo + QChar(1)).toUtf8();
    // Thrown from the row callback to end forEachRow early. The type is local to this function, so
    // the catch below takes nothing else and database errors still reach the caller.
    struct Fin {};
    std::optional<qint64> hallado;
    try {
        base.forEachRow(QStringLiteral("select codalu, apellido from (") + lista
                            + QStringLiteral("\n) where apellido >= ?"),
                        {prefijo}, [&](const db::Row &fila) {
                            const QString apellido = fila.toString(1);
                            if (empiezaCon(apellido, prefijo)) {
                                hallado = fila.toInt64(0);
                                throw Fin{};
                            }
                            // The surname is cut to the prefix's length before comparing. For
                            // "GAR", a stored "Gárcia" is no exact match, but its "Gár" sorts
                            // before the limit and reading goes on; the whole surname would sort
                            // after it and end the search before a later "GARCIA". "GAS" sorts
                            // after the limit and stops it.
                            const QByteArray inicio = apellido.left(prefijo.size()).toUtf8();
                            if (db::detail::compareText(inicio.constData(), std::size_t(inicio.size()),
                                                        tope.constData(), std::size_t(tope.size())) > 0)
                                throw Fin{};
                        });
    } catch (const Fin &) {
    }
    return hallado;
}

} // namespace fbuscaalu_busqueda

fbuscaalu::fbuscaalu()
{
    setObjectName(QStringLiteral("fbuscaalu"));
    setEnterMovesFocus(true);
    setFrame(ui::Frame::Dialog);
    setBackColor(ui::darkBlue());

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMaxLength(20);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QPalette cian = Label2->palette();
    cian.setColor(QPalette::WindowText, QColor(0, 255, 255));
    Label2->setPalette(cian);
    command1.create(0, this);
    command1.create(1, this);

    // Blank text is stopped here; in primeroConApellido it would find the first student of the
    // list.
    onClick(command1[0], [this] {
        if (!Text1->text().trimmed().isEmpty())
            buscaAlumno();
    });
    onClick(command1[1], [this] { unload(); });
    setCancelButton(command1[1]);
}

void fbuscaalu::onLoad()
{
    setCaption(res(532));
    Label1->setText(res(533));
    command1[0]->setText(res(534));
    command1[1]->setText(res(163));

    ui::setTwipsGeometry(Label1, {120, 360, 2055, 375});
    // The label wraps, so its height must follow from the width just set.
    Label1->resize(Label1->width(), qMax(Label1->height(), Label1->heightForWidth(Label1->width())));
    ui::setTwipsGeometry(Text1, {2340, 360, 2115, 375});
    ui::setTwipsGeometry(Label2, {180, 1020, 1455, 435});
    const int alto = qMax(ui::twips(495), command1[0]->sizeHint().height());
    ui::setTwipsGeometry(command1[0], {1920, 1260, 1395, 495});
    ui::setTwipsGeometry(command1[1], {3300, 1260, 1395, 495});
    for (int i : {0, 1})
        command1[i]->resize(qMax(command1[i]->width(), command1[i]->sizeHint().width()), alto);
    // A long caption may have widened the first button, so the second moves right until it clears
    // it. right() is the last pixel inside, hence the 1.
    command1[1]->move(qMax(command1[1]->x(), command1[0]->geometry().right() + 1), command1[1]->y());
    const int y = qMax(ui::twips(1260), Label1->geometry().bottom() + ui::twips(90));
    for (int i : {0, 1})
        command1[i]->move(command1[i]->x(), y);
    // The status label may reach 200 twips below the top of the buttons, so its width is then cut
    // to end short of the first one.
    Label2->move(Label2->x(), qMin(Label2->y(), y - Label2->height() + ui::twips(200)));
    Label2->resize(qMin(Label2->width(), command1[0]->x() - Label2->x() - 2), Label2->height());
    const int ancho = qMax(ui::twips(4680), command1[1]->geometry().right() + ui::twips(60));
    // Wide enough for the caption, the branch's name included, to read
    // whole; the controls in the middle.
    const int anchoTitulo = widthForCaption();
    // Each control moves by half the extra width: a caption needing 400 pixels where the controls
    // need 320 shifts them by 40.
    if (anchoTitulo > ancho)
        for (QWidget *control : {static_cast<QWidget *>(Label1), static_cast<QWidget *>(Text1),
                                 static_cast<QWidget *>(Label2), static_cast<QWidget *>(command1[0]),
                                 static_cast<QWidget *>(command1[1])})
            control->move(control->x() + (anchoTitulo - ancho) / 2, control->y());
    setFixedSize(qMax(ancho, anchoTitulo), qMax(ui::twips(1740), command1[1]->geometry().bottom() + ui::twips(120)));
    ui::centreWindow(this, ui::currentForm());
    Text1->setFocus();
}

void fbuscaalu::buscaAlumno()
{
    fmodalu *modificacion = ui::loadedForm<fmodalu>();
    if (!modificacion)
        return;
    ui::DataGrid *lista = modificacion->DBGrid1;
    // Noted before the surname search can reorder the list and move the current row.
    const int recordada = lista->currentRow();
    Label2->setText(res(538));
    // Painted at once, because the search keeps the event loop busy until the label is cleared
    // again.
    Label2->repaint();

    int hallada = -1;
    const QString texto = Text1->text();
    // The first row of the list that matches is the one found.
    if (const auto codigo = fbuscaalu_busqueda::codigoBuscado(texto)) {
        hallada = lista->findRow(lista->fieldName(0),
                                 [&](const QVariant &v) { return v.toLongLong() == *codigo; });
    } else {
        // The surname is found through the index in the list's own order,
        // then its row among the list's codes.
        modificacion->ordena(fmodalu_datos::Orden::Apellido);
        if (const auto codalu = fbuscaalu_busqueda::primeroConApellido(*Module1::baseDatos, texto))
            hallada = lista->findRow(lista->fieldName(0), QVariant(*codalu));
    }
    Label2->clear();
    Label2->repaint();

    if (hallada >= 0) {
        lista->setCurrentRow(hallada);
        unload();
        return;
    }
    // This restores a row number, not a student: after a reorder the row may hold someone else.
    // The number is held within the list, so 12 in a list of ten rows becomes 9, and -1 (no row)
    // is left alone.
    if (recordada >= 0 && lista->recordCount() > 0)
        lista->setCurrentRow(qMin(recordada, lista->recordCount() - 1));
    ui::msgBox(res(535));
    Text1->setFocus();
}
