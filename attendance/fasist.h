#pragma once
// The class-day window ("Asistencia"): one class day of one course instance.
//
// Opened (modeless) by the main window's "Asis&tencia y Cobranzas" with the
// course number of the main window's current row in Module1::seleccion;
// counted in ventanasAbiertas while loaded.
//
// Course and date. Combo1(0) lists the course instances ("01001 -
// PEINADO"), only the open ones while Check1 "Solo Cur. Activos" is set (set
// at open); a change of Check1, by the user or by the program, refills the
// list and chooses its first course. Choosing a course fills the date list
// Combo1(1) with its class dates and chooses today's date when it is one,
// else the first; a course without class dates takes today's date. The date
// box also takes a typed date (day first), checked when the focus leaves it:
// an empty box takes today's date, a date is rewritten dd/mm/yyyy and applied
// when it differs from the one the box showed on entry, and anything else
// shows string 260 and keeps the focus there. Choosing a date applies it.
//
// Activation (each time the window becomes the current program window, not
// after its own message boxes): when the main window's state filter is not
// on "A-Abierto", Check1 is cleared; then the course of Module1::seleccion
// (read as a number; never cleared here) is chosen when it is listed and not
// already the one shown.
//
// Modes. View mode (Option1(0), at open) only shows. Load mode (Option1(1))
// applies the date again at once and, whenever a date is applied, checks it
// against the class calendar: a date outside it (and without attendance rows
// of the course) is added, with its roll, only when the user answers Yes to
// string 362; a class date gets the roll rows it lacks (students studying the
// course on that date, present). Nothing is written while no course is chosen.
// On a file this workstation can never write (the engine holds it read-only:
// its user may not write it) load mode is refused at once, in the words of a
// refused write, before anything is asked or read, and the window stays in
// view mode with the roll it shows.
//
// Applying a date shows the course header (state, teacher, schedule, start,
// end and course amount), binds the roll (DBGrid2: code, surname, names,
// presence; by surname and names) and counts it: Label1(0) the roll's rows,
// Label1(2) present and Label1(1) absent rows of the date (blank with an
// empty roll). In load mode "s"/"n" on the presence column, or its cell
// button, mark the student present or absent, written at once into his
// basasi row (by course, student and date) and counted again.
//
// Printing: Command2(0) the partial attendance sheet (tipoImpresion 1),
// Command2(1) the complete list (2), each after Module1::hayImpresora(),
// asked of the printing dialog with this window as the report's source
// (informe::pide); it reads this window's roll rows, count labels and course
// and date texts (the public members).
//
// Payments and collection totals: the totals grids DBGrid1 and DBGrid3, the
// payments grids DBGrid4 and DBGrid5 with their labels and help list, the
// view choice Option2 and the scroll bar VScroll1 are in place; what they show
// is done by the procedures of the payments part of the window
// (fasist_cobranza.cpp), which this window calls where they act.
//
// A payment line typed but not stored is never dropped without the user's
// word: before another student, date, course, mode or view is shown, before
// the payments are sorted again and before the window closes (the program's
// end included), a line typed to its end is stored (as leaving the grid
// stores it), and a new line that still waits for its amount, or a line
// whose save was refused, makes the window ask whether it goes; "No" leaves
// everything as it was and puts the cursor on the line's amount. A refused
// line is not offered to the database again until one of its cells changes
// (typing its date again gives it a new key), so the refusal is told once.
//
// "&Cancelar" closes the window and shows the main window; "&Salir de la
// Aplicación" ends the program. Neither runs the date box's check; no button
// answers Esc. Enter moves to the next control, except in the roll grid and
// the payments grid.
#include "platform/ui/combobox.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "printing/reporte_asistencia.h"

#include <QCheckBox>
#include <QDate>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "platform/ui/datagrid.h"

class fasist : public ui::Form, public printing::FuenteAsistencia
{
    Q_OBJECT
public:
    fasist();

    // ---- what the attendance sheets read
    // The roll: rows of DBGrid2, fields 0 codalu, 1 apellido, 2 nombres,
    // 3 asiste (1 present, 0 absent).
    int cantidadAlumnos() const;
    // Label1(0) roll size, Label1(1) absent, Label1(2) present, Label1(3) day,
    // Label1(5) month and Label1(4) course collections; Combo1(0) the course
    // item, Combo1(1) the date "dd/mm/yyyy".
    QString textoCurso() const { return Combo1[0]->currentText(); }
    QString textoFecha() const { return Combo1[1]->currentText(); }
    // The same for the attendance sheets; a student's payments are read from
    // the movements themselves, so they always match the roll shown.
    int filasLista() const override { return cantidadAlumnos(); }
    QVariant valorLista(int fila, int campo) const override;
    QVariant importeMes(qint64 codalu) const override;
    QVariant importeCurso(qint64 codalu) const override;
    QString textoCursoAsistencia() const override { return textoCurso(); }
    QString textoFechaAsistencia() const override { return textoFecha(); }
    QString etiquetaAsistencia(int indice) const override { return Label1[indice]->text(); }

    // ---- controls (names and indexes as the window's design gives them)
    ui::ControlArray<ui::ComboBox> Combo1{QStringLiteral("Combo1")};   // 0 courses, 1 date
    QCheckBox *Check1 = nullptr;
    ui::ControlArray<QLabel> Label1{QStringLiteral("Label1")};   // values 0-13
    ui::ControlArray<QLabel> Label4{QStringLiteral("Label4")};   // captions 0-17
    ui::DataGrid *DBGrid2 = nullptr;   // the roll (Data1)
    ui::DataGrid *DBGrid1 = nullptr;   // month totals beside the roll (Data2)
    ui::DataGrid *DBGrid3 = nullptr;   // course totals beside the roll (Data3)
    QScrollBar *VScroll1 = nullptr;
    ui::DataGrid *DBGrid4 = nullptr;   // the student's payments (Data4)
    ui::DataGrid *DBGrid5 = nullptr;   // his sums per payment code (Data5)
    QListWidget *List1 = nullptr;      // payment-code help
    QGroupBox *Frame2 = nullptr;
    ui::ControlArray<QRadioButton> Option2{QStringLiteral("Option2")};   // 0 detail, 1 totals
    QGroupBox *Frame1 = nullptr;
    ui::ControlArray<QRadioButton> Option1{QStringLiteral("Option1")};   // 0 view, 1 load
    ui::ControlArray<QPushButton> Command2{QStringLiteral("Command2")};  // 0 partial, 1 complete
    QPushButton *command1 = nullptr;   // "&Cancelar"
    QPushButton *butsalir = nullptr;   // "&Salir de la Aplicación"
    ui::ControlArray<QFrame> Line1{QStringLiteral("Line1")};   // rules at 1020, 5430, 6000

protected:
    void onLoad() override;
    void onActivate() override;
    void onUnload() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool onQueryClose() override;

private:
    void cargaTextosAsistencia();
    void disponeControles();
    void llenaCursos();

    // Events of the window's controls.
    void cambiaSoloActivos();          // Check1 Click
    void eligeCurso();                 // Combo1(0) Click
    void eligeFecha();                 // Combo1(1) Click
    bool validaFecha();                // Combo1(1) Validate
    void vuelveAFechaAplicada();
    void eligeModo(int indice);        // Option1 Click
    void imprime(int indice);          // Command2 Click
    void cancelar();                   // command1 Click
    void salir();                      // butsalir Click

    // The class calendar and the roll.
    void tomaCursoActual();
    void cargaFechasClase();
    void cambiaFecha();
    void muestraCursoYAlumnos();
    bool modoCarga() const { return Option1[1]->isChecked(); }
    QDate fechaDeCaja() const;

    // The roll grid.
    void cambioEnLista();              // DBGrid2 RowColChange
    void teclaEnLista(QKeyEvent *event);   // DBGrid2 KeyPress
    void botonEnLista(int columna);    // DBGrid2 ButtonClick
    void marcaPresencia(int asiste);
    void cuentaAsistencia();

    // The payments grid and the collection totals (fasist_cobranza.cpp).
    void totalesRecaudacion();
    void llenaTabla1();
    void muestraTotales();
    void alineaGrillas();
    void limpiaPagos();
    void muestraPagos();
    void eligeVista(int indice);       // Option2 Click
    void preparaPagos();
    void totalesAlumno();
    void desplaza(int valor);          // VScroll1 Change and Scroll
    void ordenaPagos(int columna);     // DBGrid4 HeadClick
    void ordenaSumas(int columna);     // DBGrid5 HeadClick
    bool validaCeldaPago(int columna, const QVariant &anterior, QString &texto);
    void editaCeldaPago(int columna);
    void nuevaLineaPago();
    void cambiaDescripcion(int columna);
    QString antesDeGuardarPago();
    QString antesDeEliminarPago();
    void despuesDeGuardarPago();
    void despuesDeEliminarPago();
    void errorDePago(const ui::DataGrid::Error &error);
    bool teclaEnPagos(QKeyEvent *event);
    void tomaLineaOriginal();
    // What became of the payment line at a way out of it.
    enum class SalidaPago {
        Libre,            // nothing waits: the line was stored, or there is none
        Pendiente,        // a new line waits for its amount, as typed
        Rechazada,        // its save was refused (now, or before and it is unchanged)
        CeldaRechazada,   // the cell being typed was refused: the cursor stays there
    };
    SalidaPago guardaPagoAlSalir();
    bool sueltaPagoPendiente();
    void vuelveAlPago();

    QDate fechaOperacion;
    qint32 cursoActual = 0;
    QDate fechaConsulta;               // the date applied
    QDate fechaAlEntrar;               // the date the box showed when it took the focus
    bool fechaPendiente = false;
    bool grillaAsistenciaConFoco = false;
    bool grillaPagosConFoco = false;
    bool totalesPendientes = false;
    int posicionScroll = 0;
    bool altaPendiente = false;
    bool pagoRechazado = false;        // the line's last save was refused; no cell changed since
    qint64 alumnoPagos = 0;            // the student whose payments are shown
    bool hayLineaOriginal = false;     // the payments grid's current line as saved
    QVariant lineaOriginal[4];         // fechahora, codpag, importe, descrip
    bool cargado_ = false;
    bool volviendoEnLista_ = false;    // the roll goes back to the payments' student
};
