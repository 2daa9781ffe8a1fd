#include "support/record_files.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

namespace record_files {

namespace {

using cp1252::RecordLayout;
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

// Empty lines of a run between two lines: a line end of the same kind as
// the one just before it.
qint64 emptiesOf(const std::vector<int> &t)
{
    qint64 n = 0;
    for (std::size_t i = 1; i < t.size(); ++i)
        n += t[i] == t[i - 1];
    return n;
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

// ---------------------------------------------------------------------------
// Drawing.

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
    int below(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(r)); }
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

    // A record of the layout whose text (key first) ends at `text`, a letter
    // there; the other line end characters a field of a line of kind `kind`
    // may hold typed in it when `typed`.
    QByteArray record(qsizetype text, int kind, bool typed);

    // A given record, line ends typed at typedAt between two letters.
    QByteArray givenRecord(int i, int kind, bool typed);

    std::mt19937_64 &r;
    const RecordLayout &layout;
    const qsizetype w;
    const QList<QByteArray> &given;
    const qsizetype typedAt;
};

QByteArray Drawer::givenRecord(int i, int kind, bool typed)
{
    QByteArray rec = given[i].leftJustified(w, ' ', true);
    if (typed && typedAt >= 0 && typedAt + 3 <= w) {
        const int count = chance(70) ? 1 : between(2, 6);
        QByteArray text = "A";
        for (int c = 0; c < count; ++c)
            text += kind == kLf ? '\r' : kind == kCr ? '\n' : (chance(50) ? '\r' : '\n');
        text += 'B';
        text.replace("\r\n", "\rX");   // a CR LF typed in a CR LF line would be its own line end
        rec.replace(typedAt, std::min<qsizetype>(text.size(), w - typedAt), text.left(w - typedAt));
    }
    return rec;
}

QByteArray Drawer::record(qsizetype text, int kind, bool typed)
{
    QByteArray rec(w, ' ');
    const int key = keyEnd(layout);
    for (const RecordLayout::Number &n : layout.numbers) {
        QByteArray digits = QByteArray::number(below(1000000000)).right(n.width);
        if (chance(70))
            digits = digits.rightJustified(n.width, '0');
        else
            digits = digits.rightJustified(n.width, ' ');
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
            rec[at] = kind == kLf ? '\r' : kind == kCr ? '\n' : (chance(50) ? '\r' : '\n');
        }
        // A CR LF typed in a CR LF line would be its own line end.
        for (qsizetype i = 0; i + 1 < w; ++i)
            if (rec[i] == '\r' && rec[i + 1] == '\n')
                rec[i + 1] = 'X';
    }
    return rec;
}

Drawn Drawer::draw()
{
    Drawn d;
    const int records = !given.isEmpty() ? int(given.size()) : chance(60) ? between(1, 6) : between(1, 50);
    // How the lines end: one kind, parts, or line by line.
    const int endMode = below(10) < 5 ? 0 : below(2) + 1;
    std::vector<int> kinds(static_cast<std::size_t>(records));
    if (endMode == 0) {
        std::fill(kinds.begin(), kinds.end(), below(3));
    } else if (endMode == 1) {
        int kind = below(3);
        for (int i = 0; i < records; ++i) {
            if (i > 0 && chance(25))
                kind = (kind + 1 + below(2)) % 3;
            kinds[std::size_t(i)] = kind;
        }
    } else {
        for (int &k : kinds)
            k = below(3);
    }
    const int lengthMode = below(5);   // whole, short, long with blanks, long with text, mixed
    const int typedPercent = chance(50) ? 0 : between(10, 60);
    const int strayPercent = chance(60) ? 0 : between(5, 40);
    const int emptyPercent = chance(70) ? 0 : between(5, 30);
    const bool noLastEnd = chance(20);
    const bool endMark = chance(10);
    const bool byteOrderMark = chance(2);
    const int together = records >= 2 && chance(3) ? between(2, std::min(records, 5)) : 0;
    const int togetherAt = together ? below(records - together + 1) : -1;
    d.shape = "records " + std::to_string(records) + ", ends " + (endMode == 0 ? kKindNames[kinds[0]] : endMode == 1 ? "by part" : "by line")
              + ", lengths " + std::to_string(lengthMode) + ", typed " + std::to_string(typedPercent) + "%, strays "
              + std::to_string(strayPercent) + "%, empty lines " + std::to_string(emptyPercent) + "%"
              + (noLastEnd ? ", last without end" : "") + (endMark ? ", end mark" : "")
              + (byteOrderMark ? ", UTF-8 mark" : "")
              + (together ? ", " + std::to_string(together) + " records together at " + std::to_string(togetherAt) : "");

    QByteArray &c = d.content;
    if (byteOrderMark) {
        c += "\xEF\xBB\xBF";
        d.mustTell = true;
    }
    int previousEnd = -1;   // the kind of the line end before the line being written
    for (int i = 0; i < records; ++i) {
        const int kind = kinds[std::size_t(i)];
        const bool last = i + 1 == records;
        const bool inTogether = together && i >= togetherAt && i < togetherAt + together;
        const bool withoutEnd = (last && noLastEnd) || (inTogether && i + 1 < togetherAt + together);
        // A line without its end holds line ends only of a kind the line end
        // before it does not show.
        int fieldKind = kind;
        bool typed = chance(typedPercent) && !inTogether;
        bool strayPast = chance(strayPercent);
        if (last && noLastEnd) {
            if (previousEnd < 0)
                typed = strayPast = false;
            else
                fieldKind = previousEnd;
        }
        int length = lengthMode == 4 ? below(4) : lengthMode;
        if (inTogether)
            length = 0;
        const qsizetype key = std::max(keyEnd(layout), 1);
        QByteArray rec;
        qsizetype text = w;
        if (!given.isEmpty()) {
            rec = givenRecord(i, fieldKind, typed);
            text = w;
            while (text > 0 && rec[text - 1] == ' ')
                --text;
        } else {
            if (length == 1 || chance(50))
                text = key + 1 + below(int(std::max<qsizetype>(1, w - key - 1)));
            text = std::min(text, w);
            rec = record(text, fieldKind, typed);
        }
        if (length == 1 && text >= w)
            length = 0;   // no shorter line of a record without room past its text
        Held h;
        h.start = c.size();
        QByteArray line;
        switch (length) {
        case 1:
            line = rec.left(text);
            h.record = line;
            break;
        case 2:
            line = rec + QByteArray(1 + below(int(w - 1 > 0 ? w - 1 : 1)), ' ');
            // A stray among the blanks past the record (none of the line's
            // own kind, none at their end, where it would join the line end).
            if (line.size() - w >= 2 && strayPast)
                line[w + below(int(line.size() - w - 1))] =
                    fieldKind == kLf ? '\r' : fieldKind == kCr ? '\n' : "\r\n"[below(2)];
            h.record = rec;
            break;
        case 3: {
            line = rec;
            const int past = 1 + below(int(w - 1 > 0 ? w - 1 : 1));
            for (int p = 0; p < past; ++p) {
                char b = fieldByte();
                line += b;
            }
            h.record = rec;
            break;
        }
        default:
            line = rec;
            h.record = rec;
            break;
        }
        c += line;
        d.held << h;
        if (inTogether)
            d.mustTell = true;
        if (withoutEnd)
            continue;
        // The run of line ends after it: strays right after its text, its
        // own line end, then strays and empty lines.
        std::vector<int> run;
        if (!last || !noLastEnd) {
            if (chance(strayPercent))
                run.push_back((kind + 1 + below(2)) % 3);
            run.push_back(kind);
            for (int n = 0; n < 3; ++n) {
                if (chance(emptyPercent))
                    run.push_back(run.back());
                else if (chance(strayPercent))
                    run.push_back((run.back() + 1 + below(2)) % 3);
            }
        }
        // Drawn again where CRs and LFs side by side would make other tokens
        // (a CR before an LF is a CR LF), or where the stray before the line
        // end is one of its kind (it would end the line there).
        const QByteArray bytes = render(run);
        if (tokens(bytes) != run)
            run.assign({kind});
        const QByteArray ends = render(run);
        c += ends;
        // The empty lines it holds.
        const qint64 empties = emptiesOf(run);
        for (qint64 e = 0; e < empties; ++e)
            d.held << Held{c.size() - ends.size(), QByteArray(), true};
        previousEnd = run.empty() ? -1 : run.back();
        // The next line's first byte is its key, which no line end is: the
        // run ends here.
    }
    // A stray before the first line: of another kind than the first line
    // end after it (one of its kind would be an empty line).
    const qsizetype firstEnd = std::find_if(c.begin(), c.end(), isEnd) - c.begin();
    if (!byteOrderMark && firstEnd < c.size() && chance(strayPercent)) {
        qsizetype runEnd = firstEnd;
        while (runEnd < c.size() && isEnd(c[runEnd]))
            ++runEnd;
        const std::vector<int> after = tokens(QByteArrayView(c).sliced(firstEnd, runEnd - firstEnd));
        const int kind = (after.front() + 1 + below(2)) % 3;
        const QByteArray stray = kEnds[kind];
        c.prepend(stray);
        for (Held &h : d.held)
            h.start += stray.size();
        d.shape += ", a stray first";
    }
    if (endMark)
        c += '\x1A';
    return d;
}

} // namespace

const std::vector<Reader> &readers()
{
    static const std::vector<Reader> list = {
        {"MAEALU.TXT", {684, {{1, 6}}}},
        {"BASCUR.TXT", {3825, {{1, 6}}}},
        {"MAECUR.TXT", {740, {{1, 3}}}},
        {"MAEPRO.TXT", {465, {{1, 3}}}},
        {"MAEACT.TXT", {781, {{1, 3}}}},
        {"PROCUR.TXT", {66, {{1, 3}, {4, 3}}}},
        {"TATITULO.TXT", {128, {}}},
        {"MAEFIL.TXT", {468, {{1, 3}}}},
        {"TANUMERO.TXT", {9, {}}},
        {"BASASI.TXT", {30, {{1, 6}, {7, 6}}}},
        {"INTCUR.TXT", {275, {{1, 3}, {4, 3}, {7, 1}, {8, 8}}}},
    };
    return list;
}

QList<QByteArray> Drawn::records() const
{
    QList<QByteArray> r;
    for (const Held &h : held)
        if (!h.empty)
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

constexpr quint64 kModulus = (quint64(1) << 61) - 1;

quint64 addMod(quint64 a, quint64 b)
{
    const quint64 s = a + b;
    return s >= kModulus ? s - kModulus : s;
}

quint64 mulMod(quint64 a, quint64 b)
{
    const unsigned __int128 p = (unsigned __int128)a * b;
    quint64 lo = quint64(p & kModulus);
    quint64 hi = quint64(p >> 61);
    return addMod(lo, hi % kModulus);
}

struct Line
{
    qsizetype next;      // where the reading goes on
    qsizetype textEnd;   // where the line's text ends
    int cost;
    bool together;
};

class Guarantee
{
public:
    Guarantee(const QByteArray &content, const RecordLayout &layout)
        : d(content.data()), n(content.size()), layout(layout), w(layout.width)
    {
        if (n > 0 && d[n - 1] == '\x1A')
            --n;
        mark = n >= 3 && std::memcmp(d, "\xEF\xBB\xBF", 3) == 0;
    }

    Reference read();

private:
    std::vector<Line> linesAt(qsizetype p) const;
    qsizetype runEnd(qsizetype p) const
    {
        while (p < n && isEnd(d[p]))
            ++p;
        return p;
    }

    const char *d;
    qsizetype n;
    const RecordLayout &layout;
    qsizetype w;
    bool mark = false;
};

std::vector<Line> Guarantee::linesAt(qsizetype p) const
{
    std::vector<Line> lines;
    for (int kind = 0; kind < 3; ++kind) {
        qsizetype q = p;
        qsizetype next = n;
        bool open = true;
        for (; q < n; ++q) {
            if (kind == kCrLf && d[q] == '\r' && q + 1 < n && d[q + 1] == '\n') {
                next = q + 2;
                break;
            }
            if (kind == kLf && d[q] == '\n') {
                next = q + 1;
                break;
            }
            if (kind == kCr && d[q] == '\r') {
                next = q + 1 < n && d[q + 1] == '\n' ? q + 2 : q + 1;
                break;
            }
        }
        open = q >= n;
        qsizetype e = q;
        while (e > p && isEnd(d[e - 1]))
            --e;
        // A line without its end is the file's last bytes.
        if (open && e < n)
            continue;
        // Its CRs and LFs among its record's positions, or past them as
        // strays among blanks within its width again.
        bool inside = false;
        qsizetype lastEnd = -1;
        for (qsizetype i = p; i < e; ++i) {
            if (isEnd(d[i])) {
                inside = true;
                lastEnd = i;
            }
        }
        bool valid = true;
        if (lastEnd >= p + w) {
            valid = lastEnd < p + 2 * w;
            for (qsizetype i = p + w; i < e && valid; ++i)
                valid = d[i] == ' ' || isEnd(d[i]);
        }
        if (open && inside) {
            // The line end before it shows a kind it does not hold.
            qsizetype r = p;
            while (r > 0 && isEnd(d[r - 1]))
                --r;
            const std::vector<int> before = tokens(QByteArrayView(d + r, p - r));
            valid = valid && std::find(before.begin(), before.end(), kind) != before.end();
        }
        if (!valid)
            continue;
        Line line{next, e, 0, false};
        const QByteArrayView text(d + p, e - p);
        const bool blank = !inside && std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
        if (blank) {
            line.cost = 1;   // a blank line begins with no key either
        } else {
            line.cost += !keyHolds(text, layout);
            line.cost += text.size() < w && text.back() == ' ';
            if (!inside && text.size() >= 2 * w && text.size() % w == 0) {
                line.together = true;
                for (qsizetype at = 0; at < text.size(); at += w)
                    line.together = line.together && keyHolds(text.sliced(at, w), layout);
            }
        }
        lines.push_back(line);
    }
    return lines;
}

Reference Guarantee::read()
{
    Reference ref;
    const Told all = mark ? Told::NotThisCodePage : Told::No;
    constexpr qint64 kFar = std::numeric_limits<qint64>::max() / 4;
    std::vector<qint64> f(std::size_t(n + 1), kFar), b(std::size_t(n + 1), kFar);
    std::vector<quint64> cf(std::size_t(n + 1), 0), cb(std::size_t(n + 1), 0);
    std::vector<std::vector<Line>> lines(static_cast<std::size_t>(n));
    for (qsizetype p = 0; p < n; ++p)
        if ((p == 0 || isEnd(d[p - 1])) && !isEnd(d[p]))
            lines[std::size_t(p)] = linesAt(p);

    auto relax = [](qint64 &dist, quint64 &count, qint64 via, quint64 viaCount) {
        if (via < dist) {
            dist = via;
            count = viaCount;
        } else if (via == dist) {
            count = addMod(count, viaCount);
        }
    };
    f[0] = 0;
    cf[0] = 1;
    for (qsizetype p = 0; p < n; ++p) {
        if (f[std::size_t(p)] >= kFar)
            continue;
        if (isEnd(d[p])) {
            relax(f[std::size_t(p + 1)], cf[std::size_t(p + 1)], f[std::size_t(p)], cf[std::size_t(p)]);
            continue;
        }
        for (const Line &l : lines[std::size_t(p)])
            relax(f[std::size_t(l.next)], cf[std::size_t(l.next)], f[std::size_t(p)] + l.cost, cf[std::size_t(p)]);
    }
    b[std::size_t(n)] = 0;
    cb[std::size_t(n)] = 1;
    for (qsizetype p = n - 1; p >= 0; --p) {
        if (isEnd(d[p])) {
            relax(b[std::size_t(p)], cb[std::size_t(p)], b[std::size_t(p + 1)], cb[std::size_t(p + 1)]);
            continue;
        }
        for (const Line &l : lines[std::size_t(p)])
            if (b[std::size_t(l.next)] < kFar)
                relax(b[std::size_t(p)], cb[std::size_t(p)], l.cost + b[std::size_t(l.next)], cb[std::size_t(l.next)]);
    }
    const qint64 best = f[std::size_t(n)];
    const quint64 total = cf[std::size_t(n)];
    ref.cost = n > 0 ? best : 0;

    // The leading run: empty lines when of the kind of the first line's end.
    const qsizetype lead = runEnd(0);
    if (lead > 0) {
        const std::vector<int> t = tokens(QByteArrayView(d, lead));
        qint64 empties = qint64(t.size());
        if (lead < n) {
            const qsizetype textEnd = std::find_if(d + lead, d + n, isEnd) - d;
            if (textEnd < n) {
                const int first = tokens(QByteArrayView(d + textEnd, runEnd(textEnd) - textEnd)).front();
                empties = std::count(t.begin(), t.end(), first);
            }
        }
        if (empties > 0)
            ref.items << Item{0, 0, all, empties};
    }

    for (qsizetype p = lead; p < n;) {
        if (isEnd(d[p])) {
            ++p;
            continue;
        }
        // The kept lines, by the record they hold: where their text ends,
        // or, when it reaches the record's width, none of that.
        std::map<qsizetype, quint64> kept;
        const Line *finest = nullptr;
        auto record = [&](const Line &l) { return l.textEnd - p >= w ? qsizetype(-1) : l.textEnd; };
        for (const Line &l : lines[std::size_t(p)]) {
            if (f[std::size_t(p)] + l.cost + b[std::size_t(l.next)] != best)
                continue;
            quint64 &k = kept[record(l)];
            k = addMod(k, mulMod(cf[std::size_t(p)], cb[std::size_t(l.next)]));
            if (!finest || l.textEnd < finest->textEnd)
                finest = &l;
        }
        bool certain = kept[record(*finest)] == total;
        ref.unclear = ref.unclear || !certain;
        Told told = !certain ? Told::Unclear : finest->together ? Told::RunTogether : Told::No;
        if (mark)
            told = Told::NotThisCodePage;
        ref.items << Item{p, finest->textEnd, told, 0};
        if (told == Told::No) {
            const qsizetype e = finest->textEnd;
            const qint64 empties = emptiesOf(tokens(QByteArrayView(d + e, runEnd(e) - e)));
            if (empties > 0)
                ref.items << Item{e, e, Told::No, empties};
        }
        p = finest->next;
    }
    return ref;
}

} // namespace

Reference readByTheGuarantee(const QByteArray &content, const cp1252::RecordLayout &layout)
{
    return Guarantee(content, layout).read();
}

bool readsWhole(const QList<Item> &items)
{
    return std::none_of(items.begin(), items.end(), [](const Item &i) { return i.told != Told::No; });
}

std::string breaksTheGuarantee(const Drawn &drawn, const QList<Item> &items, qsizetype width)
{
    const QByteArray &c = drawn.content;
    // Every record the reading gives is one the file holds, where it stands.
    std::map<qsizetype, const Held *> held;
    for (const Held &h : drawn.held)
        if (!h.empty)
            held[h.start] = &h;
    for (const Item &i : items) {
        if (i.told != Told::No || i.repeat > 0)
            continue;
        const auto found = held.find(i.start);
        if (found == held.end())
            return "gives a line the file does not hold at " + std::to_string(i.start) + ": "
                   + shown(QByteArrayView(c).sliced(i.start, i.end - i.start));
        const QByteArray given = c.mid(i.start, i.end - i.start).left(width);
        if (given != found->second->record)
            return "gives at " + std::to_string(i.start) + " " + shown(given) + " where the file holds "
                   + shown(found->second->record);
    }
    // Every record it holds is given or told.
    for (const Held &h : drawn.held) {
        if (h.empty)
            continue;
        const bool given = std::any_of(items.begin(), items.end(), [&](const Item &i) {
            return i.told == Told::No && i.repeat == 0 && i.start == h.start;
        });
        const bool told = std::any_of(items.begin(), items.end(), [&](const Item &i) {
            return i.told != Told::No && i.start <= h.start && h.start < std::max(i.end, i.start + 1);
        });
        if (!given && !told)
            return "neither gives nor tells the record at " + std::to_string(h.start) + ": " + shown(h.record);
    }
    // Between two records it gives, the empty lines the file holds there.
    qsizetype from = -1;
    qint64 empties = 0;
    bool toldBetween = false;
    for (const Item &i : items) {
        if (i.told != Told::No) {
            toldBetween = true;
        } else if (i.repeat > 0) {
            empties += i.repeat;
        } else {
            if (from >= 0 && !toldBetween) {
                const qint64 expected = std::count_if(drawn.held.begin(), drawn.held.end(), [&](const Held &h) {
                    return h.empty && h.start > from && h.start < i.start;
                });
                if (expected != empties)
                    return "gives " + std::to_string(empties) + " empty lines before the record at "
                           + std::to_string(i.start) + " where the file holds " + std::to_string(expected);
            }
            from = i.start;
            empties = 0;
            toldBetween = false;
        }
    }
    if (drawn.mustTell && readsWhole(items))
        return "tells nothing";
    return {};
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
