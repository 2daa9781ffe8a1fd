#pragma once
// The printing dialog: the one way to print. A window that wants a report
// calls Module1::hayImpresora() and asks for it with its kind and itself as
// the report's source (program/informe.h):
//
//     if (!Module1::hayImpresora())
//         return;
//     informe::pide(informe::Tipo::Cursos, *this);
//
// which sets Module1::tipoImpresion to the report's code and shows the dialog
// modally by name ("fimpr", registered with the request by
// printing::registerForms()), handing it the request (pide()). Shown by name
// without a request, the dialog takes the report of Module1::tipoImpresion
// and the student of Module1::alumnoActual, with no window to read.
//
// Each opening loads the dialog anew: the caption by the report code, the
// printers in the order the system lists them, and the preselected entry:
// the printer chosen last in this dialog (Module1::impresoraElegida), else
// the printer in use (the default printer until a report has printed, then
// the printer of the last report); no entry when neither is listed. Choosing
// an entry makes it the printer chosen last, also when the dialog is then
// cancelled. "Ace&ptar" runs the report of the code on the chosen printer
// (fimpr_despacho) and closes the dialog when the report returns; with no
// entry chosen it does nothing. "&Cancelar" and Esc close it, printing
// nothing. The reports read the requesting window handed with the request,
// which stays open beneath.
// The dialog counts in Module1::ventanasAbiertas while it is loaded.
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/combobox.h"
#include "program/informe.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <memory>

namespace print { class Printers; }

class fimpr : public ui::Form
{
    Q_OBJECT
public:
    fimpr();
    ~fimpr() override;

    // The request the dialog is shown for: its report and the window that
    // report reads.
    void pide(const informe::Pedido &pedido);

    ui::ControlArray<QLabel> Label1{QStringLiteral("Label1")};
    ui::ControlArray<ui::ComboBox> Combo1{QStringLiteral("Combo1")};
    ui::ControlArray<QPushButton> command1{QStringLiteral("command1")};   // 0 cancel, 1 accept
    ui::ControlArray<QFrame> Line1{QStringLiteral("Line1")};
    // Holds the student photo while the student card prints it; never shown.
    QLabel *Image1 = nullptr;

protected:
    void onLoad() override;

private:
    void ponTitulo();
    void disponeControles();
    void cargaImpresoras();
    void eligeImpresora(int indice);   // Combo1(0) Click
    void aceptar();                    // command1(1)
    void cancelar();                   // command1(0)

    std::unique_ptr<print::Printers> impresoras_;
    informe::Pedido pedido_;
};
