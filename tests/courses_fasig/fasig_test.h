#pragma once
// Fixture of the course-assignment tests: the sample installation with a few
// more rows, the enrolment rows read back, and the dialog opened as the
// registration and modification windows open it.
#include "courses/fasig.h"
#include "courses/fasig_operaciones.h"
#include "platform/db/database.h"
#include "program/Module1.h"
#include "resources/strings.h"
#include "support/program_fixture.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace fasig_test {

// An enrolment row as the database holds it.
struct Fila
{
    QVariant asiste, ini, fin, imppag, cuopag;
};

class FasigTest : public ProgramTest
{
protected:
    // The sample's course instances 1001 (PEINADO, open, 04/03/2024 to
    // 30/08/2024), 1002 (COLORIMETRIA, open, from 03/03/2025), 1003 (finished)
    // and enrolments (1001,1) studying, (1001,2) abandoned, (1002,3), (1003,1),
    // with attendance of 1001: student 1 present on 04/03/2024 and 06/03/2024,
    // student 2 on 04/03/2024. Added here:
    // - 1004, course 101, open, without dates;
    // - 1005, course 102, open, from 01/01/2026 to 31/12/2027;
    // - student 4 MONTERO LUIS (document 3 22333444), without enrolments;
    // - an absence of student 1 in 1001 on 11/03/2024, and an enrolment of
    //   student 2 in 9999 (no such course instance) with asiste 5;
    // - the payments table, empty;
    // - prospects of branch 12: MONTERO LUIS with student 4's document and
    //   courses 0, 102, 102; O'MONT with student 2's document and course 102.
    void addData(db::Database &database) override;
    void SetUp() override;

    // The enrolment row of (nrocur, codalu) as committed, read on a connection
    // of its own; nullopt when there is none.
    std::optional<Fila> enrolment(qint32 nrocur, qint32 codalu);
    // Class-day dates (yyyy-mm-dd) of (nrocur, codalu), as committed.
    QStringList classDays(qint32 nrocur, qint32 codalu);
    // A prospect's six courses, as committed.
    QList<int> prospectCourses(qint64 nrodni);
    // A connection of its own to base1.mdb, as another workstation has.
    std::unique_ptr<db::Database> otherWorkstation();
    // Another workstation commits a payment; the number of payments.
    void payFromAnotherWorkstation();
    int payments();

    // Shows the dialog modally as registration (1) or modification (2) does,
    // runs `drive` while it is open, and expects it closed afterwards.
    void open(long alumno, int origen, const std::function<void(fasig &)> &drive);

    // The assigned lines' texts and course numbers.
    static QStringList assignedTexts(const fasig &d);
    static QList<qint32> assignedCourses(const fasig &d);
    // Selects the line of course `nrocur` in `list`; false when it has none.
    static bool select(QListWidget *list, qint32 nrocur);
    static void click(QWidget *control);
    static void doubleClick(QListWidget *list, qint32 nrocur);
    // Types `text` into the date box and leaves it for `target` with a click.
    static void typeDate(fasig &d, const QString &text);

    // Today's unlink code.
    QString todaysCode() const;
};

} // namespace fasig_test
