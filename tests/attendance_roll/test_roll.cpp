// The class calendar, the roll generation and the counts of the class-day
// window, on the sample installation (course 1001 with class dates 04/03,
// 06/03 and 11/03/2024; student 1 studying it from 240304, student 2 who
// abandoned it; attendance of students 1 and 2 on 04/03 and of student 1 on
// 06/03), without the window.
#include "attendance/fasist_asistencia.h"
#include "database/upgrade.h"
#include "support/param_name.h"
#include "support/program_fixture.h"

#include <QDate>

namespace {

// Checks who is on a course's roll on a given day, the attendance rows generated from it, the
// class dates and the counts of present and absent. Enrolments and attendance share the table
// basasi: a row dated 01/01/1900 is the enrolment and any other date is attendance, so asiste
// means a student's situation in the first and his presence in the second. Most tests set up rows,
// call a fasist_asistencia function and then read the tables directly. Generation only adds what
// is missing, so tests that repeat it depend on the order of their steps.
const QDate k15Marzo(2024, 3, 15);

class RollTest : public ProgramTest
{
protected:
    // The roll's stored query, as the start-up's upgrade leaves the file.
    void addData(db::Database &d) override
    {
        d.createTable(datamodel::pagos());
        d.createTable(datamodel::tabla1());
        datamodel::recreateStoredQueries(d);
    }
    db::Database &base() { return *Module1::baseDatos; }

    // An enrolment row of `codalu` in course 1001 (a student of that code
    // added to maealu when missing).
    void enrol(int codalu, int asiste, const QVariant &ini, const QVariant &fin)
    {
        // scalar gives an invalid value when there is no row, so a student of the sample can be
        // enrolled without adding him twice.
        if (!base().scalar(QStringLiteral("select 1 from maealu where codalu = ?"), {codalu}).isValid())
            base().execute(QStringLiteral("insert into maealu (codalu, apellido, nombres) values (?, ?, ?)"),
                           {codalu, QStringLiteral("ALUMNO %1").arg(codalu), QStringLiteral("DE PRUEBA")});
        // The fixed date 01/01/1900 marks the row as an enrolment. Here asiste is 0 for studying,
        // 1 for abandoned and 2 for finished, and ini and fin hold the period as yymmdd text.
        base().execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste, ini, fin) "
                                      "values (1001, ?, ?, ?, ?, ?)"),
                       {codalu, QDate(1900, 1, 1), asiste, ini, fin});
    }
    // asiste of the attendance row, or an invalid QVariant without a row.
    QVariant presence(int codalu, const QDate &date)
    {
        // The exact date keeps the enrolment row out, whose asiste has another meaning.
        return base().scalar(
            QStringLiteral("select asiste from basasi where nrocur = 1001 and codalu = ? and feccla = ?"),
            {codalu, date});
    }
    int rows(const QString &table)
    {
        // A table name cannot be a bound parameter, so it is joined to the text; callers pass a
        // literal.
        return base().scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }
};

struct EnrolmentCase
{
    const char *name;
    int asiste;
    QVariant ini;
    QVariant fin;
    bool onRoll;   // of 15/03/2024
};

// RollTest is already a fixture, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class RollMembership : public RollTest, public ::testing::WithParamInterface<EnrolmentCase> {};

// Both ends of the period are included: a start of 240315 or an end of 240315 is on the roll of
// 15/03, while a start of 240316 or an end of 240314 is not. A null or blank end leaves that side
// open. With asiste 1 or 2 the student is off the roll whatever the period.
const EnrolmentCase kEnrolments[] = {
    {"studying_open_period", 0, QVariant(), QVariant(), true},
    {"studying_started_before", 0, QStringLiteral("240301"), QVariant(), true},
    {"studying_starts_that_day", 0, QStringLiteral("240315"), QVariant(), true},
    {"studying_starts_the_next_day", 0, QStringLiteral("240316"), QVariant(), false},
    {"studying_ends_that_day", 0, QStringLiteral("240301"), QStringLiteral("240315"), true},
    {"studying_ended_the_day_before", 0, QStringLiteral("240301"), QStringLiteral("240314"), false},
    {"studying_ends_later", 0, QStringLiteral("240301"), QStringLiteral("240331"), true},
    {"studying_no_start_ends_later", 0, QVariant(), QStringLiteral("240331"), true},
    {"studying_blank_start_and_end", 0, QStringLiteral(""), QStringLiteral(""), true},
    {"abandoned_in_period", 1, QStringLiteral("240301"), QVariant(), false},
    {"finished_in_period", 2, QStringLiteral("240301"), QStringLiteral("240331"), false},
    {"abandoned_open_period", 1, QVariant(), QVariant(), false},
};

} // namespace

TEST_P(RollMembership, StudentIsOnTheRollOnlyWhileStudyingWithinHisPeriod)
{
    const EnrolmentCase &c = GetParam();
    enrol(10, c.asiste, c.ini, c.fin);
    // The roll is read before it is generated, so the membership rule is checked apart from the
    // rows written by it.
    EXPECT_EQ(fasist_asistencia::alumnosDelDia(base(), 1001, k15Marzo).contains(10), c.onRoll);

    fasist_asistencia::generaAsistencia(base(), 1001, k15Marzo);
    if (c.onRoll)
        EXPECT_EQ(presence(10, k15Marzo), QVariant(1));   // added present
    else
        EXPECT_FALSE(presence(10, k15Marzo).isValid());
    // The sample's student 1 (from 240304, studying) is on it; student 2
    // (abandoned) is not.
    EXPECT_EQ(presence(1, k15Marzo), QVariant(1));
    EXPECT_FALSE(presence(2, k15Marzo).isValid());
}

INSTANTIATE_TEST_SUITE_P(Enrolments, RollMembership, ::testing::ValuesIn(kEnrolments), ParamName{});

// The period's last day is also the month's last, so the day after it falls in another month:
// 240331 against 240401.
TEST_F(RollTest, TheEndOfThePeriodIsIncludedAndTheDayAfterIsNot)
{
    enrol(10, 0, QStringLiteral("240301"), QStringLiteral("240331"));
    EXPECT_TRUE(fasist_asistencia::alumnosDelDia(base(), 1001, QDate(2024, 3, 31)).contains(10));
    EXPECT_FALSE(fasist_asistencia::alumnosDelDia(base(), 1001, QDate(2024, 4, 1)).contains(10));
}

TEST_F(RollTest, ApplyingADateAgainAddsNothingAndKeepsAbsentStudentsAbsent)
{
    // The sample has no attendance on 11/03, and student 1 is the only one studying, so one row is
    // added.
    EXPECT_EQ(fasist_asistencia::generaAsistencia(base(), 1001, QDate(2024, 3, 11)), 1);
    // The date in the condition keeps the enrolment rows unchanged; without it, student 2 would
    // become a studying one.
    base().execute(QStringLiteral("update basasi set asiste = 0 where nrocur = 1001 and feccla = ?"),
                   {QDate(2024, 3, 11)});
    const int before = rows(QStringLiteral("basasi"));
    // The existing row counts as made even though it says absent. Setting it to present again
    // would lose what the user had marked.
    EXPECT_EQ(fasist_asistencia::generaAsistencia(base(), 1001, QDate(2024, 3, 11)), 0);
    EXPECT_EQ(rows(QStringLiteral("basasi")), before);
    EXPECT_EQ(presence(1, QDate(2024, 3, 11)), QVariant(0));
}

TEST_F(RollTest, AStudentEnrolledAfterTheRollWasMadeIsAddedPresentNextTime)
{
    fasist_asistencia::generaAsistencia(base(), 1001, QDate(2024, 3, 11));
    // His period starts on 05/03, before the class, although his enrolment is entered after the
    // roll was made.
    enrol(10, 0, QStringLiteral("240305"), QVariant());
    // The result counts the rows added by this call, not the size of the roll: student 1 already
    // has his.
    EXPECT_EQ(fasist_asistencia::generaAsistencia(base(), 1001, QDate(2024, 3, 11)), 1);
    EXPECT_EQ(presence(10, QDate(2024, 3, 11)), QVariant(1));
}

TEST_F(RollTest, RowsOfStudentsWhoLeftStayOnTheirDates)
{
    // Student 2 abandoned but keeps his row of 04/03; nothing is deleted.
    EXPECT_EQ(fasist_asistencia::generaAsistencia(base(), 1001, QDate(2024, 3, 4)), 0);
    EXPECT_EQ(presence(2, QDate(2024, 3, 4)), QVariant(1));
}

TEST_F(RollTest, NewRowsHoldOnlyTheirKeyAndPresence)
{
    fasist_asistencia::generaAsistencia(base(), 1001, QDate(2024, 3, 11));
    db::Snapshot s = base().snapshot(QStringLiteral("select cuopag, imppag, ini, fin from basasi "
                                                    "where nrocur = 1001 and codalu = 1 and feccla = ?"),
                                     {QDate(2024, 3, 11)});
    ASSERT_FALSE(s.eof());
    EXPECT_EQ(s.value(0).toInt(), 0);
    EXPECT_EQ(s.value(1).toDouble(), 0.0);
    // The period belongs to the enrolment row; attendance rows leave it null.
    EXPECT_TRUE(s.value(2).isNull());
    EXPECT_TRUE(s.value(3).isNull());
}

TEST_F(RollTest, ClassDatesOldestFirstAndTheDateToChoose)
{
    const QList<QDate> dates = fasist_asistencia::fechasDeClase(base(), 1001);
    EXPECT_EQ(dates, (QList<QDate>{QDate(2024, 3, 4), QDate(2024, 3, 6), QDate(2024, 3, 11)}));
    // Course 1002 has no class dates, which gives an empty list.
    EXPECT_TRUE(fasist_asistencia::fechasDeClase(base(), 1002).isEmpty());
    EXPECT_EQ(fasist_asistencia::posicionInicial(dates, QDate(2024, 3, 6)), 1);
    // A date outside the list chooses the first position, not the nearest date: 07/03 gives 0,
    // although 06/03 is at 1.
    EXPECT_EQ(fasist_asistencia::posicionInicial(dates, QDate(2024, 3, 7)), 0);
}

TEST_F(RollTest, ADateIsAClassDateByTheCalendarOrByItsAttendanceRows)
{
    EXPECT_TRUE(fasist_asistencia::esFechaDeClase(base(), 1001, QDate(2024, 3, 11)));   // calendar only
    // Removes 06/03 from the calendar only; student 1's attendance row of that day remains and is
    // enough.
    base().execute(QStringLiteral("delete from clases where nrocur = 1001 and feccla = ?"), {QDate(2024, 3, 6)});
    EXPECT_TRUE(fasist_asistencia::esFechaDeClase(base(), 1001, QDate(2024, 3, 6)));    // attendance only
    EXPECT_FALSE(fasist_asistencia::esFechaDeClase(base(), 1001, k15Marzo));
    EXPECT_FALSE(fasist_asistencia::esFechaDeClase(base(), 1002, QDate(2024, 3, 4)));   // another course's
}

namespace {

struct WeekdayCase
{
    const char *name;
    QDate date;
    // The weekday as the table's text digit, from "1" for Sunday to "7" for Saturday.
    const char *diasem;
};

class AddedClass : public RollTest, public ::testing::WithParamInterface<WeekdayCase> {};

// QDate::dayOfWeek counts from Monday as 1 to Sunday as 7, so the stored digit is that number
// modulo 7, plus 1: Sunday 7 gives 1, Friday 5 gives 6. Sunday and Saturday are the two ends where
// a wrong shift would show.
const WeekdayCase kWeekdays[] = {
    {"sunday", QDate(2024, 3, 17), "1"},  {"monday", QDate(2024, 3, 18), "2"},
    {"friday", QDate(2024, 3, 15), "6"},  {"saturday", QDate(2024, 3, 16), "7"},
};

} // namespace

TEST_P(AddedClass, GetsItsWeekdayWithSundayFirstAndEmptyDetails)
{
    const WeekdayCase &c = GetParam();
    EXPECT_TRUE(fasist_asistencia::agregaClase(base(), 1001, c.date));
    db::Snapshot s = base().snapshot(
        QStringLiteral("select diasem, aula, cancla, hordes, horhas from clases where nrocur = 1001 and feccla = ?"),
        {c.date});
    // Stops here when no row was added, since the values below need a current row.
    ASSERT_FALSE(s.eof());
    EXPECT_EQ(s.value(0).toString(), QString::fromLatin1(c.diasem));
    EXPECT_EQ(s.value(1).toInt(), 0);
    EXPECT_EQ(s.value(2).toInt(), 0);
    EXPECT_EQ(s.value(3).toString(), QString());
    EXPECT_EQ(s.value(4).toString(), QString());
    // A second time finds it there.
    EXPECT_FALSE(fasist_asistencia::agregaClase(base(), 1001, c.date));
    // The refused second call must not have left a duplicate of the date.
    EXPECT_EQ(base().scalar(QStringLiteral("select count(*) from clases where nrocur = 1001 and feccla = ?"),
                            {c.date}).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Weekdays, AddedClass, ::testing::ValuesIn(kWeekdays), ParamName{});

TEST_F(RollTest, CountsPresentAndAbsentRowsOfTheDateEvenWithoutTheStudentRecord)
{
    base().execute(QStringLiteral("update basasi set asiste = 0 where nrocur = 1001 and codalu = 2 and feccla = ?"),
                   {QDate(2024, 3, 4)});
    // A row whose student is gone: not on the roll, still counted.
    base().execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste) values (1001, 77, ?, 1)"),
                   {QDate(2024, 3, 4)});
    const fasist_asistencia::Cuentas c = fasist_asistencia::cuenta(base(), 1001, QDate(2024, 3, 4));
    // Students 1 and 77 are present and student 2 is absent; the counts come from the attendance
    // rows alone.
    EXPECT_EQ(c.presentes, 2);
    EXPECT_EQ(c.ausentes, 1);

    // The query comes with its parameters and is run here as given, so the test sees the list's
    // own rows and columns.
    const fasist_asistencia::Consulta lista = fasist_asistencia::consultaLista(1001, QDate(2024, 3, 4));
    db::Snapshot s = base().snapshot(lista.sql, lista.parametros);
    QList<int> codes;
    for (; !s.eof(); s.moveNext())
        codes << s.value(0).toInt();
    EXPECT_EQ(codes, (QList<int>{1, 2}));   // GARCIA, PEREZ; not 77
    // Field names belong to the query and not to a row, so they can be read after the loop has
    // reached the end. The position of asiste is part of what the list's users rely on.
    EXPECT_EQ(s.fieldName(3), QStringLiteral("asiste"));
}

TEST_F(RollTest, DatesForTheEnrolmentPeriod)
{
    // Month and day are padded to two digits and the century is dropped: 5 March 2024 gives
    // 240305.
    EXPECT_EQ(fasist_asistencia::yymmdd(QDate(2024, 3, 5)), QStringLiteral("240305"));
    EXPECT_EQ(fasist_asistencia::yymmdd(QDate(1999, 12, 31)), QStringLiteral("991231"));
}
