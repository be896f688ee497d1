// A small network on which the library decides whether one sewer gets through sizing and
// backwater, as it would on the whole network, so that a proposed change can be tried in
// microseconds instead of a whole design run.
//
// Backwater walks parent first and a sewer's step reads only its own record and the levels in the
// manhole it drains to; those levels come from the path down to the outfall, and at the outfall
// also from the sewers that discharged there before (each adds its velocity head to the outfall's
// energy grade). So the probe holds the outfall, the sewers into the outfall that the walk takes
// before this sewer's line, and the path from the outfall up to the sewer, each frozen at its
// designed size, invert and design flow (given, with no catchment of its own). Sizing a sewer reads
// only its own record and its design flow, so for a refusal in sizing the probe is the sewer alone
// on the outfall.
//
// For a drop the probe decides exactly as the whole network would: a drop changes neither the
// sewer's size nor any flow. A new slope or size also changes the sewer's velocity, and with it the
// time its flow takes to reach the manholes below; the probe keeps their flows as designed, and the
// run on the whole changed project has the last word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "design/design_run.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace zev::cli::assistant {

// A sewer as designed: its size, invert and flow given (its catchment taken away), so that sizing
// and backwater find the same states and grades for it.
ManholeSewer frozenAsDesigned(const ManholeSewer &designed);

struct ProbeOutcome {
    std::optional<LibraryCall> refusedBy;  // none: the sewer got through every analysis
    std::int32_t code = 0;
    ManholeSewer sewer{};  // the probed sewer's record after the run, excavation included
};

class ProbeNetwork {
public:
    // `designed` is the run that refused the sewer at project index `element`.
    ProbeNetwork(const Project &project, const NetworkOrder &order, const DesignAttempt &designed,
                 std::size_t element);

    // The analyses run with `sewerInputs` as the sewer's input record.
    ProbeOutcome run(const ManholeSewer &sewerInputs) const;

private:
    SystemParam system_;
    std::vector<std::pair<std::int32_t, ManholeSewer>>
        frozen_;  // (parent id, record), parents first
    std::int32_t sewerParentId_;
    double sewerDesignFlow_;  // cfs
};

}  // namespace zev::cli::assistant
