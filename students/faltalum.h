#pragma once
// Registration of students ("Alta de Alumnos").
//
// Opened (modeless) by the main window's "&Alta de Alumnos"; counted in
// ventanasAbiertas while loaded. It proposes the next student code (the
// numbering row ("A", 99) plus one), checks the dates, the document and the
// branch of origin as the user leaves each box, looks for students with the
// same surname and prospects whose name holds it when the surname box is left
// (and then shows the coincidence dialog fexist with modoCoincidentes 1),
// saves the student with "Dar de &Alta", offers course assignment (fasig) and
// the student card (fimpr, tipoImpresion 6), confirms, clears itself and
// shows the next code. "&Cancelar" (also Esc) closes it and shows the main
// window; "&Salir de la Aplicación" ends the program. Neither runs the check
// of the box being left.
//
// The coincidence dialog reads buscareg1 and buscareg2 (it may replace
// buscareg2) and writes text1(0), text1(2), text1(14), text1(33) and
// Combo1(2); this window closes both result sets when the dialog returns.
#include "platform/db/recordset.h"
#include "platform/ui/combobox.h"
#include "platform/ui/controls.h"
#include "platform/ui/datebox.h"
#include "platform/ui/form.h"
#include "students/formulario_alumno.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class faltalum : public ui::Form
{
    Q_OBJECT
public:
    faltalum();

    // ---- public members read by the coincidence dialog
    db::Snapshot buscareg1;   // students of the surname: codalu, apellido, nombres, fechanacimiento
    db::Snapshot buscareg2;   // prospects holding it: nomint, tipdni, nrodni, domint, telint, codfil

    // ---- controls (names and indexes as the window's design gives them)
    ui::ControlArray<QLabel> Label1{QStringLiteral("Label1")};
    ui::ControlArray<QLineEdit> text1{QStringLiteral("text1")};   // 0-6, 8-17, 21-34
    ui::ControlArray<ui::ComboBox> Combo1{QStringLiteral("Combo1")};   // 0-3
    ui::ControlArray<ui::DateBox> MaskEdBox1{QStringLiteral("MaskEdBox1")};   // 0 birth, 1 registration
    ui::ControlArray<QGroupBox> Frame1{QStringLiteral("Frame1")};     // 0-11, the yes/no pairs
    ui::ControlArray<QRadioButton> Option1{QStringLiteral("Option1")};   // "Si"
    ui::ControlArray<QRadioButton> Option2{QStringLiteral("Option2")};   // "No"
    ui::ControlArray<QPushButton> command1{QStringLiteral("command1")};  // 0 cancel, 1 save
    QPushButton *butsalir = nullptr;
    ui::ControlArray<QFrame> Line1{QStringLiteral("Line1")};
    ui::ControlArray<QFrame> Line2{QStringLiteral("Line2")};

protected:
    void onLoad() override;

private:
    void cargaTextosAlta();
    void disponeControles();
    void daDeAltaAlumno();
    ficha_alumno::Valores valoresFormulario() const { return formulario_.lee(); }
    void limpiaPantalla();
    void muestraProximoCodigo(qint64 siguienteSinNumeracion);
    void muestraFilialPropia();
    void cancelar();
    void salir();

    // Field checks (the focus stays when they fail).
    bool validaFecha(int indice);
    bool buscaCoincidencias();
    bool validaDocumento();
    bool validaFilial();

    // Reactions of the form.
    void eligeSexo();
    void eligeEstudios(int indice, bool si);

    FormularioAlumno formulario_;
};
