#include "design/storms.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <unordered_map>

#include <fmt/format.h>

#include "base/printable.hpp"
#include "design/finite_results.hpp"
#include "design/tree_designs.hpp"
#include "design/worker_processes.hpp"

namespace zev::cli::storms {

namespace {

SystemParam systemForStorm(SystemParam p, const Storm &storm)
{
    p.useIdfTable = storm.useIdfTable;
    p.idfCoeff1 = storm.idfCoeff1;
    p.idfCoeff2 = storm.idfCoeff2;
    p.idfTimeOffset = storm.idfTimeOffset;
    p.idfExponent = storm.idfExponent;
    // Byte by byte: the packed block's table need not be aligned for doubles.
    std::memcpy(reinterpret_cast<unsigned char *>(&p) + offsetof(SystemParam, idfTable),
                storm.idfTable, sizeof storm.idfTable);
    if (storm.tailwaterElev)
        p.tailwaterElev = *storm.tailwaterElev;
    return p;
}

}  // namespace

RunoffCoefficient runoffCoefficient(const SoilRunoff &soil, std::int32_t returnPeriod)
{
    const char *group = soil.soilGroup.c_str();
    return {zev_runoffCoeff(group, returnPeriod, soil.imperviousPercent),
            zev_runoffCoeffCorr(group, returnPeriod, soil.imperviousPercent)};
}

Project projectForStorm(const Project &project, const Storm &storm)
{
    Project p = project;
    p.system = systemForStorm(project.system, storm);
    for (ElementInput &e : p.elements)
        if (e.soil)
            e.record.caFactor1 = runoffCoefficient(*e.soil, storm.returnPeriod).coefficient;
    return p;
}

Project frozenAtDesign(const Project &project, const DesignResult &designed)
{
    Project p = project;
    for (std::size_t i = 0; i < p.elements.size(); ++i) {
        ManholeSewer &r = p.elements[i].record;
        const ManholeSewer &d = designed.records[i];
        if (!p.elements[i].parent)
            continue;  // the outfall has no sewer of its own
        r.givenRise = d.rise;
        r.givenSpan = d.span;
        r.upInvert = d.upInvert;
        r.invertGiven = 1;
    }
    return p;
}

Project designStormProject(const Project &project)
{
    return project.storms.empty() ? project : projectForStorm(project, project.storms.front());
}

namespace {

// A check storm that carries the network through every analysis to a value that is not a number
// (an intensity of 1e300 in/hr gives infinite flows and NaN grade lines) would read as a storm
// whose water reaches no rim. The library refuses a design storm like it at its backwater walk;
// such a check storm is refused the same way, by its name.
void refuseNonFinite(const StormRun &run, const Project &project)
{
    if (run.attempt.refusedBy)
        return;
    const std::optional<NonFiniteResult> bad = firstNonFiniteResult(run.attempt.result);
    if (!bad)
        return;
    const std::string where =
        bad->element ? project.elements[*bad->element].label() : std::string("\"system\"");
    throw DesignError(
        fmt::format("{}: check storm {} gives {} = {}: the storm's intensities or another of its "
                    "inputs are far outside any sensible range",
                    where, quotedExcerpt(project.storms[run.storm].name), bad->field, bad->value),
        DesignRefusal{"", 0,
                      bad->element ? project.elements[*bad->element].parts(bad->field)
                                   : MessageParts{}});
}

}  // namespace

std::vector<StormRun> runCheckStorms(const Project &project, const NetworkOrder &order,
                                     const DesignResult &designed, std::size_t jobs,
                                     Progress *progress)
{
    std::vector<StormRun> runs;
    for (std::size_t s = 1; s < project.storms.size(); ++s)
        runs.push_back(
            {s, false, frozenAtDesign(projectForStorm(project, project.storms[s]), designed), {}});
    std::size_t done = 0;
    const auto oneDone = [&] {
        if (progress)
            progress->count(++done, runs.size());
    };
    if (progress && !runs.empty()) {
        progress->stage("the check storms");
        progress->count(0, runs.size());
    }
    // Several trees share the workers tree by tree within each storm; one tree, storm by storm.
    const bool byStorm = !order.manyTrees() && jobs > 1 && runs.size() > 1;
    const bool inWorkers =
        byStorm && runInWorkers(
                       runs.size(), jobs,
                       [&](std::size_t k) {
                           return attemptBytes({attemptDesign(runs[k].project, order), {}, {}});
                       },
                       [&](std::size_t k, const std::string &bytes) {
                           runs[k].attempt = std::move(attemptFromBytes(bytes).attempt);
                           oneDone();
                       });
    if (!inWorkers)
        for (StormRun &check : runs) {
            check.attempt = attemptDesign(check.project, order, nullptr, {"the check storm", jobs});
            oneDone();
        }
    if (progress)
        progress->done();
    for (const StormRun &check : runs)
        refuseNonFinite(check, project);
    return runs;
}

void addStormGradeLines(Profile &profile, const Project &project,
                        const std::vector<StormRun> &checks)
{
    if (project.storms.empty())
        return;
    profile.stormName = project.storms.front().name;
    std::unordered_map<std::int32_t, std::size_t> indexOfId;
    for (std::size_t i = 0; i < project.elements.size(); ++i)
        indexOfId.emplace(project.elements[i].record.id, i);
    for (const StormRun &run : checks) {
        if (run.attempt.refusedBy)
            continue;
        const std::vector<ManholeSewer> &records = run.attempt.result.records;
        StormHgl storm{project.storms[run.storm].name, 0, {}, {}};
        const ManholeSewer &lowest = records[indexOfId.at(profile.manholes.front().id)];
        // In the lowest manhole: the tailwater at the outfall, else the water where the path joins.
        const std::size_t lowestAt = indexOfId.at(profile.manholes.front().id);
        storm.lowerHgl = profile.endsAtOutfall ? outfallTailwater(project.elements[lowestAt],
                                                                  run.project.system.tailwaterElev)
                                               : lowest.upHgl;
        for (const ProfileSewer &s : profile.sewers) {
            const ManholeSewer &r = records[indexOfId.at(s.id)];
            storm.downHgl.push_back(double{r.downHgl});  // by value: the record is packed
            storm.upHgl.push_back(double{r.upHgl});
        }
        profile.checkStorms.push_back(std::move(storm));
    }
}

}  // namespace zev::cli::storms
