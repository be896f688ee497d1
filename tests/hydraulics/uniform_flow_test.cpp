// Manning velocity, friction slope, Froude number and the two required sizes.
#include <cmath>
#include <limits>

#include "hydraulics_test_support.hpp"

namespace {

using zev::test::About;

const double below = -std::numeric_limits<double>::infinity();
const double threshold = 1e-8;
// Neighbouring doubles of the two limits. The one below zero is the negative number of smallest
// magnitude, so a guard that tolerated slightly negative input would be noticed.
const double justBelowThreshold = std::nextafter(threshold, below);
const double justBelowZero = std::nextafter(0.0, below);

// Design values for n 0.013, R 6 in, S 0.01, a 24 in circle half full (A = 72 pi sq in).
TEST(UniformFlow, DesignValues)
{
    const double halfFullArea = 72 * 3.141592653589793;
    // With R = 0.5 ft the value is 1.49 / 0.013 x 0.5^(2/3) x sqrt(0.01), about 7.2203 ft/s. It is
    // kept unrounded because it is fed back into the friction slope below.
    const double v = zev_manningVelocity(0.013, 6, 0.01);
    struct Row {
        const char *note;
        double value;
        About expected;
    };
    // The friction slope does not return exactly 0.01 because 1.49 squared is 2.2201 while the
    // inverse relation uses 2.22. For the Froude number, 10 cfs through 1.5708 sq ft is 6.366
    // ft/s, and the mean depth is 1.5708 / 2 = 0.7854 ft, so 6.366 / sqrt(32.2 x 0.7854) gives
    // 1.2659. The reversed flow gives the same positive number.
    const Row rows[] = {
        {"Manning velocity", v, {7.2203, 0.0001}},
        {"friction slope at that velocity: 2.2201 / 2.22 times the slope",
         zev_frictionSlope(0.013, v, 6), {0.01 * 2.2201 / 2.22, 1e-9}},
        {"friction slope at 5 ft/s", zev_frictionSlope(0.013, 5, 6), {0.004796, 0.000001}},
        {"Froude number, 10 cfs", zev_froudeNumber(10, 24, halfFullArea), {1.2659, 0.0001}},
        {"Froude number, -10 cfs", zev_froudeNumber(-10, 24, halfFullArea), {1.2659, 0.0001}},
        {"Froude number without a surface", zev_froudeNumber(10, 0, halfFullArea), {0, 0}},
        {"Manning size, circle", zev_manningDiameter(0, 0.013, 10, 0.01), {17.674, 0.001}},
        {"Manning size, box", zev_manningDiameter(1, 0.013, 10, 0.01), {21.361, 0.001}},
        {"Manning size, shape 2 is a circle", zev_manningDiameter(2, 0.013, 10, 0.01),
         {17.674, 0.001}},
        {"pressurized size, circle: 2 sq ft", zev_pressurizedDiameter(0, 10, 5),
         {12 * std::sqrt(8 / 3.141592653589793), 1e-12}},
        {"pressurized size, box: 2 sq ft", zev_pressurizedDiameter(1, 10, 5),
         {12 * std::sqrt(2.0), 1e-12}},
        {"Manning velocity on a flat slope", zev_manningVelocity(0.013, 6, 0), {0, 0}},
        {"Manning velocity at no radius", zev_manningVelocity(0.013, 0, 0.01), {0, 0}},
    };
    for (const Row &r : rows)
        EXPECT_NEAR(r.value, r.expected.expected, r.expected.tolerance) << r.note;
}

// Each guard at its threshold and one step either side. Below 1e-8 means strictly below, so
// 1e-8 itself passes; below 0 likewise lets 0 through.
TEST(UniformFlow, GuardsAtTheirExactThresholds)
{
    const double area1e8SqFt = 1.44e-6;  // exactly 1e-8 sq ft once divided by 144
    // The area is passed in square inches but guarded in square feet. Unless this division lands
    // exactly on the limit, the two Froude area rows would not straddle it, so the test stops
    // here.
    ASSERT_EQ(area1e8SqFt / 144, threshold);
    struct Row {
        const char *note;
        double value;
        bool refused;  // the guard returns exactly 0
    };
    // The guards differ by argument. Slope and radius of the velocity formula are refused only
    // below 0, since at 0 the formula itself yields 0. A reversed velocity of -5 is refused in the
    // friction slope, where squaring would otherwise hide the sign. The pressurized size divides
    // by velocity, so it refuses 0 and -0.0 but accepts 1e-12; no 1e-8 limit applies there.
    const Row rows[] = {
        {"velocity: n at 1e-8", zev_manningVelocity(threshold, 6, 0.01), false},
        {"velocity: n below", zev_manningVelocity(justBelowThreshold, 6, 0.01), true},
        {"velocity: slope below 0 (no root of it)", zev_manningVelocity(0.013, 6, justBelowZero),
         true},
        {"velocity: radius below 0 (no power of it)",
         zev_manningVelocity(0.013, justBelowZero, 0.01), true},
        {"friction: n at 1e-8", zev_frictionSlope(threshold, 5, 6), false},
        {"friction: n below", zev_frictionSlope(justBelowThreshold, 5, 6), true},
        {"friction: velocity at 1e-8", zev_frictionSlope(0.013, threshold, 6), false},
        {"friction: velocity below", zev_frictionSlope(0.013, justBelowThreshold, 6), true},
        {"friction: reversed velocity", zev_frictionSlope(0.013, -5, 6), true},
        {"friction: radius at 1e-8", zev_frictionSlope(0.013, 5, threshold), false},
        {"friction: radius below", zev_frictionSlope(0.013, 5, justBelowThreshold), true},
        {"Froude: area at 1e-8 sq ft", zev_froudeNumber(10, 24, area1e8SqFt), false},
        {"Froude: area below", zev_froudeNumber(10, 24, std::nextafter(area1e8SqFt, below)),
         true},
        {"Froude: a negative top width (no root of it)",
         zev_froudeNumber(10, justBelowZero, 226), true},
        {"Manning size: slope at 1e-8", zev_manningDiameter(0, 0.013, 10, threshold), false},
        {"Manning size: slope below", zev_manningDiameter(0, 0.013, 10, justBelowThreshold),
         true},
        {"Manning size: n at 1e-8", zev_manningDiameter(0, threshold, 10, 0.01), false},
        {"Manning size: n below", zev_manningDiameter(0, justBelowThreshold, 10, 0.01), true},
        {"Manning size: flow at 1e-8", zev_manningDiameter(1, 0.013, threshold, 0.01), false},
        {"Manning size: flow below", zev_manningDiameter(1, 0.013, justBelowThreshold, 0.01),
         true},
        {"pressurized size: flow at 1e-8", zev_pressurizedDiameter(0, threshold, 5), false},
        {"pressurized size: flow below", zev_pressurizedDiameter(0, justBelowThreshold, 5),
         true},
        {"pressurized size: velocity below 0", zev_pressurizedDiameter(0, 10, -1), true},
        {"pressurized size: velocity 0 (no infinite conduit)",
         zev_pressurizedDiameter(0, 10, 0), true},
        {"pressurized size: velocity -0", zev_pressurizedDiameter(1, 10, -0.0), true},
        {"pressurized size: a small velocity", zev_pressurizedDiameter(1, 10, 1e-12), false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.note);
        // Infinity would satisfy the "greater than 0" check below, so finiteness is required
        // separately.
        EXPECT_TRUE(std::isfinite(r.value));
        if (r.refused) {
            // A refusal must be a plain 0. An accepted value merely has to be positive, because
            // the magnitudes are covered by the design values.
            EXPECT_EQ(r.value, 0.0);
        } else {
            EXPECT_GT(r.value, 0.0);
        }
    }
}

}  // namespace
