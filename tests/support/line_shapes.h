#pragma once
// The shapes a head-office text file of fixed-width records comes in, as a
// generated space: how its lines end (CR LF, a lone LF, a lone CR), how long
// its lines are against the record (whole, shorter with their trailing
// blanks left out, longer with blanks past the last field), and one oddity
// at a time (line ends typed in a field, a stray CR or LF after a record, a
// line end of another system, an end after the last line, a last line
// without its end). Each shape makes a file of given records, and tells what
// each record holds as a reader must read it.
#include <QByteArray>
#include <QList>

#include <ostream>
#include <string>
#include <vector>

namespace line_shapes {

enum class Ending { CrLf, Lf, Cr };
enum class Length { Whole, Short, Long };

enum class Kind {
    Plain,              // nothing more
    InField,            // `count` of `character` typed in a field of `record`
    AtRecordWidth,      // `character` in a field of the second record, standing at the file's byte offset equal
                        // to the record width (the first line is cut so that it does)
    StrayAfterRecord,   // `character` right after the last position of `record` (every record: -1), before its
                        // line end (longer lines: before their blanks)
    StrayBeforeEnd,     // longer lines: `character` after the blanks of `record` (every record: -1), right
                        // before its line end
    OneCrLf,            // a file of lone line ends whose `record` ends with CR LF
    EndAfterLast,       // `character` after the last line's end
    LastWithoutEnd,     // the last line without its end
};

struct Shape
{
    Ending ending;
    Length length;
    Kind kind = Kind::Plain;
    char character = 0;
    int record = 0;
    int count = 1;

    std::string name() const;
};

void PrintTo(const Shape &shape, std::ostream *os);

// Every shape: each ending with each length and each oddity, with each
// character that is not the file's own line end, at each record it can touch.
std::vector<Shape> space();

// The records a file has in this shape.
constexpr int kRecords = 3;

struct File
{
    bool made = false;               // false: the shape does not apply to these records
    QByteArray content;              // the file
    QList<QByteArray> records;       // each record as a reader must read it: its first positions, up to the
                                     // record's width (a shorter line: all of it)
    QByteArray canonical;            // the same lines, each ended with CR LF and nothing more
};

// The file of `records` (each `width` bytes, blanks past its last field) in
// `shape`, a field's CRs and LFs put at the 0-based position `fieldAt` of
// their record (never its first: a record begins with its key). A shorter
// line holds the first `shortText` positions of its record (shortLength()
// when not given), its trailing blanks left out.
File make(const Shape &shape, const QList<QByteArray> &records, qsizetype width, qsizetype fieldAt,
          qsizetype shortText = 0);

// The length of a line shorter than its record, before its trailing blanks
// are left out (three quarters of the record), and the length of a line
// longer than its record.
qsizetype shortLength(qsizetype width);
qsizetype longLength(qsizetype width);

} // namespace line_shapes
