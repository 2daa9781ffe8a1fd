#pragma once
// The numbered string table: captions, tooltips, list entries and messages of
// the program, in Spanish, compiled into the program from resources/strings.txt.
//
// Asking for a number the table does not hold is a programming error: it stops
// a debug build at once (and a test checks every res(<number>) in the
// sources); a release build gives an empty text.
#include <QList>
#include <QMap>
#include <QString>

QString res(int n);

namespace strings {

// Path of the table inside the program's resources.
inline constexpr const char *resourcePath = ":/resources/strings.txt";

// True when the table holds text `n`.
bool has(int n);

// Every number of the table, in increasing order.
QList<int> numbers();

// The table parsed from its file content. A malformed line (no number, no TAB,
// a number out of order or given twice) is reported in `error` (when given)
// and ends the parse with an empty table.
QMap<int, QString> parse(const QByteArray &content, QString *error = nullptr);

} // namespace strings
