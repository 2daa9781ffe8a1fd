#pragma once
// The prospects' windows by name: the prospects window "fintcur", which the
// main window opens, its search dialog "fbuscaint" and its availability
// listing "flistaint".
namespace prospects {
void registerForms();
}
