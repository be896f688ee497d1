// Rainfall intensity (in/hr) against storm duration (min): a power formula with four coefficients
// and a seven-point table at 5, 10, 20, 30, 40, 60 and 120 minutes, in both directions.
#pragma once

#include "zev.h"

namespace zev::hydrology {

// I(t) = c1 * c2 / (offset + t)^exponent.
double formulaIntensity(double c1, double t, double c2, double offset, double exponent) noexcept;
// The formula solved for the duration; not limited in either direction.
double formulaDuration(double intensity, double c1, double c2, double offset,
                       double exponent) noexcept;
// Intensity at t from the table; 0 below t = 0, the last point from 120 min on.
double tableIntensity(double t, const double table[7]) noexcept;
// Duration at an intensity from the table read backwards on its falling segments; 5 to 120 min.
double tableDuration(double intensity, const double table[7]) noexcept;
// Ordinate at x of the line through (x1, y1) and (x2, y2).
double linterp(double y1, double x1, double y2, double x2, double x) noexcept;

// The relation the parameter block selects (useIdfTable nonzero: the table), read at the call.
double lookupIntensity(const SystemParam &param, double t) noexcept;
double lookupDuration(const SystemParam &param, double intensity) noexcept;

}  // namespace zev::hydrology
