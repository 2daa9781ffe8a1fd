#pragma once
// Files of fixed-width records as a branch may get them, drawn at random
// with what each was made of: every reader's layout; 1 to 50 records; fields
// holding any byte (CR, LF, NUL, 0x1A, tab among them) but their own line's
// end, now and then a line end typed in a field followed by digits; each
// line whole, shorter (its trailing blanks left out), longer (blanks, with
// strays among them up to and past twice the record's width, or text past
// the record) or a position short of or past the record; one kind of line
// end per file, per part, per line, or for all but the last one or two
// lines; files joined from two with different line ends, and CR LF files
// copied through a tool that doubled every CR; bad records among good ones
// (a key with a blank or a letter among its digits, a blank key, a line of
// blanks); strays and empty lines between lines and at the end; a DOS end
// mark; a last line without its end; now and then records written one after
// another without line ends, or a file that begins with UTF-8's byte-order
// mark.
//
// Beside them, the reading of records by the words of its guarantee
// (platform/fs/cp1252.h), slow and plain: every reading of the file, byte by
// byte, counted. And the judge of a reading by what the file was made of,
// through the readers' own rules: a line without a key is a record with
// errors (a master file tells it by its number; the others skip it), a
// blank line ends a master file.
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
    bool master;   // it reads the file's records up to its first blank line, telling each bad one by its number
};

// The eleven readers' layouts.
const std::vector<Reader> &readers();

// The families of files the drawing makes, as bits of Drawn::families.
enum Family : unsigned {
    kPlain = 1u << 0,            // none of the below
    kTyped = 1u << 1,            // line ends typed in fields
    kDigitsAfterTyped = 1u << 2, // digits right after a line end typed in a field
    kStrays = 1u << 3,           // strays between lines, before the first, after the last
    kEmptyLines = 1u << 4,
    kMixedEnds = 1u << 5,        // line ends of another kind by part or line by line
    kLastOther = 1u << 6,        // the last one or two lines end with another kind
    kJoined = 1u << 7,           // two files of different line ends joined
    kDoubledCr = 1u << 8,        // a CR LF file whose CRs were doubled
    kBadRecord = 1u << 9,        // bad records among good ones
    kWidthOff = 1u << 10,        // lines a position short of or past the record
    kFarStray = 1u << 11,        // a stray among blanks past a record, up to and past twice its width
    kKeyBlanks = 1u << 12,       // keys with blanks around their digits
    kNoLastEnd = 1u << 13,
    kEndMark = 1u << 14,
    kTogether = 1u << 15,        // records one after another without line ends
    kUtf8 = 1u << 16,
    kLonger = 1u << 17,          // lines longer than the record (blanks or text past it)
    // Files as a branch gets them (drawAsABranchGetsIt):
    kAsWritten = 1u << 18,       // CR LF, as the head office writes them
    kEditor = 1u << 19,          // through an editor: trailing blanks left out, its own line ends, lines added
    kConverter = 1u << 20,       // converted: every CR LF made an LF, or a CR
    kJoin = 1u << 21,            // two of them joined
    kRemark = 1u << 22,          // a remark typed over several lines (lone LFs or CRs) in a field
    kBlankLine = 1u << 23,       // a blank or an empty line
    // Harder ones:
    kJoinedKinds = 1u << 24,     // two files of different line ends joined
    kEachOtherwise = 1u << 25,   // each line ending another way
};
inline constexpr int kFamilies = 26;
const char *familyName(int bit);

// What a file holds, in order: its records (good and bad), its blank lines
// and its empty lines, each numbered as the file's own lines count.
struct Held
{
    enum What { Record, Bad, Blank, Empty };
    qsizetype start = 0;   // where the record's line begins (an empty line: where its run of line ends begins)
    QByteArray record;     // the record as a reader must read it: its first positions, up to its width (a
                           // shorter line: all of it); empty for an empty line
    What what = Record;
    int line = 0;          // 1 for the file's first line
    int kind = -1;         // how the file's own line ends it: 0 CR LF, 1 LF, 2 CR (-1: it has no end)
};

struct Drawn
{
    QByteArray content;
    QList<Held> held;
    // What the reading must tell whatever else it reads: records written one
    // after another without line ends, a UTF-8 byte-order mark.
    bool mustTell = false;
    // A file every reading of which but its own departs more from a plain
    // file: its records read whole (bad ones given as they are, for the
    // reader to tell).
    bool plainReading = false;
    unsigned families = 0;
    std::string shape;     // how it was drawn, for a failing test's message

    QList<QByteArray> records() const;   // the good records
};

// A file for `layout`, drawn with `random`.
Drawn draw(std::mt19937_64 &random, const cp1252::RecordLayout &layout);
// A file as a branch gets it: 30% as the head office writes them (CR LF,
// whole or their trailing blanks left out, a remark typed over several lines
// now and then), the rest through an editor, a converter, joined with
// another, with a bad record or a blank line; `harder`: two files of
// different line ends joined, or each line ending another way.
Drawn drawAsABranchGetsIt(std::mt19937_64 &random, const cp1252::RecordLayout &layout, bool harder);
// A file of `records` (whole, their key first), in their order, each line
// drawn as above (no bad records, no lines a position off); the line ends a
// field may hold, typed at the 0-based position `typedAt` between two
// letters (none when it is negative).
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

// What cp1252::LineReader gives, empty lines side by side, told alike, taken
// together.
QList<Item> readByTheProgram(const QByteArray &content, const cp1252::RecordLayout &layout,
                             cp1252::LineReader::Path path = cp1252::LineReader::Path::AsTheyCome);

// The reading by the guarantee's own words, slow and plain
// (support/record_reference.cpp), items as readByTheProgram gives them.
QList<Item> readByTheGuarantee(const QByteArray &content, const cp1252::RecordLayout &layout);

// A reading judged by what the file was made of, through its reader's rules:
// empty `fault` when every good record is stored where it stands or told,
// nothing else is stored, no record after a line that ends a master file is
// stored, and every record stored before any line told as unclear bears
// the number of its line.
struct Verdict
{
    std::string fault;
    bool whole = false;       // the reading told nothing
    int recordsTold = 0;      // good records told (by the reading, as bad, or as unread)
};
Verdict judge(const Drawn &drawn, const QList<Item> &items, const Reader &reader);
bool readsWhole(const QList<Item> &items);

// A student's record (684 positions under the six-digit `code`), whole or
// up to `upTo` positions (its trailing blanks left out), `remark` typed in
// it at position 421.
QByteArray student(int code, int upTo = 684, const QByteArray &remark = {});

// The bytes shown with their CRs and LFs, for messages.
std::string shown(QByteArrayView bytes, qsizetype upTo = 120);

} // namespace record_files
