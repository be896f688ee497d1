// The design of a project of many outfalls on one core and on several, by hand (not a test): the
// project is read once, then its trees are designed in this process one after another (--jobs 1)
// and in worker processes (--jobs N for each N asked), each best of a few runs, and compared with
// the ideal share, one tree's mean time x trees / N. The records of every run are checked to be
// those of the first.
//
//   zev_trees_bench PROJECT [--jobs N ...] [--repeats R]
//
// PROJECT: a project of several outfalls, such as `zev_generated_project 100000 20240611 1000`.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "design/design_run.hpp"
#include "design/worker_processes.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

using namespace zev::cli;

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds()
{
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    const auto seconds = [](const timeval &t) { return t.tv_sec + 1e-6 * t.tv_usec; };
    return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) +
           seconds(children.ru_stime);
}

// The best wall time of `repeats` runs, s; `cpu` receives that run's processor time, s, of this
// process and its workers together.
double secondsOf(std::size_t jobs, const Project &project, const NetworkOrder &order,
                 const DesignAttempt &reference, int repeats, double &cpu)
{
    double best = 1e300;
    for (int k = 0; k < repeats; ++k) {
        const double cpuStart = cpuSeconds();
        const auto start = Clock::now();
        const DesignAttempt a = attemptDesign(project, order, nullptr, {"bench", jobs});
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        if (wall < best) {
            best = wall;
            cpu = cpuSeconds() - cpuStart;
        }
        if (std::memcmp(a.result.records.data(), reference.result.records.data(),
                        a.result.records.size() * sizeof(ManholeSewer)) != 0) {
            std::fprintf(stderr, "zev_trees_bench: --jobs %zu gave other records\n", jobs);
            std::exit(1);
        }
    }
    return best;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: zev_trees_bench PROJECT [--jobs N ...] [--repeats R]\n");
        return 64;
    }
    std::vector<std::size_t> jobs;
    int repeats = 3;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--jobs") == 0)
            jobs.push_back(std::strtoull(argv[i + 1], nullptr, 10));
        else if (std::strcmp(argv[i], "--repeats") == 0)
            repeats = std::atoi(argv[i + 1]);
    }
    if (jobs.empty())
        jobs.push_back(availableCores());

    const Project project = loadProject(argv[1]);
    const NetworkOrder order = checkNetwork(project.elements, argv[1]);
    const std::size_t trees = order.outfalls.size();
    const DesignAttempt reference = attemptDesign(project, order, nullptr, {"bench", 1});
    double cpu = 0;
    const double one = secondsOf(1, project, order, reference, repeats, cpu);
    const double perTree = one / static_cast<double>(trees);
    fmt::print("{}: {} elements, {} trees ({} refused), {} cores here\n", argv[1],
               project.elements.size(), trees, reference.refusedTrees.size(), availableCores());
    fmt::print("  --jobs 1: {:.3f} s ({:.2f} ms a tree)\n", one, 1000 * perTree);
    for (std::size_t n : jobs) {
        const double t = secondsOf(n, project, order, reference, repeats, cpu);
        const double ideal = perTree * static_cast<double>(trees) / static_cast<double>(n);
        // Processor time over wall time: the cores the run had, whatever the machine's load.
        fmt::print("  --jobs {}: {:.3f} s, speed-up {:.2f}, {:.2f} x the ideal share "
                   "(one tree's time x trees / jobs = {:.3f} s); {:.3f} s of processor time, "
                   "{:.1f} cores busy on average\n",
                   n, t, one / t, t / ideal, ideal, cpu, cpu / t);
    }
    return 0;
}
