// Losses in the receiving manhole and the grades at the downstream end of a sewer.
#include <cstdint>

#include "network/backwater.hpp"
#include "zev_test_support.hpp"
#include "backwater_records.hpp"

namespace {

using zev::network::inconsistentOutletGrades;
using zev::test::zeroRecord;
using namespace zev::test::backwater;
namespace bw = zev::network::backwater;

ManholeSewer outfallAt(double tailwater)
{
    ManholeSewer o = zeroRecord(1);
    bw::recordOutfallGrades(o, bw::outfallGrades(tailwater));
    return o;
}

// The manhole step of n into p, recorded as the walk records it (into the outfall's EGL too).
std::int32_t manholeStep(ManholeSewer &n, ManholeSewer &p, bool pIsOutfall)
{
    bw::SewerGrades g{};
    g.reached = bw::SewerGrades::Reached::outlet;
    g.outlet = bw::manholeStep(n, bw::receivingManhole(p, pIsOutfall, p.upHgl));
    g.code = g.outlet.code;
    bw::recordSewerGrades(n, p, pIsOutfall, g);
    return g.code;
}

// The worked example discharging into the outfall. Where the sewer is steep its normal depth is
// 10 in at 10 ft/s. Downstream invert 100, crown 102.
TEST(BackwaterManholeStep, OutletIntoTheOutfall)
{
    const double h = vh(3);
    const double hySteep = 100 + 10.0 / 12;
    struct Case {
        const char *what;
        double tailwater;
        double froude;
        double fullVelocity;  // as recorded; the design flow gives 3 ft/s full
        double downHgl, downEgl, outfallEgl;
    } cases[] = {
        {"free outlet at critical depth", 100, 0.8, 3, 101, 101 + vh(4), 100 + h},
        {"Froude number exactly 1: critical depth", 100, 1.0, 3, 101, 101 + vh(4), 100 + h},
        {"steep, free outlet at normal depth", 100, 1.5, 3, hySteep, hySteep + vh(10), 100 + h},
        {"flowing full (Froude 0), free outlet at the crown", 100, 0, 3, 102, 102 + h, 100 + h},
        {"submerged: the water downstream controls", 103, 0.8, 3, 103, 103 + h, 103 + h},
        // The outlet takes the full depth only above the crown: at it a steep outlet still runs
        // at normal depth, and here carries more energy than arrives, so it runs free.
        {"steep, tailwater at the crown: normal depth, free", 102, 1.5, 3, 102,
         hySteep + vh(10), 102 + h},
        {"steep, tailwater just above the crown: full, controlled", 102.01, 1.5, 3, 102.01,
         102.01 + h, 102.01 + h},
        // Once the water downstream controls, at the crown already counts as full: V* is the
        // recorded full-flow velocity. It is 2 ft/s here, so that the depth search between
        // critical depth and the crown (which finds about 3.1 ft/s) would give other grades.
        {"mild, tailwater at the crown, controlled at the full-flow velocity", 102, 0.8, 2, 102,
         102 + vh(2), 102 + vh(2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ManholeSewer n = exampleSewer();
        n.normalState = {10, 10, 0, 0, c.froude};
        n.fullState.velocity = c.fullVelocity;
        n.lossCoeff = 0.02;
        ManholeSewer o = outfallAt(c.tailwater);
        ASSERT_EQ(manholeStep(n, o, true), 0);
        EXPECT_NEAR(n.downHgl, c.downHgl, 1e-12);
        EXPECT_NEAR(n.downEgl, c.downEgl, 1e-12);
        EXPECT_NEAR(o.upEgl, c.outfallEgl, 1e-12);
        EXPECT_EQ(double{o.upHgl}, c.tailwater);
        // No losses into the outfall, and the coefficient is left alone.
        EXPECT_EQ(double{n.lossHead}, 0);
        EXPECT_EQ(double{n.junctionHead}, 0);
        EXPECT_EQ(double{n.lossCoeff}, 0.02);
    }
}

// Tailwater between critical depth and the crown of a mild sewer: the HGL at the outlet is the
// tailwater, and the EGL adds the velocity head of the flow at that depth (18 in).
TEST(BackwaterManholeStep, MildOutletBelowTheCrownTakesTheTailwater)
{
    ManholeSewer n = exampleSewer();
    ManholeSewer o = outfallAt(101.5);
    ASSERT_EQ(manholeStep(n, o, true), 0);
    EXPECT_NEAR(n.downHgl, 101.5, 1e-12);
    EXPECT_NEAR(n.downEgl, energyAt(n, 100, 18), 1e-12);
    EXPECT_GT(double{n.downEgl}, 101.5 + vh(3));  // faster than full flow
}

// Losses where the example sewer (3 ft/s full) meets a sewer leaving at 4 ft/s full. The water in
// that manhole stands at 104 with its EGL at 104.3, above the crown: the downstream water controls.
TEST(BackwaterManholeStep, LossesAtAManholeBetweenSewers)
{
    const double v2 = 9;   // V^2 of the example sewer
    const double vp2 = 16; // Vp^2
    struct Case {
        const char *what;
        double k, kj;
        double kAfter, lossHead, junctionHead;
    } cases[] = {
        {"K below 0.05 is raised and kept; Kj 0: no junction loss", 0.02, 0, 0.05,
         0.05 * v2 / 64.4, 0},
        {"K exactly 0.05", 0.05, 0, 0.05, 0.05 * v2 / 64.4, 0},
        {"junction loss Vp^2/2g - Kj V^2/2g", 0.5, 0.5, 0.5, 0.5 * v2 / 64.4,
         vp2 / 64.4 - 0.5 * v2 / 64.4},
        {"Kj V^2 above Vp^2: no junction gain", 0.3, 2.0, 0.3, 0.3 * v2 / 64.4, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ManholeSewer p = exampleSewer(5);
        p.fullState.velocity = 4;
        p.upHgl = 104;
        p.upEgl = 104.3;
        ManholeSewer n = exampleSewer();
        n.lossCoeff = c.k;
        n.junctionCoeff = c.kj;
        ASSERT_EQ(manholeStep(n, p, false), 0);
        EXPECT_EQ(double{n.lossCoeff}, c.kAfter);
        EXPECT_NEAR(n.lossHead, c.lossHead, 1e-15);
        EXPECT_NEAR(n.junctionHead, c.junctionHead, 1e-15);
        // Arriving grades carry both losses; full outlet at the arriving EGL.
        const double ed = 104.3 + c.lossHead + c.junctionHead;
        EXPECT_NEAR(n.downEgl, ed, 1e-12);
        EXPECT_NEAR(n.downHgl, ed - vh(3), 1e-12);
        // The receiving manhole is not written.
        EXPECT_EQ(double{p.upEgl}, 104.3);
    }
}

// A steep sewer (24 in, 10 cfs at 1 %: normal depth about 11.2 in, critical about 13.6 in) whose
// receiving manhole holds water below its critical depth but a high EGL (the sewer leaving that
// manhole runs fast). The outlet leaves at the supercritical depth that carries the arriving EGL,
// when that depth lies above the water downstream; otherwise the HGL is held at the water
// downstream, the EGL at that depth falls short of the arriving one, and the step fails.
TEST(BackwaterManholeStep, SteepOutletControlledBelowCriticalDepth)
{
    struct Case {
        const char *what;
        double hd, ed;  // arriving grades above the downstream invert
        std::int32_t code;
    } cases[] = {
        {"supercritical depth above the water downstream", 0.9, 1.71, 0},
        {"supercritical depth below the water downstream", 1.0, 2.0, inconsistentOutletGrades},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ManholeSewer n = sizedSewer(2, 24, 0.01, 10, 100, 100);
        ASSERT_GT(double{n.normalState.froude}, 1);
        const double zd = downInvert(n);
        const double vf = n.fullState.velocity;
        const double lossHead = 0.05 * (vf * vf) / 64.4;  // K raised to 0.05
        ManholeSewer p = zeroRecord(5);
        p.upHgl = zd + c.hd - lossHead;
        p.upEgl = zd + c.ed - lossHead;
        const double hd = p.upHgl + lossHead;
        const double ed = p.upEgl + lossHead;

        ASSERT_EQ(manholeStep(n, p, false), c.code);
        const double yc = n.criticalState.depth;
        const double depth = (n.downHgl - zd) * 12;
        if (c.code == 0) {
            EXPECT_NEAR(n.downEgl, ed, 1e-12);
            EXPECT_LT(depth, yc);
            EXPECT_GE(double{n.downHgl}, hd);
            EXPECT_NEAR(energyAt(n, zd, depth), ed, 2e-6);  // solver tolerance, 1e-8 of E
        } else {
            EXPECT_NEAR(n.downHgl, hd, 1e-12);
            EXPECT_NEAR(n.downEgl, energyAt(n, zd, depth), 1e-12);
            EXPECT_LT(double{n.downEgl}, ed);
            // Losses are as computed, the raised K is kept.
            EXPECT_EQ(double{n.lossCoeff}, 0.05);
            EXPECT_NEAR(n.lossHead, lossHead, 1e-15);
        }
    }
}

// A failure into the outfall still leaves the outfall's EGL raised. The record is contrived (its
// full-flow velocity is 4 ft/s against 3 ft/s for its flow, and its critical depth 20 in) so that
// the arriving EGL exceeds what the held HGL gives.
TEST(BackwaterManholeStep, FailureIntoTheOutfallKeepsItsRaisedEgl)
{
    ManholeSewer n = exampleSewer();
    n.fullState.velocity = 4;
    n.normalState = {15, 5, 0, 0, 1.5};
    n.criticalState.depth = 20;
    ManholeSewer o = outfallAt(101.6);
    EXPECT_EQ(manholeStep(n, o, true), inconsistentOutletGrades);
    EXPECT_NEAR(o.upEgl, 101.6 + vh(4), 1e-12);
    EXPECT_NEAR(n.downHgl, 101.6, 1e-12);
    EXPECT_LT(double{n.downEgl}, 101.6 + vh(4));
}

}  // namespace
