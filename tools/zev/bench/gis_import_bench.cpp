// The GIS import on a network of 100,001 manholes, by hand (not a test): the time to read the
// GeoPackage and build the tree by snapped line ends, and the import's peak memory, measured in
// a process of its own.
//
//   zev_gis_import_bench [--trunk N] [--branch M] [--folder DIR]
//
// The network: a trunk of N manholes (1000 by default) 200 ft apart, draining west to the
// outfall, and at each trunk manhole a branch of M manholes (99) running north, 200 ft apart: the
// outfall and N * (M + 1) manholes, one sewer from each.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "design/design_run.hpp"
#include "interchange/gis_import.hpp"
#include "interchange/gis_layers.hpp"
#include "project/network_check.hpp"

extern char **environ;

namespace fs = std::filesystem;
using namespace zev::cli;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double spacingFt = 200;
constexpr double sewerSlope = 0.003;
constexpr double groundAboveInvertFt = 8;
constexpr double sizeIn = 18;

ElementInput manhole(std::int32_t id, std::optional<std::int32_t> parent, double x, double y,
                     double invert)
{
    ElementInput e{};
    e.record.id = id;
    e.parent = parent;
    e.at = PlanPoint{x, y};
    e.record.groundElev = invert + groundAboveInvertFt;
    if (parent) {
        e.record.upInvert = invert;
        e.record.invertGiven = 1;
        e.record.length = spacingFt;
        e.record.slope = sewerSlope;
        e.record.manningN = 0.013;
        e.record.givenRise = sizeIn;
        e.record.givenSpan = sizeIn;
    }
    return e;
}

Project comb(std::int32_t trunk, std::int32_t branch)
{
    Project p;
    p.title = "comb";
    p.info.crs = 2263;
    const double base = 100;  // ft, the outfall's invert
    const double drop = spacingFt * sewerSlope;
    p.elements.push_back(manhole(1, std::nullopt, 0, 0, base));
    std::int32_t next = 2;
    for (std::int32_t j = 1; j <= trunk; ++j) {
        const std::int32_t trunkId = next++;
        const double x = spacingFt * j;
        const double trunkInvert = base + drop * j;
        p.elements.push_back(
            manhole(trunkId, j == 1 ? 1 : trunkId - branch - 1, x, 0, trunkInvert));
        for (std::int32_t k = 1; k <= branch; ++k) {
            p.elements.push_back(manhole(next, k == 1 ? trunkId : next - 1, x, spacingFt * k,
                                         trunkInvert + drop * k));
            ++next;
        }
    }
    return p;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Written by a process of its own, so that the import's peak memory is the import's.
void writeComb(const fs::path &gpkg, std::int32_t trunk, std::int32_t branch)
{
    const Project p = comb(trunk, branch);
    const NetworkOrder order = checkNetwork(p.elements, "comb");
    DesignResult asGiven{p.system, {}};
    for (const ElementInput &e : p.elements)
        asGiven.records.push_back(e.record);
    const auto start = Clock::now();
    writeGisLayers(gpkg, GisFormat::geoPackage, p, order, asGiven);
    std::printf("%zu manholes written to %s in %.2f s (%.0f MB)\n", p.elements.size(), gpkg.c_str(),
                seconds(Clock::now() - start), static_cast<double>(fs::file_size(gpkg)) / 1e6);
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char **argv)
{
    std::int32_t trunk = 1000, branch = 99;
    fs::path folder = fs::temp_directory_path() / "zev-gis-import-bench";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--trunk")
            trunk = std::atoi(argv[i + 1]);
        else if (a == "--branch")
            branch = std::atoi(argv[i + 1]);
        else if (a == "--folder")
            folder = argv[i + 1];
        else if (a == "--write-only") {
            writeComb(argv[i + 1], trunk, branch);
            return 0;
        }
    }
    fs::create_directories(folder);
    const fs::path gpkg = folder / "network.gpkg";
    fs::remove(gpkg);

    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> words{
        self,           "--trunk",    std::to_string(trunk), "--branch", std::to_string(branch),
        "--write-only", gpkg.string()};
    std::vector<char *> args;
    for (std::string &w : words)
        args.push_back(w.data());
    args.push_back(nullptr);
    pid_t child = 0;
    int status = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, args.data(), environ) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the network could not be written\n");
        return 1;
    }

    const double before = peakMegabytes();
    gis::ImportRequest r;
    r.manholes = {gpkg, "manholes"};
    r.sewers = {gpkg, "sewers"};
    r.snapTolerance = 0.5;  // ft
    const auto start = Clock::now();
    const gis::ImportedNetwork n = gis::importGisNetwork(r);
    const double took = seconds(Clock::now() - start);
    std::printf("import: %zu manholes, %zu outfall(s), %.2f s; peak memory %.0f MB (%.0f MB "
                "before the import)\n",
                n.project.elements.size(), n.outfalls.size(), took, peakMegabytes(), before);
    fs::remove_all(folder);
    return 0;
}
