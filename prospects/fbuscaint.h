#pragma once
// The prospect search: finds a prospect by the beginning ("Comienza con") or
// a part ("Contiene") of the name, on the prospects window's own list.
//
// Shown modally by the prospects window ("&Búsqueda"); not counted in
// ventanasAbiertas. "&Buscar" puts the list back to every prospect in the
// database's order (an order chosen by a header click is dropped) and makes
// the first match its current row, which the prospects window then shows;
// "&Buscar siguiente" goes on from the row after the current one. When
// nothing more matches the list returns to the row it had when the search
// began, "No se han encontrado datos coincidentes a los solicitados" is
// shown and "&Buscar siguiente" is disabled (the search does not start over
// by itself). A blank text searches nothing. Enter moves to the next
// control; Esc closes the dialog, leaving the list on the last match.
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class fbuscaint : public ui::Form
{
    Q_OBJECT
public:
    fbuscaint();

    // 0: the next search starts from the first prospect; 1: from the row
    // after the prospects window's current row.
    int continuar() const { return continuar_; }

    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;
    ui::ControlArray<QRadioButton> Option1{QStringLiteral("Option1")};
    ui::ControlArray<QPushButton> command1{QStringLiteral("command1")};
    QLabel *Label2 = nullptr;

protected:
    void onLoad() override;

private:
    void cargaTextosBusqInteresado();
    void disponeControles();
    void pulsa(int boton);
    void buscaInteresado();

    int continuar_ = 0;
};
