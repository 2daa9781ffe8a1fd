// Opening the class-day window: its texts, the course list, the pending
// course of the main window, the main window's state filter, and the layout.
#include "fasist_test.h"

#include "program/principal.h"
#include "support/layout_check.h"
#include "support/param_name.h"

using namespace fasist_test;

// The opening path is checked once from end to end: pending course 1001 fixes the course, its
// first class date fixes the day, and that day fills the header, roll and counts. The later tests
// open on the same course and rely on this starting state.
TEST_F(FasistTest, OpensOnThePendingOpenCourseWithItsFirstClassDateInViewMode)
{
    open(QStringLiteral("1001"));
    EXPECT_EQ(w->windowTitle(), res(327) + QStringLiteral(" - CENTRO"));
    EXPECT_EQ(Module1::ventanasAbiertas, 1);
    EXPECT_TRUE(w->Check1->isChecked());
    // The list goes by description, not by number: COLORIMETRIA (1002) comes before PEINADO
    // (1001). Course 1003 is finished, so it is left out while Check1 is set.
    EXPECT_EQ(courses(), (QList<int>{1002, 1001}));   // open ones, by description
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("01001 - PEINADO"));
    QStringList dates;
    for (int i = 0; i < w->Combo1[1]->count(); ++i)
        dates << w->Combo1[1]->itemText(i);
    EXPECT_EQ(dates, (QStringList{QStringLiteral("04/03/2024"), QStringLiteral("06/03/2024"),
                                  QStringLiteral("11/03/2024")}));
    // The chosen date is the first of the course's own list; today's date appears only when there
    // is no such date to choose.
    EXPECT_EQ(w->textoFecha(), QStringLiteral("04/03/2024"));
    EXPECT_TRUE(w->Option1[0]->isChecked());
    EXPECT_TRUE(w->Option2[1]->isChecked());
    EXPECT_FALSE(w->DBGrid4->isEnabled());

    // Header, roll and counts of 04/03/2024.
    EXPECT_EQ(label(8), QStringLiteral("Abierto"));
    EXPECT_EQ(label(9), QStringLiteral("1 - GOMEZ MARIA"));
    EXPECT_EQ(w->Label1[9]->toolTip(), QStringLiteral("1 - GOMEZ MARIA"));
    EXPECT_EQ(label(10), QStringLiteral("LU-MI 18 A 20"));
    EXPECT_EQ(label(6), QStringLiteral("04/03/2024"));
    EXPECT_EQ(label(7), QStringLiteral("30/08/2024"));
    // The amount is the product of the two figures in brackets, 6 x 1500 = 9000, and the leading
    // space belongs to the expected text.
    EXPECT_EQ(label(11), QStringLiteral(" 9000 (6 x 1500)"));
    EXPECT_EQ(w->Combo1[0]->toolTip(), QStringLiteral("01001 - PEINADO"));
    EXPECT_EQ(roll(), (QList<int>{1, 2}));
    EXPECT_EQ(w->valorLista(0, 1).toString(), QStringLiteral("GARCIA"));
    EXPECT_EQ(w->DBGrid2->text(0, 3), QStringLiteral("Sí"));
    // Label 0 is the number of students on the roll, label 2 those present and label 1 those
    // absent, here 2 = 2 + 0.
    EXPECT_EQ(label(0), QStringLiteral("2"));
    EXPECT_EQ(label(2), QStringLiteral("2"));
    EXPECT_EQ(label(1), QStringLiteral("0"));
    // Nothing was written in view mode.
    EXPECT_EQ(count(QStringLiteral("select count(*) from basasi")), 7);
}

TEST_F(FasistTest, TheMainWindowsButtonOpensItOnTheCurrentRowsCourse)
{
    // The window is reached through the main window's own button instead of open(), so the course
    // comes from the grid's current row and not from a value set by the test.
    principal = showLoggedIn<finicio>(QStringLiteral("ADMIN"), 1);
    // The row is looked up by its nrocur value, which keeps the test independent of the order in
    // which the main grid lists its courses.
    principal->DBGrid1->setCurrentRow(principal->DBGrid1->findRow(QStringLiteral("nrocur"), 1001));
    QTest::mouseClick(principal->command1[4], Qt::LeftButton);
    settle();
    // The click loads the form, so the test has to fetch it afterwards; the assertion stops the
    // test before a null pointer is used by the checks below.
    w = ui::loadedForm<fasist>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Combo1[0]->currentText(), QStringLiteral("01001 - PEINADO"));
    EXPECT_EQ(roll(), (QList<int>{1, 2}));
}

TEST_F(FasistTest, TextsOfTheWindow)
{
    // An empty selection leaves no course pending, which is what lets the end of this test see the
    // header and counts still blank.
    open(QString());
    // Each pair is an index into Label4 and the number of the resource text it must show. Label 17
    // is checked apart because its caption is a literal, not a resource.
    const struct { int label; int text; } captions[] = {
        {0, 122}, {2, 169}, {13, 332}, {1, 283}, {6, 335}, {3, 170}, {4, 179}, {5, 398}, {14, 361},
        {7, 333}, {8, 336}, {9, 337}, {10, 338}, {11, 340}, {12, 339}, {15, 585}, {16, 612}};
    for (const auto &c : captions)
        EXPECT_EQ(w->Label4[c.label]->text(), res(c.text)) << c.label;
    EXPECT_EQ(w->Label4[17]->text(), QStringLiteral("Bonif."));
    EXPECT_EQ(w->Check1->text(), QStringLiteral("Solo Cur. Activos"));
    EXPECT_EQ(w->Option1[1]->text(), res(365));
    EXPECT_EQ(w->Option2[0]->text(), res(596));
    EXPECT_EQ(w->Command2[0]->text(), res(415));
    EXPECT_EQ(w->Command2[1]->text(), res(416));
    EXPECT_EQ(w->butsalir->toolTip(), res(104));
    // The padding is part of the caption: two spaces after the text here and twelve before it in
    // the next column. Trimming either one breaks the exact comparison.
    EXPECT_EQ(w->DBGrid2->columnCaption(0), res(281) + QStringLiteral("  "));
    EXPECT_EQ(w->DBGrid2->columnCaption(1), QString(12, QLatin1Char(' ')) + res(274));
    EXPECT_EQ(w->DBGrid2->columnCaption(3), res(329));
    // With 18 entries the last index is 17, which is the one checked below.
    EXPECT_EQ(w->List1->count(), 18);
    EXPECT_EQ(w->List1->item(9)->text(), res(675));
    EXPECT_EQ(w->List1->item(17)->text(), QStringLiteral("51 - Atelieres"));
    EXPECT_EQ(w->DBGrid2->foreColor(), finicio::colorListado());
    EXPECT_EQ(w->DBGrid4->foreColor(), QColor(0, 0, 255));
    // At open: today's date, nothing chosen, empty header and counts.
    EXPECT_EQ(w->Combo1[0]->listIndex(), -1);
    EXPECT_EQ(w->textoFecha(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(label(8), QString());
    EXPECT_EQ(label(0), QString());
    EXPECT_EQ(Module1::tipoImpresion, 0);
}

namespace {

// One activation of the window: the selection and filter going in, then the check box, the course
// list and the chosen course expected to come out.
struct PendingCase
{
    const char *name;
    const char *seleccion;
    // Only entry 1 makes the window restrict itself to open courses; entries 0 and 2 both lead to
    // the full list.
    int filtro;                // the main window's state filter entry
    bool soloActivos;          // Check1 after the activation
    // Compared as an ordered list, so the numbers must stand in order of description: 1002, 1003,
    // 1001.
    QList<int> listed;
    QString chosen;            // "" nothing chosen
};

class Pending : public FasistTest, public ::testing::WithParamInterface<PendingCase> {};

// The selection is matched as a number, so "01002" finds course 1002, while "10O1", with a letter
// O, finds nothing. What a failed match leaves depends on the filter: with entry 1, finished
// course 1003 is not listed and nothing is chosen; with entry 2, unknown course 4444 leaves the
// first of the full list, 1002, chosen.
const PendingCase kPending[] = {
    {"open_course_filter_open", "1001", 1, true, {1002, 1001}, QStringLiteral("01001 - PEINADO")},
    {"zero_filled", "01002", 1, true, {1002, 1001}, QStringLiteral("01002 - COLORIMETRIA")},
    {"finished_course_filter_open", "1003", 1, true, {1002, 1001}, QString()},
    {"not_a_number", "10O1", 1, true, {1002, 1001}, QString()},
    {"blank", "  ", 1, true, {1002, 1001}, QString()},
    // With the filter on anything else, every course is listed and the first
    // is chosen, then the pending one.
    {"finished_course_filter_all", "1003", 0, false, {1002, 1003, 1001},
     QStringLiteral("01003 - MAQUILLAJE SOCIAL")},
    {"unknown_course_filter_finished", "4444", 2, false, {1002, 1003, 1001},
     QStringLiteral("01002 - COLORIMETRIA")},
};

} // namespace

TEST_P(Pending, ActivationChoosesThePendingCourseWhenListed)
{
    const PendingCase &c = GetParam();
    open(QString::fromLatin1(c.seleccion), c.filtro);
    EXPECT_EQ(w->Check1->isChecked(), c.soloActivos);
    EXPECT_EQ(courses(), c.listed);
    // A list index of -1 means nothing is chosen, and it is turned into an empty string so that it
    // can be compared with the table's empty entry.
    EXPECT_EQ(w->Combo1[0]->listIndex() >= 0 ? w->textoCurso() : QString(), c.chosen);
    EXPECT_EQ(Module1::seleccion, QString::fromLatin1(c.seleccion));   // never cleared here
}

// GoogleTest needs parameter names that are unique and made of letters, digits and underscores
// only; new entries in the table must keep to that.
INSTANTIATE_TEST_SUITE_P(Selections, Pending, ::testing::ValuesIn(kPending), ParamName{});

// Each return to the window reads the pending course and the main window's filter afresh, so both
// may change while the window stays loaded.
TEST_F(FasistTest, ComingBackChoosesTheMainWindowsCourseAgain)
{
    open(QStringLiteral("1001"));
    comeBack(QStringLiteral("1002"));
    EXPECT_EQ(w->textoCurso(), QStringLiteral("01002 - COLORIMETRIA"));
    // Today's date, the course having none: nothing on the roll.
    EXPECT_EQ(w->textoFecha(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(roll(), QList<int>{});
    // A chosen course without a roll shows a total of 0 with the other two counts blank, unlike a
    // window with no course chosen, where the total is blank too.
    EXPECT_EQ(label(0), QStringLiteral("0"));
    EXPECT_EQ(label(1), QString());
    EXPECT_EQ(label(2), QString());

    // The main window's filter changed meanwhile: every course is listed.
    principal->Combo1[1]->setListIndex(0);
    // Course 1003 is finished and can be chosen only because the filter change above makes this
    // activation clear Check1 and list every course.
    comeBack(QStringLiteral("1003"));
    EXPECT_FALSE(w->Check1->isChecked());
    EXPECT_EQ(w->textoCurso(), QStringLiteral("01003 - MAQUILLAJE SOCIAL"));
    EXPECT_EQ(label(8), QStringLiteral("Terminado"));
}

TEST_F(FasistTest, TheUserMaySetSoloActivosAgain)
{
    open(QStringLiteral("1003"), 0);
    // The click below toggles the box, so the test means something only if it starts out cleared.
    ASSERT_FALSE(w->Check1->isChecked());
    click(w->Check1);
    EXPECT_TRUE(w->Check1->isChecked());
    EXPECT_EQ(courses(), (QList<int>{1002, 1001}));
    // Course 1003 drops out of the shortened list and the choice falls to its first entry. This
    // differs from an activation with the filter on open, where an unlisted course leaves nothing
    // chosen.
    EXPECT_EQ(w->textoCurso(), QStringLiteral("01002 - COLORIMETRIA"));
}

// The pending course is still 1001 while 1002 is chosen by hand. If closing the message were
// treated as a new activation, the choice would jump back to 1001.
TEST_F(FasistTest, AHandChosenCourseStaysThroughItsOwnMessages)
{
    open(QStringLiteral("1001"));
    w->Combo1[0]->setListIndex(0);   // 1002, by hand
    settle();
    // The answer is queued before the bad date is typed, because the message comes up during the
    // typing.
    script().answer(ui::Answer::Ok);   // 260
    typeDate(QStringLiteral("xx"));
    EXPECT_EQ(script().messageTexts(), QStringList{res(260)});
    EXPECT_EQ(w->textoCurso(), QStringLiteral("01002 - COLORIMETRIA"));
}

TEST_F(FasistTest, Layout)
{
    open(QStringLiteral("1001"));
    // The roll shows its four columns.
    int width = 0;
    // Column widths are converted through ui::twips before being summed, so that the total can be
    // compared with the viewport's width in pixels.
    for (int c = 0; c < 4; ++c)
        width += ui::twips(w->DBGrid2->columnWidth(c));
    EXPECT_LE(width, w->DBGrid2->viewport()->width());
    for (int i = 0; i < 2; ++i) {
        // geometry() is given in the parent's coordinates, so comparing it with the frame's rect()
        // works as long as the options are children of that frame.
        EXPECT_TRUE(w->Frame1->rect().contains(w->Option1[i]->geometry())) << i;
        EXPECT_TRUE(w->Frame2->rect().contains(w->Option2[i]->geometry())) << i;
    }
    expectTidyLayout(w, QStringLiteral("fasist.png"));
}

namespace {

// A main window as the other windows see it, registered for one test.
class MainWindowStub : public principal::Ventana
{
public:
    // Registration captures this, so the object must stay at one address for its whole life; the
    // test builds it in place with emplace() for that reason. The source registered before is kept
    // for the destructor.
    MainWindowStub() : previous_(principal::registra([this]() -> principal::Ventana * { return this; })) {}
    // Putting the previous source back keeps the registry from calling into a destroyed stub.
    // Nested stubs would have to go in reverse order of creation.
    ~MainWindowStub() override { principal::registra(previous_); }

    // Black differs from the blue expected when no main window is registered, so the colour alone
    // tells which source was used.
    QColor colorElegido() const override { return QColor(0, 0, 0); }
    bool filtroEstadoAbierto() const override { return abierto; }
    // The stub offers no current course; the test sets Module1::seleccion itself.
    std::optional<principal::CursoActual> tomaCursoActual() override { return std::nullopt; }

    bool abierto = true;

private:
    // Members are initialised in order of declaration, so abierto already has its value when this
    // one's initialiser registers the stub.
    principal::Fuente previous_;
};

} // namespace

// The window depends on the registered interface only, and must also open when nothing is
// registered: it then falls back to open courses and blue.
TEST_F(FasistTest, TheStateFilterAndColourAreReadFromTheRegisteredMainWindow)
{
    struct Case
    {
        const char *what;
        bool registered;
        bool abierto;
        bool soloActivos;    // Check1 after the activation
        QColor color;
    };
    const Case cases[] = {
        {"no main window", false, false, true, QColor(0, 0, 255)},
        {"state filter open", true, true, true, QColor(0, 0, 0)},
        {"state filter other", true, false, false, QColor(0, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The stub lives for one pass of the loop, so its destructor restores the registry before
        // the next case begins.
        std::optional<MainWindowStub> main;
        if (c.registered) {
            main.emplace();
            main->abierto = c.abierto;
        }
        // These two values are set by hand because this test does not go through open().
        Module1::nivelUsuario = 1;
        Module1::seleccion = QStringLiteral("1001");
        w = qobject_cast<fasist *>(ui::formByName(QStringLiteral("fasist")));
        ASSERT_NE(w, nullptr);
        showActive(w);
        EXPECT_EQ(w->Check1->isChecked(), c.soloActivos);
        EXPECT_EQ(courses(), (c.soloActivos ? QList<int>{1002, 1001} : QList<int>{1002, 1003, 1001}));
        EXPECT_EQ(w->DBGrid2->foreColor(), c.color);
        // The form is unloaded and its events are handled while the stub is still registered, and
        // the next case then starts from a newly requested form.
        w->unload();
        settle();
    }
}
