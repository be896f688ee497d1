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
double requiredSize(const ManholeSewer &r, double flow, const SystemParam &p)
{
    if (r.slope > presenceThreshold)
        return hydraulics::manningSize(r.shape, r.manningN, flow, r.slope);
    return hydraulics::pressurizedSize(r.shape, flow, p.pressureVelocity);
}

double capacity(const FlowState &capacityState)
{
    return capacityState.velocity * capacityState.area / squareInchesPerSquareFoot;
}

// The size of a sewer: the standard size it needs (calcRise, calcSpan) and the size in use.
struct ConduitSize {
    double calcRise, calcSpan;  // in
    double rise, span;          // in
};

// The four flow states of the design flow in the size in use. Where the sewer flows full the
// open-channel states are copies of the full one; a failed depth search leaves the states after
// it unset.
struct FlowStates {
    FlowState full, capacity, critical, normal;
    bool criticalSet, normalSet;
    std::int32_t code;  // 0, or openChannelDepthAbsent
};

FlowStates flowStates(const ManholeSewer &r, double flow, double rise, double span)
{
    FlowStates s{};
    s.full = hydraulics::pressurizedFlow(r.shape, rise, span, flow);
    // Below the threshold (unlike the size choice, a slope of exactly 1e-8 is not flat here) the
    // sewer has no gravity flow: it runs full, and its capacity is the design flow.
    if (r.slope < presenceThreshold) {
        s.capacity = s.critical = s.normal = s.full;
        s.criticalSet = s.normalSet = true;
        return s;
    }
    s.capacity = hydraulics::manningFullFlow(r.shape, rise, span, r.manningN, flow, r.slope);
    if (flow >= capacity(s.capacity)) {
        s.critical = s.normal = s.full;
        s.criticalSet = s.normalSet = true;
        return s;
    }
    s.critical = hydraulics::criticalDepth(r.shape, rise, span, r.manningN, flow, r.slope);
    s.criticalSet = true;
    if (s.critical.depth < presenceThreshold) {
        s.code = openChannelDepthAbsent;
        return s;
    }
    s.normal = hydraulics::normalDepth(r.shape, rise, span, r.manningN, flow, r.slope);
    s.normalSet = true;
    if (s.normal.depth < presenceThreshold)
        s.code = openChannelDepthAbsent;
    return s;
}

// The invert at the upstream manhole (ft). The host gives either that invert (invertGiven
// nonzero) or the crown there (invertGiven 0), which the size in use turns into the invert: the
// record's upInvert holds the crown until sizing and the invert from then on. The flag stays, so
// sizing the same network again lowers the invert again.
bool crownGiven(const ManholeSewer &r) { return r.invertGiven == 0; }
double invertBelowCrown(double crownFt, double riseIn) { return crownFt - inchesToFeet(riseIn); }

// What sizing finds for one element, and how far it got: the outfall is only routed, and a failed
// routing or a refused size ends at the design flow; otherwise the size and the states follow (a
// failed depth search among them).
struct ElementDesign {
    enum class Reached { designFlow, states };
    Reached reached;
    DesignFlow design;
    ConduitSize size;
    double upInvert;  // ft, the invert below the given crown (set only when the crown was given)
    FlowStates states;
    std::int32_t code;
};

ElementDesign elementDesign(const core::ElementNode &node, const SystemParam &p)
{
    ElementDesign d{};
    d.reached = ElementDesign::Reached::designFlow;
    d.design = designFlow(node, p);
    if ((d.code = d.design.code) != 0 || node.isRoot())
        return d;

    const ManholeSewer &r = node.record;
    const double flow = d.design.flow;
    const double rounded = standardSize(requiredSize(r, flow, p));
    // A zero size means the size relation refused its input (no design flow, for instance); the
    // smallest pipe is no answer to that, nor is a given size.
    if (rounded < presenceThreshold) {
        d.code = sizeAbsent;
        return d;
    }
    const double size = p.minPipeSize > rounded ? p.minPipeSize : rounded;
    d.size = {size, size, size, size};
    if (r.givenRise >= presenceThreshold) {
        d.size.rise = r.givenRise;
        d.size.span = r.givenSpan;
    }
    if (crownGiven(r))
        d.upInvert = invertBelowCrown(r.upInvert, d.size.rise);

    d.reached = ElementDesign::Reached::states;
    d.states = flowStates(r, flow, d.size.rise, d.size.span);
    d.code = d.states.code;
    return d;
}

// The design flow first (designFlow is written on every element sizing reaches, before anything
// there can fail), then the size, the invert and the flow states, as far as sizing got.
void recordElementDesign(ManholeSewer &r, const ElementDesign &d)
{
    recordDesignFlow(r, d.design);
    if (d.reached == ElementDesign::Reached::designFlow)
        return;
    r.calcRise = d.size.calcRise;
    r.calcSpan = d.size.calcSpan;
    r.rise = d.size.rise;
    r.span = d.size.span;
    if (crownGiven(r))
        r.upInvert = d.upInvert;
    const FlowStates &s = d.states;
    r.fullState = s.full;
    r.capacityState = s.capacity;
    if (s.criticalSet)
        r.criticalState = s.critical;
    if (s.normalSet)
        r.normalState = s.normal;
}

}  // namespace

std::int32_t sizeSewers(core::CalculationState &state) noexcept
{
    if (state.network.empty())
        return emptyNetwork;
    const SystemParam &p = state.param;
    const std::int32_t code =
        core::walkUpstreamFirst(state.network.root(), [&p](core::ElementNode &node) {
            const ElementDesign d = elementDesign(node, p);
            recordElementDesign(node.record, d);
            return d.code;
        });
    return banded(sizingBand, code);
}

}  // namespace zev::network
