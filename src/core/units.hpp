// Units and thresholds shared by every subsystem.
//
// Conduit dimensions and depths are in inches and flow areas in square inches, as the records hold
// them; lengths and elevations are in feet. Inside the formulas a dimension becomes feet by
// dividing by 12 and an area becomes square feet by dividing by 144.
#pragma once

#include "zev.h"

namespace zev {

// A real below this counts as absent or zero; it is also the tolerance of every iterative search.
inline constexpr double presenceThreshold = ZEV_PRESENCE_THRESHOLD;

inline constexpr double inchesPerFoot = ZEV_INCHES_PER_FOOT;
inline constexpr double squareInchesPerSquareFoot = 144.0;

inline constexpr double pi = 3.141592653589793;

// A length in ft over a velocity in ft/s is seconds; travel times are in minutes.
inline constexpr double secondsPerMinute = 60.0;

inline constexpr double inchesToFeet(double inches) { return inches / inchesPerFoot; }
inline constexpr double squareInchesToSquareFeet(double sqIn)
{
    return sqIn / squareInchesPerSquareFoot;
}

}  // namespace zev
