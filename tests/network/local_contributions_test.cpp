// Local peak flows: the computed and the given-flow cases, the outfall, the failure code and the
// partial results it leaves.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zev_test_support.hpp"

namespace {

using zev::test::LibraryTest;
using zev::test::patternedRecord;
using zev::test::sameBytes;
using zev::test::zeroParam;
using zev::test::zeroRecord;

// The formula I(t) = 6 * 10 / (10 + t) (coefficient product 60, offset 10, exponent 1), or the
// falling table below; urban limit 0.3; overland caps 300 ft urban, 200 ft rural.
SystemParam designParam(std::int32_t useIdfTable, std::int32_t useRegionalTc)
{
    SystemParam p = zeroParam();
    p.useIdfTable = useIdfTable;
    p.idfCoeff1 = 6;
    p.idfCoeff2 = 10;
    p.idfTimeOffset = 10;
    p.idfExponent = 1;
    const double table[7] = {6.0, 5.0, 4.0, 3.0, 2.5, 2.0, 1.0};  // 5 ... 120 min
    std::memcpy(p.idfTable, table, sizeof table);
    p.urbanCoeffLimit = 0.3;
    p.maxOverlandRural = 200;
    p.maxOverlandUrban = 300;
    p.useRegionalTc = useRegionalTc;
    return p;
}

// Outputs the analysis must overwrite or, where a row says so, keep.
constexpr double stale = 99;

ManholeSewer catchment(std::int32_t id, double c, double slope, double velocity, double caFactor2,
                       double givenFlow)
{
    ManholeSewer r = zeroRecord(id);
    r.overlandCoeff = c;
    r.overlandLength = 500;
    r.overlandSlope = slope;
    r.channelLength = 600;
    r.channelVelocity = velocity;
    r.caFactor1 = 0.5;
    r.caFactor2 = caFactor2;
    r.givenLocalFlow = givenFlow;
    r.initialTime = r.travelTime = r.localTc = r.localIntensity = r.localFlow = stale;
    return r;
}

struct LocalCase {
    const char *note;
    std::int32_t useIdfTable, useRegionalTc;
    double c, slope, velocity, caFactor2, givenFlow;  // CA = 0.5 * caFactor2
    double ti, tt, tc, i, q;                          // expected
};

// Computed: Lo = min(500, cap); Ti = 0.395 (1.1 - C) Lo^0.5 / S^0.33; Tt = 600 / (60 V);
// regional R = (Lo + 600) / 180 + 10 = 15 for the urban Lo 300.
// Given: i = Q / CA, Tc = 60 / i - 10 (formula) or the table read backwards, then the minimum.
const LocalCase localCases[] = {
    {"urban: Ti + Tt = 19.93 capped to the regional 15", 0, 1,  //
     0.5, 0.02, 2, 2, 0, 14.926881146, 5, 15, 2.4, 2.4},
    {"useRegionalTc 2 leaves the cap off", 0, 2,  //
     0.5, 0.02, 2, 2, 0, 14.926881146, 5, 19.926881146, 60 / 29.926881146, 60 / 29.926881146},
    {"rural: Lo capped at 200, no regional cap, minimum 10", 0, 1,  //
     0.2, 0.02, 2, 2, 0, 18.281621129, 5, 23.281621129, 1.802796798, 1.802796798},
    {"urban, no slope and no velocity: both times 0, minimum 5", 0, 1,  //
     0.5, 0, 0, 2, 0, 0, 0, 5, 4, 4},
    {"rural, no slope and no velocity: minimum 10", 0, 1,  //
     0.2, 0, 0, 2, 0, 0, 0, 10, 3, 3},
    {"coefficient equal to the urban limit is urban: Tc 15 from the table", 1, 1,  //
     0.3, 0.02, 2, 2, 0, 19.902508195, 5, 15, 4.5, 4.5},
    {"no runoff area: all five outputs 0", 0, 1,  //
     0.5, 0.02, 2, 0, 0, 0, 0, 0, 0, 0},
    {"given 6 on CA 2: i 3, duration 10; times kept", 0, 1,  //
     0.5, 0.02, 2, 4, 6, stale, stale, 10, 3, 6},
    {"given 10 on CA 2: i 5, duration 2 raised to the urban 5", 0, 1,  //
     0.5, 0.02, 2, 4, 10, stale, stale, 5, 5, 10},
    {"given 10 on CA 2: duration 2 raised to the rural 10", 0, 1,  //
     0.2, 0.02, 2, 4, 10, stale, stale, 10, 5, 10},
    {"given flow ignores the regional cap: duration 50", 0, 1,  //
     0.5, 0.02, 2, 4, 2, stale, stale, 50, 1, 2},
    {"given 1e-8 is a given flow; no runoff area: flow kept, the rest 0", 0, 1,  //
     0.5, 0.02, 2, 0, 1e-8, 0, 0, 0, 0, 1e-8},
    {"table: i 3 equals I30, duration 30", 1, 1,  //
     0.5, 0.02, 2, 4, 6, stale, stale, 30, 3, 6},
    {"table: i 6 equals I5, duration 5 for an urban catchment", 1, 1,  //
     0.5, 0.02, 2, 4, 12, stale, stale, 5, 6, 12},
    {"table: i 6 equals I5, duration 5 raised to the rural 10", 1, 1,  //
     0.2, 0.02, 2, 4, 12, stale, stale, 10, 6, 12},
    {"table: i 4.5 between I10 and I20, duration 15", 1, 1,  //
     0.5, 0.02, 2, 4, 9, stale, stale, 15, 4.5, 9},
};

using LocalContributionTest = LibraryTest;

TEST_F(LocalContributionTest, TimesIntensityAndFlowOfOneCatchment)
{
    constexpr double tol = 1e-8;
    for (const LocalCase &c : localCases) {
        SCOPED_TRACE(c.note);
        zev_initialize();
        const SystemParam p = designParam(c.useIdfTable, c.useRegionalTc);
        zev_setSystemParam(&p);
        const ManholeSewer outfall = zeroRecord(1);
        ASSERT_EQ(zev_addManholeSewer(0, &outfall), 0);
        const ManholeSewer r = catchment(2, c.c, c.slope, c.velocity, c.caFactor2, c.givenFlow);
        ASSERT_EQ(zev_addManholeSewer(1, &r), 0);

        ASSERT_EQ(zev_calcLocalContrib(), 0);
        const ManholeSewer out = get(2);
        EXPECT_NEAR(out.initialTime, c.ti, tol);
        EXPECT_NEAR(out.travelTime, c.tt, tol);
        EXPECT_NEAR(out.localTc, c.tc, tol);
        EXPECT_NEAR(out.localIntensity, c.i, tol);
        EXPECT_NEAR(out.localFlow, c.q, tol);
    }
}

TEST_F(LocalContributionTest, OutfallHasNoLocalFlowWhateverItsRecord)
{
    const SystemParam p = designParam(0, 1);
    for (const double given : {0.0, 6.0}) {
        zev_initialize();
        zev_setSystemParam(&p);
        const ManholeSewer outfall = catchment(1, 0.5, 0.02, 2, 4, given);
        ASSERT_EQ(zev_addManholeSewer(0, &outfall), 0);
        ASSERT_EQ(zev_calcLocalContrib(), 0);
        ManholeSewer expected = outfall;
        expected.initialTime = expected.travelTime = expected.localTc = 0;
        expected.localIntensity = expected.localFlow = 0;
        const ManholeSewer out = get(1);
        EXPECT_TRUE(sameBytes(&out, &expected, sizeof out)) << "given " << given;
    }
}

TEST_F(LocalContributionTest, EmptyNetworkDoesNothing)
{
    EXPECT_EQ(zev_calcLocalContrib(), 1);
    SystemParam p = zeroParam();
    zev_getSystemParam(&p);
    const SystemParam zero = zeroParam();
    EXPECT_TRUE(sameBytes(&p, &zero, sizeof p));
}

TEST_F(LocalContributionTest, ParameterBlockIsReadWhenTheAnalysisRuns)
{
    SystemParam p = designParam(0, 1);
    zev_setSystemParam(&p);
    const ManholeSewer outfall = zeroRecord(1);
    ASSERT_EQ(zev_addManholeSewer(0, &outfall), 0);
    const ManholeSewer r = catchment(2, 0.5, 0.02, 2, 2, 0);
    ASSERT_EQ(zev_addManholeSewer(1, &r), 0);
    ASSERT_EQ(zev_calcLocalContrib(), 0);
    EXPECT_NEAR(get(2).localFlow, 2.4, 1e-12);
    p.idfCoeff1 = 12;  // twice the intensity at every duration
    zev_setSystemParam(&p);
    ASSERT_EQ(zev_calcLocalContrib(), 0);
    EXPECT_NEAR(get(2).localFlow, 4.8, 1e-12);
}

// R(1) <- A(2) <- B(3) <- C(4): the parent-first walk meets R, A, B, C. B's given flow of 1e-8 on
// CA 2 implies 5e-9 in/hr, below the presence threshold: the walk stops at B with 1105.
TEST_F(LocalContributionTest, FailureKeepsEarlierResultsAndLeavesLaterElementsUntouched)
{
    const SystemParam p = designParam(0, 1);
    zev_setSystemParam(&p);
    // Patterned records: every byte the analysis does not write shows.
    ManholeSewer records[4];
    for (std::int32_t k = 0; k < 4; ++k) {
        ManholeSewer r = patternedRecord(k + 1, static_cast<std::uint8_t>(0x30 + k));
        const ManholeSewer inputs = catchment(k + 1, 0.5, 0.02, 2, 2, 0);
        std::memcpy(&r, &inputs, offsetof(ManholeSewer, designTc));
        r.givenLocalFlow = 0;
        records[k] = r;
    }
    records[2].caFactor2 = 4;
    records[2].givenLocalFlow = 1e-8;
    for (std::int32_t k = 0; k < 4; ++k)
        ASSERT_EQ(zev_addManholeSewer(k, &records[k]), 0);

    EXPECT_EQ(zev_calcLocalContrib(), 1105);

    EXPECT_EQ(double{get(1).localFlow}, 0.0) << "the outfall, processed first";
    EXPECT_NEAR(get(2).localFlow, 2.4, 1e-12) << "processed before the failure";

    // B: its new flow and intensity; times as they were.
    ManholeSewer expectedB = records[2];
    expectedB.localFlow = 1e-8;
    expectedB.localIntensity = 1e-8 / 2;
    const ManholeSewer b = get(3);
    EXPECT_TRUE(sameBytes(&b, &expectedB, sizeof b));

    const ManholeSewer c = get(4);
    EXPECT_TRUE(sameBytes(&c, &records[3], sizeof c)) << "after the failure: untouched";
}

}  // namespace
