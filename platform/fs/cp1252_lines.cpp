// The reading of line ends: plain text files, and files of records read by
// the guarantee stated in cp1252.h.
#include "platform/fs/cp1252.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cp1252 {

namespace {

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// ---------------------------------------------------------------------------
// Without a record width.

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

bool onlyLineEnds(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), isLineEnd);
}

// Where the line that starts at `from` ends when the file's lines end as
// `ending` says: the start of its terminator (size when there is none) and
// the terminator's length (0 when none).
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
        if (const char *p = static_cast<const char *>(std::memchr(data + from, '\n', rest)))
            return {p - data, 1};
        break;
    case LineEnding::Cr:
        if (const char *p = static_cast<const char *>(std::memchr(data + from, '\r', rest)))
            return {p - data, 1};
        break;
    }
    return {size, 0};
}

} // namespace

LineEnding lineEnding(QByteArrayView content)
{
    // The head office writes CR LF: one anywhere makes the file a CR LF
    // file, however many lone CRs or LFs its fields hold (a field typed over
    // several lines can hold more of them than the file has records).
    if (firstCrLf(content.data(), 0, content.size()))
        return LineEnding::CrLf;
    // A file converted on another system: its lines end the way its first
    // line ends. A file with no line end at all is one line, whatever the
    // convention.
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

// ---------------------------------------------------------------------------
// With a record layout.
//
// The file is text runs (bytes that are neither CR nor LF) and the runs of
// CRs and LFs after them. A line of a reading begins at a text run and ends
// in the first run after it that holds a line end of its kind (a CR LF; an
// LF; a CR), or runs to the file's end without one; the runs inside it are
// its fields' CRs and LFs, the rest of the run that ends it strays and
// empty lines. So each text run has at most three lines, each ending at a
// run, and every reading is a path over the text runs. What the layout
// holds against a line is known from the runs it spans (prefix counts over
// the runs make it a few lookups), and what it holds against the change of
// kind between lines and against a lone CR or LF taken both for a line end
// and for a field's byte is the state a reading carries from line to line:
// the kind of the line before, and the lone CRs and LFs it took for either.
// The least held reading forward and backward over the runs gives, for
// each line, the least held reading through it; the kept ones are those
// within the margin (cp1252.h).
//
// A file whose line ends are all of one kind (only CR LFs; only LFs; only
// CRs), the head office's own, has no other reading within the margin: any
// line read otherwise holds a stray, or changes kind twice, more than the
// margin. Its lines are given as they are found, in one pass.
namespace {

enum Kind { kCrLf = 0, kLf = 1, kCr = 2 };
constexpr quint8 kLoneLf = 1;
constexpr quint8 kLoneCr = 2;

quint8 endsOf(int kind)
{
    return kind == kLf ? kLoneLf : kind == kCr ? kLoneCr : 0;
}

// A run of line ends as a line of kind `kind` reads it: its line ends of
// that kind (CR LFs; LFs; CRs), the first of them, and its other bytes,
// strays, with the lone CRs and LFs among them.
struct RunSplit
{
    qsizetype first = -1;   // where its first line end of the kind begins (-1: none)
    qint64 ends = 0;
    qint64 strays = 0;
    quint8 lone = 0;
};

RunSplit splitRun(const char *d, qsizetype from, qsizetype to, int kind)
{
    RunSplit s;
    for (qsizetype q = from; q < to;) {
        qsizetype length = 0;
        if (kind == kCrLf && d[q] == '\r' && q + 1 < to && d[q + 1] == '\n')
            length = 2;
        else if ((kind == kLf && d[q] == '\n') || (kind == kCr && d[q] == '\r'))
            length = 1;
        if (length == 0) {
            ++s.strays;
            s.lone |= d[q] == '\n' ? kLoneLf : kLoneCr;
            ++q;
            continue;
        }
        if (s.first < 0)
            s.first = q;
        ++s.ends;
        q += length;
    }
    return s;
}

// CR LF, CR and LF tokens of a run, as a file of nothing but line ends has
// its empty lines.
qint64 tokenCount(const char *d, qsizetype from, qsizetype to)
{
    qint64 count = 0;
    for (qsizetype q = from; q < to; ++count)
        q += d[q] == '\r' && q + 1 < to && d[q + 1] == '\n' ? 2 : 1;
    return count;
}

// What a scan of the whole content finds of its line ends: whether they are
// all of one kind.
struct Purity
{
    bool any = false;       // a CR or LF at all
    int kind = -1;          // the one kind of all of them; -1: more than one (or a lone CR or LF among CR LFs)
};

Purity purityOf(const char *d, qsizetype size)
{
    Purity p;
    const bool hasCr = std::memchr(d, '\r', std::size_t(size)) != nullptr;
    const bool hasLf = std::memchr(d, '\n', std::size_t(size)) != nullptr;
    p.any = hasCr || hasLf;
    if (!hasCr && hasLf) {
        p.kind = kLf;
    } else if (hasCr && !hasLf) {
        p.kind = kCr;
    } else if (hasCr && hasLf) {
        // Every CR followed by an LF, and as many LFs as CRs.
        qint64 crs = 0;
        for (const char *q = d; (q = static_cast<const char *>(std::memchr(q, '\r', std::size_t(d + size - q))));
             ++q, ++crs)
            if (q + 1 == d + size || q[1] != '\n')
                return p;
        qint64 lfs = 0;
        for (const char *q = d; (q = static_cast<const char *>(std::memchr(q, '\n', std::size_t(d + size - q))));
             ++q)
            if (++lfs > crs)
                return p;
        if (lfs == crs)
            p.kind = kCrLf;
    }
    return p;
}

} // namespace

class LineReader::Records
{
public:
    Records(QByteArrayView content, const RecordLayout &layout);

    bool next(QByteArrayView *line, Told *told);

private:
    struct Item
    {
        qsizetype start;
        qsizetype end;
        Told told;
        qint64 repeat;   // 0: a line; n: n empty lines at `start`
    };

    bool keyHolds(qsizetype start, qsizetype end) const;
    bool together(qsizetype start, qsizetype end) const;
    bool blank(qsizetype start, qsizetype end) const
    {
        return std::all_of(data_ + start, data_ + end, [](char c) { return c == ' '; });
    }
    void push(qsizetype start, qsizetype end, Told told, qint64 repeat)
    {
        items_.push_back({start, end, byteOrderMark_ ? Told::NotThisCodePage : told, repeat});
    }

    // A file whose line ends are all of one kind, a line at a time.
    bool nextPure();
    // Any other file: every reading, counted.
    void solve();

    const char *data_;
    qsizetype size_;
    RecordLayout layout_;
    qsizetype width_;
    bool byteOrderMark_ = false;
    int pureKind_ = -1;     // the one kind of the file's line ends (-1: not all of one kind)
    bool solved_ = false;
    qsizetype scan_ = 0;    // where the pure reading goes on
    bool started_ = false;

    std::vector<Item> items_;
    std::size_t itemHead_ = 0;
    qint64 repeatLeft_ = 0;
};

LineReader::Records::Records(QByteArrayView content, const RecordLayout &layout)
    : data_(content.data()), size_(content.size()), layout_(layout), width_(layout.width)
{
    // A DOS end mark after the last line is the file's end.
    if (size_ > 0 && data_[size_ - 1] == '\x1A')
        --size_;
    byteOrderMark_ = size_ >= 3 && std::memcmp(data_, "\xEF\xBB\xBF", 3) == 0;
    const Purity purity = purityOf(data_, size_);
    pureKind_ = !purity.any ? kCrLf : purity.kind;
    // A last line without its end: a line of another kind could run to the
    // file's end over the line ends within twice a record's width of it.
    if (pureKind_ >= 0 && purity.any && size_ > 0 && !isLineEnd(data_[size_ - 1])) {
        const qsizetype from = std::max<qsizetype>(0, size_ - 2 * width_ - 1);
        if (std::any_of(data_ + from, data_ + size_, isLineEnd))
            pureKind_ = -1;
    }
}

bool LineReader::Records::keyHolds(qsizetype start, qsizetype end) const
{
    for (const RecordLayout::Number &number : layout_.numbers) {
        qsizetype i = start + number.position - 1;
        const qsizetype last = std::min(end, i + number.width);
        while (i < last && data_[i] == ' ')
            ++i;
        const qsizetype digits = i;
        while (i < last && data_[i] >= '0' && data_[i] <= '9')
            ++i;
        if (i == digits)
            return false;
        while (i < last && data_[i] == ' ')
            ++i;
        if (i != last)
            return false;
    }
    return true;
}

bool LineReader::Records::together(qsizetype start, qsizetype end) const
{
    if (end - start < 2 * width_ || (end - start) % width_ != 0)
        return false;
    for (qsizetype at = start; at < end; at += width_)
        if (!keyHolds(at, at + width_) || blank(at, at + width_))
            return false;
    return true;
}

bool LineReader::Records::nextPure()
{
    // The line ends of the one kind: a token of it ends each line, and the
    // tokens after it in the same run are empty lines.
    const char token = pureKind_ == kCr ? '\r' : '\n';
    const qsizetype tokenLength = pureKind_ == kCrLf ? 2 : 1;
    auto runEnd = [&](qsizetype q) {
        while (q < size_ && isLineEnd(data_[q]))
            ++q;
        return q;
    };
    if (!started_) {
        // The empty lines before the first line (all of them when nothing
        // else is there).
        started_ = true;
        const qsizetype lead = runEnd(0);
        const qint64 empties = lead == size_ ? tokenCount(data_, 0, lead) : lead / tokenLength;
        if (empties > 0)
            push(0, 0, Told::No, empties);
        scan_ = lead;
        return true;
    }
    if (scan_ >= size_)
        return false;
    const qsizetype start = scan_;
    const char *p = static_cast<const char *>(std::memchr(data_ + start, token, std::size_t(size_ - start)));
    qsizetype end = p ? p - data_ : size_;
    if (pureKind_ == kCrLf && p)
        --end;   // the CR before the LF
    const qsizetype after = runEnd(end);
    push(start, end, together(start, end) ? Told::RunTogether : Told::No, 0);
    const qint64 empties = (after - end) / tokenLength - 1;
    if (empties > 0)
        push(end, end, Told::No, empties);
    scan_ = after;
    return true;
}

void LineReader::Records::solve()
{
    solved_ = true;
    const char *d = data_;
    const qsizetype n = size_;
    const qsizetype w = width_;
    auto isEnd = [](char c) { return c == '\r' || c == '\n'; };
    qsizetype lead = 0;
    while (lead < n && isEnd(d[lead]))
        ++lead;
    if (lead == n) {
        const qint64 empties = tokenCount(d, 0, n);
        if (empties > 0)
            push(0, 0, Told::No, empties);
        return;
    }

    // The text runs and what the runs of line ends after them hold.
    struct Node
    {
        qsizetype start, end, next;   // its text; where the next text run begins (the file's end after the last)
        qsizetype lastText;           // the last byte not a blank of the text runs up to it (-1: none)
        bool blank, keyed;
        bool hasCr, hasLf;
        RunSplit split[3];
    };
    std::vector<Node> nodes;
    qsizetype lastText = -1;
    for (qsizetype p = lead; p < n;) {
        Node node{};
        node.start = p;
        const void *cr = std::memchr(d + p, '\r', std::size_t(n - p));
        const void *lf = std::memchr(d + p, '\n', std::size_t(n - p));
        qsizetype e = n;
        if (cr)
            e = static_cast<const char *>(cr) - d;
        if (lf)
            e = std::min(e, qsizetype(static_cast<const char *>(lf) - d));
        node.end = e;
        qsizetype q = e;
        while (q < n && isEnd(d[q])) {
            node.hasCr = node.hasCr || d[q] == '\r';
            node.hasLf = node.hasLf || d[q] == '\n';
            ++q;
        }
        node.next = q;
        qsizetype last = e;
        while (last > p && d[last - 1] == ' ')
            --last;
        node.blank = last == p;
        if (!node.blank)
            lastText = last - 1;
        node.lastText = lastText;
        node.keyed = keyHolds(p, e);
        for (int k = 0; k < 3; ++k)
            node.split[k] = splitRun(d, e, q, k);
        nodes.push_back(node);
        p = q;
    }
    if (nodes.empty())
        return;
    const std::size_t count = nodes.size();
    const qint64 far = std::numeric_limits<qint32>::max() / 4;

    // Prefix counts over the runs after the text runs, as fields' CRs and
    // LFs: typed before what begins a record, otherwise, before a blank
    // text; their bytes; those holding a CR, an LF.
    std::vector<qint32> prefRecord(count + 1, 0), prefOther(count + 1, 0), prefBlank(count + 1, 0),
        prefCr(count + 1, 0), prefLf(count + 1, 0);
    std::vector<qint64> prefBytes(count + 1, 0);
    for (std::size_t m = 0; m < count; ++m) {
        const bool inside = m + 1 < count;
        const bool record = inside && !nodes[m + 1].blank && nodes[m + 1].keyed;
        prefRecord[m + 1] = prefRecord[m] + (record ? 1 : 0);
        prefOther[m + 1] = prefOther[m] + (inside && !record ? 1 : 0);
        prefBlank[m + 1] = prefBlank[m] + (inside && nodes[m + 1].blank ? 1 : 0);
        prefCr[m + 1] = prefCr[m] + (nodes[m].hasCr ? 1 : 0);
        prefLf[m + 1] = prefLf[m] + (nodes[m].hasLf ? 1 : 0);
        prefBytes[m + 1] = prefBytes[m] + (nodes[m].next - nodes[m].end);
    }
    // The first run at or after each that holds a line end of each kind.
    std::vector<std::array<qint32, 3>> holding(count + 1);
    holding[count] = {-1, -1, -1};
    for (std::size_t m = count; m-- > 0;)
        for (int k = 0; k < 3; ++k)
            holding[m][std::size_t(k)] = nodes[m].split[k].first >= 0 ? qint32(m) : holding[m + 1][std::size_t(k)];
    const bool endsWithText = nodes.back().next == nodes.back().end;

    // The lines of each text run.
    struct Line
    {
        qint32 to;       // the text run whose run of line ends ends it
        qint32 cost;
        qint32 empties;
        quint8 kind, ends, lone;
        bool together, valid;
    };
    std::vector<std::array<Line, 3>> lines(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Node &a = nodes[i];
        for (int k = 0; k < 3; ++k) {
            Line &line = lines[i][std::size_t(k)];
            line.kind = quint8(k);
            line.valid = false;
            qint32 j = holding[i][std::size_t(k)];
            const bool open = j < 0;
            if (open) {
                // A line without its end is the file's last bytes.
                if (!endsWithText)
                    continue;
                j = qint32(count - 1);
            }
            const Node &z = nodes[std::size_t(j)];
            qint64 cost = 0;
            const qsizetype boundary = a.start + w;
            if (std::size_t(j) > i) {
                // Its fields' CRs and LFs: within its record's positions,
                // where a line end was typed; past them, strays among
                // blanks within its width again.
                const qsizetype lastInside = z.start - 1;
                if (lastInside - a.start >= 2 * w)
                    continue;
                if (lastInside >= boundary && z.lastText >= boundary)
                    continue;
                // The first run inside whose last byte lies past the record.
                std::size_t lo = i, hi = std::size_t(j);
                while (lo < hi) {
                    const std::size_t mid = (lo + hi) / 2;
                    if (nodes[mid].next - 1 >= boundary)
                        hi = mid;
                    else
                        lo = mid + 1;
                }
                const std::size_t u = lo;
                const qint32 record = prefRecord[u] - prefRecord[i];
                const qint32 other = prefOther[u] - prefOther[i];
                cost += qint64(std::min(record, 2)) * Departures::typedBeforeRecord;
                if (other > 0)
                    cost += Departures::typed + qint64(other - 1) * Departures::typedMore;
                qint32 blanks = u > i ? prefBlank[u - 1] - prefBlank[i] : 0;
                if (u > i && nodes[u].blank && u < std::size_t(j) && nodes[u].end < boundary)
                    ++blanks;
                cost += qint64(blanks) * Departures::noKey;
                qint64 past = prefBytes[std::size_t(j)] - prefBytes[u];
                if (u < std::size_t(j))
                    past -= std::max<qsizetype>(0, std::min(boundary, nodes[u].next) - nodes[u].end);
                cost += past * Departures::stray;
                line.lone = k == kLf ? kLoneCr
                            : k == kCr ? kLoneLf
                                       : quint8((prefCr[std::size_t(j)] - prefCr[i] > 0 ? kLoneCr : 0)
                                                | (prefLf[std::size_t(j)] - prefLf[i] > 0 ? kLoneLf : 0));
            } else {
                line.lone = 0;
            }
            line.empties = 0;
            if (!open) {
                const RunSplit &s = z.split[k];
                line.empties = qint32(s.ends - 1);
                cost += Departures::emptyLine * (s.ends - 1) + Departures::stray * s.strays;
                line.lone |= s.lone;
                line.ends = endsOf(k);
            } else {
                line.ends = 0;
            }
            const qsizetype end = z.end;
            line.together = false;
            if (std::size_t(j) == i && a.blank) {
                cost += Departures::noKey;   // a blank line begins with no key either
            } else {
                cost += keyHolds(a.start, end) ? 0 : Departures::noKey;
                cost += end - a.start < w && d[end - 1] == ' ' ? Departures::shortEndingInBlank : 0;
                if (!layout_.numbers.isEmpty() && z.lastText >= boundary && !isEnd(d[boundary])
                    && keyHolds(boundary, end))
                    cost += Departures::textPast;
                line.together = std::size_t(j) == i && together(a.start, end);
            }
            line.to = j;
            line.cost = qint32(std::min<qint64>(cost, far));
            line.valid = true;

        }
    }

    // The empty lines before the first line, and what they are held against,
    // by the first line's kind.
    RunSplit leading[3];
    for (int k = 0; k < 3; ++k)
        leading[k] = splitRun(d, 0, lead, k);

    // States: the kind of the line before (3: none), the lone line ends taken
    // for line ends and for anything else.
    constexpr int kStates = 64;
    auto stateOf = [](int last, int ends, int lone) { return (last * 4 + ends) * 4 + lone; };
    bool consistent = true;
    auto step = [&](std::size_t i, int state, const Line &l, int *after) -> qint64 {
        const int last = state / 16;
        int ends = (state / 4) % 4 | l.ends;
        int lone = state % 4 | l.lone;
        qint64 c = l.cost;
        if (i == 0) {
            const RunSplit &s = leading[l.kind];
            c += Departures::emptyLine * s.ends + Departures::stray * s.strays;
            lone |= s.lone;
            if (s.ends > 0)
                ends |= endsOf(l.kind);
        }
        if ((ends & lone) && consistent)
            return -1;
        if (last != 3 && last != l.kind)
            c += Departures::kindChange;
        *after = stateOf(l.kind, ends, lone);
        return c;
    };
    std::vector<qint32> f((count + 1) * kStates), b((count + 1) * kStates);
    auto F = [&](std::size_t i, int s) -> qint32 & { return f[i * kStates + std::size_t(s)]; };
    auto B = [&](std::size_t i, int s) -> qint32 & { return b[i * kStates + std::size_t(s)]; };
    // The least held reading forward and backward; of those that take each
    // lone CR or LF for one thing only, or, where there is none, of all.
    qint64 best = far;
    for (int round = 0; round < 2 && best >= far; ++round) {
        consistent = round == 0;
        std::fill(f.begin(), f.end(), qint32(far));
        F(0, stateOf(3, 0, 0)) = 0;
        for (std::size_t i = 0; i < count; ++i)
            for (int s = 0; s < kStates; ++s) {
                const qint32 here = F(i, s);
                if (here >= far)
                    continue;
                for (const Line &l : lines[i]) {
                    if (!l.valid)
                        continue;
                    int t;
                    const qint64 c = step(i, s, l, &t);
                    if (c < 0)
                        continue;
                    qint32 &to = F(std::size_t(l.to) + 1, t);
                    to = qint32(std::min<qint64>(to, here + c));
                }
            }
        for (int s = 0; s < kStates; ++s)
            best = std::min<qint64>(best, F(count, s));
    }
    for (int s = 0; s < kStates; ++s)
        B(count, s) = 0;
    for (std::size_t i = count; i-- > 0;)
        for (int s = 0; s < kStates; ++s) {
            qint64 least = far;
            for (const Line &l : lines[i]) {
                if (!l.valid)
                    continue;
                int t;
                const qint64 c = step(i, s, l, &t);
                const qint32 rest = B(std::size_t(l.to) + 1, t);
                if (c >= 0 && rest < far)
                    least = std::min(least, c + rest);
            }
            B(i, s) = qint32(least);
        }
    const qint64 limit = best + Departures::margin;
    auto through = [&](std::size_t i, int s, const Line &l) -> qint64 {
        const qint32 here = F(i, s);
        if (here >= far || !l.valid)
            return far;
        int t;
        const qint64 c = step(i, s, l, &t);
        if (c < 0)
            return far;
        const qint32 rest = B(std::size_t(l.to) + 1, t);
        return rest >= far ? far : here + c + rest;
    };

    // The least held kept reading that passes over each text run inside one
    // of its lines, and the most empty lines a kept line ends with, by the
    // text run after them.
    std::vector<qint64> skipped(count + 1, far);
    std::vector<qint64> endEmpties(count + 1, 0);
    std::vector<std::array<bool, 3>> kept(count);
    for (std::size_t i = 0; i < count; ++i) {
        kept[i] = {false, false, false};
        for (int k = 0; k < 3; ++k) {
            const Line &l = lines[i][std::size_t(k)];
            qint64 least = far;
            for (int s = 0; s < kStates; ++s)
                least = std::min(least, through(i, s, l));
            if (least > limit)
                continue;
            kept[i][std::size_t(k)] = true;
            for (std::size_t j = i + 1; j <= std::size_t(l.to); ++j)
                skipped[j] = std::min(skipped[j], least);
            endEmpties[std::size_t(l.to) + 1] = std::max<qint64>(endEmpties[std::size_t(l.to) + 1], l.empties);
        }
    }
    // Of the kept lines, the one that ends first; of those ending at one
    // place, the one with the most empty lines after it.
    auto finestOf = [&](std::size_t i) {
        const Line *finest = nullptr;
        for (int k = 0; k < 3; ++k) {
            if (!kept[i][std::size_t(k)])
                continue;
            const Line &l = lines[i][std::size_t(k)];
            if (!finest || l.to < finest->to || (l.to == finest->to && l.empties > finest->empties))
                finest = &l;
        }
        return finest;
    };
    {
        // The empty lines before the first line, as many as the kept first
        // line's kind makes the most; told where kept first lines differ.
        qint64 empties = 0;
        for (int k = 0; k < 3; ++k)
            if (kept[0][std::size_t(k)])
                empties = std::max(empties, leading[k].ends);
        bool agree = true;
        for (int k = 0; k < 3; ++k)
            if (kept[0][std::size_t(k)])
                agree = agree && leading[k].ends == empties;
        if (empties > 0)
            push(0, 0, agree ? Told::No : Told::Unclear, empties);
    }
    for (std::size_t i = 0; i < count;) {
        const Line *finest = finestOf(i);
        const qsizetype start = nodes[i].start;
        // Two lines hold the same record when they end at one place, or when
        // both reach the record's width (they differ past it).
        auto record = [&](const Line &l) {
            const qsizetype end = nodes[std::size_t(l.to)].end;
            return end - start >= w ? qsizetype(-1) : end;
        };
        bool certain = skipped[i] > limit;
        bool certainEmpties = certain;
        for (int k = 0; k < 3; ++k) {
            if (!kept[i][std::size_t(k)])
                continue;
            const Line &l = lines[i][std::size_t(k)];
            certain = certain && record(l) == record(*finest);
            certainEmpties = certainEmpties && l.to == finest->to && l.empties == finest->empties;
        }
        const Told told = !certain ? Told::Unclear : finest->together ? Told::RunTogether : Told::No;
        const qsizetype end = nodes[std::size_t(finest->to)].end;
        push(start, end, told, 0);
        const std::size_t to = std::size_t(finest->to) + 1;
        qint64 empties = finest->empties;
        for (std::size_t j = i + 1; j <= to; ++j)
            if (endEmpties[j] > empties) {
                empties = endEmpties[j];
                certainEmpties = false;
            }
        if (empties > 0)
            push(end, end, certainEmpties ? Told::No : Told::Unclear, empties);
        i = to;
    }
}

bool LineReader::Records::next(QByteArrayView *line, Told *told)
{
    while (itemHead_ == items_.size()) {
        items_.clear();
        itemHead_ = 0;
        if (pureKind_ >= 0) {
            if (!nextPure())
                return false;
        } else {
            if (solved_)
                return false;
            solve();
        }
    }
    const Item &item = items_[itemHead_];
    *line = QByteArrayView(data_ + item.start, item.end - item.start);
    if (told)
        *told = item.told;
    if (item.repeat > 0) {
        if (repeatLeft_ == 0)
            repeatLeft_ = item.repeat;
        if (--repeatLeft_ > 0)
            return true;
    }
    ++itemHead_;
    return true;
}

// ---------------------------------------------------------------------------

LineReader::LineReader(QByteArrayView content, qsizetype width)
    : LineReader(content, RecordLayout{width, {}})
{
}

LineReader::LineReader(QByteArrayView content, const RecordLayout &layout)
    : data_(content.data()), size_(content.size())
{
    if (layout.width > 0)
        records_ = std::make_unique<Records>(content, layout);
    else
        ending_ = lineEnding(content);
}

LineReader::~LineReader() = default;

void LineReader::findOwnEnd()
{
    const End end = endOfLine(data_, size_, position_, ending_);
    ownEnd_ = end.at;
    ownEndLength_ = end.length;
}

bool LineReader::next(QByteArrayView *line, Told *told)
{
    if (records_)
        return records_->next(line, told);
    if (told)
        *told = Told::No;
    if (position_ >= size_)
        return false;
    if (ownEnd_ < position_)
        findOwnEnd();
    const QByteArrayView text(data_ + position_, ownEnd_ - position_);
    if (ownEndLength_ == 0 && onlyLineEnds(text)) {
        // No line end of the file's own follows, and what is left is the
        // file's empty last line, ended otherwise than its other lines.
        position_ = size_;
        return false;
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
    return countLines(content, RecordLayout{width, {}});
}

qsizetype countLines(const QByteArray &content, const RecordLayout &layout)
{
    qsizetype count = 0;
    LineReader reader(content, layout);
    for (QByteArrayView line; reader.next(&line);)
        ++count;
    return count;
}

} // namespace cp1252
