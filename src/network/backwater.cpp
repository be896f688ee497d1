// Hydraulic and energy grade lines of every sewer, from the tailwater at the outfall upstream.
// Symbols as in backwater.hpp and backwater_profiles.hpp.
//
// For each sewer, in order: the losses in the manhole it discharges into and the grades at its
// downstream end (the manhole step), the length that flows full from there (the surcharged part),
// and an open-channel profile over the rest. A sewer step reads only its own record and its
// parent's, and writes into the parent's only when the parent is the outfall.
#include "network/backwater.hpp"

#include <cstdint>

#include "core/units.hpp"
#include "core/walk.hpp"
#include "hydraulics/energy_solvers.hpp"
#include "hydraulics/section_geometry.hpp"
#include "hydraulics/velocity_head.hpp"
#include "network/analyses.hpp"
#include "network/backwater_profiles.hpp"
#include "network/sewer.hpp"

namespace zev::network {

namespace backwater {

namespace {

using hydraulics::meanVelocity;
using hydraulics::twiceGravity;
using hydraulics::velocityHead;

// Smallest manhole loss coefficient used at a manhole between two sewers.
constexpr double minimumLossCoeff = 0.05;

struct Grades {
    double hgl;
    double egl;
};

// Manhole and junction losses of N at a receiving manhole that is not the outfall. A raised K
// stays in the record, so the host sees the coefficient actually used.
void manholeLosses(ManholeSewer &n, double vp)
{
    const double v = n.fullState.velocity;
    double k = n.lossCoeff;
    if (k < minimumLossCoeff) {
        n.lossCoeff = minimumLossCoeff;
        k = minimumLossCoeff;
    }
    n.lossHead = k * (v * v) / twiceGravity;

    // The junction loss is the receiving sewer's velocity head less Kj times N's: a fast inflow
    // cannot lower the grade, so it is never negative. Without Kj there is no junction loss.
    const double kj = n.junctionCoeff;
    if (kj >= presenceThreshold) {
        double hj = velocityHead(vp) - kj * (v * v) / twiceGravity;
        if (hj < 0)
            hj = 0;
        n.junctionHead = hj;
    } else {
        n.junctionHead = 0;
    }
}

// Grades arriving at N's downstream end from the receiving manhole P.
//
// Into the outfall the HGL is the tailwater and N brings its own full-flow velocity head on top:
// Ed = tailwater + V^2 / 64.4. Several sewers may discharge into the outfall; each starts from the
// tailwater alone, not from the heads of those processed before it, and the outfall's EGL is the
// largest of their Ed (with one such sewer, exactly its Ed). A non-number Ed is kept, not hidden.
Grades arrivingGrades(ManholeSewer &n, ManholeSewer &p, bool pIsOutfall)
{
    if (pIsOutfall) {
        const double hd = p.upHgl;
        const double ed = p.upHgl + velocityHead(n.fullState.velocity);
        if (!(ed < p.upEgl))
            p.upEgl = ed;
        return {hd, ed};
    }
    return {p.upHgl + n.lossHead + n.junctionHead, p.upEgl + n.lossHead + n.junctionHead};
}

// Velocity V* of the flow at N's downstream end when the water downstream controls: the full-flow
// velocity when N runs full or the arriving HGL is at or above the crown (at, too: the water
// downstream fills the outlet); otherwise the velocity of the depth at which N's flow has the
// arriving EGL, on the supercritical branch for a steep sewer whose outlet water stands below
// critical depth, else (or when that finds nothing) on the subcritical branch.
double controlledOutletVelocity(const ManholeSewer &n, double froude, double zd, Grades arriving)
{
    const FlowState full = n.fullState;
    const FlowState critical = n.criticalState;
    if (froude < presenceThreshold)
        return full.velocity;
    if (arriving.hgl - zd >= inchesToFeet(n.rise))
        return full.velocity;
    if (inchesToFeet(critical.depth) > arriving.hgl - zd && froude > 1) {
        const FlowState s = hydraulics::supercriticalDepthAtEnergy(
            n.shape, n.rise, n.span, zd, arriving.egl, n.designFlow, presenceThreshold,
            critical.depth);
        if (s.froude >= presenceThreshold)
            return s.velocity;
    }
    const FlowState s = hydraulics::subcriticalDepthAtEnergy(
        n.shape, n.rise, n.span, zd, arriving.egl, n.designFlow, critical.depth, n.rise);
    return s.froude >= presenceThreshold ? s.velocity : full.velocity;
}

}  // namespace

void outfallStep(ManholeSewer &outfall, double tailwaterElevFt) noexcept
{
    outfall.lossHead = 0;
    outfall.junctionHead = 0;
    outfall.frictionLoss = 0;
    outfall.downHgl = tailwaterElevFt;
    outfall.downEgl = tailwaterElevFt;
    outfall.upHgl = tailwaterElevFt;
    outfall.upEgl = tailwaterElevFt;
}

std::int32_t manholeStep(ManholeSewer &n, ManholeSewer &p, bool pIsOutfall) noexcept
{
    if (pIsOutfall) {
        n.lossHead = 0;
        n.junctionHead = 0;
    } else {
        manholeLosses(n, p.fullState.velocity);
    }
    const Grades arriving = arrivingGrades(n, p, pIsOutfall);
    const double zd = downstreamInvert(n);

    // The outlet condition of N's own flow: full when N runs full or the water arriving from
    // downstream stands above the crown (strictly: at the crown the outlet is still open),
    // critical depth for a mild sewer, normal depth for a steep one.
    const double froude = n.normalState.froude;
    FlowState outlet;
    if (froude < presenceThreshold || arriving.hgl - zd > inchesToFeet(n.rise))
        outlet = n.fullState;
    else if (froude <= 1)
        outlet = n.criticalState;
    else
        outlet = n.normalState;
    const double hy = zd + inchesToFeet(outlet.depth);
    const double ey = hy + velocityHead(outlet.velocity);

    if (ey >= arriving.egl) {
        // Free outlet: N's own flow carries more energy than the water downstream.
        n.downEgl = ey;
        n.downHgl = arriving.hgl > hy ? arriving.hgl : hy;
    } else {
        // The water downstream controls: N leaves at the arriving EGL.
        n.downEgl = arriving.egl;
        const double vStar = controlledOutletVelocity(n, froude, zd, arriving);
        n.downHgl = arriving.egl - velocityHead(vStar);
        if (arriving.hgl > n.downHgl) {
            // The HGL cannot fall below the water standing downstream; the EGL follows the
            // velocity at that depth.
            n.downHgl = arriving.hgl;
            const double a = hydraulics::flowArea(n.shape, n.rise, n.span,
                                                  (arriving.hgl - zd) * inchesPerFoot);
            n.downEgl = arriving.hgl + velocityHead(meanVelocity(n.designFlow, a));
        }
    }

    // Energy must not be lost across the outlet, and the EGL stands above the HGL.
    if (arriving.egl > n.downEgl || n.downHgl > n.downEgl)
        return inconsistentOutletGrades;
    return 0;
}

namespace {

std::int32_t sewerGrades(core::ElementNode &node)
{
    ManholeSewer &r = node.record;
    if (const std::int32_t code = manholeStep(r, node.parent->record, node.parent->isRoot()))
        return code;
    if (const std::int32_t code = surchargedPart(r))
        return code;
    if (!(r.length - r.transitionDistance > presenceThreshold))
        return 0;
    // An open-channel part needs the normal-depth Froude number to tell mild from steep.
    const double froude = r.normalState.froude;
    if (!(froude > presenceThreshold))
        return openChannelWithoutFroude;
    return froude <= 1 ? subcriticalProfile(r) : supercriticalProfile(r);
}

}  // namespace

}  // namespace backwater

std::int32_t calcBackwater(core::CalculationState &state) noexcept
{
    if (state.network.empty())
        return emptyNetwork;
    const double tailwater = state.param.tailwaterElev;
    return core::walkParentFirst(state.network.root(), [tailwater](core::ElementNode &node) -> std::int32_t {
        if (node.isRoot()) {
            backwater::outfallStep(node.record, tailwater);
            return 0;
        }
        const std::int32_t code = backwater::sewerGrades(node);
        return banded(backwaterBand, code);
    });
}

}  // namespace zev::network
