#pragma once
// The prospects' windows by name: the prospects window "fintcur", which the
// main window opens.
namespace prospects {
void registerForms();
}
