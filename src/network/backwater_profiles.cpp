// The surcharged part of a sewer and the open-channel profile upstream of it. Symbols as in
// backwater_profiles.hpp.
#include "network/backwater_profiles.hpp"
#include "network/sewer.hpp"

#include <cmath>
#include <cstdint>

#include "core/units.hpp"
#include "hydraulics/depth_search.hpp"
#include "hydraulics/energy_solvers.hpp"
#include "hydraulics/section_geometry.hpp"
#include "hydraulics/uniform_flow.hpp"
#include "hydraulics/velocity_head.hpp"

namespace zev::network::backwater {

namespace {

using hydraulics::flowArea;
using hydraulics::WaterSection;
using hydraulics::meanVelocity;
using hydraulics::velocityHead;

// The upstream depth search of the subcritical profile makes the hydraulics' 11 trials per pass,
// a tenth of the bracket apart, and at most 11 passes.
using hydraulics::maxPasses;
using hydraulics::stepsPerBracket;
using hydraulics::trialsPerPass;

// The supercritical profile marches down the whole sewer in this many equal steps.
constexpr int supercriticalStepCount = 100;

// Flow area and wetted perimeter at a depth, from one evaluation of the section.
WaterSection areaAndPerimeter(const ManholeSewer &r, double depthIn)
{
    return hydraulics::waterSection(r.shape, r.rise, r.span, depthIn,
                                    hydraulics::needArea | hydraulics::needPerimeter);
}

// Manning friction slope of the sewer at a velocity, flow area and wetted perimeter.
double frictionSlopeAt(double manningN, double velocity, double areaSqIn, double perimeterIn)
{
    return hydraulics::frictionSlope(manningN, velocity, areaSqIn / perimeterIn);
}

// Friction slope of the design flow in the full section.
double fullFlowFrictionSlope(const ManholeSewer &r)
{
    return frictionSlopeAt(r.manningN, r.fullState.velocity, r.fullState.area,
                           r.fullState.wettedPerimeter);
}

// Where the water at the downstream end stands above the upstream grades found by a profile, it
// backs up into this manhole: the upstream HGL is the downstream one and the EGL adds the velocity
// of the flow at that depth (the flow area caps at the full area above the crown).
void keepDownstreamWaterLevel(const ManholeSewer &r, Profile &p)
{
    const double downHgl = p.down.hgl;
    if (downHgl > p.up.hgl) {
        p.up.hgl = downHgl;
        const double a = flowArea(r.shape, r.rise, r.span, depthBelow(downHgl, r.upInvert));
        p.up.egl = p.up.hgl + velocityHead(meanVelocity(r.designFlow, a));
        p.frictionLoss = p.up.egl - p.down.egl;
    }
}

struct UpstreamDepth {
    double depth;           // in; 0 when the search found nothing
    double velocity;        // ft/s
    double transitionDist;  // ft, as the search leaves it
};

// Depth search at the upstream end of a mild sewer: the depth y between critical depth and the
// rise whose EGL equals the EGL at the transition point plus the friction over the open part,
// taken from the mean of the friction slopes at the transition point (s0f) and at y.
//
// Differs from the energy solvers of the hydraulics: the tolerance is absolute (ft); a first trial
// of a pass that already has too much energy fails the search instead of narrowing below the
// bracket; a trial that reaches the crown with too little energy ends the search with the upstream
// end flowing full; every pass counts towards the 11, narrowing or not.
UpstreamDepth upstreamDepth(const ManholeSewer &r, Grades down, const Transition &t,
                            double openLength, double transitionInvert, double s0f)
{
    const double rise = r.rise;
    const double n = r.manningN;
    const double q = r.designFlow;
    const double zu = r.upInvert;
    const double transitionEgl = t.grades.egl;
    const double vf = r.fullState.velocity;

    UpstreamDepth found{0, 0, t.distance};
    double lo = r.criticalState.depth;
    double hi = rise;
    for (int pass = 0; pass < maxPasses; ++pass) {
        const double diff = hi - lo;
        for (int i = 0; i < trialsPerPass; ++i) {
            const double y = lo + diff * i / stepsPerBracket;
            const WaterSection w = areaAndPerimeter(r, y);
            const double v = meanVelocity(q, w.area);
            const double s = frictionSlopeAt(n, v, w.area, w.wettedPerimeter);
            const double ey = zu + inchesToFeet(y) + velocityHead(v);
            const double hf = (s + s0f) * 0.5 * openLength;
            if (std::fabs(ey - hf - transitionEgl) < presenceThreshold) {
                found.depth = y;
                found.velocity = v;
                break;
            }
            if (ey > transitionEgl + hf) {
                if (y == lo)
                    return {0, 0, t.distance};
                lo = y - diff / stepsPerBracket;
                hi = y;
                break;
            }
            if (rise - y < presenceThreshold) {
                // At the crown with too little energy: the upstream end flows full, on the
                // full-flow friction slope.
                const double sff = fullFlowFrictionSlope(r);
                double upHgl = transitionEgl + (sff + s0f) * 0.5 * openLength - velocityHead(vf);
                double d;
                if (rise > depthBelow(upHgl, zu)) {
                    upHgl = zu + inchesToFeet(rise);
                    d = rise;
                } else {
                    d = depthBelow(upHgl, zu);
                }
                if (found.transitionDist > presenceThreshold) {
                    found.transitionDist = r.length;  // full from end to end
                } else {
                    // Open at the downstream end, full upstream: the straight grade line from
                    // downHgl to upHgl meets the crown this far from the downstream end.
                    const double downHgl = down.hgl;
                    found.transitionDist = (transitionInvert + inchesToFeet(rise) - downHgl)
                                           * openLength
                                           / ((upHgl - downHgl) - (zu - transitionInvert));
                }
                found.depth = d;
                found.velocity = vf;
                break;
            }
        }
        if (found.depth > presenceThreshold)
            return found;
    }
    return {0, 0, t.distance};
}

}  // namespace

Transition surchargedPart(const ManholeSewer &r, Grades down) noexcept
{
    const double zd = downstreamInvert(r);
    const double slope = r.slope;
    const double length = r.length;

    // A falling sewer whose downstream crown is above the water there starts open.
    if (slope > 0 && zd + inchesToFeet(r.rise) > down.hgl)
        return {0, 0, down};

    // Full from the downstream end until the rising crown meets the full-flow grade line; the
    // whole sewer when that grade rises at least as fast as the sewer, or the sewer is flat.
    const double sf = fullFlowFrictionSlope(r);
    double ls;
    if (sf > slope || slope < presenceThreshold) {
        ls = length;
    } else {
        ls = (down.hgl - zd - inchesToFeet(r.rise)) / (slope - sf);
        if (ls < presenceThreshold)
            ls = presenceThreshold;
    }
    if (length - ls <= presenceThreshold)
        ls = length;

    const double hv = velocityHead(r.fullState.velocity);
    Transition t{ls, sf * ls, {0, 0}};
    t.grades.egl = down.egl + t.frictionLoss;
    t.grades.hgl = t.grades.egl - hv;
    // The pressure grade never falls below the water standing at the downstream end.
    if (down.hgl > t.grades.hgl) {
        t.grades.hgl = down.hgl;
        t.grades.egl = down.hgl + hv;
        t.frictionLoss = t.grades.egl - down.egl;
    }
    return t;
}

Profile subcriticalProfile(const ManholeSewer &r, Grades down, const Transition &t) noexcept
{
    const double openLength = r.length - t.distance;
    const double zt = r.upInvert - openLength * r.slope;

    // Without flow the water in the manhole stands at the invert.
    UpstreamDepth up{0, 0, t.distance};
    if (!(r.designFlow < presenceThreshold)) {
        // Friction slope at the transition point, at the depth the surcharged part left there.
        const double y0 = depthBelow(t.grades.hgl, zt);
        const WaterSection w0 = areaAndPerimeter(r, y0);
        const double s0f = frictionSlopeAt(r.manningN, meanVelocity(r.designFlow, w0.area),
                                           w0.area, w0.wettedPerimeter);
        up = upstreamDepth(r, down, t, openLength, zt, s0f);
        if (!(up.depth > presenceThreshold))
            return {{0, 0}, 0, t.distance, down, false, subcriticalProfileFailed};
    }
    Profile p{{0, 0}, 0, up.transitionDist, down, false, 0};
    p.up.hgl = r.upInvert + inchesToFeet(up.depth);
    p.up.egl = p.up.hgl + velocityHead(up.velocity);
    p.frictionLoss = p.up.egl - down.egl;
    keepDownstreamWaterLevel(r, p);
    return p;
}

Profile supercriticalProfile(const ManholeSewer &r, Grades down, const Transition &t) noexcept
{
    const FlowState critical = r.criticalState;
    const double zu = r.upInvert;
    const double zd = downstreamInvert(r);
    const double ec = zu + inchesToFeet(critical.depth) + velocityHead(critical.velocity);

    Profile p{{0, 0}, 0, t.distance, down, false, 0};
    double et = t.grades.egl;
    // Nothing flows full, the energy at the outlet exceeds that of critical flow at the inlet and
    // the outlet is no deeper than normal depth: the inlet controls, and the profile is marched
    // down the sewer from critical depth there. The outlet's HGL is compared with the normal-depth
    // level in the form the manhole step computes that level (Zd + yn / 12), so that an outlet
    // left at normal depth counts as no deeper whatever the elevations' last bits: the depth
    // recovered by subtracting Zd again may round either way.
    if (t.distance < presenceThreshold && down.egl > ec
        && down.hgl <= zd + inchesToFeet(r.normalState.depth)) {
        const std::int32_t shape = r.shape;
        const double rise = r.rise;
        const double span = r.span;
        const double slope = r.slope;
        const double manningN = r.manningN;
        const double dx = r.length / supercriticalStepCount;
        FlowState s = critical;
        for (int step = 0; step < supercriticalStepCount; ++step) {
            s = hydraulics::supercriticalStep(shape, rise, span, s, slope, dx, manningN);
            if (s.froude == 0) {
                p.code = supercriticalStepFailed;
                return p;
            }
        }
        const double hd = zd + inchesToFeet(s.depth);
        const double ed = hd + velocityHead(s.velocity);
        p.down = {hd, ed};
        p.stepped = true;
        et = ed;
    }

    if (ec > et) {
        // The energy carried up falls short of critical flow: the inlet runs at critical depth.
        p.up.egl = ec;
        p.up.hgl = zu + inchesToFeet(critical.depth);
    } else {
        // Enough energy for subcritical flow at the inlet, at the same EGL (no friction added).
        const FlowState s = hydraulics::subcriticalDepthAtEnergy(
            r.shape, r.rise, r.span, zu, et, r.designFlow, critical.depth, r.rise);
        const double v = s.froude >= presenceThreshold ? s.velocity : r.fullState.velocity;
        p.up.egl = et;
        p.up.hgl = et - velocityHead(v);
    }
    p.frictionLoss = p.up.egl - p.down.egl;
    keepDownstreamWaterLevel(r, p);
    return p;
}

}  // namespace zev::network::backwater
