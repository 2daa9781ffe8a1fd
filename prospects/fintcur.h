#pragma once
// The prospects window: the people interested in the branch's courses.
//
// The upper right corner lists every prospect of intcur in DBGrid1 (columns
// in fixed positions that the search dialog relies on: 0 tipdni, 1 codfil,
// 2 nrodni, 3 nomint, 4 domint, 5 estado); a header click orders the list by
// the number, the name, the address or the state. The rest of the window
// shows one prospect: document type and number (the mandatory fields), the
// registration date, name, address, telephone, e-mail, a note, up to six
// courses of interest and the availability grid MSFlexGrid1 (twelve rows of
// day periods and shifts by six days; a cell reads "Si" on yellow or "No" on
// cyan).
//
// Modes: view ("i", the list's current row is shown, nothing is editable),
// add ("a": "&Alta") and modify ("m": "&Modificación"). "Ace&ptar" adds or
// saves, "&Cancelar" (Esc) leaves add or modify mode for the prospect shown
// before, or closes the window and shows the main window; "&Eliminar"
// deletes the shown prospect once it has no course of interest left;
// "&Búsqueda" opens the prospect search (fbuscaint) and the listing button
// the availability listing (flistaint), both by name. Add and modify are
// refused while the branch identity is empty (before the first import): a
// prospect needs the branch code.
//
// Grid editing (add and modify mode only): a click switches a cell, a double
// click gives the whole day the state the cell had before the click, and the
// keys s/n set the cell, d sets the whole day and h the same slot every day
// to the state of the current cell.
//
// The window preselects, for "&Alta", the course whose code is in
// Module1::seleccion; it counts itself in ventanasAbiertas and works on
// Module1::baseDatos. Texts typed keep only what the exchange files' code
// page can hold.
#include "prospects/fintcur_datos.h"
#include "prospects/fintcur_pantalla.h"

#include "platform/ui/combobox.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>

namespace ui { class DataGrid; class DateBox; class FlexGrid; }

class fintcur : public ui::Form
{
    Q_OBJECT
public:
    fintcur();

    // "i" view, "a" add, "m" modify.
    QChar modo() const { return modo_; }
    // The remembered key: the list's current row (tipdni, nrodni).
    int tipoDocActual() const { return tipoDocActual_; }
    qint64 nroDocActual() const { return nroDocActual_; }
    int posCursoInicial() const { return posCursoInicial_; }

    // Shows the prospect of the remembered key; when it is not in this
    // branch's prospects, the list is read again.
    void ubicaInteresado();

    ui::ControlArray<QLabel> Label1{QStringLiteral("Label1")};
    ui::ControlArray<ui::ComboBox> Combo1{QStringLiteral("Combo1")};
    ui::ControlArray<QLineEdit> text1{QStringLiteral("text1")};   // 0 to 4
    QPlainTextEdit *text1_5 = nullptr;                            // "text1(5)", the note
    ui::ControlArray<ui::DateBox> MaskEdBox1{QStringLiteral("MaskEdBox1")};
    ui::ControlArray<QPushButton> command1{QStringLiteral("command1")};
    QPushButton *butsalir = nullptr;
    ui::DataGrid *DBGrid1 = nullptr;
    ui::FlexGrid *MSFlexGrid1 = nullptr;
    QFrame *Line1 = nullptr;

    // The screen as the record writer reads it.
    fintcur_pantalla::Pantalla pantalla() const;

protected:
    void onLoad() override;
    void onUnload() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void disponeControles();
    void preparaInteresados();
    void preparaGrilla();
    void cargaCursos();

    void modoAlta();
    void modoVisualiza(bool reiniciaGrilla);
    void modoModifica();
    void bloquea(QWidget *control, bool bloqueado);

    void cambioDeFila(int fila);          // DBGrid1 row change
    void ordena(int columna);             // DBGrid1 header click
    void buscaYMuestra(bool desdeCambioDeFila);
    void muestraInteresado(const fintcur_datos::Interesado &i);
    void limpiaPantalla();
    void pulsa(int boton);                // command1 Click
    void cancelar();
    void aceptar();
    void salir();
    bool filialConocida();

    // Field checks and the database steps.
    bool validaFecha();
    bool validaNumero();
    void daDeAltaInteresado();
    void modificaInteresado();
    void eliminaInteresado();

    // The availability grid.
    void fijaCelda(int fila, int columna, bool disponible);
    void clicGrilla();
    void dobleClicGrilla();
    void teclaGrilla(QChar tecla);
    void reiniciaGrilla();

    int codigoFilial() const;
    std::optional<int> cursoElegido(int lista) const;
    fintcur_datos::Clave claveDePantalla() const;

    QChar modo_ = QLatin1Char('i');
    int tipoDocActual_ = 0;
    qint64 nroDocActual_ = 0;
    int posCursoInicial_ = 0;
    // The prospect as it was read for the screen, for the modification's test
    // that nobody changed it meanwhile.
    std::optional<fintcur_datos::Interesado> mostrado_;
};
