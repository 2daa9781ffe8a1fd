/*
 * Builds, lays out and runs a window with a grid of prospects marked per weekly slot, two lists of
 * counts and a total. The constructor makes the controls; the load fills in the texts and the
 * course list, builds the listing and then places everything. After that a course choice rebuilds
 * grid, lists and total together, while a header click only reruns the grid's query in another
 * order. The query texts come from flistaint_consulta, whose column order the constants here must
 * match. The last three methods give the printed list its rows from the grid.
 */
#include "prospects/flistaint.h"

#include "platform/ui/application.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "program/Module1.h"
#include "program/aplicacion.h"
#include "program/informe.h"
#include "program/principal.h"
#include "prospects/disponibilidad.h"
#include "resources/strings.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScrollBar>

namespace {


// Grid columns: the name, the telephone, then the 72 marks; the e-mail and
// the note are read by the printed list but not shown.
constexpr int kAnchoNombre = 1900;     // twips
constexpr int kAnchoTelefono = 1200;
constexpr int kAnchoMarca = 150;
// consultaListado() selects the name, the telephone, the marks, the e-mail and the note in this
// order; a column added there moves these numbers.
constexpr int kPrimeraMarca = 2;
constexpr int kColumnaEmail = kPrimeraMarca + disponibilidad::kCantidad;   // 74
constexpr int kColumnaMemo = kColumnaEmail + 1;

// The heading labels: the six days, then the 24 periods, then the 72 shifts.
constexpr int kPrimerPeriodo = disponibilidad::kDias;
// 6 + 6 * 4 = 30, so the shift labels are Label2 30 to 101, after the days 0 to 5 and the periods
// 6 to 29.
constexpr int kPrimerTurno = kPrimerPeriodo + disponibilidad::kDias * disponibilidad::kPeriodos;

} // namespace

flistaint::flistaint()
{
    setObjectName(QStringLiteral("flistaint"));
    // A sizable border without maximise box.
    setFrame(ui::Frame::Minimizable);
    setEnterMovesFocus(true);
    setCounted(true);

    setBackColor(ui::darkBlue());

    Label1.create(1, this);
    Combo1.create(0, this);

    static const char *const dias[disponibilidad::kDias] = {"LUNES", "MARTES", "MIERCOLES", "JUEVES", "VIERNES", "SABADO"};
    static const char *const periodos[disponibilidad::kPeriodos] = {"MA", "ME", "TA", "NO"};
    for (int d = 0; d < disponibilidad::kDias; ++d)
        Label2.create(d, this)->setText(QString::fromLatin1(dias[d]));
    // The remainder starts the four period names again for each day: p = 5 is the second period of
    // the second day, "ME".
    for (int p = 0; p < disponibilidad::kDias * disponibilidad::kPeriodos; ++p)
        Label2.create(kPrimerPeriodo + p, this)->setText(QString::fromLatin1(periodos[p % disponibilidad::kPeriodos]));
    for (int t = 0; t < disponibilidad::kCantidad; ++t)
        Label2.create(kPrimerTurno + t, this)->setText(QString::number(t % disponibilidad::kTurnos + 1));
    for (const auto &[i, etiqueta] : Label2) {
        etiqueta->setAlignment(Qt::AlignCenter);
        etiqueta->setMargin(0);
    }

    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAllowUpdate(false);
    DBGrid1->setAllowAddNew(false);
    DBGrid1->setAllowDelete(false);

    Label1.create(0, this)->setText(QStringLiteral("tot alum"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setEnabled(false);
    command1.create(1, this);
    command1.create(0, this);
    butsalir = new QPushButton(this);
    butsalir->setObjectName(QStringLiteral("butsalir"));

    // The day names, kept out of sight.
    for (int i = 26; i <= 31; ++i)
        Label1.create(i, this)->setVisible(false);

    connect(Combo1[0], &ui::ComboBox::clicked, this, ui::guarded([this](int indice) { eligeCurso(indice); }));
    connect(DBGrid1, &ui::DataGrid::headClick, this, ui::guarded([this](int columna) { ordena(columna); }));
    for (const auto &[i, boton] : command1) {
        const int b = i;
        onClick(boton, [this, b] { pulsa(b); });
    }
    setCancelButton(command1[0]);
    setCausesValidation(command1[0], false);
    connect(butsalir, &QPushButton::clicked, this, ui::guarded([this] { salir(); }));
    setCausesValidation(butsalir, false);
}

// ---------------------------------------------------------------- load

void flistaint::onLoad()
{
    // While this is 0, eligeCurso() only records the filter. A choice raised as the course list is
    // being filled therefore builds nothing, and the load builds the listing once, below.
    cargado = 0;
    setCaption(res(548));
    preparaListaInteresados();
    cargado = 1;
    armaListaInteresados();
    // Comes after preparaListaInteresados() because the sizes are measured from the texts and
    // column widths set there.
    disponeControles();
    ui::centreWindow(this, ui::findForm(QStringLiteral("fintcur")));
}

void flistaint::preparaListaInteresados()
{
    Label1[1]->setText(res(589));
    // Labels 26 to 31 take the texts 375 to 380; label 28, for instance, takes 377.
    for (int i = 26; i <= 31; ++i)
        Label1[i]->setText(res(375 + i - 26));
    command1[1]->setText(res(443));
    command1[1]->setToolTip(res(458));
    command1[0]->setText(res(163));
    command1[0]->setToolTip(res(457));
    butsalir->setText(res(103));
    butsalir->setToolTip(res(104));

    const QList<flistaint_consulta::EntradaCurso> cursos = flistaint_consulta::preparaCursos(*Module1::baseDatos);
    // The entry for all courses goes in first, since eligeCurso() treats index 0 as no course
    // condition, whatever the entry's data.
    Combo1[0]->addEntry(res(588), 0);
    for (const flistaint_consulta::EntradaCurso &curso : cursos)
        Combo1[0]->addEntry(curso.texto, curso.codigo);
    Combo1[0]->setListIndex(0);

    DBGrid1->setColumnCaption(0, res(275) + QString(15, QLatin1Char(' ')));
    DBGrid1->setColumnCaption(1, res(127) + QString(8, QLatin1Char(' ')));
    DBGrid1->setColumnWidth(0, kAnchoNombre);
    DBGrid1->setColumnWidth(1, kAnchoTelefono);
    for (int c = kPrimeraMarca; c < kColumnaEmail; ++c) {
        // The headings above the grid name the slots.
        DBGrid1->setColumnCaption(c, QString());
        DBGrid1->setColumnWidth(c, kAnchoMarca);
        DBGrid1->setColumnAlignment(c, Qt::AlignCenter);
    }
    DBGrid1->setColumnVisible(kColumnaEmail, false);
    DBGrid1->setColumnVisible(kColumnaMemo, false);
    DBGrid1->setBackColor(QColor(255, 255, 255));
    DBGrid1->setForeColor(principal::colorListado());
}

// Places the controls from top to bottom: the course list, three rows of headings, the grid, then
// the lists and buttons. Each y follows from the one before, and the window's size comes from the
// last, so a changed height moves all that lies below it.
void flistaint::disponeControles()
{
    const QFontMetrics fm = fontMetrics();
    const int m = 8;
    const int gap = 6;
    const int alto = qMax(ui::twips(315), Combo1[0]->sizeHint().height());

    int y = m;
    const int anchoEtiqueta = fm.horizontalAdvance(Label1[1]->text()) + 8;
    Label1[1]->setGeometry(m, y, anchoEtiqueta, alto);
    Combo1[0]->setGeometry(m + anchoEtiqueta + gap, y, qMax(420, Combo1[0]->sizeHint().width()), alto);
    y += alto + gap;

    // The grid shows every column without scrolling sideways, so the
    // headings stay over their columns.
    const int altoTitulo = fm.height() + 2;
    // Leaves three heading rows above the grid: days, periods and shifts.
    const int yGrilla = y + 3 * altoTitulo;
    const int scroll = DBGrid1->verticalScrollBar()->sizeHint().width();
    // The sum of all that takes up width in the grid: both frame edges, a fixed 255 twips, the 74
    // visible columns and the scroll bar. Each column is converted to pixels before the
    // multiplication, so that rounding does not add up to a difference from the real columns.
    const int anchoGrilla = 2 * DBGrid1->frameWidth() + ui::twips(255)
        + ui::twips(kAnchoNombre) + ui::twips(kAnchoTelefono)
        + disponibilidad::kCantidad * ui::twips(kAnchoMarca) + scroll;
    const int altoGrilla = 330;
    DBGrid1->setGeometry(m, yGrilla, anchoGrilla, altoGrilla);
    // Shown even for a short listing, because its width is already counted in anchoGrilla.
    DBGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The left edge of a column in the window's own coordinates. It reads the grid's position, so
    // it is used only after the grid has been placed.
    auto xColumna = [this](int columna) { return DBGrid1->x() + DBGrid1->frameWidth() + DBGrid1->headerRect(columna).x(); };
    const int marca = ui::twips(kAnchoMarca);
    for (int d = 0; d < disponibilidad::kDias; ++d) {
        // A day takes 12 mark columns, 4 periods of 3 shifts: Wednesday (d = 2) starts at column 2
        // + 24 = 26.
        const int x = xColumna(kPrimeraMarca + 12 * d);
        Label2[d]->setGeometry(x, y, 12 * marca, altoTitulo);
        for (int p = 0; p < disponibilidad::kPeriodos; ++p) {
            const int indice = d * disponibilidad::kPeriodos + p;
            Label2[kPrimerPeriodo + indice]->setGeometry(x + 3 * p * marca, y + altoTitulo, 3 * marca, altoTitulo);
            // For d = 1, p = 2, t = 0 the index is 6 and the label 30 + 18 + 0 = 48; it stands 6
            // marks to the right of that day's left edge.
            for (int t = 0; t < disponibilidad::kTurnos; ++t)
                Label2[kPrimerTurno + 3 * indice + t]->setGeometry(x + (3 * p + t) * marca, y + 2 * altoTitulo, marca,
                                                                    altoTitulo);
        }
    }
    y = yGrilla + altoGrilla + gap;
    const int ancho = m + anchoGrilla + m;

    // Bottom: the total above the long count lines, the short ones beside
    // them, the buttons at the right.
    Label1[0]->setGeometry(m, y, qMax(260, fm.horizontalAdvance(flistaint_consulta::total(99999)) + 8), alto);
    const int yListas = y + alto + 2;
    const int altoListas = 150;
    // The separator line sets the width of the long list, with 30 pixels to spare.
    const int anchoLista1 = fm.horizontalAdvance(flistaint_consulta::separador()) + 30;
    List1->setGeometry(m, yListas, anchoLista1, altoListas);
    const int anchoLista2 = fm.horizontalAdvance(flistaint_consulta::lineaCorta(1, 9999)) + 30;
    List2->setGeometry(m + anchoLista1 + gap, yListas, anchoLista2, altoListas);

    int anchoBoton = ui::twips(1500);
    for (QPushButton *boton : {command1[1], command1[0], butsalir})
        anchoBoton = qMax(anchoBoton, boton->sizeHint().width() + 12);
    const int altoBoton = qMax(ui::twips(495), command1[0]->sizeHint().height());
    int x = ancho - m - anchoBoton;
    // The buttons are stacked upwards from the bottom edge of the lists: butsalir lowest, then
    // command1(0), with command1(1) on top.
    int yBoton = yListas + altoListas - altoBoton;
    for (QPushButton *boton : {butsalir, command1[0], command1[1]}) {
        boton->setGeometry(x, yBoton, anchoBoton, altoBoton);
        yBoton -= altoBoton + gap;
    }
    const int alturaTotal = yListas + altoListas + m;
    setMinimumSize(ancho, alturaTotal);
    resize(ancho, alturaTotal);
}

// ---------------------------------------------------------------- the listing

void flistaint::armaListaInteresados()
{
    consultaActual = flistaint_consulta::consultaListado();
    // ordena() works from this copy, so it sorts with the same condition and values the grid was
    // built with.
    filtroAplicado = filtroCurso;
    // The grid reads the prospects' keys in one pass and the rows it shows by key.
    DBGrid1->setHiddenKeyedSql(consultaActual + filtroAplicado.condicion + flistaint_consulta::ordenInicial(),
                               QString::fromLatin1(flistaint_consulta::kClave), filtroAplicado.valores);
    // An empty listing shows its zero counts too, never those of the choice before.
    const flistaint_consulta::Conteos conteos = flistaint_consulta::cuenta(*Module1::baseDatos, filtroAplicado);
    // addItems() appends, so the lines of the earlier choice have to go first.
    List1->clear();
    List2->clear();
    List1->addItems(flistaint_consulta::lineasLargas(conteos));
    List2->addItems(flistaint_consulta::lineasCortas(conteos));
    // Taken from the grid's rows, as it cannot be had from the counts: a prospect free in three
    // slots is in three of them, and one free in none is in none.
    Label1[0]->setText(flistaint_consulta::total(DBGrid1->recordCount()));
}

// Reads the lines back from the list itself, so the legend agrees with the counts on screen
// without another query.
QStringList flistaint::leyenda() const
{
    QStringList lineas;
    for (int i = 0; i < List2->count(); ++i)
        lineas.append(List2->item(i)->text());
    return lineas;
}

void flistaint::eligeCurso(int indice)
{
    ui::ComboBox *lista = Combo1[0];
    lista->setToolTip(lista->currentText());
    // Index 0, and a negative one for no choice, mean all courses. Otherwise the condition uses
    // the code kept as the entry's data, not its text.
    filtroCurso = indice <= 0 ? flistaint_consulta::filtroTodos()
                              : flistaint_consulta::filtroCurso(lista->itemData(indice).toInt());
    if (cargado == 1)
        armaListaInteresados();
}

// Reruns the listing in the order of the clicked column. The rows are chosen by the same condition
// as before, so the counts and the total are not worked out again.
void flistaint::ordena(int columna)
{
    const QString orden = flistaint_consulta::orden(columna);
    // A column without an order of its own leaves the listing as it is.
    if (orden.isEmpty())
        return;
    DBGrid1->setHiddenKeyedSql(consultaActual + filtroAplicado.condicion + orden,
                               QString::fromLatin1(flistaint_consulta::kClave), filtroAplicado.valores);
}

// ---------------------------------------------------------------- buttons

void flistaint::pulsa(int boton)
{
    if (boton == 0) {
        // Unloaded before the other window is brought back; nothing after this call uses this
        // window's members. If fintcur is not found, the window just closes.
        unload();
        if (ui::Form *interesados = ui::formByName(QStringLiteral("fintcur"))) {
            interesados->show();
            interesados->restore();
        }
        return;
    }
    if (boton != 1)
        return;
    // Tested before the printer, so an empty listing gets its own message whether or not there is
    // a printer.
    if (DBGrid1->recordCount() == 0) {
        ui::msgBox(res(471));
        return;
    }
    if (!Module1::hayImpresora())
        return;
    informe::pide(informe::Tipo::Interesados, *this);
}

void flistaint::salir()
{
    aplicacion::saleDelProgramaDesde(*this);
}

int flistaint::cantidadInteresados() const
{
    return DBGrid1->recordCount();
}

// The field goes by the name it has in the listing query, such as "nomint" or a mark's name from
// nombreListado(), not by its column number.
QVariant flistaint::campoInteresado(int fila, const QString &campo) const
{
    return DBGrid1->value(fila, campo);
}

// franja is a slot number from 1 to 72, as consultaListado() numbers the marks. A free slot reads
// "I" and any other an empty text, so an empty or null value both answer false.
bool flistaint::disponibleEn(int fila, int franja) const
{
    const QVariant marca = DBGrid1->value(fila, disponibilidad::nombreListado(franja));
    return !marca.isNull() && marca.toString() == QLatin1String("I");
}
