#include "assistant/suggestions.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "assistant/hydraulic_terms.hpp"
#include "assistant/probe_network.hpp"
#include "assistant/refusal_reasons.hpp"
#include "design/worker_processes.hpp"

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

namespace {

// Rounds on the whole of `project`, from its design `first`: each meets the first refusal, finds
// the smallest change the library lets through, and designs the changed project again.
// `rounds` bounds the rounds (0: as many as the network can need); `stopAfter`, when given, ends
// them after a change it holds, and says so in *stopped.
// `progress` hears of each refusal met (`metBefore` of them met before these rounds), and the
// rounds stop at `maxDesignRuns` design runs (`runsBefore` of them made before), saying so in
// stoppedAtLimit.
struct RoundBounds {
    AssistantProgress *progress = nullptr;
    int maxDesignRuns = maxAssistantDesignRuns;
    int runsBefore = 0;
    std::size_t metBefore = 0;
    std::size_t changesBefore = 0;
};

SuggestionRun roundsFrom(const Project &project, const NetworkOrder &order, DesignAttempt first,
                         std::size_t rounds = 0,
                         const std::function<bool(const DesignAttempt &)> &stopAfter = {},
                         bool *stopped = nullptr, const RoundBounds &bounds = {})
{
    SuggestionRun run;
    run.revised = project;
    run.last = std::move(first);
    ++run.designRuns;
    std::size_t changes = bounds.changesBefore;
    // Bounded: each round either gets past a refused sewer or gives up.
    const std::size_t maxRounds = rounds > 0 ? rounds : 2 * project.elements.size() + 10;
    for (std::size_t round = 0; round < maxRounds && run.last.refusedBy; ++round) {
        if (bounds.runsBefore + run.designRuns >= bounds.maxDesignRuns) {
            run.stoppedAtLimit = true;
            break;
        }
        if (bounds.progress)
            bounds.progress->met(bounds.metBefore + round + 1, changes);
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
        if (helped)
            ++changes;
        run.suggestions.push_back(std::move(s));
        if (!helped)
            break;
        if (stopAfter && stopAfter(run.last)) {
            *stopped = true;
            break;
        }
    }
    run.completes = !run.last.refusedBy;
    return run;
}

// One system of the tree (a branch of the outfall) as a network of its own: the outfall, the
// sewers into it that the walk takes before the system's first sewer (frozen at `designed`), then
// the system's elements in project order. `index` receives each element's project index.
Project systemProject(const Project &project, const NetworkOrder &order,
                      const DesignAttempt &designed, std::size_t branch,
                      std::vector<std::size_t> &index)
{
    const std::size_t outfall = order.outfallOf(branch);
    Project p;
    p.title = project.title;
    p.info = project.info;
    p.checks = project.checks;
    p.system = project.system;
    p.system.tailwaterElev = outfallTailwater(project.elements[outfall], p.system.tailwaterElev);
    p.storms = project.storms;
    p.files = project.files;
    index.clear();
    p.elements.push_back(project.elements[outfall]);
    index.push_back(outfall);
    for (std::size_t sibling : order.children[outfall]) {
        if (sibling == branch)
            break;
        ElementInput frozen = project.elements[sibling];
        frozen.record = frozenAsDesigned(designed.result.records[sibling]);
        frozen.soil.reset();
        p.elements.push_back(std::move(frozen));
        index.push_back(sibling);
    }
    std::vector<std::size_t> members = upstreamOf(order, branch);
    std::sort(members.begin(), members.end());  // project order
    for (std::size_t i : members) {
        p.elements.push_back(project.elements[i]);
        index.push_back(i);
    }
    return p;
}

// A system's search as it comes back from a worker: its proposals, its revised records and how
// it ended. The numbers go byte for byte.
struct SystemSearch {
    std::vector<Suggestion> suggestions;  // element: project index
    std::vector<ManholeSewer> revised;    // the system's input records, in `index` order
    bool completes = false;
    bool branchAsDesigned = false;  // the system's first sewer designs as in the first design
    int designRuns = 0;
    int probeRuns = 0;
};

template <class T> void put(std::string &out, const T &v)
{
    out.append(reinterpret_cast<const char *>(&v), sizeof v);
}
void putText(std::string &out, const std::string &s)
{
    put(out, static_cast<std::uint64_t>(s.size()));
    out += s;
}

class Bytes {
public:
    explicit Bytes(const std::string &s) : s_(s) {}
    template <class T> T get()
    {
        T v;
        if (at_ + sizeof v > s_.size())
            throw DesignError("the assistant's worker answered in part");
        std::memcpy(&v, s_.data() + at_, sizeof v);
        at_ += sizeof v;
        return v;
    }
    std::string text()
    {
        const auto n = get<std::uint64_t>();
        if (at_ + n > s_.size())
            throw DesignError("the assistant's worker answered in part");
        std::string t = s_.substr(at_, n);
        at_ += n;
        return t;
    }

private:
    const std::string &s_;
    std::size_t at_ = 0;
};

std::string searchBytes(const SystemSearch &s)
{
    std::string out;
    put(out, static_cast<std::int32_t>(s.completes));
    put(out, static_cast<std::int32_t>(s.branchAsDesigned));
    put(out, s.designRuns);
    put(out, s.probeRuns);
    put(out, static_cast<std::uint64_t>(s.suggestions.size()));
    for (const Suggestion &g : s.suggestions) {
        put(out, static_cast<std::uint64_t>(g.element));
        put(out, g.refusedBy);
        put(out, g.code);
        putText(out, g.reason);
        put(out, static_cast<std::int32_t>(g.change.has_value()));
        put(out, g.change.value_or(DesignChange{}));
        putText(out, g.changeText);
        putText(out, g.noChange);
        put(out, g.effect);
    }
    put(out, static_cast<std::uint64_t>(s.revised.size()));
    for (const ManholeSewer &r : s.revised)
        put(out, r);
    return out;
}

SystemSearch searchFromBytes(const std::string &bytes)
{
    Bytes in(bytes);
    SystemSearch s;
    s.completes = in.get<std::int32_t>() != 0;
    s.branchAsDesigned = in.get<std::int32_t>() != 0;
    s.designRuns = in.get<int>();
    s.probeRuns = in.get<int>();
    s.suggestions.resize(in.get<std::uint64_t>());
    for (Suggestion &g : s.suggestions) {
        g.element = in.get<std::uint64_t>();
        g.refusedBy = in.get<LibraryCall>();
        g.code = in.get<std::int32_t>();
        g.reason = in.text();
        const bool changed = in.get<std::int32_t>() != 0;
        const auto change = in.get<DesignChange>();
        if (changed)
            g.change = change;
        g.changeText = in.text();
        g.noChange = in.text();
        g.effect = in.get<ChangeEffect>();
    }
    s.revised.resize(in.get<std::uint64_t>());
    for (ManholeSewer &r : s.revised)
        r = in.get<ManholeSewer>();
    return s;
}

// The search of the system that starts at `branch`, on its own network.
SystemSearch searchSystem(const Project &project, const NetworkOrder &order,
                          const DesignAttempt &designed, std::size_t branch)
{
    std::vector<std::size_t> index;
    const Project p = systemProject(project, order, designed, branch, index);
    const NetworkOrder o = checkNetwork(p.elements, "the system");
    const std::size_t branchAt =
        static_cast<std::size_t>(std::find(index.begin(), index.end(), branch) - index.begin());
    // A change that alters the system's first sewer as designed alters the grades the sewers into
    // the outfall after it find there: the search of the others no longer holds beyond it.
    const auto branchChanged = [&](const DesignAttempt &a) {
        return std::memcmp(&a.result.records[branchAt], &designed.result.records[branch],
                           sizeof(ManholeSewer)) != 0;
    };
    bool stopped = false;
    SuggestionRun run = roundsFrom(p, o, attemptDesign(p, o), 0, branchChanged, &stopped);
    SystemSearch s;
    s.completes = run.completes;
    s.designRuns = run.designRuns;
    s.probeRuns = run.probeRuns;
    s.branchAsDesigned = !stopped && !branchChanged(run.last);
    for (Suggestion &g : run.suggestions) {
        g.element = index[g.element];
        if (g.change)
            g.change->element = index[g.change->element];
        s.suggestions.push_back(std::move(g));
    }
    for (const ElementInput &e : run.revised.elements)
        s.revised.push_back(e.record);
    return s;
}

// Where the search can go system by system: a tree of one outfall with several systems, its first
// design stopped in backwater above the sewers into the outfall.
bool bySystems(const NetworkOrder &order, const DesignAttempt &first)
{
    return !order.manyTrees() && order.children[order.outfall].size() > 1 &&
           first.refusedBy == LibraryCall::backwater && first.stoppedAt &&
           !order.isOutfall(order.parent[*first.stoppedAt]);
}

}  // namespace

SuggestionRun suggestChangesRoundByRound(const Project &project, const NetworkOrder &order)
{
    return roundsFrom(project, order, attemptDesign(project, order));
}

SuggestionRun suggestChanges(const Project &project, const NetworkOrder &order, std::size_t jobs,
                             AssistantProgress *progress, int maxDesignRuns)
{
    const auto changesIn = [](const std::vector<Suggestion> &found) {
        return static_cast<std::size_t>(std::count_if(
            found.begin(), found.end(), [](const Suggestion &g) { return g.change.has_value(); }));
    };
    if (jobs == 0)
        jobs = availableCores();
    const DesignAttempt first = attemptDesign(project, order);
    SuggestionRun run;
    run.revised = project;
    run.last = first;
    run.designRuns = 1;
    const std::vector<std::size_t> &branches = order.children[order.outfall];
    // The systems in the walk's order of their refusals: the library walks the sewers into the
    // outfall first, then the system of the last of them, and so on to the first.
    const std::vector<std::size_t> systems(branches.rbegin(), branches.rend());
    bool ended = false;  // a refusal no change gets past
    while (run.last.refusedBy && !ended) {
        if (run.designRuns >= maxDesignRuns) {
            run.stoppedAtLimit = true;
            break;
        }
        if (!bySystems(order, run.last)) {
            // A refusal of a sewer into the outfall (or of sizing): one round on the whole.
            SuggestionRun round =
                roundsFrom(run.revised, order, run.last, 1, {}, nullptr,
                           {progress, maxDesignRuns, run.designRuns - 1, run.suggestions.size(),
                            changesIn(run.suggestions)});
            run.stoppedAtLimit = round.stoppedAtLimit;
            run.designRuns += round.designRuns - 1;
            run.probeRuns += round.probeRuns;
            ended = round.suggestions.empty() || !round.suggestions.back().change;
            for (Suggestion &g : round.suggestions)
                run.suggestions.push_back(std::move(g));
            run.revised = std::move(round.revised);
            run.last = std::move(round.last);
            if (round.suggestions.empty())
                break;
            continue;
        }
        if (progress)
            progress->met(run.suggestions.size() + 1, changesIn(run.suggestions));
        const DesignAttempt designed = run.last;
        const Project from = run.revised;
        std::vector<SystemSearch> searches(systems.size());
        const auto search = [&](std::size_t k) {
            return searchSystem(from, order, designed, systems[k]);
        };
        const bool inWorkers =
            jobs > 1 &&
            runInWorkers(
                systems.size(), jobs, [&](std::size_t k) { return searchBytes(search(k)); },
                [&](std::size_t k, const std::string &bytes) {
                    searches[k] = searchFromBytes(bytes);
                });
        if (!inWorkers)
            for (std::size_t k = 0; k < systems.size(); ++k)
                searches[k] = search(k);
        bool redesign = false;
        for (std::size_t k = 0; k < systems.size() && !redesign && !ended; ++k) {
            SystemSearch &s = searches[k];
            run.designRuns += s.designRuns;
            run.probeRuns += s.probeRuns;
            // The system's own elements come after the outfall and the frozen sewers into it, in
            // project order.
            std::vector<std::size_t> members = upstreamOf(order, systems[k]);
            std::sort(members.begin(), members.end());
            const std::size_t own = s.revised.size() - members.size();
            for (std::size_t j = 0; j < members.size(); ++j)
                run.revised.elements[members[j]].record = s.revised[own + j];
            for (Suggestion &g : s.suggestions)
                run.suggestions.push_back(std::move(g));
            // The search of the later systems holds only while this one's first sewer designs as
            // it did; the rounds stop at the first refusal no change gets past.
            redesign = !s.branchAsDesigned;
            ended = !redesign && !s.completes;
        }
        const bool allCompleted = !redesign && !ended;
        run.last = attemptDesign(run.revised, order);
        ++run.designRuns;
        // The systems' networks decide as the whole does; where they did not, the rounds on the
        // whole network have the last word.
        if (allCompleted && run.last.refusedBy)
            return roundsFrom(project, order, first, 0, {}, nullptr,
                              {progress, maxDesignRuns, run.designRuns - 1});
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
