// How a flow passes through a conduit: full-section states and the normal and critical depths.
// Every operation returns a FlowState; the zero state (all five fields 0) means no solution.
#pragma once

#include <cstdint>

#include "zev.h"

namespace zev::hydraulics {

FlowState pressurizedFlow(std::int32_t shape, double rise, double span, double flow) noexcept;
FlowState manningFullFlow(std::int32_t shape, double rise, double span, double manningN,
                          double flow, double slope) noexcept;
FlowState normalDepth(std::int32_t shape, double rise, double span, double manningN, double flow,
                      double slope) noexcept;
FlowState criticalDepth(std::int32_t shape, double rise, double span, double manningN,
                        double flow, double slope) noexcept;

}  // namespace zev::hydraulics
