// Unit steps of the host: the library's records hold conduit sizes and depths in inches and
// lengths and elevations in feet; files from other programs may hold metres.
#pragma once

#include "zev.h"

namespace zev::cli {

inline constexpr double metresPerFoot = 0.3048;  // the international foot, exactly

inline constexpr double inchesToFeet(double inches) { return inches / ZEV_INCHES_PER_FOOT; }
inline constexpr double feetToInches(double feet) { return feet * ZEV_INCHES_PER_FOOT; }
inline constexpr double metresToFeet(double metres) { return metres / metresPerFoot; }

}  // namespace zev::cli
