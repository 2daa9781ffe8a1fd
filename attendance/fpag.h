#pragma once
// The listings window: the branch's collections (payments of `pagos`), class
// attendance (class days of `basasi`) or students' debts (`deudas`) in a
// read-only grid, narrowed by course code, course number, student, listing
// type, concept, user and dates, with its count and totals below.
//
// Modes. Option1(0) collections (on at opening), Option1(1) attendance,
// Option1(2) debts. A mode change shows the filters, labels and buttons of
// that mode, returns to the name order, empties the debts and rebuilds the
// listing; the debts mode sets the cut-off date MaskEdBox1(2) to today.
//
// Filters. Choosing an entry of a Combo1 list: the course code refills the
// course numbers (with Module1::seleccion preselected when listed), the
// course number refills the students, the concept shows or hides the user
// filter (level 1 only, never for "1 a 48 - Nro. de cuota"), the student
// enables "&Por Duplicado" for a single student; then the name order and a
// new listing. The lists the window fills or sets itself are set without
// running that handling, and each thing the user does (a choice, a mode, a
// date, a header click, a student found, a button) ends in one build of
// the listing: the filters read once, the query built, the grid filled, its
// totals shown. The lists carry their keys (course code, course number,
// student code) as item data. F1 in the student list opens the quick search
// of students.
//
// Document search (Frame4): leaving the document box text1(4) with a number
// other than 0 finds the first student of that document number (text1(1)
// his code, text1(0) his first remark, the box green; red when none; white
// for a blank box or 0); F1 there finds him by name in the quick search.
// A student found becomes the listing's student: course code and number go
// back to their first entries, the student list chooses him and, in the
// debts mode, his debts are computed at once. Only digits can be typed; the
// whole text is read, a pasted one too.
//
// Debts: "&Actualizar Listado", the switch to the debts mode with a student
// found by document, and a student found in the debts mode compute the
// debts of the enrolments the course and student filters and the from date
// select, up to the cut-off date MaskEdBox1(2), into this connection's work
// table; the debts frame shows its totals and "E&xportar" writes the whole
// listing to a comma-separated file.
//
// Date boxes: a text that is no date shows string 260 and keeps the focus;
// an empty box means no limit; a changed text rebuilds the listing.
//
// Buttons: "&Cancelar" closes and shows the main window; "&Impresión" and
// "&Por Duplicado" ask, after Module1::hayImpresora(), for the listing or its
// collections in duplicate (Module1::tipoImpresion 7 or 8) with this window
// as the report's source (informe::pide); "&Actualizar Listado" (debts, Esc)
// and "E&xportar" run the debts hooks; "Trae Curso" takes the main window's
// current course again.
//
// The printed listings read: DBGrid1's rows, Option1(0), the texts and
// positions of Combo1(0), (1), (2), Combo1(4) and whether it is shown,
// Label1(10), and the count and totals labels (listado(), the members below).
#include "attendance/fpag_consulta.h"
#include "platform/ui/combobox.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "printing/reporte_listado.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <optional>

namespace ui { class DataGrid; class DateBox; }
namespace fpag_deudas { struct Totales; }

class fpag : public ui::Form, public printing::FuenteListado
{
    Q_OBJECT
public:
    fpag();

    // ---- the printed listings read these
    bool modoCobranzas() const override;
    bool listadoDetallado() const override;
    int filasListado() const override;
    QVariant primeraColumnaListado(int fila) const override;
    QVariant campoListado(int fila, const QString &campo) const override;
    int indiceCursoListado() const override;
    QString textoCursoListado() const override;
    bool usuarioVisibleListado() const override;
    QString etiquetaUsuarioListado() const override;
    QString textoUsuarioListado() const override;
    QString etiquetaListado(int indice) const override;

    // ---- state shared with the debts routines and the printed listings
    int alumnoBuscado = 0;             // -1 after a student was found by document
    long nroCursoElegido = 0;          // the listing's course number and code as last read
    long codCursoElegido = 0;
    QString ordenListado;
    QString ordenDeudas;
    fpag_consulta::Consulta consultaListado;   // the listing as last built
    fpag_consulta::Filtros filtros;            // the filters as last read

    fpag_consulta::Modo modo() const;
    bool detallado() const;

    // ---- the listing's routines
    // Builds the listing from the filters the controls hold: read once, the
    // query built, the grid filled and laid out, the totals shown.
    void armaConsultaListado();
    void cargaAlumnos();
    // The debts: emptied on every mode change, recomputed by "&Actualizar
    // Listado" and by a student found by document; written by "E&xportar".
    void borraDeudas();
    void recalculaDeudas();
    void exportaDeudas();
    // The document search: makes the student `codigo` the listing's student
    // (every course, the student chosen) and, in the debts mode, computes
    // his debts at once.
    void seleccionaAlumnoBuscado(qint64 codigo);

    // ---- controls
    QGroupBox *Frame2 = nullptr;
    ui::ControlArray<QRadioButton> Option1{QStringLiteral("Option1")};
    ui::ControlArray<ui::ComboBox> Combo1{QStringLiteral("Combo1")};     // 0-5
    ui::ControlArray<QLabel> Label1{QStringLiteral("Label1")};
    ui::ControlArray<ui::DateBox> MaskEdBox1{QStringLiteral("MaskEdBox1")};
    QPushButton *Command2 = nullptr;
    QGroupBox *Frame4 = nullptr;
    ui::ControlArray<QLineEdit> text1{QStringLiteral("text1")};          // 0, 1, 4
    ui::DataGrid *DBGrid1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLabel *Label2 = nullptr;
    QFrame *Frame3 = nullptr;
    ui::ControlArray<QLabel> Label3{QStringLiteral("Label3")};
    ui::ControlArray<QPushButton> command1{QStringLiteral("command1")};  // 0-4

protected:
    void onLoad() override;
    void onUnload() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool filtraEvento(QObject *watched, QEvent *event);

private:
    void preparaListado();
    void disponeControles();
    void cargaCodigos();
    void cargaUsuarios();

    void eligeEntrada(int lista);            // Combo1 Click
    void pone(int lista, int indice);
    void toma(int lista);
    void llenaNumeros();
    long clave(int lista) const;
    void leeFiltros();
    void muestra(const fpag_consulta::Filtros &f);
    void muestraListado(const fpag_consulta::Filtros &f);
    void disponeGrilla(const fpag_consulta::Filtros &f);
    void buscaAlumno();                      // F1 in the student list
    void cambiaModo();                       // Option1 Click
    bool validaFecha(int caja);              // MaskEdBox1 Validate
    void ordenaPor(int columna);             // DBGrid1 HeadClick
    void pulsa(int boton);                   // command1 Click
    void traeCurso();                        // Command2 Click
    void totalesDeudas(const fpag_deudas::Totales &totales);
    void validaDocumento();                  // text1(4) Validate
    void buscaDocumento();                   // F1 in text1(4)
    void muestraAlumno(const QString &documento, const QString &codigo, const QString &observacion);
    void colorDocumento(const QColor &color);

    QString fechaAnterior_;
    // The presences of the detailed attendance listing shown, read with its
    // keys (for its totals); none for the other listings.
    std::optional<QList<double>> asistenciasListado_;
};
