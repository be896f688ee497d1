// Rainfall intensity: the power formula, the seven-point table in both directions, the two-point
// interpolation, and the lookups the network analyses use.
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "core/state.hpp"
#include "hydrology/intensity.hpp"
#include "zev_test_support.hpp"

namespace {

using zev::hydrology::lookupDuration;
using zev::hydrology::lookupIntensity;
using zev::hydrology::tableDuration;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double exact = 1e-12;

// A falling curve, in/hr at 5, 10, 20, 30, 40, 60 and 120 min.
constexpr double fallingTable[7] = {7.0, 5.6, 4.2, 3.4, 2.9, 2.2, 1.4};

// Spreads the table over the seven separate arguments of the library call. The reference to an
// array of exactly seven makes a table of another length fail to compile.
double tableIntensity(double t, const double (&I)[7])
{
    return zev_calcIntensityTable(t, I[0], I[1], I[2], I[3], I[4], I[5], I[6]);
}

TEST(IntensityFormula, PowerCurveWithoutGuard)
{
    // The numerator is c1 x c2 and the base is t + offset: 2 x 3 / (5 + 10) = 0.4. With exponent 0
    // the denominator is 1, leaving 6.
    struct Row {
        double c1, t, c2, offset, exponent, intensity;
        const char *note;
    } const rows[] = {
        {2, 5, 3, 10, 1, 0.4, "6 / 15"},
        {100, 10, 1, 10, 0.8, 9.1028210151304, "100 / 20^0.8"},
        {2, 5, 3, 10, 0, 6, "exponent 0: the numerator alone"},
    };
    for (const Row &r : rows)
        EXPECT_NEAR(zev_calcIntensity(r.c1, r.t, r.c2, r.offset, r.exponent), r.intensity,
                    exact)
            << r.note;
    // Here t + offset is 0, and 6 / 0 gives infinity. In the next check the base is -5, whose
    // square root is NaN. Both are passed on to the caller.
    EXPECT_EQ(zev_calcIntensity(2, -10, 3, 10, 1), inf) << "base 0: the division's infinity";
    EXPECT_TRUE(std::isnan(zev_calcIntensity(2, -15, 3, 10, 0.5))) << "negative base";
}

TEST(IntensityTable, AtBelowAndAboveEveryTabulatedDuration)
{
    // Below 5 min the curve is a straight line from the origin, so 2.5 min gives half of 7.0, and
    // times of 0 or less give 0. Beyond 120 min the last value is held. The points half a minute
    // either side of a tabulated duration show that the right segment is used: 10.5 min gives 5.6
    // - 0.5 x 1.4 / 10 = 5.53.
    struct Row {
        double t, intensity;
    } const rows[] = {
        {-1, 0},      {0, 0},         {2.5, 3.5},      {4.5, 6.3},    {5, 7.0},
        {5.5, 6.86},  {7.5, 6.3},     {9.5, 5.74},     {10, 5.6},     {10.5, 5.53},
        {19.5, 4.27}, {20, 4.2},      {20.5, 4.16},    {29.5, 3.44},  {30, 3.4},
        {30.5, 3.375}, {39.5, 2.925}, {40, 2.9},       {40.5, 2.8825}, {59.5, 2.2175},
        {60, 2.2},    {60.5, 2.2 - 0.8 / 120},         {119.5, 1.4 + 0.8 / 120},
        {120, 1.4},   {120.5, 1.4},   {1000, 1.4},
    };
    for (const Row &r : rows)
        EXPECT_NEAR(tableIntensity(r.t, fallingTable), r.intensity, exact) << "t = " << r.t;
}

TEST(IntensityTable, TabulatedDurationsGiveTheirOwnIntensityExactly)
{
    const double durations[7] = {5, 10, 20, 30, 40, 60, 120};
    // Exact equality, so interpolating at an end point may not leave a rounding error in the
    // tabulated value.
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(tableIntensity(durations[k], fallingTable), fallingTable[k])
            << "t = " << durations[k];
}

TEST(IntensityTable, DurationFromAFallingTable)
{
    // The inverse is clamped to the tabulated range: above I5 it answers 5 and below I120 it
    // answers 120, even for intensity 0. Inside, 3.0 lies 0.4 below I30 on a segment that falls
    // 0.5 in 10 min, giving 30 + 8 = 38.
    struct Row {
        double intensity, t;
        const char *note;
    } const rows[] = {
        {9.0, 5, "heavier than the 5-min storm"},
        {7.0, 5, "I5"},
        {6.3, 7.5, ""},
        {5.6, 10, "I10"},
        {4.9, 15, "mean of I10 and I20"},
        {4.2, 20, "I20"},
        {3.4, 30, "I30"},
        {3.0, 38, ""},
        {2.9, 40, "I40"},
        {2.2, 60, "I60"},
        {1.8, 90, ""},
        {1.4, 120, "I120"},
        {1.0, 120, "lighter than the 2-hour storm"},
        {0, 120, ""},
    };
    for (const Row &r : rows)
        EXPECT_NEAR(tableDuration(r.intensity, fallingTable), r.t, exact)
            << "i = " << r.intensity << " " << r.note;
}

TEST(IntensityTable, DurationInvertsIntensityOnAFallingTable)
{
    // Starts at 5 because shorter times lie on the rising line from the origin, where the inverse
    // would answer 5. Steps of 0.25 have no rounding, so 120 itself is reached. The tolerance is
    // wider than elsewhere because dividing by a small slope enlarges rounding errors.
    for (double t = 5; t <= 120; t += 0.25)
        EXPECT_NEAR(tableDuration(tableIntensity(t, fallingTable), fallingTable), t, 1e-9)
            << "t = " << t;
}

TEST(IntensityTable, DurationFromFlatAndRisingTables)
{
    const double flat[7] = {3, 3, 3, 3, 3, 3, 3};
    // Rises from 10 to 20 min, is level from 30 to 40 min and rises again at the end.
    const double uneven[7] = {6, 5, 5.5, 4, 4, 2, 3};
    // The segments are searched from the shortest duration on, and the first falling one that
    // contains the intensity decides. For 4.5 in the uneven table the rise from 10 to 20 min is
    // ignored, and the fall from 5.5 to 4 gives 20 + 10 x 1 / 1.5 = 80 / 3. For 2.5 the fall from
    // 4 at 40 min to 2 at 60 min gives 55.
    struct Row {
        const double *table;
        double intensity, t;
        const char *note;
    } const rows[] = {
        {flat, 3.5, 5, "flat, above"},
        {flat, 3, 5, "flat, equal"},
        {flat, 2.9, 120, "flat, below"},
        {uneven, 5.5, 7.5, "first falling segment, not the later one from 20 to 30 min"},
        {uneven, 5, 10, "I10 at the end of the first segment"},
        {uneven, 4.5, 80.0 / 3, "the rising segment from 10 to 20 min is passed over"},
        {uneven, 4, 30, "level at 4 from 30 to 40 min: its start, no division by zero"},
        {uneven, 2.5, 60 - 20 * 0.25, "between I60 and I120 on the last falling segment"},
        {uneven, 2, 60, "I60, below I120"},
        {uneven, 1, 120, "below every point"},
    };
    for (const Row &r : rows)
        EXPECT_NEAR(tableDuration(r.intensity, r.table), r.t, exact) << r.note;
}

TEST(LinearInterpolation, StraightLineThroughTwoPoints)
{
    // The arguments run value, abscissa, value, abscissa, then the abscissa wanted: halfway
    // between 10 at 4 and 5 at 6 is 7.5. At 8 the line is continued, not clamped, and reaches 0.
    EXPECT_DOUBLE_EQ(zev_linterp(10, 4, 5, 6, 5), 7.5);
    EXPECT_DOUBLE_EQ(zev_linterp(10, 4, 5, 6, 8), 0) << "beyond the second point";
    // Both abscissas are 4, so the slope is (5 - 10) / 0, minus infinity, and it carries through
    // to the result.
    EXPECT_EQ(zev_linterp(10, 4, 5, 4, 5), -inf) << "coincident abscissas are not guarded";
}

// The block as the host hands it in: formula I = 6 / (10 + t), table twice the falling one's
// values so that the two relations differ everywhere.
SystemParam idfParam(std::int32_t useIdfTable)
{
    // Starting from a zeroed block gives the fields not set below a known value.
    SystemParam p = zev::test::zeroParam();
    p.useIdfTable = useIdfTable;
    p.idfCoeff1 = 2;
    p.idfCoeff2 = 3;
    p.idfTimeOffset = 10;
    p.idfExponent = 1;
    for (int k = 0; k < 7; ++k)
        p.idfTable[k] = 2 * fallingTable[k];
    return p;
}

using IntensityLookup = zev::test::LibraryTest;

TEST_F(IntensityLookup, FollowsUseIdfTableInTheLibraryBlockAtEachCall)
{
    // By formula, 5 min gives 6 / 15 = 0.4, and intensity 8.4 gives 6 / 8.4 - 10, about -9.3 min.
    // By the doubled table, 15 min is the mean of 11.2 and 8.4, that is 9.8; 0.4 is below the last
    // point and gives 120. The first row returns at the end to show that the choice switches back
    // after table lookups.
    struct Row {
        std::int32_t useIdfTable;
        double intensityAt5, intensityAt15, durationAt04, durationAt84;
    } const rows[] = {
        {0, 0.4, 0.24, 5, 6 / 8.4 - 10},
        {1, 14.0, 9.8, 120, 20},
        {2, 14.0, 9.8, 120, 20},
        {-1, 14.0, 9.8, 120, 20},
        {0, 0.4, 0.24, 5, 6 / 8.4 - 10},
    };
    // Bound once before the loop, so later calls to zev_setSystemParam must update this same block
    // for the lookups to see the new values.
    const SystemParam &libraryBlock = zev::core::state().param;
    for (const Row &r : rows) {
        const SystemParam in = idfParam(r.useIdfTable);
        // A failed call would leave the previous row's block in force and make the lookups below
        // meaningless, so the test stops.
        ASSERT_EQ(zev_setSystemParam(&in), 0);
        EXPECT_NEAR(lookupIntensity(libraryBlock, 5), r.intensityAt5, exact)
            << "useIdfTable = " << r.useIdfTable;
        EXPECT_NEAR(lookupIntensity(libraryBlock, 15), r.intensityAt15, exact)
            << "useIdfTable = " << r.useIdfTable;
        EXPECT_NEAR(lookupDuration(libraryBlock, 0.4), r.durationAt04, exact)
            << "useIdfTable = " << r.useIdfTable;
        EXPECT_NEAR(lookupDuration(libraryBlock, 8.4), r.durationAt84, exact)
            << "useIdfTable = " << r.useIdfTable << ": the formula's duration may be negative";
    }
}

TEST_F(IntensityLookup, ReadsABlockStandingOffEightByteAlignment)
{
    // Hosts hold the block packed on 4-byte boundaries; its doubles may stand at 4 modulo 8.
    alignas(8) unsigned char storage[sizeof(SystemParam) + 4];
    const SystemParam in = idfParam(1);
    // The buffer starts on an 8-byte boundary and has 4 spare bytes, so writing at offset 4 puts
    // the block at 4 modulo 8. The bytes are copied because assigning through a misplaced
    // SystemParam would itself rely on the alignment under test.
    std::memcpy(storage + 4, &in, sizeof in);
    const SystemParam *shifted = std::launder(reinterpret_cast<const SystemParam *>(storage + 4));
    // 15 min and 9.8 are the same pair on the doubled table, so the two lookups check reading in
    // both directions.
    EXPECT_NEAR(lookupIntensity(*shifted, 15), 9.8, exact);
    EXPECT_NEAR(lookupDuration(*shifted, 9.8), 15, exact);
}

}  // namespace
