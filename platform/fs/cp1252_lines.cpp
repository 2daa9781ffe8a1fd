// The reading of line ends: plain text files, and files of records read by
// the guarantee stated in cp1252.h.
#include "platform/fs/cp1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory_resource>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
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
// The file is text runs (bytes that are neither CR nor LF) with a run of
// CRs and LFs after each. A line of a rule begins at a text run and ends at
// the first run after it that holds a line end of the rule; the runs in
// between are inside it. So every reading is a path over the text runs,
// and what a line departs from a plain file is known from counts kept by
// run (a few lookups); what a change of rule or of the kind of line end
// departs is the state a reading carries from line to line, one of eight.
// The least held reading forward and backward gives, for each line of each
// rule, the least held reading through it; the lines of the readings within
// the margin are compared.
namespace lines {

// The memory of a reading: each large array mapped on its own, with large
// pages where the system gives them, and given back when it is freed. (A
// reading fills each page of its arrays once: mapping a small page costs
// more than filling it.)
class Pages final : public std::pmr::memory_resource
{
    static constexpr std::size_t kLarge = std::size_t(1) << 20;
    static constexpr std::size_t kHuge = std::size_t(2) << 20;   // a large page, and its alignment

    static std::size_t mapped(std::size_t bytes) { return (bytes + kHuge - 1) / kHuge * kHuge; }

    void *do_allocate(std::size_t bytes, std::size_t alignment) override
    {
#if defined(__linux__)
        if (bytes >= kLarge) {
            // Mapped a large page more, and cut to a large page's alignment:
            // only whole aligned large pages are made of large pages.
            const std::size_t size = mapped(bytes);
            void *p = mmap(nullptr, size + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p);
            const std::uintptr_t aligned = (at + kHuge - 1) / kHuge * kHuge;
            if (aligned > at)
                munmap(p, aligned - at);
            munmap(reinterpret_cast<void *>(aligned + size), kHuge - (aligned - at));
            madvise(reinterpret_cast<void *>(aligned), size, MADV_HUGEPAGE);
            return reinterpret_cast<void *>(aligned);
        }
#endif
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }
    void do_deallocate(void *p, std::size_t bytes, std::size_t alignment) override
    {
#if defined(__linux__)
        if (bytes >= kLarge) {
            munmap(p, mapped(bytes));
            return;
        }
#endif
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override { return this == &other; }
};

std::pmr::memory_resource *pages()
{
    static Pages resource;
    return &resource;
}

template <class T>
using Array = std::pmr::vector<T>;

enum Kind : int { kCrLf = 0, kLf = 1, kCr = 2, kNoKind = 3 };

// The rules, by the kinds of line end that end their lines.
enum Rule : int { kOnlyCrLf = 0, kAlsoLf = 1, kAlsoCr = 2, kEvery = 3 };
constexpr int kRules = 4;
constexpr unsigned kRuleEnds[kRules] = {1u << kCrLf, 1u << kCrLf | 1u << kLf, 1u << kCrLf | 1u << kCr, 7u};

// A reading's state after a line: its rule and the kind of the last line
// end it read (one the rule ends lines at).
constexpr int kStates = 8;
constexpr int stateOf(int rule, int kind)
{
    return rule == kOnlyCrLf ? 0 : rule == kAlsoLf ? 1 + (kind == kLf) : rule == kAlsoCr ? 3 + (kind == kCr) : 5 + kind;
}
constexpr int ruleOf(int state)
{
    return state == 0 ? kOnlyCrLf : state <= 2 ? kAlsoLf : state <= 4 ? kAlsoCr : kEvery;
}
constexpr int kindOf(int state)
{
    return state == 2 ? kLf : state == 4 ? kCr : state >= 5 ? state - 5 : kCrLf;
}
// Before the file's first line.
constexpr int kStart = kStates;

using Cost = qint64;
constexpr Cost kFar = std::numeric_limits<Cost>::max() / 4;
using States = std::array<Cost, kStates>;

constexpr Cost changeCost(int rule)
{
    return rule == kEvery ? Departures::kindChangeEvery : Departures::kindChange;
}

constexpr Cost ruleCost(int rule)
{
    return rule == kAlsoCr ? Departures::crRule : rule == kEvery ? Departures::everyRule : 0;
}

struct Run
{
    qsizetype from;
    qsizetype to;
};

// The kinds of line end a run holds, as bits of Kind: a CR before an LF is
// a CR LF.
unsigned kindsOf(const char *d, Run run)
{
    unsigned kinds = 0;
    for (qsizetype q = run.from; q < run.to; ++q) {
        if (d[q] == '\r' && q + 1 < run.to && d[q + 1] == '\n') {
            kinds |= 1u << kCrLf;
            ++q;
        } else {
            kinds |= 1u << (d[q] == '\r' ? kCr : kLf);
        }
    }
    return kinds;
}

// The runs of CRs and LFs of data[0, n), found with memchr, and the kinds
// of line end they hold.
struct Runs
{
    Array<Run> runs{pages()};
    unsigned kinds = 0;
};

Runs runsOf(const char *d, qsizetype n)
{
    Runs r;
    const char *const end = d + n;
    auto find = [&](const char *from, char c) {
        return from < end ? static_cast<const char *>(std::memchr(from, c, std::size_t(end - from))) : nullptr;
    };
    const char *cr = find(d, '\r');
    const char *lf = find(d, '\n');
    while (cr || lf) {
        const char *p = !cr ? lf : !lf ? cr : std::min(cr, lf);
        const char *q = p + 1;
        while (q < end && isLineEnd(*q))
            ++q;
        r.runs.push_back({p - d, q - d});
        r.kinds |= kindsOf(d, r.runs.back());
        if (cr && cr < q)
            cr = find(q, '\r');
        if (lf && lf < q)
            lf = find(q, '\n');
    }
    return r;
}

// A run of CRs and LFs read with `ends` (bits of Kind) for line ends: the
// first ends a line, each further one is an empty line; the others are
// strays.
struct RunRead
{
    qint64 ends = 0;
    qint64 strays = 0;
    qint64 changes = 0;   // between line ends of different kinds
    int first = kNoKind;
    int last = kNoKind;
};

RunRead readLongRun(const char *d, Run run, unsigned ends)
{
    RunRead r;
    for (qsizetype q = run.from; q < run.to;) {
        int kind = d[q] == '\r' ? kCr : kLf;
        if (kind == kCr && q + 1 < run.to && d[q + 1] == '\n') {
            kind = kCrLf;
            ++q;
        }
        ++q;
        if (!(ends >> kind & 1)) {
            ++r.strays;
            continue;
        }
        r.changes += r.last != kNoKind && r.last != kind;
        if (r.first == kNoKind)
            r.first = kind;
        r.last = kind;
        ++r.ends;
    }
    return r;
}

inline RunRead readRun(const char *d, Run run, unsigned ends)
{
    // (Most runs are one line end.)
    const qsizetype length = run.to - run.from;
    if (length == 1 || (length == 2 && d[run.from] == '\r' && d[run.from + 1] == '\n')) {
        RunRead r;
        const int kind = length == 2 ? kCrLf : d[run.from] == '\r' ? kCr : kLf;
        if (ends >> kind & 1) {
            r.ends = 1;
            r.first = r.last = kind;
        } else {
            r.strays = 1;
        }
        return r;
    }
    return readLongRun(d, run, ends);
}

// The layout's checks on bytes of the file.
class Keys
{
public:
    Keys(const char *d, const RecordLayout &layout) : d_(d), layout_(layout) {}

    // Whether data[start, end) begins with a key: each whole-number field of
    // it digits, blanks around them (without a key, any text but a blank).
    bool holds(qsizetype start, qsizetype end) const
    {
        if (layout_.numbers.isEmpty())
            return start < end && d_[start] != ' ';
        for (const RecordLayout::Number &number : layout_.numbers) {
            qsizetype i = start + number.position - 1;
            const qsizetype last = std::min(end, i + number.width);
            while (i < last && d_[i] == ' ')
                ++i;
            const qsizetype digits = i;
            while (i < last && d_[i] >= '0' && d_[i] <= '9')
                ++i;
            if (i == digits)
                return false;
            while (i < last && d_[i] == ' ')
                ++i;
            if (i != last)
                return false;
        }
        return true;
    }

    // Records of the layout's width one after another: each part begins
    // with a key, and none is blank.
    bool together(qsizetype start, qsizetype end) const
    {
        const qsizetype w = layout_.width;
        if (end - start < 2 * w || (end - start) % w != 0)
            return false;
        for (qsizetype at = start; at < end; at += w)
            if (!holds(at, at + w) || std::all_of(d_ + at, d_ + at + w, [](char c) { return c == ' '; }))
                return false;
        return true;
    }

private:
    const char *d_;
    const RecordLayout &layout_;
};

// A line a reading gives: its text, whether it is told, and the empty lines
// after it (which lie where its text ends).
struct Given
{
    qsizetype start;
    qsizetype end;
    Told told;
    Told emptiesTold;
    qint64 empties;
};

// ---------------------------------------------------------------------------
// Every reading of a file whose CRs and LFs are of several kinds.

class Readings
{
public:
    Readings(const char *d, qsizetype n, Array<Run> runs, const RecordLayout &layout);

    Array<Given> lines();

private:
    // A line of a rule from a text run, and the run that ends it as its rule
    // reads it.
    struct Line
    {
        Cost cost = kFar;        // what the layout holds against it and the run that ends it; kFar: no line
        qint64 ends = 0;         // the line ends of that run (the first ends it, the others are empty lines)
        qint32 lastText = 0;     // the text run it ends in; the run after it ends it, if any
        qint8 rule = 0;
        // The kinds of the first and the last line end of that run; none:
        // no run ends it (the file's last line).
        qint8 first = kNoKind;
        qint8 last = kNoKind;
        qint8 nextKind = kNoKind;   // the kind of the line end of the rule's next line
        qsizetype next() const { return lastText + 1; }
        bool ended() const { return first != kNoKind; }
        int state() const { return stateOf(rule, ended() ? int(last) : int(kCrLf)); }
    };
    // (A line of each rule of every text run is kept: small.)
    static_assert(sizeof(Line) <= 24);

    qsizetype textStart(qsizetype t) const { return t == 0 ? lead_.to : runs_[std::size_t(t) - 1].to; }
    qsizetype textEnd(qsizetype t) const { return std::size_t(t) < runs_.size() ? runs_[std::size_t(t)].from : n_; }
    qsizetype runCount() const { return qsizetype(runs_.size()); }
    // Whether every rule ends a line at run j, and reads it alike: CR LFs
    // alone.
    bool joins(qsizetype j) const { return kindsOf(d_, runs_[std::size_t(j)]) == 1u << kCrLf; }
    // The run of the next line end of `rule` at or after text run t (past
    // the part: found by walking the runs, up to the next part's end).
    qsizetype endAfter(int rule, qsizetype t) const
    {
        if (t >= countsFirst_ && t <= countsLast_)
            return ends_[std::size_t(t - countsFirst_) * kRules + std::size_t(rule)];
        return walkToEnd(rule, t);
    }
    qsizetype walkToEnd(int rule, qsizetype t) const;
    RunRead readEnd(qsizetype run, int rule) const { return readRun(d_, runs_[std::size_t(run)], kRuleEnds[rule]); }

    // The part of the file the readings are weighed in at a time: the text
    // runs from `first` to `last`, between two runs every rule ends a line
    // at alike (or the file's ends), with its counts (below).
    // Its lines go to the end of measured_; weigh() takes up a part measured
    // before, its lines from `from` on in measured_.
    void measure(qsizetype first, qsizetype last);
    void weigh(qsizetype first, qsizetype last, qsizetype from);
    std::size_t at(qsizetype t) const { return std::size_t(t - first_); }
    Line line(qsizetype t, int rule) const;
    Cost lineCost(qsizetype t, const Line &l, const RunRead &run) const;
    std::size_t measuredAt(qsizetype t, int rule) const
    {
        return std::size_t(measuredFrom_) + at(t) * kRules + std::size_t(rule);
    }
    const Line &lineAt(qsizetype t, int rule) const { return measured_[measuredAt(t, rule)]; }
    // What a reading in state `from` holds against going on with `l`; the
    // least held reading up to text run t and through `l`.
    Cost step(int from, const Line &l) const;
    Cost firstStep(const Line &l) const;
    // (`least`: the least of `from` by rule.)
    Cost before(const States &from, const std::array<Cost, kRules> &least, const Line &l) const;
    // The run before the first text run as the first line `l` reads it:
    // empty lines of the kind that ends that line, strays of any other; or,
    // where it holds line ends of one kind alone that the rule ends lines
    // at, empty lines of that kind (the first line's end then a change).
    RunRead leadOf(const Line &l) const
    {
        const unsigned kinds = kindsOf(d_, lead_);
        const bool one = kinds == 1u << kCrLf || kinds == 1u << kLf || kinds == 1u << kCr;
        return readRun(d_, lead_, one && (kinds & kRuleEnds[l.rule]) ? kinds
                                  : l.ended()                        ? 1u << l.first
                                                                     : kRuleEnds[l.rule]);
    }
    // The least held readings of the part from its first text run in each
    // state (before the file: from its start) to the end of it; and from
    // each state after its last to the file's end.
    States forward(const States &in);
    States backward(const States &out, Cost limit);
    // Of text run t, what backward() keeps of the lines that lie on a
    // reading within `limit` (`after`: the least held reading through each
    // rule's line from its start on); the lines of the part those read.
    struct Kept
    {
        qint32 reach = -1;          // the last text run they reach
        qint8 finest = 0;           // the rule of the line given there
        bool agree = true;          // whether they hold one record there
        bool agreeEmpties = true;   // and read the empty lines after it alike
    };
    void keep(qsizetype t, Cost limit, const std::array<Cost, kRules> &after);
    void decide(Array<Given> &given) const;
    // A part of one text run whose run every rule ends its line at alike,
    // weighed without the part's counts: its line by each rule, and the
    // least held readings after it (before it) by state.
    using Lines = std::array<Line, kRules>;
    Lines alone(qsizetype t) const;
    States ahead(const States &in, const Lines &lines) const;
    // The least held readings from each state before a text run to the
    // file's end, from its line of each rule and `rest`, the least held
    // reading after each line; `after` gets each line's and its rest's.
    using Rest = std::array<Cost, kRules>;
    States behind(const std::array<const Line *, kRules> &lines, const Rest &rest, Rest &after) const;

    const char *d_;
    qsizetype n_;
    qsizetype w_;
    const RecordLayout &layout_;
    Keys keys_;
    Run lead_{0, 0};               // the run before the first text run
    Array<Run> runs_{pages()};     // runs_[t]: the run after text run t
    qsizetype texts_ = 0;
    qsizetype first_ = 0;          // the part measured
    qsizetype last_ = -1;
    // By text run of the part: whether a key begins it; where its last byte
    // that is not a blank lies (-1: none); the text runs before it that hold
    // one.
    Array<char> keyAt_{pages()};
    Array<qsizetype> lastNonBlank_{pages()};
    Array<qint32> nonBlankBefore_{pages()};
    // By run of the part, counts of the runs before it: of their line ends
    // past their first; and, by rule, of those a record follows inside a
    // line of it ([run * kRules + rule]).
    Array<qint64> moreEndsBefore_{pages()};
    Array<qint32> recordBefore_{pages()};
    // By text run and rule: the run of the rule's next line end.
    Array<qint32> ends_{pages()};
    // By text run: the first run past its record's width, past twice it.
    Array<qint32> pastWidth_{pages()};
    Array<qint32> pastTwice_{pages()};
    // By text run and rule, its line, for every part weighed with counts
    // (the part's from measuredFrom_ on); the least held reading up to each
    // text run of the part and from it, by state.
    Array<Line> measured_{pages()};
    qsizetype measuredFrom_ = 0;
    qsizetype countsFirst_ = 0;     // the part the counts above are of
    qsizetype countsLast_ = -1;
    Array<States> forward_{pages()};
    Array<States> backward_{pages()};   // a ring, as forward_
    Array<Kept> kept_{pages()};
    qint64 leadEmpties_ = 0;            // the empty lines before the first line, and whether
    bool leadAgree_ = true;             // the kept readings read them alike
    // By text run and rule as measured_, the least held reading through its
    // line up to its end.
    Array<Cost> entered_{pages()};
    // forward_ and backward_ are rings of the text runs a line reaches: it
    // holds CRs or LFs only within twice its record's width, so at most
    // that many text runs ahead.
    std::size_t ringSize()
    {
        std::size_t ring = 4;
        while (ring < std::size_t(std::min<qsizetype>(last_ - first_ + 2, 2 * w_ + 2)))
            ring *= 2;
        ringMask_ = ring - 1;
        return ring;
    }
    std::size_t ringMask_ = 0;
};

Readings::Readings(const char *d, qsizetype n, Array<Run> runs, const RecordLayout &layout)
    : d_(d), n_(n), w_(layout.width), layout_(layout), keys_(d, layout), runs_(std::move(runs))
{
    if (!runs_.empty() && runs_.front().from == 0) {
        lead_ = runs_.front();
        runs_.erase(runs_.begin());
    }
    // A file that ends with text has a text run after its last run.
    texts_ = lead_.to == n ? 0 : runCount() + (runs_.empty() || runs_.back().to < n ? 1 : 0);
}

qsizetype Readings::walkToEnd(int rule, qsizetype t) const
{
    qsizetype j = t;
    while (j < runCount() && j < texts_ && !(kindsOf(d_, runs_[std::size_t(j)]) & kRuleEnds[rule]))
        ++j;
    return j < texts_ ? j : runCount();
}

void Readings::weigh(qsizetype first, qsizetype last, qsizetype from)
{
    first_ = first;
    last_ = last;
    measuredFrom_ = from;
}

void Readings::measure(qsizetype first, qsizetype last)
{
    first_ = countsFirst_ = first;
    last_ = countsLast_ = last;
    const std::size_t texts = std::size_t(last - first + 1);
    keyAt_.resize(texts);
    lastNonBlank_.resize(texts);
    nonBlankBefore_.assign(texts + 1, 0);
    for (qsizetype t = first; t <= last; ++t) {
        const qsizetype from = textStart(t), to = textEnd(t);
        const std::size_t i = at(t);
        keyAt_[i] = keys_.holds(from, to);
        qsizetype end = to - 1;
        // (Eight blanks at a time: a record's trailing blanks are most of it.)
        std::uint64_t eight;
        while (end - 7 >= from && (std::memcpy(&eight, d_ + end - 7, 8), eight == 0x2020202020202020ull))
            end -= 8;
        while (end >= from && d_[end] == ' ')
            --end;
        lastNonBlank_[i] = end >= from ? end : -1;
        nonBlankBefore_[i + 1] = nonBlankBefore_[i] + (end >= from);
    }
    // (The part's last run, if any, ends a line of every rule.)
    ends_.resize(texts * kRules);
    std::array<qint32, kRules> next;
    next.fill(qint32(runCount()));
    for (qsizetype t = last; t >= first; --t) {
        const unsigned kinds = t < runCount() ? kindsOf(d_, runs_[std::size_t(t)]) : 0;
        for (int rule = 0; rule < kRules; ++rule) {
            if (kinds & kRuleEnds[rule])
                next[std::size_t(rule)] = qint32(t);
            ends_[at(t) * kRules + std::size_t(rule)] = next[std::size_t(rule)];
        }
    }
    // What follows a run inside a line: what begins a record (its key;
    // without a key, no text tells a record from a field's), or a record's
    // width exactly up to the line's end (a whole record, bad key and all).
    moreEndsBefore_.assign(texts + 1, 0);
    recordBefore_.assign((texts + 1) * kRules, 0);
    for (qsizetype j = first; j <= last && j < runCount(); ++j) {
        const std::size_t i = at(j);
        moreEndsBefore_[i + 1] = moreEndsBefore_[i] + readRun(d_, runs_[std::size_t(j)], 7u).ends - 1;
        for (int rule = 0; rule < kRules; ++rule) {
            bool record = false;
            if (j < last) {
                const qsizetype e = endAfter(rule, j + 1);
                const qsizetype end = textEnd(e < runCount() ? e : texts_ - 1);
                record = (keyAt_[i + 1] && !layout_.numbers.isEmpty()) || end - runs_[std::size_t(j)].to == w_;
            }
            recordBefore_[(i + 1) * kRules + std::size_t(rule)] = recordBefore_[i * kRules + std::size_t(rule)] + record;
        }
    }
    pastWidth_.resize(texts);
    pastTwice_.resize(texts);
    qsizetype j = first, k = first;
    const qsizetype runs = std::min(last + 1, runCount());
    for (qsizetype t = first; t <= last; ++t) {
        const qsizetype start = textStart(t);
        j = std::max(j, t);
        while (j < runs && runs_[std::size_t(j)].from < start + w_)
            ++j;
        k = std::max(k, j);
        while (k < runs && runs_[std::size_t(k)].from < start + 2 * w_)
            ++k;
        pastWidth_[at(t)] = qint32(j);
        pastTwice_[at(t)] = qint32(k);
    }
    measuredFrom_ = qsizetype(measured_.size());
    for (qsizetype t = first; t <= last; ++t)
        for (int rule = 0; rule < kRules; ++rule)
            measured_.push_back(line(t, rule));
}

Readings::Line Readings::line(qsizetype t, int rule) const
{
    Line l;
    l.rule = qint8(rule);
    const qsizetype endRun = endAfter(rule, t);
    l.lastText = qint32(endRun < runCount() ? endRun : texts_ - 1);
    // A CR or LF past twice the record's width ends a line: no line holds
    // one.
    if (pastTwice_[at(t)] < l.lastText)
        return l;
    RunRead run;
    bool cutsRecord = false;
    if (l.lastText < runCount()) {
        // Its run: the one that ends it, or the file's last, of strays.
        run = readEnd(l.lastText, rule);
        if (endRun < runCount() && l.next() < texts_) {
            const qsizetype after = endAfter(rule, l.next());
            if (after < runCount())
                l.nextKind = qint8(readEnd(after, rule).first);
            // The next line of the rule ending a record's width exactly
            // from this one's start: a record cut in two.
            cutsRecord = textEnd(after < runCount() ? after : texts_ - 1) - textStart(t) == w_;
        }
    }
    l.first = qint8(run.first);
    l.last = qint8(run.last);
    l.ends = run.ends;
    l.cost = lineCost(t, l, run) + (cutsRecord ? Departures::cutRecord : 0);
    return l;
}

Cost Readings::lineCost(qsizetype t, const Line &l, const RunRead &r) const
{
    const qsizetype end = textEnd(l.lastText);
    const qsizetype start = textStart(t);
    const qsizetype inner = l.lastText;   // the runs t .. inner-1 are inside it
    const qsizetype past = std::min<qsizetype>(pastWidth_[at(t)], inner);
    // The text past the record's positions: any, and whether it begins
    // with a key (where it begins in a run, the text after the run).
    const qsizetype pastStart = start + w_;
    bool pastText = false;
    bool pastKey = false;
    if (pastStart < end) {
        const bool inRun = past > t && pastStart < runs_[std::size_t(past) - 1].to;
        pastText = lastNonBlank_[at(past)] >= (inRun ? 0 : pastStart)
                   || nonBlankBefore_[at(inner) + 1] - nonBlankBefore_[at(past) + 1] > 0;
        pastKey = pastText && !layout_.numbers.isEmpty()
                  && (inRun ? keyAt_[at(past)] : keys_.holds(pastStart, textEnd(past)));
    }
    auto records = [&](qsizetype from, qsizetype to) {
        return qint64(recordBefore_[at(to) * kRules + std::size_t(l.rule)]
                      - recordBefore_[at(from) * kRules + std::size_t(l.rule)]);
    };
    // The runs in its fields, before a record or before anything else; past
    // them, strays among blanks, or line ends in text.
    const qint64 beforeRecord = records(t, past);
    const qint64 other = past - t - beforeRecord;
    const qint64 pastRecords = pastText ? records(past, inner) : 0;
    const qint64 typedPast = pastText ? inner - past - pastRecords : 0;
    const qint64 strays = pastText ? 0 : inner - past;
    const qint64 moreEnds = moreEndsBefore_[at(pastText ? inner : past)] - moreEndsBefore_[at(t)];
    Cost cost = Departures::strayPastRecord * strays + Departures::typedMore * moreEnds
                + Departures::textPast * pastRecords + Departures::typedPast * typedPast;
    if (beforeRecord > 0)
        cost += Departures::typedBeforeRecord + (pastText ? Departures::recordPast : 0);
    if (other > 0)
        cost += Departures::typed + Departures::typedMore * (other - 1);
    if (pastKey)
        cost += Departures::textPast;
    const bool blank = nonBlankBefore_[at(inner) + 1] == nonBlankBefore_[at(t)];
    if (blank || !keyAt_[at(t)])
        cost += Departures::noKey;
    if (!blank && end - start < w_)
        cost += Departures::shortLine + (d_[end - 1] == ' ' ? Departures::shortEndingInBlank : 0);
    // The run after it: its empty lines and strays; after the last line,
    // strays.
    if (l.ended())
        cost += Departures::emptyLine * (r.ends - 1) + Departures::stray * r.strays + changeCost(l.rule) * r.changes;
    else
        cost += Departures::stray * (r.ends + r.strays);
    return cost;
}

Cost Readings::firstStep(const Line &l) const
{
    const RunRead lead = leadOf(l);
    Cost cost = Departures::emptyLine * lead.ends + Departures::stray * lead.strays + ruleCost(l.rule) + l.cost;
    if (l.ended() && lead.last != kNoKind && lead.last != l.first)
        cost += changeCost(l.rule);
    // The first line alone ending otherwise than the two after it.
    if (l.nextKind != kNoKind && l.nextKind != l.last) {
        const qsizetype second = endAfter(l.rule, l.next());
        const qsizetype third = second + 1 < texts_ ? endAfter(l.rule, second + 1) : runCount();
        if (third < runCount() && readEnd(third, l.rule).first == l.nextKind)
            cost += Departures::firstLineChange;
    }
    return cost;
}

inline Cost Readings::step(int from, const Line &l) const
{
    if (from == kStart)
        return firstStep(l);
    const int rule = ruleOf(from);
    if (rule != l.rule)
        return Departures::ruleChange + ruleCost(l.rule) + l.cost;
    const int kind = kindOf(from);
    Cost cost = l.cost;
    if (l.ended() && l.first != kind) {
        cost += changeCost(rule);
        // One line ending otherwise between lines ending alike.
        if (l.nextKind == kind)
            cost += Departures::blip;
    }
    return cost;
}

Cost Readings::before(const States &from, const std::array<Cost, kRules> &least, const Line &l) const
{
    // From a state of its rule, or from the least held state of another.
    static constexpr int firstState[kRules + 1] = {0, 1, 3, 5, kStates};
    Cost other = kFar;
    for (int rule = 0; rule < kRules; ++rule)
        if (rule != l.rule)
            other = std::min(other, least[std::size_t(rule)]);
    Cost best = other >= kFar ? kFar : other + Departures::ruleChange + ruleCost(l.rule) + l.cost;
    for (int s = firstState[l.rule]; s < firstState[l.rule + 1]; ++s)
        if (from[std::size_t(s)] < kFar)
            best = std::min(best, from[std::size_t(s)] + step(s, l));
    return best;
}

States Readings::forward(const States &in)
{
    States far;
    far.fill(kFar);
    forward_.assign(ringSize(), far);
    entered_.resize(measured_.size());
    forward_[0] = in;
    for (qsizetype t = first_; t <= last_; ++t) {
        const States &from = forward_[at(t) & ringMask_];
        std::array<Cost, kRules> least;
        least.fill(kFar);
        for (int s = 0; s < kStates; ++s)
            least[std::size_t(ruleOf(s))] = std::min(least[std::size_t(ruleOf(s))], from[std::size_t(s)]);
        for (int rule = 0; rule < kRules; ++rule) {
            const Line &l = lineAt(t, rule);
            Cost &entered = entered_[measuredAt(t, rule)];
            entered = l.cost >= kFar ? kFar : t == 0 ? firstStep(l) : before(from, least, l);
            if (entered < kFar) {
                Cost &to = forward_[at(l.next()) & ringMask_][std::size_t(l.state())];
                to = std::min(to, entered);
            }
        }
        forward_[at(t) & ringMask_] = far;
    }
    return forward_[at(last_ + 1) & ringMask_];
}

States Readings::backward(const States &out, Cost limit)
{
    // (A ring, as forward_: a line reaches at most that many text runs
    // ahead.)
    States far;
    far.fill(kFar);
    backward_.assign(ringSize(), far);
    backward_[at(last_ + 1) & ringMask_] = out;
    kept_.resize(std::size_t(last_ - first_ + 1));
    for (qsizetype t = last_; t >= first_; --t) {
        std::array<const Line *, kRules> lines;
        Rest rest, after;
        for (int rule = 0; rule < kRules; ++rule) {
            const Line &l = lineAt(t, rule);
            lines[std::size_t(rule)] = &l;
            rest[std::size_t(rule)] = l.cost >= kFar ? kFar : backward_[at(l.next()) & ringMask_][std::size_t(l.state())];
        }
        backward_[at(t) & ringMask_] = behind(lines, rest, after);
        keep(t, limit, after);
    }
    return backward_[at(first_) & ringMask_];
}

void Readings::keep(qsizetype t, Cost limit, const std::array<Cost, kRules> &after)
{
    // The lines of text run t that lie on a reading within the margin:
    // through each, the least held reading up to it and from it on.
    std::array<const Line *, kRules> kept;
    int count = 0;
    for (int rule = 0; rule < kRules; ++rule) {
        const Cost entered = entered_[measuredAt(t, rule)];
        if (entered < kFar && after[std::size_t(rule)] < kFar
            && entered - lineAt(t, rule).cost + after[std::size_t(rule)] <= limit)
            kept[std::size_t(count++)] = &lineAt(t, rule);
    }
    Kept &k = kept_[at(t)];
    k = Kept{};
    if (count == 0)
        return;
    // Of the kept lines, the one that ends first; of those ending at one
    // place, the one with the most empty lines after it.
    const Line *finest = kept[0];
    for (int i = 1; i < count; ++i) {
        const Line &l = *kept[std::size_t(i)];
        if (textEnd(l.lastText) < textEnd(finest->lastText) || (l.lastText == finest->lastText && l.ends > finest->ends))
            finest = &l;
    }
    // Two lines hold the same record when they end at one place, or when
    // both reach the record's width (they differ past it).
    const qsizetype start = textStart(t);
    auto record = [&](const Line &l) {
        const qsizetype end = textEnd(l.lastText);
        return end - start >= w_ ? qsizetype(-1) : end;
    };
    k.finest = finest->rule;
    for (int i = 0; i < count; ++i) {
        const Line &l = *kept[std::size_t(i)];
        k.reach = std::max(k.reach, l.lastText);
        k.agree = k.agree && record(l) == record(*finest);
        k.agreeEmpties = k.agreeEmpties && l.next() == finest->next() && l.ends == finest->ends;
    }
    if (t == 0) {
        // The empty lines before the first line: as many as a kept reading
        // reads there at most, told where they read them apart.
        for (int i = 0; i < count; ++i) {
            const qint64 e = leadOf(*kept[std::size_t(i)]).ends;
            leadAgree_ = leadAgree_ && (i == 0 || e == leadEmpties_);
            leadEmpties_ = std::max(leadEmpties_, e);
        }
    }
}

void Readings::decide(Array<Given> &given) const
{
    // How far a kept reading reaches inside one of its lines; the text run
    // the lines given go on from.
    qsizetype reach = -1;
    qsizetype walk = first_;
    for (qsizetype t = first_; t <= last_; ++t) {
        const Kept &k = kept_[at(t)];
        if (t == 0 && leadEmpties_ > 0)
            given.push_back({0, 0, Told::No, leadAgree_ ? Told::No : Told::Unclear, leadEmpties_});
        if (t == walk) {
            const Line &finest = lineAt(t, k.finest);
            bool together = false;
            for (qsizetype u = t; u <= finest.lastText; ++u)
                together = together || keys_.together(textStart(u), textEnd(u));
            const bool certain = reach < t && k.agree;
            const Told told = !certain ? Told::Unclear : together ? Told::RunTogether : Told::No;
            const qint64 empties = finest.ended() ? finest.ends - 1 : 0;
            given.push_back({textStart(t), textEnd(finest.lastText), told,
                             reach < t && k.agreeEmpties ? Told::No : Told::Unclear, empties});
            walk = finest.next();
        }
        reach = std::max<qsizetype>(reach, k.reach);
    }
}

Readings::Lines Readings::alone(qsizetype t) const
{
    const qsizetype start = textStart(t), end = textEnd(t);
    // Its first byte that is not a blank from `from` on (end: none).
    auto text = [&](qsizetype from) {
        while (from < end && d_[from] == ' ')
            ++from;
        return from;
    };
    const bool blank = text(start) == end;
    // What its text departs, as lineCost() counts a line without runs in it.
    Cost cost = blank || !keys_.holds(start, end) ? Departures::noKey : 0;
    if (!blank && end - start < w_)
        cost += Departures::shortLine + (d_[end - 1] == ' ' ? Departures::shortEndingInBlank : 0);
    if (start + w_ < end && !layout_.numbers.isEmpty() && text(start + w_) < end && keys_.holds(start + w_, end))
        cost += Departures::textPast;
    RunRead run;
    if (t < runCount()) {
        run = readRun(d_, runs_[std::size_t(t)], 7u);
        cost += Departures::emptyLine * (run.ends - 1);
    }
    Lines lines;
    for (int rule = 0; rule < kRules; ++rule) {
        Line &l = lines[std::size_t(rule)];
        l.rule = qint8(rule);
        l.lastText = qint32(t);
        l.first = qint8(run.first);
        l.last = qint8(run.last);
        l.ends = run.ends;
        l.cost = cost;
        if (t < runCount() && t + 1 < texts_) {
            const qsizetype after = endAfter(rule, t + 1);
            if (after < runCount())
                l.nextKind = qint8(readEnd(after, rule).first);
            if (textEnd(after < runCount() ? after : texts_ - 1) - start == w_)
                l.cost += Departures::cutRecord;
        }
    }
    return lines;
}

States Readings::ahead(const States &in, const Lines &lines) const
{
    States out;
    out.fill(kFar);
    for (const Line &l : lines) {
        Cost best = kFar;
        for (int s = 0; s < kStates; ++s)
            if (in[std::size_t(s)] < kFar)
                best = std::min(best, in[std::size_t(s)] + step(s, l));
        Cost &to = out[std::size_t(l.state())];
        to = std::min(to, best);
    }
    return out;
}

inline States Readings::behind(const std::array<const Line *, kRules> &lines, const Rest &rest, Rest &after) const
{
    // Each rule's line and what follows it; and the least of them after a
    // change of rule.
    Cost changed = kFar, changedNext = kFar;
    int changedRule = -1;
    for (int rule = 0; rule < kRules; ++rule) {
        const Line &l = *lines[std::size_t(rule)];
        after[std::size_t(rule)] = l.cost >= kFar || rest[std::size_t(rule)] >= kFar ? kFar : l.cost + rest[std::size_t(rule)];
        const Cost c = after[std::size_t(rule)] >= kFar ? kFar
                                                        : after[std::size_t(rule)] + Departures::ruleChange + ruleCost(rule);
        if (c < changed) {
            changedNext = changed;
            changed = c;
            changedRule = rule;
        } else if (c < changedNext) {
            changedNext = c;
        }
    }
    States in;
    for (int s = 0; s < kStates; ++s) {
        const int rule = ruleOf(s);
        const Line &l = *lines[std::size_t(rule)];
        Cost best = rule == changedRule ? changedNext : changed;
        if (after[std::size_t(rule)] < kFar)
            best = std::min(best, after[std::size_t(rule)] + step(s, l) - l.cost);
        in[std::size_t(s)] = best;
    }
    return in;
}

Array<Given> Readings::lines()
{
    Array<Given> given(pages());
    if (texts_ == 0) {
        // Nothing but line ends: each an empty line.
        const RunRead all = readRun(d_, lead_, 7u);
        if (all.ends > 0)
            given.push_back({0, 0, Told::No, Told::No, all.ends});
        return given;
    }
    // (Room mapped, not filled: untouched pages cost nothing.)
    given.reserve(std::size_t(texts_) + 1);
    measured_.reserve(std::size_t(texts_) * kRules);
    entered_.reserve(std::size_t(texts_) * kRules);
    // The parts, between runs of CR LFs alone: every rule ends a line there
    // and reads its empty lines alike, so that a part's readings are weighed
    // on their own, the least held readings up to it and from it carried
    // from part to part. A part of one text run (but the first) whose run
    // reads alike for every rule is one line of every rule, given as it is.
    auto partEnd = [&](qsizetype first) {
        qsizetype last = first;
        while (last < runCount() && last + 1 < texts_ && !joins(last))
            ++last;
        return last;
    };
    auto isAlone = [&](qsizetype first, qsizetype last) {
        return first == last && first > 0 && (first >= runCount() || joins(first));
    };
    // Forward, the least held readings up to each part weighed with its
    // counts; the least held reading of the file.
    struct Weighed
    {
        qsizetype first, last;
        qsizetype measured;   // where its lines begin in measured_ (and entered_)
    };
    std::pmr::vector<Weighed> parts(pages());
    States in;
    in.fill(kFar);
    // (Parts weighed with their counts are weighed together up to sixteen
    // thousand text runs at a time: their counts are made once for all.)
    constexpr qsizetype kTogether = 16384;
    for (qsizetype first = 0; first < texts_;) {
        qsizetype last = partEnd(first);
        if (isAlone(first, last)) {
            in = ahead(in, alone(first));
        } else {
            while (last + 1 < texts_ && last - first < kTogether) {
                const qsizetype next = partEnd(last + 1);
                if (isAlone(last + 1, next))
                    break;
                last = next;
            }
            measure(first, last);
            parts.push_back({first, last, measuredFrom_});
            in = forward(in);
        }
        first = last + 1;
    }
    const Cost limit = *std::min_element(in.begin(), in.end()) + Departures::margin;
    // Backward, part by part from the file's end, each part's lines given
    // once the least held readings from it on are known (the parts' lines
    // turned back to front as they are made, the file's at the end).
    States out;
    out.fill(0);
    for (qsizetype last = texts_ - 1; last >= 0;) {
        if (!parts.empty() && parts.back().last == last) {
            const Weighed &w = parts.back();
            weigh(w.first, w.last, w.measured);
            const States from = backward(out, limit);
            const std::size_t made = given.size();
            decide(given);
            std::reverse(given.begin() + std::ptrdiff_t(made), given.end());
            out = from;
            last = w.first - 1;
            parts.pop_back();
        } else {
            const Lines lines = alone(last);
            const qsizetype start = textStart(last), end = textEnd(last);
            given.push_back({start, end, keys_.together(start, end) ? Told::RunTogether : Told::No, Told::No,
                             lines[0].ended() ? lines[0].ends - 1 : 0});
            std::array<const Line *, kRules> each;
            Rest rest, after;
            for (int rule = 0; rule < kRules; ++rule) {
                each[std::size_t(rule)] = &lines[std::size_t(rule)];
                rest[std::size_t(rule)] = out[std::size_t(lines[std::size_t(rule)].state())];
            }
            out = behind(each, rest, after);
            --last;
        }
    }
    std::reverse(given.begin(), given.end());
    return given;
}

} // namespace lines

namespace lines {

// The lines of a file of one kind of line end, found as they are given:
// each line end of the kind ends a line, and the ones right after it are
// empty lines. Reading CR LFs, it stops before a line a lone CR or LF ends
// or holds (or before the run holding one): that file is read every way,
// and every rule ends lines at each CR LF before, so reads those lines as
// these are given.
class OneKind
{
public:
    // `cr`, `lf`: where the first CR and the first LF lie (n: none), found
    // already.
    OneKind(const char *d, qsizetype n, int kind, const Keys &keys, qsizetype cr, qsizetype lf)
        : d_(d), n_(n), kind_(kind), keys_(keys), nextCr_(cr), nextLf_(lf)
    {
    }

    bool next(Given *g);
    // Whether it stopped at a line end of another kind, and where the text
    // it stopped at begins.
    bool stopped() const { return stopped_; }
    qsizetype position() const { return pos_; }

private:
    const char *find(char c, qsizetype from) const
    {
        return from < n_ ? static_cast<const char *>(std::memchr(d_ + from, c, std::size_t(n_ - from))) : nullptr;
    }
    // The line ends of the kind from `at` on; `at` moves past them. False
    // where a CR or LF of another kind lies among them (CR LF).
    bool endsAt(qsizetype &at, qint64 &count) const;

    const char *d_;
    qsizetype n_;
    int kind_;
    const Keys &keys_;
    qsizetype pos_ = 0;
    bool started_ = false;
    bool stopped_ = false;
    qsizetype nextCr_;        // the first CR at or after where it was looked for (n_: none)
    qsizetype nextLf_;        // the same, of LFs
};

bool OneKind::endsAt(qsizetype &at, qint64 &count) const
{
    const qsizetype token = kind_ == kCrLf ? 2 : 1;
    const char own = kind_ == kCr ? '\r' : '\n';
    count = 0;
    while (at < n_ && isLineEnd(d_[at])) {
        if (kind_ == kCrLf ? !(d_[at] == '\r' && at + 1 < n_ && d_[at + 1] == '\n') : d_[at] != own)
            return false;
        at += token;
        ++count;
    }
    return true;
}

bool OneKind::next(Given *g)
{
    if (stopped_)
        return false;
    if (!started_) {
        started_ = true;
        qsizetype at = 0;
        qint64 empties = 0;
        if (!endsAt(at, empties)) {
            stopped_ = true;
            return false;
        }
        pos_ = at;
        if (empties > 0) {
            *g = {0, 0, Told::No, Told::No, empties};
            return true;
        }
    }
    if (pos_ >= n_)
        return false;
    auto next = [&](qsizetype &at, char c) {
        if (at < pos_) {
            const char *p = find(c, pos_);
            at = p ? p - d_ : n_;
        }
        return at;
    };
    qsizetype textEnd = kind_ == kCr ? next(nextCr_, '\r') : next(nextLf_, '\n');
    const bool end = textEnd < n_;
    if (kind_ == kCrLf) {
        next(nextCr_, '\r');
        // Its CR LF: a CR before the LF, and no other CR before it.
        if (end ? nextCr_ != textEnd - 1 : nextCr_ < n_) {
            stopped_ = true;
            return false;
        }
        if (end)
            --textEnd;
    }
    qsizetype after = textEnd;
    qint64 ends = 0;
    if (!endsAt(after, ends)) {
        stopped_ = true;
        return false;
    }
    *g = {pos_, textEnd, keys_.together(pos_, textEnd) ? Told::RunTogether : Told::No, Told::No,
          std::max<qint64>(0, ends - 1)};
    pos_ = after;
    return true;
}

} // namespace lines

class LineReader::Records
{
public:
    Records(QByteArrayView content, const RecordLayout &layout, LineReader::Path path);

    bool next(QByteArrayView *line, Told *told);

private:
    bool nextGiven(lines::Given *g);

    const char *data_;
    qsizetype size_;
    const RecordLayout layout_;
    const lines::Keys keys_;
    bool byteOrderMark_ = false;
    std::unique_ptr<lines::OneKind> oneKind_;
    lines::Array<lines::Given> lines_{lines::pages()};
    std::size_t head_ = 0;
    lines::Given current_{};
    qint64 emptiesLeft_ = -1;   // -1: no line is being given
};

LineReader::Records::Records(QByteArrayView content, const RecordLayout &layout, LineReader::Path path)
    : data_(content.data()), size_(content.size()), layout_(layout), keys_(data_, layout_)
{
    // A DOS end mark after the last line is the file's end.
    if (size_ > 0 && data_[size_ - 1] == '\x1A')
        --size_;
    byteOrderMark_ = size_ >= 3 && std::memcmp(data_, "\xEF\xBB\xBF", 3) == 0;
    // A file without CRs is one of LFs (or of one line); without LFs, one of
    // CRs; with both, one of CR LFs as far as its line ends are.
    auto first = [&](char c) {
        const char *p = size_ > 0 ? static_cast<const char *>(std::memchr(data_, c, std::size_t(size_))) : nullptr;
        return p ? p - data_ : size_;
    };
    const qsizetype cr = first('\r');
    const qsizetype lf = cr < size_ ? first('\n') : size_;
    const bool crs = cr < size_;
    const bool lfs = lf < size_;
    if (crs && lfs && path == LineReader::Path::EveryRule) {
        lines::Runs runs = lines::runsOf(data_, size_);
        lines_ = lines::Readings(data_, size_, std::move(runs.runs), layout_).lines();
        return;
    }
    oneKind_ = std::make_unique<lines::OneKind>(data_, size_, !crs ? lines::kLf : !lfs ? lines::kCr : lines::kCrLf,
                                                keys_, cr, crs ? lf : -1);
}

bool LineReader::Records::nextGiven(lines::Given *g)
{
    if (oneKind_) {
        if (oneKind_->next(g))
            return true;
        if (!oneKind_->stopped())
            return false;
        // A line end of another kind: the file is read every way, and goes
        // on where the lines given end.
        const qsizetype from = oneKind_->position();
        oneKind_.reset();
        lines::Runs runs = lines::runsOf(data_, size_);
        lines_ = lines::Readings(data_, size_, std::move(runs.runs), layout_).lines();
        while (head_ < lines_.size() && lines_[head_].start < from)
            ++head_;
    }
    if (head_ >= lines_.size())
        return false;
    *g = lines_[head_++];
    return true;
}

bool LineReader::Records::next(QByteArrayView *line, Told *told)
{
    for (;;) {
        if (emptiesLeft_ > 0) {
            --emptiesLeft_;
            *line = QByteArrayView(data_ + current_.end, 0);
            if (told)
                *told = byteOrderMark_ ? Told::NotThisCodePage : current_.emptiesTold;
            return true;
        }
        if (!nextGiven(&current_))
            return false;
        emptiesLeft_ = current_.empties;
        // (The empty lines before the first line come alone.)
        if (!(current_.start == 0 && current_.end == 0)) {
            *line = QByteArrayView(data_ + current_.start, current_.end - current_.start);
            if (told)
                *told = byteOrderMark_ ? Told::NotThisCodePage : current_.told;
            return true;
        }
    }
}

// ---------------------------------------------------------------------------

LineReader::LineReader(QByteArrayView content, qsizetype width)
    : LineReader(content, RecordLayout{width, {}})
{
}

LineReader::LineReader(QByteArrayView content, const RecordLayout &layout, Path path)
    : data_(content.data()), size_(content.size())
{
    if (layout.width > 0)
        records_ = std::make_unique<Records>(content, layout, path);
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
