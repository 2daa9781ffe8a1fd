#pragma once
// The availability listing: the active prospects, all of them or those
// interested in one course, each with a mark "I" in every weekly slot in
// which the prospect can attend, and the number of listed prospects
// available in each of the 72 slots.
//
// The prospects window opens it, not modally. At its load the work table
// tablati is rebuilt from the active prospects' courses of interest, and the
// course list Combo1(0) offers "all courses" and then each course named, with
// the number of times it is named, the most named first; the list's counts
// are fixed until the window is loaded again. A course choice lists the
// active prospects who name that course in any of their six places, ordered
// by name, and recounts the 72 slots: List1 holds the long count lines
// (a separator after each day but Saturday), List2 the short ones, which are
// the legend of the printed prospects list, and Label1(0) the number of
// prospects listed. A click on a column header orders the same listing by
// the name, the telephone or, for a mark column, with the marked prospects
// first; the counts stay as they are.
//
// "&Impresión" hands the listing to the printing dialog (report 4, the
// prospects list), which reads this window while it stays open beneath it:
// the rows of DBGrid1 (nomint, emaint, telint, the marks lmaz .. sn3z and
// memo, by name), the lines of List2, and Combo1(0)'s chosen entry (0 for
// all courses; otherwise its text from the seventh character on is the
// description, " · " and the code). An empty listing is refused.
// "&Cancelar" (Esc) closes it and brings the prospects window back; it counts
// itself in ventanasAbiertas while loaded.
#include "prospects/flistaint_consulta.h"

#include "platform/ui/combobox.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "printing/reporte_interesados.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace ui { class DataGrid; }

class flistaint : public ui::Form, public printing::FuenteInteresados
{
    Q_OBJECT
public:
    flistaint();

    // Lists the active prospects of the chosen course and writes the 72
    // counts in both lists and the total.
    void armaListaInteresados();

    // What the printed prospects list reads besides the rows of DBGrid1: the
    // lines of List2 in list order, and the text of the chosen course entry
    // (Combo1(0)'s list index 0 is every course).
    QStringList leyenda() const;
    QString textoCurso() const { return Combo1[0]->currentText(); }

    // ---- the printed prospects list reads these
    int cantidadInteresados() const override;
    QVariant campoInteresado(int fila, const QString &campo) const override;
    bool disponibleEn(int fila, int franja) const override;
    QStringList lineasConteo() const override { return leyenda(); }
    int indiceFiltroInteresados() const override { return Combo1[0]->listIndex(); }
    QString textoFiltroInteresados() const override { return textoCurso(); }

    // The course condition of the choice made in the course list.
    flistaint_consulta::Filtro filtroCurso;
    // The listing without course condition and without order.
    QString consultaActual;
    // The course condition with which the listing on screen was built.
    flistaint_consulta::Filtro filtroAplicado;
    // 0 while the load sets the window up, then 1.
    int cargado = 0;

    ui::ControlArray<QLabel> Label1{QStringLiteral("Label1")};
    ui::ControlArray<QLabel> Label2{QStringLiteral("Label2")};
    ui::ControlArray<ui::ComboBox> Combo1{QStringLiteral("Combo1")};
    ui::ControlArray<QPushButton> command1{QStringLiteral("command1")};
    ui::DataGrid *DBGrid1 = nullptr;
    QListWidget *List1 = nullptr;
    QListWidget *List2 = nullptr;
    QPushButton *butsalir = nullptr;

protected:
    void onLoad() override;

private:
    void preparaListaInteresados();
    void disponeControles();
    void eligeCurso(int indice);   // Combo1(0) Click
    void ordena(int columna);      // DBGrid1 HeadClick
    void pulsa(int boton);         // command1 Click
    void salir();
};
