/*
 * Drives the class-day window the way a user would, for the tests built on this fixture. open()
 * logs in, picks the course and leaves the window in w; the mode, view, click and typing helpers
 * then act on that pointer, so open() has to run before them. Input is sent as QTest events
 * followed by settle(), so a check made after a helper sees the window once it has reacted. pay()
 * and count() bypass the window and use Module1::baseDatos directly, which lets a test write
 * movements before opening it.
 */
#include "pagos_test.h"

#include "database/upgrade.h"
#include "platform/dates.h"
#include "printing/fimpr.h"
#include "printing/printing_test.h"

#include <QApplication>

namespace pagos_test {

void PagosTest::addData(db::Database &d)
{
    d.createTable(datamodel::pagos());
    d.createTable(datamodel::tabla1());
    datamodel::recreateStoredQueries(d);
}

fasist *PagosTest::open(int level)
{
    principal = showLoggedIn<finicio>(QStringLiteral("ANA"), level);
    principal->Combo1[1]->setListIndex(1);
    settle();
    // The course reaches the window through this global, not as an argument, so it is set before
    // the form is asked for.
    Module1::seleccion = QStringLiteral("1001");
    w = qobject_cast<fasist *>(ui::formByName(QStringLiteral("fasist")));
    EXPECT_NE(w, nullptr);
    showActive(w);
    return w;
}

QStringList PagosTest::printTheCompleteList()
{
    // Shared with the factory below, so the recordings can still be read here after the printing
    // code has dropped its own printers object.
    auto printers = std::make_shared<print::RecordingPrinters>(QStringList{QStringLiteral("Laser")},
                                                               QStringLiteral("Laser"));
    Module1::setFuenteImpresoras(
        [printers] { return std::make_unique<printing_test::SharedPrinters>(printers); });
    // Registered before the click that brings up the dialog, because a modal dialog holds that
    // click until something answers it.
    script().modal(QStringLiteral("fimpr"), [](ui::Form &f) {
        auto *dialog = qobject_cast<fimpr *>(&f);
        ASSERT_NE(dialog, nullptr);
        dialog->Combo1[0]->setListIndex(0);
        QTest::mouseClick(dialog->command1[1], Qt::LeftButton);
    });
    click(w->Command2[1]);
    if (printers->recordings().size() != 1u) {
        ADD_FAILURE() << printers->recordings().size() << " documents printed, not one";
        return {};
    }
    return printers->recordings()[0]->texts();
}

void PagosTest::click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
    settle();
}

void PagosTest::loadMode()
{
    click(w->Option1[1]);
}

void PagosTest::detailView()
{
    click(w->Option2[0]);
}

void PagosTest::totalsView()
{
    click(w->Option2[1]);
}

void PagosTest::pay(const QString &when, int curso, int alu, int codpag, double importe)
{
    Module1::baseDatos->execute(
        QStringLiteral("insert into pagos (fechahora, curso, alu, descrip, codpag, importe, aux1, aux2) "
                       "values (?, ?, ?, '', ?, ?, 'OTRO', 0)"),
        {when, curso, alu, codpag, importe});
}

void PagosTest::typeCell(int row, int col, const QString &text)
{
    ui::DataGrid *g = w->DBGrid4;
    g->setFocus();
    settle();
    g->setCurrentCell(row, col);
    settle();
    // The focus is looked up again for each character: the first key can open a cell editor that
    // takes the focus, and the rest must go there.
    for (const QChar ch : text) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : g;
        QTest::keyClicks(target, QString(ch));
    }
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : g;
    QTest::keyClick(target, Qt::Key_Return);
    settle();
}

QWidget *PagosTest::focus()
{
    return QApplication::focusWidget();
}

bool PagosTest::inPayments() const
{
    return focus() == w->DBGrid4 || w->DBGrid4->isAncestorOf(focus());
}

void PagosTest::key(Qt::Key k, Qt::KeyboardModifiers mods)
{
    QTest::keyClick(focus() ? focus() : static_cast<QWidget *>(w->DBGrid4), k, mods);
    settle();
}

void PagosTest::type(const QString &text)
{
    for (const QChar ch : text)
        QTest::keyClicks(focus() ? focus() : static_cast<QWidget *>(w->DBGrid4), QString(ch));
    settle();
}

int PagosTest::count(const QString &sql, const QVariantList &params)
{
    return Module1::baseDatos->scalar(sql, params).toInt();
}

QStringList PagosTest::column(ui::DataGrid *grid, int col) const
{
    QStringList texts;
    for (int row = 0; row < grid->recordCount(); ++row)
        texts << grid->text(row, col);
    return texts;
}

} // namespace pagos_test
