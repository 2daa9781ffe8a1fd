// The student list builds its listing once per user choice: a list's entry
// chosen (also where it refills or resets other lists), a date box left
// changed, the tick of the extra lists cleared, a header clicked; and once
// when the window opens. Choices that change no condition build nothing.
#include "lists_test.h"

#include "lists/flistalum.h"
#include "platform/ui/datagrid.h"
#include "support/param_name.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace lists_test;

// Named, not anonymous: the folder's files share one translation unit in
// a unity build.
namespace una_lista {

QList<int> sorted(QList<int> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// The fixture's wait for due events, for the choices below.
struct Events : ProgramTest
{
    using ProgramTest::settle;
};

void settle()
{
    Events::settle();
}

void typeDate(flistalum &w, int box, const QString &digits)
{
    w.MaskEdBox1[box]->setFocus();
    settle();
    w.MaskEdBox1[box]->setCursorPosition(0);
    QTest::keyClicks(w.MaskEdBox1[box], digits);
    QTest::keyClick(w.MaskEdBox1[box], Qt::Key_Tab);
    settle();
}

void tick(flistalum &w)
{
    QTest::mouseClick(w.Check1, Qt::LeftButton);
    settle();
}

// Course 101 chosen, the extra lists shown and course 102 chosen in one.
void courseWithExtra(flistalum &w)
{
    w.Combo1[0]->selectText(QStringLiteral("101-PEINADO"));
    tick(w);
    w.Combo1[14]->selectText(QStringLiteral("102-COLORIMETRIA"));
}

struct Choice
{
    std::string name;
    std::function<void(flistalum &)> before;   // what the user chose earlier
    std::function<void(flistalum &)> choice;
    int builds;             // listings built by the choice
    QList<int> listed;      // the students listed after it, by code
};

const Choice kChoices[] = {
    {"CourseCode", nullptr, [](flistalum &w) { w.Combo1[0]->selectText(QStringLiteral("101-PEINADO")); }, 1,
     {10, 10, 20}},
    {"CourseCodeBackToAllWithExtras", courseWithExtra, [](flistalum &w) { w.Combo1[0]->setListIndex(0); }, 1,
     {10, 20, 30, 40}},
    {"CourseInstance", nullptr, [](flistalum &w) { w.Combo1[1]->selectText(QStringLiteral("01002-COLORIMETRIA")); },
     1, {30}},
    {"CourseInstanceWithExtras", courseWithExtra,
     [](flistalum &w) { w.Combo1[1]->selectText(QStringLiteral("01001-PEINADO")); }, 1, {10, 20}},
    {"ExtraCourseCode",
     [](flistalum &w) {
         w.Combo1[0]->selectText(QStringLiteral("101-PEINADO"));
         tick(w);
     },
     [](flistalum &w) { w.Combo1[14]->selectText(QStringLiteral("102-COLORIMETRIA")); }, 1, {10, 10, 20, 30}},
    {"TickCleared", courseWithExtra, tick, 1, {10, 10, 20}},
    // Ticking only shows the extra lists, still on their first entries.
    {"TickSet", [](flistalum &w) { w.Combo1[0]->selectText(QStringLiteral("101-PEINADO")); }, tick, 0,
     {10, 10, 20}},
    {"Situation", nullptr, [](flistalum &w) { w.Combo1[12]->selectText(res(546)); }, 1, {10, 20}},
    {"State", nullptr, [](flistalum &w) { w.Combo1[10]->selectText(res(227)); }, 1, {20}},
    {"Sex", nullptr, [](flistalum &w) { w.Combo1[11]->selectText(res(224)); }, 1, {20, 40}},
    {"Locality", nullptr, [](flistalum &w) { w.Combo1[3]->selectText(QStringLiteral("CENTRO")); }, 1, {10, 30}},
    {"Quarter", nullptr, [](flistalum &w) { w.Combo1[2]->selectText(QStringLiteral("NORTE")); }, 1, {10}},
    {"StatisticalCode", nullptr, [](flistalum &w) { w.Combo1[4]->selectText(QStringLiteral("01")); }, 1, {10}},
    {"Teacher", nullptr, [](flistalum &w) { w.Combo1[19]->selectText(QStringLiteral("002-PEREZ JUAN")); }, 1,
     {10, 30}},
    {"FirstEntryChosenAgain", nullptr, [](flistalum &w) { w.Combo1[3]->setListIndex(0); }, 1, {10, 20, 30, 40}},
    {"StartDateTyped", nullptr, [](flistalum &w) { typeDate(w, 2, QStringLiteral("010124")); }, 1, {10, 20, 30}},
    {"DateBoxLeftUnchanged", nullptr, [](flistalum &w) { typeDate(w, 2, QString()); }, 0, {10, 20, 30, 40}},
    {"HeaderClicked", nullptr, [](flistalum &w) { emit w.DBGrid1->headClick(1); }, 1, {10, 20, 30, 40}},
};

void PrintTo(const Choice &c, std::ostream *os)
{
    *os << c.name;
}

class OneListing : public ListsTest, public ::testing::WithParamInterface<Choice> {};


TEST_P(OneListing, PerUserChoice)
{
    Module1::seleccion.clear();
    flistalum *w = showLoggedIn<flistalum>(QStringLiteral("ADMIN"), 1);
    if (GetParam().before)
        GetParam().before(*w);
    QSignalSpy builds(w->DBGrid1, &ui::DataGrid::rowsRead);
    GetParam().choice(*w);
    EXPECT_EQ(builds.count(), GetParam().builds);
    EXPECT_EQ(sorted(listed(*w->DBGrid1)), GetParam().listed);
    EXPECT_EQ(w->Label1[5]->text(), res(464) + QString::number(GetParam().listed.size()));
}

INSTANTIATE_TEST_SUITE_P(Choices, OneListing, ::testing::ValuesIn(kChoices), ParamName{});

TEST_F(ListsTest, OpeningBuildsTheListOnce)
{
    for (const QString &seleccion : {QString(), QStringLiteral("1001")}) {
        SCOPED_TRACE(seleccion.toStdString());
        Module1::seleccion = seleccion;
        Module1::usuarioActual = QStringLiteral("ADMIN");
        Module1::nivelUsuario = 1;
        auto *w = new flistalum();   // showing loads it
        QSignalSpy builds(w->DBGrid1, &ui::DataGrid::rowsRead);
        showActive(w);
        EXPECT_EQ(builds.count(), 1);
        EXPECT_EQ(sorted(listed(*w->DBGrid1)), seleccion.isEmpty() ? (QList<int>{10, 20, 30, 40}) : (QList<int>{10, 20}));
        w->unload();
        settle();
    }
}

} // namespace una_lista
