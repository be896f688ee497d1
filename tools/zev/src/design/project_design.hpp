// The steps every run of a project takes before its outputs: the network checked (with word of a
// slow routing), the design storm's view of the project, and the design with word of its stages;
// running out of memory is said in words that name the project and the stage.
#pragma once

#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "design/design_run.hpp"
#include "design/storms.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace zev::cli {

// Messages are one line; one that would run longer is cut, whatever made it.
inline constexpr std::size_t longestMessage = 1000;

// "zev: warning: ..." on standard error when `verbose`.
void warn(bool verbose, const std::string &message);

// `step` of the run on the project `source` names, with running out of memory said in words
// that name both.
template <class Step> auto namingMemory(const std::string &source, std::string_view what, Step step)
{
    try {
        return step();
    } catch (const std::bad_alloc &) {
        throw InputError(fmt::format("{}: out of memory {}", source, what));
    }
}

// The network checked, and where routing's cost grows with the square of a manhole's inflows, a
// warning before it starts. Throws InputError.
NetworkOrder checkedNetwork(const Project &project, const std::string &source, bool verbose);

// The design storm's run on `designed` (the project as the design storm sees it), with word of
// its stages when `verbose`. Throws DesignError only where the library refuses an element as it
// is added.
// `jobs`: the worker processes a project of several outfalls may share.
DesignAttempt designAttempt(const Project &designed, const NetworkOrder &order,
                            const std::string &source, bool verbose, std::size_t jobs = 1);

// The check storms' runs on the network as designed (none without storms).
// With word of a long run when `verbose`.
std::vector<storms::StormRun> checkStormRuns(const Project &project, const NetworkOrder &order,
                                             const DesignResult &designed,
                                             const std::string &source, std::size_t jobs = 1,
                                             bool verbose = false);

}  // namespace zev::cli
