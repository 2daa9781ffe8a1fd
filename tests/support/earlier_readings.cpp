// The readings of a head-office file's line ends that the program made
// before its present one, kept as they were so that the tests can show that
// every file any of them read whole is still read whole, unless two readings
// the layout keeps read it differently.
#include "support/earlier_readings.h"

#include <algorithm>
#include <cstring>

namespace earlier_readings {

namespace {

bool isEnd(char c)
{
    return c == '\r' || c == '\n';
}

QByteArray withoutTrailingEndsOf(QByteArray line)
{
    while (!line.isEmpty() && isEnd(line.back()))
        line.chop(1);
    return line;
}

} // namespace

Reading earliest(const QByteArray &content)
{
    // A CR LF anywhere ends every line there; otherwise the first lone CR or
    // LF decides; no record width.
    Reading r;
    const bool crLf = content.contains("\r\n");
    const qsizetype cr = content.indexOf('\r');
    const qsizetype lf = content.indexOf('\n');
    QByteArray end = crLf ? "\r\n" : (cr >= 0 && (lf < 0 || cr < lf)) ? "\r" : "\n";
    for (qsizetype from = 0; from < content.size();) {
        qsizetype at = content.indexOf(end, from);
        if (at < 0)
            at = content.size();
        r.lines << content.mid(from, at - from);
        r.runTogether << false;
        from = at + end.size();
    }
    return r;
}

Reading cutAtTheWidth(const QByteArray &content, qsizetype width)
{
    // The same, but a file without CR LF decided by the byte at the record
    // width when it is a line end, a line end right after a record's width
    // ending it whatever follows, a last line of only line ends no line, and
    // a line longer than its record with a line end among its positions told
    // as several lines.
    Reading r;
    QByteArray end;
    if (content.contains("\r\n"))
        end = "\r\n";
    else if (content.size() > width && isEnd(content[width]))
        end = QByteArray(1, content[width]);
    else {
        const qsizetype cr = content.indexOf('\r');
        const qsizetype lf = content.indexOf('\n');
        end = (cr >= 0 && (lf < 0 || cr < lf)) ? "\r" : "\n";
    }
    for (qsizetype from = 0; from < content.size();) {
        qsizetype at = content.indexOf(end, from);
        qsizetype terminator = end.size();
        if (at < 0) {
            const QByteArray rest = content.mid(from);
            if (std::all_of(rest.begin(), rest.end(), isEnd))
                break;
            at = content.size();
            terminator = 0;
        }
        if (at - from > width && isEnd(content[from + width])) {
            at = from + width;
            terminator = content[at] == '\r' && at + 1 < content.size() && content[at + 1] == '\n' ? 2 : 1;
        }
        const QByteArray line = content.mid(from, at - from);
        r.lines << line;
        r.runTogether << (line.size() > width
                          && (std::memchr(line.data(), '\r', width) || std::memchr(line.data(), '\n', width)));
        from = at + terminator;
    }
    return r;
}

namespace whole_file {

enum class LineEnding { CrLf, Cr, Lf };

// The first CR of data[from, size) that a LF follows, or nullptr.
const char *firstCrLf(const char *data, qsizetype from, qsizetype size)
{
    const char *end = data + size;
    for (const char *p = data + from; p < end; ++p) {
        p = static_cast<const char *>(std::memchr(p, '\r', std::size_t(end - p)));
        if (!p)
            return nullptr;
        if (p + 1 < end && p[1] == '\n')
            return p;
    }
    return nullptr;
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool onlyLineEnds(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), isLineEnd);
}

// Whether `text` holds something else than blanks and line ends.
bool holdsText(QByteArrayView text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c != ' ' && !isLineEnd(c); });
}

bool holdsLineEnd(QByteArrayView text)
{
    return std::memchr(text.data(), '\r', std::size_t(text.size()))
           || std::memchr(text.data(), '\n', std::size_t(text.size()));
}

// `line` without the CRs and LFs that end it.
QByteArrayView withoutTrailingEnds(QByteArrayView line)
{
    qsizetype size = line.size();
    while (size > 0 && isLineEnd(line[size - 1]))
        --size;
    return line.first(size);
}

// Where, past the last position of the record a line (its trailing CRs and
// LFs left out) carries, another record begins after a line end: the
// position of that line end, or -1. A record's own line ends lie among its
// positions, and past them a line holds blanks, stray CRs and LFs, or text
// of its own (none of which is read) until it ends; a line end met before
// any text past the record, with text after it, starts another record.
qsizetype recordAfter(QByteArrayView line, qsizetype width)
{
    for (qsizetype i = width; i < line.size(); ++i) {
        if (line[i] == ' ')
            continue;
        if (isLineEnd(line[i]) && holdsText(line.sliced(i + 1)))
            return i;
        return -1;
    }
    return -1;
}

// Whether a line (its trailing CRs and LFs left out) runs records of `width`
// together (it then told the line instead of storing it).
bool runsRecordsTogether(QByteArrayView line, qsizetype width)
{
    if (line.size() <= width)
        return false;
    // Short records (their trailing blanks left out) one after another: a
    // line end among the record's positions, and text past them.
    if (holdsLineEnd(line.first(width)) && holdsText(line.sliced(width)))
        return true;
    return recordAfter(line, width) >= 0;
}

// Where the line that starts at `from` ends when the file's lines end as
// `ending` says: the start of its terminator (size when there is none) and
// the terminator's length (0 when none). A file of lone LFs or lone CRs ends
// a line at a CR LF too, as one terminator.
struct End
{
    qsizetype at;
    qsizetype length;
};

End endOfLine(const char *data, qsizetype size, qsizetype from, LineEnding ending)
{
    const std::size_t rest = std::size_t(size - from);
    switch (ending) {
    case LineEnding::CrLf:
        if (const char *p = firstCrLf(data, from, size))
            return {p - data, 2};
        break;
    case LineEnding::Lf:
        if (const char *p = static_cast<const char *>(std::memchr(data + from, '\n', rest))) {
            const qsizetype at = p - data;
            return at > from && data[at - 1] == '\r' ? End{at - 1, 2} : End{at, 1};
        }
        break;
    case LineEnding::Cr:
        if (const char *p = static_cast<const char *>(std::memchr(data + from, '\r', rest))) {
            const qsizetype at = p - data;
            return at + 1 < size && data[at + 1] == '\n' ? End{at, 2} : End{at, 1};
        }
        break;
    }
    return {size, 0};
}

// Whether lines ended as `ending` says read `content` as records of `width`,
// as LineReader reads them (a line end past a record's last position that
// another record follows ends it): none runs records together, and, for CR
// LF, the last line does not end with a lone CR or LF among its record's
// positions, after its text (the line end of the file's other lines, which
// one CR LF of another system made look like a CR LF file).
bool readsAsRecords(QByteArrayView content, qsizetype width, LineEnding ending)
{
    const char *data = content.data();
    const qsizetype size = content.size();
    for (qsizetype from = 0; from < size;) {
        const End end = endOfLine(data, size, from, ending);
        QByteArrayView text(data + from, end.at - from);
        if (end.length == 0 && onlyLineEnds(text))
            break;   // the file's empty last line
        for (qsizetype cut; text.size() > width && (cut = recordAfter(text, width)) >= 0;)
            text = text.sliced(cut + 1);
        const QByteArrayView line = withoutTrailingEnds(text);
        if (runsRecordsTogether(line, width))
            return false;
        if (ending == LineEnding::CrLf && end.length == 0 && line.size() < text.size() && line.size() < width)
            return false;
        from = end.at + end.length;
    }
    return true;
}

// Whether a line, ended as `ending` (a lone LF or CR) says, begins with the
// other character: a stray after the line end of the record before it (a
// record's first positions hold its key), which the other reading takes as
// that record's.
bool aLineBeginsWithTheOther(QByteArrayView content, LineEnding ending)
{
    const char other = ending == LineEnding::Lf ? '\r' : '\n';
    const char *data = content.data();
    const qsizetype size = content.size();
    for (qsizetype from = 0; from < size;) {
        const End end = endOfLine(data, size, from, ending);
        if (end.at > from && data[from] == other && holdsText(QByteArrayView(data + from, end.at - from)))
            return true;
        from = end.at + end.length;
    }
    return false;
}

// The lone LF or CR that ends the file's last line, else the first lone one
// the file holds; CR LF when it holds none.
LineEnding endingOfLastOrFirstLine(QByteArrayView content)
{
    const qsizetype size = content.size();
    qsizetype run = size;
    while (run > 0 && isLineEnd(content[run - 1]))
        --run;
    if (run < size) {
        if (content[run] == '\n')
            return LineEnding::Lf;
        if (run + 1 == size || content[run + 1] != '\n')
            return LineEnding::Cr;
    }
    for (qsizetype i = 0; i < size; ++i) {
        if (content[i] == '\n' && (i == 0 || content[i - 1] != '\r'))
            return LineEnding::Lf;
        if (content[i] == '\r' && (i + 1 == size || content[i + 1] != '\n'))
            return LineEnding::Cr;
    }
    return LineEnding::CrLf;
}

LineEnding lineEnding(QByteArrayView content, qsizetype width)
{
    const bool crLf = firstCrLf(content.data(), 0, content.size()) != nullptr;
    if (width <= 0) {
        // The head office writes CR LF: one anywhere makes the file a CR LF
        // file, however many lone CRs or LFs its fields hold (a field typed
        // over several lines can hold more of them than the file has
        // records).
        if (crLf)
            return LineEnding::CrLf;
        // A file converted on another system: its lines end the way its
        // first line ends. A file with no line end at all is one line,
        // whatever the convention.
        const qsizetype cr = content.indexOf('\r');
        const qsizetype lf = content.indexOf('\n');
        if (cr < 0 && lf < 0)
            return LineEnding::CrLf;
        if (cr < 0)
            return LineEnding::Lf;
        if (lf < 0)
            return LineEnding::Cr;
        return cr < lf ? LineEnding::Cr : LineEnding::Lf;
    }
    // Records of a known width: the kind of line end that reads the whole
    // file as records (header).
    if (crLf && readsAsRecords(content, width, LineEnding::CrLf))
        return LineEnding::CrLf;
    const bool lf = readsAsRecords(content, width, LineEnding::Lf);
    const bool cr = readsAsRecords(content, width, LineEnding::Cr);
    if (lf != cr)
        return lf ? LineEnding::Lf : LineEnding::Cr;
    if (!lf && crLf)
        return LineEnding::CrLf;
    const bool strayAfterLf = aLineBeginsWithTheOther(content, LineEnding::Lf);
    if (strayAfterLf != aLineBeginsWithTheOther(content, LineEnding::Cr))
        return strayAfterLf ? LineEnding::Cr : LineEnding::Lf;
    return endingOfLastOrFirstLine(content);
}


Reading read(const QByteArray &content, qsizetype width)
{
    Reading r;
    const char *data_ = content.data();
    const qsizetype size_ = content.size();
    const LineEnding ending_ = lineEnding(content, width);
    qsizetype position_ = 0;
    while (position_ < size_) {
        const End end = endOfLine(data_, size_, position_, ending_);
        QByteArrayView text(data_ + position_, end.at - position_);
        if (end.length == 0 && onlyLineEnds(text))
            break;
        if (const qsizetype cut = text.size() > width ? recordAfter(text, width) : -1; cut >= 0) {
            const QByteArrayView line = text.first(cut);
            r.lines << line.toByteArray();
            r.runTogether << runsRecordsTogether(withoutTrailingEnds(line), width);
            position_ += cut + 1;
            continue;
        }
        const QByteArrayView line = withoutTrailingEnds(text);
        r.lines << line.toByteArray();
        r.runTogether << runsRecordsTogether(line, width);
        position_ = end.at + end.length;
    }
    return r;
}

} // namespace whole_file

Reading wholeFileKinds(const QByteArray &content, qsizetype width)
{
    // A file's kind of line end is the one that reads it as records over the
    // whole file, a CR LF file unless so read a line runs records together.
    return whole_file::read(content, width);
}

bool readsWhole(const Reading &reading, const QList<QByteArray> &records, qsizetype width)
{
    QList<QByteArray> lines;
    for (qsizetype i = 0; i < reading.lines.size(); ++i) {
        const QByteArray line = withoutTrailingEndsOf(reading.lines[i]);
        if (line.isEmpty())
            continue;   // an empty line is no record
        if (reading.runTogether[i])
            return false;
        lines << line.left(width);
    }
    return lines == records;
}

} // namespace earlier_readings
