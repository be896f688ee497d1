// Times of concentration of a local catchment and the small rational-method formulas.
//
// Glossary:
//   C     runoff coefficient (dimensionless)
//   L     flow length (ft): overland, channel or the whole flow path
//   S     overland slope (ft/ft)
//   V     channel velocity (ft/s)
//   Ti    initial (overland flow) time (min)
//   Tt    channel travel time (min)
//   Tr    regional time of concentration (min), a cap that depends on the path length alone
//   Tmin  minimum time of concentration (min): 5 for an urban area, 10 otherwise
//   p, i  a percentage and its fraction p / 100
//
// The water's time to the inlet is the overland time plus the channel time, held below the
// regional value where the caller asks for the cap and raised to the minimum in any case; the
// minimum is applied last, so it wins when both apply. Only the two divisions by an exact zero
// (a flat overland slope, a channel without velocity) are guarded, by a time of 0; every other
// input is evaluated on the formulas as they stand.
#include "hydrology/concentration_times.hpp"

#include <cmath>

#include "core/units.hpp"

namespace zev::hydrology {

namespace {

// Overland flow time Ti = 0.395 (1.1 - C) L^0.5 / S^0.33, L in ft and S in ft/ft, Ti in min.
constexpr double overlandTimeFactor = 0.395;
constexpr double overlandCoeffOffset = 1.1;
constexpr double overlandLengthExponent = 0.5;
constexpr double overlandSlopeExponent = 0.33;

// Regional cap: 10 min plus one minute for every 180 ft of flow path.
constexpr double regionalFeetPerMinute = 180;
constexpr double regionalBaseMinutes = 10;

constexpr double urbanMinimumTcMinutes = 5;
constexpr double ruralMinimumTcMinutes = 10;

// Conveyance coefficient: a polyline through (5, 7), (20, 15) and (40, 20), flat at 20 up to
// x = 100 and 0 outside 0 <= x < 100.
constexpr double conveyanceLowSlope = 0.5333333333333333;  // 8/15 per unit of x, 5 to 20
constexpr double conveyanceMidSlope = 0.25;                // per unit of x, 20 to 40
constexpr double conveyanceLowX = 5;
constexpr double conveyanceLowValue = 7;
constexpr double conveyanceMidX = 20;
constexpr double conveyanceMidValue = 15;
constexpr double conveyanceHighX = 40;
constexpr double conveyanceHighValue = 20;
constexpr double conveyanceLimitX = 100;

// Tp = 0.39 (i^2 - 0.36 i + 0.07) / (i^2 - 0.49 i + 0.15) (x - 6 i). Neither quadratic has a real
// root, so the quotient is defined and positive for every i.
constexpr double tpFactor = 0.39;
constexpr double tpNumeratorLinear = 0.36;
constexpr double tpNumeratorConstant = 0.07;
constexpr double tpDenominatorLinear = 0.49;
constexpr double tpDenominatorConstant = 0.15;
constexpr double tpShiftPerFraction = 6;
constexpr double percentPerFraction = 100;

}  // namespace

double initialFlowTime(double runoffCoeff, double overlandLengthFt, double overlandSlope) noexcept
{
    if (overlandSlope == 0)
        return 0;
    return overlandTimeFactor * (overlandCoeffOffset - runoffCoeff)
           * std::pow(overlandLengthFt, overlandLengthExponent)
           / std::pow(overlandSlope, overlandSlopeExponent);
}

double flowTravelTime(double lengthFt, double velocity) noexcept
{
    if (velocity == 0)
        return 0;
    return lengthFt / (secondsPerMinute * velocity);
}

double regionalTc(double flowPathLengthFt) noexcept
{
    return flowPathLengthFt / regionalFeetPerMinute + regionalBaseMinutes;
}

double minimumTc(double runoffCoeff, double urbanLimit) noexcept
{
    // A coefficient equal to the limit counts as urban.
    if (urbanLimit > runoffCoeff)
        return ruralMinimumTcMinutes;
    return urbanMinimumTcMinutes;
}

double timeOfConcentration(double t1, double t2, double minTc, double regionalTcCap, double a,
                           double b) noexcept
{
    double t = t1 + t2;
    if (t > regionalTcCap && b > a)
        t = regionalTcCap;
    if (minTc > t)
        t = minTc;
    return t;
}

double cappedOverlandLength(double lengthFt, double maxLengthFt) noexcept
{
    return lengthFt > maxLengthFt ? maxLengthFt : lengthFt;
}

double channelLength(double totalLengthFt, double overlandLengthFt) noexcept
{
    return totalLengthFt > overlandLengthFt ? totalLengthFt - overlandLengthFt : 0;
}

double conveyanceCoeff(double x) noexcept
{
    if (x < 0)
        return 0;
    // The first segment's line continues below x = 5, down to 13/3 at x = 0.
    if (x < conveyanceMidX)
        return conveyanceLowValue + (x - conveyanceLowX) * conveyanceLowSlope;
    if (x < conveyanceHighX)
        return conveyanceMidValue + (x - conveyanceMidX) * conveyanceMidSlope;
    if (x < conveyanceLimitX)
        return conveyanceHighValue;
    // x = 100 itself is outside the relation.
    return 0;
}

double tpValue(double x, double percent) noexcept
{
    const double i = percent / percentPerFraction;
    const double numerator = i * i - tpNumeratorLinear * i + tpNumeratorConstant;
    const double denominator = i * i - tpDenominatorLinear * i + tpDenominatorConstant;
    return tpFactor * numerator / denominator * (x - tpShiftPerFraction * i);
}

double rationalFlow(double c, double i, double a) noexcept
{
    return c * i * a;
}

}  // namespace zev::hydrology
