// The size the results table and the profile print for a conduit: a circle's diameter is the mean
// of its rise and span, as the library computes with it, not its rise.
#include <gtest/gtest.h>

#include "results/conduit_size.hpp"

namespace {

TEST(ConduitSizeText, CircleByItsDiameterBoxByRiseAndSpan)
{
    constexpr std::int32_t circle = 2;
    struct Case {
        std::int32_t shape;
        double rise, span;  // in
        const char *text;
    } cases[] = {
        {circle, 24, 24, "24"},
        {circle, 24, 30, "27"},
        {circle, 18, 19, "18.5"},
        {ZEV_SHAPE_BOX, 24, 36, "24x36"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zev::cli::conduitSizeText(c.shape, c.rise, c.span), c.text)
            << c.shape << ": " << c.rise << " x " << c.span;
}

}  // namespace
