#include "design/project_design.hpp"

#include <cstdio>

#include "base/printable.hpp"
#include "base/progress.hpp"

namespace zev::cli {

void warn(bool verbose, const std::string &message)
{
    // A warning that cannot be written (standard error a closed pipe) is left out.
    if (verbose) {
        const std::string line =
            fmt::format("zev: warning: {}\n", printable(message, longestMessage));
        std::fputs(line.c_str(), stderr);
    }
}

namespace {

void warnOfSlowRouting(const Project &project, const NetworkOrder &order, bool verbose)
{
    const std::size_t widest = widestManhole(order);
    const std::size_t inflows = order.children[widest].size();
    if (inflows < manyInflows)
        return;
    const double steps = static_cast<double>(inflows) * static_cast<double>(inflows);
    warn(verbose, fmt::format("{}: {} sewers drain into this manhole; routing tries each of their "
                              "arrival times over all "
                              "of them ({:.1e} steps), which can take minutes",
                              project.elements[widest].label(), inflows, steps));
}

}  // namespace

NetworkOrder checkedNetwork(const Project &project, const std::string &source, bool verbose)
{
    NetworkOrder order = namingMemory(source, "while checking its network",
                                      [&] { return checkNetwork(project.elements, source); });
    warnOfSlowRouting(project, order, verbose);
    return order;
}

DesignAttempt designAttempt(const Project &designed, const NetworkOrder &order,
                            const std::string &source, bool verbose, std::size_t jobs)
{
    Progress progress(verbose);
    return namingMemory(
        source, fmt::format("while designing its {} elements", designed.elements.size()), [&] {
            return attemptDesign(designed, order, &progress, {source, jobs});
        });
}

std::vector<storms::StormRun> checkStormRuns(const Project &project, const NetworkOrder &order,
                                             const DesignResult &designed,
                                             const std::string &source, std::size_t jobs,
                                             bool verbose)
{
    Progress progress(verbose);
    return namingMemory(source, "while running its check storms", [&] {
        return storms::runCheckStorms(project, order, designed, jobs, &progress);
    });
}

}  // namespace zev::cli
