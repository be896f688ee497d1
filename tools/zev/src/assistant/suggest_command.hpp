// `zev design --suggest [--apply FILE]`: the assistant's session as the engineer reads it, every
// refused sewer with the reason, the change and its effect on cover and excavation, then the
// results table of the revised design.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>

#include "assistant/suggestions.hpp"

namespace zev::cli::assistant {

void printSuggestions(std::FILE *out, const Project &project, const SuggestionRun &run,
                      double seconds);

// Runs the assistant on the project read from `projectFile`, prints the session and, when it
// completes, the results table of the revised design and, when `apply` is given, the revised
// project there. True when the revised project designs without a refusal.
bool runSuggestCommand(std::FILE *out, const std::filesystem::path &projectFile,
                       const Project &project, const NetworkOrder &order,
                       const std::optional<std::filesystem::path> &apply);

}  // namespace zev::cli::assistant
