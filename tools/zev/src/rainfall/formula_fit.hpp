// The library's intensity formula fitted to a precipitation-frequency curve.
//
// The library evaluates i = idfCoeff1 idfCoeff2 / (t + idfTimeOffset)^idfExponent (in/hr, t and
// the offset in min); only the product of the two coefficients counts. In logs the formula is
// straight for a given offset b:
//
//   ln i = ln C - n ln(t + b)
//
// so for each b the coefficient C and exponent n follow by linear least squares, and b is the one
// whose residual sum of squares is least. Least squares on log intensity weighs each duration by
// its relative error, which is what a design intensity is judged by.
#pragma once

#include <cstddef>
#include <span>

#include "rainfall/intensity_points.hpp"

namespace zev::cli::rainfall {

// The durations fitted, min, both ends included.
struct FitRange {
    double shortest = 5;
    double longest = 120;
};

// i = coefficient / (t + timeOffset)^exponent, in/hr, t in min.
struct IntensityFormula {
    double coefficient;  // in/hr min^exponent: idfCoeff1 with idfCoeff2 = 1
    double timeOffset;   // min
    double exponent;
};

struct FormulaFit {
    IntensityFormula formula;
    FitRange range;
    std::size_t points;           // of the curve within the range
    double largestRelativeError;  // |formula - curve| / curve, at the worst point fitted
    double worstMinutes;          // the duration of that point
};

// The formula's intensity at `minutes`, as the library evaluates it.
double formulaIntensity(const IntensityFormula &formula, double minutes);

// The formula fitted to the points within `range`. Throws UsageError when the range is not a
// range of durations or holds fewer points than the formula has constants.
FormulaFit fittedFormula(std::span<const IntensityPoint> points, FitRange range = {});

}  // namespace zev::cli::rainfall
