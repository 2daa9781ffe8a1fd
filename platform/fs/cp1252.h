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

// The one reading of line ends of every text file the program reads: a file
// that holds a CR LF anywhere is a CR LF file, and its lone CRs and LFs are
// part of their lines (a field typed over several lines keeps its line
// feeds, however many); a file without one (converted on another system)
// ends its lines the way its first line ends, at a lone CR or at a lone LF,
// and the other character is part of its line. No count decides. A file with
// neither is one line. The terminator is not part of the line; a last line
// without terminator counts; an empty content has no line. A last line that
// holds nothing but CRs and LFs (a lone LF or CR after a CR LF file's last
// line end) is the file's empty last line, ended some other way: no line.
//
// A file of fixed-width records is read knowing their width: a line end (CR
// LF, a lone CR or a lone LF) right after a record's last position ends that
// record, whatever ends the file's other lines, since no field lies there.
// So a file of whole records is read whole however its lines end: an LF or
// CR file with one CR LF (its last line's end, or a field ending with a stray
// CR before the LF) as well as a CR LF file whose fields hold line feeds. A
// line end inside a record is its field's unless it is the file's own; one
// further on, past the record, belongs to the line (nothing reads it).
enum class LineEnding { CrLf, Cr, Lf };

// How the lines of `content` end; `width`, when not 0, the width of the
// records its lines carry, whose first line end then decides.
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

// Whether a line LineReader gave for records of `width` runs several lines
// together: it is longer than its record, and a CR or LF lies among the
// record's positions. Short lines (their trailing blanks left out) of an LF
// or CR file with one CR LF make such a line, read by that CR LF, and which
// of its line ends end records no rule can tell: it is no record.
bool holdsSeveralLines(QByteArrayView line, qsizetype width);

} // namespace cp1252
