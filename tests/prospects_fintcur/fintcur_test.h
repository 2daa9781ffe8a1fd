#pragma once
// Fixture of the prospects-window tests: the sample installation brought to
// the current schema (the 48 shift columns), the window opened as the main
// window opens it, and helpers to drive it and read intcur back.
#include "database/schema_steps.h"
#include "platform/db/database.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datebox.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/flexgrid.h"
#include "program/Module1.h"
#include "prospects/disponibilidad.h"
#include "prospects/fintcur.h"
#include "resources/strings.h"
#include "shell/forms.h"
#include "support/fixtures_database.h"
#include "support/program_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

// The sample prospects, in the order of the table: GARCIA ANA (DNI 30111222,
// course 102) and SOSA LAURA (DNI 40555666, courses 101 and 103) of the
// branch, RIOS PEDRO (DNI 33444555) of branch 7. Each is available on the
// night of every day in shift 1 only. The course lists read, after the empty
// entry, 0102 COLORIMETRIA, 0103 MAQUILLAJE SOCIAL, 0101 PEINADO.
class FintcurTest : public ProgramTest
{
protected:
    static constexpr int kBranch = fixtures::kSampleBranch;

    void SetUp() override
    {
        ProgramTest::SetUp();
        shell::registerAllForms();
    }

    void addData(db::Database &database) override
    {
        datamodel::actualizaDeudasYTurnos(database);
    }

    fintcur *open(const QString &seleccion = QString())
    {
        Module1::seleccion = seleccion;
        return w = showLoggedIn<fintcur>(QStringLiteral("ADMIN"), 1);
    }

    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), mods);
        settle();
    }
    // Types as the keyboard does; letters outside ASCII arrive as key events
    // that carry only their text.
    void type(const QString &text)
    {
        for (QChar c : text) {
            QWidget *target = QApplication::focusWidget();
            if (c.unicode() < 128) {
                QTest::keyClicks(target, QString(c));
            } else {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(target, &press);
            }
        }
        settle();
    }
    void click(QWidget *control)
    {
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(control->width() / 2, control->height() / 2));
        settle();
    }
    // Focus on a control as the user gives it (a click), running the pending check.
    void focusOn(QWidget *control)
    {
        control->setFocus(Qt::MouseFocusReason);
        settle();
    }
    QString focusName() const
    {
        QWidget *f = QApplication::focusWidget();
        return f ? f->objectName() : QString();
    }

    // A cell of the availability grid, clicked as the user clicks it.
    void clickCell(int row, int col)
    {
        ui::FlexGrid *g = w->MSFlexGrid1;
        const QRect r = g->cellRect(row, col);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        settle();
    }
    void doubleClickCell(int row, int col)
    {
        ui::FlexGrid *g = w->MSFlexGrid1;
        const QPoint at = g->cellRect(row, col).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }
    QString cell(int row, int col) const { return w->MSFlexGrid1->textMatrix(row, col); }
    QColor cellColor(int row, int col) const { return w->MSFlexGrid1->backColorAt(row, col); }
    // The 72 cells in slot order as "1"/"0" for "Si"/other.
    QString cells() const
    {
        QString s;
        for (int n = 1; n <= disponibilidad::kCantidad; ++n) {
            const disponibilidad::Turno t = disponibilidad::turnoNumero(n);
            s += cell(disponibilidad::filaGrilla(t), t.dia) == QLatin1String("Si") ? QLatin1Char('1') : QLatin1Char('0');
        }
        return s;
    }
    // The 72 stored slot values of a prospect of the branch, "" when there is none.
    QString storedSlots(int tipdni, qint64 nrodni)
    {
        db::Snapshot s = Module1::baseDatos->snapshot(
            QStringLiteral("select %1 from intcur where codfil = ? and tipdni = ? and nrodni = ?")
                .arg(disponibilidad::columnas().join(QStringLiteral(", "))),
            {kBranch, tipdni, nrodni});
        if (s.eof())
            return QString();
        QString r;
        for (int i = 0; i < s.fieldCount(); ++i)
            r += s.value(i).toString();
        return r;
    }
    QVariant stored(const QString &column, int tipdni, qint64 nrodni, int codfil = kBranch)
    {
        return Module1::baseDatos->scalar(
            QStringLiteral("select %1 from intcur where codfil = ? and tipdni = ? and nrodni = ?").arg(column),
            {codfil, tipdni, nrodni});
    }
    int prospectCount()
    {
        return Module1::baseDatos->scalar(QStringLiteral("select count(*) from intcur")).toInt();
    }
    void setSlots(qint64 nrodni, const QString &values)
    {
        const QStringList columns = disponibilidad::columnas();
        for (int i = 0; i < columns.size(); ++i)
            Module1::baseDatos->execute(QStringLiteral("update intcur set %1 = ? where nrodni = ?").arg(columns[i]),
                                        {values.mid(i, 1), nrodni});
    }
    // The night of every day, shift 1: the sample prospects' availability.
    static QString sampleSlots()
    {
        QString s(72, QLatin1Char('0'));
        for (int dia = 1; dia <= 6; ++dia)
            s[disponibilidad::numero({dia, 3, 1}) - 1] = QLatin1Char('1');
        return s;
    }

    fintcur *w = nullptr;
};
