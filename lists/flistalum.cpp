/*
 * Shows the students in a grid narrowed by lists and date boxes, and prints or exports them. A
 * choice in a list runs eligeEntrada, which has leeListas copy the lists into filtros_, builds
 * consulta_ from them and fills the grid; the date boxes write their own part of filtros_ when
 * they are left. Sorting and the extended export start from consulta_, while printing and the
 * plain export read the grid's rows. While the window loads, entries are selected quietly, so that
 * the list is queried once, after all the lists are filled.
 */
#include "lists/flistalum.h"

#include "lists/flistalum_exporta.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/fs/cp1252.h"
#include "platform/fs/files.h"
#include "platform/ui/application.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datebox.h"
#include "platform/ui/dialogs.h"
#include "program/Module1.h"
#include "program/aplicacion.h"
#include "program/informe.h"
#include "resources/strings.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>

#include <algorithm>
#include <vector>

namespace {

// Held as UTF-8 bytes, so it has to go through QString::fromUtf8 where it is used.
const char *const kSinSeleccion = "Sin Selección";
// The extra course lists, left to right on the screen.
const int kExtras[6] = {13, 14, 16, 17, 15, 18};

// The grid's columns: caption (blanks before, string number, blanks after) and width in twips.
struct ColumnaListado
{
    int antes;
    int texto;
    int despues;
    int ancho;
};
// Entry c captions and sizes grid column c, so the order here must follow the columns of the
// query. The first entry puts string 389 with two blanks after it over a column of 700 twips,
// which is 35 points. The count of 8 is repeated in ordenaPor and exportaSeleccion.
const ColumnaListado kColumnasListado[8] = {
    {0, 389, 2, 700},  {8, 274, 0, 1700}, {8, 275, 0, 1900}, {11, 141, 0, 2200},
    {5, 127, 0, 1400}, {0, 466, 0, 1100}, {0, 482, 0, 500},  {8, 271, 0, 2300},
};

// The digits are a minimum width: code 12 with 5 digits gives "00012-" and the description.
QString entradaCodigo(qint64 codigo, int digitos, const QString &descripcion)
{
    return QStringLiteral("%1-%2").arg(codigo, digitos, 10, QLatin1Char('0')).arg(descripcion.trimmed());
}

// Boxes 0 and 1 take day and month only, the other four a date with its year. Both the input mask
// and the reader in validaFecha depend on this.
bool esCumple(int caja)
{
    return caja == 0 || caja == 1;
}

} // namespace

flistalum::flistalum()
{
    setObjectName(QStringLiteral("flistalum"));
    setFrame(ui::Frame::Minimizable);
    setCounted(true);
    setEnterMovesFocus(true);

    setBackColor(ui::darkBlue());

    // Tab order: row by row, then the grid and the buttons.
    auto combo = [this](int i) { Combo1.create(i, this); };
    auto etiqueta = [this](int i) { Label1.create(i, this); };
    auto fecha = [this](int i) {
        QLineEdit *caja = MaskEdBox1.create(i, this);
        caja->setInputMask(esCumple(i) ? QStringLiteral("99/99;_") : QStringLiteral("99/99/99;_"));
        ui::caretAtStartWhenEmpty(caja);
        // eventFilter notes the box's text when the focus arrives, and validaFecha compares with
        // it.
        caja->installEventFilter(this);
        // The check answers true in every case: a text that cannot be read is emptied by
        // validaFecha, and the user is not held in the box.
        setCheck(caja, [this, i] {
            validaFecha(i);
            return true;
        });
    };
    // Qt chains widgets for the Tab key in the order they are created, so moving one of these
    // calls changes the path of the keyboard. The numbers are the controls' indexes, not their
    // places in that path.
    etiqueta(1);
    combo(0);
    combo(10);
    etiqueta(0);
    for (int i = 4; i <= 9; ++i)
        combo(i);
    etiqueta(2);
    combo(1);
    combo(11);
    combo(3);
    combo(2);
    etiqueta(3);
    fecha(1);
    etiqueta(4);
    fecha(0);
    Check1 = new QCheckBox(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    // The signal is clicked, not toggled, so only the user's own click runs marcaCheck. When
    // ajustaCheck removes the tick by code, the list is not rebuilt an extra time.
    connect(Check1, &QCheckBox::clicked, this, ui::guarded([this] { marcaCheck(); }));
    etiqueta(6);
    combo(12);
    etiqueta(7);
    fecha(2);
    etiqueta(8);
    fecha(3);
    etiqueta(10);
    fecha(4);
    etiqueta(9);
    fecha(5);
    etiqueta(11);
    combo(19);
    for (int i : kExtras)
        combo(i);
    etiqueta(5);
    // This loop has to come after the last list is created, as a list added later would have no
    // handler. Every list shares eligeEntrada, which is told the index.
    for (const auto &[indice, lista] : Combo1) {
        // A plain copy, because before C++20 a lambda cannot capture a structured binding.
        const int i = indice;
        connect(lista, &ui::ComboBox::clicked, this, ui::guarded([this, i](int) { eligeEntrada(i); }));
    }
    for (const auto &[indice, rotulo] : Label1) {
        Q_UNUSED(indice);
        rotulo->setAutoFillBackground(false);
    }

    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAllowUpdate(false);
    DBGrid1->setAllowAddNew(false);
    DBGrid1->setAllowDelete(false);
    connect(DBGrid1, &ui::DataGrid::headClick, this, ui::guarded([this](int columna) { ordenaPor(columna); }));
    // Mouse events of a scrolling view arrive at its viewport, so the double click is watched for
    // there and not on the grid itself.
    DBGrid1->viewport()->installEventFilter(this);

    // Counting down gives a tab order from left to right, since button 4 stands leftmost in the
    // row.
    for (int boton : {4, 3, 2, 1, 0}) {
        command1.create(boton, this);
        onClick(command1[boton], [this, boton] { pulsa(boton); });
    }
    butsalir = new QPushButton(this);
    butsalir->setObjectName(QStringLiteral("butsalir"));
    onClick(butsalir, [] { aplicacion::saleDelPrograma(); });
    setCancelButton(command1[0]);
    // Both buttons leave the window, so pressing them from a date box does not need that box's
    // check and the new query it may start.
    setCausesValidation(command1[0], false);
    setCausesValidation(butsalir, false);
    QFont grande = command1[0]->font();
    grande.setPointSizeF(9.75);
    command1[0]->setFont(grande);
    butsalir->setFont(grande);

    QPalette regla;
    regla.setColor(QPalette::WindowText, QColor(0, 192, 192));
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::VLine);
    Line1->setPalette(regla);
    Line2 = new QFrame(this);
    Line2->setObjectName(QStringLiteral("Line2"));
    Line2->setFrameShape(QFrame::HLine);
    Line2->setPalette(regla);
}

// ---------------------------------------------------------------- load

void flistalum::onLoad()
{
    setCaption(res(478));
    descendente_ = false;
    preparaListaAlumnos();
    disponeControles();
    // Centred on its owner the first time it is shown; where the user moves
    // it, it stays.
    ui::centreWindow(this, ui::currentForm());
    command1[2]->setEnabled(Module1::nivelUsuario == 1);
    // Both calls depend on the entries selected in preparaListaAlumnos, so they stay after it.
    // This is the point where the grid gets its first rows.
    ajustaCheck();
    actualizaLista();
}

void flistalum::disponeControles()
{
    // The window's own plan in points, widened and heightened so that our
    // font's captions and entries fit; touching neighbours keep a small gap.
    const double kx = 1.35;
    const double ky = 1.2;
    const int hueco = 3;
    auto px = [](double puntos) { return ui::points(puntos); };
    struct Lugar
    {
        QWidget *control;
        double x;
        double ancho;
    };
    // Places one row of controls given as position and width in the plan's points. Sorted by x,
    // each control is cut off where its right neighbour begins: Combo1(0) at 69 with width 123.75
    // would end at 192.75, but Combo1(10) starts at 192, so its width becomes 123.
    auto fila = [&](double y, double alto, std::vector<Lugar> lugares) {
        std::sort(lugares.begin(), lugares.end(), [](const Lugar &a, const Lugar &b) { return a.x < b.x; });
        for (std::size_t i = 0; i < lugares.size(); ++i) {
            double ancho = lugares[i].ancho;
            if (i + 1 < lugares.size())
                ancho = std::min(ancho, lugares[i + 1].x - lugares[i].x);
            const int x1 = px(lugares[i].x * kx);
            // The right edge is computed from its scaled position and not from a scaled width, so
            // it is rounded just like the left edge of a touching neighbour and the gap keeps its
            // size.
            const int x2 = px((lugares[i].x + ancho) * kx) - hueco;
            lugares[i].control->setGeometry(x1, px(y * ky), x2 - x1, px(alto * ky) - 2);
        }
    };
    const double alto = 15.75;
    fila(0, alto, {{Label1[1], 3, 66}, {Combo1[0], 69, 123.75}, {Combo1[10], 192, 63.75}, {Label1[0], 262.5, 46.5},
                   {Combo1[4], 309, 28}, {Combo1[5], 337.5, 28}, {Combo1[6], 363, 28}, {Combo1[7], 390, 28},
                   {Combo1[8], 417, 28}, {Combo1[9], 444, 28}});
    fila(15.75, alto, {{Label1[2], 3, 66}, {Combo1[1], 69, 123.75}, {Combo1[11], 192, 63.75},
                       {Combo1[3], 255, 120.75}, {Combo1[2], 375, 96.75}});
    fila(36, alto, {{Label1[3], 3, 110.25}, {MaskEdBox1[1], 113.25, 33.75}, {Label1[4], 156.75, 45.75},
                    {MaskEdBox1[0], 202.5, 33.75}, {Check1, 240, 86.25}, {Label1[6], 326.25, 81.75},
                    {Combo1[12], 408, 63.75}});
    fila(54, alto, {{Label1[7], 3, 45}, {MaskEdBox1[2], 48, 40}, {Label1[8], 90.75, 22.5},
                    {MaskEdBox1[3], 113.25, 39.75}, {Label1[10], 156, 46.5}, {MaskEdBox1[4], 202.5, 39.75},
                    {Label1[9], 244.5, 22.5}, {MaskEdBox1[5], 267, 39.75}, {Label1[11], 310.5, 33},
                    {Combo1[19], 343.5, 128.25}});
    fila(75, alto, {{Combo1[13], 12, 69.75}, {Combo1[14], 90, 68.25}, {Combo1[16], 165, 69.75},
                    {Combo1[17], 243, 69.75}, {Combo1[15], 321, 69.75}, {Combo1[18], 399, 72.75}});
    fila(291, 14, {{Label1[5], 45, 360}});
    fila(307.5, 30.75, {{command1[4], 39, 72.75}, {command1[3], 111.7, 72.75}, {command1[2], 184.5, 72.75},
                        {command1[1], 256.5, 72.75}, {command1[0], 328.5, 72.75}, {butsalir, 400.5, 72.75}});
    const int anchoVentana = px(474.75 * kx);
    // The three measures are kept because marcaCheck and cierraExtras move the grid later. In plan
    // points it normally starts at 72 and covers the extra lists, which run from 75 to 90.75;
    // opened, it starts at 96 and loses those 24 points of height, so its bottom stays at 287.25,
    // above the count at 291.
    altoGrillaNormal_ = px(215.25 * ky);
    topeGrillaNormal_ = px(72 * ky);
    topeGrillaAbierta_ = px(96 * ky);
    DBGrid1->setGeometry(0, topeGrillaNormal_, anchoVentana, altoGrillaNormal_);
    // The extra lists lie where the grid normally stands, so the grid is put on top of them.
    DBGrid1->raise();
    // The two rules that mark off the button row.
    const int yRegla = px(306 * ky) - 1;
    const int altoVentana = px(339.75 * ky);
    Line1->setGeometry(px(39 * kx) - 4, yRegla, 2, altoVentana - yRegla - 2);
    Line2->setGeometry(px(39 * kx), yRegla, anchoVentana - px(39 * kx), 2);

    // The controls are placed once and do not follow a resize, hence the fixed size.
    setFixedSize(anchoVentana, altoVentana);
}

void flistalum::preparaListaAlumnos()
{
    // Captions and tooltips.
    Label1[1]->setText(res(459));
    Label1[2]->setText(res(460));
    Label1[0]->setText(res(461));
    Label1[3]->setText(res(462));
    for (int i : {4, 8, 9})
        Label1[i]->setText(res(113));
    Label1[7]->setText(res(652));
    Label1[10]->setText(res(658));
    Label1[11]->setText(res(335));
    for (const auto &[indice, rotulo] : Label1) {
        Q_UNUSED(indice);
        rotulo->setWordWrap(true);
    }
    Check1->setText(res(649));
    QPalette textoCheck = Check1->palette();
    textoCheck.setColor(QPalette::WindowText, QGuiApplication::palette().color(QPalette::ToolTipBase));
    Check1->setPalette(textoCheck);
    command1[3]->setText(res(650));
    command1[3]->setToolTip(res(651));
    command1[4]->setText(res(638));
    command1[4]->setToolTip(QStringLiteral("Genera archivo txt con + datos de alumnos"));
    command1[2]->setText(res(638));
    command1[2]->setToolTip(res(639));
    command1[1]->setText(res(443));
    command1[1]->setToolTip(res(458));
    command1[0]->setText(res(163));
    command1[0]->setToolTip(res(457));
    butsalir->setText(res(103));
    butsalir->setToolTip(res(104));

    // The lists are filled and put on their first entries without running
    // their clicks: the list is built once, when the window has loaded. The
    // course instances are filled with the main window's course number
    // chosen when it is one.
    leeCursos();
    llenaCursos(Combo1[0], res(108));
    Combo1[0]->setListIndexQuietly(0);
    // The course list already stands on its first entry here, so the instances of every course are
    // loaded.
    llenaInstancias(true);

    // leeListas recognises these entries by their text, not by their place, so the strings of one
    // list must differ from each other.
    for (int texto : {451, 224, 225})
        Combo1[11]->addEntry(res(texto));
    Combo1[11]->setListIndexQuietly(0);
    for (int texto : {453, 226, 227})
        Combo1[10]->addEntry(res(texto));
    Combo1[10]->setListIndexQuietly(0);

    // The stored values of the students, all lists in one pass over maealu
    // (kColumnasDistintas: locality, quarter, statistical codes 1 to 6).
    const std::array<QStringList, 8> distintos = flistalum_consulta::valoresDistintos(*Module1::baseDatos);
    // The position in the result decides the list. Result 5, for example, fills list 7, whose
    // choice leeListas stores as codest[3].
    llenaDistintos(Combo1[3], res(454), distintos[0]);
    llenaDistintos(Combo1[2], res(455), distintos[1]);
    for (int i = 0; i < 6; ++i)
        llenaDistintos(Combo1[4 + i], res(456), distintos[std::size_t(2 + i)]);

    Combo1[19]->addEntry(res(111));
    for (db::Snapshot profesores = Module1::baseDatos->snapshot(QStringLiteral("select codigo, nombre from maepro"));
         !profesores.eof(); profesores.moveNext()) {
        // The code goes in twice: padded in the text for the user, and as the entry's data, which
        // is what leeListas reads back. The first entry carries no code and stands for no
        // condition.
        const qint64 codigo = profesores.value(0).toLongLong();
        Combo1[19]->addEntry(entradaCodigo(codigo, 3, profesores.value(1).toString()), codigo);
    }
    Combo1[19]->setListIndexQuietly(0);

    for (int c = 0; c < 8; ++c) {
        const ColumnaListado &columna = kColumnasListado[c];
        DBGrid1->setColumnCaption(c, QString(columna.antes, QLatin1Char(' ')) + res(columna.texto)
                                         + QString(columna.despues, QLatin1Char(' ')));
        DBGrid1->setColumnWidth(c, columna.ancho);
    }

    Label1[6]->setText(res(544));
    // The order of these entries must match the array situaciones in leeListas, which is read by
    // index.
    for (int texto : {547, 545, 546, 623})
        Combo1[12]->addEntry(res(texto));
    Combo1[12]->setListIndexQuietly(0);

    filtros_.cumpleDesde.reset();
    filtros_.cumpleHasta.reset();
    cargaCombosOcultos();
}

void flistalum::leeCursos()
{
    // The catalogue in the order of its index "descri" (rows of equal
    // descriptions in the order they were added).
    cursos_.clear();
    for (db::Snapshot cursos = Module1::baseDatos->snapshot(
             QStringLiteral("select codcur, descri from maecur order by descri, rowid"));
         !cursos.eof(); cursos.moveNext()) {
        const qint64 codigo = cursos.value(0).toLongLong();
        // Kept in memory so that the main course list and the six extra ones are filled from a
        // single read.
        cursos_.append({entradaCodigo(codigo, 3, cursos.value(1).toString()), codigo});
    }
}

void flistalum::llenaCursos(ui::ComboBox *lista, const QString &primera)
{
    // The list is not cleared here, so a caller that fills it again has to do that first. The
    // first entry must stay at index 0, which the rest of the code takes as "nothing chosen".
    lista->addEntry(primera);
    for (const auto &[texto, codigo] : cursos_)
        lista->addEntry(texto, codigo);
}

void flistalum::llenaDistintos(ui::ComboBox *lista, const QString &primera, const QStringList &valores)
{
    lista->addEntry(primera);
    for (const QString &valor : valores)
        lista->addEntry(valor);
    lista->setListIndexQuietly(0);
}

void flistalum::cargaCombosOcultos()
{
    // Normally preparaListaAlumnos has read the catalogue already; it is read here only when
    // nothing is in memory.
    if (cursos_.isEmpty())
        leeCursos();
    for (int i : kExtras) {
        Combo1[i]->clear();
        llenaCursos(Combo1[i], QString::fromUtf8(kSinSeleccion));
        Combo1[i]->setEnabled(false);
        Combo1[i]->setVisible(false);
        Combo1[i]->setListIndexQuietly(0);
    }
}

// The course instances of the chosen course code (all for the first entry),
// in description and number order; on loading, the main window's course
// number is chosen when it names one of them.
void flistalum::llenaInstancias(bool preselecciona)
{
    // The courses in description order, each with its instances: only the
    // instances of one course are sorted by number.
    QString sql = QStringLiteral("select nrocur, descri from maecur cross join bascur "
                                 "where bascur.codcur = maecur.codcur ");
    QVariantList parametros;
    // Index 0, the entry for all courses, and -1, nothing selected, both leave the condition out.
    if (Combo1[0]->listIndex() > 0) {
        sql += QStringLiteral("and maecur.codcur = ? ");
        parametros << Combo1[0]->currentData();
    }
    sql += QStringLiteral("order by descri, nrocur");
    Combo1[1]->clear();
    Combo1[1]->addEntry(res(452));
    int elegida = 0;
    for (db::Snapshot filas = Module1::baseDatos->snapshot(sql, parametros); !filas.eof(); filas.moveNext()) {
        const qint64 nrocur = filas.value(0).toLongLong();
        const int indice = Combo1[1]->addEntry(entradaCodigo(nrocur, 5, filas.value(1).toString()), nrocur);
        // The number is compared without padding, so a selection of "12" finds instance 12, while
        // "A12", the form abreAlumno stores for a student, finds none. When nothing matches,
        // elegida stays 0 and the first entry is chosen; 0 can mean that because no instance has
        // that index.
        if (preselecciona && elegida == 0 && Module1::seleccion == QString::number(nrocur))
            elegida = indice;
    }
    // The list is rebuilt, once, by whoever refilled the instances.
    Combo1[1]->setListIndexQuietly(elegida);
}

// ---------------------------------------------------------------- the list

// The one refresh of every choice: the lists read, the query built, the
// grid filled and the count shown.
void flistalum::actualizaLista()
{
    leeListas();
    armaListaAlumnos();
}

void flistalum::armaListaAlumnos()
{
    // The query is built from filtros_ alone, without looking at the lists, which lets armaLista
    // use this method too. Replacing consulta_ also drops any sorting chosen before.
    consulta_ = flistalum_consulta::consultaLista(*Module1::baseDatos, filtros_);
    muestra(consulta_.sql);
    Label1[5]->setText(res(464) + QString::number(DBGrid1->recordCount()));
}

// Takes either consulta_.sql or the sorted statement made from it. Both run with the parameters of
// consulta_, so a statement with other placeholders must not be passed. The codes in consulta_
// accompany the unsorted statement only; a sorted one gets a null pointer.
void flistalum::muestra(const QString &sql)
{
    // A list of students, each once, is read by code as the grid shows it.
    if (consulta_.porCodigo())
        DBGrid1->setKeyedSql(sql, QStringLiteral("codalu"), consulta_.parametros,
                             sql == consulta_.sql ? consulta_.codigos.get() : nullptr, consulta_.filasPorCodigo);
    else
        DBGrid1->setSql(sql, consulta_.parametros);
}

// The lists on the screen are not changed to match these filters. The next choice in one of them
// runs leeListas, which overwrites the conditions it reads; the date limits stay until their box
// is left.
void flistalum::armaLista(const flistalum_consulta::Filtros &filtros)
{
    filtros_ = filtros;
    armaListaAlumnos();
}

int flistalum::cantidadListada() const
{
    return DBGrid1->recordCount();
}

// The conditions of the lists as they stand (a first entry is no condition);
// the date boxes' conditions are recorded when a box is left. Codes and
// numbers are the entries' data.
void flistalum::leeListas()
{
    // The course lists and the situation and teacher lists show their entry as tooltip.
    for (int i : {0, 1, 12, 13, 14, 15, 16, 17, 18, 19})
        Combo1[i]->setToolTip(Combo1[i]->currentText());

    // Index -1 and index 0 both count as no choice and become an empty optional, which is no
    // condition.
    auto elegida = [this](int i) { return Combo1[i]->listIndex() > 0; };
    auto valor = [&](int i) { return elegida(i) ? std::optional<QString>(Combo1[i]->currentText()) : std::nullopt; };
    auto codigo = [&](int i) {
        return elegida(i) ? std::optional<int>(int(Combo1[i]->currentData().toLongLong())) : std::nullopt;
    };

    // With no entry selected at all the former course instance is kept, whereas the first entry
    // clears it.
    if (Combo1[1]->listIndex() >= 0)
        filtros_.nrocur = elegida(1) ? std::optional<qint64>(Combo1[1]->currentData().toLongLong()) : std::nullopt;
    // Only the text of string 226 gives 'A'; the other choice falls to 'I'. The list of the sexes
    // below works the same way with string 224.
    filtros_.estado = elegida(10) ? std::optional<QChar>(Combo1[10]->currentText() == res(226) ? QLatin1Char('A')
                                                                                              : QLatin1Char('I'))
                                  : std::nullopt;
    filtros_.sexo = elegida(11) ? std::optional<QChar>(Combo1[11]->currentText() == res(224) ? QLatin1Char('M')
                                                                                            : QLatin1Char('F'))
                                : std::nullopt;
    filtros_.localidad = valor(3);
    filtros_.barrio = valor(2);
    for (int i = 4; i <= 9; ++i)
        filtros_.codest[std::size_t(i - 4)] = valor(i);
    filtros_.profesor = codigo(19);

    // The course codes: the main one and the extra lists chosen, left to right.
    filtros_.codigo = codigo(0);
    filtros_.codigosExtra.clear();
    // Without a main course code the extra ones are ignored, whatever their lists show. With list
    // 16 on code 9 and list 15 on code 7 the result is 9, 7, because kExtras puts 16 before 15.
    if (filtros_.codigo)
        for (int extra : kExtras)
            if (const auto otro = codigo(extra))
                filtros_.codigosExtra << *otro;

    static const flistalum_consulta::Situacion situaciones[4] = {
        flistalum_consulta::Situacion::Todos, flistalum_consulta::Situacion::Cursando,
        flistalum_consulta::Situacion::Abandono, flistalum_consulta::Situacion::Finalizo};
    const int situacion = Combo1[12]->listIndex();
    // An index outside the four entries leaves the former situation in place.
    if (situacion >= 0 && situacion < 4)
        filtros_.situacion = situaciones[situacion];
}

void flistalum::eligeEntrada(int i)
{
    // A course code refills the course instances, back on their first entry.
    if (i == 0)
        llenaInstancias(false);
    // This comes after the refill, because the test looks at the instance list, which the refill
    // has just put back on its first entry. It comes before the refresh, so that extra codes it
    // removes are no longer in the query.
    ajustaCheck();
    actualizaLista();
}

// The extra course lists only add to a course code without a course
// instance: otherwise the tick goes and they are put back.
void flistalum::ajustaCheck()
{
    // Here the box only becomes available; ticking it is left to the user.
    if (Combo1[0]->listIndex() > 0 && Combo1[1]->listIndex() == 0) {
        Check1->setEnabled(true);
        return;
    }
    Check1->setEnabled(false);
    if (Check1->isChecked()) {
        Check1->setChecked(false);
        // The grid still shows the rows of the extra codes at this point. Both callers run
        // actualizaLista right afterwards, which removes them.
        cierraExtras();
    }
}

void flistalum::validaFecha(int caja)
{
    QLineEdit *box = MaskEdBox1[caja];
    // displayText keeps the slashes and the blanks of the mask, so the readers see each digit in
    // its place even in a half-filled box.
    std::optional<QString> valor = esCumple(caja)
                                       ? flistalum_consulta::leeCumple(box->displayText())
                                       : flistalum_consulta::leeFechaCorta(box->displayText());
    if (!valor)
        box->setText(QString());
    // An empty value is stored as well, which is how clearing a box removes its limit. For the
    // birthday the numbers run the other way round: box 1 is the lower limit and box 0 the upper
    // one.
    switch (caja) {
    case 0: filtros_.cumpleHasta = valor; break;
    case 1: filtros_.cumpleDesde = valor; break;
    case 2: filtros_.iniDesde = valor; break;
    case 3: filtros_.iniHasta = valor; break;
    case 4: filtros_.finDesde = valor; break;
    case 5: filtros_.finHasta = valor; break;
    default: break;
    }
    // The query runs only when the text differs from what the box held on entry. An unreadable
    // date typed into an empty box has been emptied by now, so the list is left alone.
    if (box->displayText() != textoPrevio_)
        actualizaLista();
    // Remembering the new text keeps a second check, made without the focus returning, from
    // running the query again.
    textoPrevio_ = box->displayText();
}

void flistalum::marcaCheck()
{
    if (Check1->isChecked()) {
        // The grid starts below the extra lists and keeps its bottom edge.
        DBGrid1->setGeometry(0, topeGrillaAbierta_, DBGrid1->width(),
                             altoGrillaNormal_ - (topeGrillaAbierta_ - topeGrillaNormal_));
        for (int i : {13, 14, 15, 16, 17, 18}) {
            Combo1[i]->setEnabled(true);
            Combo1[i]->setVisible(true);
        }
        // No refresh is needed on opening: the extra lists stand on their first entries and add no
        // code yet.
        return;
    }
    cierraExtras();
    actualizaLista();
}

// The extra lists under the grid again: out of sight, out of the tab order
// and back on their first entries.
void flistalum::cierraExtras()
{
    for (int i = 13; i <= 18; ++i) {
        Combo1[i]->setEnabled(false);
        Combo1[i]->setVisible(false);
    }
    DBGrid1->setGeometry(0, topeGrillaNormal_, DBGrid1->width(), altoGrillaNormal_);
    // A list that has not been filled yet has no entry 0 to go back to.
    for (int i = 13; i <= 18; ++i)
        if (Combo1[i]->count() > 0)
            Combo1[i]->setListIndexQuietly(0);
}

void flistalum::ordenaPor(int columna)
{
    if (columna < 0 || columna >= 8)
        return;
    // The converted query replaces consulta_, so later sorts and the extended export go on from
    // it.
    consulta_ = flistalum_consulta::conTablaDeCodigos(*Module1::baseDatos, consulta_);
    // An empty statement means there is no sorting for this column; the grid and the direction
    // then stay as they are.
    const QString sql = flistalum_consulta::ordenada(consulta_, columna, descendente_);
    if (sql.isEmpty())
        return;
    muestra(sql);
    // The direction belongs to the window and not to a column, and it is turned only after a sort
    // that took place. After a first click on column 1, a click on column 3 sorts with the flag
    // set.
    descendente_ = !descendente_;
}

void flistalum::abreAlumno()
{
    DBGrid1->setCurrentColumn(0);
    // Without a current row, or with an empty code, Module1::seleccion keeps its former value, and
    // the window below is still shown.
    if (DBGrid1->currentRow() >= 0) {
        const QString codigo = DBGrid1->text(DBGrid1->currentRow(), 0).trimmed();
        // The student is handed over through this shared variable, so it is set before the other
        // window is shown. The letter keeps student "A12" apart from course number "12", which
        // llenaInstancias looks for.
        if (!codigo.isEmpty())
            Module1::seleccion = QStringLiteral("A") + codigo;
    }
    if (ui::Form *modificacion = ui::formByName(QStringLiteral("fmodalu"))) {
        modificacion->show();
        modificacion->restore();
    }
}

bool flistalum::eventFilter(QObject *watched, QEvent *event)
{
    bool tomado = false;
    // The lambda returns nothing, so the answer is carried out in tomado. A return inside it ends
    // the lambda only.
    ui::guarded([&] {
        if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
            const auto *raton = static_cast<QMouseEvent *>(event);
            // The headers are part of the same viewport, so a double click counts only below their
            // bottom edge; on a header it must not open a student.
            if (raton->button() == Qt::LeftButton && raton->position().y() > DBGrid1->headerRect(0).bottom()) {
                abreAlumno();
                tomado = true;
                return;
            }
        }
        if (event->type() == QEvent::FocusIn) {
            // A negative index means the focus went to something other than a date box. The event
            // is only observed here and still goes on to the base class.
            const int caja = MaskEdBox1.indexOf(watched);
            if (caja >= 0)
                textoPrevio_ = MaskEdBox1[caja]->displayText();
        }
        // Whatever was not taken above has to reach the form's own filter, which this override
        // would otherwise cut off.
        tomado = ui::Form::eventFilter(watched, event);
    })();
    return tomado;
}

// ---------------------------------------------------------------- buttons

void flistalum::pulsa(int boton)
{
    switch (boton) {
    case 0:
        // Nothing after this call touches a member of the window, and that should stay so, as it
        // has just been unloaded.
        unload();
        aplicacion::muestraPrincipal();
        break;
    case 1:
        if (!Module1::hayImpresora())
            return;
        // The window passes itself as the source of the report, which reads the rows and texts
        // through the methods at the end of the class.
        informe::pide(informe::Tipo::Alumnos, *this);
        break;
    case 2:
        // With an empty grid not even the file dialog opens.
        if (DBGrid1->recordCount() > 0)
            exportaSeleccion();
        break;
    case 3:
        exportaTodos();
        break;
    case 4:
        exportaSeleccionAmpliada();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- exports

// The save dialog's answer decides: cancelled is nothing, an empty name is a
// message, any other name (also "alumnos" as proposed) is written.
std::optional<QString> flistalum::eligeArchivo()
{
    ui::SaveFileRequest pedido;
    pedido.title = QStringLiteral("Ubicación del archivo de destino");
    pedido.filterDescription = QStringLiteral("Archivos *.txt (alumnos.txt)");
    pedido.filterPatterns = {QStringLiteral("alumnos.txt")};
    pedido.fileName = QStringLiteral("alumnos");
    const std::optional<QString> ruta = ui::saveFileDialog(pedido);
    if (!ruta)
        return std::nullopt;
    // Trimming serves the test only; the path is returned as the dialog gave it.
    if (ruta->trimmed().isEmpty()) {
        ui::msgBox(QStringLiteral("Falta seleccionar el archivo de origen o destino"));
        return std::nullopt;
    }
    return ruta;
}

namespace {

// A text that the code page cannot hold: nothing is written, the user is told
// which character it was.
void avisaCaracter(const cp1252::EncodingError &error)
{
    ui::msgBox(QStringLiteral("No se pudo exportar: el carácter \"%1\" (%2) no puede escribirse en el archivo de texto. "
                              "No se escribió ningún archivo.")
                   .arg(error.character(), error.codePoint()),
               ui::Buttons::Ok, ui::Icon::Warning);
}

} // namespace

void flistalum::exportaSeleccion()
{
    const std::optional<QString> ruta = eligeArchivo();
    if (!ruta)
        return;
    {
        // The block around this object ends before the closing message, so the busy pointer is
        // gone by the time the user has to answer.
        const ui::BusyPointer reloj;
        QList<QVariantList> filas;
        const int cantidad = DBGrid1->recordCount();
        filas.reserve(cantidad);
        for (int f = 0; f < cantidad; ++f) {
            QVariantList fila;
            // The values come from the grid row by row, so the file follows the sorting on the
            // screen.
            for (int c = 0; c < 8; ++c)
                fila << DBGrid1->value(f, c);
            filas << fila;
        }
        QByteArray contenido;
        try {
            // The whole content is built in memory before the disk is touched, so a character that
            // cannot be encoded leaves an existing file as it was.
            contenido = flistalum_exporta::archivoSeleccion(filas);
        } catch (const cp1252::EncodingError &error) {
            avisaCaracter(error);
            return;
        }
        files::writeAtomically(*ruta, contenido);
    }
    ui::msgBox(QStringLiteral("Exportación terminada"));
}

void flistalum::exportaSeleccionAmpliada()
{
    const std::optional<QString> ruta = eligeArchivo();
    if (!ruta)
        return;
    {
        const ui::BusyPointer reloj;
        flistalum_exporta::Ampliada ampliada;
        try {
            // Works from the query and not from the grid's rows. Both files are built here before
            // either is written, so an encoding error in one stops both.
            ampliada = flistalum_exporta::archivoAmpliado(*Module1::baseDatos, consulta_);
        } catch (const cp1252::EncodingError &error) {
            avisaCaracter(error);
            return;
        }
        // The mail list has a fixed name and goes beside the chosen file: choosing alumnos.txt in
        // a folder puts listamails.txt in that same folder.
        files::writeAtomically(files::joinPath(QFileInfo(*ruta).absolutePath(), QStringLiteral("listamails.txt")),
                               ampliada.mails);
        files::writeAtomically(*ruta, ampliada.archivo);
    }
    ui::msgBox(QStringLiteral("Exportación terminada"));
}

void flistalum::exportaTodos()
{
    const std::optional<QString> ruta = eligeArchivo();
    if (!ruta)
        return;
    {
        const ui::BusyPointer reloj;
        QByteArray contenido;
        try {
            // Only the database is passed, so neither the filters nor the sorting on the screen
            // affect this file.
            contenido = flistalum_exporta::archivoTodos(*Module1::baseDatos);
        } catch (const cp1252::EncodingError &error) {
            avisaCaracter(error);
            return;
        }
        files::writeAtomically(*ruta, contenido);
    }
    ui::msgBox(QStringLiteral("Exportación terminada"));
}

// ---------------------------------------------------------------- the printed list

int flistalum::cantidadAlumnos() const
{
    // The count and the values below come from the grid, so the printed list has the rows and the
    // order last shown.
    return DBGrid1->recordCount();
}

QVariant flistalum::valorAlumno(int fila, int columna) const
{
    return DBGrid1->value(fila, columna);
}

QString flistalum::textoFiltroAlumnos() const
{
    // Only the course list is named; the other conditions do not appear in this text. With no
    // course chosen it is the text of the first entry.
    return Combo1[0]->currentText();
}

QString flistalum::textoTotalAlumnos() const
{
    // This is the label written by armaListaAlumnos. Sorting does not rewrite it.
    return Label1[5]->text();
}
