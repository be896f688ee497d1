// The zev command against the library alone on one large generated network, in one run: the
// time of `zev design --json --csv` over the time the library takes to design the same records,
// and the command's peak memory per element without output files; then `zev profile` of a long
// chain.
//
//   zev_command_bench [--chains N] [--sewers N] [--profile-sewers N] [--folder DIR]
//                     [--project-only 1]
//
// The network: N chains of M sewers each, draining to one outfall (1000 x 100 by default, the
// 100,000-element project of the command's benchmark figures). With --project-only 1, only
// DIR/chains.json is written, for the Python package's benchmark. Every sewer is 200 ft long at
// 0.3 %, crowns matched at the manholes (given as crowns), ground 6 ft above the crown, a
// catchment of 0.1 acre-equivalent each.
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "zev.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double sewerLengthFt = 200;
constexpr double sewerSlope = 0.003;
constexpr double outfallInvertFt = 90;
constexpr double crownAboveOutfallFt = 5;
constexpr double coverToGroundFt = 6;   // ground above the crown
constexpr double catchmentAcres = 0.1;  // equivalent runoff area of each sewer's own catchment
constexpr double bytesPerKibibyte = 1024;

struct Options {
    int chains = 1000;
    int sewersPerChain = 100;
    int profileSewers = 1'000'000;
    fs::path folder = fs::temp_directory_path() / "zev-command-bench";
    bool projectOnly = false;
};

SystemParam parameters()
{
    SystemParam p{};
    p.useIdfTable = 0;
    p.idfCoeff1 = 70;
    p.idfCoeff2 = 1;
    p.idfTimeOffset = 12;
    p.idfExponent = 0.78;
    p.urbanCoeffLimit = 0.4;
    p.maxOverlandRural = 300;
    p.maxOverlandUrban = 100;
    p.useRegionalTc = 1;
    p.minPipeSize = 15;
    p.pressureVelocity = 3;
    p.tailwaterElev = outfallInvertFt - 2;
    p.minTrenchWidth = 3;
    p.trenchSideSlope = 1;
    return p;
}

struct Element {
    ManholeSewer record;
    std::int32_t parent;  // 0 for the outfall
};

// Element k (from 1) of a chain whose first element drains to the outfall; ids from 2 on.
// With `givenFlowCfs`, every sewer carries that design flow and no catchment of its own: a chain
// of any length then has one size throughout.
std::vector<Element> chainsNetwork(int chains, int sewersPerChain, double catchmentArea,
                                   double givenFlowCfs = 0)
{
    std::vector<Element> out;
    out.reserve(static_cast<std::size_t>(chains) * sewersPerChain + 1);
    Element outfall{};
    outfall.record.id = 1;
    outfall.record.groundElev = outfallInvertFt + coverToGroundFt;
    out.push_back(outfall);
    std::int32_t id = 2;
    for (int c = 0; c < chains; ++c)
        for (int k = 1; k <= sewersPerChain; ++k, ++id) {
            Element e{};
            ManholeSewer &r = e.record;
            r.id = id;
            r.length = sewerLengthFt;
            r.slope = sewerSlope;
            r.invertGiven = 0;  // upInvert is the crown: crowns matched at every manhole
            r.upInvert = outfallInvertFt + crownAboveOutfallFt + k * sewerLengthFt * sewerSlope;
            r.groundElev = r.upInvert + coverToGroundFt;
            r.manningN = 0.013;
            r.overlandCoeff = 0.3;
            r.overlandLength = 100;
            r.overlandSlope = 0.02;
            r.caFactor1 = 0.5;
            r.caFactor2 = catchmentArea / r.caFactor1;
            if (givenFlowCfs > 0) {
                r.givenDesignFlow = givenFlowCfs;
                r.caFactor1 = r.caFactor2 = 0;
            }
            r.lossCoeff = 0.5;
            e.parent = k == 1 ? 1 : id - 1;
            out.push_back(e);
        }
    return out;
}

void writeProject(const fs::path &file, const std::vector<Element> &elements, const SystemParam &p)
{
    std::FILE *f = std::fopen(file.c_str(), "wb");
    if (f == nullptr)
        throw std::runtime_error(fmt::format("{}: cannot be written", file.string()));
    fmt::print(
        f,
        "{{\"title\": \"Generated chains\", \"system\": {{\"useIdfTable\": {}, \"idfCoeff1\": "
        "{}, \"idfCoeff2\": {}, \"idfTimeOffset\": {}, \"idfExponent\": {}, "
        "\"urbanCoeffLimit\": {}, \"maxOverlandRural\": {}, \"maxOverlandUrban\": {}, "
        "\"useRegionalTc\": {}, \"minPipeSize\": {}, \"pressureVelocity\": {}, "
        "\"tailwaterElev\": {}, \"minTrenchWidth\": {}, \"trenchSideSlope\": {}}},\n"
        "\"elements\": [\n",
        p.useIdfTable, double{p.idfCoeff1}, double{p.idfCoeff2}, double{p.idfTimeOffset},
        double{p.idfExponent}, double{p.urbanCoeffLimit}, double{p.maxOverlandRural},
        double{p.maxOverlandUrban}, p.useRegionalTc, double{p.minPipeSize},
        double{p.pressureVelocity}, double{p.tailwaterElev}, double{p.minTrenchWidth},
        double{p.trenchSideSlope});
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const ManholeSewer &r = elements[i].record;
        if (i == 0) {
            fmt::print(f, "{{\"id\": {}, \"groundElev\": {}}}", r.id, double{r.groundElev});
            continue;
        }
        fmt::print(
            f,
            ",\n{{\"id\": {}, \"parent\": {}, \"groundElev\": {}, \"length\": {}, "
            "\"slope\": {}, \"upInvert\": {}, \"invertGiven\": 0, \"manningN\": {}, "
            "\"overlandCoeff\": {}, \"overlandLength\": {}, \"overlandSlope\": {}, "
            "\"caFactor1\": {}, \"caFactor2\": {}, \"givenDesignFlow\": {}, \"lossCoeff\": {}}}",
            r.id, elements[i].parent, double{r.groundElev}, double{r.length}, double{r.slope},
            double{r.upInvert}, double{r.manningN}, double{r.overlandCoeff},
            double{r.overlandLength}, double{r.overlandSlope}, double{r.caFactor1},
            double{r.caFactor2}, double{r.givenDesignFlow}, double{r.lossCoeff});
    }
    fmt::print(f, "\n]}}\n");
    std::fclose(f);
}

// Seconds the library takes for the design run of a host that holds the records already: every
// element added parent first, the four analyses, every record read back.
double libraryAloneSeconds(const std::vector<Element> &elements, const SystemParam &p)
{
    std::vector<ManholeSewer> back(elements.size());
    const auto start = Clock::now();
    zev_initialize();
    zev_setSystemParam(&p);
    for (const Element &e : elements)
        zev_addManholeSewer(e.parent, &e.record);
    const std::int32_t codes[] = {zev_calcLocalContrib(), zev_sizeSewers(), zev_calcBackwater(),
                                  zev_calcExcavaton()};
    for (std::size_t i = 0; i < elements.size(); ++i)
        zev_getManholeSewer(elements[i].record.id, &back[i]);
    SystemParam after{};
    zev_getSystemParam(&after);
    zev_finialize();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const std::int32_t code : codes)
        if (code != 0)
            throw std::runtime_error(
                fmt::format("the generated network does not design: code {}", code));
    return seconds;
}

struct Run {
    double seconds;
    double peakMiB;
    int exitCode;
};

// Runs zev with `args` in `folder`, standard output to /dev/null; its wall time and peak memory.
// Spawned rather than forked: a forked child would count this process's pages as its own.
Run runCommand(const std::vector<std::string> &args, const fs::path &folder)
{
    std::string program = ZEV_COMMAND;
    std::vector<std::string> copies = args;
    std::vector<char *> argv{program.data()};
    for (std::string &a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::fflush(stdout);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int failed =
        ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        throw std::runtime_error(fmt::format("{} cannot be started", program));
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return {seconds, static_cast<double>(usage.ru_maxrss) / bytesPerKibibyte,
            WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

// Each figure is the fastest of this many runs: the machine's other work only slows a run down.
constexpr int repetitions = 3;

template <class Measure> Run fastest(Measure measure)
{
    Run best = measure();
    for (int i = 1; i < repetitions; ++i) {
        const Run r = measure();
        if (r.seconds < best.seconds)
            best = r;
    }
    return best;
}

Options parseOptions(int argc, char **argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--chains")
            o.chains = std::atoi(argv[i + 1]);
        else if (name == "--sewers")
            o.sewersPerChain = std::atoi(argv[i + 1]);
        else if (name == "--profile-sewers")
            o.profileSewers = std::atoi(argv[i + 1]);
        else if (name == "--folder")
            o.folder = argv[i + 1];
        else if (name == "--project-only")
            o.projectOnly = std::atoi(argv[i + 1]) != 0;
    }
    return o;
}

double mebibytes(const fs::path &file)
{
    return static_cast<double>(fs::file_size(file)) / (1 << 20);
}

}  // namespace

int main(int argc, char **argv)
{
    const Options o = parseOptions(argc, argv);
    fs::create_directories(o.folder);
    const SystemParam p = parameters();
    if (o.projectOnly) {
        writeProject(o.folder / "chains.json",
                     chainsNetwork(o.chains, o.sewersPerChain, catchmentAcres), p);
        return 0;
    }
    // The program before any network: its code, its libraries and their heaps, measured on the
    // same parameters and the outfall alone (a project without them is refused at once).
    writeProject(o.folder / "outfall.json", chainsNetwork(0, 0, 0), p);
    const Run baseline = runCommand({"design", "outfall.json"}, o.folder);
    if (baseline.exitCode != 0)
        throw std::runtime_error(
            fmt::format("zev design outfall.json exited with {}", baseline.exitCode));
    // The commands run while this process is small: a child counts its parent's pages until it
    // starts the program.
    std::size_t n = 0;
    {
        const std::vector<Element> network =
            chainsNetwork(o.chains, o.sewersPerChain, catchmentAcres);
        n = network.size();
        writeProject(o.folder / "chains.json", network, p);
    }
    ::malloc_trim(0);
    fmt::print("{} chains of {} sewers to one outfall: {} elements, {:.1f} MiB of JSON\n", o.chains,
               o.sewersPerChain, n, mebibytes(o.folder / "chains.json"));
    const Run withOutputs = fastest([&] {
        return runCommand({"design", "chains.json", "--json", "records.json", "--csv", "table.csv"},
                          o.folder);
    });
    const Run bare = fastest([&] { return runCommand({"design", "chains.json"}, o.folder); });
    const std::vector<Element> network = chainsNetwork(o.chains, o.sewersPerChain, catchmentAcres);
    double library = libraryAloneSeconds(network, p);
    for (int i = 1; i < repetitions; ++i)
        library = std::min(library, libraryAloneSeconds(network, p));
    if (withOutputs.exitCode != 0 || bare.exitCode != 0)
        fmt::print("zev exited with {} and {}\n", withOutputs.exitCode, bare.exitCode);
    const double perElementKiB = (bare.peakMiB - baseline.peakMiB) * 1024 / static_cast<double>(n);
    fmt::print("library alone (add, analyses, read back): {:.2f} s\n", library);
    fmt::print("zev design --json --csv:                  {:.2f} s, {:.0f} MiB peak "
               "({:.0f} MiB of JSON, {:.1f} MiB of CSV written)\n",
               withOutputs.seconds, withOutputs.peakMiB, mebibytes(o.folder / "records.json"),
               mebibytes(o.folder / "table.csv"));
    fmt::print("zev design (table to /dev/null):          {:.2f} s, {:.0f} MiB peak\n",
               bare.seconds, bare.peakMiB);
    fmt::print("ratio, zev design --json --csv / library: {:.2f} (goal 2 at most)\n",
               withOutputs.seconds / library);
    fmt::print("peak memory per element, no output files: {:.2f} KiB above the {:.0f} MiB of the "
               "program itself, {:.2f} KiB in all (goal 2 at most)\n",
               perElementKiB, baseline.peakMiB, bare.peakMiB * 1024 / static_cast<double>(n));

    if (o.profileSewers > 0) {
        writeProject(o.folder / "chain.json", chainsNetwork(1, o.profileSewers, 0, 10.0), p);
        ::malloc_trim(0);
        const Run profile = runCommand(
            {"profile", "chain.json", "--svg", "chain.svg", "--png", "chain.png"}, o.folder);
        fmt::print("zev profile of a chain of {} sewers:      {:.2f} s, {:.0f} MiB peak, exit {} "
                   "({:.1f} MiB of SVG)\n",
                   o.profileSewers, profile.seconds, profile.peakMiB, profile.exitCode,
                   profile.exitCode == 0 ? mebibytes(o.folder / "chain.svg") : 0.0);
    }
    return 0;
}
