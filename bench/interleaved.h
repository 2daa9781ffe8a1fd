#pragma once
// How the benchmarks time what they compare (the program's work and the raw
// statements written for the same rows, or one action against its limit) on
// a machine that may be busy with other work.
//
// The sides run in turns, round after round, each once a round, so that a
// change of load during the run weighs on every side alike; the side that
// opens a round changes from round to round (A B, B A, A B ...), so that
// none always runs just after another. A run the rest of the machine
// disturbed is slower, never faster, than the work itself: each side is
// judged by its fastest run, the least disturbed, and a ratio is taken from
// the fastest run of each side. Past the least number of rounds, the rounds
// go on while a side's fastest run still fell in the last rounds: on a quiet
// machine the fastest runs come at once, on a busy one they come later, so
// a busy machine gets more rounds (up to the most), and the verdict is the
// same on both. And a run's time leaves out the time the machine's other
// work kept the run waiting for a processor (Stopwatch): on a machine whose
// every processor is busy all the time, no run is undisturbed, and the
// fastest run alone would still be slower than the work.
//
// A side may also be fast in one run and slow in all the others: a ratio is
// judged by the median of its rounds' ratios as well (judgeRatio()), and a
// time held to a limit by the median of its runs (judgeLimit()).
#include <QElapsedTimer>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace bench {

// How many rounds: at least `least`, at most `most`; and whether one run of
// each side, not counted, comes first (to fill the page caches).
struct Rounds
{
    int least = 9;
    int most = 36;
    bool warmUp = true;

    // Exactly `n` rounds (a side that takes minutes), without a warm-up.
    static Rounds exactly(int n) { return {n, n, false}; }
};

// The time this thread has spent ready to run but waiting for a processor
// while other work ran, in ns, as the kernel counts it (the second figure of
// /proc/thread-self/schedstat); 0 where the kernel does not say. The file is
// opened once a thread and read again from its start each time.
inline qint64 waitedForProcessorNs()
{
    thread_local const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128];
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    unsigned long long onProcessor = 0, waiting = 0;
    if (std::sscanf(text, "%llu %llu", &onProcessor, &waiting) != 2)
        return 0;
    return qint64(waiting);
}

// The time of a run, in ms: the time it took less the time the machine's
// other work kept this thread waiting for a processor. What the program
// itself waits for (the disk, a lock, another workstation) counts; only the
// turns the scheduler gave to other programs do not, which on a quiet
// machine is nothing and on a busy one may be most of a run. The clock
// starts before the first reading of the wait and stops after the last, so
// that a wait between the two readings is never taken off a time the clock
// did not count: a run may come out a few microseconds slower, never faster.
class Stopwatch
{
public:
    Stopwatch() { start(); }
    void start()
    {
        clock_.start();
        waited_ = waitedForProcessorNs();
    }
    double ms() const
    {
        const qint64 waited = waitedForProcessorNs() - waited_;
        const qint64 elapsed = clock_.nsecsElapsed();
        return double(std::max<qint64>(elapsed - waited, 0)) / 1e6;
    }

private:
    QElapsedTimer clock_;
    qint64 waited_ = 0;
};

// One run of a side, returning its time in ms (a Stopwatch's): a side that
// must be put back where it starts before each run does so untimed and
// times the rest.
using Run = std::function<double()>;

// A run that times the whole of `work`.
inline Run timed(std::function<void()> work)
{
    return [work = std::move(work)] {
        Stopwatch t;
        work();
        return t.ms();
    };
}

// The median of `v` (not empty): its middle value, or the mean of its two
// middle values when it has an even number of them.
inline double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The times of each side run by run, in ms, in the order the sides were given.
struct Times
{
    std::vector<std::vector<double>> ms;

    int rounds() const { return ms.empty() ? 0 : int(ms.front().size()); }
    double fastest(std::size_t side) const { return *std::min_element(ms[side].begin(), ms[side].end()); }
    double median(std::size_t side) const { return medianOf(ms[side]); }
    // The fastest run of `side` against the fastest run of `reference`.
    double ratio(std::size_t side, std::size_t reference) const { return fastest(side) / fastest(reference); }
    // The median of each round's ratio of `side` to `reference`, whose two
    // runs follow each other: beside the fastest runs' ratio, whether the
    // side is slow in most rounds (judgeRatio()); and alone for sides that
    // take minutes a run, and so only a few rounds, where the fastest runs
    // of the two may come from different minutes of a machine whose load
    // changes from one minute to the next.
    double roundRatio(std::size_t side, std::size_t reference) const
    {
        std::vector<double> r;
        for (std::size_t i = 0; i < ms[side].size() && i < ms[reference].size(); ++i)
            r.push_back(ms[side][i] / ms[reference][i]);
        return medianOf(std::move(r));
    }
};

// Runs `sides` in turns (see above) and returns every run's time. A side
// that throws ends the rounds, and the exception goes on to the caller.
inline Times interleaved(const std::vector<Run> &sides, Rounds rounds = {})
{
    const std::size_t n = sides.size();
    Times times;
    times.ms.resize(n);
    if (rounds.warmUp)
        for (const Run &side : sides)
            side();
    // A fastest run that falls by less than this is the timer's noise.
    constexpr double kFall = 0.01;
    // The rounds in a row that must bring no side a faster run before the
    // rounds stop (past the least).
    const int settle = std::max(3, rounds.least / 2);
    std::vector<double> fastest(n, std::numeric_limits<double>::infinity());
    int still = 0;
    for (int round = 0; round < std::max(1, rounds.most); ++round) {
        bool fell = false;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t s = (std::size_t(round) + i) % n;
            const double ms = sides[s]();
            times.ms[s].push_back(ms);
            if (ms < fastest[s] * (1 - kFall))
                fell = true;
            fastest[s] = std::min(fastest[s], ms);
        }
        still = fell ? 0 : still + 1;
        if (round + 1 >= rounds.least && still >= settle)
            break;
    }
    return times;
}

// Runs a sequence of steps that must start afresh each time (in a process of
// its own, in a window just opened) again and again: `run` does the whole
// sequence once and returns each step's time in ms, as many each time. No
// run comes first uncounted (the sequence is what a first use costs); past
// the least number of repetitions they go on, up to the most, while a step's
// fastest run still fell, as the rounds of interleaved() do. Each step is
// judged by the median of its runs (Times::median()), as a ratio is by the
// median of its rounds: a step over its limit in most repetitions fails,
// one the machine disturbed in a single repetition does not. Times::ms[i]
// holds step i's runs.
inline Times repeated(const std::function<std::vector<double>()> &run, Rounds rounds = {})
{
    Times times;
    constexpr double kFall = 0.01;
    const int settle = std::max(3, rounds.least / 2);
    std::vector<double> fastest;
    int still = 0;
    for (int round = 0; round < std::max(1, rounds.most); ++round) {
        const std::vector<double> steps = run();
        if (times.ms.empty()) {
            times.ms.resize(steps.size());
            fastest.assign(steps.size(), std::numeric_limits<double>::infinity());
        }
        bool fell = false;
        for (std::size_t i = 0; i < steps.size() && i < times.ms.size(); ++i) {
            times.ms[i].push_back(steps[i]);
            if (steps[i] < fastest[i] * (1 - kFall))
                fell = true;
            fastest[i] = std::min(fastest[i], steps[i]);
        }
        still = fell ? 0 : still + 1;
        if (round + 1 >= rounds.least && still >= settle)
            break;
    }
    return times;
}

// The verdict on `side` against `reference`, two sides run in turns, with a
// limit on their ratio: the fastest run of the side against the fastest of
// the reference within `limit` (a side never runs faster than its work), and
// the median of the rounds' ratios within the same `limit` (a side slow in
// most of its runs is slow, whatever its fastest run). Within a round the
// two runs follow each other, so a load that weighs on both alike leaves
// their ratio as it is, and a round the rest of the machine disturbed for
// one side only moves the median by one place: a single disturbed round
// never changes the verdict, while a side over its limit in more rounds
// than not fails.
struct RatioVerdict
{
    double fastest = 0;       // the fastest runs' ratio
    double median = 0;        // the median of the rounds' ratios
    double limit = 0;         // what `fastest` is held to
    double medianLimit = 0;   // what `median` is held to: the same limit

    bool fastestOk() const { return fastest <= limit; }
    bool medianOk() const { return median <= medianLimit; }
    bool ok() const { return fastestOk() && medianOk(); }
    // The word a benchmark prints beside the ratio.
    const char *word() const
    {
        return !fastestOk() ? "TOO SLOW" : !medianOk() ? "TOO SLOW in most rounds" : "ok";
    }
};

inline RatioVerdict judgeRatio(const Times &times, std::size_t side, std::size_t reference, double limit)
{
    return {times.ratio(side, reference), times.roundRatio(side, reference), limit, limit};
}

// The verdict on a side held to a time (an action within 100 ms, an opening
// within 300 ms, a listing within 1 s), as a ratio is held: its fastest run
// within the limit (the run least disturbed, never faster than the work) and
// the median of its runs within the same limit (a side over it in most of
// its runs is slow, however fast its fastest run). The rest of the machine
// slows a run the clock cannot leave out (a shared processor's caches and
// memory): a single disturbed run moves the median by one place and never
// changes the verdict, while a side over its limit in more runs than not
// fails.
struct LimitVerdict
{
    double fastest = 0;   // the fastest run, ms
    double median = 0;    // the median of the runs, ms
    double limit = 0;     // what both are held to, ms

    bool fastestOk() const { return fastest <= limit; }
    bool medianOk() const { return median <= limit; }
    bool ok() const { return fastestOk() && medianOk(); }
    // The word a benchmark prints beside the time.
    const char *word() const
    {
        return !fastestOk() ? "TOO SLOW" : !medianOk() ? "TOO SLOW in most runs" : "ok";
    }
};

// `runs`: a side's times, ms (not empty).
inline LimitVerdict judgeLimit(const std::vector<double> &runs, double limitMs)
{
    return {*std::min_element(runs.begin(), runs.end()), medianOf(runs), limitMs};
}

inline LimitVerdict judgeLimit(const Times &times, std::size_t side, double limitMs)
{
    return judgeLimit(times.ms[side], limitMs);
}

} // namespace bench
