// The surcharged part of a sewer and the open-channel profiles upstream of it.
#include <cmath>
#include <cstdint>

#include "hydraulics/uniform_flow.hpp"
#include "network/backwater.hpp"
#include "zev_test_support.hpp"
#include "backwater_records.hpp"

namespace {

using zev::test::zeroRecord;
using namespace zev::test::backwater;
namespace bw = zev::network::backwater;

// A step of the sewer on the grades its record holds, recorded as the walk records it: the
// surcharged part from the downstream grades, a profile from there and the transition.
bw::SewerGrades fromRecord(const ManholeSewer &r, bw::SewerGrades::Reached reached)
{
    bw::SewerGrades g{};
    g.reached = reached;
    g.outlet.losses = {false, r.lossHead, r.junctionHead};
    g.outlet.down = {r.downHgl, r.downEgl};
    g.transition = {r.transitionDistance, r.frictionLoss, {r.upHgl, r.upEgl}};
    return g;
}

std::int32_t record(ManholeSewer &r, const bw::SewerGrades &g)
{
    ManholeSewer receiving = zeroRecord(1);
    bw::recordSewerGrades(r, receiving, false, g);
    return g.code;
}

std::int32_t surchargedPart(ManholeSewer &r)
{
    bw::SewerGrades g = fromRecord(r, bw::SewerGrades::Reached::transition);
    g.transition = bw::surchargedPart(r, g.outlet.down);
    return record(r, g);
}

std::int32_t subcriticalProfile(ManholeSewer &r)
{
    bw::SewerGrades g = fromRecord(r, bw::SewerGrades::Reached::profile);
    g.profile = bw::subcriticalProfile(r, g.outlet.down, g.transition);
    g.code = g.profile.code;
    return record(r, g);
}

std::int32_t supercriticalProfile(ManholeSewer &r)
{
    bw::SewerGrades g = fromRecord(r, bw::SewerGrades::Reached::profile);
    g.profile = bw::supercriticalProfile(r, g.outlet.down, g.transition);
    g.code = g.profile.code;
    return record(r, g);
}

// The downstream end as the manhole step leaves it, then the surcharged part.
ManholeSewer withOutletGrades(ManholeSewer r, double downHgl, double downEgl)
{
    r.downHgl = downHgl;
    r.downEgl = downEgl;
    EXPECT_EQ(surchargedPart(r), 0);
    return r;
}

// Friction slope of the design flow at depth y (in).
double frictionSlopeAt(const ManholeSewer &r, double yIn)
{
    const double a = zev::hydraulics::flowArea(r.shape, r.rise, r.span, yIn);
    const double p = zev::hydraulics::wettedPerimeter(r.shape, r.rise, r.span, yIn);
    return zev::hydraulics::frictionSlope(r.manningN, 144 * r.designFlow / a, a / p);
}

// The worked example of the surcharged part: a 24 in circle at 3 ft/s full (n 0.013), 100 ft long,
// downstream invert 0 (crown 2). Full-flow friction slope (0.013 x 3)^2 / (2.22 x 0.5^(4/3)),
// about 0.00173.
TEST(BackwaterSurchargedPart, LengthThatFlowsFull)
{
    const double h = vh(3);
    const double sff = (0.039 * 0.039) / (2.22 * std::pow(0.5, 4.0 / 3));
    struct Case {
        const char *what;
        double slope, length, downHgl, downEgl;
        double transition, frictionLoss, upHgl, upEgl;
        double fullVelocity = 3;
    } cases[] = {
        // Ls = 1 / (0.01 - Sff), about 121 ft, beyond the upstream end.
        {"1 ft above the crown: full throughout", 0.01, 100, 3, 3 + h, 100, 100 * sff,
         3 + 100 * sff, 3 + h + 100 * sff},
        {"0.5 ft above the crown: full for about 60.4 ft", 0.01, 100, 2.5, 2.5 + h,
         0.5 / (0.01 - sff), sff * 0.5 / (0.01 - sff), 2.5 + sff * 0.5 / (0.01 - sff),
         2.5 + h + sff * 0.5 / (0.01 - sff)},
        {"below the crown: open from the downstream end", 0.01, 100, 1.5, 1.5 + h, 0, 0, 1.5,
         1.5 + h},
        {"flat: full throughout, below the crown too", 0, 100, 1.5, 1.5 + h, 100, 100 * sff,
         1.5 + 100 * sff, 1.5 + h + 100 * sff},
        {"adverse: full throughout", -0.01, 100, 1.5, 1.5 + h, 100, 100 * sff, 1.5 + 100 * sff,
         1.5 + h + 100 * sff},
        // Less friction over the sewer than the velocity head missing at the outlet: the HGL is
        // held at the water downstream.
        {"no velocity head arriving, short sewer", 0, 10, 3, 3, 10, h, 3, 3 + h},
        // Without flow there is no friction slope to compare with; flat still means full.
        {"flat, no flow", 0, 100, 1.5, 1.5, 100, 0, 1.5, 1.5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ManholeSewer r = exampleSewer();
        r.fullState.velocity = c.fullVelocity;
        r.slope = c.slope;
        r.length = c.length;
        r.upInvert = c.length * c.slope;  // downstream invert 0
        r = withOutletGrades(r, c.downHgl, c.downEgl);
        EXPECT_NEAR(r.transitionDistance, c.transition, 1e-9);
        EXPECT_NEAR(r.frictionLoss, c.frictionLoss, 1e-12);
        EXPECT_NEAR(r.upHgl, c.upHgl, 1e-12);
        EXPECT_NEAR(r.upEgl, c.upEgl, 1e-12);
    }
    EXPECT_NEAR(sff, 0.00173, 0.000005);
    EXPECT_NEAR(0.5 / (0.01 - sff), 60.4, 0.05);
}

// A mild 24 in sewer carrying 10 cfs at 0.4 % (normal depth about 14.75 in, critical about
// 13.58 in), downstream invert 100 (crown 102).
class BackwaterSubcriticalProfile : public ::testing::Test {
protected:
    static ManholeSewer mild(double length, double slope = 0.004)
    {
        return sizedSewer(2, 24, slope, 10, length, 100);
    }
};

// Open channel from the downstream end: the upstream depth is the one whose EGL equals the outlet
// EGL plus the friction over the sewer, from the mean of the friction slopes at its two ends.
TEST_F(BackwaterSubcriticalProfile, OpenThroughout)
{
    struct Case {
        const char *what;
        double length, slope;
        double downDepth;  // in, at the downstream end
        double upDepth;    // in, about
    } cases[] = {
        // From critical depth at a free outlet the water deepens upstream towards normal depth.
        {"free outlet at critical depth", 100, 0.004, 0, 15.45},
        {"outlet water at 18 in", 100, 0.004, 18, 15.56},
        {"free outlet, 300 ft", 300, 0.004, 0, 15.98},
        {"free outlet, 0.2 %", 100, 0.002, 0, 18.37},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ManholeSewer r = mild(c.length, c.slope);
        const double zd = downInvert(r);
        const double yd = c.downDepth > 0 ? c.downDepth : double{r.criticalState.depth};
        r = withOutletGrades(r, zd + yd / 12, energyAt(r, zd, yd));
        ASSERT_EQ(double{r.transitionDistance}, 0);
        const double downEgl = r.downEgl;
        ASSERT_EQ(subcriticalProfile(r), 0);

        const double yu = (r.upHgl - r.upInvert) * 12;
        EXPECT_NEAR(yu, c.upDepth, 0.01);
        EXPECT_GT(yu, double{r.criticalState.depth});
        EXPECT_LT(yu, 24.0);
        EXPECT_NEAR(r.upEgl, energyAt(r, r.upInvert, yu), 1e-12);
        const double hf =
            (frictionSlopeAt(r, yu) + frictionSlopeAt(r, yd)) * 0.5 * c.length;
        EXPECT_NEAR(r.upEgl, downEgl + hf, 1e-8);
        EXPECT_NEAR(r.frictionLoss, r.upEgl - downEgl, 1e-12);
        EXPECT_EQ(double{r.transitionDistance}, 0);
    }
}

// 400 ft at 0.2 % from a free outlet: the friction carried up needs more energy than the full
// section holds at the upstream end, so that end flows full. The grade line from the outlet to the
// upstream end meets the crown at the distance recorded from the downstream end.
TEST_F(BackwaterSubcriticalProfile, FullAtTheUpstreamEndOnly)
{
    ManholeSewer r = mild(400, 0.002);
    const double zd = downInvert(r);
    const double yc = r.criticalState.depth;
    r = withOutletGrades(r, zd + yc / 12, energyAt(r, zd, yc));
    ASSERT_EQ(subcriticalProfile(r), 0);

    const double zu = r.upInvert;
    const double vf = r.fullState.velocity;
    EXPECT_GE(double{r.upHgl}, zu + 2);
    EXPECT_NEAR(r.upEgl, r.upHgl + vh(vf), 1e-12);
    const double x = r.transitionDistance;
    EXPECT_NEAR(x, 374.1, 0.05);
    const double hglAtX = r.downHgl + (r.upHgl - r.downHgl) * x / 400;
    EXPECT_NEAR(hglAtX, zd + x * 0.002 + 2, 1e-9);
    EXPECT_NEAR(r.frictionLoss, r.upEgl - r.downEgl, 1e-12);
}

// Full for 24 ft from the outlet, where the receiving manhole holds a large velocity head
// (1 ft of EGL above the HGL): the open part cannot shed that energy, and the sewer flows full to
// its upstream end, its EGL rising by the full-flow friction over the whole length.
TEST_F(BackwaterSubcriticalProfile, FullAtBothEnds)
{
    ManholeSewer r = mild(100);
    const double zd = downInvert(r);
    r = withOutletGrades(r, zd + 2.05, zd + 3.05);
    const double ls = r.transitionDistance;
    ASSERT_GT(ls, 20.0);
    ASSERT_LT(ls, 30.0);
    ASSERT_EQ(subcriticalProfile(r), 0);

    const double sff = frictionSlopeAt(r, 24);
    EXPECT_EQ(double{r.transitionDistance}, 100);
    EXPECT_NEAR(r.upEgl, zd + 3.05 + sff * 100, 1e-9);
    EXPECT_NEAR(r.upHgl, r.upEgl - vh(r.fullState.velocity), 1e-12);
    EXPECT_GT(double{r.upHgl}, r.upInvert + 2);
}

// The critical depth that bounds the search from below recorded at 16 in, above the depth that
// balances (about 15.45 in, as in the first case above): the first trial already has too much
// energy, and the search fails rather than look below its bracket.
TEST_F(BackwaterSubcriticalProfile, FirstTrialWithTooMuchEnergyFails)
{
    ManholeSewer r = mild(100);
    const double zd = downInvert(r);
    const double yc = r.criticalState.depth;
    r = withOutletGrades(r, zd + yc / 12, energyAt(r, zd, yc));
    r.criticalState.depth = 16;
    const ManholeSewer before = r;
    ASSERT_EQ(subcriticalProfile(r), zev::network::subcriticalProfileFailed);
    EXPECT_EQ(double{r.upHgl}, 0);
    EXPECT_EQ(double{r.upEgl}, 0);
    EXPECT_EQ(double{r.frictionLoss}, 0);
    r.upHgl = before.upHgl;
    r.upEgl = before.upEgl;
    r.frictionLoss = before.frictionLoss;
    EXPECT_TRUE(zev::test::sameBytes(&r, &before, sizeof r));
}

// No flow: the water in the manhole stands at the invert, or at the water downstream if higher.
TEST_F(BackwaterSubcriticalProfile, ZeroDesignFlow)
{
    struct Case {
        const char *what;
        double downHgl;  // above the downstream invert
        double upLevel;  // above the downstream invert
    } cases[] = {
        {"water downstream below the upstream invert", 0.1, 0.4},
        {"water downstream above the upstream invert", 0.5, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ManholeSewer r = mild(100);  // upstream invert 0.4 above the downstream one
        r.designFlow = 0;
        r.fullState.velocity = 0;
        const double zd = downInvert(r);
        r = withOutletGrades(r, zd + c.downHgl, zd + c.downHgl);
        ASSERT_EQ(subcriticalProfile(r), 0);
        EXPECT_NEAR(r.upHgl, zd + c.upLevel, 1e-12);
        EXPECT_NEAR(r.upEgl, zd + c.upLevel, 1e-12);
        EXPECT_NEAR(r.frictionLoss, c.upLevel - c.downHgl, 1e-12);
    }
}

// A steep 24 in sewer carrying 10 cfs: critical depth about 13.58 in.
ManholeSewer steep(double slope, double length, double zd)
{
    return sizedSewer(2, 24, slope, 10, length, zd);
}

// Short and steep (6.25 %, 16 ft) with a free outlet at normal depth (about 6.8 in): the outlet
// carries more energy than critical flow at the inlet, so the inlet controls, and the profile is
// marched down the sewer from critical depth there. Downstream invert 0, so that the outlet depth
// recovered from its HGL is exactly the normal depth.
TEST(BackwaterSupercriticalProfile, MarchedDownFromCriticalDepthAtTheInlet)
{
    ManholeSewer r = steep(0.0625, 16, 0);
    const FlowState normal = r.normalState;
    const FlowState critical = r.criticalState;
    r = withOutletGrades(r, normal.depth / 12, normal.depth / 12 + vh(normal.velocity));
    const double ec = r.upInvert + critical.depth / 12 + vh(critical.velocity);
    ASSERT_GT(double{r.downEgl}, ec);
    ASSERT_EQ(supercriticalProfile(r), 0);

    // The outlet depth lies between normal and critical depth (the flow accelerates towards
    // normal depth), about 8.4 in after 16 ft.
    const double yd = r.downHgl * 12;
    EXPECT_GT(yd, double{normal.depth});
    EXPECT_LT(yd, double{critical.depth});
    EXPECT_NEAR(yd, 8.43, 0.01);
    EXPECT_NEAR(r.downEgl, energyAt(r, 0, yd), 1e-6);
    // Critical depth at the inlet; the EGL falls along the sewer by the friction.
    EXPECT_NEAR(r.upHgl, r.upInvert + critical.depth / 12, 1e-12);
    EXPECT_NEAR(r.upEgl, ec, 1e-12);
    EXPECT_NEAR(r.frictionLoss, ec - r.downEgl, 1e-12);
    EXPECT_GT(double{r.frictionLoss}, 0);
}

// Steep sewers, 40 ft long, whose outlet is submerged: no stepping; the energy at the transition
// point sets the inlet, unless the water downstream stands higher.
TEST(BackwaterSupercriticalProfile, InletFromTheEnergyAtTheTransition)
{
    enum Inlet { atCritical, subcritical, pooled };
    struct Case {
        const char *what;
        double slope;
        double downDepth;  // in, at the outlet
        Inlet inlet;
        double upDepth;  // in, about
    } cases[] = {
        // Less energy at the transition than critical flow needs at the inlet.
        {"5 %, 30 in at the outlet: critical depth at the inlet", 0.05, 30, atCritical, 13.58},
        // Enough energy: the subcritical depth at the same EGL, no friction added.
        {"2 %, 30 in: subcritical depth at the transition's EGL", 0.02, 30, subcritical, 20.69},
        // The inlet would stand below the water at the outlet (2 ft lower, 42 in deep).
        {"5 %, 42 in: the inlet stands in the water downstream", 0.05, 42, pooled, 18},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ManholeSewer r = steep(c.slope, 40, 100);
        ASSERT_GT(double{r.normalState.froude}, 1);
        const double zd = downInvert(r);
        r = withOutletGrades(r, zd + c.downDepth / 12, energyAt(r, zd, c.downDepth));
        ASSERT_GT(double{r.transitionDistance}, 0);
        ASSERT_LT(double{r.transitionDistance}, 40);
        const double et = r.upEgl;
        const FlowState critical = r.criticalState;
        const double zu = r.upInvert;
        const double ec = zu + critical.depth / 12 + vh(critical.velocity);
        ASSERT_EQ(supercriticalProfile(r), 0);

        const double yu = (r.upHgl - zu) * 12;
        EXPECT_NEAR(yu, c.upDepth, 0.01);
        switch (c.inlet) {
        case atCritical:
            EXPECT_GT(ec, et);
            EXPECT_NEAR(r.upEgl, ec, 1e-12);
            break;
        case subcritical:
            EXPECT_LE(ec, et);
            EXPECT_EQ(double{r.upEgl}, et);
            EXPECT_GT(yu, double{critical.depth});
            EXPECT_NEAR(energyAt(r, zu, yu), et, 2e-6);  // solver tolerance, 1e-8 of E
            break;
        case pooled:
            EXPECT_EQ(double{r.upHgl}, double{r.downHgl});
            EXPECT_NEAR(r.upEgl, energyAt(r, zu, yu), 1e-12);
            break;
        }
        EXPECT_NEAR(r.frictionLoss, r.upEgl - r.downEgl, 1e-12);
    }
}

}  // namespace
