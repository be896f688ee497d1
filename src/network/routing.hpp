// Routing of the design flow of one element: the rational-method peak that reaches its manhole
// from its own catchment and from the sewers that drain into it, with the storm duration that
// governs that peak and the intensity at that duration.
#pragma once

#include <cstdint>

#include "core/network.hpp"
#include "network/result_codes.hpp"
#include "zev.h"

namespace zev::network {

// The design of one element: the peak flow, the intensity and the storm duration that governs it.
struct DesignFlow {
    double flow;       // designFlow, cfs
    double intensity;  // designIntensity, in/hr
    bool tcSet;        // false when a given flow implies no intensity: designTc keeps its value
    double tc;         // designTc, min
    std::int32_t code; // 0, or givenDesignFlowWithoutIntensity
};

// Reads the element's local results and given flow and, of every upstream element, its design
// values, length and fullState, which must be final: the sizing walk routes an element only after
// every element upstream of it has been sized.
DesignFlow designFlow(const core::ElementNode &element, const SystemParam &param) noexcept;

// Writes designFlow (first: on every element sizing reaches, before anything there can fail),
// designIntensity and, where set, designTc, and nothing else.
void recordDesignFlow(ManholeSewer &record, const DesignFlow &design) noexcept;

}  // namespace zev::network
