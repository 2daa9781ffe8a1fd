#pragma once
// The main window: the branch's course instances in a read-only grid, seven
// filter boxes above it, the list colour, and the button panel from which the
// work windows open.
//
// Grid. DBGrid1 lists bascur joined with maecur and maepro (a course instance
// whose course or teacher is missing from those tables is not listed), nine
// columns in fixed positions that other windows read: 0 nrocur, 1 codcur,
// 2 descri, 3 estado, 4 fecini, 5 fecfin, 6 horario, 7 codpro, 8 nombre. Its
// rows are what the printed course list prints (DBGrid1->value(row, col),
// recordCount()); the course numbers are read in the list's order in one
// pass, the other columns of a row when it is shown or read, so a list of
// every course instance of a large branch reads only what it shows. Label4
// shows how many are listed. A header click orders by that column (always
// ascending); with an empty list it only changes the order of the next run.
//
// Filters. Each box keeps its condition (finicio_consulta::Filtros): choosing an entry
// sets it and runs the query; the date boxes also take a typed date (day
// first, or month and year), checked when the focus leaves them: a text that
// is no date shows string 260 and keeps the focus there (the exit button
// does not check). Before the branch's first import (no datosFilial) the
// boxes stay empty and every course instance is listed.
//
// Keys: Enter moves to the next control, except in the grid; F1 in the grid
// opens the quick search over the listed courses and makes the chosen one
// current. Option1(0..2) choose the grid's text colour (blue, dark blue,
// black); colorListado() is that choice for the other windows' grids.
//
// The other windows read the window through principal::Ventana (the colour,
// the state filter, the current course for "Trae Curso"); the shell
// registers the loaded instance as the program's main window at start.
//
// Panel. command1(0..13) and butsalir, enabled by Module1::nivelUsuario when
// the window loads (finicio_panel::habilitado). Each button first does its own part
// - the open-window guard of backup, import and export (strings 315, 468,
// 484), the attendance's test for any row of bascur (540), the current
// row's course number or code copied into Module1::seleccion /
// cursoSeleccionado when that cell is not blank - and then shows its window
// by name (ui::formByName; nothing opens while the program has no window of
// that name). The course list (command1(9)) is asked of the printing dialog,
// after the printer test, with this window as its source (informe::pide,
// tipoImpresion 3).
// Backup runs iniciaBackup with this window as its host. butsalir closes the
// database and ends the program, once every window that holds typing agreed.
//
// Activation. A pending reopening request (Module1::reabrirBase, after a
// backup) is served first; an import's request (Module1::datosImportados 1
// or 2) reopens the connection, reloads the branch identity, the caption and
// the filter lists (back to their defaults) and the grid; then, with rows,
// the current course number goes into Module1::seleccion.
#include "database/backup.h"
#include "platform/ui/combobox.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "printing/reporte_cursos.h"
#include "program/principal.h"
#include "shell/finicio_consulta.h"

#include <QColor>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <functional>

namespace ui { class DataGrid; }

class finicio : public ui::Form, public BackupHost, public printing::FuenteCursos, public principal::Ventana
{
    Q_OBJECT
public:
    finicio();

    // ---- public members of the window
    // The backup's destination folder, with its trailing separator.
    QString cadenafile;
    // Opens Module1::baseDatos again on base1.mdb (shared, current password),
    // after closing the previous connection and letting go of everything the
    // window holds on it, then runs the grid's query again.
    void activa() override;

    // ---- for the backup (BackupHost)
    QString getCadenafile() const override { return cadenafile; }
    void setCadenafile(const QString &folder) override { cadenafile = folder; }
    void cierraDatos() override;

    // The text colour of the grids by the list-colour option: blue for "1",
    // dark blue for "2", black for "3"; blue while the main window is not
    // loaded (the choice at every start).
    static QColor colorListado();

    // ---- what the other windows read (principal::Ventana)
    QColor colorElegido() const override;
    bool filtroEstadoAbierto() const override;
    std::optional<principal::CursoActual> tomaCursoActual() override;

    // How the exit button ends the program; the program's own ends the event
    // loop. Tests record the call. Returns the previous one.
    using FinPrograma = std::function<void(int codigo)>;
    static FinPrograma setFinPrograma(FinPrograma fin);
    // What "&Salir de la Aplicación" does from any window: each window that
    // holds typing asked first (ui::queryCloseAll; a "No" ends nothing), then
    // every window unloaded, the database closed, the program ended.
    static void terminaPrograma();

    // ---- the printed course list reads the grid's rows and the course filter
    int cantidadFilas() const override;
    QVariant valorCurso(int fila, int columna) const override;
    QString textoFiltroCurso() const override;

    // ---- state, for the windows that read it
    int cantidadCursos() const { return cantidadCursos_; }
    const finicio_consulta::Filtros &filtros() const { return filtros_; }
    QString ordenCursos() const { return ordenCursos_; }
    const finicio_consulta::Consulta &consultaCursos() const { return consulta_; }

    ui::ControlArray<ui::ComboBox> Combo1{QStringLiteral("Combo1")};   // 0-3, 5-7
    ui::ControlArray<QLabel> Label2{QStringLiteral("Label2")};
    ui::DataGrid *DBGrid1 = nullptr;
    QLabel *Label4 = nullptr;
    QGroupBox *Frame1 = nullptr;
    ui::ControlArray<QRadioButton> Option1{QStringLiteral("Option1")};
    ui::ControlArray<QPushButton> command1{QStringLiteral("command1")};
    QPushButton *butsalir = nullptr;
    QFrame *Line1 = nullptr;   // the rule above the panel
    QFrame *Line2 = nullptr;   // the rule before the exit button

protected:
    void onLoad() override;
    void onActivate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool filtraEvento(QObject *watched, QEvent *event);

private:
    void disponeControles();
    void preparaPrincipal();
    void configuraGrillaCursos();
    void armaConsultaCursos();
    void llenaFiltros();

    void eligeEntrada(int caja, int indice);  // Combo1 Click
    bool validaFecha(int caja);               // Combo1 Validate (date boxes)
    void fijaFecha(int caja, std::optional<QDate> fecha);
    void ordenaPor(int columna);              // DBGrid1 HeadClick
    void buscaCurso();                        // F1 in the grid
    void eligeColor();                        // Option1 Click

    void pulsa(int boton);                    // command1 Click
    void salir();                             // butsalir Click
    void habilitaPorNivel();
    bool tomaDeColumna(int columna, QString &destino) const;
    void muestra(const QString &ventana);

    static bool esCajaFecha(int caja) { return caja == 2 || caja == 3 || caja == 6 || caja == 7; }

    bool listo_ = false;
    QString ordenCursos_;
    finicio_consulta::Filtros filtros_;
    finicio_consulta::Consulta consulta_;
    int cantidadCursos_ = 0;
    QString textoAlEntrar_;
};
