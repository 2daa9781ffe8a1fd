// Presence on the roll: the keys and the cell button in load mode, written
// at once into basasi and counted; nothing in view mode.
#include "fasist_test.h"
#include "support/busy_file.h"

#include "support/param_name.h"

using namespace fasist_test;

// Every mark is followed through three places that must agree: the row in basasi, the text of the
// cell and the two counts. Both letter cases of the keys are used on purpose, as they have to act
// alike.
TEST_F(FasistTest, KeysMarkAbsentAndPresentAndTheCountsFollow)
{
    open(QStringLiteral("1001"));
    loadMode();
    ASSERT_EQ(roll(), (QList<int>{1, 2}));

    keyOnRoll(0, 'n');
    EXPECT_EQ(presence(1001, 1, k04), QVariant(0));
    EXPECT_EQ(w->DBGrid2->text(0, 3), QStringLiteral("No"));
    // One of the two students moves from present to absent, so the counts go from 2 and 0 to 1 and
    // 1.
    EXPECT_EQ(label(2), QStringLiteral("1"));
    EXPECT_EQ(label(1), QStringLiteral("1"));

    keyOnRoll(0, 'S');
    EXPECT_EQ(presence(1001, 1, k04), QVariant(1));
    EXPECT_EQ(w->DBGrid2->text(0, 3), QStringLiteral("Sí"));
    EXPECT_EQ(label(2), QStringLiteral("2"));
    EXPECT_EQ(label(1), QStringLiteral("0"));

    // Present again: written again, the counts stay.
    keyOnRoll(0, 's');
    EXPECT_EQ(presence(1001, 1, k04), QVariant(1));
    EXPECT_EQ(label(2), QStringLiteral("2"));

    // Another student's row, the others untouched.
    keyOnRoll(1, 'N');
    EXPECT_EQ(presence(1001, 2, k04), QVariant(0));
    EXPECT_EQ(presence(1001, 1, k04), QVariant(1));
    // The same student has a row for each class date, so a write that left the date out of its
    // condition would change this one too.
    EXPECT_EQ(presence(1001, 1, QDate(2024, 3, 6)), QVariant(1));
}

// A mark while another workstation holds the file past the wait: the user
// is told, the cell shows what is stored, and the mark made again is stored.
TEST_F(FasistTest, AMarkTheFileIsTooBusyForIsToldAndMadeAgain)
{
    open(QStringLiteral("1001"));
    loadMode();
    ASSERT_EQ(roll(), (QList<int>{1, 2}));
    {
        // The file is held only inside this block; the lock has to be gone before the second mark
        // below.
        BusyFile busy(base1(), values.password);
        script().answer(ui::Answer::Ok);
        keyOnRoll(0, 'n');
        EXPECT_EQ(script().messageTexts(), QStringList{db::busyMessage()});
        // The failed mark leaves the stored 1 in place, and the cell and the absent count must go
        // back to it and not keep the typed value.
        EXPECT_EQ(presence(1001, 1, k04), QVariant(1));
        EXPECT_EQ(w->DBGrid2->text(0, 3), QStringLiteral("Sí"));
        EXPECT_EQ(label(1), QStringLiteral("0"));
    }
    EXPECT_TRUE(ends.isEmpty());
    // Clearing the messages already shown makes the last check speak of the second mark alone.
    script().clearShown();
    keyOnRoll(0, 'n');
    EXPECT_EQ(presence(1001, 1, k04), QVariant(0));
    EXPECT_EQ(label(1), QStringLiteral("1"));
    EXPECT_TRUE(script().messageTexts().isEmpty());
}

TEST_F(FasistTest, TheCellButtonTogglesPresence)
{
    open(QStringLiteral("1001"));
    loadMode();
    // The button's signal carries only the column, so the row to be toggled must be made current
    // first.
    clickRoll(1, 3);
    emit w->DBGrid2->buttonClicked(3);
    settle();
    EXPECT_EQ(presence(1001, 2, k04), QVariant(0));
    EXPECT_EQ(label(1), QStringLiteral("1"));
    emit w->DBGrid2->buttonClicked(3);
    settle();
    EXPECT_EQ(presence(1001, 2, k04), QVariant(1));
    EXPECT_EQ(label(1), QStringLiteral("0"));
}

// As on a check box: Tab from the date box reaches the presence cell, and
// the space bar toggles it.
TEST_F(FasistTest, TabReachesThePresenceCellAndSpaceTogglesIt)
{
    open(QStringLiteral("1001"));
    loadMode();
    w->Combo1[1]->setFocus();
    settle();
    // Keys go to whichever widget holds the focus, not to a named one, so the test fails if Tab
    // leads somewhere else.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    ASSERT_EQ(focusName(), QStringLiteral("DBGrid2"));
    EXPECT_EQ(w->DBGrid2->currentRow(), 0);
    EXPECT_EQ(w->DBGrid2->currentColumn(), 3);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    settle();
    EXPECT_EQ(presence(1001, 1, k04), QVariant(0));
    EXPECT_EQ(w->DBGrid2->text(0, 3), QStringLiteral("No"));
    EXPECT_EQ(label(1), QStringLiteral("1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    settle();
    EXPECT_EQ(presence(1001, 1, k04), QVariant(1));
    EXPECT_EQ(label(1), QStringLiteral("0"));

    // The next student, by the arrow and the space bar alone.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // The space bar acts on the second student only if the arrow changed the row and kept the
    // cursor in column 3.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    settle();
    EXPECT_EQ(presence(1001, 2, k04), QVariant(0));
    EXPECT_EQ(presence(1001, 1, k04), QVariant(1));
    EXPECT_EQ(script().messageTexts(), QStringList{});
}

// The click lands in column 1, yet the cursor goes to column 3 of the same row, so that keys
// always meet the presence cell. This holds without load mode as well.
TEST_F(FasistTest, ClickingASurnamePutsTheCursorOnThePresenceCell)
{
    open(QStringLiteral("1001"));
    clickRoll(1, 1);
    EXPECT_EQ(w->DBGrid2->currentRow(), 1);
    EXPECT_EQ(w->DBGrid2->currentColumn(), 3);
}

namespace {

struct ViewKeyCase
{
    const char *name;
    char key;
};

class ViewModeKeys : public FasistTest, public ::testing::WithParamInterface<ViewKeyCase> {};

// Both letter cases, a digit and the space bar are covered. The last two have spelled-out names
// because a test name cannot contain a space.
const ViewKeyCase kViewKeys[] = {{"s", 's'}, {"n", 'n'}, {"N", 'N'}, {"digit", '0'}, {"space", ' '}};

} // namespace

// loadMode() is not called, so the window stays in the mode it opens in, where neither the keys
// nor the cell button may reach basasi.
TEST_P(ViewModeKeys, ChangeNothing)
{
    open(QStringLiteral("1001"));
    keyOnRoll(0, GetParam().key);
    emit w->DBGrid2->buttonClicked(3);
    settle();
    EXPECT_EQ(presence(1001, 1, k04), QVariant(1));
    EXPECT_EQ(w->DBGrid2->text(0, 3), QStringLiteral("Sí"));
    EXPECT_EQ(label(2), QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(Keys, ViewModeKeys, ::testing::ValuesIn(kViewKeys), ParamName{});

// Although absence is stored as 0, typing that digit is not a way to mark it: the key is dropped
// and no cell editor opens.
TEST_F(FasistTest, OtherKeysInLoadModeTypeNothingIntoTheRoll)
{
    open(QStringLiteral("1001"));
    loadMode();
    keyOnRoll(0, '0');
    keyOnRoll(0, 'x');
    EXPECT_FALSE(w->DBGrid2->isEditing());
    EXPECT_EQ(presence(1001, 1, k04), QVariant(1));
}

TEST_F(FasistTest, EnterStaysInTheRoll)
{
    open(QStringLiteral("1001"));
    clickRoll(0, 3);
    QTest::keyClick(w->DBGrid2, Qt::Key_Return);
    settle();
    EXPECT_EQ(focusName(), QStringLiteral("DBGrid2"));
}

// The extra row has no matching student. The roll and its total leave it out, giving 2, while the
// absent count is taken from basasi and includes it. Present and absent therefore add up to 3, one
// more than the total.
TEST_F(FasistTest, ARowWhoseStudentIsMissingIsCountedButNotListed)
{
    // The row is inserted before the window opens so that the first reading of the day already
    // finds it.
    Module1::baseDatos->execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste) values (1001, 77, ?, 0)"),
                                {k04});
    open(QStringLiteral("1001"));
    EXPECT_EQ(roll(), (QList<int>{1, 2}));
    EXPECT_EQ(label(0), QStringLiteral("2"));
    EXPECT_EQ(label(2), QStringLiteral("2"));
    EXPECT_EQ(label(1), QStringLiteral("1"));
}

// The roll was read with student 1 present, and the stored value has since become 0. Marking the
// student present must notice the difference, tell the user once and take over the stored value,
// not write 1 over it.
TEST_F(FasistTest, APresenceAnotherUserChangedMeanwhileIsNotOverwritten)
{
    open(QStringLiteral("1001"));
    loadMode();
    // Another workstation marks student 1 absent after the roll was read.
    Module1::baseDatos->execute(
        QStringLiteral("update basasi set asiste = 0 where nrocur = 1001 and codalu = 1 and feccla = ?"), {k04});
    script().answer(ui::Answer::Ok);
    keyOnRoll(0, 's');
    EXPECT_EQ(script().messageTexts().size(), 1);
    EXPECT_EQ(presence(1001, 1, k04), QVariant(0));
    EXPECT_EQ(w->DBGrid2->text(0, 3), QStringLiteral("No"));
    // The rejected edit must be dropped completely; a line left dirty would still hold a change
    // waiting to be written.
    EXPECT_FALSE(w->DBGrid2->isLineDirty());
    // The counts follow the other user's change too: one present and one absent, where the roll
    // was first read with two present.
    EXPECT_EQ(label(2), QStringLiteral("1"));
    EXPECT_EQ(label(1), QStringLiteral("1"));
}
