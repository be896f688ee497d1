// Design storm and check storms. The network is sized for one storm; each check storm then runs on
// the network as designed (every size given as the designed size, every invert given as the
// designed invert) to show its grade lines: how high the water rises in each manhole and how much
// freeboard is left below the rims.
//
// A storm brings its own intensity relation (formula or seven-point table, as "system" gives them),
// its return period and, optionally, its own tailwater. An element that gives its soil group and
// imperviousness in place of caFactor1 gets its runoff coefficient for each storm's return period
// from the library's runoff-coefficient relation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/design_run.hpp"
#include "project/network_check.hpp"
#include "drawing/profile_path.hpp"
#include "project/project.hpp"

namespace zev::cli::storms {

// One storm's run: the project as that storm sees it (its intensity relation, tailwater and runoff
// coefficients; for a check storm, frozen at the design) and what the library made of it.
struct StormRun {
    std::size_t storm = 0;  // index into project.storms; the design storm first
    bool isDesignStorm = false;
    Project project;
    DesignAttempt attempt;
};

// The runoff coefficient an element's soil gets for a return period (years), through the library.
struct RunoffCoefficient {
    double coefficient;  // caFactor1
    double correction;   // the return-period correction it includes
};
RunoffCoefficient runoffCoefficient(const SoilRunoff &soil, std::int32_t returnPeriod);

// The project as `storm` sees it: its intensity relation and tailwater in the parameter block, and
// each soil-given element's caFactor1 for its return period.
Project projectForStorm(const Project &project, const Storm &storm);

// The designed network with `designed`'s sizes and inverts given, so that a later storm routes its
// own flows through the same sewers.
Project frozenAtDesign(const Project &project, const DesignResult &designed);

// The project of the design storm: `project` itself when it has no storms.
Project designStormProject(const Project &project);

// Each check storm's run on the network as `designed` by the design storm.
// `jobs`: the worker processes a project of several outfalls may share; `progress`, when given,
// hears of the storms done.
std::vector<StormRun> runCheckStorms(const Project &project, const NetworkOrder &order,
                                     const DesignResult &designed, std::size_t jobs = 1,
                                     Progress *progress = nullptr);

// The check storms' water levels along the profile's sewers, and the design storm's name on it.
void addStormGradeLines(Profile &profile, const Project &project,
                        const std::vector<StormRun> &checks);

}  // namespace zev::cli::storms
