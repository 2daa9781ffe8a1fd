// Leaving the surname box looks for students of that surname and prospects
// whose name holds it, and shows the coincidence dialog when there are any.
#include "registration_test.h"

using namespace registration_test;

namespace {

// Adds a student with a quote in the surname to the sample data, and a way to look at the searches
// while the dialog is open.
class CoincidenceTest : public RegistrationTest
{
protected:
    void addData(db::Database &d) override
    {
        // The doubled quote is SQL's way to write one, so the stored surname is O'NEIL. Code 10
        // keeps clear of sample students 1 to 3.
        d.execute(QStringLiteral("insert into maealu (codalu, apellido, nombres) values (10, 'O''NEIL', 'KATE')"));
    }

    struct Seen
    {
        // -1 means the dialog never ran or the search was not open, which 0, an open search
        // without rows, must not be confused with.
        int mode = -1;
        int students = -1;
        int prospects = -1;
        QString firstStudent;
    };
    // Queues the dialog, recording what it finds.
    void expectDialog(Seen &seen)
    {
        // The searches are read inside the handler because they are closed again once the box has
        // been left. `seen` is held by reference, so it must outlive the dialog.
        script().modal(QStringLiteral("fexist"), [this, &seen](ui::Form &f) {
            seen.mode = Module1::modoCoincidentes;
            seen.students = w->buscareg1.isOpen() ? w->buscareg1.recordCount() : -1;
            seen.prospects = w->buscareg2.isOpen() ? w->buscareg2.recordCount() : -1;
            if (seen.students > 0)
                seen.firstStudent = w->buscareg1.value(QStringLiteral("nombres")).toString();
            f.unload();
        });
    }
};

} // namespace

TEST_F(CoincidenceTest, ASurnameWithAQuoteFindsItsStudent)
{
    open();
    Seen seen;
    expectDialog(seen);
    // Typed in lower case against a stored O'NEIL: the match must not depend on case.
    type(w->text1[0], QStringLiteral("o'neil"));
    leave(w->text1[0]);
    EXPECT_EQ(seen.mode, 1);
    EXPECT_EQ(seen.students, 1);
    EXPECT_EQ(seen.prospects, 0);
    EXPECT_EQ(seen.firstStudent, QStringLiteral("KATE"));
    // The mode is 1 only while the dialog is up and must be back to 0 afterwards.
    EXPECT_EQ(Module1::modoCoincidentes, 0);
    EXPECT_FALSE(w->buscareg1.isOpen());
    EXPECT_FALSE(w->buscareg2.isOpen());
    EXPECT_EQ(focusName(), QStringLiteral("text1(1)"));   // the focus moves on
}

TEST_F(CoincidenceTest, EveryLeaveSearchesAgain)
{
    open();
    Seen first;
    Seen second;
    expectDialog(first);
    type(w->text1[0], QStringLiteral("GARCIA"));
    leave(w->text1[0]);
    EXPECT_EQ(first.students, 1);    // student 1
    EXPECT_EQ(first.prospects, 1);   // "GARCIA ANA"

    expectDialog(second);
    // The surname is unchanged; coming back and leaving again is enough to repeat the search.
    QTest::mouseClick(w->text1[0], Qt::LeftButton);
    settle();
    leave(w->text1[0]);
    EXPECT_EQ(second.students, 1);
    // Nothing left in the queue proves that the second dialog was really shown.
    EXPECT_EQ(script().pendingAnswers(), 0);
}

TEST_F(CoincidenceTest, NoMatchOrABlankSurnameShowsNothing)
{
    open();
    type(w->text1[0], QStringLiteral("ZZZ"));
    leave(w->text1[0]);
    QTest::mouseClick(w->text1[0], Qt::LeftButton);
    // Blanks count as no surname. A search for empty text anywhere in a name would match every
    // prospect.
    w->text1[0]->setText(QStringLiteral("   "));
    leave(w->text1[0]);
    EXPECT_TRUE(script().shown().isEmpty());
    EXPECT_EQ(Module1::modoCoincidentes, 0);
}

TEST_F(CoincidenceTest, AProspectMatchesAnywhereInItsName)
{
    open();
    Seen seen;
    expectDialog(seen);
    type(w->text1[0], QStringLiteral("laura"));   // prospect "SOSA LAURA"
    leave(w->text1[0]);
    // LAURA is a first name here, and students are matched by surname, so only the prospect is
    // found.
    EXPECT_EQ(seen.students, 0);
    EXPECT_EQ(seen.prospects, 1);
}
