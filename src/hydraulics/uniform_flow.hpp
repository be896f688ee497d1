// Closed-form uniform-flow relations and required sizes (US customary units).
//
// Manning roughness n dimensionless; slopes ft/ft; hydraulic radius, top width and sizes in inches;
// areas in square inches; flows in cfs; velocities in ft/s. Guarded input gives 0.
#pragma once

#include <cstdint>

namespace zev::hydraulics {

// Manning's equation in US customary units: V = (1.49 / n) R^(2/3) S^(1/2), R in feet.
inline constexpr double manningConstant = 1.49;            // ft^(1/3)/s
inline constexpr double velocityRadiusExponent = 2.0 / 3.0;  // the double nearest 2/3
// The same equation solved for the slope: Sf = n^2 V^2 / (2.22 R^(4/3)), with the divisor 2.22
// (not 1.49^2 = 2.2201).
inline constexpr double frictionSlopeDivisor = 2.22;
inline constexpr double frictionRadiusExponent = 4.0 / 3.0;  // the double nearest 4/3

// V (ft/s) from n, hydraulic radius R (in) and slope S.
double manningVelocity(double manningN, double hydraulicRadius, double slope) noexcept;
// Sf (ft/ft) from n, velocity V (ft/s) and hydraulic radius R (in).
double frictionSlope(double manningN, double velocity, double hydraulicRadius) noexcept;
// Froude number from flow Q (cfs), top width T (in) and flow area A (sq in).
double froudeNumber(double flow, double topWidth, double area) noexcept;
// Size (in) Manning's equation requires for Q at slope S.
double manningSize(std::int32_t shape, double manningN, double flow, double slope) noexcept;
// Size (in) whose full section carries Q at velocity V.
double pressurizedSize(std::int32_t shape, double flow, double velocity) noexcept;

}  // namespace zev::hydraulics
