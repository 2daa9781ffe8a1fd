/*
 * Drives the class-day window through clicks and keys, and reads back what it shows and what the
 * database holds. SetUp prepares the program with one printer and a bare form under the print
 * dialog's name. A test then calls open(), which sets `principal` and `w`; the helpers that use
 * either need it first. presence() and count() need only the program's connection, so they also
 * work before open().
 */
#include "fasist_test.h"

#include "database/upgrade.h"
#include "platform/print/recording_canvas.h"

namespace fasist_test {

void FasistTest::SetUp()
{
    ProgramTest::SetUp();
    ui::registerFormMaker(QStringLiteral("fimpr"), []() -> ui::Form * {
        // Hands back the form already loaded, so asking twice does not make a second one.
        if (ui::Form *loaded = ui::findForm(QStringLiteral("fimpr")))
            return loaded;
        auto *f = new Suplente(QStringLiteral("fimpr"));
        f->load();
        return f;
    });
    printers(true);
}

void FasistTest::addData(db::Database &d)
{
    d.createTable(datamodel::pagos());
    d.createTable(datamodel::tabla1());
    datamodel::recreateStoredQueries(d);
}

fasist *FasistTest::open(const QString &seleccion, int filtro)
{
    principal = showLoggedIn<finicio>(QStringLiteral("ADMIN"), 1);
    principal->Combo1[1]->setListIndex(filtro);
    settle();
    Module1::seleccion = seleccion;
    w = qobject_cast<fasist *>(ui::formByName(QStringLiteral("fasist")));
    EXPECT_NE(w, nullptr);
    showActive(w);
    return w;
}

void FasistTest::comeBack(const QString &seleccion)
{
    // Leaves `w` first, so that showing it again activates it anew with `seleccion` already
    // pending.
    showActive(principal);
    Module1::seleccion = seleccion;
    showActive(w);
}

void FasistTest::printers(bool any)
{
    // `any` is captured by value because the source is called after this function returns.
    // value(0) of an empty list gives an empty default name.
    Module1::setFuenteImpresoras([any] {
        const QStringList names = any ? QStringList{QStringLiteral("LASER")} : QStringList{};
        return std::make_unique<print::RecordingPrinters>(names, names.value(0));
    });
}

QList<int> FasistTest::courses() const
{
    QList<int> numbers;
    // An entry reads "01001 - PEINADO"; its first five characters give 1001.
    for (int i = 0; i < w->Combo1[0]->count(); ++i)
        numbers << w->Combo1[0]->itemText(i).left(5).toInt();
    return numbers;
}

QList<int> FasistTest::roll() const
{
    QList<int> codes;
    for (int row = 0; row < w->cantidadAlumnos(); ++row)
        codes << w->valorLista(row, 0).toInt();
    return codes;
}

QVariant FasistTest::presence(int nrocur, int codalu, const QDate &date)
{
    return Module1::baseDatos->scalar(
        QStringLiteral("select asiste from basasi where nrocur = ? and codalu = ? and feccla = ?"),
        {nrocur, codalu, date});
}

int FasistTest::count(const QString &sql, const QVariantList &params)
{
    return Module1::baseDatos->scalar(sql, params).toInt();
}

void FasistTest::click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
    settle();
}

void FasistTest::typeDate(const QString &text)
{
    QLineEdit *edit = w->Combo1[1]->lineEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    settle();
    // Emptied explicitly, so that an empty `text` leaves an empty box.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    // Sent to whichever widget holds the focus, which need not be the line edit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
}

void FasistTest::loadMode()
{
    click(w->Option1[1]);
}

void FasistTest::clickRoll(int row, int col)
{
    QTest::mouseClick(w->DBGrid2->viewport(), Qt::LeftButton, {}, w->DBGrid2->cellRect(row, col).center());
    settle();
}

void FasistTest::keyOnRoll(int row, char key)
{
    clickRoll(row, 1);
    QTest::keyClick(w->DBGrid2, key);
    settle();
}

QString FasistTest::focusName() const
{
    QWidget *f = QApplication::focusWidget();
    // The focus may be on an unnamed inner widget, so the nearest named parent answers for it.
    while (f && f->objectName().isEmpty())
        f = f->parentWidget();
    return f ? f->objectName() : QString();
}

} // namespace fasist_test
