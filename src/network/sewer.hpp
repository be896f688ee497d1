// Quantities of an element's sewer that several analyses derive from its record.
#pragma once

#include "core/units.hpp"
#include "zev.h"

namespace zev::network {

// Invert at the sewer's downstream end, in the receiving manhole (ft): upInvert - length * slope.
inline double downstreamInvert(const ManholeSewer &r) { return r.upInvert - r.length * r.slope; }

// Depth (in) of a water level above an invert, both in ft.
inline double depthBelow(double levelFt, double invertFt)
{
    return (levelFt - invertFt) * inchesPerFoot;
}

}  // namespace zev::network
