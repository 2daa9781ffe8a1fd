#pragma once
// The student list: the branch's students in a read-only grid, narrowed by
// twenty lists and six date boxes (flistalum_consulta), sorted by a header
// click, printed through the printing dialog, written to three text files
// (flistalum_exporta) and opened for modification with a double click.
//
// Lists. Combo1(0) course codes, (1) course instances (preselected on the
// course number the main window left in Module1::seleccion), (10) state,
// (11) sex, (3) localities, (2) quarters, (4)-(9) statistical codes,
// (12) situation, (19) teachers, (13)-(18) extra course codes, shown and
// enabled by Check1 (itself enabled only while a course code and no course
// instance is chosen; otherwise its tick is cleared). Codes and numbers are
// the entries' data. MaskEdBox1(1)/(0) are the birthday bounds ("dd/mm"),
// (2)/(3) the start and (4)/(5) the end bounds ("dd/mm/yy"); a text that is
// no date is cleared without a message when the focus leaves the box.
// Label1(5) shows the count.
//
// Each choice builds the list once: choosing an entry (a course code first
// refills the course-instance list, back on its first entry), leaving a date
// box changed, or clearing the tick of Check1 (which puts the extra lists
// back on their first entries) reads the conditions of every list, builds
// the query and fills the grid and the count. Lists the window fills or sets
// itself run no click. The lists are filled once at load (the course
// catalogue read once for the seven course lists, the stored values of the
// students in one pass), and the list is built once when the window has
// loaded.
//
// Grid. DBGrid1 lists 0 codalu, 1 apellido, 2 nombres, 3 obs1, 4 telefono,
// 5 fechanacimiento, 6 estado, 7 email. A list that names each student once
// is read by code as the grid shows it (flistalum_consulta::consultaLista); a
// list of a student per enrolment is read whole. A header click orders by its
// column, ascending and descending in turn (one direction flag for all
// columns, kept for the window's life); a double click hands the row's
// student to "fmodalu" through Module1::seleccion ("A" and the code) and
// shows that window.
//
// Buttons. command1(0) "&Cancelar" (also Esc) closes and shows the main
// window; command1(1) prints through "fimpr" (report 5, which reads this
// window as a printing::FuenteAlumnos); command1(2) (level 1 only, with
// rows) the selection file; command1(3) every enrolment; command1(4) the
// extended file with listamails.txt; butsalir ends the program.
#include "lists/flistalum_consulta.h"
#include "platform/ui/combobox.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "printing/reporte_alumnos.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ui { class DataGrid; }

class flistalum : public ui::Form, public printing::FuenteAlumnos
{
    Q_OBJECT
public:
    flistalum();

    // Fills the six extra course lists (each: "Sin Selección", then the
    // courses in description order) and puts each on its first entry,
    // without rebuilding the list.
    void cargaCombosOcultos();

    // ---- the printed student list reads the rows, the course filter, the count
    int cantidadAlumnos() const override;
    QVariant valorAlumno(int fila, int columna) const override;
    QString textoFiltroAlumnos() const override;
    QString textoTotalAlumnos() const override;

    // The grid's top over the extra lists and below them (Check1 ticked).
    int topeGrilla(bool abierta) const { return abierta ? topeGrillaAbierta_ : topeGrillaNormal_; }
    int altoGrilla() const { return altoGrillaNormal_; }

    // ---- state, for tests and the benchmark
    const flistalum_consulta::Consulta &consultaLista() const { return consulta_; }
    QString sqlLista() const { return consulta_.sql; }
    int cantidadListada() const;
    // The direction the next header click sorts in.
    bool ordenDescendente() const { return descendente_; }
    // Sets every condition at once and rebuilds the list, as the lists and
    // boxes do one at a time (the benchmark's way in).
    void armaLista(const flistalum_consulta::Filtros &filtros);

    ui::ControlArray<ui::ComboBox> Combo1{QStringLiteral("Combo1")};   // 0-19
    ui::ControlArray<QLabel> Label1{QStringLiteral("Label1")};         // 0-11
    ui::ControlArray<QLineEdit> MaskEdBox1{QStringLiteral("MaskEdBox1")};   // 0-5
    QCheckBox *Check1 = nullptr;
    ui::DataGrid *DBGrid1 = nullptr;
    ui::ControlArray<QPushButton> command1{QStringLiteral("command1")};   // 0-4
    QPushButton *butsalir = nullptr;
    QFrame *Line1 = nullptr;   // the vertical rule before the buttons
    QFrame *Line2 = nullptr;   // the horizontal rule above them

protected:
    void onLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void disponeControles();
    void preparaListaAlumnos();
    void leeCursos();
    void llenaCursos(ui::ComboBox *lista, const QString &primera);
    void llenaDistintos(ui::ComboBox *lista, const QString &primera, const QStringList &valores);
    void llenaInstancias(bool preselecciona);
    void actualizaLista();
    void leeListas();
    void armaListaAlumnos();
    void muestra(const QString &sql);
    void ajustaCheck();
    void cierraExtras();

    void eligeEntrada(int indice);            // Combo1 Click
    void validaFecha(int caja);               // MaskEdBox1 Validate
    void marcaCheck();                        // Check1 Click
    void ordenaPor(int columna);              // DBGrid1 HeadClick
    void abreAlumno();                        // DBGrid1 DblClick
    void pulsa(int boton);                    // command1 Click

    std::optional<QString> eligeArchivo();
    void exportaSeleccion();
    void exportaSeleccionAmpliada();
    void exportaTodos();

    QList<QPair<QString, qint64>> cursos_;   // the course entries, in description order
    bool descendente_ = false;
    flistalum_consulta::Filtros filtros_;
    flistalum_consulta::Consulta consulta_;
    QString textoPrevio_;
    int topeGrillaNormal_ = 0;    // the grid over the extra lists
    int topeGrillaAbierta_ = 0;   // the grid below them
    int altoGrillaNormal_ = 0;
};
