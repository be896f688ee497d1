// Mean velocity of a flow through a flow area, and the velocity head it carries.
//
// Flow Q in cfs, flow area A in sq in, velocity V in ft/s, head in ft.
#pragma once

#include "core/units.hpp"

namespace zev::hydraulics {

inline constexpr double gravity = 32.2;  // ft/s^2

// 2g, the divisor of a velocity head V^2 / 2g (ft/s^2). Doubling is exact in binary, so this is
// the double nearest to 64.4.
inline constexpr double twiceGravity = 2.0 * gravity;
static_assert(twiceGravity == 64.4);

// V = 144 Q / A (ft/s): the area in square feet is A / 144, and 144 multiplies the flow first.
inline double meanVelocity(double flow, double areaSqIn) noexcept
{
    return (squareInchesPerSquareFoot * flow) / areaSqIn;
}

// V^2 / 2g (ft).
inline double velocityHead(double velocity) noexcept
{
    return (velocity * velocity) / twiceGravity;
}

}  // namespace zev::hydraulics
