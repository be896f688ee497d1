#include "rainfall/formula_fit.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "zev.h"

namespace zev::cli::rainfall {

namespace {

constexpr std::size_t formulaConstants = 3;  // coefficient, time offset, exponent
// Offsets searched, min. Fitted offsets of design storms lie between a few minutes and a quarter
// of an hour; beyond two hours the offset would outweigh every duration a sewer is designed for.
constexpr double largestOffset = 120;
constexpr double offsetScanStep = 0.25;   // min, of the first, coarse search
constexpr double offsetTolerance = 1e-9;  // min, where the golden-section search stops
const double goldenSection = (std::sqrt(5.0) - 1) / 2;

double square(double x) { return x * x; }

// The curve in logs: ln t and ln i at each point fitted.
struct LogPoint {
    double minutes;
    double logIntensity;
};

// The straight line through the log points for one time offset, with its residual sum of squares.
struct LineFit {
    double logCoefficient;
    double exponent;
    double residualSquares;
};

LineFit lineFit(const std::vector<LogPoint> &points, double offset)
{
    // Sums about the means, so that the slope keeps its digits when ln(t + b) varies little.
    double meanX = 0, meanY = 0;
    for (const LogPoint &p : points) {
        meanX += std::log(p.minutes + offset);
        meanY += p.logIntensity;
    }
    const double n = static_cast<double>(points.size());
    meanX /= n;
    meanY /= n;
    double sxx = 0, sxy = 0;
    for (const LogPoint &p : points) {
        const double dx = std::log(p.minutes + offset) - meanX;
        sxx += dx * dx;
        sxy += dx * (p.logIntensity - meanY);
    }
    const double slope = sxy / sxx;
    LineFit fit{meanY - slope * meanX, -slope, 0};
    for (const LogPoint &p : points)
        fit.residualSquares += square(
            p.logIntensity - (fit.logCoefficient - fit.exponent * std::log(p.minutes + offset)));
    return fit;
}

// The offset in [0, largestOffset] of least residual: a coarse scan, then a golden-section search
// about the best step (the residual is smooth and has one minimum near it).
double bestOffset(const std::vector<LogPoint> &points)
{
    const auto residual = [&](double b) { return lineFit(points, b).residualSquares; };
    double best = 0;
    double bestResidual = residual(0);
    const int steps = static_cast<int>(largestOffset / offsetScanStep);
    for (int k = 1; k <= steps; ++k) {
        const double b = k * offsetScanStep;
        if (const double r = residual(b); r < bestResidual) {
            best = b;
            bestResidual = r;
        }
    }
    double lo = std::max(0.0, best - offsetScanStep);
    double hi = std::min(largestOffset, best + offsetScanStep);
    double x1 = hi - goldenSection * (hi - lo);
    double x2 = lo + goldenSection * (hi - lo);
    double r1 = residual(x1), r2 = residual(x2);
    while (hi - lo > offsetTolerance) {
        if (r1 <= r2) {
            hi = x2;
            x2 = x1;
            r2 = r1;
            x1 = hi - goldenSection * (hi - lo);
            r1 = residual(x1);
        } else {
            lo = x1;
            x1 = x2;
            r1 = r2;
            x2 = lo + goldenSection * (hi - lo);
            r2 = residual(x2);
        }
    }
    const double refined = (lo + hi) / 2;
    return residual(refined) < bestResidual ? refined : best;
}

}  // namespace

double formulaIntensity(const IntensityFormula &formula, double minutes)
{
    return zev_calcIntensity(formula.coefficient, minutes, 1.0, formula.timeOffset,
                             formula.exponent);
}

FormulaFit fittedFormula(std::span<const IntensityPoint> points, FitRange range)
{
    if (!(range.shortest > 0 && range.longest > range.shortest))
        throw UsageError(fmt::format("the fit range {:g} to {:g} min is not a range of durations",
                                     range.shortest, range.longest));
    std::vector<LogPoint> fitted;
    for (const IntensityPoint &p : points)
        if (p.minutes >= range.shortest && p.minutes <= range.longest)
            fitted.push_back({p.minutes, std::log(p.intensity)});
    if (fitted.size() < formulaConstants)
        throw UsageError(fmt::format("the fit range {:g} to {:g} min holds {} of the file's "
                                     "durations; the formula's {} constants need at least {}",
                                     range.shortest, range.longest, fitted.size(), formulaConstants,
                                     formulaConstants));
    const double offset = bestOffset(fitted);
    const LineFit line = lineFit(fitted, offset);
    FormulaFit fit{
        {std::exp(line.logCoefficient), offset, line.exponent}, range, fitted.size(), 0, 0};
    for (const IntensityPoint &p : points) {
        if (p.minutes < range.shortest || p.minutes > range.longest)
            continue;
        const double error =
            std::abs(formulaIntensity(fit.formula, p.minutes) - p.intensity) / p.intensity;
        if (error > fit.largestRelativeError) {
            fit.largestRelativeError = error;
            fit.worstMinutes = p.minutes;
        }
    }
    return fit;
}

}  // namespace zev::cli::rainfall
