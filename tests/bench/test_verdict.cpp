// The benchmarks' verdict on a side against its reference, and on a side
// held to a time (bench/interleaved.h): the run times of each case are made
// up, round by round, and given to interleaved() as the benchmarks' sides
// give theirs, so that the verdict is the one a benchmark reaches from those
// times, on any machine. A side slow in most of its runs fails, however fast
// its fastest run; a round the machine disturbed, or a load that slows both
// sides alike, changes nothing.
#include "bench/interleaved.h"
#include "support/param_name.h"

#include <gtest/gtest.h>


#include <cstddef>
#include <string>
#include <vector>

namespace {

constexpr double kLimit = 1.5;

// One side whose runs take the given times, in order.
bench::Run scripted(std::vector<double> ms)
{
    return [ms = std::move(ms), next = std::size_t(0)]() mutable { return ms.at(next++); };
}

// Each time of `ms` times `by` (a load on the machine, round by round).
std::vector<double> times(std::vector<double> ms, const std::vector<double> &by)
{
    for (std::size_t i = 0; i < ms.size(); ++i)
        ms[i] *= by.at(i);
    return ms;
}

std::vector<double> same(int rounds, double ms)
{
    return std::vector<double>(std::size_t(rounds), ms);
}

// A side of 10 ms a run, slowed to 30 ms in the rounds listed.
std::vector<double> slowIn(int rounds, const std::vector<int> &slow)
{
    std::vector<double> ms = same(rounds, 10);
    for (int r : slow)
        ms.at(std::size_t(r)) = 30;
    return ms;
}

// A load that changes from round to round and leaves no round undisturbed.
const std::vector<double> kBusy = {2.0, 3.1, 2.4, 5.0, 2.2, 3.3, 4.0, 2.7, 3.6};

struct VerdictCase
{
    std::string name;
    std::vector<double> side;        // the side's run in each round, ms
    std::vector<double> reference;   // the reference's
    double fastest;                  // the fastest runs' ratio
    double median;                   // the median of the rounds' ratios
    const char *word;                // what the benchmark prints beside it
};

class VerdictTest : public ::testing::TestWithParam<VerdictCase>
{
};

TEST_P(VerdictTest, JudgesTheFastestRunsAndTheMedianRound)
{
    const VerdictCase &c = GetParam();
    ASSERT_EQ(c.side.size(), c.reference.size());
    const int rounds = int(c.side.size());
    const bench::Times t =
        bench::interleaved({scripted(c.side), scripted(c.reference)}, bench::Rounds::exactly(rounds));
    ASSERT_EQ(t.rounds(), rounds);
    const bench::RatioVerdict v = bench::judgeRatio(t, 0, 1, kLimit);
    EXPECT_NEAR(v.fastest, c.fastest, 1e-9);
    EXPECT_NEAR(v.median, c.median, 1e-9);
    EXPECT_EQ(v.limit, kLimit);
    EXPECT_EQ(v.medianLimit, kLimit);
    EXPECT_STREQ(v.word(), c.word);
    EXPECT_EQ(v.ok(), std::string(c.word) == "ok");
}

const VerdictCase kCases[] = {
    // Slow in four runs of five: its one fast run alone would pass it.
    {"SlowInFourRunsOfFive", {10.1, 29.5, 30, 29.5, 31}, same(5, 10), 1.01, 2.95, "TOO SLOW in most rounds"},
    {"SlowInFiveRoundsOfNine", slowIn(9, {0, 2, 4, 6, 8}), same(9, 10), 1.0, 3.0, "TOO SLOW in most rounds"},
    // A little past the limit in most rounds (a ratio of 1.62 to 1.83), fast
    // in the others.
    {"ALittlePastTheLimitInMostRounds", {12, 16.2, 18.3, 12, 17.5, 16.8, 12, 17.1, 12}, same(9, 10), 1.2, 1.62,
     "TOO SLOW in most rounds"},
    // Slow in fewer rounds than not: the machine's other work, not the side.
    {"SlowInFourRoundsOfNine", slowIn(9, {1, 3, 5, 7}), same(9, 10), 1.0, 1.0, "ok"},
    {"OneDisturbedRoundAmongFastOnes", {12, 12, 12, 48, 12, 12, 12, 12, 12}, same(9, 10), 1.2, 1.2, "ok"},
    {"OneDisturbedRoundOfTheReference", same(9, 12), {10, 10, 10, 10, 10, 10, 41, 10, 10}, 1.2, 1.2, "ok"},
    // Every run of both sides slowed alike, none undisturbed.
    {"AUniformlyBusyMachine", times(same(9, 12), kBusy), times(same(9, 10), kBusy), 1.2, 1.2, "ok"},
    // A busy machine that disturbs one side in some rounds and the other
    // in others.
    {"EitherSideDisturbedInTurn", {24, 12, 12, 24, 12, 12, 24, 12, 12}, {10, 20, 10, 10, 20, 10, 10, 20, 10}, 1.2, 1.2,
     "ok"},
    // Slow in every run, and on a busy machine too.
    {"SlowInEveryRun", same(9, 20), same(9, 10), 2.0, 2.0, "TOO SLOW"},
    {"SlowInEveryRunOnABusyMachine", times(same(9, 20), kBusy), times(same(9, 10), kBusy), 2.0, 2.0, "TOO SLOW"},
    // An even number of rounds: the two middle ratios' mean.
    {"AnEvenNumberOfRounds", {10, 40, 40, 10}, same(4, 10), 1.0, 2.5, "TOO SLOW in most rounds"},
};

INSTANTIATE_TEST_SUITE_P(Sides, VerdictTest, ::testing::ValuesIn(kCases), ParamName{});

// The median is held to the limit itself: a side just within it in most
// rounds passes, one just past it in most rounds fails, whatever its fastest
// run.
TEST(VerdictLimit, TheMedianIsHeldToTheLimitItself)
{
    const double within = kLimit * 0.99 * 10;
    const double past = kLimit * 1.01 * 10;
    const bench::Times near = bench::interleaved({scripted({12, within, within}), scripted(same(3, 10))},
                                                 bench::Rounds::exactly(3));
    EXPECT_TRUE(bench::judgeRatio(near, 0, 1, kLimit).ok());
    const bench::Times far = bench::interleaved({scripted({12, past, past}), scripted(same(3, 10))},
                                                bench::Rounds::exactly(3));
    const bench::RatioVerdict v = bench::judgeRatio(far, 0, 1, kLimit);
    EXPECT_TRUE(v.fastestOk());
    EXPECT_FALSE(v.ok());
}

// A side held to a time: its fastest run and the median of its runs within
// the limit.
constexpr double kLimitMs = 100;

struct LimitCase
{
    std::string name;
    std::vector<double> runs;   // ms, in order
    double fastest;
    double median;
    const char *word;
};

class LimitVerdictTest : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(LimitVerdictTest, JudgesTheFastestRunAndTheMedianRun)
{
    const LimitCase &c = GetParam();
    const int runs = int(c.runs.size());
    const bench::Times t = bench::interleaved({scripted(c.runs)}, bench::Rounds::exactly(runs));
    ASSERT_EQ(t.rounds(), runs);
    const bench::LimitVerdict v = bench::judgeLimit(t, 0, kLimitMs);
    EXPECT_NEAR(v.fastest, c.fastest, 1e-9);
    EXPECT_NEAR(v.median, c.median, 1e-9);
    EXPECT_EQ(v.limit, kLimitMs);
    EXPECT_STREQ(v.word(), c.word);
    EXPECT_EQ(v.ok(), std::string(c.word) == "ok");
    // The same from the runs alone, as the benchmarks that keep them judge.
    const bench::LimitVerdict alone = bench::judgeLimit(t.ms[0], kLimitMs);
    EXPECT_EQ(alone.fastest, v.fastest);
    EXPECT_EQ(alone.median, v.median);
    EXPECT_EQ(t.median(0), v.median);
}

const LimitCase kLimitCases[] = {
    // Over the limit in four runs of five: its one fast run alone would pass it.
    {"OverInFourRunsOfFive", {95, 130, 120, 140, 125}, 95, 125, "TOO SLOW in most runs"},
    {"JustPastItInMostRuns", {80, 100.5, 101, 130, 99}, 80, 100.5, "TOO SLOW in most runs"},
    // Over it in fewer runs than not: the machine's other work, not the side.
    {"OverInTwoRunsOfFive", {80, 150, 85, 400, 90}, 80, 90, "ok"},
    {"OneDisturbedRun", {60, 60, 60, 500, 60, 60, 60}, 60, 60, "ok"},
    {"JustWithinItInMostRuns", {80, 99, 99.5, 130, 100}, 80, 99.5, "ok"},
    // Over it in every run.
    {"OverInEveryRun", same(7, 110), 110, 110, "TOO SLOW"},
    // An even number of runs: the two middle runs' mean.
    {"AnEvenNumberOfRuns", {90, 120, 95, 105}, 90, 100, "ok"},
    {"AnEvenNumberOfRunsPastIt", {90, 120, 95, 107}, 90, 101, "TOO SLOW in most runs"},
};

INSTANTIATE_TEST_SUITE_P(Times, LimitVerdictTest, ::testing::ValuesIn(kLimitCases), ParamName{});

} // namespace
