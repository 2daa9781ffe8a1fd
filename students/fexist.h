#pragma once
// The coincidence dialog: records that may be the person being entered.
//
// Modal; its mode is Module1::modoCoincidentes, read at load and at every
// action. Mode 1, from registration (faltalum): the students with exactly the
// surname typed (faltalum::buscareg1) on the left and the prospects whose name
// holds it (faltalum::buscareg2) on the right; "Ir a &Modificar el alumno"
// (or a double click / Enter on a student) hands "B" and the code to the
// modification window through Module1::seleccion, shows it and minimises the
// registration; "&Traer Datos Interesado" (also Esc, a double click / Enter on
// a prospect) copies the prospect's name, phone, street and document into the
// registration form; "Continuar con el &Alta" just closes. Mode 0, from
// course assignment (fasig): the prospects interested in the course just
// assigned; "&Desvincular de Interesado" (or a double click / Enter) removes
// that course from the chosen prospect as part of the assignment's pending
// work, so that cancelling the assignment undoes it; "&Continuar con la
// Asignación" just closes. An action without a chosen line does nothing.
// Not counted in ventanasAbiertas.
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "students/fexist_asignacion.h"
#include "students/fexist_datos.h"

#include <QList>
#include <QListWidget>
#include <QPushButton>

class fexist : public ui::Form
{
    Q_OBJECT
public:
    fexist();

    QListWidget *List1 = nullptr;
    QListWidget *List2 = nullptr;
    ui::ControlArray<QPushButton> command1{QStringLiteral("command1")};   // 0 go on, 1 act, 2 copy

protected:
    void onLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool modoAlta() const;
    void cargaCoincidencias();
    void tooltips();
    void accionIzquierda();     // command1(1), List1 double click / Enter
    void irAModificar();
    void traeInteresado();
    void desvinculaInteresado();
    void disponeControles(bool alta);
};
