// Geometry of the water in a conduit section at a flow depth.
//
// Sections: shape 1 is a box of inside height `rise` and inside width `span`; any other shape code
// is a circle of diameter D = (rise + span) * 0.5. Rise, span, depth, wetted perimeter and top
// width in inches; flow area in square inches.
#pragma once

#include <cstdint>

#include "zev.h"

namespace zev::hydraulics {

inline constexpr std::int32_t boxShape = ZEV_SHAPE_BOX;

// Diameter of a circular section (in): the mean of its rise and span.
inline double circleDiameter(double rise, double span) noexcept
{
    return ZEV_CIRCLE_DIAMETER(rise, span);
}

// Height of the top of a section above its invert (in): the rise of a box, the diameter of a
// circle.
inline double sectionHeight(std::int32_t shape, double rise, double span) noexcept
{
    return shape == boxShape ? rise : circleDiameter(rise, span);
}

double flowArea(std::int32_t shape, double rise, double span, double depth) noexcept;
double wettedPerimeter(std::int32_t shape, double rise, double span, double depth) noexcept;
double topWidth(std::int32_t shape, double rise, double span, double depth) noexcept;

// The water at one depth, for callers that need more than one property of it: a circle's arc
// cosine is evaluated once for all of them. Each property asked for is the same bits as the single
// operation gives; the others may be left 0.
struct WaterSection {
    double area;             // sq in
    double wettedPerimeter;  // in
    double topWidth;         // in
};

// Properties a caller asks waterSection for; combine with |.
inline constexpr unsigned needArea = 1u;
inline constexpr unsigned needPerimeter = 2u;
inline constexpr unsigned needTopWidth = 4u;

WaterSection waterSection(std::int32_t shape, double rise, double span, double depth,
                          unsigned needs) noexcept;

}  // namespace zev::hydraulics
