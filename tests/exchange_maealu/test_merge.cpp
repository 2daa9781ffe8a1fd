// The student reader: the branch rule, new students, the modification-date
// rule with its full and partial updates, the conversions of the layout and
// the bad records.
#include "maealu_test.h"

#include "platform/dates.h"
#include "platform/fs/cp1252.h"
#include "support/param_name.h"

namespace {

QDate dateOf(const QVariant &v)
{
    return dates::toDate(v);
}

} // namespace

// ---- the branch rule

struct BranchCase
{
    // The branch is 12 in these tests; inserted tells whether a line with the two codes becomes a
    // row.
    std::string name;
    int filori;
    int filact;
    bool inserted;
};

class BranchRule : public MaealuTest, public ::testing::WithParamInterface<BranchCase>
{
};

// One line is read per case. 12/20 and 20/12 are stored, since one matching code is enough, while
// 20/21 matches neither and is reported as record 1. A refused line still counts as read.
TEST_P(BranchRule, EitherBranchCodeMustBeTheBranchs)
{
    const BranchCase &c = GetParam();
    import({StudentLine(345, c.filori, c.filact)});
    EXPECT_EQ(counts.leidos, 1);
    EXPECT_EQ(count(), c.inserted ? 1 : 0);
    EXPECT_EQ(counts.altas, c.inserted ? 1 : 0);
    EXPECT_EQ(counts.errores, c.inserted ? 0 : 1);
    EXPECT_EQ(badRecords, c.inserted ? QList<int>{} : QList<int>{1});
}

const BranchCase kBranchCases[] = {
    {"origin_is_the_branch", 12, 20, true},
    {"current_is_the_branch", 20, 12, true},
    {"another_branch", 20, 21, false},
};
INSTANTIATE_TEST_SUITE_P(Maealu, BranchRule, ::testing::ValuesIn(kBranchCases), ParamName{});

TEST_F(MaealuTest, AStoredStudentOfAnotherBranchIsRefusedAndKept)
{
    // The stored row belongs to branch 12 and the line's date is later, so by date alone this
    // would be a full update. The codes in the line decide first and the row keeps everything.
    store(345, QDate(2005, 3, 10));
    import({StudentLine(345, 20, 21).modificacion(QDate(2006, 1, 1)).codest4(QStringLiteral("77"))});
    EXPECT_EQ(badRecords, QList<int>{1});
    EXPECT_EQ(field(345, QStringLiteral("codest4")).toString(), QStringLiteral("99"));
    EXPECT_EQ(dateOf(field(345, QStringLiteral("fechamodificacion"))), QDate(2005, 3, 10));
}

// Only the current branch is spoilt; the origin is still 12, which would be enough by the branch
// rule. Both codes must be readable before they are compared, and "0X2" is not taken as a
// hexadecimal 2.
TEST_F(MaealuTest, ABranchCodeThatIsNoNumberMakesTheRecordBad)
{
    import({StudentLine(345).put(234, QStringLiteral("0X2"))});
    EXPECT_EQ(badRecords, QList<int>{1});
    EXPECT_EQ(count(), 0);
}

// ---- a new student, field by field

TEST_F(MaealuTest, ANewStudentIsStoredWithEveryFieldOfTheLine)
{
    import({StudentLine(345)
                .apellido(QStringLiteral("  MU¥OZ"))
                .put(310, QStringLiteral("CON ¥ Y BLANCOS"))
                .put(578, QStringLiteral("A¥B"))
                .put(297, QStringLiteral("i"))});
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(counts.leidos, 1);
    EXPECT_EQ(counts.altas, 1);
    EXPECT_EQ(counts.actualizados, 0);
    // The two leading blanks go and "¥" becomes "Ñ".
    EXPECT_EQ(field(345, QStringLiteral("apellido")).toString(), QStringLiteral("MUÑOZ"));   // trimmed
    EXPECT_EQ(field(345, QStringLiteral("nombres")).toString(), QStringLiteral("ANA"));
    EXPECT_EQ(field(345, QStringLiteral("callep")).toString(), QStringLiteral("RIVADAVIA"));
    EXPECT_EQ(field(345, QStringLiteral("pisop")).toString(), QString());   // blank: empty text
    EXPECT_EQ(field(345, QStringLiteral("filori")).toInt(), 12);
    EXPECT_EQ(field(345, QStringLiteral("estsec")).toString(), QStringLiteral("S"));
    EXPECT_EQ(field(345, QStringLiteral("estter")).toString(), QStringLiteral("N"));
    EXPECT_EQ(field(345, QStringLiteral("tipodocumento")).toInt(), 1);
    EXPECT_EQ(field(345, QStringLiteral("nrodocumento")).toInt(), 30111222);
    EXPECT_EQ(dateOf(field(345, QStringLiteral("fechanacimiento"))), QDate(1990, 5, 17));
    EXPECT_EQ(dateOf(field(345, QStringLiteral("fechaalta"))), QDate(2004, 1, 15));
    EXPECT_EQ(dateOf(field(345, QStringLiteral("fechamodificacion"))), QDate(2005, 3, 11));
    // The state is the third character of the "FSA" written at 295, position 297. The test put a
    // small "i" there, and it is stored as a capital.
    EXPECT_EQ(field(345, QStringLiteral("estado")).toString(), QStringLiteral("I"));
    EXPECT_EQ(field(345, QStringLiteral("codest6")).toString(), QStringLiteral("06"));
    // obs1 keeps its 60 characters, trailing blanks included; "¥" to "Ñ".
    EXPECT_EQ(field(345, QStringLiteral("obs1")).toString(),
              QStringLiteral("CON Ñ Y BLANCOS").leftJustified(60));
    // nrocob has no conversion: its "¥" stays.
    EXPECT_EQ(field(345, QStringLiteral("nrocob")).toString(), QStringLiteral("A¥B").leftJustified(15));
    EXPECT_EQ(field(345, QStringLiteral("clave2")).toInt(), 22);
    // Stored at its full width of 30: positions 655 to 684, the end of the line.
    EXPECT_EQ(field(345, QStringLiteral("email")).toString(), QStringLiteral("ana@example.com").leftJustified(30));
}

TEST_F(MaealuTest, ABlankStateIsActive)
{
    import({StudentLine(345).blank(297, 1)});
    EXPECT_EQ(field(345, QStringLiteral("estado")).toString(), QStringLiteral("A"));
}

// Student 345 takes 2004-01-15 for both dates. Student 346 has neither, and is still inserted,
// with both columns Null: a missing date does not make a record bad.
TEST_F(MaealuTest, WithoutAModificationDateTheRegistrationDateStandsForIt)
{
    import({StudentLine(345).modificacion(QDate()).alta(QDate(2004, 1, 15)),
            StudentLine(346).modificacion(QDate()).alta(QDate())});
    EXPECT_EQ(dateOf(field(345, QStringLiteral("fechaalta"))), QDate(2004, 1, 15));
    EXPECT_EQ(dateOf(field(345, QStringLiteral("fechamodificacion"))), QDate(2004, 1, 15));
    EXPECT_TRUE(field(346, QStringLiteral("fechaalta")).isNull());
    EXPECT_TRUE(field(346, QStringLiteral("fechamodificacion")).isNull());
    EXPECT_EQ(counts.altas, 2);
}

// 2003 was no leap year, so 29 February does not exist. Unlike an unreadable number, an impossible
// birth date does not refuse the student.
TEST_F(MaealuTest, AnInvalidBirthDateIsStoredAsNull)
{
    import({StudentLine(345).put(271, QStringLiteral("20030229"))});
    EXPECT_EQ(counts.altas, 1);
    EXPECT_TRUE(field(345, QStringLiteral("fechanacimiento")).isNull());
}

// Short lines: the whole-number fields up to clave2 are needed; what
// follows it is stored as far as the line goes.
TEST_F(MaealuTest, ShortLines)
{
    import({StudentLine(1).cut(233), StudentLine(2).cut(618), StudentLine(3).cut(640)});
    // The first line ends at 233, right after the origin branch, so the current branch at 234 is
    // missing. The second ends at 618, just before clave2 starts at 619. The third holds clave2
    // whole (619 to 624) and is stored.
    EXPECT_EQ(badRecords, (QList<int>{1, 2}));
    EXPECT_EQ(count(), 1);
    // Of the 640 characters, 625 to 634 give clave3 its ten, 635 to 640 leave six blanks for
    // clave4, and the email, starting at 655, gets nothing.
    EXPECT_EQ(field(3, QStringLiteral("clave3")).toString(), QStringLiteral("TRES      "));
    EXPECT_EQ(field(3, QStringLiteral("clave4")).toString(), QString(6, QLatin1Char(' ')));
    EXPECT_EQ(field(3, QStringLiteral("email")).toString(), QString());
}

// ---- stored students: the modification-date rule

struct UpdateCase
{
    std::string name;
    QDate stored;      // null: Null stored
    QDate line;        // null: blanks in the line
    // Full takes over the line's fields, Partial takes codest4 and obs2 but leaves street,
    // document and modification date, and Untouched changes none of the fields checked here.
    enum { Full, Partial, Untouched } outcome;
};

class ModificationDateRule : public MaealuTest, public ::testing::WithParamInterface<UpdateCase>
{
};

// The stored row and the line differ in every field compared, so each value shows whether it was
// overwritten. No outcome is an error, and none inserts a row.
TEST_P(ModificationDateRule, DecidesWhatTheLineChanges)
{
    const UpdateCase &c = GetParam();
    store(345, c.stored);
    import({StudentLine(345).modificacion(c.line).codest4(QStringLiteral("77")).obs2(QStringLiteral("DE CENTRAL"))});
    EXPECT_EQ(counts.leidos, 1);
    EXPECT_EQ(counts.altas, 0);
    EXPECT_EQ(counts.errores, 0);
    const QString callep = field(345, QStringLiteral("callep")).toString();
    const QString codest4 = field(345, QStringLiteral("codest4")).toString();
    const QString obs2 = field(345, QStringLiteral("obs2")).toString();
    const QDate modified = dateOf(field(345, QStringLiteral("fechamodificacion")));
    switch (c.outcome) {
    case UpdateCase::Full:
        EXPECT_EQ(counts.actualizados, 1);
        EXPECT_EQ(callep, QStringLiteral("RIVADAVIA"));
        EXPECT_EQ(modified, c.line);
        EXPECT_EQ(field(345, QStringLiteral("nrodocumento")).toInt(), 30111222);
        break;
    case UpdateCase::Partial:
        // A partial update writes to the row but is not counted as an update.
        EXPECT_EQ(counts.actualizados, 0);
        EXPECT_EQ(callep, QStringLiteral("CALLE DE LA FILIAL"));   // the branch's change stays
        // The stored date stays, so a line dated after it can still bring a full update later.
        EXPECT_EQ(modified, c.stored);
        EXPECT_EQ(field(345, QStringLiteral("nrodocumento")).toInt(), 5);
        break;
    case UpdateCase::Untouched:
        // The line counts as an update although the row stays as it was.
        EXPECT_EQ(counts.actualizados, 1);
        EXPECT_EQ(callep, QStringLiteral("CALLE DE LA FILIAL"));
        EXPECT_EQ(codest4, QStringLiteral("99"));
        EXPECT_EQ(obs2, QStringLiteral("DE LA FILIAL"));
        // Leaves before the shared checks below, which hold for the full and the partial update
        // alone.
        return;
    }
    EXPECT_EQ(codest4, QStringLiteral("77"));
    EXPECT_EQ(obs2, QStringLiteral("DE CENTRAL").leftJustified(60));
}

// The line must be strictly later to overwrite: 11 March against 10 March does, the same day does
// not. A Null stored date gives a partial update even against a line of 2030. A blank date in the
// line leaves the row alone; the registration date does not stand in for it here as it does for a
// new student.
const UpdateCase kUpdateCases[] = {
    {"a_day_later_overwrites_all", QDate(2005, 3, 10), QDate(2005, 3, 11), UpdateCase::Full},
    {"same_day_partial", QDate(2005, 3, 10), QDate(2005, 3, 10), UpdateCase::Partial},
    {"earlier_partial", QDate(2005, 3, 10), QDate(2005, 3, 9), UpdateCase::Partial},
    {"stored_null_partial", QDate(), QDate(2030, 1, 1), UpdateCase::Partial},
    {"blank_date_untouched", QDate(2005, 3, 10), QDate(), UpdateCase::Untouched},
};
INSTANTIATE_TEST_SUITE_P(Maealu, ModificationDateRule, ::testing::ValuesIn(kUpdateCases), ParamName{});

// The document number is blanked in both imports and only the date differs. On 11 March the line
// is later than the stored 10 March, so a full update would need the number and the record is
// refused. On 10 March the update is partial and does not use the number, so codest4 changes to
// "77".
TEST_F(MaealuTest, ALaterLineWithABadNumberIsRefusedButTheSameLineNotLaterUpdatesPartly)
{
    store(345, QDate(2005, 3, 10));
    import({StudentLine(345).modificacion(QDate(2005, 3, 11)).blank(242, 9).codest4(QStringLiteral("77"))});
    EXPECT_EQ(badRecords, QList<int>{1});
    EXPECT_EQ(counts.errores, 1);
    EXPECT_EQ(field(345, QStringLiteral("codest4")).toString(), QStringLiteral("99"));
    EXPECT_EQ(field(345, QStringLiteral("nrodocumento")).toInt(), 5);

    import({StudentLine(345).modificacion(QDate(2005, 3, 10)).blank(242, 9).codest4(QStringLiteral("77"))});
    // Still the entry of the first import, since the list is kept between the two; the second
    // import adds none.
    EXPECT_EQ(badRecords, QList<int>{1});
    EXPECT_EQ(field(345, QStringLiteral("codest4")).toString(), QStringLiteral("77"));
    EXPECT_EQ(field(345, QStringLiteral("nrodocumento")).toInt(), 5);
}

// The first reading overwrites 345, whose stored date becomes 11 March, and inserts 346 with that
// same date. In the second reading both lines are no longer later than their rows, so both are
// partial updates: four lines read in all, but the insertions and updates stay at one each.
TEST_F(MaealuTest, ReadingTheSameFileAgainMakesPartialUpdatesOnly)
{
    store(345, QDate(2005, 3, 10));
    const QList<StudentLine> file{StudentLine(345).modificacion(QDate(2005, 3, 11)), StudentLine(346)};
    import(file);
    EXPECT_EQ(counts.altas, 1);
    EXPECT_EQ(counts.actualizados, 1);
    import(file);
    EXPECT_EQ(counts.leidos, 4);
    EXPECT_EQ(counts.altas, 1);
    EXPECT_EQ(counts.actualizados, 1);
}

// ---- bad records among good ones

TEST_F(MaealuTest, ABadThirdLineIsReportedByItsNumberAndTheFourthIsRead)
{
    import({StudentLine(1), StudentLine(2), StudentLine(3).put(241, QStringLiteral("X")), StudentLine(4)});
    // Records are numbered from 1 by their place in the file. The letter stands in the document
    // type at 241, and the record's failure does not stop the reading of those after it.
    EXPECT_EQ(badRecords, QList<int>{3});
    EXPECT_EQ(counts.leidos, 4);
    EXPECT_EQ(counts.altas, 3);
    EXPECT_EQ(counts.errores, 1);
    EXPECT_EQ(count(), 3);
    EXPECT_FALSE(field(3, QStringLiteral("codalu")).isValid());
    EXPECT_TRUE(field(4, QStringLiteral("codalu")).isValid());
}

// The third line has a blank key but other fields filled. It is a bad record, not the blank line
// that ends the reading.
TEST_F(MaealuTest, AKeyThatIsNoNumberIsABadRecord)
{
    import({StudentLine(1), StudentLine(2).put(1, QStringLiteral("00A002")), StudentLine(3).blank(1, 6)});
    EXPECT_EQ(badRecords, (QList<int>{2, 3}));
    EXPECT_EQ(count(), 1);
}

// Ten blanks are enough to end the reading, although a full line is much longer. Student 2 behind
// them is neither read nor reported, and the blank line itself is not counted.
TEST_F(MaealuTest, TheReadingStopsAtABlankLine)
{
    QByteArray content = StudentLine(1).bytes() + "\r\n" + QByteArray(10, ' ') + "\r\n" + StudentLine(2).bytes();
    importBytes(content);
    EXPECT_EQ(counts.leidos, 1);
    EXPECT_EQ(count(), 1);
}

TEST_F(MaealuTest, AnEmptyFileChangesNothing)
{
    store(345, QDate(2005, 3, 10));
    importBytes(QByteArray());
    EXPECT_EQ(counts.leidos, 0);
    EXPECT_EQ(count(), 1);
}

// The same line is bad for a new student or a full update, and makes a
// partial update of a student changed at the branch since.
TEST_F(MaealuTest, WhatALineWithABadNumberDoesDependsOnTheStoredRow)
{
    // Reads and decides without a database. The line carries the default date, 11 March 2005, and
    // its document number is blank, so it cannot be loaded in full.
    const fimp_maealu::Alumno a = fimp_maealu::lee(lectura::Linea(StudentLine(345).blank(242, 9).bytes()), 12);
    EXPECT_FALSE(a.cargable);
    // No value at all means that there is no such row. That differs from a row whose date is Null,
    // which is passed as a null date.
    EXPECT_EQ(fimp_maealu::decide(a, std::nullopt), fimp_maealu::Accion::Malo);
    // With the same day stored, the partial update does not need the number. One day earlier, in
    // the next check, asks for a full update, and the record is bad.
    EXPECT_EQ(fimp_maealu::decide(a, QDate(2005, 3, 11)), fimp_maealu::Accion::Parcial);
    EXPECT_EQ(fimp_maealu::decide(a, QDate(2005, 3, 10)), fimp_maealu::Accion::Malo);
}

// ---- another workstation between the check and the writes

// While the first record's message waits for the user, another workstation
// registers the code of the second: it is then no insertion (which the
// unique key would refuse) but a partial update.
TEST_F(MaealuTest, AStudentStoredMeanwhileIsUpdatedNotInsertedAgain)
{
    auto other = db::Database::open(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"));
    fimp_maealu::importa(*base, cp1252::joinLines({StudentLine(1, 20, 21).bytes(),
                                                   StudentLine(345).modificacion(QDate(2005, 3, 11))
                                                       .codest4(QStringLiteral("77")).bytes()}),
                         kBranch, counts, [&](int n) {
                             // Record 1 belongs to another branch and is there to bring about this
                             // call. The insertion happens inside it, after the lines were checked
                             // and before 345 is written. It can go through because the importing
                             // connection holds no transaction meanwhile.
                             badRecords << n;
                             other->execute(QStringLiteral("insert into maealu (codalu, callep, codest4, fechamodificacion) "
                                                           "values (345, 'DE OTRA CAJA', '99', '2005-03-12 00:00:00')"));
                         });
    EXPECT_EQ(badRecords, QList<int>{1});
    EXPECT_EQ(counts.altas, 0);
    EXPECT_EQ(counts.actualizados, 0);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(field(345, QStringLiteral("callep")).toString(), QStringLiteral("DE OTRA CAJA"));
    EXPECT_EQ(field(345, QStringLiteral("codest4")).toString(), QStringLiteral("77"));
}

// A record that turns bad only when it is written is told after the
// transaction has ended, and counted.
TEST_F(MaealuTest, ARecordThatTurnsBadWhenWrittenIsToldAfterTheCommit)
{
    // The stored date is later than the line's, so at the check the second record is a partial
    // update, for which its blank number does not matter.
    store(345, QDate(2006, 1, 1));
    auto other = db::Database::open(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"));
    fimp_maealu::importa(*base, cp1252::joinLines({StudentLine(1, 20, 21).bytes(),
                                                   StudentLine(345).blank(242, 9).bytes(),
                                                   StudentLine(346).bytes()}),
                         kBranch, counts, [&](int n) {
                             EXPECT_EQ(base->transactionDepth(), 0);
                             badRecords << n;
                             // Done on the first message only, since the callback runs again for
                             // record 2. With the row gone, that line would be an insertion, which
                             // needs the document number, so it turns bad while being written.
                             if (n == 1)
                                 other->execute(QStringLiteral("delete from maealu where codalu = 345"));
                         });
    EXPECT_EQ(badRecords, (QList<int>{1, 2}));
    EXPECT_EQ(counts.errores, 2);
    // Student 346 comes after the record that failed and is stored all the same: one bad record
    // does not undo the others.
    EXPECT_EQ(counts.altas, 1);
    EXPECT_FALSE(field(345, QStringLiteral("codalu")).isValid());
    EXPECT_TRUE(field(346, QStringLiteral("codalu")).isValid());
}

// A code met twice in one file: the second line is decided on what the
// first stored, as a lookup after the first write finds it.
TEST_F(MaealuTest, ACodeTwiceInTheFileIsInsertedThenUpdated)
{
    import({StudentLine(345).modificacion(QDate(2005, 3, 10)),
            StudentLine(345).modificacion(QDate(2005, 3, 11)).callep(QStringLiteral("SEGUNDA")),
            StudentLine(345).modificacion(QDate(2005, 3, 11)).blank(242, 9).codest4(QStringLiteral("77"))});
    // The first line inserts the student with 10 March. The second, of 11 March, is later and
    // overwrites the street. The third has the same day as the second, so it is a partial update
    // and its blank number does no harm. Decided against an empty table, the third line would have
    // been bad.
    EXPECT_TRUE(badRecords.isEmpty());
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(counts.altas, 1);
    EXPECT_EQ(counts.actualizados, 1);
    EXPECT_EQ(field(345, QStringLiteral("callep")).toString(), QStringLiteral("SEGUNDA"));
    EXPECT_EQ(field(345, QStringLiteral("codest4")).toString(), QStringLiteral("77"));
}

// A line whose number fails is bad or not by the row an earlier line of the
// file leaves: it is told in its place among the other bad records, all of
// them before anything is written.
TEST_F(MaealuTest, ABadRecordThatDependsOnAnEarlierLineIsToldInItsPlaceBeforeTheWrites)
{
    QList<int> countsWhenTold;
    fimp_maealu::importa(*base, cp1252::joinLines({StudentLine(1, 20, 21).bytes(),
                                                   StudentLine(345).modificacion(QDate(2005, 3, 10)).bytes(),
                                                   StudentLine(345).modificacion(QDate(2005, 3, 11)).blank(242, 9).bytes(),
                                                   StudentLine(346).blank(1, 6).bytes(),
                                                   StudentLine(345).modificacion(QDate(2005, 3, 10)).blank(613, 6)
                                                       .codest4(QStringLiteral("77")).bytes()}),
                         kBranch, counts, [&](int n) {
                             EXPECT_EQ(base->transactionDepth(), 0);
                             badRecords << n;
                             countsWhenTold << count();
                         });
    EXPECT_EQ(badRecords, (QList<int>{1, 3, 4}));
    EXPECT_EQ(countsWhenTold, (QList<int>{0, 0, 0}));
    EXPECT_EQ(counts.errores, 3);
    EXPECT_EQ(counts.altas, 1);
    EXPECT_EQ(dateOf(field(345, QStringLiteral("fechamodificacion"))), QDate(2005, 3, 10));
    EXPECT_EQ(field(345, QStringLiteral("nrodocumento")).toInt(), 30111222);
    EXPECT_EQ(field(345, QStringLiteral("codest4")).toString(), QStringLiteral("77"));   // the partial update
}
