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

// The local results of one element. Where the host gives the local flow, the overland and travel
// times are not computed and the record keeps them; a failed work-back leaves localTc as it was.
struct LocalContribution {
    double localFlow;       // cfs
    double localIntensity;  // in/hr
    bool timesSet;          // initialTime and travelTime are results (else the record keeps them)
    double initialTime;     // min
    double travelTime;      // min
    bool tcSet;
    double localTc;      // min
    std::int32_t code;   // 0, or givenLocalFlowWithoutIntensity
};

// No catchment: no times, no intensity and no flow.
constexpr LocalContribution noContribution{0, 0, true, 0, 0, true, 0, 0};

// Raises a time of concentration to the minimum of the catchment's class.
double atLeastMinimumTc(double tc, const ManholeSewer &r, const SystemParam &p)
{
    const double m = hydrology::minimumTc(r.overlandCoeff, p.urbanCoeffLimit);
    return m > tc ? m : tc;
}

LocalContribution computedLocalFlow(const ManholeSewer &r, const SystemParam &p)
{
    const double ca = r.caFactor1 * r.caFactor2;
    if (ca < presenceThreshold)
        return noContribution;
    LocalContribution c{0, 0, true, 0, 0, true, 0, 0};
    const bool urban = isUrban(r, p);
    const double lo = hydrology::cappedOverlandLength(
        r.overlandLength, urban ? p.maxOverlandUrban : p.maxOverlandRural);
    c.initialTime = hydrology::initialFlowTime(r.overlandCoeff, lo, r.overlandSlope);
    c.travelTime = hydrology::flowTravelTime(r.channelLength, r.channelVelocity);

    double tc = c.initialTime + c.travelTime;
    if (p.useRegionalTc == regionalTcOn) {
        const double regional = hydrology::regionalTc(lo + r.channelLength);
        if (tc > regional && urban)
            tc = regional;
    }
    // The minimum comes after the cap, so it wins where both apply.
    c.localTc = atLeastMinimumTc(tc, r, p);
    c.localIntensity = hydrology::lookupIntensity(p, c.localTc);
    c.localFlow = c.localIntensity * r.caFactor1 * r.caFactor2;
    return c;
}

LocalContribution workBackFromGivenFlow(const ManholeSewer &r, const SystemParam &p)
{
    const double ca = r.caFactor1 * r.caFactor2;
    if (ca < presenceThreshold) {
        // A flow without a catchment of its own has no intensity or duration to speak of.
        LocalContribution c = noContribution;
        c.localFlow = r.givenLocalFlow;
        return c;
    }
    LocalContribution c{r.givenLocalFlow, r.givenLocalFlow / ca, false, 0, 0, false, 0, 0};
    if (c.localIntensity < presenceThreshold) {
        c.code = givenLocalFlowWithoutIntensity;
        return c;
    }
    c.tcSet = true;
    c.localTc = atLeastMinimumTc(hydrology::lookupDuration(p, c.localIntensity), r, p);
    return c;
}

LocalContribution localContribution(const ManholeSewer &r, bool isOutfall, const SystemParam &p)
{
    // The outfall has no catchment of its own, whatever its record holds.
    if (isOutfall)
        return noContribution;
    if (r.givenLocalFlow < presenceThreshold)
        return computedLocalFlow(r, p);
    return workBackFromGivenFlow(r, p);
}

// The local flow first (on every element the walk reaches, before anything there can fail), then
// the intensity, the times that are results and the time of concentration.
void recordLocalContribution(ManholeSewer &r, const LocalContribution &c)
{
    r.localFlow = c.localFlow;
    r.localIntensity = c.localIntensity;
    if (c.timesSet) {
        r.initialTime = c.initialTime;
        r.travelTime = c.travelTime;
    }
    if (c.tcSet)
        r.localTc = c.localTc;
}

}  // namespace

std::int32_t calcLocalContributions(core::CalculationState &state) noexcept
{
    if (state.network.empty())
        return emptyNetwork;
    const SystemParam &p = state.param;
    const std::int32_t code =
        core::walkParentFirst(state.network.root(), [&p](core::ElementNode &node) {
            const LocalContribution c = localContribution(node.record, node.isRoot(), p);
            recordLocalContribution(node.record, c);
            return c.code;
        });
    return banded(localContributionBand, code);
}

}  // namespace zev::network
