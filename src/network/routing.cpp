// Design flow of one element by the rational method over its own catchment and the sewers that
// drain into its manhole.
//
// Glossary:
//   E    the element being routed; U one of its upstream elements (a child: U's sewer discharges
//        into E's manhole), taken in the order the host added them
//   t    trial storm duration (min); i rainfall intensity at t (in/hr)
//   a    equivalent runoff area of a contributor: the runoff coefficient times area that, times
//        an intensity in in/hr, gives its flow in cfs. E's own catchment has caFactor1 * caFactor2;
//        an upstream sewer's flow becomes one by dividing it by an intensity
//   T_U  arrival time of U at E (min): U.designTc + U.length / (60 * U.fullState.velocity), U's own
//        design duration plus the passage through U's sewer at its full-section velocity
//        (length ft, velocity ft/s)
//   Q    flow at a trial (t, i): i times the sum of the contributors' equivalent areas (cfs)
//
// Peaks from upstream do not simply add: each arrives after its own duration. The candidates are
// E's own time of concentration and the arrival time of every upstream element; E's design is the
// candidate with the largest flow. A storm shorter than a contributor's time draws on the
// fraction t / T of its area, and no contributor ever counts with more area than its own design
// implies (its flow over its intensity). Where that intensity is 0 the cap is infinite or not a
// number, the strict greater-than test against it fails, and the cap does not apply: a contributor
// without an intensity of its own is not capped.
//
// Cost: an element with k upstream elements has k + 1 candidates, each summed over its k + 1
// contributors, so routing it evaluates (k + 1)^2 areas; a manhole receives a handful of sewers.
#include "network/routing.hpp"

#include <cstdint>

#include "core/units.hpp"
#include "hydrology/intensity.hpp"

namespace zev::network {

namespace {

using core::ElementNode;

double arrivalTime(const ManholeSewer &u)
{
    return u.designTc + u.length / (secondsPerMinute * u.fullState.velocity);
}

// A trial without duration or without rain draws on nothing.
bool isVoidTrial(double t, double i)
{
    return i < presenceThreshold || t < presenceThreshold;
}

double ownArea(const ManholeSewer &e, double t, double i)
{
    if (isVoidTrial(t, i))
        return 0;
    double a = e.caFactor1 * e.caFactor2;
    if (t < e.localTc)
        a = a * t / e.localTc;
    const double cap = e.localFlow / e.localIntensity;
    if (a > cap)
        a = cap;
    return a;
}

double upstreamArea(const ManholeSewer &u, double t, double i)
{
    if (isVoidTrial(t, i))
        return 0;
    double a = u.designFlow / i;
    const double arrival = arrivalTime(u);
    if (t < arrival)
        a = a * t / arrival;
    const double cap = u.designFlow / u.designIntensity;
    if (a > cap)
        a = cap;
    return a;
}

double flowAtTrial(const ElementNode &e, double t, double i)
{
    double a = ownArea(e.record, t, i);
    for (const ElementNode *u = e.firstChild; u != nullptr; u = u->nextSibling)
        a = a + upstreamArea(u->record, t, i);
    return a * i;
}

DesignFlow routeComputedFlow(const ElementNode &e, const SystemParam &p)
{
    const ManholeSewer &r = e.record;
    // The outfall's own time of concentration is not a candidate; its catchment still enters the
    // flow at every upstream element's arrival.
    DesignFlow best{0, 0, true, 0, 0};
    if (!e.isRoot())
        best = {flowAtTrial(e, r.localTc, r.localIntensity), r.localIntensity, true, r.localTc, 0};

    for (const ElementNode *un = e.firstChild; un != nullptr; un = un->nextSibling) {
        const ManholeSewer &u = un->record;
        double t = arrivalTime(u);
        double i = hydrology::lookupIntensity(p, t);
        double q = flowAtTrial(e, t, i);
        // A sewer never carries less than an upstream sewer's own design flow.
        if (u.designFlow > q) {
            t = u.designTc;
            i = u.designIntensity;
            q = u.designFlow;
        }
        // Strict: among equal flows the earlier candidate stays.
        if (q > best.flow)
            best = {q, i, true, t, 0};
    }
    return best;
}

// The given flow fixes the peak; the intensity and duration that go with it follow from the
// full runoff areas behind it, without travel-time scaling or caps.
DesignFlow workBackFromGivenFlow(const ElementNode &e, const SystemParam &p)
{
    const ManholeSewer &r = e.record;
    DesignFlow d{r.givenDesignFlow, 0, true, 0, 0};
    double a = r.caFactor1 * r.caFactor2;
    for (const ElementNode *un = e.firstChild; un != nullptr; un = un->nextSibling) {
        const ManholeSewer &u = un->record;
        if (u.designIntensity > presenceThreshold)
            a = a + u.designFlow / u.designIntensity;
    }
    if (a < presenceThreshold)
        return d;
    d.intensity = d.flow / a;
    if (d.intensity < presenceThreshold) {
        d.tcSet = false;
        d.code = givenDesignFlowWithoutIntensity;
        return d;
    }
    d.tc = hydrology::lookupDuration(p, d.intensity);
    return d;
}

}  // namespace

DesignFlow designFlow(const ElementNode &element, const SystemParam &param) noexcept
{
    // The outfall's design always comes from upstream; a given flow there is ignored.
    if (!element.isRoot() && element.record.givenDesignFlow >= presenceThreshold)
        return workBackFromGivenFlow(element, param);
    return routeComputedFlow(element, param);
}

void recordDesignFlow(ManholeSewer &r, const DesignFlow &d) noexcept
{
    r.designFlow = d.flow;
    r.designIntensity = d.intensity;
    if (d.tcSet)
        r.designTc = d.tc;
}

}  // namespace zev::network
