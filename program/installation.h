#pragma once
// Names every subsystem uses for the installed program's files and records.
#include <QString>

namespace installation {

// The working database in the program folder, as the program spells it.
inline constexpr const char *kWorkingDatabaseFile = "base1.mdb";

// The version marker: the row of the users table whose usuario is this name;
// its password column holds the version the database was brought to.
inline constexpr const char *kVersionMarker = "ZUL001";

// The path of the working database in `folder`: the name found there,
// letter case aside, or the program's spelling when there is none.
QString workingDatabasePath(const QString &folder);

} // namespace installation
