// The bracketed depth search shared by the normal-depth, critical-depth and energy-balance
// searches.
//
// A pass scans the bracket [lo, hi] of depths (in) from its bottom in 11 trial depths,
// y_j = lo + (j / 10) * diff for j = 0 .. 10 with diff = hi - lo, so both ends are tried, and
// stops at the first trial that decides something. A trial found to lie past the root narrows the
// bracket to the tenth below it, [y - diff / 10, y], and a new pass begins; the 11th narrowing ends
// the search instead of starting a 12th pass. At most 121 trials are made, and the search returns
// the zero state when it finds nothing. Each search supplies its own judgement of a trial: when it
// succeeds, when it narrows, when it gives up.
#pragma once

#include "zev.h"

namespace zev::hydraulics {

inline constexpr int trialsPerPass = 11;
inline constexpr int maxPasses = 11;
inline constexpr double stepsPerBracket = 10.0;  // a pass steps through its bracket in tenths

enum class TrialVerdict {
    goOn,    // undecided: try the next depth of the pass
    narrow,  // the root lies below this depth, within the last step
    found,   // this depth is the solution
    fail,    // the search ends with no solution
};

// Runs the search over [lo, hi]. `judge(y, lo, state)` decides trial depth y of the pass whose
// bottom is lo, and fills `state` when it returns TrialVerdict::found.
template <class Judge> FlowState searchDepth(double lo, double hi, Judge &&judge) noexcept
{
    for (int pass = 1;; ++pass) {
        const double diff = hi - lo;
        bool narrowed = false;
        double narrowedAt = 0.0;
        for (int j = 0; j < trialsPerPass && !narrowed; ++j) {
            const double y = lo + (j / stepsPerBracket) * diff;
            FlowState state{};
            switch (judge(y, lo, state)) {
            case TrialVerdict::goOn:
                break;
            case TrialVerdict::narrow:
                narrowed = true;
                narrowedAt = y;
                break;
            case TrialVerdict::found:
                return state;
            case TrialVerdict::fail:
                return FlowState{};
            }
        }
        // A pass in which no trial decided fails: another pass over the same bracket would repeat
        // the same trials.
        if (!narrowed || pass == maxPasses)
            return FlowState{};
        lo = narrowedAt - diff / stepsPerBracket;
        hi = narrowedAt;
    }
}

}  // namespace zev::hydraulics
