// Depths at which a flow has a given energy grade, and one step of a supercritical profile.
//
// Glossary:
//   Z    invert elevation of the section (ft)
//   E    target energy grade (ft); for the step, a specific energy above the invert
//   Q    flow (cfs)
//   y    trial depth (in); lo, hi the bracket of the search (in)
//   A    flow area at y (sq in)
//   V    mean velocity 144 Q / A (ft/s)
//   r    relative excess of a trial's energy grade over the target, (Z + y / 12 + V^2 / 2g - E) / E
//   Sf   friction slope (ft/ft); dx length of a profile step (ft)
//
// Scanning upwards, the first trial past the root brackets it with the previous trial: on the
// subcritical branch the energy grows with depth, so the first trial above the target does; on the
// supercritical branch it falls, so the first trial below the target does. Unlike the normal-depth
// search, a first trial that is already past the root narrows too, to the tenth below the bracket.
#include "hydraulics/energy_solvers.hpp"

#include <cmath>

#include "core/units.hpp"
#include "hydraulics/depth_search.hpp"
#include "hydraulics/section_geometry.hpp"
#include "hydraulics/uniform_flow.hpp"
#include "hydraulics/velocity_head.hpp"

namespace zev::hydraulics {

namespace {

enum class Branch { subcritical, supercritical };

// The two solvers differ only in which side of the target narrows the bracket.
FlowState depthAtEnergy(Branch branch, std::int32_t shape, double rise, double span,
                        double invertFt, double energyFt, double flow, double loIn,
                        double hiIn) noexcept
{
    if (loIn < presenceThreshold)
        loIn = presenceThreshold;
    if (hiIn > rise)
        hiIn = sectionHeight(shape, rise, span);
    if (loIn >= hiIn)
        return FlowState{};

    return searchDepth(loIn, hiIn, [&](double y, double /*lo*/, FlowState &found) {
        // Only the area is needed to judge a trial; the rest is computed for the depth found.
        const double a = flowArea(shape, rise, span, y);
        const double v = meanVelocity(flow, a);
        // Divided by E itself: a negative target reverses the sides of the root.
        const double r = (invertFt + inchesToFeet(y) + velocityHead(v) - energyFt) / energyFt;
        if (std::fabs(r) < presenceThreshold) {
            const WaterSection w =
                waterSection(shape, rise, span, y, needPerimeter | needTopWidth);
            found = FlowState{y, v, a, w.wettedPerimeter, froudeNumber(flow, w.topWidth, a)};
            return TrialVerdict::found;
        }
        const bool pastRoot =
            branch == Branch::subcritical ? r > presenceThreshold : r < presenceThreshold;
        return pastRoot ? TrialVerdict::narrow : TrialVerdict::goOn;
    });
}

}  // namespace

FlowState subcriticalDepthAtEnergy(std::int32_t shape, double rise, double span, double invertFt,
                                   double energyFt, double flow, double loIn,
                                   double hiIn) noexcept
{
    return depthAtEnergy(Branch::subcritical, shape, rise, span, invertFt, energyFt, flow, loIn,
                         hiIn);
}

FlowState supercriticalDepthAtEnergy(std::int32_t shape, double rise, double span,
                                     double invertFt, double energyFt, double flow, double loIn,
                                     double hiIn) noexcept
{
    return depthAtEnergy(Branch::supercritical, shape, rise, span, invertFt, energyFt, flow,
                         loIn, hiIn);
}

// An explicit step: the friction is that of the known section alone, not a mean over the step.
FlowState supercriticalStep(std::int32_t shape, double rise, double span, FlowState known,
                            double slope, double dxFt, double manningN) noexcept
{
    // The known section must be critical or supercritical, within the tolerance.
    if (known.froude + presenceThreshold < 1.0 || slope < presenceThreshold ||
        dxFt < presenceThreshold)
        return FlowState{};

    // Manning's friction slope of the known section, its hydraulic radius A / (12 P) in feet.
    // Written out rather than taken from frictionSlope: it squares the product n V, and it has
    // none of that routine's guards.
    const double nv = manningN * known.velocity;
    const double sf =
        (nv * nv) /
        (frictionSlopeDivisor *
         std::pow(known.area / (known.wettedPerimeter * inchesPerFoot), frictionRadiusExponent));
    // Specific energy after the step: the known one, less the friction over dx, plus the fall of
    // the invert over dx.
    const double energyFt =
        inchesToFeet(known.depth) + velocityHead(known.velocity) - (sf - slope) * dxFt;
    const double flow = known.velocity * known.area / squareInchesPerSquareFoot;
    // The new depth lies below the known one, on the supercritical branch.
    return supercriticalDepthAtEnergy(shape, rise, span, 0.0, energyFt, flow, presenceThreshold,
                                      known.depth);
}

}  // namespace zev::hydraulics
