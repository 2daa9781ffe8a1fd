/*
 * Stacks the three controls vertically and sets how Enter, Esc and validation treat them.
 */
#include "gridwindow.h"

#include <QVBoxLayout>

fgrilla::fgrilla()
{
    setEnterMovesFocus(true);
    auto *layout = new QVBoxLayout(this);
    // Qt's default tab order follows creation order, so Text1 must be created right after the
    // grid.
    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setMinimumSize(520, 240);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    command1 = new QPushButton(QStringLiteral("&Cancelar"), this);
    command1->setObjectName(QStringLiteral("command1"));
    layout->addWidget(DBGrid1);
    layout->addWidget(Text1);
    layout->addWidget(command1);
    setCancelButton(command1);
    // Lets a click act while the grid's pending line stays unsaved.
    setCausesValidation(command1, false);
    resize(560, 340);
}
