// Routing of the design flow of one element: the rational-method peak that reaches its manhole
// from its own catchment and from the sewers that drain into it, with the storm duration that
// governs that peak and the intensity at that duration.
#pragma once

#include <cstdint>

#include "core/network.hpp"
#include "network/result_codes.hpp"
#include "zev.h"

namespace zev::network {

// Writes designTc (min), designIntensity (in/hr) and designFlow (cfs) of `element` and nothing
// else. Reads the element's local results and, of every upstream element, its design values,
// length and fullState, which must be final: the sizing walk routes an element only after every
// element upstream of it has been sized. Returns 0 or givenDesignFlowWithoutIntensity.
std::int32_t routeDesignFlow(core::ElementNode &element, const SystemParam &param) noexcept;

}  // namespace zev::network
