// Full-section states and the normal and critical depths of a flow in a conduit.
//
// Glossary:
//   y    trial depth (in); lo, hi the bracket of the search (in)
//   A    flow area (sq in)
//   P    wetted perimeter (in)
//   T    top width (in)
//   V    mean velocity (ft/s)
//   Q    the flow given (cfs); Qc the flow that Manning's equation gives at a trial depth (cfs)
//   Fr   Froude number
//
// Both searches start from the bracket [1e-8, top of the section]: the rise of a box, the diameter
// of a circle. Their test for the top compares with the rise, for a circle too: a circle whose
// rise is below its diameter ends the search at a trial at its rise, and one whose rise is above
// never reaches it.
#include "hydraulics/flow_states.hpp"

#include <cmath>

#include "core/units.hpp"
#include "hydraulics/depth_search.hpp"
#include "hydraulics/section_geometry.hpp"
#include "hydraulics/uniform_flow.hpp"
#include "hydraulics/velocity_head.hpp"

namespace zev::hydraulics {

namespace {

constexpr double criticalFroude = 1.0;

bool atRise(double y, double rise) noexcept
{
    return std::fabs(y - rise) < presenceThreshold;
}

// The full section, evaluated at depth = rise.
WaterSection fullSection(std::int32_t shape, double rise, double span) noexcept
{
    return waterSection(shape, rise, span, rise, needArea | needPerimeter);
}

// Q spread over the full area; a section without area carries nothing at any finite velocity, so
// it gets velocity 0 rather than an infinite one.
double fullSectionVelocity(double flow, double fullArea) noexcept
{
    return fullArea == 0.0 ? 0.0 : meanVelocity(flow, fullArea);
}

}  // namespace

FlowState pressurizedFlow(std::int32_t shape, double rise, double span, double flow) noexcept
{
    const WaterSection full = fullSection(shape, rise, span);
    return FlowState{rise, fullSectionVelocity(flow, full.area), full.area,
                     full.wettedPerimeter, 0.0};
}

FlowState manningFullFlow(std::int32_t shape, double rise, double span, double manningN,
                          double /*flow*/, double slope) noexcept
{
    // A section without wetted perimeter has no hydraulic radius (0 / 0) and carries nothing.
    const WaterSection full = fullSection(shape, rise, span);
    const double velocity =
        full.wettedPerimeter == 0.0
            ? 0.0
            : manningVelocity(manningN, full.area / full.wettedPerimeter, slope);
    return FlowState{rise, velocity, full.area, full.wettedPerimeter, 0.0};
}

// Differs from the critical search: an overshoot on the first trial of a pass fails (the root is
// below the bracket), and reaching the rise with too little flow fails.
FlowState normalDepth(std::int32_t shape, double rise, double span, double manningN, double flow,
                      double slope) noexcept
{
    if (slope < presenceThreshold)
        return FlowState{};
    return searchDepth(
        presenceThreshold, sectionHeight(shape, rise, span),
        [&](double y, double lo, FlowState &found) {
            const WaterSection w = waterSection(shape, rise, span, y, needArea | needPerimeter);
            const double v = manningVelocity(manningN, w.area / w.wettedPerimeter, slope);
            const double qc = w.area * v / squareInchesPerSquareFoot;
            // Relative to the flow itself, not its magnitude: a negative flow is met at once.
            if (std::fabs(qc - flow) / flow < presenceThreshold) {
                const double t = topWidth(shape, rise, span, y);
                found = FlowState{y, v, w.area, w.wettedPerimeter, froudeNumber(qc, t, w.area)};
                return TrialVerdict::found;
            }
            if (qc > flow)
                return y == lo ? TrialVerdict::fail : TrialVerdict::narrow;
            return atRise(y, rise) ? TrialVerdict::fail : TrialVerdict::goOn;
        });
}

// Differs from the normal search: the first trial of a pass never narrows (it is the bracket's
// bottom), and reaching the rise still supercritical gives the full section at Froude number 1.
FlowState criticalDepth(std::int32_t shape, double rise, double span, double /*manningN*/,
                        double flow, double slope) noexcept
{
    if (slope < presenceThreshold)
        return FlowState{};
    return searchDepth(
        presenceThreshold, sectionHeight(shape, rise, span),
        [&](double y, double lo, FlowState &found) {
            const WaterSection w = waterSection(shape, rise, span, y, needArea | needTopWidth);
            const double fr = froudeNumber(flow, w.topWidth, w.area);
            if (std::fabs(fr - criticalFroude) < presenceThreshold) {
                const double p = wettedPerimeter(shape, rise, span, y);
                found = FlowState{y, meanVelocity(flow, w.area), w.area, p, fr};
                return TrialVerdict::found;
            }
            // Subcritical at this depth: critical depth lies below it.
            if (fr < criticalFroude && y - lo > presenceThreshold)
                return TrialVerdict::narrow;
            // Still supercritical at the top of the section: the full section stands for the
            // critical state.
            if (atRise(y, rise)) {
                const WaterSection full = fullSection(shape, rise, span);
                found = FlowState{rise, fullSectionVelocity(flow, full.area), full.area,
                                  full.wettedPerimeter, criticalFroude};
                return TrialVerdict::found;
            }
            return TrialVerdict::goOn;
        });
}

}  // namespace zev::hydraulics
