#pragma once
// The single-byte Windows-1252 text of the exchange files and the text
// exports: one byte is one position, fields are cut and padded by bytes, lines
// end with CR LF. A character the code page cannot hold is refused, never
// written as a substitute: a "?" in a head-office file would be taken for data.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>

namespace cp1252 {

// A text holds a character that Windows-1252 has no byte for.
class EncodingError : public std::runtime_error
{
public:
    EncodingError(const QString &character, qsizetype position);

    // The character (one or two UTF-16 units) and its position in the text
    // (index of its first unit, 0-based).
    QString character() const { return character_; }
    qsizetype position() const { return position_; }
    // "U+20AC" style code of the character.
    QString codePoint() const;

private:
    QString character_;
    qsizetype position_;
};

// Whether the converter that Qt finds under `name` reads and writes every
// byte as Windows-1252 does. Qt finds the code page's converter by name
// (through ICU), so a Qt built without it has none; the program checks
// converterWorks() once at start and does not run without it.
bool converterWorks(const char *name = "windows-1252");

// The message the program stops with when the converter does not work.
QString missingConverterMessage();

// Encodes `text`; throws EncodingError for the first character the code page
// cannot hold.
// encode() and decode() throw std::runtime_error with missingConverterMessage()
// when the converter is missing.
QByteArray encode(const QString &text);

// True when every character of `text` has a byte in the code page.
bool canEncode(const QString &text);

// Whether the code page has a byte for `c` (one UTF-16 unit; a surrogate
// never has one).
bool holds(QChar c);

// Upper (lower) case letter by letter within the code page, for every text
// that is stored and later exported: a letter becomes its capital (small
// letter) only when that is one character the code page holds; any other
// character stays as it is ("µ", "ß", "ƒ" stay). So the text keeps its
// length, and a text the code page could hold it still can.
QString toUpper(const QString &text);
QString toLower(const QString &text);

// A text as one field of a record of a line-based file (the exchange files,
// the text exports): every line break (CR LF as one), tab or other control
// character becomes one blank, so a record is always one line.
QString withoutControls(QString text);

// Decodes Windows-1252 bytes. Every byte has a character (the five bytes the
// code page leaves undefined give the control characters of the same number).
QString decode(const QByteArray &bytes);

// `bytes` cut to `width` bytes, or padded with blanks on the right to it.
QByteArray fitField(const QByteArray &bytes, qsizetype width);

// encode(text) cut or padded to `width` bytes.
QByteArray field(const QString &text, qsizetype width);

// The lines joined into the content of a file, each line ended by CR LF.
QByteArray joinLines(const QList<QByteArray> &lines);

// The reading of line ends of every text file the program reads.
//
// Without a record width (a plain text file): a file that holds a CR LF
// anywhere is a CR LF file, and its lone CRs and LFs are part of their lines
// (a field typed over several lines keeps its line feeds, however many); a
// file without one (converted on another system) ends its lines the way its
// first line ends, at a lone CR or at a lone LF, and the other character is
// part of its line. A file with neither is one line. The terminator is not
// part of the line; a last line without terminator counts; an empty content
// has no line. A last line that holds nothing but CRs and LFs (a lone LF or
// CR after a CR LF file's last line end) is the file's empty last line,
// ended some other way: no line.
//
// A file of records of a known layout (RecordLayout) is read by one
// guarantee: the reading gives exactly the file's records, each whole and
// where it stands, or it tells the lines it cannot read (Told), with their
// place among the file's lines, and gives none of their bytes as a record.
// Never part of a record, two records as one, a record shifted, nor a
// record left out without a word.
//
// What a file of records is, for this guarantee. Each record is one line:
// its positions (all of them; or up to its last that is not blank, its
// trailing blanks left out; or all of them and more past them), then a line
// end: CR LF, a lone LF or a lone CR. A field may hold any byte but the line
// end its own line ends with: a remark typed over several lines holds lone
// LFs or CRs. A record begins with its key, whose whole-number fields
// (RecordLayout::numbers) hold digits. The lines end one way throughout, or
// the file is two or more such files joined, or lines were added or its
// line ends changed by another tool, or (harder) each line ends otherwise.
// Between lines there may be strays (a CR or LF that ends no line) and
// empty lines; before the first line, empty lines of the kind that ends it
// and strays of other kinds; after the last, a DOS end mark (one 0x1A byte,
// the file's last). A record's text past its positions holds no CR or LF
// past twice its width.
//
// A file whose CRs and LFs are all line ends of one kind (only CR LFs, only
// LFs, or only CRs) is read as those lines, whatever they hold: so a bad
// record or an empty line never makes it read by another kind of line end.
//
// Any other file is read every way it can be read by four rules, which end
// lines at CR LF alone (the head office's own files, whose lone CRs and LFs
// are fields' bytes), at CR LF and LF, at CR LF and CR, or at all three.
// A reading keeps a rule from line to line or changes it where the file was
// joined; a line of a rule runs to the first line end of the rule, and the
// CRs and LFs it holds are typed in its fields or strays among the blanks
// past its record. Each reading is held against for every way it departs
// from a plain file (Departures): a line end of another kind than the one
// before, a change of rule, a line typed in a field (more where a record
// could begin after it), a stray, an empty line, a line without a key, a
// line shorter than its record, text past the record that begins as a
// record does. The readings held against least, within a margin, are kept.
// A record of every kept reading, at the same place with the same bytes up
// to its width, is given; where the kept readings read different records,
// the lines of the one that ends its lines first are told
// (Told::Unclear), with the empty lines they may hold: never chosen by one
// byte.
//
// Told whatever the readings: a line whose length is a multiple, two or
// more, of its record's width, each part beginning with a key (records
// written one after another without line ends: Told::RunTogether); every
// line of a file that begins with UTF-8's byte-order mark, which is not in
// this code page (Told::NotThisCodePage).
//
// Outside the guarantee: a field that holds its own line's end (an LF typed
// in an LF file, a CR LF typed in a CR LF file), which no reading can tell
// from a line end, and a field whose text ends with a typed CR or LF, which
// no reading can tell from a stray: they are read as the line end and the
// stray they look like. A line that begins without a key, where no other
// reading keeps the layout better, is given as a line: the reader's checks
// tell it as a bad record. And a file whose every reading departs from a
// plain file more than another reading of the same bytes does (a remark's
// line end before digits, between lines that end otherwise, may be either):
// the readings within the margin are told, a reading past it is not kept.
//
// Time and memory. A file whose CRs and LFs are all line ends of one kind,
// or whose line ends are CR LFs as far as its lines are given, is read as
// its lines are asked for, in two passes of memchr over its bytes, keeping
// nothing. Any other file is read in time linear in its size: between runs
// of CR LFs alone, which every rule ends a line at alike, the readings are
// weighed part by part, the parts of one line without counts. It keeps 16
// bytes for each run of CRs and LFs of the file, 32 for each line given,
// 128 for each text run of the parts weighed with counts (a line of each
// rule and the least held reading up to it), and, while a part is weighed,
// about 100 more for each of its text runs (parts of a few lines together,
// up to sixteen thousand text runs) and two rings of 64 bytes for each
// position of twice the record's width (to a power of two); its large
// arrays are mapped on large pages where the system has them, and all of it
// but the lines given is given back when the reading is made.
enum class LineEnding { CrLf, Cr, Lf };

// How the lines of `content` without a record width end (above).
LineEnding lineEnding(QByteArrayView content);

// What the reading knows of the records a file's lines carry.
struct RecordLayout
{
    // A whole-number field of the key: 1-based first position and width.
    struct Number
    {
        int position = 1;
        int width = 1;
    };
    qsizetype width = 0;      // the record's positions; 0: the lines carry no records
    QList<Number> numbers;    // the key's whole-number fields (digits, blanks around them)
};

// What the reading of a file of records holds against a reading for each
// way it departs from a plain file (above): a departure the layout makes
// unlikely weighs more. The numbers are small and whole so that two
// readings as likely tie, and are told; they were chosen on the files of
// the random test of the reading and on files as a branch gets them.
struct Departures
{
    // Line ends and rules.
    static constexpr int kindChange = 33;      // a line end of another kind than the one before
    static constexpr int kindChangeEvery = 30; // the same, where every kind ends lines
    static constexpr int blip = 18;            // more, for one line ending otherwise between lines ending alike
    static constexpr int firstLineChange = 13; // more, for the file's first line alone ending otherwise
    static constexpr int ruleChange = 64;      // a line of another rule than the line before
    static constexpr int crRule = 13;          // a reading that ends lines at lone CRs (any but the first rule
    static constexpr int everyRule = 9;        //   that does, and every kind): once, and again at each change
    static constexpr int stray = 33;           // a CR or LF that ends no line and lies in no line
    static constexpr int strayPastRecord = 2;  // one among the blanks past a record's positions
    static constexpr int emptyLine = 14;
    // Line ends typed in a line (a run of CRs and LFs is one).
    static constexpr int typedBeforeRecord = 67;  // the line's first before what begins a record: its key, or a
                                                  // record's width exactly up to the line's end
    static constexpr int recordPast = 20;      // more, where the line's text runs past its record's positions
    static constexpr int typed = 21;           // the line's first before anything else, in its fields
    static constexpr int typedMore = 14;       // each further one, and each further line end of a run of them
    static constexpr int typedPast = 33;       // each in text past the record's positions
    // Lines.
    static constexpr int cutRecord = 40;       // a line end after which the next line ends a record's width
                                               // exactly from this line's start
    static constexpr int noKey = 12;           // a line that does not begin with a key (a blank line among them)
    static constexpr int shortLine = 12;       // a line shorter than its record
    static constexpr int shortEndingInBlank = 36;  // more, when its text ends with a blank
    static constexpr int textPast = 123;       // text past the record's positions that begins with a key, and
                                               // each line end there before a key
    // Readings held against within this much of the least held one are all
    // kept: where they read the file apart, the lines are told.
    static constexpr int margin = 9;

    // A line end typed before a key where the lines around it end alike is
    // read as typed: read as a line end it would change the kind twice, one
    // line ending otherwise between lines ending alike.
    static_assert(typedBeforeRecord + margin < 2 * kindChange + blip);
    static_assert(typedBeforeRecord + margin < 2 * kindChangeEvery + blip);
};

// Why a line is told instead of given as a record.
enum class Told {
    No,                // a record (or a blank or empty line) of every reading the layout keeps
    Unclear,           // readings the layout keeps as well read this part of the file differently
    RunTogether,       // records of the layout's width one after another, without line ends
    NotThisCodePage,   // the file begins with UTF-8's byte-order mark
};

// The lines of a content one after another, without copying them. The
// content must outlive the reader and the lines it gives.
class LineReader
{
public:
    // `width`: the width of the records the lines carry, without a key to
    // know them by; 0 when they carry none.
    explicit LineReader(QByteArrayView content, qsizetype width = 0);
    // How a file of records whose CRs and LFs are all CR LFs as far as they
    // go is read: its lines as they come, up to the first line end of
    // another kind (Path::AsTheyCome); or every way from the start
    // (Path::EveryRule), as the tests read it to compare: the two read those
    // lines alike.
    enum class Path { AsTheyCome, EveryRule };
    LineReader(QByteArrayView content, const RecordLayout &layout, Path path = Path::AsTheyCome);
    ~LineReader();
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    // The next line, without its terminator, in *line, and, when `told` is
    // given, whether it is told (above); false when the content has no more
    // lines. A record's line holds its text past the record, if any; an
    // empty line is empty and lies where its line end is; a told line holds
    // the bytes of the line of the reading it was told by.
    bool next(QByteArrayView *line, Told *told = nullptr);

private:
    // Without a record width.
    void findOwnEnd();

    const char *data_;
    qsizetype size_;
    qsizetype position_ = 0;
    LineEnding ending_ = LineEnding::CrLf;
    qsizetype ownEnd_ = -1;
    qsizetype ownEndLength_ = 0;

    // With one.
    class Records;
    std::unique_ptr<Records> records_;
};

// The lines of a file's content, by LineReader (told lines among them).
QList<QByteArray> splitLines(const QByteArray &content, qsizetype width = 0);

// How many lines splitLines() gives, without making them.
qsizetype countLines(const QByteArray &content, qsizetype width = 0);
qsizetype countLines(const QByteArray &content, const RecordLayout &layout);

} // namespace cp1252
