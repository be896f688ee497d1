// Times of concentration, the flow-path split and the small rational-method formulas.
#include <cmath>

#include "zev_test_support.hpp"

namespace {

// An absolute tolerance, used where expected values come from decimal arithmetic; results that
// should have no rounding are compared with EXPECT_EQ instead.
constexpr double exact = 1e-12;

TEST(InitialFlowTime, OverlandFlowOfTheFarthestPoint)
{
    // Ti = 0.395 (1.1 - C) L^0.5 / S^0.33.
    EXPECT_NEAR(zev_initialFlowTime(0.1, 100, 0.02), 3.95 / std::pow(0.02, 0.33), exact);
    // The same case against a literal, so the check does not rest solely on the test and the
    // library calling the same pow.
    EXPECT_NEAR(zev_initialFlowTime(0.1, 100, 0.02), 14.36339807971871, 1e-9);
    // A slope of 1 makes the divisor 1 whatever its exponent, leaving 0.395 x (1.1 - 0.6) x
    // sqrt(400) = 3.95.
    EXPECT_NEAR(zev_initialFlowTime(0.6, 400, 1), 0.395 * 0.5 * 20, exact);
    // Zero slope would mean dividing by 0, so it is answered with 0 instead. The -0.0 row shows
    // that the sign of zero makes no difference.
    EXPECT_EQ(zev_initialFlowTime(0.1, 100, 0), 0) << "level ground";
    EXPECT_EQ(zev_initialFlowTime(0.1, 100, -0.0), 0) << "level ground";
    // A negative number has no real power of 0.33, and the resulting NaN reaches the caller rather
    // than being turned into 0.
    EXPECT_TRUE(std::isnan(zev_initialFlowTime(0.1, 100, -0.02))) << "negative slope";
}

TEST(TravelTime, LengthOverVelocity)
{
    // Feet over feet per second gives seconds, and the result is in minutes: 600 / 2 = 300 s = 5
    // min.
    EXPECT_DOUBLE_EQ(zev_flowTravelTime(600, 2), 5);
    EXPECT_DOUBLE_EQ(zev_flowTravelTime(90, 0.5), 3);
    EXPECT_EQ(zev_flowTravelTime(600, 0), 0) << "no velocity";
}

TEST(RegionalTc, TenMinutesPlusOnePer180Feet)
{
    // 900 / 180 + 10 = 15; a length of 0 leaves the constant 10.
    EXPECT_DOUBLE_EQ(zev_calcRegionalTc(900), 15);
    EXPECT_DOUBLE_EQ(zev_calcRegionalTc(0), 10);
    EXPECT_DOUBLE_EQ(zev_calcRegionalTc(270), 11.5);
}

TEST(MinimumTc, UrbanFiveOtherwiseTen)
{
    struct Row {
        double c, limit, minutes;
        const char *note;
    } const rows[] = {
        {0.5, 0.3, 5, "urban"},
        {0.2, 0.3, 10, "not urban"},
        {0.3, 0.3, 5, "a coefficient equal to the limit counts as urban"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(zev_calcMinTc(r.c, r.limit), r.minutes) << r.note;
}

TEST(TimeOfConcentration, SumCappedThenRaisedToTheMinimum)
{
    // The sum t1 + t2 is capped at regionalTc only when b is strictly greater than a, and minTc is
    // applied afterwards. In the last row 4 + 4 = 8 is capped to 6 and then raised to 7, so
    // swapping the two steps would give 6.
    struct Row {
        double t1, t2, minTc, regionalTc, a, b, tc;
        const char *note;
    } const rows[] = {
        {10, 15, 5, 20, 0, 1, 20, "capped"},
        {10, 15, 5, 20, 1, 0, 25, "no cap: b not greater than a"},
        {10, 15, 5, 20, 1, 1, 25, "no cap: b equal to a"},
        {10, 15, 5, 25, 0, 1, 25, "sum not above the regional value"},
        {1, 1, 5, 20, 0, 1, 5, "minimum"},
        {4, 4, 7, 6, 0, 1, 7, "capped to 6, then raised: the minimum wins"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(zev_calcTc(r.t1, r.t2, r.minTc, r.regionalTc, r.a, r.b), r.tc) << r.note;
}

TEST(FlowPathSplit, CappedOverlandPartAndChannelRemainder)
{
    struct Row {
        double total, cap, overland, channel;
    } const rows[] = {
        {500, 300, 300, 200},
        {200, 300, 200, 0},
        {300, 300, 300, 0},
        {1000, 300, 300, 700},
    };
    for (const Row &r : rows) {
        // The library's own overland length goes into the channel call, so the rows check that the
        // two parts fit together: 500 ft with a cap of 300 splits into 300 and 200.
        const double overland = zev_calcOverlandLen(r.total, r.cap);
        EXPECT_EQ(overland, r.overland) << r.total << " ft, cap " << r.cap << " ft";
        EXPECT_EQ(zev_calcChannelLen(r.total, overland), r.channel)
            << r.total << " ft, cap " << r.cap << " ft";
    }
    // The plain difference would be -100; the channel length is held at 0.
    EXPECT_EQ(zev_calcChannelLen(200, 300), 0) << "overland longer than the whole path";
}

TEST(ConveyanceCoefficient, PiecewiseLinearFromZeroToOneHundred)
{
    // From 0 to 20 the line is 13/3 + 8x/15, so x = 5 gives 7. From 20 to 40 it rises by 0.25 per
    // unit, then stays at 20 until just before 100. The lower end belongs to the range and the
    // upper end does not: 0 gives 13/3 but 100 gives 0.
    struct Row {
        double x, coeff;
    } const rows[] = {
        {-1, 0},        {0, 13.0 / 3},   {5, 7},     {10, 29.0 / 3}, {19.999, 15 - 0.001 * 8 / 15},
        {20, 15},       {30, 17.5},      {40, 20},   {99.9, 20},     {100, 0},
        {1000, 0},
    };
    for (const Row &r : rows)
        EXPECT_NEAR(zev_calcConvCoeff(r.x), r.coeff, exact) << "x = " << r.x;
    // These three points are whole numbers and must come out without rounding residue, which the
    // tolerance above would let through.
    EXPECT_EQ(zev_calcConvCoeff(5), 7);
    EXPECT_EQ(zev_calcConvCoeff(20), 15);
    EXPECT_EQ(zev_calcConvCoeff(40), 20);
}

TEST(TpRelation, QuotientOfQuadraticsTimesShiftedX)
{
    // The percentage enters as a fraction i, and x is shifted by 6 i. At 50 % the shift is 3, so
    // 30 becomes 27; at 100 % an x of 6 is shifted to 0 and the product vanishes.
    struct Row {
        double x, percent, tp;
        const char *note;
    } const rows[] = {
        {30, 50, 0.39 * 0.14 / 0.155 * 27, "about 9.51"},
        {30, 0, 5.46, "0.39 x 0.07 / 0.15 x 30"},
        {6, 100, 0, "x equal to 6 i"},
    };
    for (const Row &r : rows)
        EXPECT_NEAR(zev_calcTp(r.x, r.percent), r.tp, 1e-12) << r.note;
}

TEST(RationalFlow, ProductOfTheThreeFactors)
{
    // The second call permutes the same factors, so an argument used twice or left out would show
    // up.
    EXPECT_DOUBLE_EQ(zev_calcRationalFlow(0.5, 2, 3), 3);
    EXPECT_DOUBLE_EQ(zev_calcRationalFlow(3, 0.5, 2), 3);
}

}  // namespace
