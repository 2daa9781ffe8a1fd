#pragma once
// The frame of the three read-only browsers (fcursos, fmaecur, fprof): a grid
// of the browsed table at the top right, a detail area of read-only boxes
// (text1) with their labels (Label1), and the buttons "&Cancelar"
// (command1, also Esc) and "&Salir de la Aplicación" (butsalir). It changes
// nothing in the database.
//
// Load: the caption (title text, " - ", branch name), the captions of the
// grid, labels and buttons, the own table recordset on the shared connection
// (the detail is read from it, seeking the current row's key with the index
// "PrimaryKey"), the grid's query, the grid's colours (white background; the
// text colour of the main window's list-colour option, read only here) and
// one more open window in Module1::ventanasAbiertas. Unload closes the table
// and counts the window off.
//
// Row change (every change of the grid's current row or column, the first
// row after each query included): with no current row nothing happens (the
// detail keeps its texts and a pending selection stays pending); otherwise the
// current column goes back to column 0, the key; while Module1::seleccion is
// not empty the browser's selection rule positions the grid (and a selection
// it can read is then cleared); then the detail is filled. The moves the rule
// makes raise no second search and no refill in between.
//
// Header click: a column with a sort key runs the query again in that order
// (always ascending), and its first row becomes current; other headers do
// nothing.
#include "courses/visor_datos.h"
#include "platform/db/recordset.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <optional>

namespace ui { class DataGrid; }

namespace courses {

// A read-only detail box: white, black text, closed to typing, with the
// no-drop pointer; one line, or several that wrap.
class CajaDetalle : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CajaDetalle(QWidget *parent = nullptr);
    void setMultiLine(bool multiLine);
    QString text() const { return toPlainText(); }
    void setText(const QString &text) { setPlainText(text); }
};

class Visor : public ui::Form
{
    Q_OBJECT
public:
    // How the buttons end the program; the program's own ends the event loop.
    // Tests record the call. Returns the previous one.
    using FinPrograma = std::function<void(int codigo)>;
    static FinPrograma setFinPrograma(FinPrograma fin);

    ui::DataGrid *DBGrid1 = nullptr;
    ui::ControlArray<CajaDetalle> text1{QStringLiteral("text1")};
    ui::ControlArray<QLabel> Label1{QStringLiteral("Label1")};
    QPushButton *command1 = nullptr;   // "&Cancelar"
    QPushButton *butsalir = nullptr;   // "&Salir de la Aplicación"
    QFrame *Line1 = nullptr;           // the rule above the buttons

    // What each browser gives the frame.
    // A grid column: caption and width in twips.
    struct Columna
    {
        QString titulo;
        int twips;
    };
    // A detail box with its label; places in twips.
    struct Caja
    {
        int indice;
        int x, y, ancho, alto;
        int etiqueta;        // index of its Label1
        int etiquetaX;       // where its label starts
        QString textoEtiqueta;
        bool variasLineas = false;
    };
    struct Definicion
    {
        int titulo;                     // string number of the caption's title
        QString tabla;                  // the browsed table (own table recordset)
        QList<Columna> columnas;        // the grid's visible columns, in order
        QList<Caja> cajas;              // the detail, in tab order
    };

protected:
    Visor(const QString &nombre, const Definicion &definicion);

    // The browser's own parts.
    virtual QString consultaInicial() const = 0;
    virtual std::optional<QString> consultaOrdenada(int columna) const = 0;
    // Positions the grid on Module1::seleccion (not empty) and clears it when
    // it could be read.
    virtual void aplicaSeleccion() = 0;
    // The detail of the own table's current record (the grid's current row).
    virtual visor_datos::Detalle detalle(const db::TableRecordset &tabla) = 0;

    // For the selection rules: makes the first row whose `campo` equals
    // `clave` current; the grid stays where it is when there is none.
    void posicionaEn(const QString &campo, const QVariant &clave);

    void onLoad() override;
    void onUnload() override;

private:
    void cargaTextos();
    void disponeControles();
    void cambioDeFila();
    void ordenaPor(int columna);
    void muestraDetalle();
    void cancelar();
    void salir();

    Definicion def_;
    db::TableRecordset tabla_;
    bool enCambio_ = false;
    bool descargando_ = false;
};

} // namespace courses
