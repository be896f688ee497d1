// Finite input of any sign or size within design range gives finite results: where a formula
// has no value (a square root or arc cosine out of range, a division by zero), the routine
// returns 0 or the zero state instead.
#include <cmath>

#include "hydraulics/energy_solvers.hpp"
#include "hydraulics_test_support.hpp"

namespace {

// Negative, zero and tiny sizes stand beside ordinary ones. The unequal pairs matter for circles:
// 20 with 28 makes a 24 in diameter, and -24 with 24 makes one of 0.
const double dimensions[] = {-24, -1e-9, 0, 1e-9, 2e-8, 1, 20, 24, 28};
// Depths run from below the invert to far above the crown. With rise 28 and span 20, a depth of 26
// is under the rise yet over the 24 in diameter.
const double depths[] = {-24, -1, -1e-12, 0, 1e-8, 6, 12, 20, 24, 26, 30, 1000};
const double reals[] = {-10, -1e-9, 0, 1e-12, 1e-8, 0.013, 1, 5, 24, 1000};

::testing::AssertionResult finite(const FlowState &s)
{
    // std::isfinite rejects both infinities and NaN. Returning an AssertionResult instead of a
    // bool lets a failure print all five fields.
    if (std::isfinite(s.depth) && std::isfinite(s.velocity) && std::isfinite(s.area) &&
        std::isfinite(s.wettedPerimeter) && std::isfinite(s.froude))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "depth " << s.depth << ", velocity " << s.velocity << ", area " << s.area
           << ", wetted perimeter " << s.wettedPerimeter << ", froude " << s.froude;
}

TEST(FiniteResults, SectionGeometryAndFlowStates)
{
    // Shape 2 is neither the circle (0) nor the box (1), so a shape code outside those two must
    // give finite results as well.
    for (const std::int32_t shape : {1, 0, 2})
        for (const double rise : dimensions)
            for (const double span : dimensions) {
                SCOPED_TRACE(::testing::Message()
                             << "shape " << shape << ", rise " << rise << ", span " << span);
                for (const double y : depths) {
                    EXPECT_TRUE(std::isfinite(zev_flowArea(shape, rise, span, y))) << y;
                    EXPECT_TRUE(std::isfinite(zev_wettedPeriteter(shape, rise, span, y))) << y;
                    EXPECT_TRUE(std::isfinite(zev_flowTopWidth(shape, rise, span, y))) << y;
                }
                for (const double q : reals) {
                    EXPECT_TRUE(finite(zev_pressurizedFlow(shape, rise, span, q))) << q;
                    EXPECT_TRUE(finite(zev_manningFullFlow(shape, rise, span, 0.013, q, 0.01)));
                    EXPECT_TRUE(finite(zev_normalDepth(shape, rise, span, 0.013, q, 0.01))) << q;
                    EXPECT_TRUE(finite(zev_criticalDepth(shape, rise, span, 0.013, q, 0.01)))
                        << q;
                    // The bracket stays at 1e-8 to 24 whatever the section, so for small or
                    // negative sizes its top lies above the section.
                    EXPECT_TRUE(finite(zev::hydraulics::subcriticalDepthAtEnergy(
                        shape, rise, span, 0, 2, q, 1e-8, 24)))
                        << q;
                    EXPECT_TRUE(finite(zev::hydraulics::supercriticalDepthAtEnergy(
                        shape, rise, span, 0, 2, q, 1e-8, 24)))
                        << q;
                }
                // Roughness and slope vary together at a fixed 10 cfs, 100 pairs for each section,
                // so a zero or negative value of one meets each value of the other.
                for (const double n : reals)
                    for (const double s : reals) {
                        EXPECT_TRUE(finite(zev_manningFullFlow(shape, rise, span, n, 10, s)));
                        EXPECT_TRUE(finite(zev_normalDepth(shape, rise, span, n, 10, s)));
                    }
            }
}

TEST(FiniteResults, UniformFlow)
{
    // The same three numbers take a different role in each formula: a is the roughness in
    // zev_manningVelocity but the flow in zev_froudeNumber. All 1000 triples are tried, so each
    // divisor is zero at some point.
    for (const double a : reals)
        for (const double b : reals)
            for (const double c : reals) {
                SCOPED_TRACE(::testing::Message() << a << ", " << b << ", " << c);
                EXPECT_TRUE(std::isfinite(zev_manningVelocity(a, b, c)));
                EXPECT_TRUE(std::isfinite(zev_frictionSlope(a, b, c)));
                EXPECT_TRUE(std::isfinite(zev_froudeNumber(a, b, c)));
                for (const std::int32_t shape : {1, 0}) {
                    EXPECT_TRUE(std::isfinite(zev_manningDiameter(shape, a, b, c)));
                    EXPECT_TRUE(std::isfinite(zev_pressurizedDiameter(shape, a, b)));
                }
            }
}

}  // namespace
