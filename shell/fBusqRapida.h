#pragma once
// Quick search: a small modal dialog in which the user picks one row of a
// query that the calling window supplies (students, the branch's course
// instances or the certificate catalogue).
//
// Windows call it through busqueda_rapida::elige() (program/busqueda_rapida.h),
// which the shell answers by doing what follows (shell/busqueda_rapida.h) and
// returning the choice. The dialog's sql (a fixed query of the program whose
// first columns are the code, the description - for students the surname -
// and for students the given names; no order clause) is set with the values
// of its own "?" marks in parametros, with titulo and Module1::modoBusqueda
// (0 students, 1 courses, 2 certificates; any other value works as 0), in
// any order, and the dialog is shown with showModal(). The code column bears
// the name of the mode's code field (codalu, nrocur, CERT_COD) and no two of
// the query's rows share a code: at each keystroke the grid reads the rows
// that fill it and counts the rest (its scroll bar spans the whole list),
// reads the codes of the rest as the user scrolls on, and a row read later
// by its code alone (from sql, without the filter):
//
//     fBusqRapida::titulo = QStringLiteral("Alumnos");
//     fBusqRapida::sql = QStringLiteral("select codalu, apellido, nombres from maealu");
//     fBusqRapida::parametros = {};
//     Module1::modoBusqueda = 0;
//     ui::form<fBusqRapida>()->showModal();
//
// When showModal() returns the dialog is unloaded and Module1::busqCodigo is
// the chosen row's code as a number in text form without zero filling ("123"),
// or "" when the user cancelled. busqDescripcion is the row's description and,
// for students only, busqNombre its surname and given names. Closing the
// dialog from its title bar leaves the three results as they were.
//
// The rows are shown in the query's own order until the user types into the
// search box or clicks a header. Each change of the search text narrows the
// rows to those whose code begins with the text (when it is a number) or
// whose description contains it (for students, or whose given names contain
// it), without regard to case, and sorts them by the description. A header
// click sorts by its column, ascending and descending in turn; the direction
// is remembered as long as the program runs.
//
// Keys: Up and Down in the search box move into the grid by one row; Enter in
// the box or the grid and a double click accept the current row; Right in the
// grid goes back to the search box; Esc cancels. The row accepted is read
// again by its code (from sql, without the filter), whether it was read at
// the keystroke, when scrolled to or not yet, and handed on as stored. A row
// another workstation deleted meanwhile is not accepted: the user is told,
// the row shows "(eliminado)" and the dialog stays open; nor is one whose
// read another workstation holds up past the wait (the refusal told), nor a
// row past the list's end where the list turned out shorter than it was
// counted (told). The dialog works on Module1::baseDatos and is not counted
// in ventanasAbiertas.
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "shell/fBusqRapida_filtro.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QVariantList>

namespace ui { class DataGrid; }

class fBusqRapida : public ui::Form
{
    Q_OBJECT
public:
    fBusqRapida();

    // Set by the caller before it shows the dialog; they keep their values
    // after the dialog has been unloaded.
    static QString sql;               // the base query, a fixed text of the program
    static QVariantList parametros;   // the values of sql's own "?" marks, in order
    static QString titulo;            // kept, not shown

    // The sort direction of the next header click: 0 ascending, 1 descending.
    // It lives as long as the program; opening the dialog again keeps it.
    static int direccionOrden() { return bandera_; }
    static void setDireccionOrden(int bandera) { bandera_ = bandera ? 1 : 0; }

    // The query and values the grid shows now (base query, filter, order).
    fBusqRapida_filtro::Consulta consultaActual() const;
    // The same rows without the order clause: what the grid counts.
    fBusqRapida_filtro::Consulta consultaSinOrden() const;

    void setVisible(bool visible) override;

    ui::DataGrid *Dg = nullptr;
    QLineEdit *TxBusqueda = nullptr;
    ui::ControlArray<QPushButton> Command1{QStringLiteral("Command1")};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool filtraEvento(QObject *watched, QEvent *event);

private:
    void disponeControles();
    void cargaDatos();          // the load: base query, columns, first rows
    void configuraColumnas();
    int anchoColumna(const fBusqRapida_filtro::Columna &c) const;
    void filtra();              // TxBusqueda changed
    void refrescaBusqueda();
    // The grid's rows; `sinOrden` the same query without its order clause.
    void muestra(const fBusqRapida_filtro::Consulta &consulta, const fBusqRapida_filtro::Consulta &sinOrden);
    void ordenaPor(int columna); // header click
    bool hayFilas() const;
    void aceptar();             // Command1(2)
    void cancelar();            // Command1(3)

    static int bandera_;

    fBusqRapida_filtro::Modo modo_ = fBusqRapida_filtro::Modo::Alumnos;
    QString consultaBase_;
    fBusqRapida_filtro::Filtro filtro_;
    QString orden_;
    bool datosCargados_ = false;
};
