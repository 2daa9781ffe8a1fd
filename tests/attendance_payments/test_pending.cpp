// A payment line typed but not stored is never dropped without the user's
// word: before the window shows another student, date or course, or closes,
// it asks; "Sí" lets the line go and goes on, "No" leaves everything as it
// was, with the cursor on the line's amount. Lines already stored are not
// touched either way.
#include "pagos_test.h"

#include "attendance/fasist_pagos.h"
#include "courses/visor.h"
#include "platform/dates.h"
#include "students/faltalum.h"
#include "support/one_batch.h"
#include "support/param_name.h"
#include "support/window_manager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

using namespace pagos_test;

namespace {

// The ways out of a payment line.
enum class Way { Student, DateFromList, TypedDate, Course, ActiveOnly, TotalsView, ViewMode, Sort, Cancel, Exit, CloseBox };

class PagosPendingTest : public PagosTest
{
protected:
    // Leaves the line by `way`, the question answered `answer`. Course 1002,
    // and the first course of the whole list, have no class dates: after
    // "Sí" today's date is not in their calendar, which is asked too ("No").
    void leaveBy(Way way, ui::Answer answer)
    {
        script().answer(answer);
        switch (way) {
        case Way::Student:
            clickCell(w->DBGrid2, 1, 1);
            break;
        case Way::DateFromList:
            w->Combo1[1]->setListIndex(1);   // 06/03/2024 chosen in the list
            break;
        case Way::TypedDate: {
            QLineEdit *edit = w->Combo1[1]->lineEdit();
            QTest::mouseClick(edit, Qt::LeftButton);
            settle();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, QStringLiteral("11/3/2024"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            break;
        }
        case Way::Course:
            if (answer == ui::Answer::Yes)
                script().answer(ui::Answer::No);
            w->Combo1[0]->setListIndex(w->Combo1[0]->findData(1002));
            break;
        case Way::ActiveOnly:
            if (answer == ui::Answer::Yes)
                script().answer(ui::Answer::No);
            click(w->Check1);
            break;
        case Way::TotalsView:
            totalsView();
            break;
        case Way::ViewMode:
            click(w->Option1[0]);
            break;
        case Way::Sort:
            emit w->DBGrid4->headClick(3);
            break;
        case Way::Cancel:
            QTest::mouseClick(w->command1, Qt::LeftButton);
            break;
        case Way::Exit:
            QTest::mouseClick(w->butsalir, Qt::LeftButton);
            break;
        case Way::CloseBox:
            w->close();
            break;
        }
        settle();
    }
    void clickCell(ui::DataGrid *grid, int row, int col)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(row, col).center());
        settle();
    }

    // The class day in load mode and the detail view, GARCIA (code 1) on the
    // roll's current line.
    void openPayments()
    {
        open(1);
        loadMode();
        detailView();
        ASSERT_EQ(w->DBGrid2->recordCount(), 2);
        clickCell(w->DBGrid2, 0, 1);
        ASSERT_EQ(w->DBGrid2->value(w->DBGrid2->currentRow(), 0).toInt(), 1);
    }
    // A whole line for the current student, typed and stored.
    void storeLine(const QString &code, const QString &amount)
    {
        clickCell(w->DBGrid4, w->DBGrid4->recordCount(), 1);
        type(code);
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        type(amount);
        key(Qt::Key_Return);
    }
    // Code and description typed on the new line; the cursor waits on its
    // amount.
    void typeHalfLine()
    {
        clickCell(w->DBGrid4, w->DBGrid4->recordCount(), 1);
        type(QStringLiteral("1"));
        key(Qt::Key_Tab);
        type(QStringLiteral("cuota marzo"));
        key(Qt::Key_Tab);
        ASSERT_TRUE(w->DBGrid4->isAddingNew());
        ASSERT_EQ(w->DBGrid4->currentColumn(), 3);
        ASSERT_EQ(payments(), 0);
    }
    // The movements stored, also once the program has ended and closed its
    // connection.
    int payments()
    {
        const QString sql = QStringLiteral("select count(*) from pagos");
        if (Module1::baseDatos)
            return count(sql);
        return db::Database::open(base1(), values.password)->scalar(sql).toInt();
    }
    QStringList asked() { return script().messageTexts(); }
    // The main window's exit clicked with the display's pointer (on screen).
    void quickClickOnTheMainExit(ui::Answer answer);
    static QStringList question() { return {fasist_pagos::textoDescartaPendiente()}; }

    // "No" kept the line as typed, the cursor on its amount.
    void expectLineKept()
    {
        EXPECT_TRUE(w->DBGrid4->isAddingNew());
        EXPECT_TRUE(inPayments());
        EXPECT_EQ(w->DBGrid4->currentRow(), w->DBGrid4->recordCount());
        EXPECT_EQ(w->DBGrid4->currentColumn(), 3);
        EXPECT_EQ(w->DBGrid4->text(w->DBGrid4->currentRow(), 2), QStringLiteral("CUOTA MARZO"));
        EXPECT_EQ(payments(), 0);
    }
    // The line finished after "No" is stored as typed.
    void finishLine()
    {
        type(QStringLiteral("1.500"));
        key(Qt::Key_Return);
        EXPECT_EQ(count(QStringLiteral("select count(*) from pagos where alu = 1 and codpag = 1 "
                                       "and descrip = 'CUOTA MARZO' and importe = 1500")),
                  1);
        EXPECT_EQ(script().errors(), QStringList{});
    }

    // The class day (course 1001) holding a half-typed line, the main grid on
    // another course (1002), as the user leaves by the main window's exit.
    void holdALineWithTheMainGridElsewhere()
    {
        openPayments();
        typeHalfLine();
        const int row = principal->DBGrid1->findRow(QStringLiteral("nrocur"), 1002);
        ASSERT_GE(row, 0);
        principal->DBGrid1->setCurrentRow(row);
    }
    // What the exit's one question leaves: "Sí" the program ended with nothing
    // stored; "No" the class day active on its course, `date` and `roll`,
    // the line as typed, which is then finished and stored.
    void expectTheAnswerAlone(ui::Answer answer, const QString &date, const QStringList &roll)
    {
        if (answer == ui::Answer::Yes) {
            EXPECT_EQ(ends, QList<int>{0});
            EXPECT_TRUE(ui::loadedForms().isEmpty());
            EXPECT_EQ(payments(), 0);
            return;
        }
        EXPECT_TRUE(ends.isEmpty());
        ASSERT_TRUE(w->isLoaded());
        EXPECT_TRUE(QTest::qWaitFor([this] { return w->isActiveWindow(); }, 5000));
        EXPECT_EQ(ui::currentForm(), w);
        EXPECT_EQ(w->Combo1[0]->itemData(w->Combo1[0]->listIndex()).toInt(), 1001);
        EXPECT_EQ(w->Combo1[1]->currentText(), date);
        EXPECT_EQ(column(w->DBGrid2, 0), roll);
        expectLineKept();
        finishLine();
    }
};

} // namespace

TEST_F(PagosPendingTest, AClickOnAnotherStudentAsksAndYesLetsTheLineGo)
{
    openPayments();
    typeHalfLine();
    script().answer(ui::Answer::Yes);
    clickCell(w->DBGrid2, 1, 1);
    EXPECT_EQ(asked(), question());
    EXPECT_EQ(script().shown().value(0).defaultAnswer, ui::Answer::No);   // Enter keeps the line
    EXPECT_EQ(w->DBGrid2->value(w->DBGrid2->currentRow(), 0).toInt(), 2);
    EXPECT_FALSE(w->DBGrid4->isAddingNew());
    EXPECT_EQ(w->DBGrid4->recordCount(), 0);   // PEREZ's payments
    EXPECT_EQ(payments(), 0);
}

TEST_F(PagosPendingTest, AClickOnAnotherStudentAsksAndNoKeepsTheLineAndTheStudent)
{
    openPayments();
    typeHalfLine();
    script().answer(ui::Answer::No);
    clickCell(w->DBGrid2, 1, 1);
    EXPECT_EQ(asked(), question());
    EXPECT_EQ(w->DBGrid2->value(w->DBGrid2->currentRow(), 0).toInt(), 1);   // GARCIA still
    expectLineKept();
    w->grab().save(QStringLiteral(FILIAL_BINARY_DIR "/screenshots/fasist_pendiente_no.png"));
    finishLine();
    // Now nothing waits: the other student is shown without a question.
    clickCell(w->DBGrid2, 1, 1);
    EXPECT_EQ(asked(), question());
    EXPECT_EQ(w->DBGrid2->value(w->DBGrid2->currentRow(), 0).toInt(), 2);
}

TEST_F(PagosPendingTest, TheSameStudentsRowClickedAgainKeepsTheLineWithoutAQuestion)
{
    openPayments();
    typeHalfLine();
    clickCell(w->DBGrid2, 0, 2);
    EXPECT_EQ(asked(), QStringList{});
    EXPECT_TRUE(w->DBGrid4->isAddingNew());
    EXPECT_EQ(w->DBGrid4->text(w->DBGrid4->recordCount(), 2), QStringLiteral("CUOTA MARZO"));
}

namespace {

struct LeaveCase
{
    const char *name;
    Way way;
    ui::Answer answer;
};

const LeaveCase kLeaves[] = {
    {"date_from_list_no", Way::DateFromList, ui::Answer::No},
    {"date_from_list_yes", Way::DateFromList, ui::Answer::Yes},
    {"typed_date_no", Way::TypedDate, ui::Answer::No},
    {"typed_date_yes", Way::TypedDate, ui::Answer::Yes},
    {"course_no", Way::Course, ui::Answer::No},
    {"course_yes", Way::Course, ui::Answer::Yes},
    {"cancel_no", Way::Cancel, ui::Answer::No},
    {"cancel_yes", Way::Cancel, ui::Answer::Yes},
    {"close_box_no", Way::CloseBox, ui::Answer::No},
    {"close_box_yes", Way::CloseBox, ui::Answer::Yes},
};

class PagosPendingLeaves : public PagosPendingTest, public ::testing::WithParamInterface<LeaveCase> {};

} // namespace

TEST_P(PagosPendingLeaves, AskFirst)
{
    const LeaveCase &c = GetParam();
    openPayments();
    typeHalfLine();
    ASSERT_EQ(w->Combo1[1]->currentText(), QStringLiteral("04/03/2024"));
    const QString course = w->Combo1[0]->currentText();
    const int other = w->Combo1[0]->findData(1002);
    ASSERT_GE(other, 0);
    leaveBy(c.way, c.answer);
    EXPECT_EQ(asked().value(0), question().value(0));
    const bool closing = c.way == Way::Cancel || c.way == Way::CloseBox;
    if (c.answer == ui::Answer::Yes) {
        EXPECT_EQ(payments(), 0);
        if (closing) {
            EXPECT_EQ(ui::findForm(QStringLiteral("fasist")), nullptr);
            return;
        }
        EXPECT_FALSE(w->DBGrid4->isAddingNew());
        if (c.way == Way::Course)
            EXPECT_EQ(w->Combo1[0]->listIndex(), other);
        else
            EXPECT_EQ(w->Combo1[1]->currentText(),
                      c.way == Way::TypedDate ? QStringLiteral("11/03/2024") : QStringLiteral("06/03/2024"));
        return;
    }
    // No: the window as it was, the line waiting for its amount.
    ASSERT_TRUE(w->isLoaded());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Combo1[0]->currentText(), course);
    EXPECT_EQ(w->Combo1[1]->currentText(), QStringLiteral("04/03/2024"));
    EXPECT_EQ(w->cantidadAlumnos(), 2);
    EXPECT_EQ(w->DBGrid2->value(w->DBGrid2->currentRow(), 0).toInt(), 1);
    expectLineKept();
    finishLine();
}

INSTANTIATE_TEST_SUITE_P(Ways, PagosPendingLeaves, ::testing::ValuesIn(kLeaves), ParamName{});

TEST_F(PagosPendingTest, LeavingTheProgramAsksAndNoStays)
{
    openPayments();
    typeHalfLine();
    script().answer(ui::Answer::No);
    QTest::mouseClick(w->butsalir, Qt::LeftButton);
    settle();
    EXPECT_EQ(asked(), question());
    ASSERT_TRUE(w->isLoaded());
    expectLineKept();
}

TEST_F(PagosPendingTest, AStoredLineIsUnaffectedByEitherAnswer)
{
    openPayments();
    storeLine(QStringLiteral("91"), QStringLiteral("250"));
    ASSERT_EQ(payments(), 1);
    // Nothing waits: another student without a question.
    clickCell(w->DBGrid2, 1, 1);
    clickCell(w->DBGrid2, 0, 1);
    EXPECT_EQ(asked(), QStringList{});
    ASSERT_EQ(w->DBGrid4->recordCount(), 1);

    clickCell(w->DBGrid4, w->DBGrid4->recordCount(), 1);
    type(QStringLiteral("1"));
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_TRUE(w->DBGrid4->isAddingNew());
    script().answer(ui::Answer::No);
    clickCell(w->DBGrid2, 1, 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from pagos where alu = 1 and codpag = 91 and importe = 250")), 1);
    EXPECT_EQ(w->DBGrid4->recordCount(), 1);
    EXPECT_EQ(w->DBGrid4->text(0, 3), QStringLiteral("250,00"));
    script().answer(ui::Answer::Yes);
    clickCell(w->DBGrid2, 1, 1);
    EXPECT_EQ(asked(), question() + question());
    EXPECT_EQ(payments(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from pagos where alu = 1 and codpag = 91 and importe = 250")), 1);
    // Back on GARCIA: his stored line, and no other.
    clickCell(w->DBGrid2, 0, 1);
    EXPECT_EQ(w->DBGrid4->recordCount(), 1);
    EXPECT_EQ(w->DBGrid4->text(0, 3), QStringLiteral("250,00"));
}

namespace {

class PagosPendingActions : public PagosPendingTest, public ::testing::WithParamInterface<const char *> {};

} // namespace

// The view, the mode and a new order of the payments would read the grid
// again: each asks first, and "No" leaves the choice as it was.
TEST_P(PagosPendingActions, AskAndNoLeavesTheChoice)
{
    const std::string action = GetParam();
    openPayments();
    typeHalfLine();
    script().answer(ui::Answer::No);
    if (action == "totals_view")
        totalsView();
    else if (action == "view_mode")
        click(w->Option1[0]);
    else
        emit w->DBGrid4->headClick(3);
    settle();
    EXPECT_EQ(asked(), question());
    EXPECT_TRUE(w->Option2[0]->isChecked());
    EXPECT_FALSE(w->Option2[1]->isChecked());
    EXPECT_TRUE(w->Option1[1]->isChecked());
    EXPECT_FALSE(w->Option1[0]->isChecked());
    EXPECT_TRUE(w->DBGrid4->isVisible());
    EXPECT_TRUE(w->DBGrid4->isEnabled());
    expectLineKept();
    finishLine();
}

INSTANTIATE_TEST_SUITE_P(Actions, PagosPendingActions,
                         ::testing::Values("totals_view", "view_mode", "payments_order"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// ---------------------------------------------------------------- a refused line

namespace {

class PagosRefusedTest : public PagosPendingTest
{
protected:
    // A first line of the day stored, then a second one typed with its date
    // untouched: it takes the first line's key and the database refuses it
    // (res 632 with the engine's code), told once.
    void typeRefusedLine(bool pressEnter = true)
    {
        storeLine(QStringLiteral("1"), QStringLiteral("100"));
        ASSERT_EQ(payments(), 1);
        ASSERT_EQ(asked(), QStringList{});
        clickCell(w->DBGrid4, w->DBGrid4->recordCount(), 1);
        type(QStringLiteral("2"));
        key(Qt::Key_Tab);
        key(Qt::Key_Tab);
        type(QStringLiteral("300"));
        if (!pressEnter)
            return;
        script().answer(ui::Answer::Ok);
        key(Qt::Key_Return);
        ASSERT_EQ(asked().size(), 1);
        ASSERT_TRUE(asked()[0].startsWith(res(632) + QLatin1Char('('))) << asked()[0].toStdString();
        ASSERT_TRUE(w->DBGrid4->isAddingNew());
        ASSERT_EQ(payments(), 1);
        script().clearShown();
    }
    // "No" kept the refused line as typed, the cursor on it.
    void expectRefusedLineKept()
    {
        EXPECT_TRUE(w->DBGrid4->isAddingNew());
        EXPECT_TRUE(inPayments());
        const int row = w->DBGrid4->recordCount();
        EXPECT_EQ(w->DBGrid4->currentRow(), row);
        EXPECT_EQ(w->DBGrid4->text(row, 1), QStringLiteral("2"));
        EXPECT_EQ(w->DBGrid4->text(row, 3), QStringLiteral("300,00"));
        EXPECT_EQ(payments(), 1);
    }
    // The date typed again gives the line the time of day: it saves.
    void retypeDateAndSave()
    {
        script().clearShown();
        clickCell(w->DBGrid4, w->DBGrid4->recordCount(), 0);
        type(dates::dayFirst(QDate::currentDate()));
        for (int cell = 0; cell < 4; ++cell)
            key(Qt::Key_Return);
        EXPECT_EQ(asked(), QStringList{});
        EXPECT_EQ(count(QStringLiteral("select count(*) from pagos where alu = 1 and codpag = 2 and importe = 300")), 1);
        EXPECT_EQ(payments(), 2);
    }
    static QString refusalStart() { return res(632) + QLatin1Char('('); }
};

const LeaveCase kRefused[] = {
    {"student_no", Way::Student, ui::Answer::No},
    {"student_yes", Way::Student, ui::Answer::Yes},
    {"date_from_list_no", Way::DateFromList, ui::Answer::No},
    {"date_from_list_yes", Way::DateFromList, ui::Answer::Yes},
    {"typed_date_no", Way::TypedDate, ui::Answer::No},
    {"typed_date_yes", Way::TypedDate, ui::Answer::Yes},
    {"course_no", Way::Course, ui::Answer::No},
    {"course_yes", Way::Course, ui::Answer::Yes},
    {"active_only_no", Way::ActiveOnly, ui::Answer::No},
    {"active_only_yes", Way::ActiveOnly, ui::Answer::Yes},
    {"totals_view_no", Way::TotalsView, ui::Answer::No},
    {"totals_view_yes", Way::TotalsView, ui::Answer::Yes},
    {"view_mode_no", Way::ViewMode, ui::Answer::No},
    {"view_mode_yes", Way::ViewMode, ui::Answer::Yes},
    {"sort_no", Way::Sort, ui::Answer::No},
    {"sort_yes", Way::Sort, ui::Answer::Yes},
    {"cancel_no", Way::Cancel, ui::Answer::No},
    {"cancel_yes", Way::Cancel, ui::Answer::Yes},
    {"exit_no", Way::Exit, ui::Answer::No},
    {"exit_yes", Way::Exit, ui::Answer::Yes},
    {"close_box_no", Way::CloseBox, ui::Answer::No},
    {"close_box_yes", Way::CloseBox, ui::Answer::Yes},
};

class PagosRefusedLeaves : public PagosRefusedTest, public ::testing::WithParamInterface<LeaveCase> {};

} // namespace

// After the refusal every way out asks the one question of a pending line,
// without offering the line again and repeating the refusal: "Sí" lets it go
// and goes on, "No" stays on it as typed, and the date typed again saves it.
TEST_P(PagosRefusedLeaves, AskInsteadOfRefusingAgain)
{
    const LeaveCase &c = GetParam();
    openPayments();
    typeRefusedLine();
    const QString course = w->Combo1[0]->currentText();
    const int other = w->Combo1[0]->findData(1002);
    ASSERT_GE(other, 0);
    leaveBy(c.way, c.answer);
    EXPECT_EQ(asked().value(0), question().value(0));
    EXPECT_FALSE(asked().join(QLatin1Char('|')).contains(refusalStart()));
    EXPECT_EQ(payments(), 1);
    if (c.answer == ui::Answer::Yes) {
        switch (c.way) {
        case Way::Exit:
            EXPECT_EQ(ends, QList<int>{0});
            [[fallthrough]];
        case Way::Cancel:
        case Way::CloseBox:
            EXPECT_EQ(ui::findForm(QStringLiteral("fasist")), nullptr);
            return;
        case Way::Student:
            EXPECT_EQ(w->DBGrid2->value(w->DBGrid2->currentRow(), 0).toInt(), 2);
            w->grab().save(QStringLiteral(FILIAL_BINARY_DIR "/screenshots/fasist_rechazada_si.png"));
            break;
        case Way::DateFromList:
            EXPECT_EQ(w->Combo1[1]->currentText(), QStringLiteral("06/03/2024"));
            break;
        case Way::TypedDate:
            EXPECT_EQ(w->Combo1[1]->currentText(), QStringLiteral("11/03/2024"));
            break;
        case Way::Course:
            EXPECT_EQ(w->Combo1[0]->listIndex(), other);
            break;
        case Way::ActiveOnly:
            EXPECT_FALSE(w->Check1->isChecked());
            break;
        case Way::TotalsView:
            EXPECT_TRUE(w->Option2[1]->isChecked());
            break;
        case Way::ViewMode:
            EXPECT_TRUE(w->Option1[0]->isChecked());
            break;
        case Way::Sort:
            break;
        }
        EXPECT_FALSE(w->DBGrid4->isAddingNew());
        return;
    }
    // No: the window as it was, the refused line as typed.
    EXPECT_EQ(asked(), question());
    EXPECT_TRUE(ends.isEmpty());
    ASSERT_TRUE(w->isLoaded());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Combo1[0]->currentText(), course);
    EXPECT_EQ(w->Combo1[1]->currentText(), QStringLiteral("04/03/2024"));
    EXPECT_TRUE(w->Check1->isChecked());
    EXPECT_TRUE(w->Option2[0]->isChecked());
    EXPECT_TRUE(w->Option1[1]->isChecked());
    EXPECT_EQ(w->DBGrid2->value(w->DBGrid2->currentRow(), 0).toInt(), 1);
    expectRefusedLineKept();
    if (c.way == Way::Student)
        w->grab().save(QStringLiteral(FILIAL_BINARY_DIR "/screenshots/fasist_rechazada_no.png"));
    retypeDateAndSave();
}

INSTANTIATE_TEST_SUITE_P(Ways, PagosRefusedLeaves, ::testing::ValuesIn(kRefused), ParamName{});

namespace {

class PagosFirstRefusal : public PagosRefusedTest, public ::testing::WithParamInterface<ui::Answer> {};

} // namespace

// A way out that offers the line for the first time tells the refusal, then
// asks at once: one click is enough to leave.
TEST_P(PagosFirstRefusal, TellsThenAsks)
{
    const ui::Answer answer = GetParam();
    openPayments();
    typeRefusedLine(false);   // the amount typed, Enter not pressed
    script().answer(ui::Answer::Ok).answer(answer);
    clickCell(w->DBGrid2, 1, 1);
    ASSERT_EQ(asked().size(), 2);
    EXPECT_TRUE(asked()[0].startsWith(refusalStart())) << asked()[0].toStdString();
    EXPECT_EQ(asked()[1], question().value(0));
    EXPECT_EQ(payments(), 1);
    if (answer == ui::Answer::Yes) {
        EXPECT_EQ(w->DBGrid2->value(w->DBGrid2->currentRow(), 0).toInt(), 2);
        EXPECT_FALSE(w->DBGrid4->isAddingNew());
        return;
    }
    EXPECT_EQ(w->DBGrid2->value(w->DBGrid2->currentRow(), 0).toInt(), 1);
    expectRefusedLineKept();
    retypeDateAndSave();
}

INSTANTIATE_TEST_SUITE_P(Answers, PagosFirstRefusal, ::testing::Values(ui::Answer::No, ui::Answer::Yes),
                         [](const ::testing::TestParamInfo<ui::Answer> &info) {
                             return std::string(info.param == ui::Answer::Yes ? "yes" : "no");
                         });

// A refused line whose date was typed again is offered again on the way out,
// and stored without a question.
TEST_F(PagosRefusedTest, AChangedLineIsOfferedAgainAndStored)
{
    openPayments();
    typeRefusedLine();
    clickCell(w->DBGrid4, w->DBGrid4->recordCount(), 0);
    type(dates::dayFirst(QDate::currentDate()));
    key(Qt::Key_Return);
    clickCell(w->DBGrid2, 1, 1);
    EXPECT_EQ(asked(), QStringList{});
    EXPECT_EQ(payments(), 2);
    EXPECT_EQ(w->DBGrid2->value(w->DBGrid2->currentRow(), 0).toInt(), 2);
}

// ---------------------------------------------------------------- the program's end

namespace {

// Where the program is ended from while the class-day window holds a line.
enum class End { MainExit, BrowserExit, RegistrationExit };

struct EndCase
{
    const char *name;
    End way;
    bool refused;   // the line waiting was refused by the database (else half typed)
    ui::Answer answer;
    int mainCourse = 1001;   // the main window's current course as the user ends
};

const EndCase kEnds[] = {
    {"main_exit_no", End::MainExit, false, ui::Answer::No},
    {"main_exit_yes", End::MainExit, false, ui::Answer::Yes},
    {"main_exit_refused_no", End::MainExit, true, ui::Answer::No},
    {"main_exit_refused_yes", End::MainExit, true, ui::Answer::Yes},
    {"main_exit_on_another_course_no", End::MainExit, false, ui::Answer::No, 1002},
    {"browser_exit_no", End::BrowserExit, false, ui::Answer::No},
    {"browser_exit_yes", End::BrowserExit, false, ui::Answer::Yes},
    {"registration_exit_no", End::RegistrationExit, false, ui::Answer::No},
    {"registration_exit_yes", End::RegistrationExit, false, ui::Answer::Yes},
};

class PagosProgramEnd : public PagosRefusedTest, public ::testing::WithParamInterface<EndCase>
{
protected:
    void SetUp() override
    {
        PagosRefusedTest::SetUp();
        previousBrowserEnd_ = courses::Visor::setFinPrograma([this](int code) { ends.append(code); });
    }
    void TearDown() override
    {
        PagosRefusedTest::TearDown();
        courses::Visor::setFinPrograma(previousBrowserEnd_);
    }

private:
    courses::Visor::FinPrograma previousBrowserEnd_;
};

} // namespace

// "&Salir de la Aplicación" of any window asks the class-day window about its
// line before anything closes, the class-day window brought to the front and
// active as the question comes up: "Sí" lets the line go and ends the
// program, "No" keeps the program running, every window as it was and the
// line as typed, with the class-day window in front, where the user takes
// the line up again. Being asked is not the user turning to the window: the
// main window's course, whatever it is, changes nothing there.
TEST_P(PagosProgramEnd, AsksTheWindowThatHoldsALine)
{
    const EndCase &c = GetParam();
    openPayments();
    if (c.refused)
        typeRefusedLine();
    else
        typeHalfLine();
    const int stored = payments();
    const int row = principal->DBGrid1->findRow(QStringLiteral("nrocur"), c.mainCourse);
    ASSERT_GE(row, 0);
    principal->DBGrid1->setCurrentRow(row);
    QPushButton *exit = principal->butsalir;
    ui::Form *other = principal;
    if (c.way != End::MainExit) {
        other = ui::formByName(QString::fromLatin1(c.way == End::BrowserExit ? "fprof" : "faltalum"));
        ASSERT_NE(other, nullptr);
        exit = c.way == End::BrowserExit ? qobject_cast<courses::Visor *>(other)->butsalir
                                         : qobject_cast<faltalum *>(other)->butsalir;
    }
    showActive(other);
    ASSERT_FALSE(w->isActiveWindow());
    script().clearShown();
    script().answer(c.answer);
    QTest::mouseClick(exit, Qt::LeftButton);
    settle();
    EXPECT_EQ(asked(), question());
    ASSERT_FALSE(script().shown().isEmpty());
    EXPECT_EQ(script().shown().constFirst().activeWindow, QStringLiteral("fasist"));
    if (c.answer == ui::Answer::Yes) {
        EXPECT_EQ(ends, QList<int>{0});
        EXPECT_TRUE(ui::loadedForms().isEmpty());
        EXPECT_EQ(payments(), stored);   // the line went, the stored ones stay
        return;
    }
    EXPECT_TRUE(ends.isEmpty());
    ASSERT_TRUE(w->isLoaded());
    EXPECT_TRUE(other->isLoaded());
    EXPECT_TRUE(principal->isLoaded());
    EXPECT_TRUE(Module1::baseDatos && Module1::baseDatos->isOpen());
    // The class-day window stays in front, on its course, the cursor waiting
    // on the line, which the user takes up again there.
    EXPECT_TRUE(w->isActiveWindow());
    EXPECT_EQ(ui::currentForm(), w);
    EXPECT_EQ(w->Combo1[0]->itemData(w->Combo1[0]->listIndex()).toInt(), 1001);
    EXPECT_TRUE(w->DBGrid4->isAncestorOf(w->focusWidget()) || w->focusWidget() == w->DBGrid4);
    if (c.refused) {
        expectRefusedLineKept();
        retypeDateAndSave();
    } else {
        expectLineKept();
        finishLine();
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, PagosProgramEnd, ::testing::ValuesIn(kEnds), ParamName{});

namespace {

class PagosExitInOneBatch : public PagosPendingTest, public ::testing::WithParamInterface<ui::Answer>
{
};

} // namespace

// The press that makes the main window active and the release that clicks
// its "&Salir de la Aplicación" come in one batch (a slow program): the
// main window's activation work, which hands over the main grid's course,
// still waits when the class-day window is asked about its line, and the
// main grid stands on another course. One question: "Sí" ends the program;
// "No" leaves every window as it was, the class day on its course, date and
// roll, the line as typed, the course handed over untouched.
TEST_P(PagosExitInOneBatch, AsksOnceAndTheAnswerDecidesAlone)
{
    const ui::Answer answer = GetParam();
    holdALineWithTheMainGridElsewhere();
    if (HasFatalFailure())
        return;
    const QString handedOver = Module1::seleccion;
    const QString date = w->Combo1[1]->currentText();
    const QStringList roll = column(w->DBGrid2, 0);
    ASSERT_TRUE(w->isActiveWindow());
    ASSERT_EQ(ui::currentForm(), w);
    script().clearShown();
    script().answer(answer);

    bool mainWorkWaiting = false;
    ASSERT_TRUE(one_batch::activateThen(principal, [&] {
        mainWorkWaiting = ui::currentForm() == w && Module1::seleccion == handedOver;
        QTest::mouseClick(principal->butsalir, Qt::LeftButton);
    }));
    ASSERT_TRUE(mainWorkWaiting) << "the main window's activation work had run before the click";
    settle();
    QTest::qWait(200);   // whatever was queued meanwhile has had its turn
    settle();

    EXPECT_EQ(asked(), question());
    if (answer == ui::Answer::No) {
        EXPECT_TRUE(principal->isLoaded());
        EXPECT_EQ(Module1::seleccion, handedOver);
    }
    expectTheAnswerAlone(answer, date, roll);
}

INSTANTIATE_TEST_SUITE_P(Answers, PagosExitInOneBatch, ::testing::Values(ui::Answer::No, ui::Answer::Yes),
                         [](const ::testing::TestParamInfo<ui::Answer> &info) {
                             return std::string(info.param == ui::Answer::Yes ? "yes" : "no");
                         });

// The main window's close box closes the main window alone: the program goes
// on in the class-day window, whose line waits as typed, and no question is
// asked. The program's end from there asks as any other.
TEST_F(PagosPendingTest, TheMainWindowsCloseBoxLeavesTheLineWaiting)
{
    openPayments();
    typeHalfLine();
    principal->close();
    settle();
    EXPECT_EQ(asked(), QStringList{});
    EXPECT_TRUE(ends.isEmpty());
    EXPECT_EQ(ui::findForm(QStringLiteral("finicio")), nullptr);
    ASSERT_TRUE(w->isLoaded());
    showActive(w);
    expectLineKept();

    script().answer(ui::Answer::Yes);
    QTest::mouseClick(w->butsalir, Qt::LeftButton);
    settle();
    EXPECT_EQ(asked(), question());
    EXPECT_EQ(ends, QList<int>{0});
    EXPECT_EQ(payments(), 0);
}

namespace {

// Where `window` and `other` overlap and draw differently, the share of
// those pixels that the screen shows as `window` draws them, leaving out
// `covered` (a box over it): 1 when the user sees `window` there whole, 0
// when `other` hides it.
double shownOver(QWidget *window, QWidget *other, const QRect &covered = QRect())
{
    const QImage own = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage theirs = other->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage screen = window->screen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = window->geometry().topLeft();
    const QPoint otherOrigin = other->geometry().topLeft();
    qint64 same = 0;
    qint64 all = 0;
    for (int y = 0; y < own.height(); y += 2) {
        for (int x = 0; x < own.width(); x += 2) {
            const QPoint at = origin + QPoint(x, y);
            const QPoint inOther = at - otherOrigin;
            if (!screen.rect().contains(at) || covered.contains(at) || !theirs.rect().contains(inOther)
                || own.pixel(x, y) == theirs.pixel(inOther))
                continue;
            ++all;
            if (own.pixel(x, y) == screen.pixel(at))
                ++same;
        }
    }
    return all ? double(same) / double(all) : 0.0;
}

// What the real question's box met on the screen.
struct SeenAtTheQuestion
{
    QString text;
    bool overTheClassDay = false;   // the box belongs to the class-day window
    double classDayShown = 0;       // of the class-day window, round the box
};

} // namespace

// As the user meets it on a screen with a window manager: the main window
// over the class-day window, covering it whole, and "&Salir de la
// Aplicación" pressed there. The class-day window comes to the front with
// the question's box over it, and after "No" it stays in front, active, the
// line waiting as typed. The real box is shown and answered with its button.
TEST_F(PagosPendingTest, OnScreenTheAskedWindowComesToTheFrontAndStaysThere)
{
    if (!window_manager::onRealDisplay())
        GTEST_SKIP() << "needs a window manager: PagosOnScreen runs it on one";
    openPayments();
    typeHalfLine();
    // The main window, larger than the class-day window, over it.
    window_manager::waitForFrame(w);
    principal->move(window_manager::frameOf(w).center() - principal->rect().center());
    showActive(principal);
    window_manager::waitForFrame(principal);
    ASSERT_TRUE(window_manager::frameOf(principal).contains(window_manager::frameOf(w)))
        << "the main window is smaller than the class-day window";
    ASSERT_LT(shownOver(w, principal), 0.1) << "the main window does not cover the class-day window";

    script_.reset();   // the real box
    SeenAtTheQuestion seen;
    const auto answerNo = [&](QMessageBox *box) {
        // Placed and stacked by the window manager: until the class-day
        // window is in sight round the box, or a bound far beyond what the
        // window manager takes on a slow machine.
        (void)QTest::qWaitFor([&] { return shownOver(w, principal, window_manager::frameOf(box)) > 0.9; }, 10000);
        seen.text = box->text();
        seen.overTheClassDay = box->parentWidget() == w;
        seen.classDayShown = shownOver(w, principal, window_manager::frameOf(box));
        window_manager::savePicture(w, QStringLiteral("fasist_salir_pregunta.png"));
        for (QAbstractButton *b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::NoRole)
                b->click();
    };
    window_manager::answerRealBox([this] { QTest::mouseClick(principal->butsalir, Qt::LeftButton); }, answerNo);
    script_.emplace();

    EXPECT_EQ(seen.text, question().value(0));
    EXPECT_TRUE(seen.overTheClassDay);
    EXPECT_GT(seen.classDayShown, 0.9);
    EXPECT_TRUE(ends.isEmpty());
    ASSERT_TRUE(w->isLoaded());
    EXPECT_TRUE(QTest::qWaitFor([this] { return w->isActiveWindow(); }, 5000));
    QTest::qWait(500);   // the window manager's restacking, if it made one
    EXPECT_TRUE(w->isActiveWindow());
    EXPECT_GT(shownOver(w, principal), 0.9);
    window_manager::savePicture(w, QStringLiteral("fasist_salir_no.png"));
    expectLineKept();
    finishLine();
}

namespace {

// A quick click of the display's pointer at `at` (on the screen), the press
// and its release sent at once, as a user's quick click; the program's events
// are handled meanwhile. False, with the reason in `why`, when there is no
// tool for it or the click failed.
bool quickPointerClick(const QPoint &at, QString *why)
{
    const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(window_manager::kPointerTool));
    if (tool.isEmpty()) {
        *why = QStringLiteral("%1 is not installed (scripts/setup installs it)")
                   .arg(QString::fromLatin1(window_manager::kPointerTool));
        return false;
    }
    QProcess click;
    click.setProcessChannelMode(QProcess::MergedChannels);
    // The display takes the move and the click in their order (a move that
    // waits to see the pointer move would wait long where it stands already).
    click.start(tool, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                       QStringLiteral("click"), QStringLiteral("1")});
    QElapsedTimer clock;
    clock.start();
    while (click.state() != QProcess::NotRunning && clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        click.waitForFinished(20);
    }
    if (click.state() != QProcess::NotRunning || click.exitCode() != 0) {
        click.kill();
        click.waitForFinished(5000);
        *why = QStringLiteral("%1 did not click: %2")
                   .arg(QString::fromLatin1(window_manager::kPointerTool), QString::fromLocal8Bit(click.readAll()));
        return false;
    }
    return true;
}

// Answers every real message box that comes up while it lives: the first
// with `first`, any later one with "No"; keeps their texts.
class BoxAnswerer
{
public:
    explicit BoxAnswerer(ui::Answer first)
    {
        poll_.setInterval(20);
        QObject::connect(&poll_, &QTimer::timeout, [this, first] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == last_)
                return;
            last_ = box;
            texts << box->text();
            const bool yes = texts.size() == 1 && first == ui::Answer::Yes;
            for (QAbstractButton *b : box->buttons())
                if (box->buttonRole(b) == (yes ? QMessageBox::YesRole : QMessageBox::NoRole))
                    b->click();
        });
        poll_.start();
    }
    QStringList texts;

private:
    QTimer poll_;
    QPointer<QMessageBox> last_;
};

} // namespace

// On a display with a window manager the user clicks the main window's
// "&Salir de la Aplicación" quickly while the class-day window, holding a
// line, is the active one: the press and its release reach the program
// together. The real question comes once, and its answer alone decides.
void PagosPendingTest::quickClickOnTheMainExit(ui::Answer answer)
{
    if (!window_manager::onRealDisplay())
        GTEST_SKIP() << "needs a window manager: PagosOnScreen runs it on one";
    holdALineWithTheMainGridElsewhere();
    if (HasFatalFailure())
        return;
    // The class-day window in front and active, clear of the main window's
    // exit button.
    const QRect screen = principal->screen()->availableGeometry();
    ASSERT_TRUE(window_manager::waitForFrame(principal));
    principal->move(screen.bottomRight() - window_manager::frameOf(principal).bottomRight() + principal->pos());
    ASSERT_TRUE(window_manager::waitForFrame(principal));
    ASSERT_TRUE(window_manager::waitForFrame(w));
    w->move(screen.topLeft() + w->pos() - window_manager::frameOf(w).topLeft());
    showActive(w);
    ASSERT_TRUE(window_manager::waitForFrame(w));
    const auto exitButton = [this] {
        return QRect(principal->butsalir->mapToGlobal(QPoint(0, 0)), principal->butsalir->size());
    };
    // Moved by the window manager in its own time: until the display shows
    // the exit button where the pointer will click, the class-day window
    // active, and both stand still.
    const auto ready = [&] {
        return QApplication::widgetAt(exitButton().center()) == principal->butsalir && w->isActiveWindow();
    };
    (void)QTest::qWaitFor(ready, 10000);
    window_manager::waitForFrame(principal);
    window_manager::waitForFrame(w);
    const QRect exit = exitButton();
    ASSERT_EQ(QApplication::widgetAt(exit.center()), principal->butsalir)
        << "the main window's exit is not where the pointer clicks";
    ASSERT_TRUE(w->isActiveWindow());
    const QString date = w->Combo1[1]->currentText();
    const QStringList roll = column(w->DBGrid2, 0);

    script_.reset();   // the real box
    BoxAnswerer answers(answer);
    QString why;
    ASSERT_TRUE(quickPointerClick(exit.center(), &why)) << why.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !answers.texts.isEmpty(); }, 20000));
    QTest::qWait(1000);   // a second question would have come by now
    script_.emplace();

    EXPECT_EQ(answers.texts, question());
    // (Whether the main window handed its course over is the display's
    // timing: on a busy machine its activation's work may run between the
    // press and the release, as a slower click would have it. The class day
    // stays on its course either way.)
    expectTheAnswerAlone(answer, date, roll);
}

TEST_F(PagosPendingTest, QuickClickOnScreenOnTheMainExitAnsweredNoLeavesEverything)
{
    quickClickOnTheMainExit(ui::Answer::No);
}

TEST_F(PagosPendingTest, QuickClickOnScreenOnTheMainExitAnsweredYesEnds)
{
    quickClickOnTheMainExit(ui::Answer::Yes);
}

TEST(PagosOnScreen, TheAskedWindowComesToTheFrontUnderAWindowManager)
{
    window_manager::runOnDisplay(QStringLiteral("PagosPendingTest.OnScreen*"), 180000);
}

TEST(PagosOnScreen, AQuickClickOnTheMainExitAsksOnceUnderAWindowManager)
{
    window_manager::runOnDisplay(QStringLiteral("PagosPendingTest.QuickClickOnScreen*"), 180000);
}
