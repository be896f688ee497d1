// Flow area, wetted perimeter and top width of box and circular sections.
//
// Circle values at depths 6, 12 and 18 in of a 24 in circle are closed forms: the surface
// subtends 2π/3, π and 4π/3 there, so A = 72 (θ − sin θ), P = 12 θ and T = 24 sin(θ / 2).
#include <cmath>
#include <limits>
#include <vector>

#include "hydraulics/section_geometry.hpp"
#include "hydraulics_test_support.hpp"

namespace {

using zev::hydraulics::flowArea;
using zev::hydraulics::topWidth;
using zev::hydraulics::waterSection;
using zev::hydraulics::wettedPerimeter;
using zev::test::About;
using zev::test::sameBits;

constexpr double pi = 3.141592653589793;
const double root3 = std::sqrt(3.0);
// The two infinities serve as directions for std::nextafter, which then moves a value by one
// representable step, the smallest change a threshold test can make.
const double below = -std::numeric_limits<double>::infinity();
const double above = std::numeric_limits<double>::infinity();

// One section with its three expected results. Each result carries its own tolerance, and a
// tolerance of 0 demands an exact match.
struct GeometryCase {
    const char *note;
    std::int32_t shape;
    double rise, span, depth;
    About area, perimeter, topWidth;
};

// Takes the shape code separately from the case, so one row of circle values can be run under
// several codes; c.shape is not read here.
void expectGeometry(const GeometryCase &c, std::int32_t shape)
{
    SCOPED_TRACE(::testing::Message() << c.note << " (shape " << shape << ")");
    EXPECT_NEAR(zev_flowArea(shape, c.rise, c.span, c.depth), c.area.expected, c.area.tolerance);
    EXPECT_NEAR(zev_wettedPeriteter(shape, c.rise, c.span, c.depth), c.perimeter.expected,
                c.perimeter.tolerance);
    EXPECT_NEAR(zev_flowTopWidth(shape, c.rise, c.span, c.depth), c.topWidth.expected,
                c.topWidth.tolerance);
}

TEST(SectionGeometry, BoxTwentyFourHighByThirtySixWide)
{
    const double e = 1e-9;
    // The tolerance of 1e-9 is tight enough to tell open from full near the roof. At depth
    // 23.999999995 the open formula would give 36 x 23.999999995 = 863.99999982, which is 1.8e-7
    // short of the expected 864. Full perimeter counts the roof: 2 x 24 + 2 x 36 = 120, against 36
    // + 2 x 24 = 84 without it.
    const GeometryCase cases[] = {
        {"dry: the floor is wetted", 1, 24, 36, 0, {0, e}, {36, e}, {36, e}},
        {"half full", 1, 24, 36, 12, {432, e}, {60, e}, {36, e}},
        {"2e-8 below the rise: still open", 1, 24, 36, 23.99999998,
         {863.99999928, e}, {83.99999996, e}, {36, e}},
        {"within 1e-8 of the rise: full, roof included", 1, 24, 36, 23.999999995,
         {864, e}, {120, e}, {36, e}},
        {"at the rise", 1, 24, 36, 24, {864, e}, {120, e}, {36, e}},
        {"above the rise: full, no free surface", 1, 24, 36, 25, {864, e}, {120, e}, {0, 0}},
        {"negative depth: the formulas as they stand", 1, 24, 36, -2,
         {-72, e}, {32, e}, {36, e}},
    };
    for (const GeometryCase &c : cases)
        expectGeometry(c, c.shape);
}

TEST(SectionGeometry, CircleTwentyFourInchesUnderEveryNonBoxShapeCode)
{
    const double e = 1e-9;
    // In the last row the diameter is the mean (20 + 28) / 2 = 24, so depth 22 is still partly
    // full for area and perimeter. Top width is tested against the rise of 20 instead and is
    // therefore already 0. The sliver row uses the chord 2 sqrt(y (D - y)), with y taken as 24.
    const GeometryCase cases[] = {
        {"dry", 0, 24, 24, 0, {0, 0}, {0, 0}, {0, 0}},
        {"quarter depth", 0, 24, 24, 6,
         {72 * (2 * pi / 3 - root3 / 2), e}, {8 * pi, e}, {12 * root3, e}},
        {"half full", 0, 24, 24, 12, {72 * pi, e}, {12 * pi, e}, {24, e}},
        {"three-quarter depth", 0, 24, 24, 18,
         {72 * (4 * pi / 3 + root3 / 2), e}, {16 * pi, e}, {12 * root3, e}},
        {"1e-9 below the crown: full area and perimeter, a sliver of surface", 0, 24, 24,
         24 - 1e-9, {144 * pi, e}, {24 * pi, e}, {2 * std::sqrt(24 * 1e-9), 1e-9}},
        {"at the crown: D sin(pi), zero up to rounding", 0, 24, 24, 24,
         {144 * pi, e}, {24 * pi, e}, {0, 1e-14}},
        {"above the crown", 0, 24, 24, 25, {144 * pi, e}, {24 * pi, e}, {0, 0}},
        {"rise 20, span 28: a 24 in circle, above the rise", 0, 20, 28, 22,
         {434.383, 0.001}, {61.342, 0.001}, {0, 0}},
    };
    for (const GeometryCase &c : cases)
        for (const std::int32_t shape : {0, 2, -1, 7})
            expectGeometry(c, shape);
}

TEST(SectionGeometry, AtTheCrownTheSurfaceIsRoundingNotZero)
{
    // The double nearest to pi lies slightly below pi, so its sine is about 1.2e-16 and the width
    // about 3e-15, positive rather than zero. One step above the rise the early return takes over
    // and the result is exactly 0.
    const double t = zev_flowTopWidth(0, 24, 24, 24);
    EXPECT_GT(t, 0.0);
    EXPECT_EQ(zev_flowTopWidth(0, 24, 24, std::nextafter(24.0, above)), 0.0);
}

// The full-section test is strict: a depth exactly 1e-8 below the top is full. Sections of 2e-8
// make the difference exact.
TEST(SectionGeometry, FullWithinOneHundredMillionthOfTheTopBoundaryIncluded)
{
    // Near 24 a depth of 24 - 1e-8 is rounded, so the difference would not come back as exactly
    // 1e-8. Halving 2e-8 has no rounding, which puts the middle row precisely on the boundary.
    const double top = 2e-8, margin = 1e-8;
    ASSERT_EQ(top - margin, margin);
    struct Row {
        double depth;
        bool full;
    };
    // At depth 1e-8 the remaining height equals the margin and is not greater than it, so the
    // section is full. One step lower leaves slightly more than 1e-8, so it is open.
    const Row rows[] = {{margin, true},
                        {std::nextafter(margin, below), false},
                        {std::nextafter(margin, above), true}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.depth);
        // For the box both branches have simple values, so equality is checked on either side of
        // the boundary.
        EXPECT_EQ(zev_flowArea(1, top, 36, r.depth), r.full ? top * 36 : 36 * r.depth);
        EXPECT_EQ(zev_wettedPeriteter(1, top, 36, r.depth),
                  r.full ? 2 * top + 2 * 36.0 : 36 + 2 * r.depth);
        // A partly full circle has no simple closed value at these depths. The check therefore
        // asks whether the result equals the full-circle constant, and that must be true exactly
        // when the row says full.
        EXPECT_EQ(zev_flowArea(0, top, top, r.depth) == top * top * pi * 0.25, r.full);
        EXPECT_EQ(zev_wettedPeriteter(0, top, top, r.depth) == top * pi, r.full);
    }
}

TEST(SectionGeometry, SurfaceVanishesOnlyStrictlyAboveTheRise)
{
    // The rise of 2e-8 shows that the 1e-8 margin of the full-section test plays no part in the
    // surface test. One step below such a rise the area already counts as full, yet the top width
    // must still be positive.
    for (const double rise : {24.0, 2e-8}) {
        SCOPED_TRACE(rise);
        EXPECT_EQ(zev_flowTopWidth(1, rise, 36, rise), 36.0);
        EXPECT_EQ(zev_flowTopWidth(1, rise, 36, std::nextafter(rise, above)), 0.0);
        EXPECT_GT(zev_flowTopWidth(0, rise, rise, std::nextafter(rise, below)), 0.0);
        EXPECT_EQ(zev_flowTopWidth(0, rise, rise, std::nextafter(rise, above)), 0.0);
    }
}

// The upper-half and lower-half forms of the angle agree at mid-depth.
TEST(SectionGeometry, CircleIsContinuousThroughMidDepth)
{
    for (const double d : {24.0, 60.0, 0.5}) {
        const double mid = d * 0.5;
        // The two depths fall on different branches of the angle, while mid-depth itself uses the
        // lower-half form because the branch test is a strict "greater than". The tolerances scale
        // with d squared for the area and with d for the lengths, so they mean the same for 0.5
        // and 60.
        for (const double y : {std::nextafter(mid, below), std::nextafter(mid, above)}) {
            SCOPED_TRACE(::testing::Message() << "D " << d << ", depth " << y);
            EXPECT_NEAR(zev_flowArea(0, d, d, y), zev_flowArea(0, d, d, mid), 1e-12 * d * d);
            EXPECT_NEAR(zev_wettedPeriteter(0, d, d, y), zev_wettedPeriteter(0, d, d, mid),
                        1e-12 * d);
            EXPECT_NEAR(zev_flowTopWidth(0, d, d, y), zev_flowTopWidth(0, d, d, mid), 1e-12 * d);
        }
    }
}

// Where the arc cosine has no real value, a circle has no water or no free surface.
TEST(SectionGeometry, CircleWithoutRealAngleGivesZeroNotNaN)
{
    struct Row {
        const char *note;
        double rise, span, depth;
        double area, perimeter, topWidth;
    };
    const double fullArea = 144 * pi, fullPerimeter = 24 * pi;
    // At depth -1 in a 24 in circle the cosine would be 1 + 2/24, above 1, so acos has no real
    // value. With no size and no depth it would be 0/0. In the last row the diameter is 24 and the
    // depth 26, so the section is full, but 26 is below the rise of 28 and the early return for
    // the surface does not apply.
    const Row rows[] = {
        {"below the invert", 24, 24, -1, 0, 0, 0},
        {"just below the invert", 24, 24, std::nextafter(0.0, below), 0, 0, 0},
        {"below the invert of a circle of no size", 0, 0, -1, 0, 0, 0},
        {"no size, dry", 0, 0, 0, 0, 0, 0},
        {"no size, depth 1", 0, 0, 1, 0, 0, 0},
        {"rise 28 over span 20: filled past the 24 in crown, below the rise", 28, 20, 26,
         fullArea, fullPerimeter, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.note);
        EXPECT_NEAR(zev_flowArea(0, r.rise, r.span, r.depth), r.area, 1e-9);
        EXPECT_NEAR(zev_wettedPeriteter(0, r.rise, r.span, r.depth), r.perimeter, 1e-9);
        // A NaN compares unequal to everything, so this equality rejects it as well as a wrong
        // number; the two tolerance checks above also fail on NaN.
        EXPECT_EQ(zev_flowTopWidth(0, r.rise, r.span, r.depth), r.topWidth);
    }
}

// The formulas written out term by term, in their order and grouping, where they have a real
// value.
namespace written {
double diameter(double rise, double span) { return (rise + span) * 0.5; }
// The angle at the centre subtended by the water surface. For d = 24 and y = 18 the upper form
// gives 2 pi - 2 acos(0.5) = 4 pi / 3; y = 12 takes the lower form and gives pi.
double angle(double d, double y)
{
    return y > d * 0.5 ? 2 * pi - 2 * std::acos(1 - 2 * (d - y) / d)
                       : 2 * std::acos(1 - 2 * y / d);
}
// Floating-point products and sums depend on their grouping, so rearranging a term here can change
// the last bit and break the comparisons that use it. For d = 24 the factor d * d * 0.125 is 72.
double area(std::int32_t shape, double rise, double span, double y)
{
    if (shape == 1)
        return rise - y > 1e-8 ? span * y : rise * span;
    const double d = diameter(rise, span);
    if (!(d - y > 1e-8))
        return d * d * pi * 0.25;
    const double theta = angle(d, y);
    return d * d * 0.125 * (theta - std::sin(theta));
}
// The wetted arc is the radius times the angle, written as d * theta * 0.5. With d = 24 and theta
// = 4 pi / 3 this gives 16 pi.
double perimeter(std::int32_t shape, double rise, double span, double y)
{
    if (shape == 1)
        return rise - y > 1e-8 ? span + 2 * y : 2 * rise + 2 * span;
    const double d = diameter(rise, span);
    if (!(d - y > 1e-8))
        return d * pi;
    return d * angle(d, y) * 0.5;
}
double topWidth(std::int32_t shape, double rise, double span, double y)
{
    // This test comes first and uses the rise, not the diameter, so for a circle of unequal rise
    // and span the surface may vanish below or above the crown.
    if (y > rise)
        return 0;
    if (shape == 1)
        return span;
    const double d = diameter(rise, span);
    // Half the angle used for area and perimeter, since the chord is d times the sine of the half
    // angle. Depth 6 in a 24 in circle gives acos(0.5) = pi / 3 and a width of 12 sqrt(3).
    const double alpha = y > d * 0.5 ? pi - std::acos(1 - 2 * (d - y) / d)
                                     : std::acos(1 - 2 * y / d);
    return d * std::sin(alpha);
}
}  // namespace written

// Every property, alone or evaluated together with the others (sharing the arc cosine), is the
// bits of the written formula.
TEST(SectionGeometry, EveryPropertyIsTheWrittenFormulaBitForBit)
{
    struct Section {
        std::int32_t shape;
        double rise, span;
    };
    // The box of rise 0 is full at the non-negative depths used here. The two unequal circles
    // share the diameter 24 but have their rise on opposite sides of it, which separates the
    // surface test from the full-section test.
    const Section sections[] = {{1, 24, 36}, {1, 0, 36}, {0, 24, 24},
                                {0, 20, 28}, {0, 28, 20}, {0, 2e-8, 2e-8}};
    // The -0.0 entry matters because sameBits tells it from 0.0: the open box area is 36 * -0.0 =
    // -0.0, and that sign must survive. The sweep added below runs past the crowns and the rises.
    std::vector<double> depths = {0.0, -0.0, 1e-8, 12.0, 13.999999995, 14.0, 23.999999995, 24.0};
    for (double y = 0.0; y < 30.0; y += 0.173)
        depths.push_back(y);
    using zev::hydraulics::needArea;
    using zev::hydraulics::needPerimeter;
    using zev::hydraulics::needTopWidth;
    for (const Section &s : sections) {
        const double d = s.shape == 1 ? s.rise : written::diameter(s.rise, s.span);
        for (const double y : depths) {
            SCOPED_TRACE(::testing::Message() << "shape " << s.shape << ", " << s.rise << " x "
                                              << s.span << ", depth " << y);
            // Beyond the crown the written formula may take acos of a number above 1 and yield
            // NaN, so it cannot act as the reference. Boxes have no such limit and stay in.
            if (y > d && s.shape != 1)
                continue;  // a circle filled past its crown: covered above
            const double a = written::area(s.shape, s.rise, s.span, y);
            const double p = written::perimeter(s.shape, s.rise, s.span, y);
            const double t = written::topWidth(s.shape, s.rise, s.span, y);
            EXPECT_TRUE(sameBits(flowArea(s.shape, s.rise, s.span, y), a));
            EXPECT_TRUE(sameBits(wettedPerimeter(s.shape, s.rise, s.span, y), p));
            EXPECT_TRUE(sameBits(topWidth(s.shape, s.rise, s.span, y), t));
            // Masks 1 to 7 run through the combinations of the three low bits. A property must
            // come out with the same bits whichever others are requested; fields that were not
            // requested are left unchecked.
            for (unsigned needs = 1; needs <= 7; ++needs) {
                const auto w = waterSection(s.shape, s.rise, s.span, y, needs);
                if (needs & needArea) {
                    EXPECT_TRUE(sameBits(w.area, a)) << "needs " << needs;
                }
                if (needs & needPerimeter) {
                    EXPECT_TRUE(sameBits(w.wettedPerimeter, p)) << "needs " << needs;
                }
                if (needs & needTopWidth) {
                    EXPECT_TRUE(sameBits(w.topWidth, t)) << "needs " << needs;
                }
            }
        }
    }
}

}  // namespace
