#pragma once
// The head-office exchange's windows by name, and its readers plugged into
// the import's steps.
namespace exchange {
// The import window "fimp" (the main window's "Im&portación"), the export
// window "fexp" (its "E&xportación") and the student reader of the import's
// steps.
void registerForms();
}
