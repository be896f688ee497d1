#include "interchange/swmm_import_levels.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/units.hpp"

namespace zev::cli::swmm {

namespace {

constexpr std::int32_t circleShape = 0;

// Conduit sizes come back to a thousandth of an inch: a size written in ft to six decimals, such
// as 1.333333 ft, is 16 in again.
double sizeInches(double feet)
{
    constexpr double steps = 1000.0;
    return std::round(feetToInches(feet) * steps) / steps;
}

// A slope from two inverts carries the rounding of their difference: 1.44 ft over 320 ft comes
// out 0.004499999999999993. To twelve decimals it is the slope the inverts were set from.
double roundedSlope(double slope)
{
    constexpr double steps = 1e12;
    return std::round(slope * steps) / steps;
}

bool metricFlowUnits(const std::string &units)
{
    return units == "CMS" || units == "LPS" || units == "MLD";
}

}  // namespace

double lengthScaleOf(const Model &m)
{
    return metricFlowUnits(m.flowUnits) ? 1.0 / metresPerFoot : 1.0;
}

double TreeLevels::offsetElevation(double offset, const Node &node) const
{
    return m_.linkOffsets == "ELEVATION" ? offset * lengthScale_
                                         : node.invert + offset * lengthScale_;
}

double TreeLevels::crownOf(std::size_t conduit, double invert) const
{
    return invert + m_.sections[t_.section[conduit]].geom1 * lengthScale_;
}

double TreeLevels::highestIncomingCrown(std::size_t n) const
{
    double crown = t_.nodes[n].invert;
    for (std::size_t k : t_.incoming[n])
        crown = std::max(crown, crownOf(k, offsetElevation(m_.conduits[k].outOffset, t_.nodes[n])));
    return crown;
}

std::optional<double> TreeLevels::rimElevation(std::size_t n) const
{
    const Node &node = t_.nodes[n];
    const Junction &j = m_.junctions[node.junction];
    if (j.maxDepth > 0.0)
        return node.invert + j.maxDepth * lengthScale_;
    return std::nullopt;
}

double TreeLevels::highestCrown(std::size_t n) const
{
    const Node &node = t_.nodes[n];
    const std::size_t k = *node.leaving;
    const double up = offsetElevation(m_.conduits[k].inOffset, node);
    return std::max(crownOf(k, up), highestIncomingCrown(n));
}

ManholeSewer TreeLevels::sewerOf(std::size_t n) const
{
    const Node &node = t_.nodes[n];
    const std::size_t k = *node.leaving;
    const Conduit &c = m_.conduits[k];
    const CrossSection &x = m_.sections[t_.section[k]];
    ManholeSewer r{};
    const double up = offsetElevation(c.inOffset, node);
    const double down = offsetElevation(c.outOffset, t_.nodes[t_.to[k]]);
    r.length = c.length * lengthScale_;
    r.upInvert = up;
    r.invertGiven = 1;
    r.slope = roundedSlope((up - down) / r.length);
    r.manningN = c.roughness;
    r.shape = x.shape == Shape::rectClosed ? ZEV_SHAPE_BOX : circleShape;
    r.givenRise = sizeInches(x.geom1 * lengthScale_);
    r.givenSpan = x.shape == Shape::rectClosed ? sizeInches(x.geom2 * lengthScale_) : r.givenRise;
    if (t_.losses[k])
        r.lossCoeff = m_.losses[*t_.losses[k]].exit;
    return r;
}

}  // namespace zev::cli::swmm
