// A design project as the host library holds it between calls: the project read and checked, its
// network order, the runs of each storm, the assistant's run, the outputs asked for and those
// kept in memory, and the message of the last refusal. The C interface (capi/) is a thin face
// over this class; each step it runs lives with its feature (design/, results/, drawing/,
// report/, interchange/, compare/, assistant/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assistant/suggest_command.hpp"
#include "base/errors.hpp"
#include "design/design_run.hpp"
#include "design/storms.hpp"
#include "drawing/profile_plot.hpp"
#include "project/network_check.hpp"
#include "project/project.hpp"

namespace zev::cli {

// The kinds of output, numbered as ZevOutputKind in zev_project.h.
enum class OutputKind : std::int32_t {
    check = 1,
    table = 2,
    json = 3,
    csv = 4,
    profileSvg = 5,
    profilePng = 6,
    profileCsv = 7,
    reportHtml = 8,
    reportPdf = 9,
    swmm = 10,
    gpkg = 11,
    geojson = 12,
    project = 13,
    suggestions = 14,
    suggestionsJson = 15,
    revisedProject = 16,
    dxf = 17,
    landxml = 18,
    checksJson = 21,
    costJson = 22,
};
inline constexpr std::int32_t lastOutputKind = 22;

// `kind` names one of the kinds above (the numbering has gaps).
bool knownOutputKind(std::int32_t kind);

// The option that names a kind in messages when the host gives none ("--json").
std::string_view defaultOption(OutputKind kind);

// The result classes, the command's exit codes.
enum class ResultClass : std::int32_t {
    ok = 0,
    inputRefused = 1,
    designRefused = 2,
    outputFailed = 3,
    usage = 64
};

// What the last call said: the message as the command prints it after "zev: ", and its parts.
struct SessionMessage {
    ResultClass resultClass = ResultClass::ok;
    std::string text;
    MessageParts parts;
    std::string call;  // a design refusal: the analysis
    std::int32_t code = 0;
};

class ProjectSession {
public:
    // `source`: the project as messages name it, escaped.
    explicit ProjectSession(std::string source) : source_(std::move(source)) {}

    // Reading: each throws InputError, the handle then holding no project.
    void openFile(const std::filesystem::path &file,
                  const std::optional<std::filesystem::path> &elementsCsv);
    void openText(std::string_view text, std::string_view elements, bool hasElements,
                  const std::string &elementsName);
    void openEmpty();

    bool hasProject() const { return project_.has_value(); }
    const Project &project() const;  // throws UsageError without one
    const std::string &source() const { return source_; }
    void setVerbose(bool verbose) { verbose_ = verbose; }
    bool verbose() const { return verbose_; }
    // The worker processes the trees of a project of several outfalls (and its check storms)
    // are designed in; 1: one after the other, in this process. The results do not depend on it.
    void setJobs(std::size_t jobs) { jobs_ = jobs < 1 ? 1 : jobs; }
    std::size_t jobs() const { return jobs_; }

    // The network checked (once, until the project changes). Throws InputError.
    const NetworkOrder &checked();

    // The design storm, then each check storm. Throws InputError, DesignError.
    void design();

    // The storm's run: 0 the design storm, s > 0 the project's storm s. Throws UsageError for a
    // storm that has not run.
    const DesignAttempt &stormAttempt(std::size_t storm) const;

    // The assistant on the design storm's view. Throws DesignError when it cannot complete.
    void suggest();

    void addOutput(OutputKind kind, std::optional<std::string> path, std::string option);
    void setProfile(std::optional<std::string> from, PlotSize size);
    // Every output asked for, then the list forgotten. Throws InputError, DesignError,
    // OutputError, UsageError.
    void write();
    // The bytes of output `index` of the last write that went to memory. Throws UsageError.
    const std::string &output(std::size_t index) const;
    // Kept as output 0 (compare, import).
    void keepOutput(std::string bytes);
    // Kept as outputs 0, 1, ... in order (the storms from a rainfall file).
    void keepOutputs(std::vector<std::string> outputs);

    // The project changes: every run made of it is forgotten.
    Project &editable();
    void changed();

    SessionMessage message;
    std::string returnedText;  // the text a call returns, kept until the next one

private:
    struct RequestedOutput {
        OutputKind kind;
        std::optional<std::string> path;  // none: in memory
        std::string option;
    };

    const Project &designed() const;  // the design storm's view
    const DesignAttempt &designAttemptRun();
    const std::vector<storms::StormRun> &checkRuns();
    // The outputs that show a design: the results, profiles and exports of `attempt`, which
    // passed. `start` is the profile's first element.
    struct DesignedFiles;
    void writeDesigned(const DesignedFiles &files, const Project &p, const Project &designed,
                       const NetworkOrder &order, const DesignAttempt &attempt,
                       const std::vector<storms::StormRun> &checks, std::size_t start);

    std::string source_;
    std::filesystem::path file_;  // empty when read from memory
    std::string text_;            // the project's text, when read from memory
    bool verbose_ = false;
    std::size_t jobs_ = 1;

    std::optional<Project> project_;
    std::optional<NetworkOrder> order_;
    std::optional<Project> stormProject_;  // the design storm's view, with storms
    std::optional<DesignAttempt> design_;
    std::optional<std::vector<storms::StormRun>> checks_;
    std::optional<Project> assistantProject_;
    std::optional<assistant::AssistantRun> assistant_;

    std::vector<RequestedOutput> outputs_;
    std::optional<std::string> profileFrom_;
    PlotSize profileSize_{1600, 900};
    std::vector<std::string> written_;
    std::vector<bool> inMemory_;
};

}  // namespace zev::cli
