// Geometry of the water in a conduit section at a flow depth.
//
// Sections: shape 1 is a box of inside height `rise` and inside width `span`; any other shape code
// is a circle of diameter D = (rise + span) * 0.5. Rise, span, depth, wetted perimeter and top width
// in inches; flow area in square inches.
#pragma once

#include <cstdint>

namespace zev::hydraulics {

inline constexpr std::int32_t boxShape = 1;

double flowArea(std::int32_t shape, double rise, double span, double depth) noexcept;
double wettedPerimeter(std::int32_t shape, double rise, double span, double depth) noexcept;
double topWidth(std::int32_t shape, double rise, double span, double depth) noexcept;

}  // namespace zev::hydraulics
