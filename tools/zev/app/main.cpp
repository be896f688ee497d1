// zev: designs a storm sewer network from a project file with the zev library.
//
//   zev design  [PROJECT] [--elements CSV] [--json FILE] [--csv FILE] [--quiet]
//   zev profile [PROJECT] [--elements CSV] [--from ID] [--svg FILE] [--png FILE] [--csv FILE]
//   zev check   [PROJECT] [--elements CSV] [--quiet]
//   zev report  [PROJECT] [--elements CSV] [--html FILE] [--pdf FILE] [--quiet]
//   zev export  [PROJECT] [--elements CSV] [--swmm FILE.inp] [--gpkg FILE] [--geojson FILE]
//               [--dxf FILE] [--landxml FILE]
//   zev import  MODEL.inp|MODEL.xml -o PROJECT [--quiet]
//   zev import  NETWORK.gpkg --manholes LAYER --sewers LAYER [--map FIELD=zevField ...]
//               [--snap FT] -o PROJECT
//   zev storms  ATLAS14.csv [--return-periods 2,10,25,100] [--relation table|formula]
//               [--fit-range 5,120] [-o STORMS.json]
//   zev --version
//
// A thin face over the host library (include/zev_project.h): the command line is parsed here and
// every step of a run is the library's. The exit codes are its result classes, listed in
// `zev --help`.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "base/printable.hpp"
#include "export_command.hpp"
#include "zev_project.h"

namespace fs = std::filesystem;

namespace {

constexpr int exitSuccess = ZEV_PROJECT_OK;
constexpr int exitInput = ZEV_PROJECT_INPUT_REFUSED;
constexpr int exitOutput = ZEV_PROJECT_OUTPUT_FAILED;
constexpr int exitUsage = ZEV_PROJECT_USAGE;

struct ExitCode {
    int code;
    const char *meaning;
};

constexpr ExitCode exitCodes[] = {
    {ZEV_PROJECT_OK, "success (zev check: the project can be designed)"},
    {ZEV_PROJECT_INPUT_REFUSED, "the project, its element file or a value given cannot be used"},
    {ZEV_PROJECT_DESIGN_REFUSED, "the library stopped with a result code"},
    {ZEV_PROJECT_OUTPUT_FAILED, "an output cannot be written (nothing is left half-written)"},
    {ZEV_PROJECT_USAGE, "a malformed command line"},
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

// A refusal of the command line itself, before any project is read.
struct Refusal {
    int code;
    std::string message;
};

// "zev: message", and the pointer to --help after a usage error. Standard error may be the closed
// pipe that made the run fail (2>&1 | head): a message that cannot be written is lost, and the
// exit code still says what happened.
int said(int code, const std::string &message)
{
    const std::string line = "zev: " + message + "\n";
    std::fputs(line.c_str(), stderr);
    if (code == exitUsage)
        std::fputs("Run with --help for more information.\n", stderr);
    return code;
}

// Standard output is written by the library (results table, or an output named "-"): a closed
// pipe gives an error to report instead of a signal, and a file-size limit the same; a closed
// standard stream is held so that no file opened later takes its place.
void reportWriteFailuresAsErrors()
{
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            const int held = ::open("/dev/null", O_RDONLY);
            if (held >= 0 && held != fd) {
                ::dup2(held, fd);
                ::close(held);
            }
        }
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

// The shipped example: the installed copy, else the one in the source tree this was built from.
std::optional<fs::path> defaultProject()
{
    for (const fs::path &dir : {fs::path(ZEV_INSTALLED_EXAMPLES), fs::path(ZEV_SOURCE_EXAMPLES)})
        if (std::error_code ec; fs::is_regular_file(dir / defaultProjectName, ec))
            return dir / defaultProjectName;
    return std::nullopt;
}

struct Inputs {
    std::string project;
    std::string elementsCsv;
    bool quiet = false;
    int jobs = 0;  // 0: every core
};

// A handle of the library, closed when the run ends.
class Session {
public:
    Session() = default;
    ~Session() { zev_project_close(p_); }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;
    ZevProject **out() { return &p_; }
    ZevProject *get() const { return p_; }

    // The call's result: 0, or the refusal said with the handle's message.
    int said(int code) const
    {
        if (code == ZEV_PROJECT_OK)
            return code;
        const char *message = zev_project_message(p_);
        return ::said(code, p_ == nullptr || *message == '\0' ? "out of memory" : message);
    }

private:
    ZevProject *p_ = nullptr;
};

// Opens the project and checks its network, with the warnings and progress of a run unless quiet.
int opened(Session &s, const Inputs &in)
{
    std::string file = in.project;
    if (file.empty()) {
        const std::optional<fs::path> example = defaultProject();
        if (!example)
            return said(exitInput,
                        fmt::format("no project named, and the shipped example {} is not installed",
                                    defaultProjectName));
        file = example->string();
    }
    const int code = zev_project_open(
        file.c_str(), in.elementsCsv.empty() ? nullptr : in.elementsCsv.c_str(), s.out());
    if (code != ZEV_PROJECT_OK)
        return s.said(code);
    zev_project_set_verbose(s.get(), in.quiet ? 0 : 1);
    zev_project_set_jobs(s.get(), in.jobs);
    return s.said(zev_project_check(s.get()));
}

// Asks for the output when a name is given.
void ask(Session &s, ZevOutputKind kind, const std::string &name, const char *option)
{
    if (!name.empty())
        zev_project_add_output(s.get(), kind, name.c_str(), option);
}

void addInputOptions(CLI::App &command, Inputs &in)
{
    command.add_option("PROJECT", in.project,
                       "Project file (JSON); the shipped example when left out");
    command.add_option("--elements", in.elementsCsv,
                       "Elements from this CSV file instead of the project's");
    command.add_flag("-q,--quiet", in.quiet,
                     "Print nothing but errors: no table, warning or progress");
    command
        .add_option("-j,--jobs", in.jobs,
                    "Design the trees of a project of several outfalls in this many worker "
                    "processes (default: every core); the results do not depend on it")
        ->check(CLI::Range(1, 4096));
}

struct DesignOutputs {
    std::string json;
    std::string csv;
    bool suggest = false;
    std::string apply;  // with suggest: the revised project
};

int runCheckCommand(const Inputs &in)
{
    Session s;
    if (const int code = opened(s, in); code != exitSuccess)
        return code;
    if (in.quiet)
        return exitSuccess;
    zev_project_add_output(s.get(), ZEV_OUTPUT_CHECK, "-", nullptr);
    return s.said(zev_project_write(s.get()));
}

// The assistant: where the library refuses a sewer, the smallest change that lets the design pass.
int runSuggestions(const Inputs &in, const DesignOutputs &outs)
{
    Session s;
    if (const int code = opened(s, in); code != exitSuccess)
        return code;
    const int suggested = zev_project_suggest(s.get());
    if (suggested != ZEV_PROJECT_OK && suggested != ZEV_PROJECT_DESIGN_REFUSED)
        return s.said(suggested);
    const std::string refusal = zev_project_message(s.get());
    if (!in.quiet)
        zev_project_add_output(s.get(), ZEV_OUTPUT_SUGGESTIONS, "-", nullptr);
    ask(s, ZEV_OUTPUT_REVISED_PROJECT, outs.apply, "--apply");
    ask(s, ZEV_OUTPUT_JSON, outs.json, "--json");
    ask(s, ZEV_OUTPUT_CSV, outs.csv, "--csv");
    const int written = zev_project_write(s.get());
    if (written != ZEV_PROJECT_OK && (suggested == ZEV_PROJECT_OK || written == exitUsage))
        return s.said(written);
    if (suggested != ZEV_PROJECT_OK)
        return said(suggested, refusal);
    return exitSuccess;
}

int runDesignCommand(const Inputs &in, const DesignOutputs &outs)
{
    if (outs.suggest)
        return runSuggestions(in, outs);
    Session s;
    if (const int code = opened(s, in); code != exitSuccess)
        return code;
    ask(s, ZEV_OUTPUT_JSON, outs.json, "--json");
    ask(s, ZEV_OUTPUT_CSV, outs.csv, "--csv");
    if (!in.quiet && outs.json != "-" && outs.csv != "-")
        zev_project_add_output(s.get(), ZEV_OUTPUT_TABLE, "-", nullptr);
    return s.said(zev_project_write(s.get()));
}

struct ProfileOutputs {
    std::optional<std::string> from;  // an element's name or id
    std::string svg;
    std::string png;
    std::string csv;
    int width = 1600;
    int height = 900;
};

int runProfileCommand(const Inputs &in, const ProfileOutputs &outs)
{
    if (outs.svg.empty() && outs.png.empty() && outs.csv.empty())
        return said(exitUsage, "profile: give --svg FILE, --png FILE or both");
    Session s;
    if (const int code = opened(s, in); code != exitSuccess)
        return code;
    zev_project_set_profile(s.get(), outs.from ? outs.from->c_str() : nullptr, outs.width,
                            outs.height);
    ask(s, ZEV_OUTPUT_PROFILE_SVG, outs.svg, "--svg");
    ask(s, ZEV_OUTPUT_PROFILE_PNG, outs.png, "--png");
    ask(s, ZEV_OUTPUT_PROFILE_CSV, outs.csv, "--csv");
    return s.said(zev_project_write(s.get()));
}

struct ReportFiles {
    std::string html, pdf;
};

// Writes the report also of a refused design, then reports the refusal as `zev design` does.
int runReportCommand(const Inputs &in, const ReportFiles &files)
{
    if (files.html.empty() && files.pdf.empty())
        return said(exitInput, "report: give --html FILE, --pdf FILE or both");
    Session s;
    if (const int code = opened(s, in); code != exitSuccess)
        return code;
    ask(s, ZEV_OUTPUT_REPORT_HTML, files.html, "--html");
    ask(s, ZEV_OUTPUT_REPORT_PDF, files.pdf, "--pdf");
    return s.said(zev_project_write(s.get()));
}

int runExportCommand(const Inputs &in, const zev::cli::ExportOutputs &outs)
{
    Session s;
    if (const int code = opened(s, in); code != exitSuccess)
        return code;
    if (const std::optional<std::string> missing = zev::cli::missingExportOutputs(outs))
        return said(exitInput, *missing);
    ask(s, ZEV_OUTPUT_SWMM, outs.swmm, "--swmm");
    ask(s, ZEV_OUTPUT_GPKG, outs.gpkg, "--gpkg");
    ask(s, ZEV_OUTPUT_GEOJSON, outs.geojson, "--geojson");
    ask(s, ZEV_OUTPUT_DXF, outs.dxf, "--dxf");
    ask(s, ZEV_OUTPUT_LANDXML, outs.landxml, "--landxml");
    return s.said(zev_project_write(s.get()));
}

// Writes the project and prints what it holds and which of its values are placeholders: beside
// the project, on standard error when the project takes standard output.
int runImportCommand(const zev::cli::ImportFiles &files)
{
    Session s;
    const bool layers = files.manholes || files.sewers;
    if (layers && !(files.manholes && files.sewers))
        return said(exitUsage, "import: give both --manholes LAYER and --sewers LAYER");
    if (!layers && (!files.fieldMap.empty() || files.snapFt != 1.0))
        return said(exitUsage, "import: --map and --snap go with --manholes and --sewers");
    std::vector<const char *> map;
    for (const std::string &m : files.fieldMap)
        map.push_back(m.c_str());
    const int code =
        layers ? zev_project_import_layers(files.model.c_str(), files.manholes->c_str(),
                                           files.sewers->c_str(), map.data(),
                                           static_cast<std::int32_t>(map.size()), files.snapFt,
                                           files.quiet ? 0 : 1, files.project.c_str(), s.out())
               : zev_project_import(files.model.c_str(), files.project.c_str(), s.out());
    if (code != ZEV_PROJECT_OK)
        return s.said(code);
    const char *summary = nullptr;
    std::size_t size = 0;
    zev_project_output(s.get(), 0, &summary, &size);
    if (!files.quiet)
        std::fwrite(summary, 1, size, files.project == "-" ? stderr : stdout);
    return exitSuccess;
}

struct StormsInputs {
    std::string file;
    std::string returnPeriods;  // empty: the library's choice
    std::string relation;
    std::string fitRange;
    std::string output = "-";
};

// Writes the storms and prints, per storm, the table or the formula and how far the fitted
// formula strays from the file: on standard error when the storms take standard output.
int runStormsCommand(const StormsInputs &in)
{
    const auto given = [](const std::string &s) { return s.empty() ? nullptr : s.c_str(); };
    Session s;
    const int code = zev_project_storms_from_atlas14(in.file.c_str(), given(in.returnPeriods),
                                                     given(in.relation), given(in.fitRange),
                                                     in.output.c_str(), s.out());
    if (code != ZEV_PROJECT_OK)
        return s.said(code);
    const char *summary = nullptr;
    std::size_t size = 0;
    zev_project_output(s.get(), 0, &summary, &size);
    std::fwrite(summary, 1, size, in.output == "-" ? stderr : stdout);
    return exitSuccess;
}

struct CompareInputs {
    std::vector<std::string> projects;  // one or two
    std::vector<std::string> storms;    // with one project: the two storms to compare
    bool quiet = false;
};

int runCompareCommand(const CompareInputs &in)
{
    const bool twoProjects = in.projects.size() == 2;
    if (twoProjects == (in.storms.size() == 2) || (!twoProjects && in.storms.size() != 2))
        return said(exitUsage, "compare: give two projects, or one project and --storms NAME NAME");
    Session a, b;
    if (const int code = opened(a, {in.projects[0], "", in.quiet}); code != exitSuccess)
        return code;
    if (twoProjects)
        if (const int code = opened(b, {in.projects[1], "", in.quiet}); code != exitSuccess)
            return code;
    return a.said(zev_project_compare(a.get(), twoProjects ? nullptr : in.storms[0].c_str(),
                                      twoProjects ? b.get() : a.get(),
                                      twoProjects ? nullptr : in.storms[1].c_str(), "-"));
}

int run(int argc, char **argv)
{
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
    profileCommand->add_option("--csv", profileOut.csv,
                               "Write the path's manholes, distances and levels as CSV (- for "
                               "standard output)");
    profileCommand->add_option("--width", profileOut.width, "Width, px (PNG) or pt (SVG)")
        ->check(CLI::Range(200, 10000));
    profileCommand->add_option("--height", profileOut.height, "Height, px (PNG) or pt (SVG)")
        ->check(CLI::Range(150, 10000));

    Inputs reportIn;
    ReportFiles reportFiles;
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
    zev::cli::ExportOutputs exportOut;
    CLI::App *exportCommand = app.add_subcommand(
        "export", "Design the network and write it as a SWMM model, GIS layers or CAD drawings");
    addInputOptions(*exportCommand, exportIn);
    zev::cli::addExportOptions(*exportCommand, exportOut);

    zev::cli::ImportFiles importFiles;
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
        "import", "Read the gravity sewer tree of a SWMM model (.inp) or a LandXML pipe network "
                  "(.xml), or every sewer tree of GIS layers, into a zev project");
    zev::cli::addImportOptions(*importCommand, importFiles);

    StormsInputs stormsIn;
    CLI::App *stormsCommand = app.add_subcommand(
        "storms", "Read a NOAA Atlas 14 precipitation-frequency estimate (CSV) into a project's "
                  "storms");
    stormsCommand->add_option("ATLAS14", stormsIn.file, "The estimate, as NOAA's server writes it")
        ->required();
    stormsCommand->add_option("--return-periods", stormsIn.returnPeriods,
                              "Years, separated by commas (default 2,10,25,100)");
    stormsCommand->add_option("--relation", stormsIn.relation,
                              "table: the seven-point table; formula: the fitted formula "
                              "(default table)");
    stormsCommand->add_option("--fit-range", stormsIn.fitRange,
                              "Durations the formula is fitted over, min (default 5,120)");
    stormsCommand->add_option("-o,--output", stormsIn.output,
                              "Write the storms (JSON) to this file (default - for standard "
                              "output)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        if (e.get_exit_code() == 0)
            return app.exit(e);  // --help, --version
        // The arguments it quotes are the user's, escaped like everything else the command echoes.
        return said(exitUsage, zev::cli::printable(e.what(), longestMessage));
    }

    if (checkCommand->parsed())
        return runCheckCommand(checkIn);
    if (designCommand->parsed())
        return runDesignCommand(designIn, designOut);
    if (exportCommand->parsed())
        return runExportCommand(exportIn, exportOut);
    if (importCommand->parsed())
        return runImportCommand(importFiles);
    if (stormsCommand->parsed())
        return runStormsCommand(stormsIn);
    if (reportCommand->parsed())
        return runReportCommand(reportIn, reportFiles);
    if (compareCommand->parsed())
        return runCompareCommand(compareIn);
    return runProfileCommand(profileIn, profileOut);
}

}  // namespace

int main(int argc, char **argv)
{
    reportWriteFailuresAsErrors();
    int code = exitSuccess;
    try {
        code = run(argc, argv);
    } catch (const std::bad_alloc &) {
        std::fputs("zev: out of memory\n", stderr);
        return exitInput;
    } catch (const std::exception &e) {
        return said(exitInput, zev::cli::printable(e.what(), longestMessage));
    }
    if (code != exitSuccess)
        return code;
    // What went through the C library's buffer of standard output (the import's summary).
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        return said(exitOutput,
                    fmt::format("standard output: cannot be written ({})", std::strerror(errno)));
    }
    return exitSuccess;
}
