// Opening the prospects window: texts, lists, the first prospect shown in
// view mode, the course the main window hands over, counting and layout.
#include "fintcur_test.h"

#include "shell/finicio.h"
#include "support/layout_check.h"

namespace {

// Reads the entries by index, so comparing the result with a literal list checks texts, order and
// count at once. A list without entries gives an empty QStringList.
QStringList entries(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

} // namespace

TEST_F(FintcurTest, OpensInViewModeOnTheFirstProspect)
{
    open();
    EXPECT_EQ(w->windowTitle(), res(367) + QStringLiteral(" - CENTRO"));
    EXPECT_EQ(w->modo(), QLatin1Char('i'));
    EXPECT_EQ(w->Label1[3]->text(), QStringLiteral("Visualizando"));
    EXPECT_FALSE(w->command1[1]->isEnabled());
    EXPECT_EQ(w->DBGrid1->recordCount(), 3);
    EXPECT_EQ(w->DBGrid1->currentRow(), 0);
    // 3 is the stored code of the document type that the list shows as "DNI". It isn't a position
    // in the list, where DNI comes first.
    EXPECT_EQ(w->tipoDocActual(), 3);
    EXPECT_EQ(w->nroDocActual(), 30111222);

    EXPECT_EQ(w->Combo1[2]->currentText(), QStringLiteral("DNI"));
    EXPECT_EQ(w->text1[1]->text(), QStringLiteral("30111222"));
    EXPECT_EQ(w->text1[0]->text(), QStringLiteral("GARCIA ANA"));
    EXPECT_EQ(w->text1[2]->text(), QStringLiteral("BELGRANO 55"));
    EXPECT_EQ(w->text1[3]->text(), QStringLiteral("4555123"));
    EXPECT_EQ(w->MaskEdBox1[0]->maskedText(), QStringLiteral("15/01/2024"));
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("0102 - COLORIMETRIA"));
    // -1 means that no entry is chosen, which differs from index 0, the blank entry the course
    // lists begin with. Indexes 2 and 7 are left out because those lists hold the document type
    // and the state.
    for (int i : {1, 3, 4, 5, 6})
        EXPECT_EQ(w->Combo1[i]->listIndex(), -1) << i;
    EXPECT_EQ(w->Combo1[7]->currentText(), QStringLiteral("Activo"));
    EXPECT_EQ(cells(), sampleSlots());
    // After the display the grid's current cell is Saturday's Noche T.3.
    EXPECT_EQ(w->MSFlexGrid1->row(), 12);
    // Row 12 and column 6 are the last of the 72 slot cells, 12 rows by 6 days.
    EXPECT_EQ(w->MSFlexGrid1->col(), 6);

    // Nothing can be changed while viewing.
    for (int i : {0, 1, 2, 3, 4})
        EXPECT_TRUE(w->text1[i]->isReadOnly()) << i;
    EXPECT_TRUE(w->text1_5->isReadOnly());
    EXPECT_FALSE(w->MaskEdBox1[0]->isEnabled());
    EXPECT_FALSE(w->MSFlexGrid1->isEnabled());
    for (int i : {2, 3, 4, 5, 6})
        EXPECT_TRUE(w->command1[i]->isEnabled()) << i;
    EXPECT_TRUE(w->DBGrid1->isEnabled());
}

TEST_F(FintcurTest, ListsTextsAndHeadings)
{
    open();
    EXPECT_EQ(entries(w->Combo1[2]),
              QStringList({QStringLiteral("DNI"), QStringLiteral("LC"), QStringLiteral("LE"), QStringLiteral("Otros")}));
    // The entries follow the description and not the code: COLORIMETRIA, MAQUILLAJE SOCIAL,
    // PEINADO puts 0102, 0103 and 0101 at indexes 1, 2 and 3. Other tests choose courses by these
    // positions, so a course added to the sample data can shift them.
    const QStringList courses{QString(), QStringLiteral("0102 - COLORIMETRIA"),
                              QStringLiteral("0103 - MAQUILLAJE SOCIAL"), QStringLiteral("0101 - PEINADO")};
    for (int i : {0, 1, 3, 4, 5, 6})
        EXPECT_EQ(entries(w->Combo1[i]), courses) << i;
    // isVisibleTo(w) tells whether the widget would show when its window does, so this fails only
    // if the list itself isn't hidden. The hidden list still carries the state, which other tests
    // read from its current text.
    EXPECT_FALSE(w->Combo1[7]->isVisibleTo(w));
    EXPECT_FALSE(w->Label1[2]->isVisibleTo(w));

    EXPECT_EQ(w->Label1[13]->text(), QStringLiteral("Tipo de doc.*"));
    EXPECT_EQ(w->Label1[14]->text(), QStringLiteral("Nro.*"));
    EXPECT_EQ(w->Label1[31]->text(), QStringLiteral("*Datos Obligatorios"));
    EXPECT_EQ(w->command1[6]->text(), QStringLiteral("&Eliminar"));
    EXPECT_EQ(w->command1[4]->text(), QStringLiteral("&Visualización de Interesados en Cursos"));
    EXPECT_EQ(w->butsalir->text(), res(103));

    // The blanks at the end of two captions count, because the comparison is exact.
    const QStringList headings{QStringLiteral("tipdni"), QStringLiteral("codfil"), QStringLiteral("Nro. Doc."),
                               QStringLiteral("Nombre/s         "), QStringLiteral("Domicilio         "),
                               QStringLiteral("Estado")};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(w->DBGrid1->columnCaption(c), headings[c]) << c;
}

TEST_F(FintcurTest, FreshGridShowsCaptionsAndNoEverywhere)
{
    // An empty table: nothing is shown, the grid is as the set-up leaves it.
    Module1::baseDatos->execute(QStringLiteral("delete from intcur"));
    // The rows have to be gone before the window opens, since opening reads the prospects and
    // shows the first one.
    open();
    ui::FlexGrid *g = w->MSFlexGrid1;
    EXPECT_EQ(g->textMatrix(0, 0), QStringLiteral("Horarios\\Días"));
    const QStringList days{QStringLiteral("Lunes"), QStringLiteral("Martes"), QStringLiteral("Miércoles"),
                           QStringLiteral("Jueves"), QStringLiteral("Viernes"), QStringLiteral("Sábado")};
    for (int c = 1; c <= 6; ++c)
        EXPECT_EQ(g->textMatrix(0, c), days[c - 1]);
    EXPECT_EQ(g->textMatrix(1, 0), QStringLiteral("Mañana T.1"));
    EXPECT_EQ(g->textMatrix(6, 0), QStringLiteral("Mediodía T.3"));
    EXPECT_EQ(g->textMatrix(12, 0), QStringLiteral("Noche T.3"));
    // Row 0 and column 0 hold the captions, so the slots begin at 1. The rows run in four periods
    // of three turns: Mañana is 1 to 3, Mediodía 4 to 6, Tarde 7 to 9 and Noche 10 to 12.
    for (int r = 1; r <= 12; ++r)
        for (int c = 1; c <= 6; ++c) {
            EXPECT_EQ(cell(r, c), QStringLiteral("No"));
            EXPECT_EQ(cellColor(r, c), QColor(0, 255, 255));
        }
    EXPECT_EQ(w->DBGrid1->recordCount(), 0);
    EXPECT_TRUE(w->text1[0]->text().isEmpty());
}

TEST_F(FintcurTest, TheMainWindowsCourseIsWhatAddingProposes)
{
    // The selection arrives as "103" while the entry reads "0103 - ...", so the match can't be
    // made on the plain text. The course sits at index 2, after the blank entry and COLORIMETRIA.
    open(QStringLiteral("103"));
    EXPECT_EQ(w->posCursoInicial(), 2);
    // Viewing shows the prospect's own courses, so the proposal is looked for only after this
    // button has started adding.
    click(w->command1[3]);
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("0103 - MAQUILLAJE SOCIAL"));
}

TEST_F(FintcurTest, NoOrAnotherSelectionProposesNoCourse)
{
    // Four ways to have no usable course: nothing, blanks only, text that isn't a number, and a
    // number the catalogue lacks. Each ends at index 0, the blank entry, and not at -1.
    for (const QString &seleccion : {QString(), QStringLiteral("  "), QStringLiteral("A1"), QStringLiteral("999")}) {
        open(seleccion);
        EXPECT_EQ(w->posCursoInicial(), 0) << seleccion.toStdString();
        click(w->command1[3]);
        EXPECT_EQ(w->Combo1[0]->currentText(), QString()) << seleccion.toStdString();
        // Unloading at the end of each pass gives the next selection a window opened afresh, as
        // the position is worked out from what the main window hands over.
        w->unload();
        settle();
    }
}

TEST_F(FintcurTest, CountsItselfOnceAndCancelShowsTheMainWindow)
{
    auto *principal = showLoggedIn<finicio>(QStringLiteral("ADMIN"), 1);
    // Minimized first, so that the checks after Escape can tell a restored main window from one
    // that was simply left alone.
    principal->minimize();
    // Read after the main window is up, so whatever that window adds to the count is already
    // included and the difference of one belongs to the prospects window.
    const int before = Module1::ventanasAbiertas;
    open();
    EXPECT_EQ(Module1::ventanasAbiertas, before + 1);
    key(Qt::Key_Escape);
    EXPECT_EQ(ui::findForm(QStringLiteral("fintcur")), nullptr);
    EXPECT_EQ(Module1::ventanasAbiertas, before);
    EXPECT_TRUE(principal->isVisible());
    // Qt still reports a minimized window as visible, so isVisible() alone would pass without the
    // window being restored.
    EXPECT_FALSE(principal->windowState() & Qt::WindowMinimized);
    // Opening a second time shows that closing gave back exactly one: a count released twice or
    // not at all would not return to before + 1.
    open();
    EXPECT_EQ(Module1::ventanasAbiertas, before + 1);
}

TEST_F(FintcurTest, TheMainWindowsProspectsButtonOpensIt)
{
    auto *principal = showLoggedIn<finicio>(QStringLiteral("ADMIN"), 3);
    // An assertion, because the next line reads the course from the current row and an empty grid
    // has none.
    ASSERT_GT(principal->DBGrid1->recordCount(), 0);
    const QString course = principal->DBGrid1->text(principal->DBGrid1->currentRow(), 1);
    click(principal->command1[7]);
    auto *opened = ui::loadedForm<fintcur>();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(Module1::seleccion, course);
    const int entry = opened->posCursoInicial();
    // 0 is the blank entry, so a position above it proves that a real course was found.
    ASSERT_GT(entry, 0);
    // Both sides are compared as numbers, so the leading zero in the entry doesn't matter: "0102"
    // and "102" both give 102. Four characters are enough for the codes of the sample courses.
    EXPECT_EQ(opened->Combo1[0]->itemText(entry).left(4).toInt(), course.toInt());
}

TEST_F(FintcurTest, ExitClosesTheDatabaseAndEndsTheProgram)
{
    open();
    click(w->butsalir);
    // The whole list is compared, so the test fails if the program ends twice as well as if it
    // ends with a code other than 0.
    EXPECT_EQ(ends, QList<int>({0}));
    EXPECT_EQ(Module1::baseDatos, nullptr);
    EXPECT_EQ(ui::findForm(QStringLiteral("fintcur")), nullptr);
}

TEST_F(FintcurTest, ListColourFollowsTheMainWindow)
{
    auto *principal = showLoggedIn<finicio>(QStringLiteral("ADMIN"), 1);
    // The option is clicked before open(), so that the prospects window finds the colour choice
    // already made.
    click(principal->Option1[2]);
    open();
    EXPECT_EQ(w->DBGrid1->foreColor(), QColor(0, 0, 0));
    EXPECT_EQ(w->DBGrid1->backColor(), QColor(255, 255, 255));
}

TEST_F(FintcurTest, LayoutInViewAndAddMode)
{
    open();
    expectTidyLayout(w, QStringLiteral("fintcur_view.png"));
    click(w->command1[3]);
    expectTidyLayout(w, QStringLiteral("fintcur_add.png"));
}

// Course names as long as the catalogue's field holds read whole in each of
// the six course lists: viewing a prospect, where the lists cannot drop
// down, and choosing them while adding one; every list is as wide as its
// widest entry and the window stays whole.
TEST_F(FintcurTest, CourseNamesAsLongAsTheCatalogueHoldsReadWhole)
{
    const QStringList names{QStringLiteral("MASAJE DESCONTRACTURANTE Y MODELADO"),
                            QStringLiteral("CORTE DE CABELLO Y PEINADO AVANZADO"),
                            QStringLiteral("COLORIMETRIA AVANZADA Y MECHAS MODA"),
                            QStringLiteral("MAQUILLAJE PROFESIONAL PARA MODELOS"),
                            QStringLiteral("MANICURIA Y PEDICURIA PROFESIONALES"),
                            QStringLiteral("DEPILACION DEFINITIVA CON DESCARGAS")};
    // The lists of codcur1 to codcur6.
    const int lists[6] = {0, 1, 3, 4, 5, 6};
    for (int c = 0; c < 6; ++c) {
        // The test is about the longest name, so a sample edited to another length stops it here
        // instead of letting it pass on an easier case.
        ASSERT_EQ(names[c].size(), 35) << names[c].toStdString();
        Module1::baseDatos->execute(QStringLiteral("insert into maecur (codcur, descri) values (?, ?)"),
                                    {9001 + c, names[c]});
        // A bound value can't stand for a column name, so the number goes into the SQL text and
        // only the code is bound: c = 0 writes 9001 to codcur1, c = 5 writes 9006 to codcur6.
        Module1::baseDatos->execute(
            QStringLiteral("update intcur set codcur%1 = ? where nrodni = 30111222").arg(c + 1), {9001 + c});
    }
    open();
    for (int c = 0; c < 6; ++c) {
        const ui::ComboBox *list = w->Combo1[lists[c]];
        SCOPED_TRACE(list->objectName().toStdString());
        EXPECT_EQ(list->currentText(), QStringLiteral("%1 - %2").arg(9001 + c).arg(names[c]));
        EXPECT_TRUE(showsChoiceWhole(list));
    }
    expectTidyLayout(w, QStringLiteral("fintcur_cursos_largos.png"));

    click(w->command1[3]);
    for (int l : lists) {
        ui::ComboBox *list = w->Combo1[l];
        SCOPED_TRACE(list->objectName().toStdString());
        // Every name is tried in every list, 36 choices in all, so a list that is too narrow for
        // just one of them is found.
        for (int c = 0; c < 6; ++c) {
            // Looked up by the code kept with the entry, because the position depends on how the
            // descriptions sort among the sample courses.
            list->setListIndex(list->findData(9001 + c));
            EXPECT_TRUE(list->currentText().endsWith(names[c]));
            EXPECT_TRUE(showsChoiceWhole(list)) << names[c].toStdString();
        }
    }
    expectTidyLayout(w, QStringLiteral("fintcur_cursos_largos_alta.png"));
}

TEST_F(FintcurTest, ShowsSixCoursesAndEverySlotInItsCell)
{
    // Six courses (one twice, one no longer in the catalogue), a date-less
    // prospect, and slots holding "1", "0", an empty value and another letter.
    Module1::baseDatos->execute(
        QStringLiteral("update intcur set codcur1 = 101, codcur2 = 555, codcur3 = 103, codcur4 = 102, "
                       "codcur5 = 0, codcur6 = 101, fecfor = null, estado = 'I', memo = 'NOTA', "
                       "emaint = 'ana@correo.com' where nrodni = 30111222"));
    QString values(72, QLatin1Char('0'));
    // The three numbers are day, period and turn; the period counts from 0, the others from 1. The
    // grid row is period * 3 + turn and the column is the day, so {3, 2, 2} is row 8, column 3.
    // numero() counts from 1, hence the - 1 for the string index.
    values[disponibilidad::numero({3, 2, 2}) - 1] = QLatin1Char('1');   // mit2
    values[disponibilidad::numero({6, 3, 3}) - 1] = QLatin1Char('1');   // sn3
    values[disponibilidad::numero({1, 0, 1}) - 1] = QLatin1Char('x');   // lma
    setSlots(30111222, values);
    // Written after setSlots(), because a string with one character for each slot can't express an
    // empty value and the call would put a "0" here.
    Module1::baseDatos->execute(QStringLiteral("update intcur set lme2 = '' where nrodni = 30111222"));
    open();

    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("0101 - PEINADO"));             // codcur1
    // A code without an entry leaves the list at -1, and so does a stored 0 in codcur5. The
    // remaining courses still land in their own lists, so one missing course doesn't shift the
    // others.
    EXPECT_EQ(w->Combo1[1]->listIndex(), -1);                                            // codcur2: 555
    EXPECT_EQ(w->Combo1[3]->currentText(), QStringLiteral("0103 - MAQUILLAJE SOCIAL"));  // codcur3
    EXPECT_EQ(w->Combo1[4]->currentText(), QStringLiteral("0102 - COLORIMETRIA"));       // codcur4
    EXPECT_EQ(w->Combo1[5]->listIndex(), -1);                                            // codcur5: 0
    EXPECT_EQ(w->Combo1[6]->currentText(), QStringLiteral("0101 - PEINADO"));             // codcur6
    EXPECT_EQ(w->Combo1[7]->currentText(), QStringLiteral("Inactivo"));
    // A null date in the row is shown as today's date and not as an empty box.
    EXPECT_EQ(w->MaskEdBox1[0]->date(), QDate::currentDate());
    EXPECT_EQ(w->text1_5->toPlainText(), QStringLiteral("NOTA"));
    EXPECT_EQ(w->text1[4]->text(), QStringLiteral("ana@correo.com"));

    EXPECT_EQ(cell(8, 3), QStringLiteral("Si"));    // Wednesday, Tarde T.2
    EXPECT_EQ(cellColor(8, 3), QColor(255, 255, 0));
    EXPECT_EQ(cell(12, 6), QStringLiteral("Si"));   // Saturday, Noche T.3
    EXPECT_EQ(cell(1, 1), QStringLiteral("No"));    // "x"
    EXPECT_EQ(cell(5, 1), QStringLiteral("No"));    // empty
    EXPECT_EQ(cellColor(5, 1), QColor(0, 255, 255));
    // Built apart from `values`, since what is read back differs from what was stored: the "x" and
    // the empty value both come back as "0". Only "1" counts as available.
    QString expected(72, QLatin1Char('0'));
    expected[disponibilidad::numero({3, 2, 2}) - 1] = QLatin1Char('1');
    expected[disponibilidad::numero({6, 3, 3}) - 1] = QLatin1Char('1');
    EXPECT_EQ(cells(), expected);
}
