// Times of concentration (min) and the small rational-method formulas. Lengths ft, slopes ft/ft,
// velocities ft/s.
#pragma once

namespace zev::hydrology {

// Overland flow time of the catchment's farthest point; 0 on a slope of exactly 0.
double initialFlowTime(double runoffCoeff, double overlandLengthFt, double overlandSlope) noexcept;
// Time to travel a length at a velocity; 0 at a velocity of exactly 0.
double flowTravelTime(double lengthFt, double velocity) noexcept;
// Regional cap on the time of concentration, from the flow path's length alone.
double regionalTc(double flowPathLengthFt) noexcept;
// 5 min when the coefficient is at least the urban limit, otherwise 10 min.
double minimumTc(double runoffCoeff, double urbanLimit) noexcept;
// t1 + t2, held at the regional cap when b > a, then raised to the minimum.
double timeOfConcentration(double t1, double t2, double minTc, double regionalTcCap, double a,
                           double b) noexcept;
// The overland length, no longer than its cap (ft).
double cappedOverlandLength(double lengthFt, double maxLengthFt) noexcept;
// What remains of the flow path beyond its overland part, never below 0 (ft).
double channelLength(double totalLengthFt, double overlandLengthFt) noexcept;
// Piecewise linear in x from 0 to 100; 0 outside that range, 100 itself included.
double conveyanceCoeff(double x) noexcept;
// Tp relation in the units of x, with a percentage.
double tpValue(double x, double percent) noexcept;
// Peak flow as the product of runoff coefficient, intensity and area, with no unit factor.
double rationalFlow(double c, double i, double a) noexcept;

}  // namespace zev::hydrology
