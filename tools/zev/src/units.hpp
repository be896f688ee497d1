// Unit steps of the host: the library's records hold conduit sizes and depths in inches and
// lengths and elevations in feet; files from other programs may hold metres.
#pragma once

namespace zev::cli {

inline constexpr double inchesPerFoot = 12.0;
inline constexpr double metresPerFoot = 0.3048;  // the international foot, exactly

inline constexpr double inchesToFeet(double inches) { return inches / inchesPerFoot; }
inline constexpr double feetToInches(double feet) { return feet * inchesPerFoot; }
inline constexpr double metresToFeet(double metres) { return metres / metresPerFoot; }

// The library's test of whether a real is present: below it a value counts as absent.
inline constexpr double presenceThreshold = 1e-8;

}  // namespace zev::cli
