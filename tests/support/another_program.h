#pragma once
// Files written by another program: a plain connection of the engine, keyed
// but without this program's collation, so the indexes it writes are ordered
// by SQLite's own ASCII-only NOCASE, as the standard sqlcipher shell and the
// head office's tools order them.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace fixtures {

// Runs `sql` on the keyed file `path` (made when missing) once for every row
// of `rows`, each bound to the "?" marks (texts and integers); once without
// values when `rows` is empty. Throws std::runtime_error on an error.
void writeAsAnotherProgram(const QString &path, const QString &key, const QString &sql,
                           const QList<QVariantList> &rows = {});

// Names whose order under SQLite's NOCASE (the plain names, "ZETA" among
// them, before every accented one) is far enough from the Spanish order that
// a search of such an index for "ZETA" misses it.
QStringList namesOutOfSpanishOrder();

// Adds to maepro of a file in the shipped layout one teacher for each of
// namesOutOfSpanishOrder(), codes 200 on in that order ("ZETA" is 201), as
// another program would: the text index maepro "nombre" is then out of order
// for this program.
void addTeachersAsAnotherProgram(const QString &path, const QString &key);

} // namespace fixtures
