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
// same on both.
#include <QElapsedTimer>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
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

// One run of a side, returning its time in ms: a side that must be put back
// where it starts before each run does so untimed and times the rest.
using Run = std::function<double()>;

// A run that times the whole of `work`.
inline Run timed(std::function<void()> work)
{
    return [work = std::move(work)] {
        QElapsedTimer t;
        t.start();
        work();
        return double(t.nsecsElapsed()) / 1e6;
    };
}

// The times of each side run by run, in ms, in the order the sides were given.
struct Times
{
    std::vector<std::vector<double>> ms;

    int rounds() const { return ms.empty() ? 0 : int(ms.front().size()); }
    double fastest(std::size_t side) const { return *std::min_element(ms[side].begin(), ms[side].end()); }
    double median(std::size_t side) const
    {
        std::vector<double> v = ms[side];
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    // The fastest run of `side` against the fastest run of `reference`.
    double ratio(std::size_t side, std::size_t reference) const { return fastest(side) / fastest(reference); }
    // The median of each round's ratio of `side` to `reference`: for sides
    // that take minutes a run, and so only a few rounds, where the fastest
    // runs of the two may come from different minutes of a machine whose
    // load changes from one minute to the next, while the two runs of a
    // round follow each other.
    double roundRatio(std::size_t side, std::size_t reference) const
    {
        std::vector<double> r;
        for (std::size_t i = 0; i < ms[side].size() && i < ms[reference].size(); ++i)
            r.push_back(ms[side][i] / ms[reference][i]);
        std::sort(r.begin(), r.end());
        return r.size() % 2 ? r[r.size() / 2] : (r[r.size() / 2 - 1] + r[r.size() / 2]) / 2;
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

} // namespace bench
