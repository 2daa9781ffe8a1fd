#pragma once
// Files of fixed-width records as a branch may get them, drawn at random
// with the records each was made of: every reader's layout; 1 to 50
// records; fields holding any byte (CR, LF, NUL, 0x1A, tab among them) but
// their own line's end; each line whole, shorter (its trailing blanks left
// out) or longer (blanks or text past the record); one kind of line end per
// file, or per part, or per line; strays and empty lines between lines and
// at the end; a DOS end mark; a last line without its end; now and then
// records written one after another without line ends, or a file that
// begins with UTF-8's byte-order mark.
//
// Beside them, the reading of records by the words of its guarantee
// (platform/fs/cp1252.h), slow and plain: every reading of the file, byte by
// byte, counted. The program's reading must give what it gives.
#include "platform/fs/cp1252.h"

#include <QByteArray>
#include <QList>

#include <random>
#include <string>
#include <vector>

namespace record_files {

// A reader of the import and the layout of its file's records.
struct Reader
{
    const char *file;
    cp1252::RecordLayout layout;
};

// The eleven readers' layouts.
const std::vector<Reader> &readers();

// What a file holds, in order: its records and its empty lines.
struct Held
{
    qsizetype start = 0;   // where the record's line begins (an empty line: where its run of line ends begins)
    QByteArray record;     // the record as a reader must read it: its first positions, up to its width (a
                           // shorter line: all of it); empty for an empty line
    bool empty = false;
};

struct Drawn
{
    QByteArray content;
    QList<Held> held;
    // What the reading must tell whatever else it reads: records written one
    // after another without line ends, a UTF-8 byte-order mark.
    bool mustTell = false;
    std::string shape;     // how it was drawn, for a failing test's message

    QList<QByteArray> records() const;
};

// A file for `layout`, drawn with `random`.
Drawn draw(std::mt19937_64 &random, const cp1252::RecordLayout &layout);
// A file of `records` (whole, their key first), in their order, each line
// drawn as above; the line ends a field may hold, typed at the 0-based
// position `typedAt` between two letters (none when it is negative).
Drawn draw(std::mt19937_64 &random, const cp1252::RecordLayout &layout, const QList<QByteArray> &records,
           qsizetype typedAt);

// A line as a reading gives it: where it begins and ends in the content
// (an empty line: where its run of line ends begins, nothing), whether it is
// told, and how many empty lines it stands for.
struct Item
{
    qsizetype start = 0;
    qsizetype end = 0;
    cp1252::Told told = cp1252::Told::No;
    qint64 repeat = 0;   // 0: a line; n: n empty lines

    bool operator==(const Item &o) const = default;
};

// What cp1252::LineReader gives, empty lines side by side taken together.
QList<Item> readByTheProgram(const QByteArray &content, const cp1252::RecordLayout &layout);

// The reading by the guarantee's own words.
struct Reference
{
    QList<Item> items;
    qint64 cost = 0;        // what the layout holds against the readings kept
    bool unclear = false;   // whether the readings kept read some part differently
};
Reference readByTheGuarantee(const QByteArray &content, const cp1252::RecordLayout &layout);

// Where the file and its reading part: empty when the reading gives every
// record it holds where it stands (the records it tells aside) and tells
// every record it does not give, gives nothing else, and gives the empty
// lines between two records it gives; `whole` when it tells nothing.
std::string breaksTheGuarantee(const Drawn &drawn, const QList<Item> &items, qsizetype width);
bool readsWhole(const QList<Item> &items);

// The bytes shown with their CRs and LFs, for messages.
std::string shown(QByteArrayView bytes, qsizetype upTo = 120);

} // namespace record_files
