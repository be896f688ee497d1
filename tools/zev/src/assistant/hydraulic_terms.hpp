// The few hydraulic quantities the assistant states in its explanations, in the record's units.
#pragma once

#include <cmath>

#include "zev.h"

namespace zev::cli::assistant {

inline constexpr double presenceThreshold = ZEV_PRESENCE_THRESHOLD;
inline constexpr double inchesPerFoot = ZEV_INCHES_PER_FOOT;
// Twice the acceleration of gravity, ft/s^2: a velocity head is v * v / 64.4.
inline constexpr double twiceGravity = 64.4;

inline double inchesToFeet(double in) { return in / inchesPerFoot; }

// ft, of a velocity in ft/s.
inline double velocityHead(double velocity) { return velocity * velocity / twiceGravity; }

// ft/s, of a velocity head in ft.
inline double velocityOfHead(double headFt)
{
    return headFt > 0 ? std::sqrt(headFt * twiceGravity) : 0;
}

}  // namespace zev::cli::assistant
