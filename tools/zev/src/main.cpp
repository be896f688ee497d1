// zev: designs a storm sewer network from a project file with the zev library.
//
//   zev design  [PROJECT] [--elements CSV] [--json FILE] [--csv FILE]
//   zev profile [PROJECT] [--elements CSV] [--from ID] [--svg FILE] [--png FILE]
//
// Exit codes: 0 success; 1 the input cannot be used; 2 the library stopped with a result code;
// 3 an output file cannot be written; 64 a malformed command line.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "design_run.hpp"
#include "errors.hpp"
#include "network_check.hpp"
#include "profile_path.hpp"
#include "profile_plot.hpp"
#include "project.hpp"
#include "records_json.hpp"
#include "results_table.hpp"

namespace fs = std::filesystem;
using namespace zev::cli;

namespace {

constexpr int exitInput = 1;
constexpr int exitDesign = 2;
constexpr int exitOutput = 3;
constexpr int exitUsage = 64;

constexpr const char *defaultProjectName = "subdivision.json";

// The shipped example: the installed copy, else the one in the source tree this was built from.
fs::path defaultProject()
{
    for (const fs::path &dir : {fs::path(ZEV_INSTALLED_EXAMPLES), fs::path(ZEV_SOURCE_EXAMPLES)})
        if (std::error_code ec; fs::is_regular_file(dir / defaultProjectName, ec))
            return dir / defaultProjectName;
    throw InputError(fmt::format("no project named, and the shipped example {} is not installed",
                                 defaultProjectName));
}

struct Inputs {
    std::string project;
    std::string elementsCsv;
};

struct Designed {
    Project project;
    NetworkOrder order;
    DesignResult result;
};

Designed design(const Inputs &in)
{
    const fs::path file = in.project.empty() ? defaultProject() : fs::path(in.project);
    Designed d;
    d.project = loadProject(file, in.elementsCsv.empty() ? std::nullopt
                                                         : std::optional<fs::path>(in.elementsCsv));
    d.order = checkNetwork(d.project.elements, file.string());
    d.result = runDesign(d.project, d.order, file.string());
    return d;
}

void addInputOptions(CLI::App &command, Inputs &in)
{
    command.add_option("PROJECT", in.project,
                       "Project file (JSON); the shipped example when left out");
    command.add_option("--elements", in.elementsCsv,
                       "Elements from this CSV file instead of the project's");
}

struct DesignOutputs {
    std::string json;
    std::string csv;
};

void runDesignCommand(const Inputs &in, const DesignOutputs &out)
{
    const Designed d = design(in);
    printResultsTable(stdout, d.project, d.order, d.result);
    if (!out.json.empty())
        writeRecordsJson(out.json, recordsJson(d.project, d.order, d.result));
    if (!out.csv.empty())
        writeResultsCsv(out.csv, d.project, d.order, d.result);
}

struct ProfileOutputs {
    std::optional<std::int32_t> from;
    std::string svg;
    std::string png;
    PlotSize size{1600, 900};
};

std::size_t elementIndex(const Project &project, const NetworkOrder &order, std::int32_t id)
{
    for (std::size_t i = 0; i < project.elements.size(); ++i)
        if (project.elements[i].record.id == id) {
            if (i == order.outfall)
                throw InputError(fmt::format(
                    "--from {}: that is the outfall; name an element upstream of it", id));
            return i;
        }
    throw InputError(fmt::format("--from {}: no element has this id", id));
}

void runProfileCommand(const Inputs &in, const ProfileOutputs &out)
{
    if (out.svg.empty() && out.png.empty())
        throw InputError("profile: give --svg FILE, --png FILE or both");
    const Designed d = design(in);
    if (d.project.elements.size() < 2)
        throw InputError("profile: the network has no sewer to draw");
    const std::size_t start = out.from ? elementIndex(d.project, d.order, *out.from)
                                       : longestPathStart(d.project, d.order);
    const Profile profile = profileFrom(start, d.project, d.order, d.result);
    if (!out.svg.empty())
        writeProfileSvg(profile, out.svg, out.size);
    if (!out.png.empty())
        writeProfilePng(profile, out.png, out.size);
}

}  // namespace

int main(int argc, char **argv)
{
    CLI::App app{"zev: storm sewer network design from a project file"};
    app.require_subcommand(1);

    Inputs designIn;
    DesignOutputs designOut;
    CLI::App *designCommand = app.add_subcommand(
        "design", "Design the network and print the results table, one row per sewer");
    addInputOptions(*designCommand, designIn);
    designCommand->add_option("--json", designOut.json,
                              "Write every field of every record to this JSON file");
    designCommand->add_option("--csv", designOut.csv, "Write the results table to this CSV file");

    Inputs profileIn;
    ProfileOutputs profileOut;
    CLI::App *profileCommand = app.add_subcommand(
        "profile",
        "Design the network and draw the hydraulic profile of a path down to the outfall");
    addInputOptions(*profileCommand, profileIn);
    profileCommand->add_option("--from", profileOut.from,
                               "Element id where the path starts (default: the longest path)");
    profileCommand->add_option("--svg", profileOut.svg, "Write the profile as SVG");
    profileCommand->add_option("--png", profileOut.png, "Write the profile as PNG");
    profileCommand->add_option("--width", profileOut.size.width, "Width, px (PNG) or pt (SVG)")
        ->check(CLI::Range(200, 10000));
    profileCommand->add_option("--height", profileOut.size.height, "Height, px (PNG) or pt (SVG)")
        ->check(CLI::Range(150, 10000));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        return app.exit(e) == 0 ? 0 : exitUsage;
    }

    try {
        if (designCommand->parsed())
            runDesignCommand(designIn, designOut);
        else
            runProfileCommand(profileIn, profileOut);
    } catch (const InputError &e) {
        fmt::print(stderr, "zev: {}\n", e.what());
        return exitInput;
    } catch (const DesignError &e) {
        fmt::print(stderr, "zev: {}\n", e.what());
        return exitDesign;
    } catch (const OutputError &e) {
        fmt::print(stderr, "zev: {}\n", e.what());
        return exitOutput;
    } catch (const std::exception &e) {
        fmt::print(stderr, "zev: {}\n", e.what());
        return exitInput;
    }
    return 0;
}
