#pragma once
// A stand-in for the main window, which the log-in opens by name.
#include "platform/ui/form.h"

namespace fake {

class finicio : public ui::Form
{
    Q_OBJECT
};

} // namespace fake
