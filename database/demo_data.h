#pragma once
// A small data set for the demo installation, as a first import from the head
// office would leave it: the branch record, catalogue courses, teachers, the
// branch's course instances with class dates, students with their
// enrolments, and the student numbering. Only the demo uses it.
namespace db { class Database; }

namespace datamodel {

// Adds the demo rows to a newly shipped database (in one transaction).
void addDemoData(db::Database &database);

} // namespace datamodel
