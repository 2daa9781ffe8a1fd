#include "support/record_files.h"

#include "exchange/lectura.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>

namespace record_files {

namespace {

using cp1252::RecordLayout;
using cp1252::Departures;
using cp1252::Told;

bool isEnd(char c)
{
    return c == '\r' || c == '\n';
}

enum Kind { kCrLf = 0, kLf = 1, kCr = 2 };

const char *const kEnds[] = {"\r\n", "\n", "\r"};
const char *const kKindNames[] = {"crlf", "lf", "cr"};

// The line ends of a run, token by token: CR LF, a lone CR, a lone LF.
std::vector<int> tokens(QByteArrayView run)
{
    std::vector<int> t;
    for (qsizetype q = 0; q < run.size();) {
        if (run[q] == '\r' && q + 1 < run.size() && run[q + 1] == '\n') {
            t.push_back(kCrLf);
            q += 2;
        } else {
            t.push_back(run[q] == '\r' ? kCr : kLf);
            ++q;
        }
    }
    return t;
}

// A run of line ends read as a line of kind `kind` reads it: its line ends
// of that kind (a CR LF; an LF; a CR) and its other bytes, strays.
struct Split
{
    qsizetype first = -1;   // where its first line end of the kind begins (-1: none)
    qsizetype firstLength = 0;
    qint64 ends = 0;
    qint64 strays = 0;
};

Split split(QByteArrayView run, int kind)
{
    Split s;
    for (qsizetype q = 0; q < run.size();) {
        qsizetype length = 0;
        if (kind == kCrLf && run[q] == '\r' && q + 1 < run.size() && run[q + 1] == '\n')
            length = 2;
        else if ((kind == kLf && run[q] == '\n') || (kind == kCr && run[q] == '\r'))
            length = 1;
        if (length == 0) {
            ++s.strays;
            ++q;
            continue;
        }
        if (s.first < 0) {
            s.first = q;
            s.firstLength = length;
        }
        ++s.ends;
        q += length;
    }
    return s;
}

QByteArray render(const std::vector<int> &t)
{
    QByteArray b;
    for (int k : t)
        b += kEnds[k];
    return b;
}

int keyEnd(const RecordLayout &layout)
{
    int end = 0;
    for (const RecordLayout::Number &n : layout.numbers)
        end = std::max(end, n.position - 1 + n.width);
    return end;
}

bool keyHolds(QByteArrayView text, const RecordLayout &layout)
{
    for (const RecordLayout::Number &n : layout.numbers) {
        const QByteArrayView field = text.sliced(std::min<qsizetype>(text.size(), n.position - 1))
                                         .first(std::min<qsizetype>(n.width, std::max<qsizetype>(
                                                                                  0, text.size() - (n.position - 1))));
        qsizetype i = 0;
        while (i < field.size() && field[i] == ' ')
            ++i;
        const qsizetype digits = i;
        while (i < field.size() && field[i] >= '0' && field[i] <= '9')
            ++i;
        if (i == digits)
            return false;
        while (i < field.size() && field[i] == ' ')
            ++i;
        if (i != field.size())
            return false;
    }
    return true;
}

bool allBlank(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}


// ---------------------------------------------------------------------------
// Drawing.

// A line of a file being drawn: its bytes, the run of line ends after it,
// and what it holds (starts relative to the line).
struct DrawnLine
{
    QByteArray text;
    QByteArray run;
    int kind = -1;   // its own line end's kind (-1: none)
    struct Part
    {
        qsizetype at = 0;
        Held::What what = Held::Record;
        int lineOffset = 0;   // 1: a line of its own after a stray that ends the record's line
    };
    QList<Part> parts;
};

class Drawer
{
public:
    Drawer(std::mt19937_64 &random, const RecordLayout &layout, const QList<QByteArray> &given = {},
           qsizetype typedAt = -1)
        : r(random), layout(layout), w(layout.width), given(given), typedAt(typedAt)
    {
    }

    Drawn draw();

private:
    int below(int n) { return n <= 1 ? 0 : int(std::uniform_int_distribution<int>(0, n - 1)(r)); }
    bool chance(int percent) { return below(100) < percent; }
    int between(int a, int b) { return a + below(b - a + 1); }

    char fieldByte()
    {
        static const char bytes[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789     .,-/#";
        switch (below(40)) {
        case 0:
            return '\0';
        case 1:
            return '\x1A';
        case 2:
            return '\t';
        case 3:
            return char(0xD1);   // Ñ
        case 4:
            return char(0xA5);   // ¥
        default:
            return bytes[below(int(sizeof bytes) - 1)];
        }
    }
    char letter() { return char('A' + below(26)); }
    char digit() { return char('0' + below(10)); }
    // A CR or LF that ends no line of the file: one that did could as well
    // end a line there, which no reading can tell. 0: none can.
    char typedEnd(int kind)
    {
        // (A CR doubled by a copy near the end of a field would move what
        // follows it past the record: a doubled file's fields hold LFs.)
        const bool cr = kind != kCr && !(endsUsed & (1 << kCr)) && !doubledFile;
        const bool lf = kind != kLf && !(endsUsed & (1 << kLf));
        return cr && lf ? (chance(50) ? '\r' : '\n') : cr ? '\r' : lf ? '\n' : 0;
    }

    // A record of the layout whose text (key first) ends at `text`, a letter
    // there; the other line end characters a field of a line of kind `kind`
    // may hold typed in it when `typed`, digits after them when
    // `digitsAfter`.
    QByteArray record(qsizetype text, int kind, bool typed, bool digitsAfter);
    // The same record made bad: a key that holds no whole number.
    void spoil(QByteArray &rec);

    // A given record, line ends typed at typedAt between two letters.
    QByteArray givenRecord(int i, int kind, bool typed);

    std::mt19937_64 &r;
    const RecordLayout &layout;
    const qsizetype w;
    const QList<QByteArray> &given;
    const qsizetype typedAt;
    bool keyBlanks = false;
    unsigned endsUsed = 0;   // the kinds of line end that end lines of the file (bits)
    bool doubledFile = false;
};

QByteArray Drawer::givenRecord(int i, int kind, bool typed)
{
    QByteArray rec = given[i].leftJustified(w, ' ', true);
    if (typed && typedAt >= 0 && typedAt + 3 <= w) {
        const int count = chance(70) ? 1 : between(2, 6);
        QByteArray text = "A";
        for (int c = 0; c < count; ++c)
            if (const char e = typedEnd(kind))
                text += e;
        text += 'B';
        text.replace("\r\n", "\rX");   // a CR LF typed in a CR LF line would be its own line end
        rec.replace(typedAt, std::min<qsizetype>(text.size(), w - typedAt), text.left(w - typedAt));
    }
    return rec;
}

QByteArray Drawer::record(qsizetype text, int kind, bool typed, bool digitsAfter)
{
    QByteArray rec(w, ' ');
    const int key = keyEnd(layout);
    for (const RecordLayout::Number &n : layout.numbers) {
        QByteArray digits = QByteArray::number(below(1000000000)).right(n.width);
        if (keyBlanks && n.width >= 3 && chance(40)) {
            // Blanks before and after its digits.
            digits = " " + digits.left(std::max(1, n.width - 2));
            digits = digits.leftJustified(n.width, ' ');
        } else if (chance(70)) {
            digits = digits.rightJustified(n.width, '0');
        } else {
            digits = digits.rightJustified(n.width, ' ');
        }
        rec.replace(n.position - 1, n.width, digits);
    }
    if (key == 0)
        rec[0] = letter();   // a record begins with its key: something
    const qsizetype from = std::max<qsizetype>(key, 1);
    for (qsizetype i = from; i < text; ++i)
        rec[i] = fieldByte();
    if (text > from)
        rec[text - 1] = letter();
    if (typed && text - 1 > from) {
        // The line ends a field of this line may hold, never the last of its
        // text (a field's text ending with one is a stray).
        const int count = chance(70) ? 1 : between(2, 6);
        for (int c = 0; c < count; ++c) {
            const qsizetype at = from + below(int(text - 1 - from));
            const char e = typedEnd(kind);
            if (!e)
                break;
            rec[at] = e;
            if (digitsAfter) {
                // A phone number, a code: what a key is made of.
                const qsizetype upTo = std::min<qsizetype>(text - 1, at + 1 + std::max(key, 3) + below(4));
                for (qsizetype i = at + 1; i < upTo; ++i)
                    rec[i] = digit();
            }
        }
        // A CR LF typed in a CR LF line would be its own line end.
        for (qsizetype i = 0; i + 1 < w; ++i)
            if (rec[i] == '\r' && rec[i + 1] == '\n')
                rec[i + 1] = 'X';
    }
    return rec;
}

void Drawer::spoil(QByteArray &rec)
{
    // Fields of at least three positions can hold a blank between digits.
    QList<RecordLayout::Number> wide;
    for (const RecordLayout::Number &n : layout.numbers)
        if (n.width >= 3)
            wide << n;
    const RecordLayout::Number &n = layout.numbers[below(int(layout.numbers.size()))];
    switch (below(3)) {
    case 0:
        if (!wide.isEmpty()) {
            const RecordLayout::Number &m = wide[below(int(wide.size()))];
            for (int i = 0; i < m.width; ++i)
                rec[m.position - 1 + i] = digit();
            rec[m.position - 1 + between(1, m.width - 2)] = ' ';
            break;
        }
        [[fallthrough]];
    case 1:
        rec[n.position - 1 + below(n.width)] = letter();
        break;
    default:
        for (const RecordLayout::Number &m : layout.numbers)
            rec.replace(m.position - 1, m.width, QByteArray(m.width, ' '));
        break;
    }
}

Drawn Drawer::draw()
{
    Drawn d;
    const bool keyless = layout.numbers.isEmpty();
    const int records = !given.isEmpty() ? int(given.size()) : chance(60) ? between(1, 6) : between(1, 50);
    // How the lines end: one kind; by part; line by line; one kind but for
    // the last one or two lines; two files of different kinds joined; a CR LF
    // file whose CRs a tool doubled.
    const int pick = below(100);
    const int endMode = pick < 45 ? 0 : pick < 60 ? 1 : pick < 80 ? 3 : pick < 90 ? 4 : 5;
    std::vector<int> kinds(static_cast<std::size_t>(records));
    int joinAt = -1;
    switch (endMode) {
    case 0:
        std::fill(kinds.begin(), kinds.end(), below(3));
        break;
    case 1: {
        int kind = below(3);
        for (int i = 0; i < records; ++i) {
            if (i > 0 && chance(10))
                kind = (kind + 1 + below(2)) % 3;
            kinds[std::size_t(i)] = kind;
        }
        break;
    }
    case 2:
        for (int &k : kinds)
            k = below(3);
        break;
    case 3: {
        const int kind = below(3);
        std::fill(kinds.begin(), kinds.end(), kind);
        const int other = (kind + 1 + below(2)) % 3;
        const int last = records >= 3 && chance(40) ? 2 : 1;
        for (int i = std::max(0, records - last); i < records; ++i)
            kinds[std::size_t(i)] = other;
        break;
    }
    case 4: {
        const int a = below(3);
        const int b = (a + 1 + below(2)) % 3;
        joinAt = records >= 2 ? between(1, records - 1) : 0;
        for (int i = 0; i < records; ++i)
            kinds[std::size_t(i)] = i < joinAt ? a : b;
        break;
    }
    default:
        std::fill(kinds.begin(), kinds.end(), int(kCrLf));
        break;
    }
    const bool doubled = endMode == 5;
    doubledFile = doubled;
    for (int i = 0; i < records; ++i)
        endsUsed |= 1u << kinds[std::size_t(i)];
    const bool fromGiven = !given.isEmpty();
    // whole, short, long with blanks, long with text, mixed, a position off
    const int lengthMode = fromGiven ? below(5) : below(6);
    const int typedPercent = chance(50) ? 0 : between(10, 60);
    const bool digitsAfter = typedPercent > 0 && !fromGiven && chance(30);
    const int strayPercent = chance(60) ? 0 : between(5, 40);
    const int emptyPercent = chance(70) ? 0 : between(5, 30);
    const int leadingEmpty = chance(5) ? between(1, 2) : 0;
    const bool farStrays = lengthMode == 2 && endMode != 5 && chance(70);
    const int badPercent = !fromGiven && chance(30) ? between(5, 40) : 0;
    keyBlanks = !fromGiven && !keyless && chance(20);
    const bool noLastEnd = chance(20);
    const bool endMark = chance(10);
    const bool byteOrderMark = chance(2);
    const int together = records >= 2 && chance(3) ? between(2, std::min(records, 5)) : 0;
    const int togetherAt = together ? below(records - together + 1) : -1;
    const bool markInJoin = joinAt > 0 && !fromGiven && !together && chance(30);
    const bool emptyInJoin = joinAt > 0 && chance(40);

    std::vector<DrawnLine> lines;
    int previousEnd = -1;   // the kind of the last line end before the line being drawn
    bool anyTyped = false, anyStray = false, anyBad = false, anyOff = false, anyFar = false, anyLonger = false;
    for (int i = 0; i < records; ++i) {
        const int kind = kinds[std::size_t(i)];
        const bool last = i + 1 == records;
        const bool inTogether = together && i >= togetherAt && i < togetherAt + together;
        const bool withoutEnd = (last && noLastEnd) || (inTogether && i + 1 < togetherAt + together);
        // A line without its end holds line ends of a kind the line end
        // before it shows.
        int fieldKind = kind;
        bool typed = chance(typedPercent) && !inTogether;
        bool strayPast = chance(strayPercent) || farStrays;
        if (last && noLastEnd) {
            if (previousEnd < 0)
                typed = strayPast = false;
            else
                fieldKind = previousEnd;
        }
        int length = lengthMode == 4 ? below(4) : lengthMode;
        if (inTogether)
            length = 0;
        const bool bad = !inTogether && chance(badPercent);
        const qsizetype key = std::max(keyEnd(layout), 1);
        QByteArray rec;
        qsizetype text = w;
        if (fromGiven) {
            rec = givenRecord(i, fieldKind, typed);
            text = w;
            while (text > 0 && rec[text - 1] == ' ')
                --text;
        } else {
            if (length == 1 || chance(50))
                text = key + 1 + below(int(std::max<qsizetype>(1, w - key - 1)));
            if (length == 5)
                text = w;
            text = std::min(text, w);
            rec = record(text, fieldKind, typed, digitsAfter);
            if (bad && !keyless && chance(75))
                spoil(rec);
            else if (bad)
                rec = QByteArray(w, ' ');   // a line of blanks
        }
        const bool blankLine = allBlank(rec);
        if (blankLine && length != 5)
            length = chance(50) ? 0 : 6;   // whole, or shorter
        if (length == 1 && text >= w)
            length = 0;   // no shorter line of a record without room past its text
        DrawnLine line;
        line.kind = withoutEnd ? -1 : kind;
        switch (length) {
        case 1:
            line.text = rec.left(text);
            break;
        case 2: {
            // Blanks past the record, with a stray among them now and then:
            // up to twice the record's width and past it.
            const qsizetype blanks = farStrays ? between(1, int(w + 3)) : 1 + below(int(w - 1 > 0 ? w - 1 : 1));
            line.text = rec + QByteArray(blanks, ' ');
            anyLonger = true;
            // (Where the line's bytes move later, by a byte-order mark before
            // it, an end mark glued to it or CRs doubled, a stray drawn near
            // twice the width would be read against the moved width.)
            const bool moves = byteOrderMark || markInJoin;
            if (line.text.size() - w >= 2 && strayPast && typedEnd(fieldKind) && !(moves && farStrays)) {
                qsizetype at = w + below(int(line.text.size() - w - 1));
                // Past twice the width a stray ends the line: none where the
                // file's fields or other strays hold one of its kind.
                if (at >= 2 * w && (typedPercent > 0 || strayPercent > 0))
                    at = 2 * w - 1;
                line.text[at] = typedEnd(fieldKind);
                anyStray = true;
                if (at >= 2 * w) {
                    // Too far to be among the record's blanks: it ends the
                    // line, and the blanks after it are a line of their own.
                    line.parts << DrawnLine::Part{at + 1, Held::Blank, 1};
                    anyFar = true;
                } else if (at >= 2 * w - 3) {
                    anyFar = true;
                }
            }
            break;
        }
        case 3: {
            line.text = rec;
            const int past = 1 + below(int(w - 1 > 0 ? w - 1 : 1));
            for (int p = 0; p < past; ++p)
                line.text += fieldByte();
            anyLonger = true;
            break;
        }
        case 5:
            // A position short of the record (its last a blank or not), or
            // one past it.
            anyOff = true;
            if (chance(50)) {
                line.text = rec.left(w - 1);
                if (w > 1 && (chance(50) || isEnd(line.text[w - 2])))
                    line.text[w - 2] = isEnd(line.text[w - 2]) ? letter() : ' ';
            } else {
                line.text = rec + (chance(50) ? ' ' : letter());
            }
            break;
        case 6:
            line.text = rec.left(between(1, int(w)));
            break;
        default:
            line.text = rec;
            break;
        }
        anyTyped = anyTyped || typed;
        anyBad = anyBad || bad;
        const Held::What what = allBlank(line.text)                    ? Held::Blank
                                : keyHolds(line.text.left(w), layout) ? Held::Record
                                                                      : Held::Bad;
        line.parts.prepend(DrawnLine::Part{0, what, 0});
        if (inTogether)
            d.mustTell = true;
        if (!withoutEnd && !(last && noLastEnd)) {
            // The run of line ends after it: strays right after its text, its
            // own line end, then strays and empty lines.
            // A stray is a lone CR or LF that is no line end of the line's
            // kind: a CR after an LF line, an LF after a CR line.
            // (a lone CR or LF that ends no line of the file: one that does
            // could as well be an empty line).
            auto stray = [&] {
                const char e = typedEnd(kind);
                return e == '\r' ? int(kCr) : e == '\n' && !doubled ? int(kLf) : -1;
            };
            std::vector<int> run;
            if (chance(strayPercent) && stray() >= 0)
                run.push_back(stray());
            run.push_back(kind);
            for (int n = 0; n < 3; ++n) {
                if (chance(emptyPercent))
                    run.push_back(kind);
                else if (chance(strayPercent) && stray() >= 0)
                    run.push_back(stray());
            }
            if (i + 1 == joinAt && emptyInJoin)
                run.push_back(kind);
            // Drawn again where CRs and LFs side by side would make other
            // tokens (a CR before an LF is a CR LF).
            if (tokens(render(run)) != run)
                run.assign({kind});
            line.run = render(run);
            anyStray = anyStray || run.size() > 1;
            previousEnd = run.back();
        }
        lines.push_back(line);
        if (i + 1 == joinAt && markInJoin) {
            // The first file's end mark, copied into the middle: the next
            // record begins with it.
            lines.back().run += '\x1A';
        }
    }
    // Records one after another without line ends are one line.
    for (std::size_t i = lines.size(); i-- > 1;) {
        const bool inTogether = together && int(i) > togetherAt && int(i) < togetherAt + together;
        if (!inTogether)
            continue;
        DrawnLine &before = lines[i - 1];
        const qsizetype at = before.text.size();
        for (DrawnLine::Part p : lines[i].parts) {
            p.at += at;
            before.parts << p;
        }
        before.text += lines[i].text;
        before.run = lines[i].run;
        before.kind = lines[i].kind;
        lines.erase(lines.begin() + std::ptrdiff_t(i));
    }
    if (markInJoin) {
        // The mark glued to the next line's first byte spoils its key.
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].run.endsWith('\x1A')) {
                lines[i].run.chop(1);
                lines[i + 1].text.prepend('\x1A');
                for (DrawnLine::Part &p : lines[i + 1].parts)
                    if (p.at > 0)
                        ++p.at;
                lines[i + 1].parts[0].what = keyHolds(lines[i + 1].text.left(w), layout) ? Held::Record : Held::Bad;
            }
    }
    if (doubled) {
        for (DrawnLine &line : lines) {
            for (DrawnLine::Part &p : line.parts)
                p.at += line.text.left(p.at).count('\r');
            line.text.replace("\r", "\r\r");
            line.run.replace("\r", "\r\r");
        }
    }

    // Before the first line: empty lines of its kind, or a stray of another.
    QByteArray prefix;
    const int firstKind = lines.front().kind >= 0 ? lines.front().kind : kCrLf;
    if (!byteOrderMark && !lines.front().run.isEmpty()) {
        for (int e = 0; e < leadingEmpty; ++e)
            prefix += kEnds[firstKind];
        const char e = typedEnd(firstKind);
        if (chance(strayPercent) && e) {
            prefix.prepend(e);
            anyStray = true;
        }
    }

    QByteArray &c = d.content;
    if (byteOrderMark) {
        c += "\xEF\xBB\xBF";
        d.mustTell = true;
    }
    c += prefix;
    int lineNumber = 1;
    {
        // The empty lines before the first line: its kind's line ends there.
        const Split s = split(prefix, lines.front().kind >= 0 ? lines.front().kind : kCrLf);
        for (qint64 e = 0; e < s.ends; ++e)
            d.held << Held{0, QByteArray(), Held::Empty, lineNumber++};
    }
    for (const DrawnLine &line : lines) {
        const qsizetype base = c.size();
        c += line.text;
        int offsets = 0;
        for (const DrawnLine::Part &p : line.parts) {
            const qsizetype to = line.parts.size() > 1 && &p != &line.parts.back() ? (&p + 1)->at : line.text.size();
            Held h;
            h.start = base + p.at;
            h.what = p.what;
            h.record = line.text.mid(p.at, std::min<qsizetype>(w, to - p.at));
            if (p.what == Held::Blank && p.lineOffset > 0)
                h.record = line.text.mid(p.at);
            h.line = lineNumber + p.lineOffset;
            // A line a far stray ends is of the stray's kind.
            h.kind = &p == &line.parts.front() && line.parts.size() > 1 && line.parts[1].lineOffset > 0
                         ? (line.text[line.parts[1].at - 1] == '\r' ? kCr : kLf)
                         : line.kind;
            offsets = std::max(offsets, p.lineOffset);
            d.held << h;
        }
        lineNumber += 1 + offsets;
        c += line.run;
        if (line.kind >= 0) {
            const Split s = split(line.run, line.kind);
            for (qint64 e = 1; e < s.ends; ++e)
                d.held << Held{base + line.text.size(), QByteArray(), Held::Empty, lineNumber++};
        }
    }
    // A last line without its end whose last byte is 0x1A would end with
    // what reads as an end mark.
    if (noLastEnd && !c.isEmpty() && c.back() == '\x1A') {
        c.back() = 'Z';
        for (Held &h : d.held)
            if (h.start + h.record.size() == c.size())
                h.record.back() = 'Z';
    }
    if (endMark)
        c += '\x1A';

    // What it was drawn as.
    const bool mixed = endMode == 1 || endMode == 2;
    if (anyTyped)
        d.families |= kTyped;
    if (anyTyped && digitsAfter)
        d.families |= kDigitsAfterTyped;
    if (anyStray)
        d.families |= kStrays;
    if (emptyPercent > 0 || leadingEmpty > 0 || emptyInJoin)
        d.families |= kEmptyLines;
    if (mixed)
        d.families |= kMixedEnds;
    if (endMode == 3)
        d.families |= kLastOther;
    if (endMode == 4)
        d.families |= kJoined;
    if (doubled)
        d.families |= kDoubledCr;
    if (anyBad || markInJoin)
        d.families |= kBadRecord;
    if (anyOff)
        d.families |= kWidthOff;
    if (anyFar)
        d.families |= kFarStray;
    if (keyBlanks)
        d.families |= kKeyBlanks;
    if (noLastEnd)
        d.families |= kNoLastEnd;
    if (endMark)
        d.families |= kEndMark;
    if (together)
        d.families |= kTogether;
    if (byteOrderMark)
        d.families |= kUtf8;
    if (anyLonger)
        d.families |= kLonger;
    if (d.families == 0 || d.families == kEmptyLines || d.families == kEndMark)
        d.families |= kPlain;
    // Only one kind of line end byte in the whole file, nothing typed,
    // nothing else: no other reading.
    d.plainReading = !(d.families & (kTyped | kStrays | kMixedEnds | kLastOther | kJoined | kFarStray | kTogether
                                     | kUtf8 | kNoLastEnd));

    d.shape = "records " + std::to_string(records) + ", ends "
              + (endMode == 0   ? kKindNames[kinds[0]]
                 : endMode == 1 ? "by part"
                 : endMode == 2 ? "by line"
                 : endMode == 3 ? std::string(kKindNames[kinds[0]]) + ", the last another"
                 : endMode == 4 ? "joined at " + std::to_string(joinAt)
                                : "crlf, CRs doubled")
              + ", lengths " + std::to_string(lengthMode) + ", typed " + std::to_string(typedPercent) + "%"
              + (digitsAfter ? " with digits after" : "") + ", strays " + std::to_string(strayPercent)
              + "%, empty lines " + std::to_string(emptyPercent) + "%, bad " + std::to_string(badPercent) + "%"
              + (farStrays ? ", far strays" : "") + (keyBlanks ? ", keys with blanks" : "")
              + (noLastEnd ? ", last without end" : "") + (endMark ? ", end mark" : "")
              + (byteOrderMark ? ", UTF-8 mark" : "") + (markInJoin ? ", a mark where joined" : "")
              + (together ? ", " + std::to_string(together) + " records together at " + std::to_string(togetherAt)
                          : "");
    return d;
}

} // namespace

const std::vector<Reader> &readers()
{
    static const std::vector<Reader> list = {
        {"MAEALU.TXT", {684, {{1, 6}}}, true},
        {"BASCUR.TXT", {3825, {{1, 6}}}, true},
        {"MAECUR.TXT", {740, {{1, 3}}}, true},
        {"MAEPRO.TXT", {465, {{1, 3}}}, true},
        {"MAEACT.TXT", {781, {{1, 3}}}, true},
        {"PROCUR.TXT", {66, {{1, 3}, {4, 3}}}, true},
        {"TATITULO.TXT", {128, {}}, false},
        {"MAEFIL.TXT", {468, {{1, 3}}}, false},
        {"TANUMERO.TXT", {9, {}}, false},
        {"BASASI.TXT", {30, {{1, 6}, {7, 6}}}, false},
        {"INTCUR.TXT", {275, {{1, 3}, {4, 3}, {7, 1}, {8, 8}}}, false},
    };
    return list;
}

const char *familyName(int bit)
{
    static const char *const names[kFamilies] = {
        "plain",   "typed",     "digits after typed", "strays",    "empty lines",       "mixed ends",
        "last another", "joined", "CRs doubled",      "bad record", "a position off",    "far strays",
        "keys with blanks", "last without end", "end mark", "records together", "UTF-8", "longer lines",
    };
    return bit >= 0 && bit < kFamilies ? names[bit] : "?";
}

QList<QByteArray> Drawn::records() const
{
    QList<QByteArray> r;
    for (const Held &h : held)
        if (h.what == Held::Record)
            r << h.record;
    return r;
}

Drawn draw(std::mt19937_64 &random, const cp1252::RecordLayout &layout)
{
    return Drawer(random, layout).draw();
}

Drawn draw(std::mt19937_64 &random, const cp1252::RecordLayout &layout, const QList<QByteArray> &records,
           qsizetype typedAt)
{
    return Drawer(random, layout, records, typedAt).draw();
}

QList<Item> readByTheProgram(const QByteArray &content, const cp1252::RecordLayout &layout)
{
    QList<Item> items;
    cp1252::LineReader reader(content, layout);
    QByteArrayView line;
    Told told;
    while (reader.next(&line, &told)) {
        const qsizetype start = line.data() - content.data();
        if (line.isEmpty() && !items.isEmpty() && items.back().repeat > 0 && items.back().start == start
            && items.back().told == told) {
            ++items.back().repeat;
            continue;
        }
        items << Item{start, start + line.size(), told, line.isEmpty() ? 1 : 0};
    }
    return items;
}

// ---------------------------------------------------------------------------
// The reading by the guarantee's own words.

namespace {

// A line of some reading: from a text start, of one kind.
struct Line
{
    int kind;
    qsizetype next;      // where the reading goes on: the next text start, or the file's end
    qsizetype textEnd;   // where the line's text ends
    qint64 empties;      // the empty lines after it
    qint64 cost;         // what the layout holds against it and the run of line ends after it
    bool together;
    quint8 ends;         // the lone line ends it ends lines with (bit 0 an LF, bit 1 a CR)
    quint8 lone;         // the lone CRs and LFs it holds otherwise: typed in fields, strays
};

constexpr quint8 kLoneLf = 1;
constexpr quint8 kLoneCr = 2;

// A run of line ends read as a line of kind `kind` reads it, as Split, and
// the lone CRs and LFs among its strays.
quint8 loneOf(QByteArrayView bytes, int kind)
{
    quint8 lone = 0;
    for (qsizetype q = 0; q < bytes.size(); ++q) {
        if (kind == kCrLf && bytes[q] == '\r' && q + 1 < bytes.size() && bytes[q + 1] == '\n') {
            ++q;
            continue;
        }
        if (bytes[q] == '\n' && kind != kLf)
            lone |= kLoneLf;
        if (bytes[q] == '\r' && kind != kCr)
            lone |= kLoneCr;
    }
    return lone;
}

quint8 endsOf(int kind)
{
    return kind == kLf ? kLoneLf : kind == kCr ? kLoneCr : 0;
}

// The state of a reading between two lines: the kind of the line before
// (none before the first; after the first line alone, its kind apart), and
// the lone CRs and LFs it took for line ends and for anything else.
struct State
{
    int last = 3;   // 0-2: the kind of the line before; 3: none yet; 4-6: the first line's kind, after it
    quint8 ends = 0;
    quint8 lone = 0;

    int index() const { return (last * 4 + ends) * 4 + lone; }
};
constexpr int kStates = 7 * 4 * 4;

State stateAt(int index)
{
    State s;
    s.lone = quint8(index % 4);
    index /= 4;
    s.ends = quint8(index % 4);
    s.last = index / 4;
    return s;
}

class Guarantee
{
public:
    Guarantee(const QByteArray &content, const RecordLayout &layout)
        : d(content.data()), n(content.size()), layout(layout), w(layout.width)
    {
        if (n > 0 && d[n - 1] == '\x1A')
            --n;
        mark = n >= 3 && std::memcmp(d, "\xEF\xBB\xBF", 3) == 0;
        lead = runEnd(0);
        for (int k = 0; k < 3; ++k) {
            leading[k] = split(QByteArrayView(d, lead), k);
            leadingLone[k] = loneOf(QByteArrayView(d, lead), k);
        }
    }

    Reference read();
    // What the layout holds against the reading whose lines begin at `starts`
    // with the kinds `kinds` (-1: whichever holds least); -1 when it is none
    // of the readings.
    qint64 costOf(const std::vector<qsizetype> &starts, const std::vector<int> &kinds) const;

private:
    std::vector<Line> linesAt(qsizetype p) const;
    qsizetype runEnd(qsizetype p) const
    {
        while (p < n && isEnd(d[p]))
            ++p;
        return p;
    }
    // A line from a state: what it costs (-1: no reading reads it so), and
    // the state after it.
    qint64 step(qsizetype p, const State &s, const Line &l, State *after) const
    {
        State t = s;
        qint64 c = l.cost;
        t.ends |= l.ends;
        t.lone |= l.lone;
        // After empty lines of another kind than its own (the states
        // before()), the first line changes kind as after the file's first
        // line; of its own, they are read with it.
        if (p == lead && s.last != 3 && (s.last >= 4 ? s.last - 4 : s.last) == l.kind)
            return -1;
        if (p == lead && s.last == 3) {
            c += Departures::emptyLine * leading[l.kind].ends + Departures::stray * leading[l.kind].strays;
            t.lone |= leadingLone[l.kind];
            if (leading[l.kind].ends > 0)
                t.ends |= endsOf(l.kind);
        }
        // A lone CR or LF taken for a line end where the reading took one for
        // a field's byte before, or the other way round.
        if ((l.lone & s.ends) || (l.ends & s.lone) || (p == lead && (t.ends & t.lone)))
            c += Departures::bothWays;
        // A change of kind; right after the file's first line, the first
        // line alone of its kind.
        const int before = s.last >= 4 ? s.last - 4 : s.last;
        if (before != 3 && before != l.kind)
            c += Departures::kindChange + (s.last >= 4 ? Departures::firstLineChange : 0);
        t.last = s.last == 3 ? 4 + l.kind : l.kind;
        *after = t;
        return c;
    }

    // The states before the first line, and what the reading holds against
    // each up to it: none, the empty lines before it read by its kind; or
    // after a run of nothing but empty lines of one kind, as the file's
    // first lines, of that kind, before it.
    std::vector<std::pair<State, qint64>> before() const
    {
        std::vector<std::pair<State, qint64>> states{{State(), 0}};
        for (int k = 0; k < 3; ++k)
            if (leading[k].ends > 0 && leading[k].strays == 0) {
                State s;
                s.last = 4 + k;
                s.ends = endsOf(k);
                s.lone = leadingLone[k];
                states.push_back({s, Departures::emptyLine * leading[k].ends + Departures::stray * leading[k].strays});
            }
        return states;
    }

    const char *d;
    qsizetype n;
    const RecordLayout &layout;
    qsizetype w;
    bool mark = false;
    qsizetype lead = 0;
    Split leading[3];
    quint8 leadingLone[3] = {0, 0, 0};
};

std::vector<Line> Guarantee::linesAt(qsizetype p) const
{
    std::vector<Line> lines;
    for (int kind = 0; kind < 3; ++kind) {
        // Its end: the first line end of its kind.
        qsizetype q = p;
        qsizetype length = 0;
        for (; q < n; ++q) {
            if (kind == kCrLf && d[q] == '\r' && q + 1 < n && d[q + 1] == '\n') {
                length = 2;
                break;
            }
            if ((kind == kLf && d[q] == '\n') || (kind == kCr && d[q] == '\r')) {
                length = 1;
                break;
            }
        }
        // A line without its end is the file's last bytes.
        if (length == 0 && isEnd(d[n - 1]))
            continue;
        qsizetype e = q;
        while (e > p && isEnd(d[e - 1]))
            --e;
        const QByteArrayView text(d + p, e - p);
        // Its CRs and LFs: among its record's positions, typed in fields
        // (a run of them where a line end was typed); or past them as
        // strays among blanks within its width again.
        qint64 cost = 0;
        int beforeRecord = 0;
        int otherwise = 0;
        bool valid = true;
        bool inside = false;
        bool pastText = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!isEnd(text[i])) {
                pastText = pastText || (i >= w && text[i] != ' ');
                continue;
            }
            inside = true;
            if (i >= w) {
                valid = valid && i < 2 * w;
                cost += Departures::strayPastRecord;
                continue;
            }
            if (isEnd(text[i + 1]))
                continue;
            // The field's text after it, to the next line end or the line's
            // end: what a line of its own would begin with, or a blank line.
            qsizetype to = i + 1;
            while (to < text.size() && !isEnd(text[to]))
                ++to;
            const QByteArrayView after = text.sliced(i + 1, to - i - 1);
            if (allBlank(after)) {
                cost += otherwise++ == 0 ? Departures::typed : Departures::typedMore;
                if (to < text.size() && to < w)
                    cost += Departures::noKey;
            } else if (keyHolds(after, layout)) {
                cost += beforeRecord++ < 2 ? Departures::typedBeforeRecord : 0;
            } else {
                cost += otherwise++ == 0 ? Departures::typed : Departures::typedMore;
            }
        }
        if (inside && pastText && std::any_of(text.begin() + std::min<qsizetype>(w, text.size()), text.end(), isEnd)) {
            // Past the record, only blanks hold CRs and LFs.
            for (qsizetype i = w; i < text.size(); ++i)
                valid = valid && (text[i] == ' ' || isEnd(text[i]));
        }
        if (!valid)
            continue;
        // The strays before its end, and the run after it.
        cost += Departures::stray * (q - e);
        qint64 empties = 0;
        const qsizetype next = length ? runEnd(q) : n;
        if (length) {
            const Split after = split(QByteArrayView(d + q, next - q), kind);
            empties = after.ends - 1;
            cost += Departures::emptyLine * empties + Departures::stray * after.strays;
        }
        Line line{kind, next, e, empties, cost, false, quint8(length ? endsOf(kind) : 0),
                  loneOf(QByteArrayView(d + p, next - p), kind)};
        if (!inside && allBlank(text)) {
            line.cost += Departures::noKey;   // a blank line begins with no key either
        } else {
            line.cost += keyHolds(text, layout) ? 0 : Departures::noKey;
            line.cost += text.size() < w && text.back() == ' ' ? Departures::shortEndingInBlank : 0;
            // Text past the record that begins as a record does.
            if (pastText && !layout.numbers.isEmpty() && !isEnd(text[w]) && keyHolds(text.sliced(w), layout))
                line.cost += Departures::textPast;
            if (!inside && text.size() >= 2 * w && text.size() % w == 0) {
                // Records one after another: each part begins with a key,
                // and none is blank.
                line.together = true;
                for (qsizetype at = 0; at < text.size(); at += w)
                    line.together = line.together && keyHolds(text.sliced(at, w), layout)
                                    && !allBlank(text.sliced(at, w));
            }
        }
        lines.push_back(line);
    }
    return lines;
}

qint64 Guarantee::costOf(const std::vector<qsizetype> &starts, const std::vector<int> &kinds) const
{
    if (starts.empty() || starts.front() != lead)
        return -1;
    // The least held of the readings with these lines, by state.
    constexpr qint64 kFar = std::numeric_limits<qint64>::max() / 4;
    std::vector<qint64> cost(kStates, kFar), nextCost(kStates, kFar);
    for (const auto &[s, c] : before())
        cost[std::size_t(s.index())] = c;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::vector<Line> lines = linesAt(starts[i]);
        const qsizetype next = i + 1 < starts.size() ? starts[i + 1] : n;
        std::fill(nextCost.begin(), nextCost.end(), kFar);
        for (int si = 0; si < kStates; ++si) {
            if (cost[std::size_t(si)] >= kFar)
                continue;
            for (const Line &l : lines) {
                if ((kinds[i] >= 0 && l.kind != kinds[i]) || l.next != next)
                    continue;
                State t;
                const qint64 c = step(starts[i], stateAt(si), l, &t);
                if (c >= 0)
                    nextCost[std::size_t(t.index())] = std::min(nextCost[std::size_t(t.index())], cost[std::size_t(si)] + c);
            }
        }
        std::swap(cost, nextCost);
    }
    const qint64 least = *std::min_element(cost.begin(), cost.end());
    return least >= kFar ? -1 : least;
}

Reference Guarantee::read()
{
    Reference ref;
    const Told all = mark ? Told::NotThisCodePage : Told::No;
    constexpr qint64 kFar = std::numeric_limits<qint64>::max() / 4;
    if (lead == n) {
        // Nothing but line ends: each an empty line.
        const qint64 empties = qint64(tokens(QByteArrayView(d, n)).size());
        if (empties > 0)
            ref.items << Item{0, 0, all, empties};
        return ref;
    }
    // The text starts, in order; the file's end after them.
    std::vector<qsizetype> starts;
    for (qsizetype p = lead; p < n; ++p)
        if (!isEnd(d[p]) && (p == lead || isEnd(d[p - 1])))
            starts.push_back(p);
    // The place of a text start among them (the file's end: after them).
    auto indexOf = [&](qsizetype p) {
        return std::size_t(std::lower_bound(starts.begin(), starts.end(), p) - starts.begin());
    };
    const std::size_t count = starts.size() + 1;
    std::vector<std::vector<Line>> lines(count);
    for (std::size_t i = 0; i + 1 < count; ++i)
        lines[i] = linesAt(starts[i]);
    // Forward and backward, by text start and state.
    std::vector<std::vector<qint64>> f(count, std::vector<qint64>(kStates, kFar)),
        b(count, std::vector<qint64>(kStates, kFar));
    for (const auto &[s, c] : before())
        f[0][std::size_t(s.index())] = c;
    for (std::size_t i = 0; i + 1 < count; ++i)
        for (int si = 0; si < kStates; ++si) {
            if (f[i][std::size_t(si)] >= kFar)
                continue;
            for (const Line &l : lines[i]) {
                State t;
                const qint64 c = step(starts[i], stateAt(si), l, &t);
                if (c < 0)
                    continue;
                qint64 &to = f[indexOf(l.next)][std::size_t(t.index())];
                to = std::min(to, f[i][std::size_t(si)] + c);
            }
        }
    std::fill(b[count - 1].begin(), b[count - 1].end(), 0);
    for (std::size_t i = count - 1; i-- > 0;)
        for (int si = 0; si < kStates; ++si)
            for (const Line &l : lines[i]) {
                State t;
                const qint64 c = step(starts[i], stateAt(si), l, &t);
                const qint64 rest = b[indexOf(l.next)][std::size_t(t.index())];
                if (c >= 0 && rest < kFar)
                    b[i][std::size_t(si)] = std::min(b[i][std::size_t(si)], c + rest);
            }
    const qint64 best = *std::min_element(f[count - 1].begin(), f[count - 1].end());
    ref.cost = best;

    // The readings kept: those held against at most the margin more than
    // the least. What every kept reading reads at a text start is what no
    // reading held against within the margin reads otherwise (skipping it,
    // or reading another line there).
    const qint64 limit = best + Departures::margin;
    auto through = [&](std::size_t i, int si, const Line &l) {
        if (f[i][std::size_t(si)] >= kFar)
            return kFar;
        State t;
        const qint64 c = step(starts[i], stateAt(si), l, &t);
        const qint64 rest = b[indexOf(l.next)][std::size_t(t.index())];
        return c < 0 || rest >= kFar ? kFar : f[i][std::size_t(si)] + c + rest;
    };
    // The least held kept reading that passes over each text start inside
    // one of its lines, and the most empty lines a kept line ends with, by
    // where the reading goes on after them.
    std::vector<qint64> skipped(count, kFar);
    std::vector<qint64> endEmpties(count, 0);
    for (std::size_t i = 0; i + 1 < count; ++i)
        for (int si = 0; si < kStates; ++si)
            for (const Line &l : lines[i]) {
                const qint64 c = through(i, si, l);
                if (c > limit)
                    continue;
                const std::size_t to = indexOf(l.next);
                for (std::size_t j = i + 1; j < to; ++j)
                    skipped[j] = std::min(skipped[j], c);
                endEmpties[to] = std::max(endEmpties[to], l.empties);
            }
    auto keptAt = [&](std::size_t i) {
        std::vector<const Line *> kept;
        for (int si = 0; si < kStates; ++si)
            for (const Line &l : lines[i])
                if (through(i, si, l) <= limit)
                    kept.push_back(&l);
        return kept;
    };
    // The kinds the kept readings read the empty lines before the first
    // line by: the first line's, or those of the lines before it.
    auto leadingKept = [&] {
        std::vector<int> kinds;
        for (int si = 0; si < kStates; ++si)
            for (const Line &l : lines[0])
                if (through(0, si, l) <= limit)
                    kinds.push_back(stateAt(si).last == 3 ? l.kind : stateAt(si).last - 4);
        return kinds;
    };
    // Of the kept lines, the one that ends first; of those ending at one
    // place, the one with the most empty lines after it.
    auto finestOf = [](const std::vector<const Line *> &kept) {
        const Line *finest = nullptr;
        for (const Line *l : kept)
            if (!finest || l->textEnd < finest->textEnd || (l->textEnd == finest->textEnd && l->empties > finest->empties))
                finest = l;
        return finest;
    };

    {
        // The empty lines before the first line, as many as the kind a kept
        // reading reads them by makes the most; told where kept readings
        // differ.
        const std::vector<int> kinds = leadingKept();
        qint64 empties = 0;
        for (const int k : kinds)
            empties = std::max(empties, leading[k].ends);
        bool agree = true;
        for (const int k : kinds)
            agree = agree && leading[k].ends == empties;
        if (empties > 0)
            ref.items << Item{0, 0, mark ? Told::NotThisCodePage : agree ? Told::No : Told::Unclear, empties};
        ref.unclear = ref.unclear || !agree;
    }
    for (std::size_t i = 0; i + 1 < count;) {
        const qsizetype p = starts[i];
        const std::vector<const Line *> kept = keptAt(i);
        const Line *finest = finestOf(kept);
        // Two lines hold the same record when they end at one place, or when
        // both reach the record's width (they differ past it).
        auto record = [&](const Line *l) { return l->textEnd - p >= w ? qsizetype(-1) : l->textEnd; };
        bool certain = skipped[i] > limit;
        bool certainEmpties = certain;
        for (const Line *l : kept) {
            certain = certain && record(l) == record(finest);
            certainEmpties = certainEmpties && l->next == finest->next && l->empties == finest->empties;
        }
        Told told = !certain ? Told::Unclear : finest->together ? Told::RunTogether : Told::No;
        if (mark)
            told = Told::NotThisCodePage;
        ref.items << Item{p, finest->textEnd, told, 0};
        // Its empty lines; where another kept reading ends a line with more
        // within it, as many as that one, told.
        const std::size_t to = indexOf(finest->next);
        qint64 empties = finest->empties;
        for (std::size_t j = i + 1; j <= to; ++j)
            if (endEmpties[j] > empties) {
                empties = endEmpties[j];
                certainEmpties = false;
            }
        ref.unclear = ref.unclear || !certain || !certainEmpties;
        if (empties > 0)
            ref.items << Item{finest->textEnd, finest->textEnd,
                              mark ? Told::NotThisCodePage : certainEmpties ? Told::No : Told::Unclear, empties};
        i = to;
    }
    return ref;
}

} // namespace

Reference readByTheGuarantee(const QByteArray &content, const cp1252::RecordLayout &layout)
{
    return Guarantee(content, layout).read();
}

qint64 costOfItsOwnReading(const Drawn &drawn, const cp1252::RecordLayout &layout)
{
    std::vector<qsizetype> starts;
    std::vector<int> kinds;
    int line = 0;
    for (const Held &h : drawn.held) {
        if (h.what == Held::Empty || h.line == line)
            continue;
        line = h.line;
        starts.push_back(h.start);
        kinds.push_back(h.kind);
    }
    // A byte-order mark is the first line's first bytes.
    if (!starts.empty() && drawn.content.startsWith("\xEF\xBB\xBF") && starts.front() == 3)
        starts.front() = 0;
    return Guarantee(drawn.content, layout).costOf(starts, kinds);
}

bool readsWhole(const QList<Item> &items)
{
    return std::none_of(items.begin(), items.end(), [](const Item &i) { return i.told != Told::No; });
}

// ---------------------------------------------------------------------------
// The judge.

Verdict judge(const Drawn &drawn, const QList<Item> &items, const Reader &reader)
{
    Verdict v;
    v.whole = readsWhole(items);
    const QByteArray &c = drawn.content;
    const qsizetype w = reader.layout.width;
    std::map<qsizetype, const Held *> heldAt;
    for (const Held &h : drawn.held)
        if (h.what != Held::Empty)
            heldAt[h.start] = &h;
    // The first line that ends a master file's reading, as the file holds it.
    int endLine = std::numeric_limits<int>::max();
    if (reader.master)
        for (const Held &h : drawn.held)
            if (h.what == Held::Empty || h.what == Held::Blank) {
                endLine = h.line;
                break;
            }

    // The reader on the reading's lines: what it stores, and the spans it
    // tells (told by the reading, bad, unread past a blank line).
    struct Span
    {
        qsizetype from, to;
    };
    std::vector<Span> told;
    std::map<qsizetype, int> stored;   // start -> line number
    // The lines as the reader takes them, by its own functions: a master
    // file's up to the blank line that ends it, the lines after one that
    // may end it told.
    const lectura::Archivo read(c, reader.layout);
    const QList<lectura::Renglon> &all = read.renglones();
    const QList<lectura::Renglon> lines = reader.master ? lectura::registros(read) : all;
    const bool stopped = lines.size() < all.size();
    bool unclearBefore = false;
    int number = 0;
    for (const lectura::Renglon &line : lines) {
        {
            ++number;
            const qsizetype start = line.bytes.constData() - c.constData();
            const qsizetype end = start + line.bytes.size();
            const struct
            {
                qsizetype start, end;
                Told told;
            } i{start, end, line.dicho};
            const QByteArrayView bytes(c.constData() + i.start, i.end - i.start);
            const bool isTold = i.told != Told::No;
            const bool blank = allBlank(bytes);
            const Span span{i.start, std::max(i.end, i.start + 1)};
            if (isTold) {
                told.push_back(span);
            } else if (blank) {
                // Skipped (a master file's reading ends before one).
            } else if (!keyHolds(bytes, reader.layout)) {
                if (reader.master) {
                    told.push_back(span);   // a record with errors, by its number
                } else {
                    // Skipped by the reader without a word: only a bad line
                    // the file holds may be.
                    const auto h = heldAt.find(i.start);
                    if (h == heldAt.end() || h->second->what == Held::Record)
                        for (const Held &held : drawn.held)
                            if (held.what == Held::Record && held.start >= i.start && held.start < i.end) {
                                v.fault = "skips a line holding the record at " + std::to_string(held.start) + ": "
                                          + shown(bytes);
                                return v;
                            }
                }
            } else {
                const auto h = heldAt.find(i.start);
                if (h == heldAt.end() || h->second->what != Held::Record) {
                    v.fault = "stores a line the file does not hold as a record at " + std::to_string(i.start) + ": "
                              + shown(bytes);
                    return v;
                }
                const QByteArray given = QByteArray(bytes.data(), bytes.size()).left(w);
                if (given != h->second->record) {
                    qsizetype from = 0;
                    while (from < given.size() && from < h->second->record.size()
                           && given[from] == h->second->record[from])
                        ++from;
                    from = std::max<qsizetype>(0, from - 20);
                    v.fault = "stores at " + std::to_string(i.start) + " ..." + shown(given.mid(from))
                              + " where the file holds ..." + shown(h->second->record.mid(from));
                    return v;
                }
                if (h->second->line > endLine) {
                    v.fault = "stores the record at " + std::to_string(i.start) + " of line "
                              + std::to_string(h->second->line) + ", past the file's end at line "
                              + std::to_string(endLine);
                    return v;
                }
                if (!unclearBefore && number != h->second->line) {
                    v.fault = "stores the record of line " + std::to_string(h->second->line) + " at "
                              + std::to_string(i.start) + " as line " + std::to_string(number);
                    return v;
                }
                stored[i.start] = number;
            }
            unclearBefore = unclearBefore || i.told == Told::Unclear;
        }
    }
    // Every good record is stored or told.
    for (const Held &h : drawn.held) {
        if (h.what != Held::Record)
            continue;
        if (stored.count(h.start))
            continue;
        const bool isTold = std::any_of(told.begin(), told.end(),
                                        [&](const Span &s) { return s.from <= h.start && h.start < s.to; });
        const bool pastEnd = reader.master && (stopped || h.line > endLine);
        if (!isTold && !pastEnd) {
            v.fault = "neither stores nor tells the record at " + std::to_string(h.start) + ": " + shown(h.record);
            return v;
        }
        ++v.recordsTold;
    }
    if (drawn.mustTell && v.whole)
        v.fault = "tells nothing";
    return v;
}

std::string shown(QByteArrayView bytes, qsizetype upTo)
{
    std::string s;
    for (char ch : bytes.first(std::min(bytes.size(), upTo))) {
        if (ch == '\r')
            s += "\\r";
        else if (ch == '\n')
            s += "\\n";
        else if (uchar(ch) < 0x20 || uchar(ch) >= 0x7F)
            s += "\\x" + QByteArray::number(uchar(ch), 16).rightJustified(2, '0').toStdString();
        else
            s += ch;
    }
    return bytes.size() > upTo ? s + "..." : s;
}

} // namespace record_files
