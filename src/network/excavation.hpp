// Trench geometry of one sewer end and its parts (feet, square feet).
//
// Glossary (feet unless marked):
//   t   wall thickness of the conduit, the same on every side
//   W   outside width of the conduit
//   b   bedding under the conduit's outside bottom
//   B   trench bottom width
//   c   cover: ground above the conduit's outside top
//   d   trench depth: ground down to the trench bottom (the underside of the bedding)
//   T   trench top width
//   A   end cross-section area (sq ft)
//
// The trench has vertical walls up to 1 ft above the conduit's outside top; above that its sides
// slope outwards by trenchSideSlope horizontal per unit of height.
#pragma once

namespace zev::network::trench {

// t from the span (in): one inch of wall per foot of span plus one inch.
double wallThickness(double spanIn) noexcept;
// b from the outside width W: 4 in below 2.75 ft, 6 in below 5 ft, 8 in from 5 ft.
double beddingDepth(double outsideWidthFt) noexcept;

struct TrenchEnd {
    double cover;     // c as stored: 0 when the ground is below the conduit's top
    double depth;     // d as stored
    double topWidth;  // T
    double area;      // A, sq ft
};

// The end rule: the stored cover, depth and top width and the area of one end of the trench.
TrenchEnd trenchEnd(double cover, double depth, double bottomWidthFt, double sideSlope) noexcept;

}  // namespace zev::network::trench
