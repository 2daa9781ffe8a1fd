#pragma once
// Stand-ins for the windows the log-in opens, registered under their names.
#include "platform/ui/form.h"

namespace fake {

class finicio : public ui::Form
{
    Q_OBJECT
};

class fseg : public ui::Form
{
    Q_OBJECT
};

} // namespace fake
