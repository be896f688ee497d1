// Checks shared by the hydraulics tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "zev.h"

namespace zev::test {

// The comparisons use ==, so -0.0 counts as zero and a NaN in one of the five fields makes the
// state non-zero.
inline bool isZeroState(const FlowState &s)
{
    return s.depth == 0.0 && s.velocity == 0.0 && s.area == 0.0 && s.wettedPerimeter == 0.0 &&
           s.froude == 0.0;
}

// Compares representations, not values: 0.0 and -0.0 differ, identical NaNs match, and padding
// bytes inside FlowState would take part as well.
inline bool sameBits(const FlowState &a, const FlowState &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Returning an AssertionResult lets EXPECT_TRUE print the offending field values when the check
// fails.
inline ::testing::AssertionResult zeroState(const FlowState &s)
{
    if (isZeroState(s))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "not the zero state: depth " << s.depth << ", velocity " << s.velocity << ", area "
           << s.area << ", wetted perimeter " << s.wettedPerimeter << ", froude " << s.froude;
}

// A value given to a few digits: `expected` within `tolerance`.
struct About {
    double expected;
    double tolerance;
};

}  // namespace zev::test
