// `zev design --suggest [--apply FILE]`: the assistant's session as the engineer reads it, every
// refused sewer with the reason, the change and its effect on cover and excavation, then the
// results table of the revised design; each proposal as fields; the revised project.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "assistant/suggestions.hpp"

namespace zev::cli::assistant {

struct AssistantRun {
    SuggestionRun run;
    double seconds = 0;  // the time it took
};

// The assistant on `project` (the design storm's view of it), with word of its progress on
// standard error when `verbose`.
AssistantRun runAssistant(const Project &project, const NetworkOrder &order, bool verbose = false);

// The sentence of a run stopped at maxAssistantDesignRuns: what was done and how to go on.
std::string stoppedText(const SuggestionRun &run);

// The session as `zev design --suggest` prints it and, when the revised design completes, its
// results table.
std::string suggestionsText(const Project &project, const NetworkOrder &order,
                            const AssistantRun &run);

// Each proposal as fields: {"completes", "designRuns", "probeRuns", "suggestions": [{"element",
// "name", "call", "code", "meaning", "reason", "change" (null where none helps), "noChange",
// "effect"}]}, indented by two spaces.
std::string suggestionsJson(const Project &project, const AssistantRun &run);

}  // namespace zev::cli::assistant
