#pragma once
// What the window layer needs of the program above it, given once at start:
// the counter of open secondary windows, the branch name that ends every
// caption and the database that data-bound grids use by default. The layer
// never includes the program; the program (and the test support) calls
// setProgramContext() before the first window loads.
#include <QString>
#include <functional>

namespace db { class Database; }

namespace ui {

struct ProgramContext {
    // Counted windows add one here when they load and take it off when they
    // unload; no counting while null.
    int *openWindows = nullptr;
    // The text after " - " in captions; empty while unset.
    std::function<QString()> branchName;
    // The database of a grid without one of its own, as it is at each query;
    // none while unset.
    std::function<db::Database *()> defaultDatabase;
};

void setProgramContext(ProgramContext context);
const ProgramContext &programContext();

} // namespace ui
