// The design assistant: where the library refuses a sewer, find the smallest change of the kinds a
// designer makes (a drop at its outlet, a flatter or steeper slope, the next standard size) with
// which the library gets past it, make it on a copy of the project and go on, until the design
// completes or no change helps. The library is the judge of every proposal: each is tried on a
// small probe network (probe_network.hpp) and then on the whole changed project.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assistant/design_changes.hpp"
#include "design/design_run.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace zev::cli::assistant {

// Cover (ft) and excavation (cu ft) of the changed sewer, before and after the change.
struct ChangeEffect {
    double upCoverFt[2] = {0, 0};    // {before, after}
    double downCoverFt[2] = {0, 0};  // {before, after}
    double excavationCuFt[2] = {0, 0};
    std::size_t raisedUpstream = 0;   // drop: sewers upstream raised alike
    double leastCoverUpstreamFt = 0;  // drop: the least cover among them, after
};

struct Suggestion {
    std::size_t element = 0;  // project index of the refused sewer
    LibraryCall refusedBy = LibraryCall::backwater;
    std::int32_t code = 0;
    std::string reason;                  // why, in engineering terms, with the figures
    std::optional<DesignChange> change;  // none: no change of these kinds helps
    std::string changeText;              // the change in words, with the figures before and after
    std::string noChange;                // then: what stands in the way
    ChangeEffect effect;
};

struct SuggestionRun {
    std::vector<Suggestion> suggestions;  // in the order the refusals were met
    Project revised;                      // the project with every change made
    bool completes = false;               // the revised project designs without a refusal
    DesignAttempt last;                   // the last design run, of `revised`
    int designRuns = 0;                   // of the whole network
    int probeRuns = 0;                    // of probe networks
    bool stoppedAtLimit = false;          // maxAssistantDesignRuns reached before the end
};

// The whole-network design runs the assistant makes at most: on a large first layout each run
// takes seconds, and a run that stops here hands back the changes it found, to go on from.
inline constexpr int maxAssistantDesignRuns = 400;

// Told after each refusal, for word on the run's progress.
struct AssistantProgress {
    virtual ~AssistantProgress() = default;
    virtual void met(std::size_t refusals, std::size_t changes) = 0;
};

// `jobs`: the worker processes the search may share (0: every core); the proposals and the revised
// project do not depend on it.
//
// Where the first design stops in backwater above the sewers into the outfall (a tree of many
// systems, each a branch of the outfall), the systems are searched each on a network of its own:
// the outfall, the sewers into it that the library's walk takes before the system's, frozen at
// their design, and the system. Sizing reads only a system's own flows and the backwater of a
// system only the grades its first sewer finds in the outfall, so each system's refusals are met
// and mended there in the order, and with the proposals, the rounds on the whole network would
// give; the systems run in parallel and their proposals are listed in the walk's order (the
// systems of the last sewers into the outfall first). Where a change reaches a sewer into the
// outfall (its record as designed no longer what the first design gave), or the whole revised
// network does not design as the systems did, the rounds run on the whole network instead. Only
// designRuns differs: it counts the runs of the systems' networks.
//
// `progress`, when given, hears of the refusals met; past `maxDesignRuns` design runs the search
// stops with what it found (stoppedAtLimit).
SuggestionRun suggestChanges(const Project &project, const NetworkOrder &order,
                             std::size_t jobs = 0, AssistantProgress *progress = nullptr,
                             int maxDesignRuns = maxAssistantDesignRuns);

// The rounds on the whole network alone, one refusal at a time: what suggestChanges gives, the
// slow way (the reference of its tests).
SuggestionRun suggestChangesRoundByRound(const Project &project, const NetworkOrder &order);

// "a drop of 0.85 ft into MH 20: upper invert 114.30 -> 115.15 ft", of the project before the
// change.
std::string describeChange(const Project &project, const NetworkOrder &order,
                           const DesignChange &change);

}  // namespace zev::cli::assistant
