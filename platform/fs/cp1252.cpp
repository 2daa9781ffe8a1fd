#include "platform/fs/cp1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace cp1252 {

namespace {

// Qt 6.4's QStringConverter::Encoding has no Windows-1252 entry; the converter
// is found by name (through ICU).
constexpr const char *codecName = "windows-1252";

bool encodesAlone(const QString &character)
{
    QStringEncoder encoder(codecName);
    const QByteArray bytes = encoder.encode(character);
    if (encoder.hasError() || bytes.size() != 1)
        return false;
    // Guard against a converter that substitutes without flagging it.
    QStringDecoder decoder(codecName);
    return QString(decoder.decode(bytes)) == character;
}

void requireValid(const QStringConverter &converter)
{
    if (!converter.isValid())
        throw std::runtime_error(missingConverterMessage().toStdString());
}

QString codePointOf(const QString &character)
{
    const uint ucs = character.size() == 2 ? uint(QChar::surrogateToUcs4(character[0], character[1]))
                                           : uint(character[0].unicode());
    return QStringLiteral("U+%1").arg(ucs, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

EncodingError::EncodingError(const QString &character, qsizetype position)
    : std::runtime_error(QStringLiteral("El carácter \"%1\" (%2, posición %3) no existe en la página de códigos Windows-1252")
                             .arg(character, codePointOf(character))
                             .arg(position + 1)
                             .toStdString())
    , character_(character)
    , position_(position)
{
}

QString EncodingError::codePoint() const
{
    return codePointOf(character_);
}

bool converterWorks(const char *name)
{
    QStringDecoder decoder(name);
    QStringEncoder encoder(name);
    if (!decoder.isValid() || !encoder.isValid())
        return false;
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString text = decoder.decode(all);
    if (decoder.hasError() || text.size() != 256)
        return false;
    // The bytes that tell the code page from its neighbours (ISO-8859-1 and
    // -15 share the rest): the euro, the typographic quotes, Ÿ, ¤ and ½.
    const struct { int byte; char16_t character; } marks[] = {
        {0x41, u'A'}, {0x80, u'\u20AC'}, {0x93, u'\u201C'}, {0x9F, u'\u0178'},
        {0xA4, u'\u00A4'}, {0xBD, u'\u00BD'}, {0xD1, u'\u00D1'}, {0xF1, u'\u00F1'},
    };
    for (const auto &m : marks)
        if (text.at(m.byte) != QChar(m.character))
            return false;
    const QByteArray back = encoder.encode(text);
    return !encoder.hasError() && back == all;
}

QString missingConverterMessage()
{
    return QStringLiteral("Falta la conversión de texto Windows-1252 de Qt (ICU): sin ella no se "
                          "pueden leer ni escribir los archivos de intercambio. El programa no "
                          "puede continuar.");
}

QByteArray encode(const QString &text)
{
    QStringEncoder encoder(codecName);
    requireValid(encoder);
    const QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError() && bytes.size() == text.size() && decode(bytes) == text)
        return bytes;
    // Find the first character that has no byte, to name it.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = (text[i].isHighSurrogate() && i + 1 < text.size()
                                  && text[i + 1].isLowSurrogate()) ? 2 : 1;
        const QString character = text.mid(i, length);
        if (!encodesAlone(character))
            throw EncodingError(character, i);
        i += length - 1;
    }
    // Every character encodes alone; the text as a whole must then too.
    return bytes;
}

bool canEncode(const QString &text)
{
    try {
        encode(text);
        return true;
    } catch (const EncodingError &) {
        return false;
    }
}

bool holds(QChar c)
{
    // ASCII and Latin-1's printable half are the code page's own; its
    // 0x80-0x9F block is found once through the converter.
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return true;
    static const QString bloque = [] {
        QByteArray bytes(32, '\0');
        for (int i = 0; i < 32; ++i)
            bytes[i] = char(0x80 + i);
        return decode(bytes);
    }();
    return !c.isSurrogate() && bloque.contains(c);
}

namespace {

template <class Cambio>
QString cambiaLetras(const QString &text, Cambio cambio)
{
    QString r = text;
    for (QChar &c : r) {
        const QChar otra = cambio(c);
        if (otra != c && holds(otra))
            c = otra;
    }
    return r;
}

} // namespace

QString toUpper(const QString &text)
{
    // QChar's mapping is the one-character one: "ß" has none and stays.
    return cambiaLetras(text, [](QChar c) { return c.toUpper(); });
}

QString toLower(const QString &text)
{
    return cambiaLetras(text, [](QChar c) { return c.toLower(); });
}

QString withoutControls(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return text;
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder decoder(codecName);
    requireValid(decoder);
    return decoder.decode(bytes);
}

QByteArray fitField(const QByteArray &bytes, qsizetype width)
{
    if (width <= 0)
        return {};
    if (bytes.size() >= width)
        return bytes.left(width);
    return bytes + QByteArray(width - bytes.size(), ' ');
}

QByteArray field(const QString &text, qsizetype width)
{
    return fitField(encode(text), width);
}

QByteArray joinLines(const QList<QByteArray> &lines)
{
    QByteArray content;
    qsizetype total = 0;
    for (const QByteArray &line : lines)
        total += line.size() + 2;
    content.reserve(total);
    for (const QByteArray &line : lines) {
        content += line;
        content += "\r\n";
    }
    return content;
}

namespace {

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
// together: see holdsSeveralLines().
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

} // namespace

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

LineReader::LineReader(QByteArrayView content, qsizetype width)
    : data_(content.data()), size_(content.size()), width_(qMax<qsizetype>(width, 0)),
      ending_(lineEnding(content, width_))
{
}

void LineReader::findOwnEnd()
{
    const End end = endOfLine(data_, size_, position_, ending_);
    ownEnd_ = end.at;
    ownEndLength_ = end.length;
}

bool LineReader::next(QByteArrayView *line)
{
    if (position_ >= size_)
        return false;
    if (ownEnd_ < position_)
        findOwnEnd();
    QByteArrayView text(data_ + position_, ownEnd_ - position_);
    if (ownEndLength_ == 0 && onlyLineEnds(text)) {
        // No line end of the file's own follows, and what is left is the
        // file's empty last line, ended otherwise than its other lines.
        position_ = size_;
        return false;
    }
    if (width_ > 0) {
        // A line end past a record's last position (its blanks), followed
        // on the line by another record, ends the record.
        if (const qsizetype cut = text.size() > width_ ? recordAfter(text, width_) : -1; cut >= 0) {
            *line = text.first(cut);
            position_ += cut + 1;
            return true;
        }
        // The CRs and LFs that end a line's text belong to no field.
        text = withoutTrailingEnds(text);
    }
    *line = text;
    position_ = ownEnd_ + ownEndLength_;
    return true;
}

QList<QByteArray> splitLines(const QByteArray &content, qsizetype width)
{
    QList<QByteArray> lines;
    LineReader reader(content, width);
    for (QByteArrayView line; reader.next(&line);)
        lines.append(line.toByteArray());
    return lines;
}

qsizetype countLines(const QByteArray &content, qsizetype width)
{
    qsizetype count = 0;
    LineReader reader(content, width);
    for (QByteArrayView line; reader.next(&line);)
        ++count;
    return count;
}

bool holdsSeveralLines(QByteArrayView line, qsizetype width)
{
    return width > 0 && runsRecordsTogether(withoutTrailingEnds(line), width);
}

} // namespace cp1252
