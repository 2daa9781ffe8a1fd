// Dates: a stored date and date-time read back as the local wall clock,
// compared, shown and written back the same in any time zone (ctest runs this
// executable also under UTC+14 and UTC-11), and typed day-first dates read by
// one rule in the date box and in the grid.
#include "platform/dates.h"
#include "platform/db/database.h"
#include "platform/ui/datagrid_format.h"
#include "platform/ui/datebox.h"
#include "support/param_name.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <ostream>

namespace {

class StoredDates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = db::Database::create(dir.file(QStringLiteral("base1.mdb")), QStringLiteral("clave"));
        db->createTable(db::TableDef(QStringLiteral("clases"),
                                     {db::Field(QStringLiteral("nrocur"), db::FieldType::Long),
                                      db::Field(QStringLiteral("fecha"), db::FieldType::Date)},
                                     {}));
    }

    // The stored text of the class `nrocur`, as another program would read it.
    QString storedText(int nrocur)
    {
        return db->scalar(QStringLiteral("select fecha || '' from clases where nrocur = ?"), {nrocur})
            .toString();
    }

    TestDir dir;
    std::unique_ptr<db::Database> db;
};

TEST_F(StoredDates, ReadBackAsTheLocalWallClockComparedShownAndWrittenTheSame)
{
    const QDate day(2024, 3, 5);
    const QTime morning(9, 7, 3);
    db->execute(QStringLiteral("insert into clases values (1, '2024-03-05 00:00:00'), "
                               "(2, '2024-03-05 09:07:03'), (3, '1900-01-01 00:00:00')"));

    const QVariant date = db->scalar(QStringLiteral("select fecha from clases where nrocur = 1"));
    const QVariant dateTime = db->scalar(QStringLiteral("select fecha from clases where nrocur = 2"));
    const QVariant enrolment = db->scalar(QStringLiteral("select fecha from clases where nrocur = 3"));

    // Read: equal to the local date-time of the same wall clock.
    EXPECT_EQ(date.toDateTime(), QDateTime(day, QTime(0, 0)));
    EXPECT_EQ(dateTime.toDateTime(), QDateTime(day, morning));
    EXPECT_EQ(enrolment.toDateTime(), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    EXPECT_EQ(date.toDate(), day);
    EXPECT_EQ(dates::toDate(dateTime), day);
    EXPECT_EQ(dates::toDateTime(dateTime), QDateTime(day, morning));
    EXPECT_EQ(dates::toDateTime(QStringLiteral("2024-03-05 09:07:03")), QDateTime(day, morning));
    EXPECT_LT(date.toDateTime(), dateTime.toDateTime());

    // Shown: day first, with the time only when there is one.
    EXPECT_EQ(ui::formatValue(date, QString()), QStringLiteral("05/03/2024"));
    EXPECT_EQ(ui::formatValue(dateTime, QString()), QStringLiteral("05/03/2024 09:07:03"));
    EXPECT_EQ(ui::formatValue(dateTime, QStringLiteral("dd/mm/yy hh:mm")), QStringLiteral("05/03/24 09:07"));
    EXPECT_EQ(dates::dayFirst(date.toDate()), QStringLiteral("05/03/2024"));

    // Written back, as read and as a caller makes it: the same text.
    db->execute(QStringLiteral("update clases set fecha = ? where nrocur = 1"), {date});
    db->execute(QStringLiteral("update clases set fecha = ? where nrocur = 2"), {dateTime});
    EXPECT_EQ(storedText(1), QStringLiteral("2024-03-05 00:00:00"));
    EXPECT_EQ(storedText(2), QStringLiteral("2024-03-05 09:07:03"));
    db->execute(QStringLiteral("update clases set fecha = ? where nrocur = 2"), {QDateTime(day, morning)});
    EXPECT_EQ(storedText(2), QStringLiteral("2024-03-05 09:07:03"));
    db->execute(QStringLiteral("update clases set fecha = ? where nrocur = 1"), {day});
    EXPECT_EQ(storedText(1), QStringLiteral("2024-03-05 00:00:00"));
    EXPECT_EQ(dates::canonical(dateTime.toDateTime()), QStringLiteral("2024-03-05 09:07:03"));
    EXPECT_EQ(dates::canonical(enrolment.toDate()), QStringLiteral("1900-01-01 00:00:00"));

    // A date-time of another zone is written by its own wall clock.
    db->execute(QStringLiteral("update clases set fecha = ? where nrocur = 2"),
                {QDateTime(day, morning, Qt::UTC)});
    EXPECT_EQ(storedText(2), QStringLiteral("2024-03-05 09:07:03"));

    // Found by the value read.
    EXPECT_EQ(db->scalar(QStringLiteral("select nrocur from clases where fecha = ?"), {dateTime}), 2);
}

TEST_F(StoredDates, NowWrittenAndReadBackIsStillNowAndToday)
{
    const QDateTime now = QDateTime::currentDateTime();
    db->execute(QStringLiteral("insert into clases values (1, ?)"), {now});
    const QDateTime back = db->scalar(QStringLiteral("select fecha from clases")).toDateTime();
    EXPECT_LE(qAbs(back.secsTo(now)), 1);
    EXPECT_EQ(back.date(), QDate::currentDate());
    EXPECT_EQ(storedText(1), dates::canonical(now));
}

// Sets TZ for the life of the object, so a test can look at a zone with a
// daylight-saving gap whatever zone the run has.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone)
        : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool had_;
    QByteArray old_;
};

TEST_F(StoredDates, AWallClockTheClocksSkippedMovesForwardAndKeepsItsDay)
{
    // Clocks in Santiago de Chile went from 00:00 straight to 01:00 on 8 September 2024.
    const ScopedTimeZone chile("America/Santiago");
    const QDate day(2024, 9, 8);
    ASSERT_NE(day.addDays(-1).startOfDay().offsetFromUtc(), day.addDays(1).startOfDay().offsetFromUtc())
        << "no time-zone data for America/Santiago";
    db->execute(QStringLiteral("insert into clases values (1, '2024-09-08 00:00:00'), "
                               "(2, '2024-09-08 00:30:00'), (3, '2024-09-08 10:00:00')"));
    const QTime expected[] = {QTime(1, 0), QTime(1, 30), QTime(10, 0)};
    db::Snapshot s = db->snapshot(QStringLiteral("select fecha from clases order by nrocur"));
    for (const QTime &time : expected) {
        SCOPED_TRACE(time.toString().toStdString());
        ASSERT_FALSE(s.eof());
        const QDateTime read = s.value(0).toDateTime();
        EXPECT_TRUE(read.isValid());
        EXPECT_EQ(read.date(), day);
        EXPECT_EQ(read.time(), time);
        EXPECT_EQ(s.value(0).toDate(), day);
        s.moveNext();
    }
    EXPECT_EQ(dates::toDate(QStringLiteral("2024-09-08 00:00:00")), day);
    EXPECT_EQ(dates::parseDayFirst(QStringLiteral("08/09/2024")).date(), day);
    EXPECT_EQ(ui::formatValue(dates::toDateTime(QStringLiteral("2024-09-08 00:00:00")),
                              QStringLiteral("dd/mm/yyyy")),
              QStringLiteral("08/09/2024"));
}

// ---- typed dates

struct TypedDate
{
    const char *name;
    const char *typed;
    QDate date;   // null: not a date
};

const TypedDate kTypedDates[] = {
    {"full_year", "05/03/2024", QDate(2024, 3, 5)},
    {"short_year_00", "01/01/00", QDate(2000, 1, 1)},
    {"short_year_29", "31/12/29", QDate(2029, 12, 31)},
    {"short_year_30", "01/01/30", QDate(1930, 1, 1)},
    {"short_year_99", "31/12/99", QDate(1999, 12, 31)},
    {"padded_year_0029", "01/01/0029", QDate(2029, 1, 1)},
    {"padded_year_0030", "01/01/0030", QDate(1930, 1, 1)},
    {"year_1929", "01/01/1929", QDate(1929, 1, 1)},
    {"one_digit_day_and_month", "5/3/24", QDate(2024, 3, 5)},
    {"leap_day", "29/02/2024", QDate(2024, 2, 29)},
    {"no_leap_day", "29/02/2023", QDate()},
    {"month_13", "12/13/2024", QDate()},
    {"three_digit_year", "01/01/029", QDate()},
};

void PrintTo(const TypedDate &value, std::ostream *os)
{
    *os << '"' << value.typed << '"';
}

class TypedDates : public ::testing::TestWithParam<TypedDate> {};

TEST_P(TypedDates, ReadByOneRuleInTheDateBoxAndTheGrid)
{
    const TypedDate &c = GetParam();
    const QString typed = QString::fromLatin1(c.typed);

    EXPECT_EQ(dates::parseDayFirstDate(typed), c.date);

    // The date box holds dd/mm/yyyy only.
    if (typed.size() == 10) {
        EXPECT_EQ(ui::DateBox::read(typed), std::optional<QDate>(c.date));
    }

    // A grid cell of a date field.
    QVariant value;
    QString error;
    const bool ok = ui::parseTyped(typed, db::FieldType::Date, 0, &value, &error);
    EXPECT_EQ(ok, c.date.isValid()) << error.toStdString();
    if (ok) {
        EXPECT_EQ(value.toDateTime(), QDateTime(c.date, QTime(0, 0)));
        EXPECT_EQ(ui::formatValue(value, QStringLiteral("dd/mm/yyyy")), dates::dayFirst(c.date));
    }
}

INSTANTIATE_TEST_SUITE_P(Dates, TypedDates, ::testing::ValuesIn(kTypedDates), ParamName{});

} // namespace
