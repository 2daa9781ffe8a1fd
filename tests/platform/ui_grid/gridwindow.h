#pragma once
// A window built only for the grid tests: the data-bound grid DBGrid1, a text
// box after it in the tab order, and a "&Cancelar" button that causes no
// field checks.
#include "platform/ui/datagrid.h"
#include "platform/ui/form.h"

#include <QLineEdit>
#include <QPushButton>

class fgrilla : public ui::Form
{
    Q_OBJECT
public:
    fgrilla();

    ui::DataGrid *DBGrid1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QPushButton *command1 = nullptr;
};
