// The reading of a file of records by the words of its guarantee
// (platform/fs/cp1252.h), slow and plain: every line of every rule found by
// walking its bytes, every departure counted where it lies, every reading
// weighed from state to state. The program counts the same with counts kept
// by run; the tests compare the two on drawn files.
#include "support/record_files.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace record_files {

namespace {

using cp1252::Departures;
using cp1252::RecordLayout;
using cp1252::Told;

// A quarter of the largest value, so that a step's cost and a second kNever can be added to it
// without overflow. A sum at or above it stands for no possible reading.
constexpr qint64 kNever = std::numeric_limits<qint64>::max() / 4;

// The kinds of line end, and the rules by the kinds that end their lines.
enum { kCrLfEnd, kLfEnd, kCrEnd, kNone };
// Bit k is set where the rule ends lines at kind k: rule 0 at CR LF alone, rule 1 at CR LF and LF
// (1 + 2 = 3), rule 2 at CR LF and CR (1 + 4 = 5), rule 3 at all three.
const unsigned kRuleKinds[4] = {1u, 3u, 5u, 7u};

bool lineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// The line ends of data[from, to), in order.
std::vector<int> endsIn(const char *d, qsizetype from, qsizetype to)
{
    std::vector<int> ends;
    // The range must hold nothing but CRs and LFs, as whatever is not a CR is counted as an LF.
    // Pairs are taken from the left: CR CR LF gives a CR, then a CR LF.
    for (qsizetype q = from; q < to; ++q) {
        if (d[q] == '\r' && q + 1 < to && d[q + 1] == '\n') {
            ends.push_back(kCrLfEnd);
            ++q;
        } else {
            ends.push_back(d[q] == '\r' ? kCrEnd : kLfEnd);
        }
    }
    return ends;
}

// Cuts the content into runs of text and runs of line ends, then weighs every way of joining the
// text runs into lines. lineOf() prices one line by one rule on its own, step() adds what depends
// on the line before it, and read() finds the cheapest whole reading from both ends. What the
// readings within the margin of the cheapest agree on is given plainly, the rest as unclear.
class Words
{
public:
    // The content and the layout are not copied: both must outlive this object.
    Words(const QByteArray &content, const RecordLayout &layout)
        : d(content.constData()), n(content.size()), layout(layout), w(layout.width)
    {
        // One end mark is dropped before anything is measured, so the line ends before it count as
        // the file's last run. A 0x1A anywhere else stays text.
        if (n > 0 && d[n - 1] == '\x1A')
            --n;
        mark = n >= 3 && std::memcmp(d, "\xEF\xBB\xBF", 3) == 0;
        // Each run is as long as it can be, so a CR LF is never split between two runs, and
        // between two runs there is at least one byte of text.
        for (qsizetype p = 0; p < n;) {
            if (!lineEnd(d[p])) {
                ++p;
                continue;
            }
            qsizetype q = p;
            while (q < n && lineEnd(d[q]))
                ++q;
            runs.push_back({p, q});
            p = q;
        }
    }

    QList<Item> read();

private:
    struct Span
    {
        qsizetype from, to;
    };
    struct Line
    {
        int rule = 0;
        qsizetype endRun = 0;     // runs.size(): none
        qsizetype lastText = 0;
        qsizetype end = 0;        // where its text ends
        // Stays kNever for a line that may not be read so; the passes in read() skip such lines.
        qint64 cost = kNever;
        std::vector<int> ends;    // the line ends of the run after it, read by its rule: kinds, strays as kNone
        // The kind that ends the next line by the same rule, kNone where there is no next line or
        // it has no end. step() needs it to see whether a change of kind lasts.
        int nextKind = kNone;
    };

    // Each number's field must be blanks, then at least one digit, then blanks up to its end: " 12
    // " passes, "1 2" and an all-blank field do not. A text too short to reach a field gives an
    // empty one, which fails too. Without numbers in the layout, a first byte other than a blank
    // is enough.
    bool key(qsizetype from, qsizetype to) const
    {
        if (layout.numbers.isEmpty())
            return from < to && d[from] != ' ';
        for (const RecordLayout::Number &number : layout.numbers) {
            const QByteArray field = QByteArray(d + from, to - from).mid(number.position - 1, number.width);
            qsizetype i = 0;
            while (i < field.size() && field[i] == ' ')
                ++i;
            qsizetype j = i;
            while (j < field.size() && field[j] >= '0' && field[j] <= '9')
                ++j;
            if (j == i)
                return false;
            while (j < field.size() && field[j] == ' ')
                ++j;
            if (j != field.size())
                return false;
        }
        return true;
    }
    // Needs at least two whole widths and no remainder, with a key at the start of each: for a
    // width of 100, 200 or 300 bytes may pass, 250 never do.
    bool together(qsizetype from, qsizetype to) const
    {
        if (to - from < 2 * w || (to - from) % w != 0)
            return false;
        for (qsizetype at = from; at < to; at += w)
            if (!key(at, at + w) || QByteArray(d + at, w).count(' ') == w)
                return false;
        return true;
    }
    // Its line ends as `rule` reads them: the kinds it ends lines at, the
    // others strays (kNone).
    std::vector<int> readBy(Span run, unsigned kinds) const
    {
        // Strays stay in the list as kNone instead of being taken out, so that they can still be
        // counted and priced.
        std::vector<int> read = endsIn(d, run.from, run.to);
        for (int &k : read)
            if (!(kinds >> k & 1))
                k = kNone;
        return read;
    }
    static int firstEnd(const std::vector<int> &read)
    {
        for (int k : read)
            if (k != kNone)
                return k;
        return kNone;
    }
    static int lastEnd(const std::vector<int> &read)
    {
        for (auto k = read.rbegin(); k != read.rend(); ++k)
            if (*k != kNone)
                return *k;
        return kNone;
    }
    // Text 0 begins after the leading run, or at 0 when there is none, as `lead` is then empty.
    qsizetype textStart(qsizetype t) const { return t == 0 ? lead.to : texts[std::size_t(t - 1)]; }
    Line lineOf(qsizetype t, int rule) const;
    qint64 step(int state, const Line &l) const;   // state -1: before the first line
    // The run before the first line as `l` reads it.
    std::vector<int> leadOf(const Line &l) const
    {
        // A leading run of one kind that the rule ends lines at is all empty lines, even if the
        // first line ends otherwise. Else only the kind that ends the first line counts: CR LF, LF
        // before a line ending in CR LF gives one empty line and one stray.
        const std::vector<int> all = endsIn(d, lead.from, lead.to);
        const bool one = !all.empty() && std::count(all.begin(), all.end(), all.front()) == qsizetype(all.size());
        const int first = firstEnd(l.ends);
        const bool ended = l.endRun < qsizetype(runs.size()) && first != kNone;
        if (one && (kRuleKinds[l.rule] >> all.front() & 1))
            return all;
        return readBy(lead, ended ? 1u << first : kRuleKinds[l.rule]);
    }
    // Packs the rule and the last kind of end into 0 to 15, which step() takes apart again. A line
    // without an end gets kind 0; it is the file's last line, so no step follows from that state.
    static int stateAfter(const Line &l) { return l.rule * 4 + std::max(0, lastEnd(l.ends) == kNone ? 0 : lastEnd(l.ends)); }

    const char *d;
    qsizetype n;
    const RecordLayout &layout;
    qsizetype w;
    bool mark = false;
    // Once read() has moved a leading run to `lead`, runs[i] is the run right after text i. The
    // last text has no run after it when the file ends in text, hence the many checks against
    // runs.size().
    std::vector<Span> runs;
    Span lead{0, 0};
    std::vector<qsizetype> texts;   // where each text run after the first begins
};

// Joins text t with the texts after it until a run holds an end of this rule, then adds up the
// departures inside that line and in the run after it. What depends on the line before is left to
// step(), so one result serves every state.
Words::Line Words::lineOf(qsizetype t, int rule) const
{
    Line l;
    l.rule = rule;
    const qsizetype count = qsizetype(texts.size()) + 1;
    const qsizetype start = textStart(t);
    qsizetype j = t;
    // Runs made up of strays alone are passed over and become part of the line. Rule 3 has no
    // strays, so its lines are always a single text and at least one reading of the file exists.
    while (j < qsizetype(runs.size()) && !(readBy(runs[std::size_t(j)], kRuleKinds[rule]) != std::vector<int>()
                                           && firstEnd(readBy(runs[std::size_t(j)], kRuleKinds[rule])) != kNone))
        ++j;
    l.endRun = j;
    l.lastText = j < qsizetype(runs.size()) ? j : count - 1;
    l.end = l.lastText < qsizetype(runs.size()) ? runs[std::size_t(l.lastText)].from : n;
    // The distance is to the run's first byte: for a width of 100, a run at offset 199 is allowed
    // and one at 200 leaves the cost at kNever.
    for (qsizetype k = t; k < l.lastText; ++k)
        if (runs[std::size_t(k)].from - start >= 2 * w)
            return l;   // no line holds a CR or LF past twice its width
    if (l.lastText < qsizetype(runs.size()))
        l.ends = readBy(runs[std::size_t(l.lastText)], kRuleKinds[rule]);
    bool cut = false;
    if (l.endRun < qsizetype(runs.size()) && l.endRun + 1 < count) {
        // The rule's next line: the kind of its end, and whether it ends a
        // record's width exactly from this line's start.
        qsizetype nextEnd = !runs.empty() && runs.back().to == n ? runs.back().from : n;
        for (qsizetype k = l.endRun + 1; k < qsizetype(runs.size()); ++k)
            if (const int first = firstEnd(readBy(runs[std::size_t(k)], kRuleKinds[rule])); first != kNone) {
                l.nextKind = first;
                nextEnd = runs[std::size_t(k)].from;
                break;
            }
        // This line and the next make up exactly one record, the line end between them included:
        // for a width of 100, ends at offsets 40 and 100. That speaks for a line end typed in a
        // field.
        cut = nextEnd - start == w;
    }
    // Its text, past the record's positions: CRs and LFs aside, anything but
    // blanks.
    bool pastText = false;
    for (qsizetype p = start + w; p < l.end; ++p)
        pastText = pastText || (!lineEnd(d[p]) && d[p] != ' ');
    bool blank = true;
    for (qsizetype p = start; p < l.end; ++p)
        blank = blank && (lineEnd(d[p]) || d[p] == ' ');
    qint64 cost = 0;
    qint64 beforeRecord = 0, other = 0;
    for (qsizetype k = t; k < l.lastText; ++k) {
        const Span run = runs[std::size_t(k)];
        const qsizetype after = run.to;
        const qsizetype afterEnd = k + 1 < qsizetype(runs.size()) ? runs[std::size_t(k + 1)].from : n;
        // A record after it: its key, or a record's width exactly to the end.
        const bool record = (!layout.numbers.isEmpty() && key(after, afterEnd)) || l.end - after == w;
        // The line ends of the run beyond its first, priced apart from the run itself.
        const qint64 more = qint64(endsIn(d, run.from, run.to).size()) - 1;
        // The place of the run decides its price: inside the record it is only counted here and
        // priced after the loop; past the record it is priced by whether text or only blanks lie
        // there. Among blanks the price is the same however many ends the run has.
        if (run.from - start < w) {
            (record ? beforeRecord : other) += 1;
            cost += Departures::typedMore * more;
        } else if (pastText) {
            cost += record ? Departures::textPast : Departures::typedPast;
            cost += Departures::typedMore * more;
        } else {
            cost += Departures::strayPastRecord;
        }
    }
    // Charged once, however many runs stand before something like a record.
    if (beforeRecord > 0)
        cost += Departures::typedBeforeRecord + (pastText ? Departures::recordPast : 0);
    // The first typed run costs the full price and each further one less of a different kind:
    // three runs cost typed + 2 * typedMore.
    if (other > 0)
        cost += Departures::typed + Departures::typedMore * (other - 1);
    // The text past the record beginning with a key (where it begins inside
    // a run of CRs and LFs, the text after the run).
    const qsizetype pastStart = start + w;
    // pastText promises a byte of text before l.end, so the walk over the run below stops inside
    // the line.
    if (pastText && !layout.numbers.isEmpty() && pastStart < l.end) {
        qsizetype from = pastStart;
        if (lineEnd(d[from]) && from > 0 && lineEnd(d[from - 1]))
            while (from < l.end && lineEnd(d[from]))
                ++from;
        // False only when a run begins exactly at the record's width. The loop over the runs has
        // already priced the text after that one, and it would be charged twice.
        if (!lineEnd(d[from]) || from != pastStart) {
            qsizetype to = from;
            while (to < n && !lineEnd(d[to]))
                ++to;
            if (key(from, to))
                cost += Departures::textPast;
        }
    }
    // The key is looked for in the line's first text only, so a line end inside the key's
    // positions makes it no key.
    qsizetype firstTextEnd = start;
    while (firstTextEnd < n && !lineEnd(d[firstTextEnd]))
        ++firstTextEnd;
    if (blank || !key(start, firstTextEnd))
        cost += Departures::noKey;
    // A line whose trailing blanks were left out does not end in a blank, so a short one that does
    // is priced further.
    if (!blank && l.end - start < w)
        cost += Departures::shortLine + (d[l.end - 1] == ' ' ? Departures::shortEndingInBlank : 0);
    // The run after it.
    qint64 ends = 0, strays = 0, changes = 0;
    int last = kNone;
    for (int k : l.ends) {
        if (k == kNone) {
            ++strays;
            continue;
        }
        // Only ends are compared with each other; a stray between two of them neither makes nor
        // hides a change.
        changes += last != kNone && last != k;
        last = k;
        ++ends;
    }
    if (l.endRun < qsizetype(runs.size()))
        cost += Departures::emptyLine * (ends - 1) + Departures::stray * strays
                + (rule == 3 ? Departures::kindChangeEvery : Departures::kindChange) * changes;
    else
        cost += Departures::stray * qint64(l.ends.size());
    l.cost = cost + (cut ? Departures::cutRecord : 0);
    return l;
}

// The price of reading `l` after a line that left `state`. The price of rule 2 or 3 is paid on
// entering it, at the start or at a change of rule, not again for each line.
qint64 Words::step(int state, const Line &l) const
{
    const int first = firstEnd(l.ends);
    const bool ended = l.endRun < qsizetype(runs.size());
    const qint64 entry = l.rule == 2 ? Departures::crRule : l.rule == 3 ? Departures::everyRule : 0;
    if (state < 0) {
        // Before it: empty lines of the kind that ends it, strays of
        // others; or empty lines of the one kind the run holds, where its
        // rule ends lines at it, a change of kind before its own end.
        qint64 cost = entry + l.cost;
        const std::vector<int> before = leadOf(l);
        int last = kNone;
        for (int k : before) {
            cost += k == kNone ? Departures::stray : Departures::emptyLine;
            last = k == kNone ? last : k;
        }
        if (ended && first != kNone && last != kNone && last != first)
            cost += l.rule == 3 ? Departures::kindChangeEvery : Departures::kindChange;
        // Looks for the second line end after this line's: with ends LF, CR LF, CR LF the first
        // line stands alone and firstLineChange is added; with LF, CR LF, LF it is not.
        if (l.nextKind != kNone && l.nextKind != lastEnd(l.ends)) {
            // The first line alone ending otherwise than the two after it.
            const qsizetype count = qsizetype(texts.size()) + 1;
            qsizetype seen = 0;
            for (qsizetype k = l.endRun + 1; k < qsizetype(runs.size()) && k < count; ++k) {
                const int kind = firstEnd(readBy(runs[std::size_t(k)], kRuleKinds[l.rule]));
                if (kind == kNone)
                    continue;
                if (++seen == 2) {
                    if (kind == l.nextKind && k > l.endRun + 1)
                        cost += Departures::firstLineChange;
                    break;
                }
            }
        }
        return cost;
    }
    const int rule = state / 4, kind = state % 4;
    // Under a new rule the kinds before and after are not compared: the change of rule is the
    // whole price of the passage.
    if (rule != l.rule)
        return Departures::ruleChange + entry + l.cost;
    qint64 cost = l.cost;
    if (first != kNone && first != kind) {
        cost += rule == 3 ? Departures::kindChangeEvery : Departures::kindChange;
        // The next line goes back to the kind before this one, as the middle line does in LF, CR
        // LF, LF.
        if (l.nextKind == kind)
            cost += Departures::blip;
    }
    return cost;
}

QList<Item> Words::read()
{
    QList<Item> items;
    const Told all = mark ? Told::NotThisCodePage : Told::No;
    unsigned kinds = 0;
    for (const Span &run : runs)
        for (int k : endsIn(d, run.from, run.to))
            kinds |= 1u << k;
    // Taken out so that text i and runs[i] have the same index from here on.
    if (!runs.empty() && runs.front().from == 0) {
        lead = runs.front();
        runs.erase(runs.begin());
    }
    // No text at all: an empty file gives no items, one of line ends alone gives a single item of
    // empty lines.
    if (lead.to == n) {
        const qint64 empties = qint64(endsIn(d, 0, n).size());
        if (empties > 0)
            items << Item{0, 0, all, empties};
        return items;
    }
    for (const Span &run : runs)
        if (run.to < n)
            texts.push_back(run.to);
    // With one kind of end there is nothing to weigh, so no costs are worked out and no line is
    // told as unclear.
    if (kinds == 0 || kinds == 1 || kinds == 2 || kinds == 4) {
        // All of one kind: each run ends a line, its further ends empty lines.
        const qint64 leading = qint64(endsIn(d, lead.from, lead.to).size());
        if (leading > 0)
            items << Item{0, 0, all, leading};
        for (qsizetype t = 0; t <= qsizetype(texts.size()); ++t) {
            const qsizetype start = textStart(t);
            const qsizetype end = t < qsizetype(runs.size()) ? runs[std::size_t(t)].from : n;
            items << Item{start, end, mark ? all : together(start, end) ? Told::RunTogether : Told::No, 0};
            if (t < qsizetype(runs.size())) {
                const qint64 empties = qint64(endsIn(d, runs[std::size_t(t)].from, runs[std::size_t(t)].to).size()) - 1;
                if (empties > 0)
                    items << Item{end, end, all, empties};
            }
        }
        return items;
    }
    // Every reading, forward and backward over the text runs.
    const qsizetype count = qsizetype(texts.size()) + 1;
    std::vector<std::array<Line, 4>> lines(static_cast<std::size_t>(count));
    for (qsizetype t = 0; t < count; ++t)
        for (int rule = 0; rule < 4; ++rule)
            lines[std::size_t(t)][std::size_t(rule)] = lineOf(t, rule);
    // forward[t][s] is the least cost of reading the texts before t and arriving in state s;
    // backward[t][s] the least cost of reading from t to the end, coming from s. Index `count`
    // stands for the end of the file.
    std::vector<std::array<qint64, 16>> forward(static_cast<std::size_t>(count + 1)),
        backward(static_cast<std::size_t>(count + 1));
    for (auto &f : forward)
        f.fill(kNever);
    for (auto &b : backward)
        b.fill(kNever);
    std::array<qint64, 4> start{};
    start.fill(kNever);
    for (qsizetype t = 0; t < count; ++t)
        for (const Line &l : lines[std::size_t(t)]) {
            if (l.cost >= kNever)
                continue;
            qint64 best = t == 0 ? step(-1, l) : kNever;
            for (int s = 0; s < 16 && t > 0; ++s)
                if (forward[std::size_t(t)][std::size_t(s)] < kNever)
                    best = std::min(best, forward[std::size_t(t)][std::size_t(s)] + step(s, l));
            // A line always leads to a later text, so going up through t finds each forward[t]
            // finished before it is used; the backward pass goes down for the same reason.
            qint64 &to = forward[std::size_t(l.lastText + 1)][std::size_t(stateAfter(l))];
            to = std::min(to, best);
        }
    backward[std::size_t(count)].fill(0);
    for (qsizetype t = count; t-- > 0;)
        for (const Line &l : lines[std::size_t(t)]) {
            if (l.cost >= kNever)
                continue;
            const qint64 rest = backward[std::size_t(l.lastText + 1)][std::size_t(stateAfter(l))];
            if (t == 0)
                start[std::size_t(l.rule)] = step(-1, l) + rest;
            else
                for (int s = 0; s < 16; ++s)
                    backward[std::size_t(t)][std::size_t(s)] =
                        std::min(backward[std::size_t(t)][std::size_t(s)], step(s, l) + rest);
        }
    // start[] holds the cheapest whole reading for each rule of the first line. A reading that
    // costs exactly the limit still counts.
    const qint64 limit = *std::min_element(start.begin(), start.end()) + Departures::margin;
    // The cost of the cheapest whole reading that has `l` as its line at text t: the best way to
    // it, its own step and the best way on.
    auto through = [&](qsizetype t, const Line &l) {
        if (l.cost >= kNever)
            return kNever;
        const qint64 rest = backward[std::size_t(l.lastText + 1)][std::size_t(stateAfter(l))];
        if (t == 0)
            return step(-1, l) + rest;
        qint64 best = kNever;
        for (int s = 0; s < 16; ++s)
            if (forward[std::size_t(t)][std::size_t(s)] < kNever)
                best = std::min(best, forward[std::size_t(t)][std::size_t(s)] + step(s, l) + rest);
        return best;
    };
    // Marks the texts that some reading within the limit has inside a line that began earlier.
    // Whether a line begins there is then in doubt, even if all lines starting there agree.
    std::vector<bool> passed(static_cast<std::size_t>(count), false);
    for (qsizetype t = 0; t < count; ++t)
        for (const Line &l : lines[std::size_t(t)])
            if (through(t, l) <= limit)
                for (qsizetype u = t + 1; u <= l.lastText; ++u)
                    passed[std::size_t(u)] = true;
    auto endsOf = [](const Line &l) {
        return qint64(std::count_if(l.ends.begin(), l.ends.end(), [](int k) { return k != kNone; }));
    };
    {
        std::vector<qint64> leading;
        for (const Line &l : lines[0])
            if (through(0, l) <= limit) {
                const std::vector<int> read = leadOf(l);
                leading.push_back(qint64(std::count_if(read.begin(), read.end(), [](int k) { return k != kNone; })));
            }
        // The highest count is given, and told as unclear unless every first line within the limit
        // finds the same.
        const qint64 most = *std::max_element(leading.begin(), leading.end());
        const bool agree = std::count(leading.begin(), leading.end(), most) == qsizetype(leading.size());
        if (most > 0)
            items << Item{0, 0, mark ? all : agree ? Told::No : Told::Unclear, most};
    }
    for (qsizetype t = 0; t < count;) {
        // Never empty: the cheapest reading gives a line at text 0, and each later t follows a
        // kept line, whose own reading goes on from there within the limit.
        std::vector<const Line *> kept;
        for (const Line &l : lines[std::size_t(t)])
            if (through(t, l) <= limit)
                kept.push_back(&l);
        // The line that ends first is given, and among equals the one with more line ends, so the
        // items follow the finest division of the file.
        const Line *finest = kept.front();
        for (const Line *l : kept)
            if (l->end < finest->end || (l->end == finest->end && endsOf(*l) > endsOf(*finest)))
                finest = l;
        const qsizetype start = textStart(t);
        // Lines that reach the record's width hold the same record wherever they end: for a width
        // of 100, ends at 100 and 130 agree, ends at 60 and 100 do not.
        auto record = [&](const Line *l) { return l->end - start >= w ? qsizetype(-1) : l->end; };
        bool certain = !passed[std::size_t(t)];
        bool certainEmpties = certain;
        for (const Line *l : kept) {
            certain = certain && record(l) == record(finest);
            // Stricter than for the record: lines of 100 and 130 positions agree on the record,
            // but the empty lines after them belong to different runs.
            certainEmpties = certainEmpties && l->lastText == finest->lastText && endsOf(*l) == endsOf(*finest);
        }
        // Records one after another in any of its text runs.
        bool runTogether = false;
        for (qsizetype u = t; u <= finest->lastText; ++u)
            runTogether = runTogether
                          || together(textStart(u), u < qsizetype(runs.size()) ? runs[std::size_t(u)].from : n);
        // Doubt about where the line begins or ends outweighs records run together, and a
        // byte-order mark outweighs both.
        Told told = !certain ? Told::Unclear : runTogether ? Told::RunTogether : Told::No;
        items << Item{start, finest->end, mark ? all : told, 0};
        const qint64 empties = finest->endRun < qsizetype(runs.size()) ? endsOf(*finest) - 1 : 0;
        if (empties > 0)
            items << Item{finest->end, finest->end, mark ? all : certainEmpties ? Told::No : Told::Unclear, empties};
        // Goes on after the finest line. Where a longer kept line covers the next text, `passed`
        // has that text told as unclear.
        t = finest->lastText + 1;
    }
    return items;
}

} // namespace

QList<Item> readByTheGuarantee(const QByteArray &content, const cp1252::RecordLayout &layout)
{
    return Words(content, layout).read();
}

} // namespace record_files
