#pragma once
// A small data set for the demo installation, as a first import from the head
// office would leave it: the branch record, catalogue courses, teachers, the
// branch's course instances with class dates, students with their
// enrolments, and the student numbering. Only the demo uses it.
#include <QByteArray>

namespace db { class Database; }

namespace datamodel {

// Adds the demo rows to a newly shipped database (in one transaction).
void addDemoData(db::Database &database);

// The head office's BASCUR file of the demo's sample archive: the demo's
// course instances with their class calendars, as addDemoData() writes them
// (an import rebuilds the calendar from this file alone).
QByteArray demoBascur();

} // namespace datamodel
