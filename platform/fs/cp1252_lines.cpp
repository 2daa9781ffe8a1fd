// The reading of line ends: plain text files, and files of records read by
// the guarantee stated in cp1252.h.
#include "platform/fs/cp1252.h"

#include <algorithm>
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
// CRs and LFs between them. A line of a reading begins at a text run and
// ends in a later run of line ends (or the file's end): with CR LF at the
// first run that holds a CR LF, with a lone LF at the first that holds an LF
// (a CR LF ending it too), with a lone CR at the first that holds a CR; the
// runs inside it are its fields' CRs and LFs, the rest of the run that ends
// it strays and empty lines. So each text run has at most three lines that
// begin there, each ending at a run of line ends, and every reading is a
// path from the first text run to the file's end, a line at a time. Which
// lines are kept is a shortest path: each line costs what the layout holds
// against it (cp1252.h), and the least cost up to each text run is known as
// soon as the run of line ends before it is read. A line's CRs and LFs lie
// within its record's width of its start, or as strays among blanks within
// twice that, so a line that reaches further is no line of any reading; and
// the runs where no line of a least held reading begins before and ends
// after (every kept reading passes there) cut the file into stretches, each
// read on its own as soon as every line that begins before its end is
// known. A run that every line of every kind that begins there ends right
// after, and that nothing before waits past, is given at once.
class LineReader::Records
{
public:
    Records(QByteArrayView content, const RecordLayout &layout);

    bool next(QByteArrayView *line, Told *told);

private:
    // The kinds of line end, as bits: a run that holds a CR LF, a lone LF,
    // a lone CR.
    enum Kind { kCrLf = 0, kLf = 1, kCr = 2, kKinds = 3 };
    static constexpr qint64 kPending = -1;
    static constexpr qint64 kDead = -2;
    static constexpr qint64 kFar = std::numeric_limits<qint64>::max() / 4;
    // A stretch longer than this many text runs without a place where every
    // reading agrees is told whole rather than held: no file of records has
    // one (each of its lines would need a second reading).
    static constexpr qint64 kLongestStretch = qint64(1) << 18;

    // A text run and the run of line ends after it.
    struct Run
    {
        qsizetype start = 0;   // the text run
        qsizetype end = 0;
        qint64 empties = 0;    // empty lines in the run of line ends after it
        qsizetype text = -1;   // the last byte not a blank up to its end, in it or before (-1: none)
        bool blank = false;    // the text run holds nothing but blanks
        quint8 holds = 0;      // the kinds the run after it can end a line of (bits)
        quint8 before = 0;     // the kinds of line end in the run before it (bits)
    };
    // A text run waiting, or read with others: where its lines end.
    struct Node : Run
    {
        Node() = default;
        explicit Node(const Run &r) : Run(r) {}
        // The text run whose run of line ends ends its line of each kind
        // (kPending until known, kDead when none can).
        qint64 via[kKinds] = {kPending, kPending, kPending};
        // What the layout holds against its line of each kind, once it ends.
        qint8 costs[kKinds] = {0, 0, 0};
        quint8 open = 0;       // kinds whose line runs to the file's end without its end (bits)
        // What the layout holds against the least held reading up to here,
        // from where the stretch's reading agrees.
        qint64 cost = 0;
    };

    struct Item
    {
        qsizetype start;
        qsizetype end;
        Told told;
        qint64 repeat;   // 0: a line; n: n empty lines at `start`
    };

    // A line of the stretch being read: from a text run, ending at `via`.
    struct Edge
    {
        qint64 via;
        int cost;
        bool together;
    };

    Node &node(qint64 i) { return nodes_[std::size_t(i - base_)]; }
    const Node &node(qint64 i) const { return nodes_[std::size_t(i - base_)]; }
    bool textAhead() const { return scan_ < size_; }
    void advance();
    Run scan();
    // Where the text of a run read by scan() ends, and whether it is blank:
    // what a line waiting past it needs to know.
    void measure(Run &n);
    bool alone(const Run &n);
    Told toldAlone(const Run &n) const;
    void wake();
    void place(const Run &run);
    void finish();
    void settle();
    void forget(qint64 stretch);
    void readStretch(qint64 a, qint64 s);
    void tellStretch(qint64 a, qint64 s);
    void give(qint64 i, qint64 via, Told told);
    int edgesOf(qint64 i, Edge *edges);
    // A line without its end holds a CR or LF of its own only where the
    // line end before it shows its kind.
    static bool valid(const Node &n, qint64 i, int k)
    {
        return n.via[k] >= 0 && (!(n.open & (1 << k)) || n.via[k] == i || (n.before & (1 << k)));
    }
    qint64 reachOf(qint64 i);
    int costOf(qint64 i, qint64 via) const;
    qint64 costAt(qint64 i) const { return i < count_ ? node(i).cost : costNext_; }
    bool together(qsizetype start, qsizetype end) const;
    bool keyHolds(qsizetype start, qsizetype end) const;
    // The first `c` in [from, to), or `to`: a short line's within one
    // comparison of sixteen bytes, a long one's by memchr.
    qsizetype find(qsizetype from, qsizetype to, char c) const
    {
#if defined(__SSE2__)
        if (to - from >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data_ + from));
            if (const int m = _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))))
                return from + __builtin_ctz(unsigned(m));
            from += 16;
        }
#endif
        const void *p = std::memchr(data_ + from, c, std::size_t(to - from));
        return p ? static_cast<const char *>(p) - data_ : to;
    }

    // The first CR or LF at or after `from` (size_ when none). Where the
    // next of one of them is known, the other is looked for before it.
    qsizetype findLineEnd(qsizetype from)
    {
        if (nextCr_ >= from) {
            const qsizetype at = find(from, nextCr_, '\n');
            return at < nextCr_ ? (nextLf_ = at) : nextCr_;
        }
        if (nextLf_ >= from) {
            const qsizetype at = find(from, nextLf_, '\r');
            return at < nextLf_ ? (nextCr_ = at) : nextLf_;
        }
        const char *p = data_ + from;
        const char *const end = data_ + size_;
#if defined(__SSE2__)
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        for (; end - p >= 16; p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            if (const int m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)))) {
                p += __builtin_ctz(unsigned(m));
                break;
            }
        }
#endif
        while (p < end && *p != '\r' && *p != '\n')
            ++p;
        const qsizetype at = p - data_;
        if (at == size_)
            nextCr_ = nextLf_ = size_;
        else if (*p == '\r')
            nextCr_ = at;
        else
            nextLf_ = at;
        return at;
    }
    // Whether a CR (an LF) lies at or after where the scan is.
    bool crAhead()
    {
        if (nextCr_ < scan_) {
            const void *p = std::memchr(data_ + scan_, '\r', std::size_t(size_ - scan_));
            nextCr_ = p ? static_cast<const char *>(p) - data_ : size_;
        }
        return nextCr_ < size_;
    }
    bool lfAhead()
    {
        if (nextLf_ < scan_) {
            const void *p = std::memchr(data_ + scan_, '\n', std::size_t(size_ - scan_));
            nextLf_ = p ? static_cast<const char *>(p) - data_ : size_;
        }
        return nextLf_ < size_;
    }
    bool crLfAhead()
    {
        if (!crAhead() || !lfAhead())
            return false;
        if (nextCrLf_ < scan_) {
            nextCrLf_ = size_;
            for (qsizetype from = nextCr_; from < size_;) {
                const void *p = std::memchr(data_ + from, '\r', std::size_t(size_ - from));
                if (!p)
                    break;
                const qsizetype at = static_cast<const char *>(p) - data_;
                if (at + 1 < size_ && data_[at + 1] == '\n') {
                    nextCrLf_ = at;
                    break;
                }
                from = at + 1;
            }
        }
        return nextCrLf_ < size_;
    }
    // Whether the run of line ends that begins at `run` ends before the next
    // line end of kind k (ahead(k) true): a line of that kind holds it.
    bool beforeNextOfKind(qsizetype run, int k) const
    {
        while (run < size_ && (data_[run] == '\r' || data_[run] == '\n'))
            ++run;
        return run < (k == kLf ? nextLf_ : k == kCr ? nextCr_ : nextCrLf_);
    }
    // Whether a line end of kind k lies ahead.
    bool ahead(int k)
    {
        return k == kLf ? lfAhead() : k == kCr ? crAhead() : crLfAhead();
    }

    const char *data_;
    qsizetype size_;
    RecordLayout layout_;
    qsizetype width_;
    bool byteOrderMark_ = false;

    qsizetype scan_ = 0;      // where the next text run begins
    qsizetype nextCr_ = -1;   // the next CR and LF at or after where they were last looked for (a kind
                              // of line end none of which lies ahead ends no line)
    qsizetype nextLf_ = -1;
    qsizetype nextCrLf_ = -1;
    qsizetype lastText_ = -1;   // the last byte not a blank of the text runs found
    qsizetype lastTextEnd_ = -1;   // where the last text run found ends
    bool finished_ = false;

    // The leading run of line ends: its tokens of each kind, and the kinds.
    qint64 leading_[kKinds] = {0, 0, 0};
    quint8 leadingKinds_ = 0;
    quint8 lastRunKinds_ = 0;

    std::vector<Node> nodes_;   // the text runs from base_ on
    qint64 base_ = 0;
    qint64 count_ = 0;          // text runs found
    qint64 firstPending_[kKinds] = {0, 0, 0};
    qint64 stretch_ = 0;        // the first text run of the stretch being read
    qint64 candidate_ = 1;      // the next text run that may end it
    qint64 reach_ = 0;          // the furthest a line of the stretch's runs before candidate_ reaches
    bool overlong_ = false;
    // The least that the layout holds against a reading up to the text run
    // after the last found (the file's end, once it is reached).
    qint64 costNext_ = 0;
    // Every text run found is read and none waits: the next is read at once
    // when its lines all end right after it (stretch_ and the rest are then
    // brought up to date by wake()).
    bool quiet_ = false;

    std::vector<Item> items_;
    std::size_t itemHead_ = 0;
    qint64 repeatLeft_ = 0;

    // Work space of readStretch().
    std::vector<qint64> forward_, backward_;
    std::vector<int> jumped_;
    std::vector<Edge> edges_;
    std::vector<int> edgeCount_;
};

LineReader::Records::Records(QByteArrayView content, const RecordLayout &layout)
    : data_(content.data()), size_(content.size()), layout_(layout), width_(layout.width)
{
    // A DOS end mark after the last line is the file's end.
    if (size_ > 0 && data_[size_ - 1] == '\x1A')
        --size_;
    byteOrderMark_ = size_ >= 3 && std::memcmp(data_, "\xEF\xBB\xBF", 3) == 0;
    // The line ends before the first text run.
    while (scan_ < size_ && isLineEnd(data_[scan_])) {
        int kind;
        if (data_[scan_] == '\r' && scan_ + 1 < size_ && data_[scan_ + 1] == '\n') {
            kind = kCrLf;
            scan_ += 2;
        } else {
            kind = data_[scan_] == '\r' ? kCr : kLf;
            ++scan_;
        }
        ++leading_[kind];
        leadingKinds_ |= quint8(1 << kind);
    }
    lastRunKinds_ = leadingKinds_;
}

void LineReader::Records::measure(Run &n)
{
    // Its last byte that is not a blank, sixteen bytes at a time: a line of
    // blanks may be long.
    qsizetype last = n.end;
#if defined(__SSE2__)
    const __m128i blanks = _mm_set1_epi8(' ');
    for (; last - n.start >= 64; last -= 64) {
        const auto *p = reinterpret_cast<const __m128i *>(data_ + last - 64);
        const __m128i all = _mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(p), blanks), _mm_cmpeq_epi8(_mm_loadu_si128(p + 1), blanks)),
            _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(p + 2), blanks),
                          _mm_cmpeq_epi8(_mm_loadu_si128(p + 3), blanks)));
        if (_mm_movemask_epi8(all) != 0xFFFF)
            break;
    }
    for (; last - n.start >= 16; last -= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data_ + last - 16));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, blanks)) != 0xFFFF)
            break;
    }
#endif
    while (last > n.start && data_[last - 1] == ' ')
        --last;
    n.blank = last == n.start;
    if (!n.blank)
        lastText_ = last - 1;
    n.text = lastText_;
}

inline LineReader::Records::Run LineReader::Records::scan()
{
    Run n;
    n.start = scan_;
    n.end = findLineEnd(scan_);
    n.before = lastRunKinds_;
    lastTextEnd_ = n.end;
    // The run of line ends after it, token by token: CR LF, a lone CR, a
    // lone LF. An empty line is a line end of the same kind as the one just
    // before it.
    quint8 kinds = 0;
    int previous = -1;
    qsizetype q = n.end;
    while (q < size_) {
        const char c = data_[q];
        int kind;
        if (c == '\n') {
            kind = kLf;
            ++q;
        } else if (c != '\r') {
            break;
        } else if (q + 1 < size_ && data_[q + 1] == '\n') {
            kind = kCrLf;
            q += 2;
        } else {
            kind = kCr;
            ++q;
        }
        n.empties += kind == previous;
        previous = kind;
        kinds |= quint8(1 << kind);
    }
    // A CR LF ends a line of every kind.
    n.holds = kinds & (1 << kCrLf) ? quint8((1 << kCrLf) | (1 << kLf) | (1 << kCr)) : kinds;
    scan_ = q;
    lastRunKinds_ = kinds;
    return n;
}

inline bool LineReader::Records::alone(const Run &n)
{
    // A line of every kind that begins here ends right after it, or none can
    // (no line end of its kind ahead, none before it to show it).
    const int open = ~n.holds & 7;
    if (open == 0)
        return true;
    for (int k = 0; k < kKinds; ++k) {
        if (!(open & (1 << k)))
            continue;
        if (!ahead(k)) {
            if (n.before & (1 << k))
                return false;   // a line without its end could be of this kind
            continue;
        }
        // One ahead: the line could end there only if the line ends before
        // it lie within twice its record's width of its start. Where the
        // next text run ends past that, before a run that holds it, none can.
        const qsizetype runStart = findLineEnd(scan_);
        if (runStart < n.start + 2 * width_ || !beforeNextOfKind(runStart, k))
            return false;
    }
    return true;
}

inline Told LineReader::Records::toldAlone(const Run &n) const
{
    if (byteOrderMark_)
        return Told::NotThisCodePage;
    if (n.end - n.start < 2 * width_)
        return Told::No;
    // (Its text was not measured: a line that long, seldom.)
    const bool blank = std::all_of(data_ + n.start, data_ + n.end, [](char c) { return c == ' '; });
    return !blank && together(n.start, n.end) ? Told::RunTogether : Told::No;
}

void LineReader::Records::wake()
{
    // Every text run before count_ is read, and none waits.
    quiet_ = false;
    for (qint64 &p : firstPending_)
        p = count_;
    stretch_ = count_;
    candidate_ = count_ + 1;
    reach_ = count_;
    nodes_.clear();
    base_ = count_;
    costNext_ = 0;   // every reading passes here
}

void LineReader::Records::advance()
{
    if (!textAhead()) {
        if (quiet_)
            wake();
        finish();
        return;
    }
    const bool first = count_ == 0;
    Run n = scan();
    measure(n);
    if (first) {
        // The line ends before the first line: empty lines when of the kind
        // that ends it, strays otherwise.
        const qsizetype e = n.end;
        const int kind = e == size_ ? -1
                         : data_[e] == '\n' ? kLf
                         : e + 1 < size_ && data_[e + 1] == '\n' ? kCrLf
                                                                  : kCr;
        const qint64 empties = kind >= 0 ? leading_[kind] : leading_[kCrLf] + leading_[kLf] + leading_[kCr];
        if (empties > 0)
            items_.push_back({0, 0, byteOrderMark_ ? Told::NotThisCodePage : Told::No, empties});
    }
    if (quiet_)
        wake();
    place(n);
}

void LineReader::Records::place(const Run &run)
{
    const Node n(run);
    const qint64 j = count_;
    // A line's CRs and LFs stand among its record's positions, or past them
    // as strays among blanks, within its width again: the runs still waiting
    // for the end of a line that would hold one otherwise give up.
    for (int k = 0; k < kKinds; ++k) {
        while (firstPending_[k] < count_) {
            const qsizetype past = node(firstPending_[k]).start + width_;
            if (n.start <= past || (n.text < past && n.start <= past + width_))
                break;
            node(firstPending_[k]++).via[k] = kDead;
        }
    }
    ++count_;
    nodes_.push_back(n);
    nodes_.back().cost = costNext_;
    costNext_ = kFar;
    for (int k = 0; k < kKinds; ++k) {
        if (n.holds & (1 << k)) {
            for (qint64 i = firstPending_[k]; i <= j; ++i) {
                Node &w = node(i);
                w.via[k] = j;
                // A line of another kind that ends here holds the same text.
                int c = -1;
                for (int o = 0; o < k; ++o)
                    if (w.via[o] == j)
                        c = w.costs[o];
                if (c < 0)
                    c = costOf(i, j);
                w.costs[k] = qint8(c);
                costNext_ = std::min(costNext_, w.cost + c);
            }
            firstPending_[k] = j + 1;
        } else if (!ahead(k)) {
            // None ahead: only a line without its end, of a kind the line end
            // before it shows, is left (the last text run's own line aside,
            // which the file's end gives it).
            while (firstPending_[k] < count_ && !(node(firstPending_[k]).before & (1 << k)))
                node(firstPending_[k]++).via[k] = kDead;
        } else {
            // One ahead, past the run of line ends after the next text run:
            // no line that begins twice a record's width before that run
            // can end there.
            const qsizetype runStart = findLineEnd(scan_);
            if (beforeNextOfKind(runStart, k))
                while (firstPending_[k] < count_ && node(firstPending_[k]).start + 2 * width_ <= runStart)
                    node(firstPending_[k]++).via[k] = kDead;
        }
    }
    settle();
    quiet_ = stretch_ == count_ && firstPending_[kCrLf] == count_ && firstPending_[kLf] == count_
             && firstPending_[kCr] == count_ && !finished_;
}

void LineReader::Records::finish()
{
    finished_ = true;
    if (count_ == 0) {
        const qint64 empties = leading_[kCrLf] + leading_[kLf] + leading_[kCr];
        if (empties > 0)
            items_.push_back({0, 0, byteOrderMark_ ? Told::NotThisCodePage : Told::No, empties});
        return;
    }
    // A line without its end is the file's last bytes (but an end mark):
    // where line ends follow the last text run, none is left open.
    const bool endsWithText = scan_ == lastTextEnd_;
    // The last text run's own line, of every kind, ends with the file.
    if (stretch_ < count_ && endsWithText) {
        Node &last = node(count_ - 1);
        for (int k = 0; k < kKinds; ++k)
            if (last.via[k] == kDead) {
                last.via[k] = count_ - 1;
                last.open |= quint8(1 << k);
                last.costs[k] = qint8(costOf(count_ - 1, count_ - 1));
                costNext_ = std::min(costNext_, last.cost + last.costs[k]);
            }
    }
    // The lines still waiting run to the file's end without their end.
    for (int k = 0; k < kKinds; ++k) {
        for (qint64 i = firstPending_[k]; i < count_; ++i) {
            Node &w = node(i);
            if (!endsWithText) {
                w.via[k] = kDead;
                continue;
            }
            w.via[k] = count_ - 1;
            w.open |= quint8(1 << k);
            w.costs[k] = qint8(costOf(i, count_ - 1));
            if (valid(w, i, k))
                costNext_ = std::min(costNext_, w.cost + w.costs[k]);
        }
        firstPending_[k] = count_;
    }
    settle();
}

void LineReader::Records::forget(qint64 stretch)
{
    // The runs before the stretch are read.
    stretch_ = stretch;
    const std::size_t done = std::size_t(stretch_ - base_);
    if (done > 4096 && done * 2 > nodes_.size()) {
        nodes_.erase(nodes_.begin(), nodes_.begin() + std::ptrdiff_t(done));
        base_ = stretch_;
    }
}

void LineReader::Records::settle()
{
    const qint64 known = std::min({firstPending_[0], firstPending_[1], firstPending_[2]});
    while (candidate_ <= known) {
        reach_ = std::max(reach_, reachOf(candidate_ - 1));
        if (reach_ <= candidate_) {
            if (overlong_)
                tellStretch(stretch_, candidate_);
            else
                readStretch(stretch_, candidate_);
            overlong_ = false;
            forget(candidate_);
        } else if (candidate_ - stretch_ > kLongestStretch) {
            // Told as its lines come, without holding them.
            tellStretch(stretch_, candidate_);
            overlong_ = true;
            forget(candidate_);
        }
        ++candidate_;
    }
    // A stretch read at the file's end.
    if (finished_ && stretch_ < count_) {
        if (overlong_)
            tellStretch(stretch_, count_);
        else
            readStretch(stretch_, count_);
        stretch_ = count_;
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

qint64 LineReader::Records::reachOf(qint64 i)
{
    // Only a line of a reading held least against up to where it ends can
    // belong to a reading kept: a line held more against than another
    // reading to the same place cuts no stretch.
    const Node &n = node(i);
    qint64 reach = i + 1;
    for (int k = 0; k < kKinds; ++k)
        if (valid(n, i, k) && n.via[k] + 1 > reach && n.cost + n.costs[k] == costAt(n.via[k] + 1))
            reach = n.via[k] + 1;
    return reach;
}

int LineReader::Records::costOf(qint64 i, qint64 via) const
{
    const qsizetype start = node(i).start;
    const qsizetype end = node(via).end;
    // A blank line begins with no key either.
    if (via == i && node(i).blank)
        return 1;
    return int(!keyHolds(start, end)) + int(end - start < width_ && data_[end - 1] == ' ');
}

bool LineReader::Records::together(qsizetype start, qsizetype end) const
{
    if (end - start < 2 * width_ || (end - start) % width_ != 0)
        return false;
    for (qsizetype at = start; at < end; at += width_)
        if (!keyHolds(at, at + width_))
            return false;
    return true;
}

// The lines that begin at text run i, one for each run they end at, with
// what the layout holds against each.
int LineReader::Records::edgesOf(qint64 i, Edge *edges)
{
    const Node &n = node(i);
    int count = 0;
    for (int k = 0; k < kKinds; ++k) {
        if (!valid(n, i, k))
            continue;
        const qint64 via = n.via[k];
        bool seen = false;
        for (int e = 0; e < count; ++e)
            seen = seen || edges[e].via == via;
        if (seen)
            continue;
        Edge edge{via, n.costs[k], false};
        const qsizetype start = n.start;
        const qsizetype end = node(via).end;
        edge.together = via == i && !n.blank && together(start, end);
        edges[count++] = edge;
    }
    return count;
}

void LineReader::Records::give(qint64 i, qint64 via, Told told)
{
    if (byteOrderMark_)
        told = Told::NotThisCodePage;
    const Node &last = node(via);
    items_.push_back({node(i).start, last.end, told, 0});
    if (told == Told::No && last.empties > 0)
        items_.push_back({last.end, last.end, Told::No, last.empties});
}

void LineReader::Records::tellStretch(qint64 a, qint64 s)
{
    for (qint64 i = a; i < s; ++i)
        give(i, i, Told::Unclear);
}

void LineReader::Records::readStretch(qint64 a, qint64 s)
{
    if (s == a + 1) {
        // One text run: every line that begins there ends right after it.
        const Node &n = node(a);
        give(a, a, !n.blank && together(n.start, n.end) ? Told::RunTogether : Told::No);
        return;
    }
    const std::size_t length = std::size_t(s - a);
    forward_.assign(length + 1, kFar);
    backward_.assign(length + 1, kFar);
    jumped_.assign(length + 1, 0);
    edges_.resize(length * kKinds);
    edgeCount_.resize(length);
    for (qint64 i = a; i < s; ++i) {
        // A line that ends past the stretch belongs to no reading kept.
        Edge *edges = &edges_[std::size_t(i - a) * kKinds];
        int n = edgesOf(i, edges);
        n = int(std::remove_if(edges, edges + n, [&](const Edge &e) { return e.via + 1 > s; }) - edges);
        edgeCount_[std::size_t(i - a)] = n;
    }

    auto at = [&](qint64 i) { return std::size_t(i - a); };
    forward_[0] = 0;
    for (qint64 i = a; i < s; ++i) {
        if (forward_[at(i)] >= kFar)
            continue;
        for (int e = 0; e < edgeCount_[at(i)]; ++e) {
            const Edge &edge = edges_[at(i) * kKinds + std::size_t(e)];
            qint64 &f = forward_[at(edge.via + 1)];
            f = std::min(f, forward_[at(i)] + edge.cost);
        }
    }
    backward_[length] = 0;
    for (qint64 i = s - 1; i >= a; --i)
        for (int e = 0; e < edgeCount_[at(i)]; ++e) {
            const Edge &edge = edges_[at(i) * kKinds + std::size_t(e)];
            backward_[at(i)] = std::min(backward_[at(i)], edge.cost + backward_[at(edge.via + 1)]);
        }
    const qint64 best = forward_[length];
    auto kept = [&](qint64 i, const Edge &edge) {
        return forward_[at(i)] < kFar && forward_[at(i)] + edge.cost + backward_[at(edge.via + 1)] == best;
    };
    for (qint64 i = a; i < s; ++i)
        for (int e = 0; e < edgeCount_[at(i)]; ++e) {
            const Edge &edge = edges_[at(i) * kKinds + std::size_t(e)];
            if (kept(i, edge) && edge.via > i) {
                ++jumped_[at(i + 1)];
                --jumped_[at(edge.via + 1)];
            }
        }
    for (std::size_t k = 1; k <= length; ++k)
        jumped_[k] += jumped_[k - 1];

    // Along the kept reading that ends its lines first. Two lines that begin
    // at one text run hold the same record when they end at one run, or
    // when both reach its width (they differ past it).
    for (qint64 i = a; i < s;) {
        const Edge *finest = nullptr;
        bool same = true;
        const qsizetype start = node(i).start;
        for (int e = 0; e < edgeCount_[at(i)]; ++e) {
            const Edge &edge = edges_[at(i) * kKinds + std::size_t(e)];
            if (!kept(i, edge))
                continue;
            if (finest && finest->via != edge.via
                && (node(finest->via).end - start < width_ || node(edge.via).end - start < width_))
                same = false;
            if (!finest || edge.via < finest->via)
                finest = &edge;
        }
        const bool certain = same && jumped_[at(i)] == 0;
        const Told told = !certain ? Told::Unclear : finest->together ? Told::RunTogether : Told::No;
        give(i, finest->via, told);
        i = finest->via + 1;
    }
}

bool LineReader::Records::next(QByteArrayView *line, Told *told)
{
    while (itemHead_ == items_.size()) {
        items_.clear();
        itemHead_ = 0;
        if (finished_)
            return false;
        if (quiet_ && textAhead()) {
            // Every reading agrees up to here and nothing waits: a text run
            // whose lines all end right after it is given at once.
            Run n = scan();
            if (alone(n)) {
                ++count_;
                const Told t = toldAlone(n);
                *line = QByteArrayView(data_ + n.start, n.end - n.start);
                if (told)
                    *told = t;
                if (t == Told::No && n.empties > 0)
                    items_.push_back({n.end, n.end, Told::No, n.empties});
                return true;
            }
            measure(n);
            wake();
            place(n);
            continue;
        }
        advance();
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
