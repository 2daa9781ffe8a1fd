/*
 * Holds one process-wide context; each set replaces it whole, so fields left out return to their
 * defaults.
 */
#include "platform/ui/program_context.h"

#include <utility>

namespace ui {

namespace {
ProgramContext &stored()
{
    static ProgramContext context;
    return context;
}
} // namespace

void setProgramContext(ProgramContext context)
{
    stored() = std::move(context);
}

const ProgramContext &programContext()
{
    return stored();
}

} // namespace ui
