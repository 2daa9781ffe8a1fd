/*
 * Prepares the extra rows, runs the assignment dialog modally and reads back what it left in the
 * database. open() sets the two Module1 globals, registers the test's steps and only then shows
 * the dialog, because showModal() returns only once it is closed. The readers and the simulated
 * second workstation use connections of their own, so they see committed rows and not changes the
 * dialog still holds. An enrolment and the class days of the same student and course share the
 * table basasi and are told apart by feccla, which is 1900-01-01 for the enrolment.
 */
#include "fasig_test.h"

#include "database/upgrade.h"
#include "platform/ui/form.h"

#include <QApplication>

namespace fasig_test {

namespace {

// Gives the stored form of a date, with midnight as the time: "2024-03-11" becomes "2024-03-11
// 00:00:00". The queries below compare feccla with text of this form.
QString day(const char *iso)
{
    return QString::fromLatin1(iso) + QStringLiteral(" 00:00:00");
}

} // namespace

void FasigTest::addData(db::Database &d)
{
    d.createTable(datamodel::pagos());
    // fecini and fecfin are left out, so they stay null and this course sets no limits on a start
    // date.
    d.execute(QStringLiteral("insert into bascur (nrocur, codcur, codpro, codfil, estado, horario)"
                             " values (1004, 101, 1, 12, 'A', 'VI 14 A 16')"));
    d.execute(QStringLiteral("insert into bascur (nrocur, codcur, codpro, codfil, estado, horario, fecini, fecfin)"
                             " values (1005, 102, 2, 12, 'A', 'SA 9 A 13', ?, ?)"),
              {day("2026-01-01"), day("2027-12-31")});
    d.execute(QStringLiteral("insert into maealu (codalu, apellido, nombres, tipodocumento, nrodocumento,"
                             " fechanacimiento) values (4, 'MONTERO', 'LUIS', 3, 22333444, ?)"),
              {day("2000-02-29")});
    d.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste) values (1001, 1, ?, 0)"),
              {day("2024-03-11")});
    d.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste, ini) values (9999, 2, ?, 5, '240101')"),
              {day("1900-01-01")});
    // Course 102 stands twice on purpose, so a test can see that a removal clears one place and
    // not both.
    d.execute(QStringLiteral("insert into intcur (codfil, tipdni, nrodni, codcur1, codcur2, codcur3, codcur4,"
                             " codcur5, codcur6, nomint) values (12, 3, 22333444, 0, 102, 102, 0, 0, 0,"
                             " 'MONTERO LUIS')"));
    // The doubled quote is SQL's way to write one quote inside a text.
    d.execute(QStringLiteral("insert into intcur (codfil, tipdni, nrodni, codcur1, codcur2, codcur3, codcur4,"
                             " codcur5, codcur6, nomint) values (12, 3, 28999888, 102, 0, 0, 0, 0, 0,"
                             " 'O''MONT')"));
}

void FasigTest::SetUp()
{
    ProgramTest::SetUp();
    // The word has to be in values before setCurrent() hands them over; todaysCode() builds on the
    // same word.
    values.unlinkWord = QStringLiteral("AB12CD34");
    settings::setCurrent(values);
    // The coincidence dialog as a stand-in that the tests drive.
    ui::registerFormMaker(QStringLiteral("fexist"), []() -> ui::Form * {
        // A form already loaded is returned as it is, so asking twice does not make two.
        if (ui::Form *loaded = ui::findForm(QStringLiteral("fexist")))
            return loaded;
        auto *f = new ui::Form();
        // findForm() looks a form up by this name, so without it the check above would not find
        // the form again.
        f->setObjectName(QStringLiteral("fexist"));
        f->load();
        return f;
    });
}

void FasigTest::payFromAnotherWorkstation()
{
    // Would wait out the busy timeout and fail while this program held a lock.
    otherWorkstation()->execute(
        QStringLiteral("insert into pagos (fechahora, curso, alu, descrip, codpag, importe, aux1, aux2)"
                       " values ('2026-12-07 10:00:00', 1001, 2, 'CUOTA 2', 2, 1500, 'ANA', 0)"));
}

int FasigTest::payments()
{
    return otherWorkstation()->scalar(QStringLiteral("select count(*) from pagos")).toInt();
}

std::unique_ptr<db::Database> FasigTest::otherWorkstation()
{
    return db::Database::open(base1(), values.password);
}

std::optional<Fila> FasigTest::enrolment(qint32 nrocur, qint32 codalu)
{
    auto other = otherWorkstation();
    db::Snapshot s = other->snapshot(
        QStringLiteral("select asiste, ini, fin, imppag, cuopag from basasi"
                       " where nrocur = ? and codalu = ? and feccla = '1900-01-01 00:00:00'"),
        {nrocur, codalu});
    // No row is a normal answer here: tests use it to show that nothing was written.
    if (s.eof())
        return std::nullopt;
    return Fila{s.value(0), s.value(1), s.value(2), s.value(3), s.value(4)};
}

QStringList FasigTest::classDays(qint32 nrocur, qint32 codalu)
{
    auto other = otherWorkstation();
    // The first ten characters are the date without its time, and text in year-month-day order
    // sorts by date.
    db::Snapshot s = other->snapshot(
        QStringLiteral("select substr(feccla, 1, 10) from basasi where nrocur = ? and codalu = ?"
                       " and feccla <> '1900-01-01 00:00:00' order by feccla"),
        {nrocur, codalu});
    QStringList out;
    for (; !s.eof(); s.moveNext())
        out << s.value(0).toString();
    return out;
}

QList<int> FasigTest::prospectCourses(qint64 nrodni)
{
    auto other = otherWorkstation();
    db::Snapshot s = other->snapshot(
        QStringLiteral("select codcur1, codcur2, codcur3, codcur4, codcur5, codcur6 from intcur"
                       " where nrodni = ?"),
        {nrodni});
    QList<int> out;
    // A prospect not found gives an empty list, not six zeros. Only the first matching row is
    // read.
    if (!s.eof())
        for (int k = 0; k < 6; ++k)
            out << s.value(k).toInt();
    return out;
}

void FasigTest::open(long alumno, int origen, const std::function<void(fasig &)> &drive)
{
    Module1::alumnoActual = alumno;
    Module1::origenAsignacion = origen;
    // Registered before showModal(), which blocks until the dialog closes; drive has to close it.
    // The window is made active first because the date box check depends on focus.
    script().modal(QStringLiteral("fasig"), [&](ui::Form &f) {
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        settle();
        drive(static_cast<fasig &>(f));
        settle();
    });
    ui::Form *f = ui::formByName(QStringLiteral("fasig"));
    ASSERT_NE(f, nullptr);
    f->showModal();
    EXPECT_EQ(ui::findForm(QStringLiteral("fasig")), nullptr) << "the dialog stayed open";
    // Deferred deletions are carried out now, so a second open() in the same test does not meet
    // the old form.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList FasigTest::assignedTexts(const fasig &d)
{
    QStringList out;
    for (int i = 0; i < d.List1->count(); ++i)
        out << d.List1->item(i)->text();
    return out;
}

QList<qint32> FasigTest::assignedCourses(const fasig &d)
{
    QList<qint32> out;
    for (int i = 0; i < d.List1->count(); ++i)
        out << qint32(d.List1->item(i)->data(Qt::UserRole).toLongLong());
    return out;
}

bool FasigTest::select(QListWidget *list, qint32 nrocur)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toLongLong() == nrocur) {
            // Makes the row current from code, without a mouse event, so no click handling is set
            // off.
            list->setCurrentRow(i);
            return true;
        }
    return false;
}

void FasigTest::click(QWidget *control)
{
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 2, control->height() / 2));
    settle();
}

void FasigTest::doubleClick(QListWidget *list, qint32 nrocur)
{
    ASSERT_TRUE(select(list, nrocur));
    const QRect r = list->visualItemRect(list->currentItem());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    settle();
}

// Leaves the focus in the box. The check made on leaving it runs when the test next clicks another
// control.
void FasigTest::typeDate(fasig &d, const QString &text)
{
    ui::DateBox *box = d.MaskEdBox1[0];
    box->setFocus(Qt::OtherFocusReason);
    settle();
    box->selectAll();
    box->setText(text);
    settle();
}

QString FasigTest::todaysCode() const
{
    // The day is padded to two digits: on the 7th the code is AB12CD3407.
    return values.unlinkWord + QStringLiteral("%1").arg(QDate::currentDate().day(), 2, 10, QLatin1Char('0'));
}

} // namespace fasig_test
