/*
 * Fills the database with a small set of students and enrolments, and reads results back as plain
 * lists of codes. The rows are chosen for their edge cases: missing dates, blank or quoted texts,
 * an enrolment without a student. One reader takes the codes from a query and the other from a
 * grid, so a test can compare what a window lists with what the database holds, order included.
 */
#include "lists_test.h"

#include "platform/db/recordset.h"

#include <QDate>

namespace lists_test {

void ListsTest::addData(db::Database &d)
{
    // Both tables are emptied first, so the codes a test expects come from the rows below alone.
    d.execute(QStringLiteral("delete from basasi"));
    d.execute(QStringLiteral("delete from maealu"));
    // The values are bound, not pasted into the statement, so quotes and commas arrive as they
    // are. The house number repeats the student's code, which makes the addresses differ.
    auto alumno = [&d](int codalu, const QString &apellido, const QString &nombres, const QVariant &nacimiento,
                       const QString &sexo, const QString &estado, const QString &localidad,
                       const QString &barrio, const QString &codest1, const QString &email,
                       const QString &telefono, const QString &obs1) {
        d.execute(QStringLiteral("insert into maealu (codalu, apellido, nombres, fechanacimiento, sexo, estado, "
                                 "localidad, barriop, codest1, email, telefono, obs1, codposp, callep, nrop, "
                                 "pisop, dptop) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {codalu, apellido, nombres, nacimiento, sexo, estado, localidad, barrio, codest1, email,
                   telefono, obs1, QStringLiteral("1000"), QStringLiteral("RIVADAVIA"), QString::number(codalu),
                   QStringLiteral("1"), QStringLiteral("B")});
    };
    alumno(10, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QDate(1990, 8, 15), QStringLiteral("F"),
           QStringLiteral("A"), QStringLiteral("CENTRO"), QStringLiteral("NORTE"), QStringLiteral("01"),
           QStringLiteral("ana@mail.com"), QStringLiteral("4444-1111"), QStringLiteral("uno, dos"));
    // Double quotes in the locality, an e-mail without an @ and empty texts.
    alumno(20, QStringLiteral("PEREZ"), QStringLiteral("JOSE"), QDate(1985, 12, 20), QStringLiteral("M"),
           QStringLiteral("I"), QStringLiteral("SAN \"JOSE\""), QString(), QString(),
           QStringLiteral("sin arroba"), QStringLiteral("555"), QString());
    alumno(30, QStringLiteral("MUÑOZ"), QStringLiteral("MARIA"), QDate(2000, 1, 10), QStringLiteral("F"),
           QStringLiteral("A"), QStringLiteral("CENTRO"), QString(), QString(), QStringLiteral("maria@mail.com"),
           QString(), QString());
    // No birth date, which is a null and not an empty text, and a locality made of two blanks.
    alumno(40, QStringLiteral("LOPEZ"), QStringLiteral("LUIS"), QVariant(), QStringLiteral("M"),
           QStringLiteral("A"), QStringLiteral("  "), QString(), QString(), QString(), QString(), QString());

    d.execute(QStringLiteral("insert into bascur (nrocur, codcur, codpro, codfil, estado) values (1004, 101, 2, 12, 'A')"));
    // These rows share the date 1900-01-01; the last insert below has a real one. As texts,
    // "990315" sorts after "250303".
    auto inscripcion = [&d](int nrocur, int codalu, int asiste, const QVariant &ini, const QVariant &fin) {
        d.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste, ini, fin) "
                                 "values (?, ?, '1900-01-01 00:00:00', ?, ?, ?)"),
                  {nrocur, codalu, asiste, ini, fin});
    };
    // The end is an empty text here and a null in the row for student 20, so both forms of a
    // missing end occur.
    inscripcion(1001, 10, 0, QStringLiteral("240304"), QStringLiteral(""));
    inscripcion(1003, 10, 2, QStringLiteral("230403"), QStringLiteral("230929"));
    inscripcion(1004, 10, 1, QStringLiteral("990315"), QStringLiteral("991120"));
    inscripcion(1001, 20, 1, QStringLiteral("240304"), QVariant());
    inscripcion(1002, 30, 0, QStringLiteral("250303"), QVariant());
    // Student 99 is not in maealu, so a join with the students loses this row.
    inscripcion(1002, 99, 0, QStringLiteral("250303"), QVariant());
    inscripcion(1005, 30, 0, QStringLiteral("250303"), QVariant());
    // The same course and student as the first enrolment, under a real date and with ini and fin
    // not given.
    d.execute(QStringLiteral("insert into basasi (nrocur, codalu, feccla, asiste) values (1001, 10, "
                             "'2024-03-04 00:00:00', 1)"));
}

// Reads the first column in the order of the query, from the program's open database; the query
// must put the code first. No rows give an empty list, and a null counts as 0.
QList<int> ListsTest::codes(const QString &sql, const QVariantList &params)
{
    QList<int> result;
    for (db::Snapshot rows = Module1::baseDatos->snapshot(sql, params); !rows.eof(); rows.moveNext())
        result << rows.value(0).toInt();
    return result;
}

// Takes column 0 of the grid from top to bottom, so the code must be the first column. The result
// compares directly with that of codes().
QList<int> ListsTest::listed(const ui::DataGrid &grid)
{
    QList<int> result;
    for (int row = 0; row < grid.recordCount(); ++row)
        result << grid.value(row, 0).toInt();
    return result;
}

} // namespace lists_test
