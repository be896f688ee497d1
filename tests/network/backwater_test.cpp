// The backwater analysis over a network, through the exports: the outfall, several sewers
// discharging into it, the choice of profile, and every failure with what it leaves behind.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "allocation_counter.hpp"
#include "zev_test_support.hpp"
#include "backwater_records.hpp"

namespace {

using zev::test::patternedRecord;
using zev::test::sameBytes;
using zev::test::zeroRecord;
using namespace zev::test::backwater;

class BackwaterRun : public zev::test::LibraryTest {
protected:
    void setTailwater(double tailwater)
    {
        SystemParam p = zev::test::zeroParam();
        p.tailwaterElev = tailwater;
        ASSERT_EQ(zev_setSystemParam(&p), 0);
    }

    void add(std::int32_t parentId, const ManholeSewer &r)
    {
        ASSERT_EQ(zev_addManholeSewer(parentId, &r), 0);
    }

    // An outfall (id 1) at the tailwater.
    void outfall(double tailwater)
    {
        setTailwater(tailwater);
        add(0, zeroRecord(1));
    }

    // The analysis, which must not allocate.
    std::int32_t calcBackwater()
    {
        const long before = zev::test::heapAllocations();
        const std::int32_t code = zev_calcBackwater();
        EXPECT_EQ(zev::test::heapAllocations() - before, 0) << "heap allocations";
        return code;
    }

    // An element upstream of the failing one, which the walk must not reach.
    void addBystander(std::int32_t parentId) { add(parentId, patternedRecord(9)); }
    void expectBystanderUntouched()
    {
        const ManholeSewer expected = patternedRecord(9);
        const ManholeSewer r = get(9);
        EXPECT_TRUE(sameBytes(&r, &expected, sizeof r));
    }
};

TEST_F(BackwaterRun, EmptyNetworkAndOutfallAlone)
{
    EXPECT_EQ(calcBackwater(), 1);

    setTailwater(97.5);
    ManholeSewer root = patternedRecord(1);
    add(0, root);
    EXPECT_EQ(calcBackwater(), 0);
    const ManholeSewer r = get(1);
    // Every grade at the tailwater and no losses; nothing else of the record is written.
    root.lossHead = root.junctionHead = root.frictionLoss = 0;
    root.downHgl = root.downEgl = root.upHgl = root.upEgl = 97.5;
    EXPECT_TRUE(sameBytes(&r, &root, sizeof r));
}

// Two sewers into the outfall, tailwater 103 above both crowns: each leaves at the tailwater plus
// its own full-flow velocity head, and the outfall's EGL is the larger of the two, in either order.
// A second run gives the same grades.
TEST_F(BackwaterRun, SeveralSewersIntoTheOutfall)
{
    ManholeSewer fast = exampleSewer(2);
    fast.designFlow = 4 * pi;
    fast.fullState.velocity = 4;
    ManholeSewer slow = exampleSewer(3);
    for (bool fastFirst : {true, false}) {
        SCOPED_TRACE(fastFirst ? "4 ft/s sewer added first" : "3 ft/s sewer added first");
        zev_initialize();
        outfall(103);
        add(1, fastFirst ? fast : slow);
        add(1, fastFirst ? slow : fast);
        for (int run = 0; run < 2; ++run) {
            ASSERT_EQ(calcBackwater(), 0);
            EXPECT_NEAR(get(2).downEgl, 103 + vh(4), 1e-12);
            EXPECT_NEAR(get(3).downEgl, 103 + vh(3), 1e-12);
            EXPECT_NEAR(get(2).downHgl, 103, 1e-12);
            EXPECT_NEAR(get(3).downHgl, 103, 1e-12);
            EXPECT_NEAR(get(1).upEgl, 103 + vh(4), 1e-12);
            EXPECT_EQ(double{get(1).upHgl}, 103);
        }
    }
}

// A trunk of four mild sewers; the one into the outfall is 42 in at 0.4 % carrying 47 cfs, outlet
// invert 91.0 (critical depth about 25.7 in: critical level about 93.14; crown 94.5). The
// tailwater is swept from a foot below the outlet invert to a foot above its crown in 0.01 ft
// steps: below the critical level the outlet runs free at critical depth, above it the water
// stands in the outlet, and from about 93.68 the tailwater controls. Every run completes (from
// 93.36 to 93.67 the EGL of critical flow under the standing water once made the profile fail),
// and the grades of the sewer into the outfall never jump between neighbouring tailwaters: the
// steepest change measured is about 2.7 ft per ft of tailwater, where the outlet fills.
TEST_F(BackwaterRun, TailwaterSweepAtTheOutfall)
{
    struct Sewer {
        double rise, flow, slope, length;
    } const trunk[] = {{42, 47, 0.004, 300}, {42, 40, 0.004, 300}, {36, 30, 0.005, 300},
                       {30, 18, 0.006, 250}};
    constexpr int sewers = 4;
    constexpr double outletInvert = 91.0, crown = 94.5, step = 0.01;
    constexpr double maxChangePerFoot = 4;
    double previous[4] = {};
    for (int k = 0; outletInvert - 1 + k * step <= crown + 1; ++k) {
        const double tailwater = outletInvert - 1 + k * step;
        SCOPED_TRACE("tailwater " + std::to_string(tailwater));
        zev_initialize();
        outfall(tailwater);
        double zd = outletInvert;
        for (int i = 0; i < sewers; ++i) {
            const Sewer &s = trunk[i];
            ManholeSewer r = sizedSewer(2 + i, s.rise, s.slope, s.flow, s.length, zd);
            r.lossCoeff = 0.15;
            add(1 + i, r);
            // Crowns matched: the next sewer's outlet invert is this one's crown less its size.
            zd = r.upInvert + (i + 1 < sewers ? (s.rise - trunk[i + 1].rise) / 12 : 0);
        }
        ASSERT_EQ(calcBackwater(), 0);
        const ManholeSewer r = get(2);
        const double grades[4] = {r.downHgl, r.downEgl, r.upHgl, r.upEgl};
        for (int g = 0; g < 4; ++g) {
            if (k > 0) {
                EXPECT_LE(std::fabs(grades[g] - previous[g]), maxChangePerFoot * step) << g;
            }
            previous[g] = grades[g];
        }
        // Water standing in the outlet above its critical level carries the energy of the flow
        // at that depth (or, once the tailwater controls, the velocity head it brings).
        const double standing = tailwater - outletInvert;
        if (standing > r.criticalState.depth / 12 && standing < r.rise / 12) {
            EXPECT_NEAR(r.downHgl, tailwater, 1e-12);
            EXPECT_NEAR(r.downEgl, std::max(tailwater + vh(r.fullState.velocity),
                                            energyAt(r, outletInvert, standing * 12)),
                        1e-12);
        }
        zev_finialize();
    }
}

// A normal-depth Froude number of exactly 1 counts as mild: the subcritical profile finds a depth
// above critical at the upstream end (about 15.45 in for this sewer), where the supercritical one
// would have put critical depth (about 13.58 in).
TEST_F(BackwaterRun, FroudeNumberOneTakesTheSubcriticalProfile)
{
    outfall(99);
    ManholeSewer r = sizedSewer(2, 24, 0.004, 10, 100, 100);
    r.normalState.froude = 1;
    add(1, r);
    ASSERT_EQ(calcBackwater(), 0);
    const ManholeSewer out = get(2);
    EXPECT_NEAR((out.downHgl - 100) * 12, double{r.criticalState.depth}, 1e-9);
    EXPECT_NEAR((out.upHgl - out.upInvert) * 12, 15.45, 0.01);
}

// Open-channel part left but no normal-depth Froude number: the example sewer recorded as flowing
// full (Froude 0) while its full-flow friction slope is below its slope, so that with a free outlet
// only the first 1e-8 ft counts as full.
TEST_F(BackwaterRun, OpenChannelPartWithoutFroudeNumberFails3005)
{
    outfall(100);
    ManholeSewer n = exampleSewer();
    n.normalState.froude = 0;
    n.lossCoeff = 0.02;
    add(1, n);
    addBystander(2);
    ASSERT_EQ(calcBackwater(), 3005);
    const ManholeSewer r = get(2);
    // The manhole step: full outlet at the crown, running free.
    EXPECT_EQ(double{r.lossHead}, 0);
    EXPECT_EQ(double{r.lossCoeff}, 0.02);
    EXPECT_NEAR(r.downHgl, 102, 1e-12);
    EXPECT_NEAR(r.downEgl, 102 + vh(3), 1e-12);
    // The surcharged part: full-flow friction (about 0.00173) over 1e-8 ft.
    EXPECT_EQ(double{r.transitionDistance}, 1e-8);
    EXPECT_NEAR(r.frictionLoss, 1.73e-11, 0.01e-11);
    EXPECT_NEAR(r.upEgl, r.downEgl + r.frictionLoss, 1e-12);
    EXPECT_NEAR(r.upHgl, r.upEgl - vh(3), 1e-12);
    EXPECT_NEAR(get(1).upEgl, 100 + vh(3), 1e-12);
    expectBystanderUntouched();
}

// A steep branch (24 in, 10 cfs at 1 %) dropping into a manhole 0.6 ft above the invert of a steep
// trunk (24 in, 20 cfs at 5 %) that leaves at critical depth: the water there stands below the
// branch's critical depth, but its EGL, which carries the trunk's velocity head, is more than any
// outlet depth of the branch at or above that water gives.
TEST_F(BackwaterRun, EnergyLostAtTheOutletFails3355)
{
    outfall(90);
    ManholeSewer trunk = sizedSewer(2, 24, 0.05, 20, 40, 95);
    add(1, trunk);
    ManholeSewer branch = sizedSewer(3, 24, 0.01, 10, 100, trunk.upInvert + 0.6);
    branch.lossCoeff = 0.01;
    const double untouched = 777;
    branch.frictionLoss = branch.transitionDistance = branch.upHgl = branch.upEgl = untouched;
    add(2, branch);
    addBystander(3);
    ASSERT_EQ(calcBackwater(), 3355);

    const ManholeSewer t = get(2);
    EXPECT_NEAR((t.upHgl - t.upInvert) * 12, double{trunk.criticalState.depth}, 1e-9);
    const ManholeSewer r = get(3);
    const double vf = branch.fullState.velocity;
    EXPECT_EQ(double{r.lossCoeff}, 0.05);
    EXPECT_NEAR(r.lossHead, 0.05 * (vf * vf) / 64.4, 1e-15);
    const double hd = t.upHgl + r.lossHead;
    const double zd = downInvert(r);
    EXPECT_NEAR(r.downHgl, hd, 1e-12);
    EXPECT_NEAR(r.downEgl, energyAt(r, zd, (hd - zd) * 12), 1e-12);
    EXPECT_LT(double{r.downEgl}, t.upEgl + r.lossHead);
    // Left as they were for the profile.
    EXPECT_EQ(double{r.frictionLoss}, untouched);
    EXPECT_EQ(double{r.transitionDistance}, untouched);
    EXPECT_EQ(double{r.upHgl}, untouched);
    EXPECT_EQ(double{r.upEgl}, untouched);
    expectBystanderUntouched();
}

// The worked example with a free outlet: its critical depth (12 in at 4 ft/s) is recorded with
// less energy than its flow has there, so the first trial at the upstream end already has more
// energy than the outlet and the friction provide.
TEST_F(BackwaterRun, SubcriticalSearchFails3455)
{
    outfall(100);
    add(1, exampleSewer());
    addBystander(2);
    ASSERT_EQ(calcBackwater(), 3455);
    const ManholeSewer r = get(2);
    EXPECT_EQ(double{r.upHgl}, 0);
    EXPECT_EQ(double{r.upEgl}, 0);
    EXPECT_EQ(double{r.frictionLoss}, 0);
    EXPECT_EQ(double{r.transitionDistance}, 0);
    EXPECT_NEAR(r.downHgl, 101, 1e-12);
    EXPECT_NEAR(r.downEgl, 101 + vh(4), 1e-12);
    expectBystanderUntouched();
}

// A short steep sewer that takes the stepping (as in the profile tests), with a critical state
// whose Froude number (0.99) the first step refuses: the record keeps the grades of the manhole
// step and the surcharged part.
TEST_F(BackwaterRun, SupercriticalStepFails3505)
{
    outfall(-5);
    ManholeSewer n = sizedSewer(2, 24, 0.0625, 10, 16, 0);
    n.criticalState.froude = 0.99;
    add(1, n);
    addBystander(2);
    ASSERT_EQ(calcBackwater(), 3505);
    const ManholeSewer r = get(2);
    const FlowState normal = n.normalState;
    EXPECT_EQ(double{r.downHgl}, normal.depth / 12);
    EXPECT_EQ(double{r.downEgl}, normal.depth / 12 + vh(normal.velocity));
    EXPECT_EQ(double{r.upHgl}, double{r.downHgl});
    EXPECT_EQ(double{r.upEgl}, double{r.downEgl});
    EXPECT_EQ(double{r.frictionLoss}, 0);
    EXPECT_EQ(double{r.transitionDistance}, 0);
    expectBystanderUntouched();
}

}  // namespace
