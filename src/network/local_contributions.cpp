// Peak flow of every element's local catchment on its own, by the rational method.
//
// Glossary:
//   CA   effective runoff area, caFactor1 * caFactor2: runoff coefficient times area, so that
//        i * CA is a flow in cfs
//   Lo   overland flow length after its cap (ft)
//   Ti   initial (overland) flow time; Tt travel time in the gutter or channel (min)
//   Tc   time of concentration of the catchment (min)
//   R    regional time of concentration of the flow path Lo + channel length (min)
//   m    minimum time of concentration: 5 min for an urban catchment, 10 min otherwise
//   i    rainfall intensity of a storm lasting Tc (in/hr)
//
// A catchment is urban when its overland runoff coefficient is at least urbanCoeffLimit; the
// urban test chooses the overland-length cap, switches the regional cap on and sets the minimum.
//
// Where the host gives the local flow, the analysis works back from it to the intensity and to the
// storm duration that yields it. Only the minimum bounds that duration: the regional cap describes
// a flow path, and a given flow has none. The overland and travel times are then not computed and
// keep what the record held.
#include <cstdint>

#include "core/units.hpp"
#include "core/walk.hpp"
#include "hydrology/concentration_times.hpp"
#include "hydrology/intensity.hpp"
#include "network/analyses.hpp"

namespace zev::network {

namespace {

// Only the value 1 switches the regional cap on.
constexpr std::int32_t regionalTcOn = 1;

bool isUrban(const ManholeSewer &r, const SystemParam &p)
{
    return r.overlandCoeff >= p.urbanCoeffLimit;
}

void clearTimesAndIntensity(ManholeSewer &r)
{
    r.initialTime = 0;
    r.travelTime = 0;
    r.localTc = 0;
    r.localIntensity = 0;
}

void clearLocalResults(ManholeSewer &r)
{
    clearTimesAndIntensity(r);
    r.localFlow = 0;
}

// Raises a time of concentration to the minimum of the catchment's class.
double atLeastMinimumTc(double tc, const ManholeSewer &r, const SystemParam &p)
{
    const double m = hydrology::minimumTc(r.overlandCoeff, p.urbanCoeffLimit);
    return m > tc ? m : tc;
}

void computeLocalFlow(ManholeSewer &r, const SystemParam &p)
{
    const double ca = r.caFactor1 * r.caFactor2;
    if (ca < presenceThreshold) {
        clearLocalResults(r);
        return;
    }
    const bool urban = isUrban(r, p);
    const double lo = hydrology::cappedOverlandLength(
        r.overlandLength, urban ? p.maxOverlandUrban : p.maxOverlandRural);
    r.initialTime = hydrology::initialFlowTime(r.overlandCoeff, lo, r.overlandSlope);
    r.travelTime = hydrology::flowTravelTime(r.channelLength, r.channelVelocity);

    double tc = r.initialTime + r.travelTime;
    if (p.useRegionalTc == regionalTcOn) {
        const double regional = hydrology::regionalTc(lo + r.channelLength);
        if (tc > regional && urban)
            tc = regional;
    }
    // The minimum comes after the cap, so it wins where both apply.
    r.localTc = atLeastMinimumTc(tc, r, p);
    r.localIntensity = hydrology::lookupIntensity(p, r.localTc);
    r.localFlow = r.localIntensity * r.caFactor1 * r.caFactor2;
}

std::int32_t workBackFromGivenFlow(ManholeSewer &r, const SystemParam &p)
{
    r.localFlow = r.givenLocalFlow;
    const double ca = r.caFactor1 * r.caFactor2;
    if (ca < presenceThreshold) {
        // A flow without a catchment of its own has no intensity or duration to speak of.
        clearTimesAndIntensity(r);
        return 0;
    }
    r.localIntensity = r.givenLocalFlow / ca;
    if (r.localIntensity < presenceThreshold)
        return givenLocalFlowWithoutIntensity;
    r.localTc = atLeastMinimumTc(hydrology::lookupDuration(p, r.localIntensity), r, p);
    return 0;
}

std::int32_t localContribution(core::ElementNode &node, const SystemParam &p)
{
    ManholeSewer &r = node.record;
    // The outfall has no catchment of its own, whatever its record holds.
    if (node.isRoot()) {
        clearLocalResults(r);
        return 0;
    }
    if (r.givenLocalFlow < presenceThreshold) {
        computeLocalFlow(r, p);
        return 0;
    }
    return workBackFromGivenFlow(r, p);
}

}  // namespace

std::int32_t calcLocalContributions(core::CalculationState &state) noexcept
{
    if (state.network.empty())
        return emptyNetwork;
    const SystemParam &p = state.param;
    const std::int32_t code = core::walkParentFirst(
        state.network.root(), [&p](core::ElementNode &node) { return localContribution(node, p); });
    return banded(localContributionBand, code);
}

}  // namespace zev::network
