// Sewer records for the backwater tests (ft, in, cfs, ft/s).
#pragma once

#include <cstdint>

#include "hydraulics/flow_states.hpp"
#include "hydraulics/section_geometry.hpp"
#include "zev.h"
#include "zev_test_support.hpp"

namespace zev::test::backwater {

inline constexpr double pi = 3.141592653589793;
inline constexpr double manningN = 0.013;

// Velocity head (ft) of v (ft/s).
inline double vh(double v) { return (v * v) / 64.4; }

// The worked example: a 24 in circle falling 1 % over 100 ft from invert 101 to invert 100
// (crown 102 downstream), carrying 3 pi cfs, which is 3 ft/s in the full area of 144 pi sq in.
// Normal-depth Froude number 0.8; critical depth 12 in at 4 ft/s.
inline ManholeSewer exampleSewer(std::int32_t id = 2)
{
    ManholeSewer r = zeroRecord(id);
    r.shape = 0;
    r.rise = r.span = 24;
    r.upInvert = 101;
    r.invertGiven = 1;
    r.length = 100;
    r.slope = 0.01;
    r.manningN = manningN;
    r.designFlow = 3 * pi;
    r.fullState = {24, 3, 144 * pi, 24 * pi, 0};
    r.normalState.froude = 0.8;
    r.criticalState.depth = 12;
    r.criticalState.velocity = 4;
    return r;
}

// A circular sewer of the given size with the four flow states sizing records for its flow, its
// downstream invert at zd.
inline ManholeSewer sizedSewer(std::int32_t id, double riseIn, double slope, double flow,
                               double lengthFt, double zd)
{
    using namespace zev::hydraulics;
    ManholeSewer r = zeroRecord(id);
    r.shape = 0;
    r.rise = r.span = riseIn;
    r.slope = slope;
    r.length = lengthFt;
    r.upInvert = zd + lengthFt * slope;
    r.invertGiven = 1;
    r.manningN = manningN;
    r.designFlow = flow;
    r.fullState = pressurizedFlow(r.shape, riseIn, riseIn, flow);
    if (slope < 1e-8) {
        r.normalState = r.criticalState = r.capacityState = r.fullState;
        return r;
    }
    const FlowState cap = manningFullFlow(r.shape, riseIn, riseIn, manningN, flow, slope);
    r.capacityState = cap;
    if (flow >= cap.velocity * cap.area / 144) {
        r.normalState = r.criticalState = r.fullState;  // flows full
        return r;
    }
    r.criticalState = criticalDepth(r.shape, riseIn, riseIn, manningN, flow, slope);
    r.normalState = normalDepth(r.shape, riseIn, riseIn, manningN, flow, slope);
    return r;
}

// Downstream invert of a record.
inline double downInvert(const ManholeSewer &r) { return r.upInvert - r.length * r.slope; }

// Energy grade (ft) of the record's design flow at depth y (in) above the invert z (ft).
inline double energyAt(const ManholeSewer &r, double z, double yIn)
{
    const double a = zev::hydraulics::flowArea(r.shape, r.rise, r.span, yIn);
    return z + yIn / 12 + vh(144 * r.designFlow / a);
}

}  // namespace zev::test::backwater
