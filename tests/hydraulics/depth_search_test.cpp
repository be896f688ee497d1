// The bracketed search pattern, driven by judges that stand for a search's tests.
#include <vector>

#include "hydraulics/depth_search.hpp"
#include "hydraulics_test_support.hpp"

namespace {

using zev::hydraulics::searchDepth;
using zev::hydraulics::TrialVerdict;
using zev::test::zeroState;

struct Trial {
    double y, lo;
};

// Records every trial and answers with `decide(trial index overall, y, lo)`.
template <class Decide> std::vector<Trial> run(double lo, double hi, Decide decide, FlowState &out)
{
    // Collects the trials of all passes in one list, so an index keeps counting across passes.
    std::vector<Trial> trials;
    out = searchDepth(lo, hi, [&](double y, double passLo, FlowState &found) {
        trials.push_back({y, passLo});
        const TrialVerdict v = decide(trials.size() - 1, y, passLo);
        // The state is filled in only for a found verdict, with values no real section would give.
        // A Froude number of 4 in the result therefore shows that the judge's own state came back.
        if (v == TrialVerdict::found)
            found = FlowState{y, 1, 2, 3, 4};
        return v;
    });
    return trials;
}

TEST(DepthSearch, APassTriesElevenDepthsFromTheBottomInTenths)
{
    FlowState out;
    const double lo = 1e-8, hi = 24;
    const auto undecided = [](std::size_t, double, double) { return TrialVerdict::goOn; };
    const auto trials = run(lo, hi, undecided, out);
    ASSERT_EQ(trials.size(), 11u) << "an undecided pass ends the search";
    EXPECT_TRUE(zeroState(out));
    for (std::size_t j = 0; j < trials.size(); ++j) {
        // The comparison is exact, so the expected value follows the order of operations of the
        // search: the fraction first, then the width, then the bottom. Trial 5 is 1e-8 + 0.5 * (24
        // - 1e-8), about 12.000000005.
        EXPECT_EQ(trials[j].y, lo + (j / 10.0) * (hi - lo)) << "trial " << j;
        EXPECT_EQ(trials[j].lo, lo);
    }
    EXPECT_EQ(trials.front().y, lo);
}

TEST(DepthSearch, NarrowingMovesToTheTenthBelowTheTrial)
{
    FlowState out;
    const double lo = 0, hi = 10;
    // Trial 3 of the first pass (depth 3) narrows; the second pass scans [2, 3] and finds.
    const auto trials = run(lo, hi, [](std::size_t i, double, double) {
        return i == 3 ? TrialVerdict::narrow : i == 8 ? TrialVerdict::found : TrialVerdict::goOn;
    }, out);
    // Four trials of the first pass (depths 0 to 3) and five of the second make nine. Index 8 is
    // the fifth trial of [2, 3], at 2 + 0.4 * 1 = 2.4.
    ASSERT_EQ(trials.size(), 9u);
    EXPECT_EQ(trials[3].y, 3.0);
    EXPECT_EQ(trials[4].lo, 3.0 - 10.0 / 10);
    EXPECT_EQ(trials[4].y, trials[4].lo);
    EXPECT_EQ(trials[8].y, 2.0 + (4 / 10.0) * (3.0 - 2.0));
    EXPECT_EQ(out.depth, trials[8].y);
    EXPECT_EQ(out.froude, 4.0);
}

// The 11th narrowing ends the search instead of starting a 12th pass.
TEST(DepthSearch, AtMostElevenPasses)
{
    struct Row {
        const char *note;
        std::size_t foundOnPass;  // 0: never
        std::size_t passesMade;
        bool found;
    };
    const Row rows[] = {
        {"narrowing forever", 0, 11, false},
        {"found on the 11th pass", 11, 11, true},
        {"would be found on a 12th pass", 12, 11, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.note);
        FlowState out;
        std::size_t passes = 0;
        run(0, 1, [&](std::size_t, double y, double lo) {
            // The first trial of a pass lies exactly on its bottom, which is how passes are
            // counted. Narrowing waits for the second trial, so the bottom stays in place while
            // the width shrinks tenfold: [0, 1], then [0, 0.1].
            if (y == lo) {
                ++passes;
                return TrialVerdict::goOn;
            }
            return passes == r.foundOnPass ? TrialVerdict::found : TrialVerdict::narrow;
        }, out);
        EXPECT_EQ(passes, r.passesMade);
        EXPECT_EQ(out.froude == 4.0, r.found);
        if (!r.found) {
            EXPECT_TRUE(zeroState(out));
        }
    }
}

TEST(DepthSearch, NarrowingOnTheFirstTrialMovesBelowTheBracket)
{
    FlowState out;
    const auto trials = run(5, 6, [](std::size_t i, double, double) {
        return i == 0 ? TrialVerdict::narrow : TrialVerdict::fail;
    }, out);
    ASSERT_EQ(trials.size(), 2u);
    // The new bottom is not held at the old one: a tenth of the width of [5, 6] below the trial at
    // 5 gives 4.9.
    EXPECT_EQ(trials[1].lo, 5 - 1.0 / 10);
    EXPECT_TRUE(zeroState(out)) << "a failing trial ends the search at once";
}

}  // namespace
