#pragma once
// Fixture of the quick-search tests: the program fixture's installation with
// a base1.mdb of a few tables in the program's layout, the callers' queries,
// and the dialog shown modally through the dialog seam and driven by keys
// and clicks.
//
// Students (maealu, inserted in this order, so the query's own order is
// this one): 3 O'GARA / MAIRA, 1 "GARCIA " (a trailing blank) / ANA MARIA,
// 2 PEREZ / JOSE LUIS, 12 MUÑOZ / LUCIA, 45 DEL_VALLE / SOFIA, 46 DELAVALLE
// / JUANA, 120 LOPEZ / MARGARITA. Enrolled in course 1001 (basasi, dated
// 1900-01-01): 1, 3 and 12; in course 1502: 2.
// Course instances (bascur, with maecur and the teacher 1): 1001 PEINADO,
// 1502 COLORIMETRIA, 1503 DESCUENTO 50% CORTE, 2001 DESCUENTO 50 CORTE,
// 2002 PEINADO 15 AÑOS, all open ("A"); 1003 PEINADO finished ("T").
// Certificate catalogue (maecerti): workshops ("T") 1 PEINADO, 2 CORTE 1\2,
// 12 MAQUILLAJE, 123 BARBERIA; atelier ("A") 5 PEINADO ATELIER.
#include "platform/db/database.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "program/Module1.h"
#include "shell/fBusqRapida.h"
#include "support/program_fixture.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <ostream>

// Texts in failure messages as they read.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}';
}

// The callers' queries and their own values.
struct CallerQuery
{
    int modo;
    QString sql;
    QVariantList params;
};

// The certificate window's student list: every student, no where clause.
CallerQuery allStudents();
// The listings window's student list of one course: a join with a where clause.
CallerQuery studentsOfCourse(int nrocur);
// The main window's course grid with its state filter as a bound value.
CallerQuery openCourses();
// The certificate window's catalogue of one type.
CallerQuery workshops();

class QsearchTest : public ProgramTest
{
protected:
    QsearchTest() : ProgramTest(Base::None) {}

    void SetUp() override;
    void TearDown() override;

    // Sets the caller's query and mode, shows the dialog modally and runs
    // `drive` while it is open. The dialog must be closed by `drive`.
    void run(const CallerQuery &query, const std::function<void(fBusqRapida &)> &drive);

    // The codes the grid shows, in order, as numbers in text form.
    static QStringList codes(const fBusqRapida &d);
    static QString focusName();
    static void type(const QString &text);   // where the keyboard focus is
    static void key(int k);
    static void clickHeader(fBusqRapida &d, int col);
    static void click(QWidget *control);
};
