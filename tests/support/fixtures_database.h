#pragma once
// Test databases: the layout of earlier releases of the working database, and
// a small data set that fits every layout.
#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <memory>

namespace fixtures {

enum class EarlierLayout {
    // A file of the release before version 2.0.0, never started by this one:
    // bascur.nrocur a 16-bit integer (SHORT INTEGER), the users table named
    // "usuarios" without the version marker row, maecur without tipo (17
    // columns), basasi with the payment columns cuopag/imppag and without
    // ini/fin (6 columns), no pagos and no Tabla1, and the old stored queries
    // Consulta2 and Consulta3 (as views).
    Before200,
    // The same earlier layout after this release has started on it once and
    // upgraded it: bascur.nrocur still a 16-bit integer, the users table
    // renamed "usuarios_1" with the version marker "ZUL001" at 1200, maecur
    // with tipo last, basasi with ini/fin last, pagos and Tabla1 as the
    // upgrade makes them (pagos.curso a 32-bit integer). No stored queries,
    // no deudas, no certificate tables, intcur without the shift columns.
    Upgraded200,
};

// The table definitions of an earlier layout (the users table under the name
// the layout gives it).
QList<db::TableDef> earlierTables(EarlierLayout layout);

// Creates a new file at `path`, keyed with `key`, in the earlier layout, with
// no rows but the version marker of Upgraded200. Returns it open.
std::unique_ptr<db::Database> createEarlierDatabase(const QString &path, const QString &key,
                                                    EarlierLayout layout);

// A newly shipped file of the newer layout, as the head office sends it to
// replace an earlier working database (BASEN.MDB): the shipped tables with
// pagos and Tabla1 as the version-2.0.0 upgrade makes them, the users table
// named "usuarios" holding one account of its own, SOPORTE (password 321,
// level 1), and no other row; keyed with `key` (the older database password).
inline constexpr const char *kNewLayoutAccount = "SOPORTE";
void createNewLayoutFile(const QString &path, const QString &key);

// --- The sample data set --------------------------------------------------
// Branch 012 "CENTRO"; three catalogue courses (101 PEINADO, 102
// COLORIMETRIA, 103 MAQUILLAJE SOCIAL, the last inactive); three teachers
// (1 GOMEZ MARIA, 2 PEREZ JUAN, 3 LOPEZ ANA inactive); three course instances
// of the branch (1001: course 101, teacher 1, open, 2024-03-04 to
// 2024-08-30; 1002: course 102, teacher 2, open, from 2025-03-03 with no end
// date; 1003: course 103, teacher 1, finished, 2023-04-03 to 2023-09-29);
// three class dates of 1001; three students (1 GARCIA ANA, 2 PEREZ JOSE LUIS,
// 3 MUÑOZ MARIA) and the student counter ("A", 99) at 3; four enrolments
// ((1001,1) studying, (1001,2) abandoned, (1002,3) studying, (1003,1)
// studying) and three attendance rows of 1001 on 2024-03-04 (students 1 and
// 2) and 2024-03-06 (student 1); three prospects (two of branch 12, one of
// branch 7); two accounts, ADMIN (password 123, level 1) and ANA (password
// 456, level 3), stored encoded.
// Payments: in the Before200 layout, cuopag/imppag of the attendance rows of
// 2024-03-04 (payment code 1, 1500 each); in a layout with pagos, the same
// two payments as pagos rows and zeros in basasi. Enrolment rows carry
// ini/fin where the layout has them.
// Values are written only into the columns the table has, so the set fits
// the shipped layout and both earlier layouts; the users go into whichever
// of "usuarios" and "usuarios_1" exists.
inline constexpr int kSampleBranch = 12;
inline constexpr int kSampleStudents = 3;
inline constexpr int kSampleCourseInstances = 3;
inline constexpr int kSampleEnrolments = 4;
inline constexpr int kSampleAttendanceRows = 3;

// The branch record as the start-up reads it (maefil1 followed by maefil2):
// "012" and the name "CENTRO" padded to 40 characters.
QString sampleBranchRecord();

void addSampleData(db::Database &database);

// Leaves beside the database `path` (keyed with `key`) the rollback journal
// of a write interrupted halfway, as a workstation that stopped in the middle
// of one leaves it, with the permissions `mode`: the next connection that
// reads the file must first undo that write. The database file stays as it
// was. False when the journal could not be left.
bool leaveInterruptedWrite(const QString &path, const QString &key, int mode);

// `size` bytes that are no file of any kind (the same ones every time).
QByteArray noise(qsizetype size);

} // namespace fixtures
