// Full-section states and the normal-depth and critical-depth searches, through the exports.
#include <cmath>
#include <limits>

#include "hydraulics/section_geometry.hpp"
#include "hydraulics/uniform_flow.hpp"
#include "hydraulics_test_support.hpp"

namespace {

using zev::test::About;
using zev::test::sameBits;
using zev::test::zeroState;

constexpr double pi = 3.141592653589793;
constexpr double n = 0.013;
constexpr double slope = 0.01;
const double below = -std::numeric_limits<double>::infinity();

struct Section {
    std::int32_t shape;
    double rise, span;
};
constexpr Section circle24{0, 24, 24};
constexpr Section box24x36{1, 24, 36};

struct StateCase {
    const char *note;
    Section s;
    double flow;
    About depth, velocity, area, perimeter, froude;
};

void expectState(const StateCase &c, const FlowState &got)
{
    SCOPED_TRACE(c.note);
    EXPECT_NEAR(got.depth, c.depth.expected, c.depth.tolerance);
    EXPECT_NEAR(got.velocity, c.velocity.expected, c.velocity.tolerance);
    EXPECT_NEAR(got.area, c.area.expected, c.area.tolerance);
    EXPECT_NEAR(got.wettedPerimeter, c.perimeter.expected, c.perimeter.tolerance);
    EXPECT_NEAR(got.froude, c.froude.expected, c.froude.tolerance);
}

FlowState normal(Section s, double flow, double slopeFtFt = slope, double roughness = n)
{
    return zev_normalDepth(s.shape, s.rise, s.span, roughness, flow, slopeFtFt);
}

FlowState critical(Section s, double flow, double slopeFtFt = slope)
{
    return zev_criticalDepth(s.shape, s.rise, s.span, n, flow, slopeFtFt);
}

TEST(FullSectionStates, TwentyFourInchCircle)
{
    const double e = 1e-9;
    const StateCase pressurized{"10 cfs in the full circle: 10 / pi ft/s", circle24, 10,
                                {24, 0}, {10 / pi, e}, {144 * pi, e}, {24 * pi, e}, {0, 0}};
    expectState(pressurized, zev_pressurizedFlow(0, 24, 24, 10));

    const StateCase capacity{"Manning full flow", circle24, 10,
                             {24, 0}, {7.2203, 0.0001}, {144 * pi, e}, {24 * pi, e}, {0, 0}};
    const FlowState full = zev_manningFullFlow(0, 24, 24, n, 10, slope);
    expectState(capacity, full);
    EXPECT_NEAR(full.velocity * full.area / 144, 22.68, 0.01) << "capacity, cfs";
    for (const double flow : {0.0, -5.0, 1e6})
        EXPECT_TRUE(sameBits(zev_manningFullFlow(0, 24, 24, n, flow, slope), full))
            << "the flow is not used: " << flow;
}

TEST(FullSectionStates, EdgeInput)
{
    struct Row {
        const char *note;
        FlowState got;
        double depth, velocity, area, perimeter;
    };
    const Row rows[] = {
        {"pressurized flow unaffected by slope and roughness: a box",
         zev_pressurizedFlow(1, 24, 36, 12), 24, 2, 864, 120},
        {"Manning full flow on a flat slope: at rest, full geometry",
         zev_manningFullFlow(1, 24, 36, n, 10, 0), 24, 0, 864, 120},
        {"Manning full flow on an adverse slope", zev_manningFullFlow(1, 24, 36, n, 10, -0.01),
         24, 0, 864, 120},
        {"Manning full flow without roughness", zev_manningFullFlow(1, 24, 36, 0, 10, slope), 24,
         0, 864, 120},
        {"pressurized flow, box of no height: no area, velocity 0",
         zev_pressurizedFlow(1, 0, 36, 10), 0, 0, 0, 72},
        {"pressurized flow, circle of no size", zev_pressurizedFlow(0, 0, 0, 10), 0, 0, 0, 0},
        {"Manning full flow, circle of no size: no perimeter, velocity 0",
         zev_manningFullFlow(0, 0, 0, n, 10, slope), 0, 0, 0, 0},
        {"Manning full flow, box of no size", zev_manningFullFlow(1, 0, 0, n, 10, slope), 0, 0,
         0, 0},
        {"Manning full flow, box of no height: perimeter without area",
         zev_manningFullFlow(1, 0, 36, n, 10, slope), 0, 0, 0, 72},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.note);
        EXPECT_EQ(r.got.depth, r.depth);
        EXPECT_NEAR(r.got.velocity, r.velocity, 1e-12);
        EXPECT_NEAR(r.got.area, r.area, 1e-9);
        EXPECT_NEAR(r.got.wettedPerimeter, r.perimeter, 1e-9);
        EXPECT_EQ(r.got.froude, 0.0);
    }
}

TEST(NormalAndCriticalDepth, DesignValues)
{
    const StateCase normals[] = {
        {"circle, 10 cfs", circle24, 10,
         {11.15, 0.01}, {6.99, 0.01}, {205.9, 0.1}, {36.01, 0.01}, {1.456, 0.001}},
        {"circle, 24 cfs: above capacity, below the largest open-channel flow", circle24, 24,
         {21.26, 0.01}, {8.15, 0.01}, {423.8, 0.1}, {58.86, 0.01}, {0.944, 0.001}},
        {"box, 10 cfs", box24x36, 10,
         {6.467, 0.001}, {6.186, 0.001}, {232.8, 0.1}, {48.93, 0.01}, {1.485, 0.001}},
        {"box, 0.01 cfs: met on the last of the 11 passes", box24x36, 0.01,
         {0.09083, 0.00001}, {0.4404, 0.0001}, {3.270, 0.001}, {36.18, 0.01}, {0.892, 0.001}},
    };
    for (const StateCase &c : normals)
        expectState(c, normal(c.s, c.flow));

    const StateCase criticals[] = {
        {"circle, 10 cfs", circle24, 10,
         {13.58, 0.01}, {5.456, 0.001}, {263.9, 0.1}, {40.86, 0.01}, {1, 1e-8}},
        {"box, 10 cfs", box24x36, 10,
         {8.417, 0.001}, {4.752, 0.001}, {303.0, 0.1}, {52.83, 0.01}, {1, 1e-8}},
        {"box, 80 cfs: supercritical to the roof, the full section at Froude number 1",
         box24x36, 80, {24, 0}, {40.0 / 3, 1e-12}, {864, 0}, {120, 0}, {1, 0}},
    };
    for (const StateCase &c : criticals)
        expectState(c, critical(c.s, c.flow));
}

// A state found by a search is that of its depth: the fields are the geometry and the relations
// at that depth, and its flow meets the target within 1e-8 of the flow.
TEST(NormalAndCriticalDepth, FoundStatesAreThoseOfTheirDepth)
{
    using namespace zev::hydraulics;
    for (const Section s : {circle24, box24x36, Section{0, 20, 28}, Section{0, 28, 20}}) {
        for (const double q : {0.5, 3.0, 10.0, 20.0}) {
            SCOPED_TRACE(::testing::Message() << "shape " << s.shape << " " << s.rise << " x "
                                              << s.span << ", " << q << " cfs");
            const FlowState nd = normal(s, q);
            ASSERT_GT(nd.depth, 0.0);
            const double a = flowArea(s.shape, s.rise, s.span, nd.depth);
            const double p = wettedPerimeter(s.shape, s.rise, s.span, nd.depth);
            const double v = manningVelocity(n, a / p, slope);
            const double qc = a * v / 144;
            EXPECT_LT(std::fabs(qc - q) / q, 1e-8);
            EXPECT_TRUE(sameBits(nd, FlowState{nd.depth, v, a, p,
                                               froudeNumber(qc, topWidth(s.shape, s.rise, s.span,
                                                                         nd.depth),
                                                            a)}));

            const FlowState cd = critical(s, q);
            ASSERT_GT(cd.depth, 0.0);
            const double ac = flowArea(s.shape, s.rise, s.span, cd.depth);
            const double fr = froudeNumber(q, topWidth(s.shape, s.rise, s.span, cd.depth), ac);
            EXPECT_LT(std::fabs(fr - 1), 1e-8);
            EXPECT_TRUE(sameBits(
                cd, FlowState{cd.depth, 144 * q / ac, ac,
                              wettedPerimeter(s.shape, s.rise, s.span, cd.depth), fr}));
            EXPECT_EQ(nd.depth > cd.depth, nd.froude < 1)
                << "a subcritical normal flow lies above the critical depth";
        }
    }
}

// What ends a search without a solution, and what it returns then.
TEST(NormalAndCriticalDepth, SearchDecisions)
{
    struct Row {
        const char *note;
        FlowState got;
    };
    const Row zero[] = {
        {"normal, slope 0", normal(circle24, 10, 0)},
        {"normal, slope just below 1e-8", normal(circle24, 0.01, std::nextafter(1e-8, below))},
        {"critical, slope 0", critical(circle24, 10, 0)},
        {"critical, slope just below 1e-8", critical(circle24, 10, std::nextafter(1e-8, below))},
        {"normal, flow 0: the first trial already overshoots", normal(circle24, 0)},
        {"normal, a flow below what the first trial carries", normal(box24x36, 1e-14)},
        {"critical, flow 0: never critical, the passes run out", critical(circle24, 0)},
        {"normal, box at 80 cfs: less than the flow even at the roof", normal(box24x36, 80)},
        {"normal, circle at 25 cfs: above the largest open-channel flow", normal(circle24, 25)},
        {"normal, without roughness nothing reaches the flow", normal(circle24, 10, slope, 0)},
        {"normal, box at 1e-4 cfs: its depth would need a 12th pass", normal(box24x36, 1e-4)},
        {"critical, box at 0.01 cfs: the grid misses the tolerance", critical(box24x36, 0.01)},
        {"normal, circle rising past its diameter: never at the rise",
         normal(Section{0, 28, 20}, 30)},
        {"normal, rise 12 and span 36, a 24 in circle, at 15 cfs: the 12 in trial is at the "
         "rise and carries less (the circle itself carries 15 cfs at 14.3 in)",
         normal(Section{0, 12, 36}, 15)},
    };
    for (const Row &r : zero)
        EXPECT_TRUE(zeroState(r.got)) << r.note;

    // A box 1e-6 in high carrying the flow of a depth of 4e-9 in, below the bracket's bottom:
    // the first trial overshoots and the search ends there.
    const Section shallow{1, 1e-6, 36};
    const double a = zev_flowArea(1, 1e-6, 36, 4e-9), p = zev_wettedPeriteter(1, 1e-6, 36, 4e-9);
    EXPECT_TRUE(zeroState(normal(shallow, a * zev_manningVelocity(n, a / p, slope) / 144)));

    // The slope takes part in the critical depth only through the guard.
    EXPECT_TRUE(sameBits(critical(circle24, 10, 1e-8), critical(circle24, 10)));
    EXPECT_GT(normal(circle24, 0.01, 1e-8).depth, 0.0) << "slope exactly 1e-8 passes";
}

// The normal-depth test divides by the flow itself, so a negative flow is met at the first
// trial; the critical depth squares the flow and finds the depth of its magnitude.
TEST(NormalAndCriticalDepth, NegativeFlow)
{
    const FlowState nd = normal(circle24, -10);
    EXPECT_EQ(nd.depth, 1e-8);
    EXPECT_EQ(nd.area, zev_flowArea(0, 24, 24, 1e-8));
    EXPECT_EQ(nd.wettedPerimeter, zev_wettedPeriteter(0, 24, 24, 1e-8));
    EXPECT_GT(nd.velocity, 0.0);

    const FlowState up = critical(circle24, 10);
    const FlowState down = critical(circle24, -10);
    EXPECT_EQ(down.depth, up.depth);
    EXPECT_EQ(down.velocity, -up.velocity);
    EXPECT_EQ(down.froude, up.froude);
}

// The rise test uses the rise even for a circle, whose trials stay at or below its diameter.
TEST(NormalAndCriticalDepth, CriticalAtTheTopOfTheSection)
{
    // Rise 12, span 36: a 24 in circle, still supercritical at its 12 in trial, which is at the
    // rise. The state is the section at depth = rise: the half-full 24 in circle.
    const StateCase halfCircle{"rise 12, span 36, 20 cfs", Section{0, 12, 36}, 20,
                               {12, 0}, {40 / pi, 1e-9}, {72 * pi, 1e-9}, {12 * pi, 1e-9},
                               {1, 0}};
    expectState(halfCircle, critical(halfCircle.s, halfCircle.flow));
    EXPECT_NEAR(critical(circle24, 20).depth, 19.27, 0.01) << "the circle itself";
    EXPECT_NEAR(normal(Section{0, 12, 36}, 5).depth, 7.656, 0.001) << "below the rise";

    // Every trial of a 2e-8 box lies within 1e-8 of the bracket's bottom, so none narrows and the
    // second trial is within 1e-8 of the rise.
    const FlowState tiny = critical(Section{1, 2e-8, 36}, 10);
    EXPECT_EQ(tiny.depth, 2e-8);
    EXPECT_EQ(tiny.froude, 1.0);

    // A box of no height reaches its rise with no area: velocity 0, not infinite.
    const FlowState flat = critical(Section{1, 0, 36}, 10);
    EXPECT_EQ(flat.depth, 0.0);
    EXPECT_EQ(flat.velocity, 0.0);
    EXPECT_EQ(flat.area, 0.0);
    EXPECT_EQ(flat.froude, 1.0);
}

}  // namespace
