// zev: designs a storm sewer network from a project file with the zev library.
//
//   zev design  [PROJECT] [--elements CSV] [--json FILE] [--csv FILE] [--quiet]
//   zev profile [PROJECT] [--elements CSV] [--from ID] [--svg FILE] [--png FILE] [--quiet]
//   zev check   [PROJECT] [--elements CSV] [--quiet]
//   zev report  [PROJECT] [--elements CSV] [--html FILE] [--pdf FILE] [--quiet]
//   zev export  [PROJECT] [--elements CSV] [--swmm FILE.inp] [--gpkg FILE] [--geojson FILE]
//   zev import  MODEL.inp -o PROJECT
//   zev --version
//
// The exit codes are those of exitCodes below, listed in `zev --help`.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "assistant/suggest_command.hpp"
#include "compare/design_comparison.hpp"
#include "design/design_run.hpp"
#include "results/storm_tables.hpp"
#include "base/errors.hpp"
#include "export_command.hpp"
#include "project/network_check.hpp"
#include "base/output_file.hpp"
#include "base/printable.hpp"
#include "drawing/profile_path.hpp"
#include "drawing/profile_plot.hpp"
#include "base/progress.hpp"
#include "project/project.hpp"
#include "results/records_json.hpp"
#include "report/report_command.hpp"
#include "results/results_table.hpp"
#include "zev.h"

namespace fs = std::filesystem;
using namespace zev::cli;

namespace {

constexpr int exitSuccess = 0;
constexpr int exitInput = 1;
constexpr int exitDesign = 2;
constexpr int exitOutput = 3;
constexpr int exitUsage = 64;

struct ExitCode {
    int code;
    const char *meaning;
};

constexpr ExitCode exitCodes[] = {
    {exitSuccess, "success (zev check: the project can be designed)"},
    {exitInput, "the project, its element file or a value given cannot be used"},
    {exitDesign, "the library stopped with a result code"},
    {exitOutput, "an output cannot be written (nothing is left half-written)"},
    {exitUsage, "a malformed command line"},
};

// Messages are one line; one that would run longer is cut, whatever made it.
constexpr std::size_t longestMessage = 1000;

constexpr const char *defaultProjectName = "subdivision.json";

std::string versionText()
{
#ifdef ZEV_VERSION_MAJOR
    const std::string library =
        fmt::format("{}.{}.{}", ZEV_VERSION_MAJOR, ZEV_VERSION_MINOR, ZEV_VERSION_PATCH);
#else
    const std::string library = ZEV_COMMAND_VERSION;
#endif
    return fmt::format("zev {} (libzev {})", ZEV_COMMAND_VERSION, library);
}

std::string exitCodesText()
{
    std::string text = "Exit codes:\n";
    for (const ExitCode &e : exitCodes)
        text += fmt::format("  {:>2}  {}\n", e.code, e.meaning);
    return text;
}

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
    bool quiet = false;
};

struct Checked {
    fs::path file;
    Project project;
    NetworkOrder order;
};

void warn(const Inputs &in, const std::string &message)
{
    if (!in.quiet)
        fmt::print(stderr, "zev: warning: {}\n", printable(message, longestMessage));
}

// Where routing's cost grows with the square of a manhole's inflows, says so before it starts.
void warnOfSlowRouting(const Inputs &in, const Checked &c)
{
    const std::size_t widest = widestManhole(c.order);
    const std::size_t inflows = c.order.children[widest].size();
    if (inflows < manyInflows)
        return;
    const double steps = static_cast<double>(inflows) * static_cast<double>(inflows);
    warn(in, fmt::format("{}: {} sewers drain into this manhole; routing tries each of their "
                         "arrival times over all "
                         "of them ({:.1e} steps), which can take minutes",
                         c.project.elements[widest].label(), inflows, steps));
}

// `step` of the run on project `file`, with running out of memory said in words that name both.
template <class Step> auto namingMemory(const fs::path &file, std::string_view what, Step step)
{
    try {
        return step();
    } catch (const std::bad_alloc &) {
        throw InputError(fmt::format("{}: out of memory {}", printable(file.string()), what));
    }
}

Checked loadChecked(const Inputs &in)
{
    Checked c;
    c.file = in.project.empty() ? defaultProject() : fs::path(in.project);
    c.project = loadProject(
        c.file, in.elementsCsv.empty() ? std::nullopt : std::optional<fs::path>(in.elementsCsv));
    c.order = namingMemory(c.file, "while checking its network", [&] {
        return checkNetwork(c.project.elements, printable(c.file.string()));
    });
    warnOfSlowRouting(in, c);
    return c;
}

DesignResult design(const Inputs &in, const Checked &c, const Project &project)
{
    Progress progress(!in.quiet);
    return namingMemory(
        c.file, fmt::format("while designing its {} elements", project.elements.size()),
        [&] { return runDesign(project, c.order, printable(c.file.string()), &progress); });
}

// The project as sized for its design storm; without storms, the project as read (a copy would
// double the host's memory).
DesignResult design(const Inputs &in, const Checked &c)
{
    if (c.project.storms.empty())
        return design(in, c, c.project);
    return design(in, c, storms::designStormProject(c.project));
}

void addInputOptions(CLI::App &command, Inputs &in)
{
    command.add_option("PROJECT", in.project,
                       "Project file (JSON); the shipped example when left out");
    command.add_option("--elements", in.elementsCsv,
                       "Elements from this CSV file instead of the project's");
    command.add_flag("-q,--quiet", in.quiet,
                     "Print nothing but errors: no table, warning or progress");
}

// Runs every job at once, each on its own thread, and raises the first failure once all are done.
// A job that gets no thread (a memory limit) runs on this one.
void runTogether(const std::vector<std::function<void()>> &jobs)
{
    std::vector<std::exception_ptr> failures(jobs.size());
    const auto run = [&](std::size_t i) {
        try {
            jobs[i]();
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    std::vector<std::size_t> here;
    for (std::size_t i = 1; i < jobs.size(); ++i) {
        try {
            threads.emplace_back(run, i);
        } catch (const std::system_error &) {
            here.push_back(i);
        }
    }
    if (!jobs.empty())
        run(0);
    for (const std::size_t i : here)
        run(i);
    for (std::thread &t : threads)
        t.join();
    for (const std::exception_ptr &f : failures)
        if (f)
            std::rethrow_exception(f);
}

struct DesignOutputs {
    std::string json;
    std::string csv;
    bool suggest = false;
    std::string apply;  // with suggest: the revised project
};

void runCheckCommand(const Inputs &in)
{
    const Checked c = loadChecked(in);
    if (in.quiet)
        return;
    OutputFile out = OutputFile::standardOutput();
    out.write(fmt::format("{}: {} elements, {} sewers draining to outfall {}: ready to design\n",
                          printable(c.file.string()), c.project.elements.size(),
                          c.project.elements.size() - 1,
                          std::int32_t{c.project.elements[c.order.outfall].record.id}));
    out.commit();
}

// The assistant: where the library refuses a sewer, the smallest change that lets the design pass.
void runSuggestions(const Inputs &in, const DesignOutputs &outs)
{
    const Checked c = loadChecked(in);
    checkOutputsDistinct({{"--apply", outs.apply}}, c.project.files);
    // The assistant works on the design storm's view of the project, as plain design sizes it.
    const bool completes = assistant::runSuggestCommand(
        stdout, c.file, storms::designStormProject(c.project), c.order,
        outs.apply.empty() ? std::nullopt : std::optional<fs::path>(outs.apply));
    if (!completes)
        throw DesignError(fmt::format("{}: no change the assistant knows lets the design complete",
                                      printable(c.file.string())));
}

void runDesignCommand(const Inputs &in, const DesignOutputs &outs)
{
    if (outs.suggest)
        return runSuggestions(in, outs);
    const Checked c = loadChecked(in);
    const std::vector<NamedOutput> named{{"--json", outs.json}, {"--csv", outs.csv}};
    checkOutputsDistinct(named, c.project.files);
    // Made before the design, so that an output that cannot be written is known before a long run.
    std::optional<OutputFile> json, csv;
    if (!outs.json.empty())
        json.emplace(OutputFile::create(outs.json, "--json"));
    if (!outs.csv.empty())
        csv.emplace(OutputFile::create(outs.csv, "--csv"));
    const bool tableShown =
        !in.quiet && outs.json != standardOutputName && outs.csv != standardOutputName;

    // Sized for the design storm; each check storm then runs on the network as designed.
    std::optional<Project> stormProject;
    const Project &designProject =
        c.project.storms.empty() ? c.project
                                 : stormProject.emplace(storms::designStormProject(c.project));
    const DesignResult result = design(in, c, designProject);
    const std::vector<storms::StormRun> checks = storms::runCheckStorms(c.project, c.order, result);
    std::vector<StormRecords> checkRecords;
    for (const storms::StormRun &run : checks) {
        const Storm &storm = c.project.storms[run.storm];
        checkRecords.push_back({storm.name, storm.returnPeriod, &run.attempt.result});
    }
    const auto refusedCheck = std::find_if(checks.begin(), checks.end(), [](const auto &run) {
        return run.attempt.refusedBy.has_value();
    });
    if (json && refusedCheck == checks.end()) {
        checkRepresentableInJson(*json, c.project, result);
        for (const storms::StormRun &run : checks)
            checkRepresentableInJson(*json, c.project, run.attempt.result);
    }
    // The outputs at once, each on its own thread; a file takes its name only when all are
    // written, and a closed or full standard output is reported once the files are in place.
    // After a refused check storm only the table is shown.
    const bool checksPass = refusedCheck == checks.end();
    std::vector<std::function<void()>> writes;
    if (json && checksPass)
        writes.emplace_back(
            [&] { writeRecordsJson(*json, designProject, c.order, result, checkRecords); });
    if (csv && checksPass)
        writes.emplace_back([&] { writeResultsCsv(*csv, c.project, c.order, result); });
    std::exception_ptr tableFailure;
    if (tableShown)
        writes.emplace_back([&] {
            try {
                OutputFile out = OutputFile::standardOutput();
                printResultsTable(out, designProject, c.order, result);
                if (!c.project.storms.empty())
                    out.write(fmt::format("\nDesign storm: {}\n",
                                          storms::stormHeading(c.project, {0, true, {}, {}})));
                out.write(storms::runoffCoefficientTable(c.project));
                for (const storms::StormRun &run : checks)
                    out.write(storms::checkStormTable(c.project, c.order, run));
                out.commit();
            } catch (const OutputError &) {
                tableFailure = std::current_exception();
            }
        });
    runTogether(writes);
    if (json && checksPass)
        json->commit();
    if (csv && checksPass)
        csv->commit();
    if (tableFailure)
        std::rethrow_exception(tableFailure);
    if (!checksPass)
        throw DesignError(fmt::format(
            "{}: check storm {}: {}", printable(c.file.string()),
            quotedExcerpt(c.project.storms[refusedCheck->storm].name),
            refusalMessage(refusedCheck->attempt, refusedCheck->project, "the check storm")));
}

struct ProfileOutputs {
    std::optional<std::string> from;  // an element's name or id
    std::string svg;
    std::string png;
    PlotSize size{1600, 900};
};

// The element `--from` names: by its name, else by its id.
std::size_t elementIndex(const Project &project, const NetworkOrder &order, const std::string &from)
{
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < project.elements.size() && !found; ++i)
        if (project.elements[i].name == from)
            found = i;
    std::int32_t id = 0;
    const auto [end, ec] = std::from_chars(from.data(), from.data() + from.size(), id);
    if (!found && ec == std::errc{} && end == from.data() + from.size())
        for (std::size_t i = 0; i < project.elements.size() && !found; ++i)
            if (project.elements[i].record.id == id)
                found = i;
    const std::string shownFrom = printable(from, longestMessage);
    if (!found)
        throw InputError(fmt::format("--from {}: no element has this id or name", shownFrom));
    if (*found == order.outfall)
        throw InputError(fmt::format(
            "--from {}: that is the outfall; name an element upstream of it", shownFrom));
    return *found;
}

void runProfileCommand(const Inputs &in, const ProfileOutputs &outs)
{
    if (outs.svg.empty() && outs.png.empty())
        throw UsageError("profile: give --svg FILE, --png FILE or both");
    const Checked c = loadChecked(in);
    if (c.project.elements.size() < 2)
        throw InputError("profile: the network has no sewer to draw");
    const std::size_t start = outs.from ? elementIndex(c.project, c.order, *outs.from)
                                        : longestPathStart(c.project, c.order);
    checkOutputsDistinct({{"--svg", outs.svg}, {"--png", outs.png}}, c.project.files);
    std::optional<OutputFile> svg, png;
    if (!outs.svg.empty())
        svg.emplace(OutputFile::create(outs.svg, "--svg"));
    if (!outs.png.empty())
        png.emplace(OutputFile::create(outs.png, "--png"));

    const DesignResult result = design(in, c);
    Profile profile = profileFrom(start, c.project, c.order, result);
    storms::addStormGradeLines(profile, c.project,
                               storms::runCheckStorms(c.project, c.order, result));
    if (svg)
        writeProfileSvg(profile, *svg, outs.size);
    if (png)
        writeProfilePng(profile, *png, outs.size);
    if (svg)
        svg->commit();
    if (png)
        png->commit();
}

// Writes the report also of a refused design, then reports the refusal as `zev design` does.
void runReportCommand(const Inputs &in, const reporting::ReportFiles &files)
{
    if (files.html.empty() && files.pdf.empty())
        throw InputError("report: give --html FILE, --pdf FILE or both");
    const Checked c = loadChecked(in);
    checkOutputsDistinct({{"--html", files.html}, {"--pdf", files.pdf}}, c.project.files);
    Progress progress(!in.quiet);
    const std::string source = printable(c.file.string());
    const DesignAttempt attempt =
        reporting::writeReport(c.project, c.order, source, files, &progress);
    if (attempt.refusedBy)
        throw DesignError(
            fmt::format("{} (the report shows where)", refusalMessage(attempt, c.project, source)));
}

int report(int code, const std::exception &e)
{
    fmt::print(stderr, "zev: {}\n", printable(e.what(), longestMessage));
    return code;
}

struct CompareInputs {
    std::vector<std::string> projects;  // one or two
    std::vector<std::string> storms;    // with one project: the two storms to compare
    bool quiet = false;
};

// One side of a comparison: a project's design storm, or one of its storms by name.
struct ComparedDesign {
    std::string label;
    Checked checked;
    Project project;
    DesignResult result;
};

ComparedDesign comparedDesign(const std::string &file, const std::string &storm, bool quiet)
{
    Inputs in;
    in.project = file;
    in.quiet = quiet;
    ComparedDesign d{printable(file), loadChecked(in), {}, {}};
    const Project &p = d.checked.project;
    d.project = storms::designStormProject(p);
    d.result = design(in, d.checked, d.project);
    if (storm.empty() || (!p.storms.empty() && storm == p.storms.front().name)) {
        if (!storm.empty())
            d.label = fmt::format("{}, storm {}", d.label, quotedExcerpt(storm));
        return d;
    }
    for (storms::StormRun &run : storms::runCheckStorms(p, d.checked.order, d.result))
        if (p.storms[run.storm].name == storm) {
            if (run.attempt.refusedBy)
                throw DesignError(refusalMessage(run.attempt, run.project, d.label));
            d.label = fmt::format("{}, check storm {}", d.label, quotedExcerpt(storm));
            d.project = std::move(run.project);
            d.result = std::move(run.attempt.result);
            return d;
        }
    throw InputError(fmt::format("{}: no storm named {}", d.label, quotedExcerpt(storm)));
}

void runCompareCommand(const CompareInputs &in)
{
    const bool twoProjects = in.projects.size() == 2;
    if (twoProjects == (in.storms.size() == 2) || (!twoProjects && in.storms.size() != 2))
        throw UsageError("compare: give two projects, or one project and --storms NAME NAME");
    const ComparedDesign a =
        comparedDesign(in.projects[0], twoProjects ? "" : in.storms[0], in.quiet);
    const ComparedDesign b =
        comparedDesign(in.projects[twoProjects ? 1 : 0], twoProjects ? "" : in.storms[1], in.quiet);
    OutputFile out = OutputFile::standardOutput();
    out.write(compare::comparisonText({a.label, &a.project, &a.checked.order, &a.result},
                                      {b.label, &b.project, &b.checked.order, &b.result}));
    out.commit();
}

}  // namespace

int main(int argc, char **argv)
{
    reportWriteFailuresAsErrors();

    CLI::App app{"zev: storm sewer network design from a project file"};
    app.require_subcommand(1);
    app.set_version_flag("--version", versionText(),
                         "Print the command's and the library's version");
    app.footer(exitCodesText());

    Inputs checkIn;
    CLI::App *checkCommand =
        app.add_subcommand("check", "Read the project and check its network without designing it; "
                                    "exit 0 when it can be designed");
    addInputOptions(*checkCommand, checkIn);

    Inputs designIn;
    DesignOutputs designOut;
    CLI::App *designCommand = app.add_subcommand(
        "design", "Design the network and print the results table, one row per sewer");
    addInputOptions(*designCommand, designIn);
    designCommand->add_option(
        "--json", designOut.json,
        "Write every field of every record to this JSON file (- for standard output)");
    designCommand->add_option("--csv", designOut.csv,
                              "Write the results table to this CSV file (- for standard output)");
    designCommand->add_flag("--suggest", designOut.suggest,
                            "Where the library refuses a sewer, propose the smallest change that "
                            "lets the design pass, and go on until it completes");
    designCommand
        ->add_option("--apply", designOut.apply,
                     "With --suggest: write the revised project (inputs only) to this file")
        ->needs("--suggest");

    Inputs profileIn;
    ProfileOutputs profileOut;
    CLI::App *profileCommand = app.add_subcommand(
        "profile",
        "Design the network and draw the hydraulic profile of a path down to the outfall");
    addInputOptions(*profileCommand, profileIn);
    profileCommand->add_option(
        "--from", profileOut.from,
        "Name or id of the element where the path starts (default: the longest path)");
    profileCommand->add_option("--svg", profileOut.svg,
                               "Write the profile as SVG (- for standard output)");
    profileCommand->add_option("--png", profileOut.png,
                               "Write the profile as PNG (- for standard output)");
    profileCommand->add_option("--width", profileOut.size.width, "Width, px (PNG) or pt (SVG)")
        ->check(CLI::Range(200, 10000));
    profileCommand->add_option("--height", profileOut.size.height, "Height, px (PNG) or pt (SVG)")
        ->check(CLI::Range(150, 10000));

    Inputs reportIn;
    reporting::ReportFiles reportFiles;
    CLI::App *reportCommand = app.add_subcommand(
        "report", "Design the network and write its design report: criteria, computation sheet, "
                  "manholes, plan, profiles, checks and excavation");
    addInputOptions(*reportCommand, reportIn);
    reportCommand->add_option(
        "--html", reportFiles.html,
        "Write the report as one self-contained HTML file (- for standard output)");
    reportCommand->add_option("--pdf", reportFiles.pdf,
                              "Write the report as PDF (- for standard output)");

    Inputs exportIn;
    ExportOutputs exportOut;
    CLI::App *exportCommand = app.add_subcommand(
        "export", "Design the network and write it as a SWMM model or as GIS layers");
    addInputOptions(*exportCommand, exportIn);
    addExportOptions(*exportCommand, exportOut);

    ImportFiles importFiles;
    CompareInputs compareIn;
    CLI::App *compareCommand = app.add_subcommand(
        "compare", "Design two projects, or two storms of one project, and show per sewer what "
                   "differs: size, design flow, HGL, cover and excavation");
    compareCommand->add_option("PROJECT", compareIn.projects, "Project A, and project B")
        ->required()
        ->expected(1, 2);
    compareCommand
        ->add_option("--storms", compareIn.storms,
                     "With one project: the two storms to compare, by name")
        ->expected(2);
    compareCommand->add_flag("-q,--quiet", compareIn.quiet, "Print nothing but the comparison");

    CLI::App *importCommand = app.add_subcommand(
        "import", "Read the gravity sewer tree of a SWMM model into a zev project");
    addImportOptions(*importCommand, importFiles);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        if (e.get_exit_code() == 0)
            return app.exit(e);  // --help, --version
        // The arguments it quotes are the user's, escaped like everything else the command echoes.
        fmt::print(stderr, "zev: {}\nRun with --help for more information.\n",
                   printable(e.what(), longestMessage));
        return exitUsage;
    }

    try {
        if (checkCommand->parsed())
            runCheckCommand(checkIn);
        else if (designCommand->parsed())
            runDesignCommand(designIn, designOut);
        else if (exportCommand->parsed()) {
            const Checked c = loadChecked(exportIn);
            checkExportOutputs(exportOut, c.project);
            runExportCommand(c.project, c.order, design(exportIn, c), exportOut,
                             printable(c.file.string()));
        } else if (importCommand->parsed())
            runImportCommand(importFiles);
        else if (reportCommand->parsed())
            runReportCommand(reportIn, reportFiles);
        else if (compareCommand->parsed())
            runCompareCommand(compareIn);
        else
            runProfileCommand(profileIn, profileOut);
    } catch (const InputError &e) {
        return report(exitInput, e);
    } catch (const DesignError &e) {
        return report(exitDesign, e);
    } catch (const OutputError &e) {
        return report(exitOutput, e);
    } catch (const UsageError &e) {
        report(exitUsage, e);
        fmt::print(stderr, "Run with --help for more information.\n");
        return exitUsage;
    } catch (const std::bad_alloc &) {
        const Inputs &in = checkCommand->parsed()    ? checkIn
                           : designCommand->parsed() ? designIn
                           : reportCommand->parsed() ? reportIn
                                                     : profileIn;
        if (in.project.empty())
            fmt::print(stderr, "zev: out of memory\n");
        else
            fmt::print(stderr, "zev: {}: out of memory\n", printable(in.project));
        return exitInput;
    } catch (const std::exception &e) {
        return report(exitInput, e);
    }
    // What went through the C library's buffer of standard output (the assistant's report).
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        fmt::print(stderr, "zev: standard output: cannot be written ({})\n", std::strerror(errno));
        return exitOutput;
    }
    return exitSuccess;
}
