#pragma once
// Modification of students ("Modificación de Alumnos").
//
// Modeless, counted in ventanasAbiertas. The grid lists every student (by
// surname, by code or by names after a header click); the student of its
// current row is shown in the student form, where "&Modificar" saves the
// corrections. Each activation (and each row change) first positions the
// list on a pending "A"/"B" selection from the student list or the
// coincidence dialog, marks it handled ("a"/"b") and shows the current
// student again, so unsaved edits are dropped then. From here the user opens
// the course assignment (fasig), prints the student's card (fimpr), searches
// a student (fbuscaalu) and shows or assigns the photo. Closing returns to
// the student list, the registration window or the main window according to
// the handled mark.
#include "platform/ui/combobox.h"
#include "platform/ui/controls.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datebox.h"
#include "platform/ui/form.h"
#include "students/fmodalu_datos.h"
#include "students/formulario_alumno.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVariantMap>

class fmodalu : public ui::Form
{
    Q_OBJECT
public:
    fmodalu();

    // ---- what the search dialog uses
    // Replaces the list's order and reads it again from its first row.
    void ordena(fmodalu_datos::Orden orden);
    fmodalu_datos::Orden orden() const { return orden_; }

    // ---- controls (names and indexes as the window's design gives them)
    ui::DataGrid *DBGrid1 = nullptr;
    ui::ControlArray<QLabel> Label1{QStringLiteral("Label1")};
    ui::ControlArray<QLineEdit> text1{QStringLiteral("text1")};
    ui::ControlArray<ui::ComboBox> Combo1{QStringLiteral("Combo1")};   // 0-4
    ui::ControlArray<ui::DateBox> MaskEdBox1{QStringLiteral("MaskEdBox1")};
    ui::ControlArray<QGroupBox> Frame1{QStringLiteral("Frame1")};
    ui::ControlArray<QRadioButton> Option1{QStringLiteral("Option1")};
    ui::ControlArray<QRadioButton> Option2{QStringLiteral("Option2")};
    ui::ControlArray<QPushButton> command1{QStringLiteral("command1")};   // 0-5
    QPushButton *butsalir = nullptr;
    QCheckBox *Check1 = nullptr;
    QLabel *Image1 = nullptr;
    ui::ControlArray<QFrame> Line1{QStringLiteral("Line1")};

protected:
    void onLoad() override;
    void onActivate() override;
    void onUnload() override;

private:
    void cargaTextosModificacion();
    void disponeControles();
    void posicionaYMuestra();
    void muestraAlumno();
    void muestraFoto();
    qint64 codigoActual() const;
    bool hayAlumno() const;

    void modificaAlumno();
    void abreAsignacion();
    void imprimeFicha();
    void abreBusqueda();
    void visualizaFoto();
    void asignaFoto();
    void cancelar();
    void salir();

    bool validaFecha();
    bool validaFilial();
    bool validaDocumento();

    FormularioAlumno formulario_;
    fmodalu_datos::Orden orden_ = fmodalu_datos::Orden::Apellido;
    qint64 mostrado_ = -1;       // the student whose record the form holds
    QVariantMap leido_;          // that record as read
    bool enPosicion_ = false;    // the positioning steps are running
};
