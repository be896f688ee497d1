/*
 * Repeats a design run on a network plan, changing the plan until no sewer is refused, an analysis
 * fails or the rounds run out. Each round loads the plan into the library, runs the analyses up to
 * sizing, then walks from the outfall upstream collecting refusals. The changes go into the plan,
 * not the library's records, so they count only from the next round's run.
 */
#include "design_check.hpp"

#include <cmath>
#include <vector>

#include "core/state.hpp"
#include "core/units.hpp"
#include "core/walk.hpp"
#include "hydraulics/velocity_head.hpp"
#include "network/backwater.hpp"
#include "zev.h"

namespace zev::bench {

namespace {

namespace bw = network::backwater;

// What a drop manhole leaves between the outlet's energy and the energy arriving from downstream.
constexpr double dropMarginFt = 0.1;
constexpr double flatterSlope = 0.6;
constexpr double steeperSlope = 1.05;

enum class Change { drop, flatter, steeper };

// The drop depth has a meaning only for Change::drop; the slope changes leave it 0.
struct Refusal {
    std::size_t index;
    Change change;
    double dropFt;
};

// Energy grade (ft) of the sewer's own outlet condition at its downstream end, as the manhole
// step chooses it: full, critical or normal depth.
double outletEnergy(const ManholeSewer &r, double arrivingHglFt)
{
    const double zd = r.upInvert - r.length * r.slope;
    const double f = r.normalState.froude;
    FlowState outlet = r.criticalState;
    // Water arriving above the crown fills the outlet whatever the Froude number: with zd at 97 ft
    // and a 24 in rise, a grade of 99.5 ft stands 2.5 ft over the invert, more than 2 ft.
    if (f < presenceThreshold || arrivingHglFt - zd > inchesToFeet(r.rise))
        outlet = r.fullState;
    else if (f > 1)
        outlet = r.normalState;
    return zd + inchesToFeet(outlet.depth) + hydraulics::velocityHead(outlet.velocity);
}

// One design run, continued past every refused sewer; returns the refusals.
std::vector<Refusal> refusals(const NetworkPlan &plan, int &failedAnalysis)
{
    std::vector<Refusal> found;
    zev_initialize();
    const SystemParam p = plan.parameters();
    zev_setSystemParam(&p);
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const ManholeSewer r = plan.record(i);
        zev_addManholeSewer(plan.parentId(i), &r);
    }
    failedAnalysis = zev_calcLocalContrib();
    if (failedAnalysis == 0)
        failedAnalysis = zev_sizeSewers();
    if (failedAnalysis != 0)
        return found;

    const double tailwater = p.tailwaterElev;
    // Parents come first because a sewer's grades start from those at the manhole it enters.
    core::walkParentFirst(core::state().network.root(), [&](core::ElementNode &node) {
        ManholeSewer &r = node.record;
        if (node.isRoot()) {
            bw::recordOutfallGrades(r, bw::outfallGrades(tailwater));
            return 0;
        }
        ManholeSewer &receiving = node.parent->record;
        const bool intoOutfall = node.parent->isRoot();
        // Taken before recordSewerGrades, which is also handed the receiving record; for the
        // outfall the value is read after that call.
        const double receivingEgl = receiving.upEgl;
        const std::size_t index = plan.indexOf(r.id);
        const bw::SewerGrades g =
            bw::sewerGrades(r, bw::receivingManhole(receiving, intoOutfall, tailwater));
        bw::recordSewerGrades(r, receiving, intoOutfall, g);
        if (g.reached == bw::SewerGrades::Reached::outlet && g.code != 0) {
            const double losses = r.lossHead + r.junctionHead;
            const double arrivingEgl = intoOutfall ? receiving.upEgl : receivingEgl + losses;
            const double arrivingHgl = receiving.upHgl + (intoOutfall ? 0 : losses);
            // Missing energy plus the margin, at least the margin: 101.3 ft arriving against 100.9
            // ft at the outlet gives 0.5 ft, while 100.5 ft arriving gives -0.3 and so 0.1 ft.
            const double lift = arrivingEgl - outletEnergy(r, arrivingHgl) + dropMarginFt;
            found.push_back({index, Change::drop, lift > dropMarginFt ? lift : dropMarginFt});
        } else if (g.code == network::supercriticalStepFailed) {
            found.push_back({index, Change::steeper, 0});
        } else if (g.code != 0) {
            // No Froude number for an open-channel part, or a failed subcritical profile.
            found.push_back({index, Change::flatter, 0});
        }
        // Zero for a refused sewer too, so that the walk goes on.
        return 0;
    });
    return found;
}

}  // namespace

DesignCheck checkDesign(NetworkPlan &plan, int maxRounds)
{
    DesignCheck check{0, 0, 0, 0, 0};
    for (; check.rounds < maxRounds;) {
        int failedAnalysis = 0;
        const std::vector<Refusal> found = refusals(plan, failedAnalysis);
        ++check.rounds;
        // A failed analysis counts every sewer as refused, since its empty list would otherwise
        // read as success. The count precedes this round's changes, so changes made in round
        // maxRounds are never run.
        check.refusedLast = failedAnalysis != 0 ? plan.size() : found.size();
        if (failedAnalysis != 0 || found.empty())
            break;
        for (const Refusal &r : found) {
            switch (r.change) {
            case Change::drop:
                plan.addDrop(r.index, r.dropFt);
                ++check.drops;
                break;
            case Change::flatter:
                plan.scaleSlope(r.index, flatterSlope);
                ++check.flattened;
                break;
            case Change::steeper:
                plan.scaleSlope(r.index, steeperSlope);
                ++check.steepened;
                break;
            }
        }
        plan.settleAll();
    }
    zev_finialize();
    return check;
}

}  // namespace zev::bench
