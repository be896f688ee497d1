#include "assistant/suggest_command.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>

#include <fmt/format.h>

#include "assistant/refusal_reasons.hpp"
#include "assistant/revised_project.hpp"
#include "base/errors.hpp"
#include "base/output_file.hpp"
#include "base/progress.hpp"
#include "results/design_checks.hpp"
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

}  // namespace

namespace {

// The run's progress on standard error, through the design stages' Progress: the stage's name
// carries the refusals met, the changes proposed and the time since the assistant began.
class ProgressWord final : public AssistantProgress {
public:
    explicit ProgressWord(bool verbose) : progress_(verbose), start_(Clock::now()) {}
    void met(std::size_t refusals, std::size_t changes) override
    {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start_).count();
        progress_.stage(fmt::format("design assistant ({} refusals met, {} changes proposed, {} "
                                    "s in all): designing",
                                    refusals, changes, seconds));
    }

private:
    using Clock = std::chrono::steady_clock;
    Progress progress_;
    Clock::time_point start_;
};

std::string account(const Project &project, const SuggestionRun &run, double seconds)
{
    std::string text;
    const auto out = std::back_inserter(text);
    if (run.suggestions.empty() && run.completes) {
        fmt::format_to(out,
                       "The design completes as it is; the assistant has nothing to suggest.\n\n");
        return text;
    }
    const auto changes = static_cast<std::size_t>(
        std::count_if(run.suggestions.begin(), run.suggestions.end(),
                      [](const Suggestion &s) { return s.change.has_value(); }));
    fmt::format_to(out, "Design assistant: {} refusal{} met, {} change{} proposed.\n\n",
                   run.suggestions.size(), run.suggestions.size() == 1 ? "" : "s", changes,
                   changes == 1 ? "" : "s");
    std::size_t n = 0;
    for (const Suggestion &s : run.suggestions) {
        const ElementInput &e = project.elements[s.element];
        fmt::format_to(
            out, "{}",
            wrapped(fmt::format("{}. ", ++n),
                    fmt::format("{} (id {}), {} refused it with result code {}: {}",
                                elementName(project, s.element), e.record.id, callName(s.refusedBy),
                                s.code, codeMeaning(s.refusedBy, s.code))));
        fmt::format_to(out, "{}", wrapped("   Why: ", s.reason + "."));
        if (s.change) {
            fmt::format_to(out, "{}", wrapped("   Change: ", s.changeText + "."));
            fmt::format_to(out, "{}\n", wrapped("   Effect: ", effectText(s.effect) + "."));
        } else {
            fmt::format_to(out, "{}\n", wrapped("   No change helps: ", s.noChange + "."));
        }
    }
    const std::string summary = fmt::format(
        "{} ({} design run{} of the whole network and {} of probe networks, {:.2f} s).",
        run.completes        ? "With these changes the design completes"
        : run.stoppedAtLimit ? stoppedText(run)
                             : "The design still stops; the refusal above needs the engineer",
        run.designRuns, run.designRuns == 1 ? "" : "s", run.probeRuns, seconds);
    fmt::format_to(out, "{}\n", wrapped("", summary));
    return text;
}

}  // namespace

std::string stoppedText(const SuggestionRun &run)
{
    return fmt::format("The assistant stopped at its limit of {} design runs of the whole network, "
                       "having met {} refusals; write the changes so far with --apply FILE and "
                       "run it on FILE to go on",
                       maxAssistantDesignRuns, run.suggestions.size());
}

AssistantRun runAssistant(const Project &project, const NetworkOrder &order, bool verbose)
{
    const auto start = std::chrono::steady_clock::now();
    ProgressWord word(verbose);
    AssistantRun a{suggestChanges(project, order, 0, &word), 0};
    a.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return a;
}

std::string suggestionsText(const Project &project, const NetworkOrder &order,
                            const AssistantRun &run)
{
    std::string text = account(project, run.run, run.seconds);
    if (run.run.completes) {
        OutputFile table = OutputFile::memory(text, "the results table");
        printResultsTable(table, run.run.revised, order, run.run.last.result);
        // The revised design's findings, as the design's own table shows them.
        table.write(
            findingsText(run.run.revised, designChecks(run.run.revised, order, run.run.last.result,
                                                       run.run.revised.checks)));
        table.commit();
    }
    return text;
}

std::string suggestionsJson(const Project &project, const AssistantRun &run)
{
    using nlohmann::ordered_json;
    ordered_json root;
    root["completes"] = run.run.completes;
    root["designRuns"] = run.run.designRuns;
    root["probeRuns"] = run.run.probeRuns;
    ordered_json list = ordered_json::array();
    for (const Suggestion &s : run.run.suggestions) {
        const ElementInput &e = project.elements[s.element];
        ordered_json entry;
        entry["element"] = e.record.id;
        entry["name"] = e.name;
        entry["call"] = std::string(exportName(s.refusedBy));
        entry["code"] = s.code;
        entry["meaning"] = codeMeaning(s.refusedBy, s.code);
        entry["reason"] = s.reason;
        entry["change"] = s.change ? ordered_json(s.changeText) : ordered_json(nullptr);
        entry["noChange"] = s.noChange;
        ordered_json effect;
        effect["upCoverFt"] = {s.effect.upCoverFt[0], s.effect.upCoverFt[1]};
        effect["downCoverFt"] = {s.effect.downCoverFt[0], s.effect.downCoverFt[1]};
        effect["excavationCuFt"] = {s.effect.excavationCuFt[0], s.effect.excavationCuFt[1]};
        effect["raisedUpstream"] = s.effect.raisedUpstream;
        effect["leastCoverUpstreamFt"] = s.effect.leastCoverUpstreamFt;
        entry["effect"] = effect;
        list.push_back(std::move(entry));
    }
    root["suggestions"] = std::move(list);
    return root.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace zev::cli::assistant
