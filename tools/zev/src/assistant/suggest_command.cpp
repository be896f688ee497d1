#include "assistant/suggest_command.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>

#include <fmt/format.h>

#include "assistant/refusal_reasons.hpp"
#include "assistant/revised_project.hpp"
#include "base/errors.hpp"
#include "base/output_file.hpp"
#include "results/results_table.hpp"
#include "results/sewer_quantities.hpp"

namespace zev::cli::assistant {

namespace {

// The session reads in a terminal: lines of at most this many columns, continued under the text.
constexpr std::size_t lineWidth = 100;

// `text` after `lead` on lines of at most lineWidth columns, broken at spaces, each continuation
// indented to where the text began.
std::string wrapped(const std::string &lead, const std::string &text)
{
    std::string out = lead;
    std::size_t column = lead.size();
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        const std::size_t word = end - at;
        if (column > lead.size() && column + 1 + word > lineWidth) {
            out += '\n' + std::string(lead.size(), ' ');
            column = lead.size();
        } else if (column > lead.size()) {
            out += ' ';
            ++column;
        }
        out.append(text, at, word);
        column += word;
        at = end + 1;
    }
    return out + '\n';
}

std::string effectText(const ChangeEffect &e)
{
    std::string text = fmt::format(
        "cover {:.2f} -> {:.2f} ft at the upper end, {:.2f} -> {:.2f} ft at the lower end; "
        "excavation of this sewer {:.0f} -> {:.0f} cu yd",
        e.upCoverFt[0], e.upCoverFt[1], e.downCoverFt[0], e.downCoverFt[1],
        e.excavationCuFt[0] / cubicFeetPerCubicYard, e.excavationCuFt[1] / cubicFeetPerCubicYard);
    if (e.raisedUpstream > 0)
        text +=
            fmt::format("; {} sewer{} upstream raised alike, the least cover among them now "
                        "{:.2f} ft",
                        e.raisedUpstream, e.raisedUpstream == 1 ? "" : "s", e.leastCoverUpstreamFt);
    return text;
}

// Whole or not at all, as every output of the command (output_file.hpp).
void writeJson(const std::filesystem::path &file, const nlohmann::ordered_json &json)
{
    OutputFile out = OutputFile::create(file.string(), "--apply");
    out.write(json.dump(2));
    out.write("\n");
    out.commit();
}

}  // namespace

void printSuggestions(std::FILE *out, const Project &project, const SuggestionRun &run,
                      double seconds)
{
    if (run.suggestions.empty() && run.completes) {
        fmt::print(out, "The design completes as it is; the assistant has nothing to suggest.\n\n");
        return;
    }
    const auto changes = static_cast<std::size_t>(
        std::count_if(run.suggestions.begin(), run.suggestions.end(),
                      [](const Suggestion &s) { return s.change.has_value(); }));
    fmt::print(out, "Design assistant: {} refusal{} met, {} change{} proposed.\n\n",
               run.suggestions.size(), run.suggestions.size() == 1 ? "" : "s", changes,
               changes == 1 ? "" : "s");
    std::size_t n = 0;
    for (const Suggestion &s : run.suggestions) {
        const ElementInput &e = project.elements[s.element];
        fmt::print(
            out, "{}",
            wrapped(fmt::format("{}. ", ++n),
                    fmt::format("{} (id {}), {} refused it with result code {}: {}",
                                elementName(project, s.element), e.record.id, callName(s.refusedBy),
                                s.code, codeMeaning(s.refusedBy, s.code))));
        fmt::print(out, "{}", wrapped("   Why: ", s.reason + "."));
        if (s.change) {
            fmt::print(out, "{}", wrapped("   Change: ", s.changeText + "."));
            fmt::print(out, "{}\n", wrapped("   Effect: ", effectText(s.effect) + "."));
        } else {
            fmt::print(out, "{}\n", wrapped("   No change helps: ", s.noChange + "."));
        }
    }
    const std::string summary =
        fmt::format("{} ({} design run{} of the whole network and {} of probe networks, {:.2f} s).",
                    run.completes ? "With these changes the design completes"
                                  : "The design still stops; the refusal above needs the engineer",
                    run.designRuns, run.designRuns == 1 ? "" : "s", run.probeRuns, seconds);
    fmt::print(out, "{}\n", wrapped("", summary));
}

bool runSuggestCommand(std::FILE *out, const std::filesystem::path &projectFile,
                       const Project &project, const NetworkOrder &order,
                       const std::optional<std::filesystem::path> &apply)
{
    const auto start = std::chrono::steady_clock::now();
    const SuggestionRun run = suggestChanges(project, order);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printSuggestions(out, project, run, seconds);
    if (run.completes)
        printResultsTable(out, run.revised, order, run.last.result);
    if (apply && run.completes)
        writeJson(*apply, revisedProjectJson(projectFile, project, run.revised));
    return run.completes;
}

}  // namespace zev::cli::assistant
