#pragma once
// The student's data form on a window: the registration and the modification
// windows each make and place their own controls (with their own indexes)
// and hand them to a FormularioAlumno by the maealu field each one holds. It
// fills the fixed lists, limits every box to its field's width and to the
// characters the exchange files can carry, and reads the form into
// ficha_alumno::Valores or shows Valores in it.
#include "platform/ui/combobox.h"
#include "platform/ui/controls.h"
#include "platform/ui/datebox.h"
#include "students/ficha_alumno.h"

#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPair>
#include <QPointer>
#include <QRadioButton>
#include <QString>
#include <initializer_list>

// ---- what both student windows have under the same names and indexes
//
// The captions Label1, the text boxes text1, the lists Combo1(0) province,
// (1) civil state, (2) document type and (3) sex, the date boxes
// MaskEdBox1(0) birth and (1) registration, and the twelve yes/no frames
// Frame1(i), each holding its "Si" Option1(i) and "No" Option2(i). Each window
// adds its own controls and numbers them as its design does.

// The text boxes both windows number alike, by index (text1(0) "apellido" ...
// text1(31) "obs3"); each window binds its other boxes itself.
const QHash<int, QString> &cajasComunes();

// Makes yes/no frame `indice` on `ventana` with its two buttons. Each window
// makes its frames in its own focus order.
void creaMarcoSiNo(int indice, QWidget *ventana, ui::ControlArray<QGroupBox> &marcos,
                   ui::ControlArray<QRadioButton> &si, ui::ControlArray<QRadioButton> &no);

// Sets the captions both windows share: the labels of the shared fields, and
// each yes/no frame's title with its "Si" and "No".
void rotulaFormulario(const ui::ControlArray<QLabel> &rotulos, const ui::ControlArray<QGroupBox> &marcos,
                      const ui::ControlArray<QRadioButton> &si, const ui::ControlArray<QRadioButton> &no);

// The document row, once its controls have their places: the type list and
// the sex list as wide as their longest entries, and the document caption,
// box and sex caption moved on as far as that needs.
void ajustaFilaDocumento(const ui::ControlArray<ui::ComboBox> &listas, const ui::ControlArray<QLabel> &rotulos,
                         const ui::ControlArray<QLineEdit> &cajas);

// A separator line of the student windows (cyan, behind the controls) from
// (x1, y1) to (x2, y2), in pixels, at least one pixel thick.
void lineaSeparadora(QFrame *linea, int x1, int y1, int x2, int y2);

// Layout shared by the windows that show the student form.
struct LugarMarco
{
    int frame;   // index of the yes/no pair
    int x;       // twips
    int y;
};
// Places each yes/no frame at its place (1215 x 615 twips) with its "Si" and
// "No" options side by side inside, wide enough for their captions.
void disponeMarcosSiNo(const ui::ControlArray<QGroupBox> &marcos, const ui::ControlArray<QRadioButton> &si,
                       const ui::ControlArray<QRadioButton> &no, std::initializer_list<LugarMarco> lugares);
// Widens the date boxes to show their whole mask in this font.
void ensanchaFechas(std::initializer_list<ui::DateBox *> cajas);

class FormularioAlumno
{
public:
    // A text box of `campo`: at most the field's width, only characters of the
    // exchange code page (typed or pasted).
    void texto(const QString &campo, QLineEdit *box);
    // A fixed list of `campo`: sorted, list-only, filled with its entries
    // (texts of the string table, codes as item data), nothing chosen yet.
    void lista(const QString &campo, ui::ComboBox *list);
    // A masked date box of `campo`.
    void fecha(const QString &campo, ui::DateBox *box);
    // A yes/no pair of `campo`.
    void siNo(const QString &campo, QRadioButton *si, QRadioButton *no);

    // The controls both windows share: the boxes of cajasComunes() and the
    // window's own boxes (`propias`, field by index), the two date boxes, the
    // twelve yes/no pairs; and the four shared lists, filled, none chosen.
    void enlaza(const ui::ControlArray<QLineEdit> &cajas, const QHash<int, QString> &propias,
                const ui::ControlArray<ui::DateBox> &fechas, const ui::ControlArray<QRadioButton> &si,
                const ui::ControlArray<QRadioButton> &no);
    void llenaListas(const ui::ControlArray<ui::ComboBox> &listas);

    ficha_alumno::Valores lee() const;
    // Refuses a typed number the head office's export cannot carry
    // (ficha_alumno::numeroNoExportable): shows its message and puts the
    // focus in its box, whose text stays. True when every number fits.
    bool numerosExportables() const;
    // Shows the values: texts, dates, flags ("No" unless "Si"), and the entry of
    // each stored code; a list whose code matches none of its entries is left
    // with no entry chosen, never with the previous record's.
    void muestra(const ficha_alumno::Valores &v);

    // Chooses the entry of `codigo` in the list of `campo` (the list's click
    // handling runs); false when it has none.
    bool eligeCodigo(const QString &campo, const QVariant &codigo);

    // Clears a radio button of a pair (the other one is left as it is).
    static void desmarca(QRadioButton *button);

private:
    QHash<QString, QPointer<QLineEdit>> textos_;
    QHash<QString, QPointer<ui::ComboBox>> listas_;
    QHash<QString, QPointer<ui::DateBox>> fechas_;
    QHash<QString, QPair<QPointer<QRadioButton>, QPointer<QRadioButton>>> siNo_;
};
