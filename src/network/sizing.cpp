// Design of every sewer: its design flow, a standard size that carries it, the size in use, the
// invert at its upstream manhole and the four hydraulic states of the design flow.
//
// Glossary:
//   Q      design flow (cfs), routed just before the sewer is sized
//   D      required size (in): the Manning size of a sloped sewer; the size whose full section
//          carries Q at pressureVelocity for a flat or adverse one
//   step   standard size step (in): 3 below 36 in, 6 from 36 in; sizes are rounded up to a step
//   rise, span   size in use (in): the user's given size, else the computed one
//   capacity     Manning full flow of the sewer in use (cfs): velocity (ft/s) * area (sq in) / 144
//
// Flow states, all with the size in use and Q:
//   fullState      Q carried in the full section, velocity Q / full area
//   capacityState  the full section at its Manning velocity
//   normalState, criticalState   open-channel depths of Q; copies of fullState where the sewer
//                  flows full: when it has no slope, or when Q reaches its capacity
//
// The walk goes upstream-first, so every upstream sewer is routed and sized, its fullState
// included, before the element it drains into is routed. The outfall is routed but has no sewer.
#include <cmath>
#include <cstdint>

#include "core/units.hpp"
#include "core/walk.hpp"
#include "hydraulics/flow_states.hpp"
#include "hydraulics/uniform_flow.hpp"
#include "network/analyses.hpp"
#include "network/routing.hpp"

namespace zev::network {

namespace {

constexpr double smallSizeStepIn = 3.0;
constexpr double largeSizeStepIn = 6.0;
constexpr double largeSizesFromIn = 36.0;

// The smallest standard size not below the required one.
double standardSize(double requiredIn)
{
    const double step = requiredIn < largeSizesFromIn ? smallSizeStepIn : largeSizeStepIn;
    return std::ceil(requiredIn / step) * step;
}

// A slope above the threshold is sized by Manning's equation; anything flatter, zero and
// adverse slopes included, for the pressure velocity.
double requiredSize(const ManholeSewer &r, const SystemParam &p)
{
    if (r.slope > presenceThreshold)
        return hydraulics::manningSize(r.shape, r.manningN, r.designFlow, r.slope);
    return hydraulics::pressurizedSize(r.shape, r.designFlow, p.pressureVelocity);
}

double capacity(const FlowState &capacityState)
{
    return capacityState.velocity * capacityState.area / squareInchesPerSquareFoot;
}

void flowsFull(ManholeSewer &r)
{
    r.normalState = r.fullState;
    r.criticalState = r.fullState;
}

std::int32_t recordFlowStates(ManholeSewer &r)
{
    r.fullState = hydraulics::pressurizedFlow(r.shape, r.rise, r.span, r.designFlow);
    // Below the threshold (unlike the size choice, a slope of exactly 1e-8 is not flat here) the
    // sewer has no gravity flow: it runs full, and its capacity is the design flow.
    if (r.slope < presenceThreshold) {
        flowsFull(r);
        r.capacityState = r.fullState;
        return 0;
    }
    r.capacityState =
        hydraulics::manningFullFlow(r.shape, r.rise, r.span, r.manningN, r.designFlow, r.slope);
    if (r.designFlow >= capacity(r.capacityState)) {
        flowsFull(r);
        return 0;
    }
    r.criticalState =
        hydraulics::criticalDepth(r.shape, r.rise, r.span, r.manningN, r.designFlow, r.slope);
    if (r.criticalState.depth < presenceThreshold)
        return openChannelDepthAbsent;
    r.normalState =
        hydraulics::normalDepth(r.shape, r.rise, r.span, r.manningN, r.designFlow, r.slope);
    if (r.normalState.depth < presenceThreshold)
        return openChannelDepthAbsent;
    return 0;
}

std::int32_t sizeSewer(ManholeSewer &r, const SystemParam &p)
{
    const double rounded = standardSize(requiredSize(r, p));
    // A zero size means the size relation refused its input (no design flow, for instance); the
    // smallest pipe is no answer to that, nor is a given size.
    if (rounded < presenceThreshold)
        return sizeAbsent;
    const double size = p.minPipeSize > rounded ? p.minPipeSize : rounded;
    r.calcRise = size;
    r.calcSpan = size;

    if (r.givenRise >= presenceThreshold) {
        r.rise = r.givenRise;
        r.span = r.givenSpan;
    } else {
        r.rise = r.calcRise;
        r.span = r.calcSpan;
    }
    // The host supplied the crown elevation at the manhole; from here on the field holds the
    // invert. The flag stays, so sizing the same network again lowers the invert again.
    if (r.invertGiven == 0)
        r.upInvert = r.upInvert - inchesToFeet(r.rise);

    return recordFlowStates(r);
}

std::int32_t designElement(core::ElementNode &node, const SystemParam &p)
{
    if (const std::int32_t code = routeDesignFlow(node, p); code != 0)
        return code;
    if (node.isRoot())
        return 0;
    return sizeSewer(node.record, p);
}

}  // namespace

std::int32_t sizeSewers(core::CalculationState &state) noexcept
{
    if (state.network.empty())
        return emptyNetwork;
    const SystemParam &p = state.param;
    const std::int32_t code = core::walkUpstreamFirst(
        state.network.root(), [&p](core::ElementNode &node) { return designElement(node, p); });
    return banded(sizingBand, code);
}

}  // namespace zev::network
