#include "assistant/probe_network.hpp"

#include <algorithm>

namespace zev::cli::assistant {

namespace {

// The record with its own catchment taken away: its flow then comes only from `designFlowCfs`,
// given, which routing takes as it is.
ManholeSewer withoutCatchment(ManholeSewer r, double designFlowCfs)
{
    r.overlandCoeff = 0;
    r.overlandLength = 0;
    r.overlandSlope = 0;
    r.channelLength = 0;
    r.channelVelocity = 0;
    r.caFactor1 = 0;
    r.caFactor2 = 0;
    r.givenLocalFlow = 0;
    r.givenDesignFlow = designFlowCfs;
    return r;
}

std::int32_t idOf(const Project &project, std::size_t i) { return project.elements[i].record.id; }

}  // namespace

ManholeSewer frozenAsDesigned(const ManholeSewer &designed)
{
    ManholeSewer r = withoutCatchment(designed, designed.designFlow);
    r.givenRise = designed.rise;
    r.givenSpan = designed.span;
    r.invertGiven = 1;
    return r;
}

ProbeNetwork::ProbeNetwork(const Project &project, const NetworkOrder &order,
                           const DesignAttempt &designed, std::size_t element)
    : system_(project.system),
      sewerParentId_(idOf(project, order.outfallOf(element))),
      sewerDesignFlow_(designed.result.records[element].designFlow)
{
    // The sewer's own tree: its outfall, with that outfall's receiving water.
    const std::size_t outfall = order.outfallOf(element);
    system_.tailwaterElev = outfallTailwater(project.elements[outfall], system_.tailwaterElev);
    const std::vector<ManholeSewer> &records = designed.result.records;
    frozen_.emplace_back(0, project.elements[outfall].record);
    if (designed.refusedBy != LibraryCall::backwater)
        return;

    std::vector<std::size_t> path;  // from the sewer's receiving manhole down to the outfall's
    for (std::size_t i = order.parent[element]; i != outfall; i = order.parent[i])
        path.push_back(i);
    const std::size_t intoOutfall = path.empty() ? element : path.back();
    for (std::size_t sibling : order.children[outfall]) {
        if (sibling == intoOutfall)
            break;
        frozen_.emplace_back(sewerParentId_, frozenAsDesigned(records[sibling]));
    }
    std::reverse(path.begin(), path.end());
    for (std::size_t i : path) {
        frozen_.emplace_back(idOf(project, order.parent[i]), frozenAsDesigned(records[i]));
        sewerParentId_ = idOf(project, i);
    }
}

ProbeOutcome ProbeNetwork::run(const ManholeSewer &sewerInputs) const
{
    LibrarySession session;
    zev_setSystemParam(&system_);
    for (const auto &[parentId, record] : frozen_)
        zev_addManholeSewer(parentId, &record);
    const ManholeSewer sewer = withoutCatchment(sewerInputs, sewerDesignFlow_);
    zev_addManholeSewer(sewerParentId_, &sewer);

    ProbeOutcome outcome;
    const std::pair<std::int32_t (*)(), LibraryCall> analyses[] = {
        {zev_calcLocalContrib, LibraryCall::localContributions},
        {zev_sizeSewers, LibraryCall::sizing},
        {zev_calcBackwater, LibraryCall::backwater},
    };
    for (const auto &[analysis, call] : analyses)
        if (const std::int32_t code = analysis(); code != 0) {
            outcome.refusedBy = call;
            outcome.code = code;
            break;
        }
    // Trench and cover come from the geometry alone, so they are known even for a refused sewer.
    zev_calcExcavaton();
    zev_getManholeSewer(sewer.id, &outcome.sewer);
    return outcome;
}

}  // namespace zev::cli::assistant
