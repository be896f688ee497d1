// Rainfall intensity against storm duration, from the power formula or the seven-point table.
//
// Glossary:
//   t        storm duration (min)
//   I, i     rainfall intensity (in/hr)
//   c1, c2   the two factors of the formula's numerator; only their product matters
//   offset   minutes added to the duration in the formula's denominator
//   exponent exponent of the formula's denominator
//   I5..I120 tabulated intensities at 5, 10, 20, 30, 40, 60 and 120 min
//
// Intensity-duration curves fall as the duration grows. The formula is evaluated as it stands,
// without guards: a base offset + t at or below zero gives whatever the power function gives, and
// the host sees it. The table is read as a polyline through its seven points, starting from (0, 0)
// and held flat at I120 beyond two hours; read backwards it only ever uses falling segments, so a
// flat or partly rising table still yields a duration between 5 and 120 min without dividing by
// zero.
#include "hydrology/intensity.hpp"

#include <cmath>

namespace zev::hydrology {

namespace {

constexpr int tablePoints = 7;
// Durations (min) at which the table's intensities stand, in the table's order.
constexpr double tableDurations[tablePoints] = ZEV_IDF_TABLE_MINUTES;
constexpr double shortestTableDuration = tableDurations[0];
constexpr double longestTableDuration = tableDurations[tablePoints - 1];

// The block is packed on 4-byte boundaries, so its table is copied out value by value rather than
// read through a pointer that might be misaligned.
struct IdfTable {
    double intensity[tablePoints];
};

IdfTable idfTableOf(const SystemParam &param) noexcept
{
    IdfTable table;
    for (int k = 0; k < tablePoints; ++k)
        table.intensity[k] = param.idfTable[k];
    return table;
}

}  // namespace

double formulaIntensity(double c1, double t, double c2, double offset, double exponent) noexcept
{
    return c1 * c2 / std::pow(offset + t, exponent);
}

double formulaDuration(double intensity, double c1, double c2, double offset,
                       double exponent) noexcept
{
    return std::pow(c1 * c2 / intensity, 1 / exponent) - offset;
}

double tableIntensity(double t, const double table[7]) noexcept
{
    if (t < 0)
        return 0;
    // Before the first tabulated storm the curve is the straight line from the origin to (5, I5).
    if (t < shortestTableDuration)
        return t * (table[0] / shortestTableDuration);
    // A tabulated duration belongs to the segment that starts there, so it yields its own
    // intensity exactly.
    for (int k = 0; k + 1 < tablePoints; ++k) {
        const double ta = tableDurations[k];
        const double tb = tableDurations[k + 1];
        if (t < tb)
            return table[k] + (table[k + 1] - table[k]) / (tb - ta) * (t - ta);
    }
    return table[tablePoints - 1];
}

double tableDuration(double intensity, const double table[7]) noexcept
{
    if (intensity >= table[0])
        return shortestTableDuration;
    // The first falling segment that brackets the intensity, its longer end included. A flat or
    // rising segment never passes this test, so the interpolation's divisor Ia - Ib is positive.
    for (int k = 0; k + 1 < tablePoints; ++k) {
        const double ia = table[k];
        const double ib = table[k + 1];
        if (ia > intensity && intensity >= ib)
            return linterp(tableDurations[k + 1], ib, tableDurations[k], ia, intensity);
    }
    // Lighter than the two-hour storm.
    return longestTableDuration;
}

double linterp(double y1, double x1, double y2, double x2, double x) noexcept
{
    return y1 + (y2 - y1) / (x2 - x1) * (x - x1);
}

double lookupIntensity(const SystemParam &param, double t) noexcept
{
    if (param.useIdfTable != 0) {
        const IdfTable table = idfTableOf(param);
        return tableIntensity(t, table.intensity);
    }
    return formulaIntensity(param.idfCoeff1, t, param.idfCoeff2, param.idfTimeOffset,
                            param.idfExponent);
}

double lookupDuration(const SystemParam &param, double intensity) noexcept
{
    if (param.useIdfTable != 0) {
        const IdfTable table = idfTableOf(param);
        return tableDuration(intensity, table.intensity);
    }
    return formulaDuration(intensity, param.idfCoeff1, param.idfCoeff2, param.idfTimeOffset,
                           param.idfExponent);
}

}  // namespace zev::hydrology
