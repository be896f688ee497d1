// Quantities of an element's sewer that several analyses derive from its record.
#pragma once

#include "zev.h"

namespace zev::network {

// Invert at the sewer's downstream end, in the receiving manhole (ft): upInvert - length * slope.
inline double downstreamInvert(const ManholeSewer &r) { return r.upInvert - r.length * r.slope; }

}  // namespace zev::network
