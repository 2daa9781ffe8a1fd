#pragma once
// The printing dialog and the reports it runs, registered by name and kind.

namespace printing {

// Registers the dialog "fimpr", as the program's printing dialog for the
// reports the windows ask for (informe::registra), and every report
// procedure by its kind.
void registerForms();

} // namespace printing
