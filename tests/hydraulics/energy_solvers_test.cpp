// Depths at a given energy grade, and the supercritical step, through the internal library.
//
// The section throughout is a 24 in circle carrying 10 cfs: critical depth about 13.6 in,
// critical specific energy about 1.59 ft.
#include <cmath>
#include <limits>

#include "hydraulics/energy_solvers.hpp"
#include "hydraulics/flow_states.hpp"
#include "hydraulics/section_geometry.hpp"
#include "hydraulics/uniform_flow.hpp"
#include "hydraulics_test_support.hpp"

namespace {

using namespace zev::hydraulics;
using zev::test::sameBits;
using zev::test::zeroState;

const double below = -std::numeric_limits<double>::infinity();
constexpr double q = 10;

FlowState criticalState() { return criticalDepth(0, 24, 24, 0.013, q, 0.01); }

double energyGrade(double invertFt, double depthIn, double velocity)
{
    return invertFt + depthIn / 12 + velocity * velocity / 64.4;
}

enum class Branch { sub, super };

FlowState solve(Branch b, std::int32_t shape, double rise, double span, double invertFt,
                double energyFt, double flow, double lo, double hi)
{
    return b == Branch::sub
               ? subcriticalDepthAtEnergy(shape, rise, span, invertFt, energyFt, flow, lo, hi)
               : supercriticalDepthAtEnergy(shape, rise, span, invertFt, energyFt, flow, lo, hi);
}

TEST(EnergySolvers, BothBranches)
{
    const double yc = criticalState().depth;
    ASSERT_NEAR(yc, 13.58, 0.01);
    struct Row {
        const char *note;
        Branch branch;
        double invertFt, energyFt, lo, hi;
        double depth, velocity, froude;
    };
    const Row rows[] = {
        {"subcritical, 2 ft, from critical depth to the crown", Branch::sub, 0, 2, yc, 24, 21.9,
         3.32, 0.357},
        {"supercritical, 2 ft, from the invert to critical depth", Branch::super, 0, 2, 1e-8, yc,
         9.31, 8.88, 2.06},
        {"subcritical, the same grade 100 ft up", Branch::sub, 100, 102, yc, 24, 21.9, 3.32,
         0.357},
        {"supercritical, a bottom below 1e-8 is raised to it", Branch::super, 0, 2, -5, yc, 9.31,
         8.88, 2.06},
        {"a negative target reverses the sides: subcritical from the invert finds the "
         "supercritical depth",
         Branch::sub, -102, -100, 1e-8, 24, 9.31, 8.88, 2.06},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.note);
        const FlowState s = solve(r.branch, 0, 24, 24, r.invertFt, r.energyFt, q, r.lo, r.hi);
        EXPECT_NEAR(s.depth, r.depth, 0.05);
        EXPECT_NEAR(s.velocity, r.velocity, 0.005);
        EXPECT_NEAR(s.froude, r.froude, 0.005);
        // The state is that of its depth, and its energy grade is within 1e-8 of the target.
        const double a = flowArea(0, 24, 24, s.depth);
        const double v = 144 * q / a;
        EXPECT_LT(std::fabs((energyGrade(r.invertFt, s.depth, v) - r.energyFt) / r.energyFt),
                  1e-8);
        EXPECT_TRUE(sameBits(s, FlowState{s.depth, v, a, wettedPerimeter(0, 24, 24, s.depth),
                                          froudeNumber(q, topWidth(0, 24, 24, s.depth), a)}));
    }
}

TEST(EnergySolvers, NoSolution)
{
    const double yc = criticalState().depth;
    struct Row {
        const char *note;
        Branch branch;
        double rise, energyFt, lo, hi;
    };
    const Row rows[] = {
        {"subcritical, 1.5 ft: below the critical energy", Branch::sub, 24, 1.5, yc, 24},
        {"supercritical, 1.5 ft", Branch::super, 24, 1.5, 1e-8, yc},
        {"an empty bracket", Branch::sub, 24, 2, 24, 24},
        {"a bracket upside down", Branch::super, 24, 2, yc, 1},
        {"a target of 0: the relative excess is infinite", Branch::sub, 24, 0, yc, 24},
        {"subcritical from the invert: the first trial already has too much energy",
         Branch::sub, 24, 2, 1e-8, 24},
    };
    for (const Row &r : rows)
        EXPECT_TRUE(zeroState(solve(r.branch, 0, r.rise, r.rise, 0, r.energyFt, q, r.lo, r.hi)))
            << r.note;

    EXPECT_TRUE(zeroState(subcriticalDepthAtEnergy(0, 24, 24, -102, -100, q, yc, 24)))
        << "a negative target, above critical depth";

    // A bracket of no width is empty even when it is the very depth of the solution.
    const double y = subcriticalDepthAtEnergy(0, 24, 24, 0, 2, q, yc, 24).depth;
    ASSERT_GT(y, 0.0);
    EXPECT_TRUE(zeroState(subcriticalDepthAtEnergy(0, 24, 24, 0, 2, q, y, y)));
}

// A top above the rise is cut to the rise of a box and to the diameter of a circle.
TEST(EnergySolvers, BracketTopIsCutToTheSection)
{
    const double boxCritical = criticalDepth(1, 24, 36, 0.013, q, 0.01).depth;
    struct Row {
        const char *note;
        Branch branch;
        std::int32_t shape;
        double rise, span, lo;
    };
    const Row rows[] = {
        {"box, subcritical", Branch::sub, 1, 24, 36, boxCritical},
        {"box, supercritical", Branch::super, 1, 24, 36, 1e-8},
        {"circle rise 20 span 28: cut to the 24 in diameter, above the rise", Branch::sub, 0, 20,
         28, 13.6},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.note);
        const FlowState capped = solve(r.branch, r.shape, r.rise, r.span, 0, 2, q, r.lo, 30);
        EXPECT_GT(capped.depth, 0.0);
        EXPECT_TRUE(sameBits(capped, solve(r.branch, r.shape, r.rise, r.span, 0, 2, q, r.lo,
                                           r.shape == 1 ? r.rise : 24)));
    }
}

// The step marches from the critical state of the circle, 1 ft down a 0.01 slope.
TEST(SupercriticalStep, FromCriticalDepth)
{
    const FlowState known = criticalState();
    const FlowState next = supercriticalStep(0, 24, 24, known, 0.01, 1.0, 0.013);
    EXPECT_NEAR(next.depth, 13.0, 0.05);
    EXPECT_NEAR(next.velocity, 5.78, 0.01);
    EXPECT_NEAR(next.froude, 1.09, 0.01);

    // Its target: the known specific energy less the friction over the step plus the fall of the
    // invert, with the friction slope of the known section alone.
    const double r = known.area / (known.wettedPerimeter * 12);
    const double sf = (0.013 * known.velocity) * (0.013 * known.velocity) /
                      (2.22 * std::pow(r, 4.0 / 3.0));
    EXPECT_NEAR(sf, 0.00518, 0.00001);
    const double target = known.depth / 12 + known.velocity * known.velocity / 64.4 -
                          (sf - 0.01) * 1.0;
    EXPECT_NEAR(target, 1.60, 0.005);
    EXPECT_TRUE(sameBits(next, supercriticalDepthAtEnergy(0, 24, 24, 0, target,
                                                          known.velocity * known.area / 144,
                                                          1e-8, known.depth)));
}

TEST(SupercriticalStep, Guards)
{
    const FlowState known = criticalState();
    FlowState nearlyCritical = known;
    nearlyCritical.froude = 1 - 0.5e-8;
    FlowState subcritical = known;
    subcritical.froude = 1 - 2e-8;
    FlowState clearlySubcritical = known;
    clearlySubcritical.froude = 0.99;
    // From a supercritical state a step of 1e-8 ft barely changes the energy: the new depth is
    // the known one, the last trial of the first pass.
    const FlowState fast = supercriticalDepthAtEnergy(0, 24, 24, 0, 2, q, 1e-8, known.depth);
    struct Row {
        const char *note;
        FlowState got;
        bool solved;
    };
    const Row rows[] = {
        {"a Froude number within 1e-8 below 1 passes",
         supercriticalStep(0, 24, 24, nearlyCritical, 0.01, 1.0, 0.013), true},
        {"2e-8 below 1 is subcritical", supercriticalStep(0, 24, 24, subcritical, 0.01, 1, 0.013),
         false},
        {"0.99", supercriticalStep(0, 24, 24, clearlySubcritical, 0.01, 1, 0.013), false},
        {"a slope of 0.001: the target falls below the critical energy",
         supercriticalStep(0, 24, 24, known, 0.001, 1, 0.013), false},
        {"slope 1e-8", supercriticalStep(0, 24, 24, fast, 1e-8, 1e-8, 0.013), true},
        {"slope below 1e-8",
         supercriticalStep(0, 24, 24, fast, std::nextafter(1e-8, below), 1e-8, 0.013), false},
        {"step 1e-8 ft", supercriticalStep(0, 24, 24, fast, 0.05, 1e-8, 0.013), true},
        {"step below 1e-8 ft",
         supercriticalStep(0, 24, 24, fast, 0.05, std::nextafter(1e-8, below), 0.013), false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.note);
        if (r.solved) {
            EXPECT_GT(r.got.depth, 0.0);
            EXPECT_GE(r.got.froude, 1.0);
        } else {
            EXPECT_TRUE(zeroState(r.got));
        }
    }
}

}  // namespace
