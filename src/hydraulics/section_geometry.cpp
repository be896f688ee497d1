// Flow area, wetted perimeter and top width of the water in a box or a circular conduit.
//
// Glossary (inches unless marked):
//   y   flow depth above the invert
//   D   diameter of a circle, the mean of its rise and span
//   θ   central angle subtended by the free surface (radians)
//   α   half of that angle, the angle from the vertical to where the surface meets the wall
//   A   flow area (sq in)
//   P   wetted perimeter
//   T   top width, the width of the free surface
//
// A section whose depth is within the presence threshold of its top, or above it, runs full: its
// area and perimeter are those of the whole section, and the full perimeter of a box includes its
// roof. The free surface disappears only once the depth is above the rise, with no margin.
#include "hydraulics/section_geometry.hpp"

#include <cmath>

#include "core/units.hpp"

namespace zev::hydraulics {

namespace {

constexpr double twoPi = 2.0 * pi;  // 6.283185307179586, exactly twice pi in binary

WaterSection boxSection(double rise, double span, double depth) noexcept
{
    WaterSection w{};
    const bool partlyFull = rise - depth > presenceThreshold;
    w.area = partlyFull ? span * depth : rise * span;
    w.wettedPerimeter = partlyFull ? span + 2.0 * depth : 2.0 * rise + 2.0 * span;
    w.topWidth = depth > rise ? 0.0 : span;
    return w;
}

// Below the invert there is no water; a circle of no size and a circle filled past its crown
// (possible when its rise exceeds its span, the rise being the limit of the top-width test) have
// no free surface. The arc cosine has no real value in any of these cases.
WaterSection circleSection(double rise, double span, double depth, unsigned needs) noexcept
{
    WaterSection w{};
    if (depth < 0.0)
        return w;

    const double d = circleDiameter(rise, span);
    const bool full = !(d - depth > presenceThreshold);
    const bool hasSurface = !(depth > rise) && !(depth > d) && d != 0.0;
    const bool fillNeedsAngle = !full && (needs & (needArea | needPerimeter)) != 0;
    const bool surfaceNeedsAngle = hasSurface && (needs & needTopWidth) != 0;

    // Above mid-depth the angle is measured from the crown, which keeps the arc cosine's
    // argument between 0 and 1 on both halves.
    const bool upperHalf = depth > d * 0.5;
    double arc = 0.0;
    if (fillNeedsAngle || surfaceNeedsAngle)
        arc = upperHalf ? std::acos(1.0 - 2.0 * (d - depth) / d)
                        : std::acos(1.0 - 2.0 * depth / d);

    if (full) {
        w.area = d * d * pi * 0.25;
        w.wettedPerimeter = d * pi;
    } else if (fillNeedsAngle) {
        const double theta = upperHalf ? twoPi - 2.0 * arc : 2.0 * arc;
        if ((needs & needArea) != 0)
            w.area = d * d * 0.125 * (theta - std::sin(theta));
        w.wettedPerimeter = d * theta * 0.5;
    }
    if (surfaceNeedsAngle) {
        const double alpha = upperHalf ? pi - arc : arc;
        w.topWidth = d * std::sin(alpha);
    }
    return w;
}

}  // namespace

WaterSection waterSection(std::int32_t shape, double rise, double span, double depth,
                          unsigned needs) noexcept
{
    if (shape == boxShape)
        return boxSection(rise, span, depth);
    return circleSection(rise, span, depth, needs);
}

double flowArea(std::int32_t shape, double rise, double span, double depth) noexcept
{
    return waterSection(shape, rise, span, depth, needArea).area;
}

double wettedPerimeter(std::int32_t shape, double rise, double span, double depth) noexcept
{
    return waterSection(shape, rise, span, depth, needPerimeter).wettedPerimeter;
}

double topWidth(std::int32_t shape, double rise, double span, double depth) noexcept
{
    return waterSection(shape, rise, span, depth, needTopWidth).topWidth;
}

}  // namespace zev::hydraulics
