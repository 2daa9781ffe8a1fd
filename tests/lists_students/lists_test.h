#pragma once
// Fixture of the student-list tests: the sample installation with its
// students and enrolments replaced by a small set whose every filter has a
// known answer.
//
// Students (in the order added): 10 GARCIA ANA, born 15/08/1990, F, active,
// CENTRO / NORTE, codest1 "01", ana@mail.com, obs1 "uno, dos"; 20 PEREZ JOSE,
// born 20/12/1985, M, inactive, locality SAN "JOSE", an e-mail without "@";
// 30 MUÑOZ MARIA, born 10/01/2000, F, active, CENTRO, maria@mail.com;
// 40 LOPEZ LUIS, no birth date, M, active, a blank locality, no e-mail.
// Course instances: the sample's 1001 (course 101, teacher 1), 1002 (102,
// teacher 2), 1003 (103, teacher 1), and 1004 (course 101, teacher 2).
// Enrolments: (1001,10) studying from 240304; (1003,10) finished 230403 to
// 230929; (1004,10) abandoned 990315 to 991120; (1001,20) abandoned from
// 240304; (1002,30) studying from 250303; (1002,99) of a student that does
// not exist; (1005,30) of a course instance that does not exist; and a class
// row of 1001 for student 10.
#include "platform/db/database.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "resources/strings.h"
#include "support/program_fixture.h"

#include <QList>
#include <functional>

namespace lists_test {

// A window opened by name that tells the test when it is shown.
class fvisita : public ui::Form
{
    Q_OBJECT
public:
    fvisita(const QString &name, std::function<void(ui::Form &)> shown) : shown_(std::move(shown))
    {
        setObjectName(name);
    }

protected:
    void onActivate() override
    {
        if (shown_)
            shown_(*this);
    }

private:
    std::function<void(ui::Form &)> shown_;
};

class ListsTest : public ProgramTest
{
protected:
    void addData(db::Database &database) override;
    // The student codes of the rows of a query run on the program's connection.
    static QList<int> codes(const QString &sql, const QVariantList &params);
    // The student codes the grid lists, in its order.
    static QList<int> listed(const ui::DataGrid &grid);
};

} // namespace lists_test
