// Trench geometry and excavation volume of every sewer; the volume between the two ends follows
// the average-end-area rule. Symbols as in excavation.hpp.
#include "network/excavation.hpp"
#include "network/sewer.hpp"

#include <cstdint>

#include "core/units.hpp"
#include "core/walk.hpp"
#include "network/analyses.hpp"

namespace zev::network {

namespace trench {

namespace {
// Wall: one inch per foot of span plus one inch, so the span in feet counts inches of wall.
constexpr double wallBaseInches = 1.0;
// Bedding under conduits narrower than 2.75 ft outside, narrower than 5 ft, and wider.
constexpr double narrowConduitWidthFt = 33.0 / 12.0;
constexpr double mediumConduitWidthFt = 60.0 / 12.0;
constexpr double narrowBeddingFt = 4.0 / 12.0;
constexpr double mediumBeddingFt = 6.0 / 12.0;
constexpr double wideBeddingFt = 8.0 / 12.0;
// Height of the vertical trench walls above the conduit's outside top.
constexpr double verticalWallAboveConduitFt = 1.0;
}  // namespace

double wallThickness(double spanIn) noexcept
{
    return (inchesToFeet(spanIn) + wallBaseInches) / inchesPerFoot;
}

double beddingDepth(double outsideWidthFt) noexcept
{
    if (outsideWidthFt < narrowConduitWidthFt)
        return narrowBeddingFt;
    if (outsideWidthFt < mediumConduitWidthFt)
        return mediumBeddingFt;
    return wideBeddingFt;
}

TrenchEnd trenchEnd(double c, double d, double bottomWidth, double sideSlope) noexcept
{
    // Ground below the trench bottom: no trench at this end.
    if (d < 0)
        return {0, 0, 0, 0};
    if (c > verticalWallAboveConduitFt) {
        const double sloped = c - verticalWallAboveConduitFt;  // height of the sloped sides
        const double top = bottomWidth + 2 * sloped * sideSlope;
        const double area = bottomWidth * (d - c + verticalWallAboveConduitFt)
                            + sloped * (bottomWidth + top) / 2;
        return {c, d, top, area};
    }
    // Shallow cover: vertical walls from the trench bottom up to the ground.
    return {c < 0 ? 0 : c, d, bottomWidth, bottomWidth * d};
}

}  // namespace trench

namespace {

// Working room beside the conduit, both sides together.
constexpr double trenchClearanceFt = 36.0 / 12.0;

double coverOver(double groundFt, double invertFt, double riseIn, double wallFt)
{
    return groundFt - (invertFt + inchesToFeet(riseIn) + wallFt);
}

double trenchDepth(double groundFt, double invertFt, double wallFt, double beddingFt)
{
    return groundFt - invertFt + wallFt + beddingFt;
}

// The trench of one sewer: the conduit's wall and bedding, the trench bottom, both ends and the
// volume between them.
struct SewerTrench {
    double wallThickness, beddingDepth, bottomWidth;  // ft
    trench::TrenchEnd up, down;
    double volume;  // cu ft
};

SewerTrench sewerTrench(const ManholeSewer &r, double downstreamGroundFt, const SystemParam &p)
{
    using namespace trench;
    SewerTrench s{};
    const double t = wallThickness(r.span);
    const double outsideWidth = inchesToFeet(r.span) + 2 * t;
    const double b = beddingDepth(outsideWidth);
    double bottomWidth = outsideWidth + trenchClearanceFt;
    if (p.minTrenchWidth > bottomWidth)
        bottomWidth = p.minTrenchWidth;
    s.wallThickness = t;
    s.beddingDepth = b;
    s.bottomWidth = bottomWidth;

    const double upInvert = r.upInvert;
    s.up = trenchEnd(coverOver(r.groundElev, upInvert, r.rise, t),
                     trenchDepth(r.groundElev, upInvert, t, b), bottomWidth, p.trenchSideSlope);
    const double downInvert = downstreamInvert(r);
    s.down = trenchEnd(coverOver(downstreamGroundFt, downInvert, r.rise, t),
                       trenchDepth(downstreamGroundFt, downInvert, t, b), bottomWidth,
                       p.trenchSideSlope);
    s.volume = (s.up.area + s.down.area) / 2 * r.length;
    return s;
}

void recordSewerTrench(ManholeSewer &r, const SewerTrench &s)
{
    r.excavationVolume = s.volume;
    r.wallThickness = s.wallThickness;
    r.beddingDepth = s.beddingDepth;
    r.trenchBottomWidth = s.bottomWidth;
    r.upCover = s.up.cover;
    r.upTrenchDepth = s.up.depth;
    r.upTopWidth = s.up.topWidth;
    r.downCover = s.down.cover;
    r.downTrenchDepth = s.down.depth;
    r.downTopWidth = s.down.topWidth;
}

}  // namespace

std::int32_t calcExcavation(core::CalculationState &state) noexcept
{
    if (state.network.empty())
        return emptyNetwork;
    SystemParam &p = state.param;
    return core::walkParentFirst(state.network.root(), [&p](core::ElementNode &node) {
        if (node.isRoot()) {
            // The root comes first in the walk, so every run starts the total afresh.
            p.totalExcavation = 0;
            node.record.excavationVolume = 0;
            return 0;
        }
        const SewerTrench t = sewerTrench(node.record, node.parent->record.groundElev, p);
        recordSewerTrench(node.record, t);
        p.totalExcavation += t.volume;
        return 0;
    });
}

}  // namespace zev::network
