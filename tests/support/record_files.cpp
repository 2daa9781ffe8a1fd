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
        // (A CR before an LF would be a CR LF, no stray.)
        if (chance(strayPercent) && e && !(e == '\r' && prefix.startsWith('\n'))) {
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

// ---------------------------------------------------------------------------
// Files as a branch gets them.

class BranchDrawer
{
public:
    BranchDrawer(std::mt19937_64 &random, const RecordLayout &layout, bool harder)
        : r(random), layout(layout), w(layout.width), harder(harder)
    {
    }

    Drawn draw();

private:
    struct Line
    {
        QByteArray text;
        int kind = kCrLf;   // its line end (-1: none, the file's last line)
        Held::What what = Held::Record;
    };

    int below(int n) { return n <= 1 ? 0 : int(std::uniform_int_distribution<int>(0, n - 1)(r)); }
    bool chance(int percent) { return below(100) < percent; }
    int between(int a, int b) { return a + below(b - a + 1); }
    char letter() { return char('A' + below(26)); }

    // A record as the head office writes it: its key, words and blanks, its
    // whole width.
    QByteArray record();
    // Words of a remark, a line end typed between each two.
    QByteArray remark(char typed);
    // A head-office file of `count` records, its lines ending `kind`, a
    // remark typed with `typed` (0: none) in some of them.
    std::vector<Line> file(int count, int kind, char typed);

    std::mt19937_64 &r;
    const RecordLayout &layout;
    const qsizetype w;
    const bool harder;
    bool shortLines = false;
};

QByteArray BranchDrawer::record()
{
    QByteArray rec(w, ' ');
    for (const RecordLayout::Number &n : layout.numbers)
        rec.replace(n.position - 1, n.width,
                    QByteArray::number(below(1000000000)).right(n.width).rightJustified(n.width, '0'));
    const int key = keyEnd(layout);
    if (key == 0)
        rec[0] = letter();
    // Words with blanks between them, and blanks at the end of most fields.
    for (qsizetype i = std::max(key, 1); i < w;) {
        const int word = between(1, 12);
        for (int c = 0; c < word && i < w; ++c, ++i)
            rec[i] = chance(85) ? letter() : char('0' + below(10));
        i += chance(70) ? 1 : between(2, 30);
    }
    // The record's last position a letter now and then: a line whose
    // trailing blanks are left out can still be whole.
    if (chance(30))
        rec[w - 1] = letter();
    return rec;
}

QByteArray BranchDrawer::remark(char typed)
{
    static const char *const words[] = {"B", "C", "VER NOTA", "4601339 TEL", "LLAMAR", "MANANA", "15 HS",
                                        "SEGUNDO PISO", "A", "0221 4567890", "DEBE CUOTA", "X"};
    QByteArray text;
    const int count = between(2, 6);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += typed;
        text += words[below(int(std::size(words)))];
    }
    return text;
}

std::vector<BranchDrawer::Line> BranchDrawer::file(int count, int kind, char typed)
{
    std::vector<Line> lines;
    const int key = std::max(keyEnd(layout), 1);
    for (int i = 0; i < count; ++i) {
        Line line;
        line.text = record();
        line.kind = kind;
        if (typed && (chance(40) || i == 0)) {
            const QByteArray words = remark(typed);
            // Anywhere after the key; where the record is too short for it,
            // running past it.
            const qsizetype at = key + 1 + below(int(std::max<qsizetype>(1, w - key - 1 - words.size())));
            if (at + words.size() > line.text.size())
                line.text = line.text.leftJustified(at + words.size(), ' ');
            line.text.replace(at, words.size(), words);
        }
        if (shortLines)
            while (line.text.size() > 1 && line.text.back() == ' ')
                line.text.chop(1);
        lines.push_back(line);
    }
    return lines;
}

Drawn BranchDrawer::draw()
{
    Drawn d;
    const bool keyless = layout.numbers.isEmpty();
    const int records = chance(70) ? between(1, 6) : between(7, 50);
    // A remark's line ends: lone LFs or lone CRs (0: none).
    char typed = chance(35) ? (chance(50) ? '\n' : '\r') : 0;
    const int typedKind = typed == '\n' ? kLf : kCr;
    std::vector<Line> lines;
    const int pick = below(100);
    if (harder) {
        shortLines = chance(50);
        if (chance(50)) {
            // Two files of different line ends joined.
            const int a = below(3);
            const int b = (a + 1 + below(2)) % 3;
            const int first = records >= 2 ? between(1, records - 1) : 1;
            // A remark's line end is never its own line's end.
            const char typedA = typed && typedKind != a ? typed : 0;
            const char typedB = typed && typedKind != b ? typed : 0;
            lines = file(first, a, typedA);
            for (Line &l : file(std::max(1, records - first), b, typedB))
                lines.push_back(l);
            d.families |= kJoinedKinds;
        } else {
            lines = file(records, kCrLf, 0);
            for (Line &l : lines) {
                l.kind = below(3);
                if (typed && typedKind != l.kind && chance(30)) {
                    const QByteArray words = remark(typed);
                    const qsizetype at = std::max(keyEnd(layout), 1) + 1;
                    if (at + words.size() <= l.text.size())
                        l.text.replace(at, words.size(), words);
                }
            }
            d.families |= kEachOtherwise;
        }
    } else if (pick < 30) {
        shortLines = chance(50);
        lines = file(records, kCrLf, typed);
        d.families |= kAsWritten;
    } else if (pick < 55) {
        // An editor: trailing blanks left out; saved with its own line
        // ends, or with lines added that end another way; the last line's
        // end left out now and then.
        shortLines = chance(70);
        const int own = chance(50) ? kCrLf : kLf;
        if (own == kLf && typed == '\n')
            typed = '\r';
        lines = file(records, own, typed);
        if (chance(50)) {
            for (Line &l : file(between(1, 5), own == kCrLf ? kLf : kCrLf, 0))
                lines.push_back(l);
        }
        if (chance(30))
            lines.back().kind = -1;
        d.families |= kEditor;
    } else if (pick < 80) {
        // A converter: every CR LF an LF, or a CR.
        shortLines = chance(50);
        const int to = chance(70) ? kLf : kCr;
        if (typed && typedKind == to)
            typed = to == kLf ? '\r' : '\n';
        lines = file(records, to, typed);
        d.families |= kConverter;
    } else {
        // Two joined: the second as another tool left it.
        shortLines = chance(50);
        const int first = records >= 2 ? between(1, records - 1) : 1;
        lines = file(first, kCrLf, typed);
        const int second = below(3);
        for (Line &l : file(std::max(1, records - first), second, typed && typedKind != second ? typed : 0))
            lines.push_back(l);
        d.families |= kJoin;
    }
    if (typed && std::any_of(lines.begin(), lines.end(), [&](const Line &l) { return l.text.contains(typed); }))
        d.families |= kRemark;
    if (!keyless && chance(15)) {
        // A bad record: a letter among its key's digits.
        Line &l = lines[std::size_t(below(int(lines.size())))];
        const RecordLayout::Number &n = layout.numbers[std::size_t(below(int(layout.numbers.size())))];
        if (l.text.size() >= n.position - 1 + n.width)
            l.text[n.position - 1 + below(n.width)] = letter();
        d.families |= kBadRecord;
    }
    if (chance(15)) {
        // A blank or an empty line among them, of the kind before it.
        const std::size_t at = std::size_t(below(int(lines.size()) + 1));
        const int kind = at > 0 ? std::max(lines[at - 1].kind, 0) : lines.front().kind >= 0 ? lines.front().kind : kCrLf;
        Line blank;
        blank.kind = kind;
        blank.what = chance(50) ? Held::Empty : Held::Blank;
        if (blank.what == Held::Blank)
            blank.text = QByteArray(chance(50) ? w : between(1, int(w)), ' ');
        if (at == lines.size() && lines.back().kind < 0)
            lines.back().kind = kind;
        lines.insert(lines.begin() + std::ptrdiff_t(at), blank);
        d.families |= kBlankLine;
    }
    // The content, and what it holds.
    int number = 1;
    for (const Line &l : lines) {
        Held h;
        h.start = d.content.size();
        h.line = number++;
        h.kind = l.kind;
        h.what = l.what == Held::Empty || l.what == Held::Blank ? l.what
                 : allBlank(l.text)                            ? Held::Blank
                 : keyHolds(l.text.left(w), layout)             ? Held::Record
                                                                : Held::Bad;
        if (h.what != Held::Empty)
            h.record = l.text.left(w);
        d.held << h;
        d.content += l.text;
        if (l.kind >= 0)
            d.content += kEnds[l.kind];
    }
    std::string path;
    for (int f = 18; f < kFamilies; ++f)
        if (d.families & (1u << f))
            path += std::string(path.empty() ? "" : ", ") + familyName(f);
    d.shape = "records " + std::to_string(records) + ", " + path + (shortLines ? ", short lines" : "")
              + (typed ? (typed == '\n' ? ", remarks over LFs" : ", remarks over CRs") : "");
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
        {"TANUMERO.TXT", {9, {{2, 2}, {4, 6}}}, false},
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
        "as written", "editor", "converter", "join", "remark", "blank line", "joined kinds", "each otherwise",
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

Drawn drawAsABranchGetsIt(std::mt19937_64 &random, const cp1252::RecordLayout &layout, bool harder)
{
    return BranchDrawer(random, layout, harder).draw();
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

QList<Item> readByTheProgram(const QByteArray &content, const cp1252::RecordLayout &layout,
                             cp1252::LineReader::Path path)
{
    QList<Item> items;
    cp1252::LineReader reader(content, layout, path);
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
                // (Only a master file's reader tells a record by its
                // number: the others name no line they store.)
                if (reader.master && !unclearBefore && number != h->second->line) {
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

QByteArray student(int code, int upTo, const QByteArray &remark)
{
    QByteArray r(684, ' ');
    r.replace(0, 6, QByteArray::number(code).rightJustified(6, '0'));
    r.replace(6, 26, "GARCIA              MARIA ");
    r.replace(300, 23, "20250101CALLE FALSA 123");
    if (!remark.isEmpty())
        r.replace(420, remark.size(), remark);
    r.replace(600, 24, "CLAVE3    CLAVE4 XYZ123Q");
    r.replace(680, 4, "0001");
    return r.left(upTo);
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
