#pragma once
// The printing dialog and the reports it runs, registered by name and code.

namespace printing {

// Registers the dialog "fimpr" and every report procedure by its code.
void registerForms();

} // namespace printing
