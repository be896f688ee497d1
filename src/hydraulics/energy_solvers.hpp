// Depths at which a flow has a given energy grade, for the backwater profiles.
//
// The energy grade of depth y (in) at a section with invert Z (ft) carrying Q (cfs) is
// Z + y / 12 + V^2 / 64.4 with V = 144 * Q / A (ft/s). The subcritical solver searches the branch
// on which the energy grows with depth (above critical depth), the supercritical solver the branch
// on which it falls. Both return the zero state when they find nothing.
#pragma once

#include <cstdint>

#include "zev.h"

namespace zev::hydraulics {

FlowState subcriticalDepthAtEnergy(std::int32_t shape, double rise, double span, double invertFt,
                                   double energyFt, double flow, double loIn,
                                   double hiIn) noexcept;
FlowState supercriticalDepthAtEnergy(std::int32_t shape, double rise, double span,
                                     double invertFt, double energyFt, double flow, double loIn,
                                     double hiIn) noexcept;
// One explicit step of a supercritical profile, dx ft downstream of the known section `known`.
FlowState supercriticalStep(std::int32_t shape, double rise, double span, FlowState known,
                            double slope, double dxFt, double manningN) noexcept;

}  // namespace zev::hydraulics
