#include "assistant/suggestions.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "assistant/hydraulic_terms.hpp"
#include "assistant/probe_network.hpp"
#include "assistant/refusal_reasons.hpp"

namespace zev::cli::assistant {

namespace {

// Trial slopes step by this share of the sewer's slope, up to half flatter and half steeper.
constexpr double slopeStepShare = 0.02;
constexpr int slopeTrials = 25;
// Sizes tried above the one in use.
constexpr int sizeTrials = 3;
// Drops tried, in steps of dropStepFt: at most 10 ft.
constexpr int dropTrials = 200;
// Changes tried on the whole network for one refused sewer before the assistant gives up on it:
// a change that the probe passes can still fail there when it alters the flows below.
constexpr int wholeNetworkTrialsPerSewer = 4;

std::vector<ChangeKind> kindsFor(std::int32_t code)
{
    switch (code) {
    case ZEV_INCONSISTENT_OUTLET_GRADES:
        return {ChangeKind::drop, ChangeKind::size, ChangeKind::slope};
    case ZEV_SUBCRITICAL_PROFILE_FAILED:
        return {ChangeKind::slope, ChangeKind::drop, ChangeKind::size};
    case ZEV_SUPERCRITICAL_STEP_FAILED:
        return {ChangeKind::slope, ChangeKind::size, ChangeKind::drop};
    case ZEV_OPEN_CHANNEL_WITHOUT_FROUDE:
    case ZEV_OPEN_CHANNEL_DEPTH_ABSENT: return {ChangeKind::size, ChangeKind::slope};
    default: return {};
    }
}

// Steep-sewer refusals are met by laying the sewer steeper first, the others flatter first.
bool steeperFirst(std::int32_t code)
{
    return code == ZEV_SUPERCRITICAL_STEP_FAILED || code == ZEV_OPEN_CHANNEL_WITHOUT_FROUDE ||
           code == ZEV_OPEN_CHANNEL_DEPTH_ABSENT;
}

bool sameRefusal(const DesignAttempt &a, const DesignAttempt &b)
{
    return a.refusedBy == b.refusedBy && a.stoppedAt == b.stoppedAt;
}

double smallerCover(const ManholeSewer &r)
{
    return std::min(double{r.upCover}, double{r.downCover});
}

// The candidates for one refused sewer, each kind in order of growing magnitude, the kinds in the
// order that suits the refusal.
class Candidates {
public:
    Candidates(const Project &project, const NetworkOrder &order, const DesignAttempt &refused,
               std::size_t element, const ManholeSewer &designed)
        : project_(project),
          order_(order),
          refused_(refused),
          element_(element),
          designed_(designed)
    {
    }

    std::vector<DesignChange> all(std::string &whyNone) const
    {
        std::vector<DesignChange> found;
        std::vector<std::string> obstacles;
        for (ChangeKind kind : kindsFor(refused_.code)) {
            const std::size_t before = found.size();
            switch (kind) {
            case ChangeKind::drop: drops(found); break;
            case ChangeKind::slope: slopes(found); break;
            case ChangeKind::size: sizes(found); break;
            }
            if (found.size() == before)
                obstacles.push_back(obstacle(kind));
        }
        if (kindsFor(refused_.code).empty())
            whyNone = "no drop, slope or size changes what the library refuses here; the input "
                      "itself must change";
        else
            whyNone = fmt::format("{}", fmt::join(obstacles, "; "));
        return found;
    }

private:
    double minCover() const { return project_.checks.minCover; }

    // ft the sewer and everything upstream of it can be raised before a cover falls below the
    // minimum; covers come from the refused run's excavation.
    double dropRoom() const
    {
        if (refused_.refusedBy != LibraryCall::backwater)
            return 0;
        double room = std::numeric_limits<double>::infinity();
        for (std::size_t i : upstreamOf(order_, element_))
            room = std::min(room, smallerCover(refused_.result.records[i]) - minCover());
        return room;
    }

    void drops(std::vector<DesignChange> &out) const
    {
        const double room = dropRoom();
        for (int k = 1; k <= dropTrials; ++k) {
            const double drop = k * dropStepFt;
            if (drop > room)
                break;
            out.push_back({ChangeKind::drop, element_, drop, 0, 0, 0});
        }
    }

    void slopes(std::vector<DesignChange> &out) const
    {
        const double s = project_.elements[element_].record.slope;
        if (!(s > presenceThreshold))
            return;
        const bool steepFirst = steeperFirst(refused_.code);
        for (int k = 1; k <= slopeTrials; ++k)
            for (int side : {steepFirst ? 1 : -1, steepFirst ? -1 : 1}) {
                const double trial = roundToDecimals(s * (1 + side * k * slopeStepShare), 5);
                if (trial != s && slopeAllowed(trial))
                    out.push_back({ChangeKind::slope, element_, 0, trial, 0, 0});
            }
    }

    // A flatter sewer raises its lower end and must keep the cover there; a steeper one lowers it
    // and must not enter the manhole below the invert of the sewer leaving it.
    bool slopeAllowed(double trial) const
    {
        const double s = project_.elements[element_].record.slope;
        const double rise = designed_.length * (s - trial);  // ft the lower end moves up
        if (trial < s)
            return trial > presenceThreshold && designed_.downCover - rise >= minCover();
        const std::size_t p = order_.parent[element_];
        if (order_.isOutfall(p) || refused_.refusedBy != LibraryCall::backwater)
            return true;
        const double lowerInvert = designed_.upInvert - designed_.length * trial;
        return lowerInvert >= refused_.result.records[p].upInvert;
    }

    void sizes(std::vector<DesignChange> &out) const
    {
        double rise = designed_.rise;
        double span = designed_.span;
        for (int k = 0; k < sizeTrials && rise > presenceThreshold; ++k) {
            const double next = nextStandardSize(rise);
            span = span == rise ? next : span;
            rise = next;
            out.push_back({ChangeKind::size, element_, 0, 0, rise, span});
        }
    }

    std::string obstacle(ChangeKind kind) const
    {
        switch (kind) {
        case ChangeKind::drop:
            return fmt::format("no drop: the sewer or one upstream of it would keep less than the "
                               "{:.1f} ft minimum cover",
                               minCover());
        case ChangeKind::slope:
            return "no other slope within the cover and the inverts of the manhole below";
        case ChangeKind::size: return "no larger size";
        }
        return "";
    }

    const Project &project_;
    const NetworkOrder &order_;
    const DesignAttempt &refused_;
    std::size_t element_;
    const ManholeSewer &designed_;  // the sewer in the probe before any change
};

ChangeEffect effectOf(const DesignChange &change, const ManholeSewer &before,
                      const ManholeSewer &after, const NetworkOrder &order,
                      const DesignAttempt &refused)
{
    ChangeEffect e;
    e.upCoverFt[0] = before.upCover;
    e.upCoverFt[1] = after.upCover;
    e.downCoverFt[0] = before.downCover;
    e.downCoverFt[1] = after.downCover;
    e.excavationCuFt[0] = before.excavationVolume;
    e.excavationCuFt[1] = after.excavationVolume;
    if (change.kind == ChangeKind::drop) {
        const std::vector<std::size_t> raised = upstreamOf(order, change.element);
        e.raisedUpstream = raised.size() - 1;
        e.leastCoverUpstreamFt = std::numeric_limits<double>::infinity();
        for (std::size_t i = 1; i < raised.size(); ++i)
            e.leastCoverUpstreamFt =
                std::min(e.leastCoverUpstreamFt,
                         smallerCover(refused.result.records[raised[i]]) - change.dropFt);
    }
    return e;
}

}  // namespace

SuggestionRun suggestChanges(const Project &project, const NetworkOrder &order)
{
    SuggestionRun run;
    run.revised = project;
    run.last = attemptDesign(run.revised, order);
    ++run.designRuns;
    // Bounded: each round either gets past a refused sewer or gives up.
    const std::size_t maxRounds = 2 * project.elements.size() + 10;
    for (std::size_t round = 0; round < maxRounds && run.last.refusedBy; ++round) {
        const DesignAttempt refused = run.last;
        if (!refused.stoppedAt)
            break;
        const std::size_t element = *refused.stoppedAt;
        Suggestion s;
        s.element = element;
        s.refusedBy = *refused.refusedBy;
        s.code = refused.code;
        s.reason = refusalReason(run.revised, order, refused);

        const ProbeNetwork probe(run.revised, order, refused, element);
        const ManholeSewer &inputs = run.revised.elements[element].record;
        const ProbeOutcome before = probe.run(inputs);
        ++run.probeRuns;
        const std::vector<DesignChange> candidates =
            Candidates(run.revised, order, refused, element, before.sewer).all(s.noChange);

        int wholeNetworkTrials = 0;
        for (const DesignChange &c : candidates) {
            const ProbeOutcome trial = probe.run(changedRecord(inputs, c));
            ++run.probeRuns;
            if (trial.refusedBy)
                continue;
            Project changed = run.revised;
            applyChange(changed, order, c);
            DesignAttempt next = attemptDesign(changed, order);
            ++run.designRuns;
            if (next.refusedBy && sameRefusal(next, refused)) {
                if (++wholeNetworkTrials == wholeNetworkTrialsPerSewer)
                    break;
                continue;
            }
            s.change = c;
            s.changeText = describeChange(run.revised, order, c);
            s.effect = effectOf(c, before.sewer, trial.sewer, order, refused);
            run.revised = std::move(changed);
            run.last = std::move(next);
            break;
        }
        if (!s.change && wholeNetworkTrials > 0)
            s.noChange = "the changes that get the sewer through alone alter the flows below it "
                         "so that the whole network refuses it again";
        const bool helped = s.change.has_value();
        run.suggestions.push_back(std::move(s));
        if (!helped)
            break;
    }
    run.completes = !run.last.refusedBy;
    return run;
}

std::string describeChange(const Project &project, const NetworkOrder &order, const DesignChange &c)
{
    const ManholeSewer &r = project.elements[c.element].record;
    const char *level = r.invertGiven == 0 ? "crown" : "invert";
    switch (c.kind) {
    case ChangeKind::drop:
        return fmt::format("a drop of {:.2f} ft into {}: upper {} {:.2f} -> {:.2f} ft", c.dropFt,
                           elementName(project, order.parent[c.element]), level, double{r.upInvert},
                           double{changedRecord(r, c).upInvert});
    case ChangeKind::slope:
        return fmt::format("lay it {}: slope {:.5g} -> {:.5g} ft/ft, upper {} kept",
                           c.slope < r.slope ? "flatter" : "steeper", double{r.slope}, c.slope,
                           level);
    case ChangeKind::size:
        if (r.shape == ZEV_SHAPE_BOX)
            return fmt::format("the next standard size: {:.0f} x {:.0f} in box given", c.riseIn,
                               c.spanIn);
        return fmt::format("the next standard size: {:.0f} in given", c.riseIn);
    }
    return "";
}

}  // namespace zev::cli::assistant
