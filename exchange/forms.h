#pragma once
// The head-office exchange's windows by name.
namespace exchange {
// The import window "fimp" (the main window's "Im&portación") and the export
// window "fexp" (its "E&xportación").
void registerForms();
}
