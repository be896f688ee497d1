// Hydraulic and energy grade lines of every sewer, from the tailwater at the outfall upstream.
// Symbols as in backwater.hpp and backwater_profiles.hpp.
//
// For each sewer, in order: the losses in the manhole it discharges into and the grades at its
// downstream end (the manhole step), the length that flows full from there (the surcharged part),
// and an open-channel profile over the rest. The steps read only the sewer's own record and the
// levels in the receiving manhole; the walk writes their results into the sewer's record in one
// place, and into the parent's only when the parent is the outfall.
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

// Manhole and junction losses of N at a receiving manhole that is not the outfall, with K raised
// to the smallest coefficient where it is below it.
ManholeLosses manholeLosses(const ManholeSewer &n, double vp)
{
    const double v = n.fullState.velocity;
    ManholeLosses losses{false, 0, 0};
    double k = n.lossCoeff;
    if (k < minimumLossCoeff) {
        losses.lossCoeffRaised = true;
        k = minimumLossCoeff;
    }
    losses.lossHead = k * (v * v) / twiceGravity;

    // The junction loss is the receiving sewer's velocity head less Kj times N's: a fast inflow
    // cannot lower the grade, so it is never negative. Without Kj there is no junction loss.
    const double kj = n.junctionCoeff;
    if (kj >= presenceThreshold) {
        double hj = velocityHead(vp) - kj * (v * v) / twiceGravity;
        if (hj < 0)
            hj = 0;
        losses.junctionHead = hj;
    }
    return losses;
}

// Grades arriving at N's downstream end from the receiving manhole.
//
// Into the outfall the HGL is the tailwater and N brings its own full-flow velocity head on top:
// Ed = tailwater + V^2 / 64.4. Several sewers may discharge into the outfall; each starts from the
// tailwater alone, not from the heads of those processed before it (the outfall's EGL, the
// largest of their Ed, is the walk's to keep).
Grades arrivingGrades(const ManholeSewer &n, const ReceivingManhole &receiving,
                      const ManholeLosses &losses)
{
    const Grades levels = receiving.levels;
    if (receiving.isOutfall)
        return {levels.hgl, levels.hgl + velocityHead(n.fullState.velocity)};
    return {levels.hgl + losses.lossHead + losses.junctionHead,
            levels.egl + losses.lossHead + losses.junctionHead};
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

// The grades at N's downstream end, and whether its own outlet condition runs free.
struct OutletGrades {
    Grades down;
    bool free;
};

// EGL (ft) of N's design flow with its water standing at `level` over the invert Zd: the velocity
// is that of the flow area at that depth, the full area above the crown.
double standingWaterEnergy(const ManholeSewer &n, double level, double zd)
{
    const double a = hydraulics::flowArea(n.shape, n.rise, n.span, depthBelow(level, zd));
    return level + velocityHead(meanVelocity(n.designFlow, a));
}

OutletGrades outletGrades(const ManholeSewer &n, Grades arriving, bool intoOutfall)
{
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
        if (!(arriving.hgl > hy))
            return {{hy, ey}, true};
        // The water downstream stands above the outlet's own level and sets the HGL there. Into
        // the outfall, the EGL is then at least that of the flow with its water standing at the
        // tailwater: Ey belongs to the outlet's own, lower, depth, and no single depth has both
        // that HGL and that EGL. (At manholes between sewers the pair is kept as it is.)
        Grades down{arriving.hgl, ey};
        if (intoOutfall) {
            const double standing = standingWaterEnergy(n, arriving.hgl, zd);
            if (standing > ey)
                down.egl = standing;
        }
        return {down, true};
    }
    // The water downstream controls: N leaves at the arriving EGL.
    const double vStar = controlledOutletVelocity(n, froude, zd, arriving);
    Grades down{arriving.egl - velocityHead(vStar), arriving.egl};
    if (arriving.hgl > down.hgl) {
        // The HGL cannot fall below the water standing downstream; the EGL follows the velocity
        // at that depth.
        down.hgl = arriving.hgl;
        down.egl = standingWaterEnergy(n, arriving.hgl, zd);
    }
    return {down, false};
}

}  // namespace

Grades outfallGrades(double tailwaterElevFt) noexcept { return {tailwaterElevFt, tailwaterElevFt}; }

ReceivingManhole receivingManhole(const ManholeSewer &parent, bool parentIsOutfall,
                                  double tailwaterElevFt) noexcept
{
    // Into the outfall the water stands at the tailwater.
    return {{parentIsOutfall ? tailwaterElevFt : parent.upHgl, parent.upEgl},
            parent.fullState.velocity, parentIsOutfall};
}

Outlet manholeStep(const ManholeSewer &n, const ReceivingManhole &receiving) noexcept
{
    Outlet o{};
    if (!receiving.isOutfall)
        o.losses = manholeLosses(n, receiving.fullVelocity);
    o.arriving = arrivingGrades(n, receiving, o.losses);
    const OutletGrades g = outletGrades(n, o.arriving, receiving.isOutfall);
    o.down = g.down;
    o.free = g.free;
    // Energy must not be lost across the outlet, and the EGL stands above the HGL.
    o.code = o.arriving.egl > o.down.egl || o.down.hgl > o.down.egl ? inconsistentOutletGrades : 0;
    return o;
}

SewerGrades sewerGrades(const ManholeSewer &n, const ReceivingManhole &receiving) noexcept
{
    SewerGrades g{};
    g.reached = SewerGrades::Reached::outlet;
    g.outlet = manholeStep(n, receiving);
    if ((g.code = g.outlet.code) != 0)
        return g;
    g.reached = SewerGrades::Reached::transition;
    g.transition = surchargedPart(n, g.outlet.down);
    if (!(n.length - g.transition.distance > presenceThreshold))
        return g;
    // An open-channel part needs the normal-depth Froude number to tell mild from steep.
    const double froude = n.normalState.froude;
    if (!(froude > presenceThreshold)) {
        g.code = openChannelWithoutFroude;
        return g;
    }
    g.reached = SewerGrades::Reached::profile;
    g.profile = froude <= 1 ? subcriticalProfile(n, g.outlet.down, g.transition)
                            : supercriticalProfile(n, g.outlet.down, g.transition);
    g.code = g.profile.code;
    return g;
}

void recordSewerGrades(ManholeSewer &n, ManholeSewer &receiving, bool receivingIsOutfall,
                       const SewerGrades &g) noexcept
{
    // A raised K stays in the record, so the host sees the coefficient actually used.
    if (g.outlet.losses.lossCoeffRaised)
        n.lossCoeff = minimumLossCoeff;
    n.lossHead = g.outlet.losses.lossHead;
    n.junctionHead = g.outlet.losses.junctionHead;
    // The outfall's EGL is the largest Ed brought to it; a non-number Ed is kept, not hidden.
    if (receivingIsOutfall && !(g.outlet.arriving.egl < receiving.upEgl))
        receiving.upEgl = g.outlet.arriving.egl;
    n.downEgl = g.outlet.down.egl;
    n.downHgl = g.outlet.down.hgl;
    if (g.reached == SewerGrades::Reached::outlet)
        return;

    n.transitionDistance = g.transition.distance;
    n.frictionLoss = g.transition.frictionLoss;
    n.upHgl = g.transition.grades.hgl;
    n.upEgl = g.transition.grades.egl;
    // A failed step of the supercritical profile leaves the record as the surcharged part set it.
    if (g.reached != SewerGrades::Reached::profile || g.profile.code == supercriticalStepFailed)
        return;

    const Profile &p = g.profile;
    if (p.stepped) {
        n.downEgl = p.down.egl;
        n.downHgl = p.down.hgl;
    }
    n.transitionDistance = p.transitionDistance;
    n.upHgl = p.up.hgl;
    n.upEgl = p.up.egl;
    n.frictionLoss = p.frictionLoss;
}

void recordOutfallGrades(ManholeSewer &outfall, Grades grades) noexcept
{
    outfall.lossHead = 0;
    outfall.junctionHead = 0;
    outfall.frictionLoss = 0;
    outfall.downHgl = grades.hgl;
    outfall.downEgl = grades.egl;
    outfall.upHgl = grades.hgl;
    outfall.upEgl = grades.egl;
}

}  // namespace backwater

std::int32_t calcBackwater(core::CalculationState &state) noexcept
{
    if (state.network.empty())
        return emptyNetwork;
    const double tailwater = state.param.tailwaterElev;
    return core::walkParentFirst(state.network.root(), [tailwater](core::ElementNode &node) {
        using namespace backwater;
        if (node.isRoot()) {
            recordOutfallGrades(node.record, outfallGrades(tailwater));
            return std::int32_t{0};
        }
        // The tailwater reaches the sewers into the outfall as the level in their manhole.
        ManholeSewer &p = node.parent->record;
        const bool intoOutfall = node.parent->isRoot();
        const SewerGrades g =
            sewerGrades(node.record, receivingManhole(p, intoOutfall, tailwater));
        recordSewerGrades(node.record, p, intoOutfall, g);
        return banded(backwaterBand, g.code);
    });
}

}  // namespace zev::network
