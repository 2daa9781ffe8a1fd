#pragma once
// The readings of a head-office file's line ends that the program made
// before its present one, kept as they were: the tests show that every file
// any of them read whole is still read whole, unless two readings the layout
// keeps read it differently.
#include <QByteArray>
#include <QList>

namespace earlier_readings {

// The lines a reading gives, and whether it took each for several records
// run together.
struct Reading
{
    QList<QByteArray> lines;
    QList<bool> runTogether;
};

// The first: a CR LF anywhere ends every line there; otherwise the first
// lone CR or LF met decides; no record width.
Reading earliest(const QByteArray &content);

// The next: the same, but a file without CR LF decided by the byte at the
// record width, and a line end right after a record's width ending it.
Reading cutAtTheWidth(const QByteArray &content, qsizetype width);

// The one before the present: the kind of line end that reads the whole
// file as records of `width`.
Reading wholeFileKinds(const QByteArray &content, qsizetype width);

// Whether a reading gives exactly `records` (each the first `width` bytes of
// its line, the CRs and LFs that end the line's text left out), none run
// together; its empty lines are no records.
bool readsWhole(const Reading &reading, const QList<QByteArray> &records, qsizetype width);

} // namespace earlier_readings
