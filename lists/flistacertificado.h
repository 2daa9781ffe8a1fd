#pragma once
// "Impresión de Certificados": the list of certificates this computer is
// about to print.
//
// Opened (modeless) by the main window's certificate button; counted in
// ventanasAbiertas while loaded. The user picks a workshop ("Talleres") or
// atelier ("Atelieres") certificate of the catalogue (maecerti), a student of
// the system ("Agregar", optionally under another name; the list of every
// student is read when the user first opens it, types into it or a quick
// search looks a student up in it) or a person typed in
// ("Nuevo Alumno"), and each add puts one line into this computer's work
// table (flistacertificado_datos), refused when the same line is there
// already. "Eliminar Registro" / "Eliminar Todos" delete lines. "&Impresión"
// checks the list, the date and the teacher and hands the list to the
// printing dialog (report 18), which reads the list back from this window. The work table is made anew at every opening
// and dropped at closing.
#include "platform/ui/combobox.h"
#include "platform/ui/controls.h"
#include "platform/ui/datebox.h"
#include "platform/ui/form.h"
#include "printing/reporte_certificados.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace ui { class DataGrid; }
namespace flistacertificado_datos { struct Linea; }

class flistacertificado : public ui::Form, public printing::FuenteCertificados
{
    Q_OBJECT
public:
    flistacertificado();

    // What the certificates print and log: the list's lines (0 nroreg,
    // 1 codalu, 2 nombre, 3 curso, 4 marca, 5 tipo), the date as typed, the
    // teacher's box and the work table.
    int cantidadCertificados() const override;
    QVariant valorCertificado(int fila, int columna) const override;
    QString fechaCertificados() const override;
    QString profesorCertificados() const override;
    QString tablaCertificados() const override { return tabla_; }

    // ---- controls (names and indexes as the window's design gives them)
    ui::ControlArray<QLabel> Label1{QStringLiteral("Label1")};            // 0-3, 18
    ui::ControlArray<ui::ComboBox> Combo1{QStringLiteral("Combo1")};      // 0 certificates, 1 teacher, 3 students
    ui::ControlArray<QRadioButton> Option1{QStringLiteral("Option1")};    // "Mod. Nombre?": 0 Si, 1 No
    ui::ControlArray<QRadioButton> Option2{QStringLiteral("Option2")};    // 0 Talleres, 1 Atelieres
    ui::ControlArray<QPushButton> command1{QStringLiteral("command1")};   // 0-4, 13
    QFrame *Frame1 = nullptr;          // the type options
    QFrame *Frame2 = nullptr;          // the student row's box
    QFrame *Line1 = nullptr;           // the dotted separator
    QToolButton *Command2 = nullptr;   // quick search of certificates
    QToolButton *Command3 = nullptr;   // quick search of students
    QToolButton *Command4 = nullptr;   // beside the teacher list
    ui::DateBox *MaskEdBox1 = nullptr;
    ui::DataGrid *DBGrid1 = nullptr;
    QPushButton *butsalir = nullptr;

protected:
    void onLoad() override;
    void onUnload() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void disponeControles();
    void preparaCertificados();
    void cargaCertificados(const QString &marcador);
    void cargaAlumnos();
    void cargaProfesores();
    void vaciaListaCertificados();
    void refrescaListaCertificados();
    bool hayFilas() const;
    QString tipoElegido() const;

    bool validaCurso();
    bool validaCursoYAlumno();
    bool validaFecha();
    bool validaImpresion();
    // The teacher box shows its placeholder entry, not a name.
    bool profesorEsMarcador() const;

    void agregaLinea(const flistacertificado_datos::Linea &linea);
    void agregaAlumno();     // command1(13)
    void agregaPersona();    // command1(4)
    QString pideNombre(const QString &pregunta, const QString &propuesta);
    void eliminaRegistro();  // command1(2)
    void eliminaTodos();     // command1(3)
    void busca(int lista);   // Command2 (0), Command3 (3)
    void imprime();          // command1(1)
    void cancelar();
    void salir();

    QString tabla_;
};
