/*
 * Builds one small, fixed set of demonstration records in two forms: rows inserted into a
 * database, and the same course instances as fixed-width text lines. Both forms read the table
 * kDemoInstances and derive start, end, class dates and value through the same helpers, so a
 * change to the table or a helper reaches both. The months are fixed but the year comes from the
 * clock, so the two outputs agree only when they are produced in the same year. Codes are tied
 * together by hand: instances refer to courses, teachers and students by number.
 */
#include "database/demo_data.h"

#include "exchange/fimp_bascur.h"
#include "platform/dates.h"
#include "platform/db/database.h"

#include <QDate>
#include <QStringList>
#include <QVariantList>

namespace datamodel {

namespace {

QString day(const QDate &date)
{
    return dates::canonical(date);
}

// Goes into the branch columns of instances and students as a number, and into the branch record
// and the text lines padded to three digits, "001".
const int kBranch = 1;

// The branch's course instances: each runs `months` months from the 1st of
// `startMonth` of the current year, one class a week, from `from` to `to`
// o'clock.
struct DemoInstance
{
    int number;
    int course;
    int teacher;
    const char *state;
    int startMonth;
    // Besides the length of the run, this is stored as the number of quotas and, times four, as
    // the class total.
    int months;
    // Free text stored as it stands; nothing derives it from the two times below or checks it
    // against them, so keep the three in step by hand.
    const char *hours;
    // Four characters, like the end time: the text line puts the two side by side, and a longer
    // start would be overwritten by the end.
    const char *from;
    const char *to;
};
// Each course must be one of the codes 101 to 106 and each teacher one of 1 to 4 that
// addDemoData() inserts. The enrolments there name some of these instance numbers literally, so
// renumbering a row means changing them too.
const DemoInstance kDemoInstances[] = {
    {1001, 101, 1, "A", 3, 6, "LU-MI 9 A 11", "0900", "1100"},
    {1002, 102, 2, "A", 4, 4, "MA-JU 18 A 20", "1800", "2000"},
    {1003, 103, 3, "A", 5, 3, "VI 14 A 18", "1400", "1800"},
    {1004, 104, 2, "A", 8, 4, "SA 9 A 13", "0900", "1300"},
    {1005, 105, 4, "T", 2, 6, "LU-MI 18 A 20", "1800", "2000"},
    {1006, 101, 1, "T", 1, 6, "MA-JU 9 A 11", "0900", "1100"},
    {1007, 106, 3, "R", 11, 2, "VI 9 A 13", "0900", "1300"},
    {1008, 102, 2, "C", 6, 4, "LU 14 A 18", "1400", "1800"},
    {1009, 105, 4, "A", 9, 6, "MA-JU 14 A 16", "1400", "1600"},
    {1010, 103, 1, "N", 10, 3, "SA 14 A 18", "1400", "1800"},
};

QDate demoStart(const DemoInstance &b, int year)
{
    return QDate(year, b.startMonth, 1);
}

// Last day of the run, inclusive: the 1st, moved on by whole months, less one day. Instance 1009
// starts on 1 September and runs 6 months, so it ends on the last day of February of the next
// year.
QDate demoEnd(const DemoInstance &b, int year)
{
    return demoStart(b, year).addMonths(b.months).addDays(-1);
}

// Weekly class dates from the start to the end.
QList<QDate> demoClassDates(const DemoInstance &b, int year)
{
    QList<QDate> dates;
    // Stepping by 7 from the 1st gives every class the weekday of that 1st, whatever the hours
    // text says. Six months from 1 March to 31 August yield 27 dates.
    for (QDate d = demoStart(b, year); d <= demoEnd(b, year); d = d.addDays(7))
        dates.append(d);
    return dates;
}

QString demoWeekday(const QDate &d)
{
    // Qt numbers Monday 1 to Sunday 7; the remainder turns this into Sunday 1, Monday 2, up to
    // Saturday 7.
    return QString::number(d.dayOfWeek() % 7 + 1);
}

// Charged for every instance, independently of the quota held in the course's own row.
const double kDemoQuota = 1500;

double demoCourseValue(const DemoInstance &b)
{
    // A 6-month instance is worth 6 * 1500 + 2000 = 11000. The text line reserves five digits for
    // the whole part, so the result must stay below 100000.
    return b.months * kDemoQuota + 2000;
}

} // namespace

// Fills tables that must already exist. The codes are fixed and the inserts plain, with no check
// for rows already there, so it is meant for a database without these records. All inserts share
// one transaction, committed only after the last.
void addDemoData(db::Database &database)
{
    db::Transaction transaction(database);

    // The second value is 43 characters long: the three-digit branch code, then the name padded
    // with blanks to 40.
    database.execute(QStringLiteral("insert into tatitulomaefil (tatitulo, maefil1, maefil2) values (?, ?, ?)"),
                     {QStringLiteral("CASA CENTRAL"),
                      QStringLiteral("%1").arg(kBranch, 3, 10, QLatin1Char('0'))
                          + QStringLiteral("FILIAL DEMO").leftJustified(40),
                      QString()});

    struct Course { int code; const char *name; int classes; int quotas; double quota; const char *level; const char *gives; };
    const Course courses[] = {
        {101, "PEINADO", 24, 6, 1500, "B", "D"},
        {102, "COLORIMETRIA", 16, 4, 1800, "P", "C"},
        {103, "MAQUILLAJE SOCIAL", 12, 3, 1400, "B", "C"},
        {104, "MANICURIA", 16, 4, 1200, "B", "D"},
        {105, "CORTE DE CABELLO", 24, 6, 1600, "B", "D"},
        {106, "DEPILACION", 8, 2, 1100, "I", "A"},
    };
    for (const Course &c : courses)
        database.execute(QStringLiteral("insert into maecur (codcur, descri, desext1, desext2, desext3, estado, "
                                        "basper, cancla, vezsem, horcla, hortot, cancuo, impcuo, certif, "
                                        "impcur, impder, observ) "
                                        "values (?, ?, '', '', '', 'A', ?, ?, 2, 2, ?, ?, ?, ?, 0, 0, '')"),
                         {c.code, QString::fromUtf8(c.name), QString::fromLatin1(c.level), c.classes,
                          c.classes * 2, c.quotas, c.quota, QString::fromLatin1(c.gives)});

    const char *teachers[] = {"PEREZ JUAN", "GOMEZ MARIA", "FERNANDEZ LUCIA", "NUÑEZ CARLOS"};
    // The code is the position in the list plus one, which is what the instances' teacher numbers
    // refer to; reordering the names reassigns the courses.
    for (int i = 0; i < 4; ++i)
        database.execute(QStringLiteral("insert into maepro (codigo, nombre, domici, locali, codpos, codpro, "
                                        "telefo, celular, email, obser1, obser2, obser3, estado, titulo, califi) "
                                        "values (?, ?, '', 'CORDOBA', '5000', 'X', '', '', '', '', '', '', 'A', "
                                        "'', '')"),
                         {i + 1, QString::fromUtf8(teachers[i])});

    const int year = QDate::currentDate().year();
    for (const DemoInstance &b : kDemoInstances) {
        // Values bind by position, skipping the literals in the statement. The first date is a
        // week before the start, so instance 1006, starting on 1 January, gets 25 December of the
        // previous year.
        database.execute(QStringLiteral("insert into bascur (nrocur, codcur, codpro, codfil, observ, estado, "
                                        "cancuo, impcuo, fecres, fecini, canini, fecfin, canfin, horario, "
                                        "clatot, valcur) values (?, ?, ?, ?, '', ?, ?, ?, ?, ?, 0, ?, 0, ?, ?, ?)"),
                         {b.number, b.course, b.teacher, kBranch, QString::fromLatin1(b.state), b.months, kDemoQuota,
                          day(demoStart(b, year).addDays(-7)), day(demoStart(b, year)), day(demoEnd(b, year)),
                          QString::fromLatin1(b.hours), b.months * 4, demoCourseValue(b)});
        for (const QDate &d : demoClassDates(b, year))
            database.execute(QStringLiteral("insert into clases (nrocur, feccla, diasem, aula, cancla, hordes, horhas) "
                                            "values (?, ?, ?, 1, 1, ?, ?)"),
                             {b.number, day(d), demoWeekday(d), QString::fromLatin1(b.from), QString::fromLatin1(b.to)});
    }

    const char *surnames[] = {"GARCIA", "LOPEZ", "MARTINEZ", "RODRIGUEZ", "GONZALEZ", "PEREZ", "SANCHEZ",
                              "ROMERO", "ALVAREZ", "TORRES", "RUIZ", "DIAZ", "MORENO", "MUÑOZ", "ACOSTA",
                              "BENITEZ", "MEDINA", "HERRERA", "SUAREZ", "AGUIRRE"};
    const char *names[] = {"ANA MARIA", "LAURA", "SOFIA", "VALENTINA", "CAMILA", "MARTINA", "LUCIA",
                           "FLORENCIA", "AGUSTINA", "MICAELA", "JULIETA", "CAROLINA", "PAULA", "ROCIO",
                           "NATALIA", "GABRIELA", "VERONICA", "SILVINA", "MARCELA", "BELEN"};
    // Must not exceed the length of either name list, both of which hold 20 entries and are
    // indexed without a check.
    const int students = 20;
    for (int i = 0; i < students; ++i) {
        // Birth dates stay valid because the day never passes 27: i = 13 gives 14 February 1993.
        // The enrolment date must remain the last element, since the insert appends a copy of it
        // as the modification date.
        QVariantList values{i + 1, QString::fromUtf8(surnames[i]), QString::fromUtf8(names[i]),
                            QStringLiteral("5000"), QStringLiteral("SAN MARTIN"), QString::number(100 + i * 7),
                            QStringLiteral("CORDOBA"), QStringLiteral("351-4%1").arg(100000 + i * 37),
                            kBranch, kBranch, 3, 30000000 + i * 104729,
                            day(QDate(1980 + i, i % 12 + 1, i % 27 + 1)), day(QDate(year, 3, 1))};
        database.execute(QStringLiteral("insert into maealu (codalu, apellido, nombres, codposp, callep, nrop, "
                                        "pisop, dptop, barriop, provinciap, localidad, telefono, entre1, entre2, "
                                        "horari, filori, filact, estpri, estsec, estter, estuni, tipodocumento, "
                                        "nrodocumento, nacionalidad, fechanacimiento, fechaalta, fechamodificacion, "
                                        "sexo, estciv, estado, codest1, codest2, codest3, codest4, codest5, "
                                        "codest6, obs1, obs2, obs3, alergi, epilep, diabet, asmati, hipert, "
                                        "embara, tratam, causa, cobmed, nomcob, nrocob, telcob, clave1, clave2, "
                                        "email) values (?, ?, ?, ?, ?, ?, '', '', '', 'X', ?, ?, '', '', '', ?, ?, "
                                        "'S', 'S', 'N', 'N', ?, ?, 'ARGENTINA', ?, ?, ?, 'F', 'S', 'A', '', '', '', "
                                        "'', '', '', '', '', '', 'N', 'N', 'N', 'N', 'N', 'N', 'N', '', 'N', '', '', "
                                        "'', 0, 0, '')"),
                         values << values.last());
    }

    // Each student in one or two open courses.
    for (int i = 0; i < students; ++i) {
        const int firsts[] = {1001, 1002, 1003, 1004, 1009};
        QList<int> enrolled{firsts[i % 5]};
        // Every third student, starting with the first, also joins 1005. That number is not among
        // the first choices, so no student is entered twice in one course; student 4 (i = 3) gets
        // 1004 and 1005.
        if (i % 3 == 0)
            enrolled << 1005;
        for (int course : enrolled)
            database.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, cuopag, imppag, asiste) "
                                            "values (?, ?, '1900-01-01 00:00:00', 0, 0, 0)"),
                             {course, i + 1});
    }

    // Stores 20, the highest student code inserted above, so it follows the student count.
    database.execute(QStringLiteral("insert into tanumero (codcom, period, numero) values ('A', 99, ?)"), {students});
    transaction.commit();
}

// Returns one line per instance, each padded with blanks to kLargoLinea and ended by CR LF, the
// last included. Fields not written here stay blank.
QByteArray demoBascur()
{
    const int year = QDate::currentDate().year();
    // Each field written over a line of blanks at its 1-based position.
    const auto put = [](QByteArray &line, int position, const QByteArray &value) {
        // Replaces as many bytes as it writes, so the line keeps its length and later positions
        // stay right, provided the field lies inside the line.
        line.replace(position - 1, value.size(), value);
    };
    // Pads with zeros but never cuts: a value wider than its field would run into the next one.
    const auto number = [](qint64 value, int width) { return QByteArray::number(value).rightJustified(width, '0'); };
    const auto yyyymmdd = [](const QDate &d) { return d.toString(QStringLiteral("yyyyMMdd")).toLatin1(); };
    QByteArray file;
    for (const DemoInstance &b : kDemoInstances) {
        QByteArray line(fimp_bascur::kLargoLinea, ' ');
        put(line, 1, number(b.number, 6));
        put(line, 7, number(b.course, 3));
        put(line, 10, number(b.teacher, 3));
        put(line, 13, number(kBranch, 3));
        put(line, 196, b.state);
        put(line, 197, number(b.months, 2));
        // The conversion drops any fraction, so the two digits appended are zeros: 1500 becomes
        // "000150000", filling positions 199 to 207 right up to the date at 208.
        put(line, 199, number(qint64(kDemoQuota), 7) + "00");
        put(line, 208, yyyymmdd(demoStart(b, year).addDays(-7)));
        put(line, 216, yyyymmdd(demoStart(b, year)));
        put(line, 224, "00");
        put(line, 226, yyyymmdd(demoEnd(b, year)));
        put(line, 234, "00");
        const QList<QDate> dates = demoClassDates(b, year);
        // Slots count from 1 while the list counts from 0. Dates beyond kClases are left out of
        // the line, though addDemoData() inserts them all, and unused slots remain blank.
        for (int k = 1; k <= dates.size() && k <= fimp_bascur::kClases; ++k) {
            const QDate &d = dates.at(k - 1);
            const int at = fimp_bascur::inicioClase(k);
            // Day first here, unlike the year-first dates at the head of the line: 1 March is
            // written 0103 and then the year.
            put(line, at, d.toString(QStringLiteral("ddMMyyyy")).toLatin1());
            put(line, at + 8, demoWeekday(d).toLatin1());
            put(line, at + 9, "1");    // aula
            put(line, at + 11, "1");   // cancla
            put(line, at + 14, b.from);
            put(line, at + 18, b.to);
        }
        put(line, 3756, b.hours);
        put(line, 3816, number(b.months * 4, 3));
        put(line, 3819, number(qint64(demoCourseValue(b)), 5) + "00");
        file += line + "\r\n";
    }
    return file;
}

} // namespace datamodel
