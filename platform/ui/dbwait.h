#pragma once
// User-interface layer: what the user sees while a write waits for another
// workstation to let the database file go (db::setWaitObserver).
//
// A wait of less than 400 ms shows nothing. After that (at once when the
// other workstation is importing) a small notice over the current window
// says why: "Esperando la base de datos…", or that another workstation is
// importing the head office's data, or has the database to itself (its
// backup), with the seconds waited (beside a window
// too low to show it without hiding its own words); the busy
// pointer shows, and every window keeps painting (the user's clicks and keys
// wait until the write is done, as in any work that takes a moment). The
// notice goes when the wait ends, granted or refused; a refusal is then told
// like any other (ui::reportUntrapped: "La base de datos está ocupada por
// otra estación; intente nuevamente."). The notice never takes the focus
// from the window the user works in. A wait met while a window is being
// painted (a grid reading the rows it shows) shows nothing and processes no
// events: it waits as long, quietly.
//
// ui::Application installs it for the program and the tests.
#include <QString>

class QWidget;

namespace ui {

void installDatabaseWaitNotice();
void removeDatabaseWaitNotice();

// The notice shown now; null while there is none.
QWidget *databaseWaitNotice();
// Whether the events being processed now are those of a wait for another
// workstation (work they would start waits for its end).
bool databaseWaitUnderWay();
// Its text for a wait of `seconds` (another workstation importing or not,
// or holding the file to itself).
QString databaseWaitText(qint64 seconds, bool importing, bool heldExclusively = false);

} // namespace ui
