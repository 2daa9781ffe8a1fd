// The prospects window reads its list once for each user choice that
// changes it (opening, a header click, a prospect added, saved or deleted,
// a prospect gone from under the screen) and not at all for the others.
#include "fintcur_test.h"

#include "support/param_name.h"

#include <QSignalSpy>

// Named, not anonymous: the folder's files share one translation unit in
// a unity build.
namespace listado_interesados {

// Counts how often the prospects window reads its list during one user action. A table of cases
// gives the data to prepare, an earlier step, the action itself and the expected number of reads;
// one parameterised test runs them in that order and counts the grid's rowsRead signals during the
// action. The steps are functions taking the fixture and the window, which is why the fixture is
// declared ahead of the table's type. Opening the window is measured by a separate test, as its
// read happens before the others start counting.
class ListingTest;
using Step = std::function<void(ListingTest &, fintcur &)>;

struct ListingChoice
{
    std::string name;
    std::function<void()> table;   // done to intcur before the window opens
    // Runs after the window has opened but before counting starts, so its own reads are left out.
    // Null means there is nothing to do, as with table.
    Step before;                   // what the user did earlier
    Step choice;
    int reads;                     // times the list is read by the choice
};

void PrintTo(const ListingChoice &c, std::ostream *os)
{
    *os << c.name;
}

// The steps are lambdas outside the class and cannot reach the protected helpers of the base,
// hence the public wrappers.
class ListingTest : public FintcurTest, public ::testing::WithParamInterface<ListingChoice>
{
public:
    // The fixture's helpers, for the table of choices.
    void press(QWidget *button) { click(button); }
    void answer(ui::Answer a) { script().answer(a); }
    void typeNumber(const QString &number)
    {
        focusOn(w->text1[1]);
        type(number);
        // Tab leaves the number box, so the window handles the number as it does when a user moves
        // on.
        key(Qt::Key_Tab);
    }
    void rowChosen(int row)
    {
        w->DBGrid1->setCurrentRow(row);
        settle();
    }
    void headClick(int column)
    {
        w->DBGrid1->headClick(column);
        settle();
    }
};

// GARCIA ANA is the row shown on opening. Her course 102 makes the window refuse to delete her;
// with the three courses at 0, the deletion gets as far as its Yes or No question.
void withoutCourses()
{
    Module1::baseDatos->execute(
        QStringLiteral("update intcur set codcur1 = 0, codcur2 = 0, codcur3 = 0 where nrodni = 30111222"));
}

using T = ListingTest;

const Step kAdding = [](T &t, fintcur &w) { t.press(w.command1[3]); };
const Step kModifying = [](T &t, fintcur &w) {
    t.rowChosen(1);   // SOSA LAURA
    t.press(w.command1[2]);
};

const ListingChoice kChoices[] = {
    {"HeaderClicked", nullptr, nullptr, [](T &t, fintcur &) { t.headClick(3); }, 1},
    {"RowChosen", nullptr, nullptr, [](T &t, fintcur &) { t.rowChosen(1); }, 0},
    {"RowOfAnotherBranchChosen", nullptr, nullptr, [](T &t, fintcur &) { t.rowChosen(2); }, 0},
    {"AddPressed", nullptr, nullptr, kAdding, 0},
    {"CourseChosenWhileAdding", nullptr, kAdding, [](T &, fintcur &w) { w.Combo1[4]->setListIndex(3); }, 0},
    {"AdditionAccepted", nullptr, kAdding,
     [](T &t, fintcur &w) {
         t.typeNumber(QStringLiteral("1234567"));
         t.answer(ui::Answer::Ok);
         t.press(w.command1[1]);
     },
     1},
    {"AdditionOfAKeyStoredMeanwhile", nullptr, kAdding,
     [](T &t, fintcur &w) {
         t.typeNumber(QStringLiteral("50000001"));
         // Stored after the number has been typed, so the key is free on entry and taken on
         // acceptance. The list is still read once, as it now lacks the new row.
         Module1::baseDatos->execute(
             QStringLiteral("insert into intcur (codfil, tipdni, nrodni, nomint) values (?, 3, 50000001, 'OTRA')"),
             {fixtures::kSampleBranch});
         t.answer(ui::Answer::Ok);
         t.press(w.command1[1]);
     },
     1},
    {"CancelWhileAdding", nullptr, kAdding, [](T &t, fintcur &w) { t.press(w.command1[0]); }, 0},
    {"ModificationAccepted", nullptr, kModifying,
     [](T &t, fintcur &w) {
         w.text1[0]->setText(QStringLiteral("SOSA LAURA B"));
         t.answer(ui::Answer::Ok);
         t.press(w.command1[1]);
     },
     1},
    {"ModificationOfAProspectDeletedMeanwhile", nullptr, kModifying,
     [](T &t, fintcur &w) {
         // The row goes while it is being modified, so accepting finds no prospect to save and the
         // list on screen is out of date.
         Module1::baseDatos->execute(QStringLiteral("delete from intcur where nrodni = 40555666"));
         t.answer(ui::Answer::Ok);
         t.press(w.command1[1]);
     },
     1},
    {"CancelWhileModifying", nullptr, kModifying, [](T &t, fintcur &w) { t.press(w.command1[0]); }, 0},
    {"DeletionRefusedForACourse", nullptr, nullptr,
     [](T &t, fintcur &w) {
         // The answer is queued before the button is pressed, because the message appears during
         // the press.
         t.answer(ui::Answer::Ok);
         t.press(w.command1[6]);
     },
     0},
    {"DeletionAnsweredNo", withoutCourses, nullptr,
     [](T &t, fintcur &w) {
         t.answer(ui::Answer::No);
         t.press(w.command1[6]);
     },
     0},
    {"DeletionAccepted", withoutCourses, nullptr,
     [](T &t, fintcur &w) {
         t.answer(ui::Answer::Yes);
         t.press(w.command1[6]);
     },
     1},
};


TEST_P(ListingTest, IsReadOnceForAChoiceThatChangesIt)
{
    const ListingChoice &c = GetParam();
    if (c.table)
        c.table();
    open();
    if (c.before)
        c.before(*this, *w);
    // Created after opening and the earlier step, so the count holds the reads of the choice
    // alone.
    QSignalSpy reads(w->DBGrid1, &ui::DataGrid::rowsRead);
    c.choice(*this, *w);
    EXPECT_EQ(reads.count(), c.reads);
}

INSTANTIATE_TEST_SUITE_P(Choices, ListingTest, ::testing::ValuesIn(kChoices), ParamName{});

TEST_F(FintcurTest, OpeningReadsTheListOnce)
{
    Module1::seleccion.clear();
    // Sets by hand the user and level that open() would pass on. open() returns with the window
    // already shown, too late to attach the spy.
    Module1::usuarioActual = QStringLiteral("ADMIN");
    Module1::nivelUsuario = 1;
    auto *window = new fintcur();   // showing loads it
    // Attached between construction and showing, so the read made on loading is counted.
    QSignalSpy reads(window->DBGrid1, &ui::DataGrid::rowsRead);
    showActive(window);
    EXPECT_EQ(reads.count(), 1);
    EXPECT_EQ(window->text1[0]->text(), QStringLiteral("GARCIA ANA"));
}

} // namespace listado_interesados
