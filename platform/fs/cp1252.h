#pragma once
// The single-byte Windows-1252 text of the exchange files and the text
// exports: one byte is one position, fields are cut and padded by bytes, lines
// end with CR LF. A character the code page cannot hold is refused, never
// written as a substitute: a "?" in a head-office file would be taken for data.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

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

// The one reading of line ends of every text file the program reads.
//
// Without a record width: a file that holds a CR LF anywhere is a CR LF file,
// and its lone CRs and LFs are part of their lines (a field typed over several
// lines keeps its line feeds, however many); a file without one (converted on
// another system) ends its lines the way its first line ends, at a lone CR or
// at a lone LF, and the other character is part of its line. No count
// decides. A file with neither is one line. The terminator is not part of the
// line; a last line without terminator counts; an empty content has no line.
// A last line that holds nothing but CRs and LFs (a lone LF or CR after a CR
// LF file's last line end) is the file's empty last line, ended some other
// way: no line.
//
// A file of fixed-width records is read knowing their width, and its kind of
// line end is the one that reads it as records, judged over the whole file,
// never by one byte that may lie inside a field. A record's own CRs and LFs
// lie among its positions; past them a line holds blanks, stray CRs and LFs
// or text of its own, none of which is read. A line runs records together
// when it is longer than its record and either holds a CR or LF among the
// record's positions and text past them (short records one after another),
// or holds past them, before any text, a line end that text follows (the
// start of another record), which ends the record there. So:
// - a file that holds a CR LF is a CR LF file, unless read so a line runs
//   records together or its last line ends with a lone CR or LF among its
//   record's positions, after its text (an LF or CR file holding one CR LF:
//   a line's end of another system, or a stray CR before an LF);
// - otherwise its lines end at lone LFs or at lone CRs (a CR LF ending one
//   too): the one of the two that runs no records together; where both or
//   neither do, the one read by which no line begins with the other (a
//   stray after a line end: a record's first positions hold its key), then
//   the one that ends its last line, else the one met first; a file that
//   holds a CR LF and that neither reads as records stays a CR LF file.
// Read so, a line ends at the file's line end or where another record begins
// past a record's last position (and its blanks): whole records of an LF
// file with one CR LF are read whole, the line feeds of their fields kept.
// The CRs and LFs that end a line's text are no field's (a CR CR LF, a stray
// LF before a CR LF). What still runs records together is told, never
// stored in part.
enum class LineEnding { CrLf, Cr, Lf };

// How the lines of `content` end; `width`, when not 0, the width of the
// records its lines carry.
LineEnding lineEnding(QByteArrayView content, qsizetype width = 0);

// The lines of a content one after another, without copying them. The
// content must outlive the reader and the lines it gives. `width`: the
// width of the records the lines carry; 0 when they carry none.
class LineReader
{
public:
    explicit LineReader(QByteArrayView content, qsizetype width = 0);

    // The next line, without its terminator, in *line; false when the
    // content has no more lines.
    bool next(QByteArrayView *line);

private:
    // The first of the file's own line ends at or after position_, where
    // it starts (size_ when there is none) and its length.
    void findOwnEnd();

    const char *data_;
    qsizetype size_;
    qsizetype width_;
    qsizetype position_ = 0;
    LineEnding ending_;
    // The file's next own line end, found once: a line ended at its
    // record's width before it does not search it again.
    qsizetype ownEnd_ = -1;
    qsizetype ownEndLength_ = 0;
};

// The lines of a file's content, by LineReader.
QList<QByteArray> splitLines(const QByteArray &content, qsizetype width = 0);

// How many lines splitLines() gives, without making them.
qsizetype countLines(const QByteArray &content, qsizetype width = 0);

// Whether a line LineReader gave for records of `width` runs several records
// together (above). Which of its line ends end records no rule can tell: it
// is no record. A line of a file that a kind of line end reads as records
// never does; only a file that none reads so gives one.
bool holdsSeveralLines(QByteArrayView line, qsizetype width);

} // namespace cp1252
