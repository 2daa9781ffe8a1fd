#pragma once
// The prospects' windows by name: the prospects window "fintcur", which the
// main window opens, and its search dialog "fbuscaint".
namespace prospects {
void registerForms();
}
