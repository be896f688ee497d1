// Manning velocity, friction slope, Froude number and the two required sizes.
//
// Glossary:
//   n   Manning roughness
//   R   hydraulic radius, flow area over wetted perimeter (in; feet inside the formulas)
//   S   slope of the conduit or of the energy grade (ft/ft)
//   V   mean velocity (ft/s)
//   Q   flow (cfs)
//   T   top width (in)
//   A   flow area (sq in)
//   D   required size: a circle's diameter or a box's side (in)
//
// Every guard refuses a meaningless input by returning 0, which callers read as "no value".
#include "hydraulics/uniform_flow.hpp"

#include <cmath>

#include "core/units.hpp"
#include "hydraulics/section_geometry.hpp"
#include "hydraulics/velocity_head.hpp"

namespace zev::hydraulics {

namespace {

// Manning's equation solved for the size that carries Q at slope S: D = 12 (k n Q / S^(1/2))^0.375
// (in), with one coefficient k for each shape.
constexpr double circleSizeCoefficient = 2.16;
constexpr double boxSizeCoefficient = 3.58;
constexpr double sizeExponent = 0.375;

// The full area that carries Q at V is Q / V (sq ft); its side is √(k Q / V), with k = 1 for the
// side of a square and 4 / π for the diameter of a circle.
constexpr double boxAreaFactor = 1.0;
constexpr double circleAreaFactor = 4.0 / pi;

}  // namespace

double manningVelocity(double manningN, double hydraulicRadius, double slope) noexcept
{
    // A flat or a dry conduit passes the guards and gets V = 0 from the formula.
    if (manningN < presenceThreshold || slope < 0.0 || hydraulicRadius < 0.0)
        return 0.0;
    return (manningConstant / manningN) *
           std::pow(inchesToFeet(hydraulicRadius), velocityRadiusExponent) * std::sqrt(slope);
}

double frictionSlope(double manningN, double velocity, double hydraulicRadius) noexcept
{
    // A velocity must be present and positive: a reversed flow gets no friction slope.
    if (manningN < presenceThreshold || velocity < presenceThreshold ||
        hydraulicRadius < presenceThreshold)
        return 0.0;
    return ((manningN * manningN) * (velocity * velocity)) /
           (frictionSlopeDivisor *
            std::pow(inchesToFeet(hydraulicRadius), frictionRadiusExponent));
}

double froudeNumber(double flow, double topWidth, double area) noexcept
{
    // Fr = V / √(g A / T): the mean velocity over the celerity of a small wave at the hydraulic
    // depth A / T, squared under the root so that the sign of the flow does not matter.
    const double areaSqFt = squareInchesToSquareFeet(area);
    const double topWidthFt = inchesToFeet(topWidth);
    if (areaSqFt < presenceThreshold || topWidthFt < 0.0)
        return 0.0;
    return std::sqrt(topWidthFt * (flow * flow) /
                     (gravity * ((areaSqFt * areaSqFt) * areaSqFt)));
}

double manningSize(std::int32_t shape, double manningN, double flow, double slope) noexcept
{
    if (slope < presenceThreshold || manningN < presenceThreshold || flow < presenceThreshold)
        return 0.0;
    const double k = shape == boxShape ? boxSizeCoefficient : circleSizeCoefficient;
    return inchesPerFoot * std::pow(k * manningN * flow / std::sqrt(slope), sizeExponent);
}

double pressurizedSize(std::int32_t shape, double flow, double velocity) noexcept
{
    // A velocity of 0 is refused with the negative ones: no finite conduit carries a flow at rest.
    if (flow < presenceThreshold || !(velocity > 0.0))
        return 0.0;
    const double k = shape == boxShape ? boxAreaFactor : circleAreaFactor;
    return inchesPerFoot * std::sqrt(k * flow / velocity);
}

}  // namespace zev::hydraulics
