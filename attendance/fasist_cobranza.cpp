// The class-day window's payments and collection totals: the payments grid
// with its checks and level rules, the sums per code and the student's
// totals, the day's, month's and course's collections, the month and course
// totals beside the roll, the view choice and the scroll bar.
#include "attendance/fasist.h"

#include "attendance/fasist_pagos.h"
#include "platform/dates.h"
#include "platform/db/database.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/numbers.h"
#include "program/Module1.h"
#include "resources/strings.h"

#include <QApplication>
#include <QKeyEvent>
#include <sqlite3.h>

namespace {

// A cell of the payments grid holds nothing.
bool vacia(const QVariant &valor)
{
    return valor.isNull() || !valor.isValid() || valor.toString().trimmed().isEmpty();
}

} // namespace

void fasist::preparaPagos()
{
    // Enter moves on as Tab does: to the next cell, from the amount to the
    // first cell of the next line.
    DBGrid4->setEnterMovesLikeTab(true);
    DBGrid4->setAllowAddNew(true);
    DBGrid4->setAllowUpdate(true);
    DBGrid4->setAllowDelete(true);
    // Lines are written by their key (fechahora, curso, alu).
    DBGrid4->setWriteTarget(QStringLiteral("pagos"));
    DBGrid4->setColumnFormat(0, QStringLiteral("dd/mm/yy hh:mm:ss"));
    DBGrid4->setColumnFormat(3, QStringLiteral("0.00"));
    for (int c : {4, 5, 6})
        DBGrid4->setColumnVisible(c, false);
    const int anchos[4] = {1650, 450, 1400, 900};
    for (int c = 0; c < 4; ++c)
        DBGrid4->setColumnWidth(c, anchos[c]);
    DBGrid5->setColumnFormat(1, QStringLiteral("0.00"));
    DBGrid1->setColumnFormat(0, QStringLiteral("0.00"));
    DBGrid3->setColumnFormat(0, QStringLiteral("0.00"));

    DBGrid4->setBeforeColUpdate([this](int columna, const QVariant &anterior, QString &texto) {
        return validaCeldaPago(columna, anterior, texto);
    });
    DBGrid4->setBeforeUpdate([this] { return antesDeGuardarPago(); });
    DBGrid4->setBeforeDelete([this] { return antesDeEliminarPago(); });
    DBGrid4->setErrorHandler([this](const ui::DataGrid::Error &error) { errorDePago(error); });
    // The focus leaving the grid stores the line; a refused save lets it go
    // (the way out asks about the line), a refused cell keeps it.
    DBGrid4->setLeavingCheck([this] { return guardaPagoAlSalir() != SalidaPago::CeldaRechazada; });
    DBGrid4->setKeyHook([this](QKeyEvent *event) { return teclaEnPagos(event); });
    connect(DBGrid4, &ui::DataGrid::onAddNew, this, ui::guarded([this] { nuevaLineaPago(); }));
    connect(DBGrid4, &ui::DataGrid::colEdit, this, ui::guarded([this](int c) { editaCeldaPago(c); }));
    connect(DBGrid4, &ui::DataGrid::change, this, ui::guarded([this](int c) { cambiaDescripcion(c); }));
    // A cell taken changes the line: a refused line may be offered again.
    connect(DBGrid4, &ui::DataGrid::afterColUpdate, this, [this] { pagoRechazado = false; });
    connect(DBGrid4, &ui::DataGrid::afterUpdate, this, ui::guarded([this] { despuesDeGuardarPago(); }));
    connect(DBGrid4, &ui::DataGrid::afterDelete, this, ui::guarded([this] { despuesDeEliminarPago(); }));
    connect(DBGrid4, &ui::DataGrid::currentRowChanged, this, ui::guarded([this](int) { tomaLineaOriginal(); }));
    connect(DBGrid4, &ui::DataGrid::headClick, this, ui::guarded([this](int c) { ordenaPagos(c); }));
    connect(DBGrid5, &ui::DataGrid::headClick, this, ui::guarded([this](int c) { ordenaSumas(c); }));
    connect(VScroll1, &QScrollBar::valueChanged, this, ui::guarded([this](int v) { desplaza(v); }));
}

// ---------------------------------------------------------------- collections

// The three collection amounts of the course and date (Label1(3), (5), (4)),
// taken again whenever a class date is applied and after every payment line
// saved or deleted: the boxes, and the complete attendance list that prints
// them, always hold what is stored.
void fasist::totalesRecaudacion()
{
    const fasist_pagos::Recaudacion r = fasist_pagos::recaudacion(*Module1::baseDatos, cursoActual, fechaConsulta);
    Label1[3]->setText(DBGrid2->recordCount() != 0 ? fasist_pagos::textoImporte(r.dia) : QString());
    Label1[5]->setText(fasist_pagos::textoImporte(r.mes));
    Label1[4]->setText(fasist_pagos::textoImporte(r.curso));
}

// The roll's students, in roll order, in this workstation's own work table.
void fasist::llenaTabla1()
{
    QList<qint64> alumnos;
    for (int fila = 0; fila < DBGrid2->recordCount(); ++fila)
        alumnos << DBGrid2->value(fila, 0).toLongLong();
    fasist_pagos::llenaTablaLocal(*Module1::baseDatos, alumnos, cursoActual, fechaConsulta);
    if (DBGrid2->recordCount() > 0 && DBGrid2->currentRow() != 0)
        DBGrid2->setCurrentRow(0);
}

// The month and course totals beside the roll (DBGrid1, DBGrid3): one row per
// roll line, in the roll's order.
void fasist::muestraTotales()
{
    DBGrid1->setSql(fasist_pagos::consultaTotalesMes());
    DBGrid3->setSql(fasist_pagos::consultaTotalesCurso());
    totalesPendientes = false;
    alineaGrillas();
}

// Keeps the totals grids on the roll's lines: the same top line and the same
// current line, and the scroll bar where the roll stands.
void fasist::alineaGrillas()
{
    const int primera = DBGrid2->firstVisibleRow();
    for (ui::DataGrid *grilla : {DBGrid1, DBGrid3}) {
        grilla->setFirstVisibleRow(primera);
        if (DBGrid2->currentRow() >= 0 && DBGrid2->currentRow() < grilla->recordCount())
            grilla->setCurrentRow(DBGrid2->currentRow());
        grilla->setFirstVisibleRow(primera);
    }
    const int valor = qBound(VScroll1->minimum(), primera, VScroll1->maximum());
    posicionScroll = valor;
    const QSignalBlocker bloqueo(VScroll1);
    VScroll1->setValue(valor);
}

void fasist::desplaza(int valor)
{
    const int filas = valor - posicionScroll;
    if (filas != 0) {
        DBGrid2->scrollRows(filas);
        if (Option2[1]->isChecked()) {
            DBGrid1->scrollRows(filas);
            DBGrid3->scrollRows(filas);
        }
    }
    posicionScroll = valor;
}

// Option2: 0 the detail view (payments), 1 the totals view.
void fasist::eligeVista(int indice)
{
    const bool totales = indice == 1;
    // The payments hidden are no longer typed into: a line waiting there is
    // the user's to keep or let go.
    if (totales && !sueltaPagoPendiente()) {
        const QSignalBlocker bloqueo0(Option2[0]);
        const QSignalBlocker bloqueo1(Option2[1]);
        Option2[0]->setChecked(true);
        vuelveAlPago();
        return;
    }
    for (QWidget *w : std::initializer_list<QWidget *>{DBGrid4, DBGrid5, Label4[15], List1, Label4[16],
                                                       Label4[17], Label1[12], Label1[13]})
        w->setVisible(!totales);
    DBGrid1->setVisible(totales);
    DBGrid3->setVisible(totales);
    if (totales) {
        VScroll1->move(DBGrid3->geometry().right() + 1, VScroll1->y());
        if (totalesPendientes)
            muestraTotales();
        alineaGrillas();
    } else {
        VScroll1->move(DBGrid2->geometry().right() + 1, VScroll1->y());
        if (DBGrid2->currentRow() >= 0)
            muestraPagos();
        else
            limpiaPagos();
    }
}

// ---------------------------------------------------------------- payments

// Empties the current student's payments.
void fasist::limpiaPagos()
{
    alumnoPagos = 0;
    DBGrid4->setSql(fasist_pagos::consultaPagosVacia());
    DBGrid5->setSql(fasist_pagos::consultaSumasVacia());
    altaPendiente = false;
    pagoRechazado = false;
    totalesAlumno();
}

// The current student's payments and his sums per payment code.
void fasist::muestraPagos()
{
    if (DBGrid2->currentRow() < 0) {
        limpiaPagos();
        return;
    }
    alumnoPagos = DBGrid2->value(DBGrid2->currentRow(), 0).toLongLong();
    DBGrid4->setSql(fasist_pagos::consultaPagos(), {alumnoPagos, cursoActual});
    DBGrid5->setSql(fasist_pagos::consultaSumas(), {alumnoPagos, cursoActual});
    altaPendiente = false;
    pagoRechazado = false;
    tomaLineaOriginal();
    totalesAlumno();
}

void fasist::totalesAlumno()
{
    QList<QPair<int, double>> sumas;
    for (int fila = 0; fila < DBGrid5->recordCount(); ++fila)
        sumas.append({DBGrid5->value(fila, 0).toInt(), DBGrid5->value(fila, 1).toDouble()});
    if (DBGrid5->recordCount() > 0)
        DBGrid5->setCurrentRow(0);
    const fasist_pagos::TotalesAlumno t = fasist_pagos::totalesAlumno(sumas);
    Label1[12]->setText(ui::formatNumber(t.total, QStringLiteral("0.00")));
    Label1[13]->setText(ui::formatNumber(-t.bonificacion + 0.0, QStringLiteral("0.00")));
}

void fasist::ordenaPagos(int columna)
{
    if (columna < 0 || columna > 3)
        return;
    if (alumnoPagos == 0 || !sueltaPagoPendiente())
        return;
    DBGrid4->setSql(fasist_pagos::consultaPagos(columna), {alumnoPagos, cursoActual});
    altaPendiente = false;
    pagoRechazado = false;
}

void fasist::ordenaSumas(int columna)
{
    if ((columna != 0 && columna != 1) || alumnoPagos == 0)
        return;
    DBGrid5->setSql(fasist_pagos::consultaSumas(columna), {alumnoPagos, cursoActual});
}

// What the current line held when it was read (a saved line only).
void fasist::tomaLineaOriginal()
{
    const int fila = DBGrid4->currentRow();
    hayLineaOriginal = fila >= 0 && fila < DBGrid4->recordCount() && !DBGrid4->isOnNewLine();
    for (int c = 0; c < 4; ++c)
        lineaOriginal[c] = hayLineaOriginal ? DBGrid4->value(fila, c) : QVariant();
}

bool fasist::validaCeldaPago(int columna, const QVariant &anterior, QString &texto)
{
    const bool restringido = Module1::nivelUsuario > 1;
    // A cell of a saved line that held something keeps it; a new line's
    // defaults may be confirmed.
    bool rechazada = restringido && !vacia(anterior) && !DBGrid4->isAddingNew();
    switch (columna) {
    case 0: {
        const QDateTime fecha = dates::parseDayFirst(texto);
        if (!fecha.isValid()) {
            ui::msgBox(res(260));
            return false;
        }
        if (restringido && fecha.date() != fechaOperacion) {
            ui::msgBox(fasist_pagos::textoFechaRefusada());
            return false;
        }
        // Every date typed or confirmed carries the time it was confirmed, so
        // two movements of one day differ in their key.
        texto = dates::dayFirst(fecha.date()) + QLatin1Char(' ')
                + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        break;
    }
    case 1:
        if (!fasist_pagos::leeCodigo(texto)) {
            ui::msgBox(res(614));
            return false;
        }
        break;
    case 3: {
        double importe = 0;
        if (!fasist_pagos::leeImporte(texto, &importe)) {
            ui::msgBox(res(615));
            return false;
        }
        if (restringido && dates::toDateTime(DBGrid4->cellValue(0)).date() != fechaOperacion)
            rechazada = true;
        if (restringido && importe < 0)
            rechazada = true;
        break;
    }
    default:
        break;
    }
    return !rechazada;
}

// The user stamp, and the operation day for a line that has no date yet.
void fasist::editaCeldaPago(int columna)
{
    DBGrid4->setCellValue(6, Module1::usuarioActual.leftJustified(10, QLatin1Char(' '), true));
    if (columna == 0)
        return;
    const QVariant fecha = DBGrid4->cellValue(0);
    if (vacia(fecha) || dates::toDateTime(fecha).date() < QDate(2000, 1, 1))
        DBGrid4->setCellValue(0, dates::localDateTime(fechaOperacion));
}

void fasist::nuevaLineaPago()
{
    altaPendiente = true;
    pagoRechazado = false;
    // A line without its date, course, student or user would be stored as
    // nobody's: when the grid cannot take one (it has said why), the new
    // line goes.
    const bool completa =
        DBGrid4->setCellValue(0, dates::localDateTime(fechaOperacion))
        && DBGrid4->setCellValue(4, cursoActual)
        && DBGrid4->setCellValue(5, DBGrid2->currentRow() >= 0 ? DBGrid2->value(DBGrid2->currentRow(), 0)
                                                               : QVariant())
        && DBGrid4->setCellValue(6, Module1::usuarioActual.leftJustified(10, QLatin1Char(' '), true));
    if (!completa) {
        altaPendiente = false;
        DBGrid4->cancelLine();
    }
}

void fasist::cambiaDescripcion(int columna)
{
    if (columna != 2)
        return;
    const QString texto = DBGrid4->editText();
    QString nuevo = texto.toUpper();
    if (nuevo.size() > 30) {
        nuevo.truncate(30);
        QApplication::beep();
    }
    if (nuevo != texto)
        DBGrid4->setEditText(nuevo);
}

// The one path by which a line is saved: the code is required and the level
// rules hold for the whole line, whatever cell checks ran before. The
// refusal's words go with it to the grid, which reports them once.
QString fasist::antesDeGuardarPago()
{
    if (vacia(DBGrid4->cellValue(1)))
        return res(633);
    fasist_pagos::Linea original{lineaOriginal[0], lineaOriginal[1], lineaOriginal[2], lineaOriginal[3]};
    const fasist_pagos::Linea nueva{DBGrid4->cellValue(0), DBGrid4->cellValue(1), DBGrid4->cellValue(3),
                                    DBGrid4->cellValue(2)};
    return fasist_pagos::reglaNivelAlGuardar(Module1::nivelUsuario, fechaOperacion,
                                             DBGrid4->isAddingNew() || !hayLineaOriginal ? nullptr : &original,
                                             nueva);
}

QString fasist::antesDeEliminarPago()
{
    return fasist_pagos::reglaNivelAlEliminar(Module1::nivelUsuario);
}

void fasist::despuesDeGuardarPago()
{
    altaPendiente = false;
    pagoRechazado = false;
    totalesPendientes = true;
    tomaLineaOriginal();
    DBGrid5->refresh();
    totalesAlumno();
    totalesRecaudacion();
}

void fasist::despuesDeEliminarPago()
{
    DBGrid5->refresh();
    DBGrid4->refresh();
    altaPendiente = false;
    tomaLineaOriginal();
    totalesPendientes = true;
    totalesAlumno();
    totalesRecaudacion();
}

void fasist::errorDePago(const ui::DataGrid::Error &error)
{
    using Error = ui::DataGrid::Error;
    // Told once: the line goes to the database again only when it changed.
    if (error.operation == Error::Operation::Save)
        pagoRechazado = true;
    // A refusal carries the words of the rule that refused; a write the
    // database refused (the file busy, a file or folder this user cannot
    // write) is told as every window tells one.
    if (error.cause == Error::Cause::Database && db::isRefusedWriteCode(error.code)) {
        ui::tellRefusedWrite(error.message);
    } else if (error.cause == Error::Cause::Cancelled || error.operation == Error::Operation::CellValue) {
        ui::msgBox(error.message);
    } else {
        ui::msgBox(res(632) + QLatin1Char('(') + QString::number(error.code) + QLatin1Char(')'));
    }
}

// Esc drops a new line (the grid does it); the window no longer waits for it.
bool fasist::teclaEnPagos(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        altaPendiente = false;
    return false;
}

// Stores the payment line waiting, as leaving the grid stores it: a line
// typed to its end is stored, a new line still waiting for its amount stays
// as typed. A line whose save was refused is not offered again while none of
// its cells changed: the same refusal would only be told again.
fasist::SalidaPago fasist::guardaPagoAlSalir()
{
    if (!DBGrid4->isEditing() && !DBGrid4->isLineDirty()) {
        pagoRechazado = false;
        return SalidaPago::Libre;
    }
    // The cell being typed is taken first: a changed cell clears the refusal.
    if (pagoRechazado && !DBGrid4->commitCell())
        return SalidaPago::CeldaRechazada;
    if (pagoRechazado)
        return SalidaPago::Rechazada;
    if (DBGrid4->saveOnLeaving())
        return DBGrid4->isAddingNew() ? SalidaPago::Pendiente : SalidaPago::Libre;
    // The grid has told why; a refused save is now marked as such.
    return pagoRechazado ? SalidaPago::Rechazada : SalidaPago::CeldaRechazada;
}

// Before the payments grid is read again or goes: the line is stored when it
// can be; a new line still waiting for its amount, or a line whose save was
// refused, goes only when the user says so. True when nothing waits any more;
// false when the user kept the line (or a cell of it was refused, which has
// been told): the cursor is then back on the line.
bool fasist::sueltaPagoPendiente()
{
    switch (guardaPagoAlSalir()) {
    case SalidaPago::Libre:
        return true;
    case SalidaPago::CeldaRechazada:
        vuelveAlPago();
        return false;
    case SalidaPago::Pendiente:
    case SalidaPago::Rechazada:
        break;
    }
    // Enter keeps the line: only a chosen "Sí" lets it go.
    if (ui::msgBox(fasist_pagos::textoDescartaPendiente(), ui::Buttons::YesNo, ui::Icon::None, QString(),
                   ui::DefaultButton::Second)
        == ui::Answer::Yes) {
        DBGrid4->cancelLine();
        altaPendiente = false;
        pagoRechazado = false;
        return true;
    }
    vuelveAlPago();
    return false;
}

// The cursor back in the payments grid: on the amount of a new line that
// waits for it, else where it stood.
void fasist::vuelveAlPago()
{
    if (!DBGrid4->isVisible() || !DBGrid4->isEnabled())
        return;
    DBGrid4->setFocus(Qt::OtherFocusReason);
    if (DBGrid4->isAddingNew())
        DBGrid4->setCurrentCell(DBGrid4->recordCount(), 3);
}

// ---------------------------------------------------------------- attendance sheets

QVariant fasist::importeMes(qint64 codalu) const
{
    return fasist_pagos::importeMes(*Module1::baseDatos, cursoActual, codalu, fechaConsulta);
}

QVariant fasist::importeCurso(qint64 codalu) const
{
    return fasist_pagos::importeCurso(*Module1::baseDatos, cursoActual, codalu);
}
