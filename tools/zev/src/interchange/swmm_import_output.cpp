// What an import hands back: the project file, and the summary of what was made and what the
// user must replace before designing.
#include "interchange/swmm_import.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "interchange/imported_project.hpp"

namespace zev::cli::swmm {

std::string importedProjectText(const ImportedProject &imported)
{
    return projectFileText(imported.project, imported.fields);
}

std::string importSummary(const std::string &model, const std::string &project,
                          const ImportedProject &imported)
{
    const std::size_t sewers = imported.project.elements.size() - 1;
    std::string s = fmt::format("{} -> {}: {} manholes and the outfall, {} sewers\n", model,
                                project, sewers, sewers);
    for (const std::string &n : imported.notes)
        s += fmt::format("  {}\n", n);
    std::vector<std::string> sections;
    for (const auto &[name, count] : imported.notRead)
        if (count > 0)
            sections.push_back(
                fmt::format("[{}] ({} {})", name, count, count == 1 ? "item" : "items"));
    if (!sections.empty())
        s += fmt::format("  left out, since a zev project holds none of them: {}\n",
                         fmt::join(sections, ", "));
    s += "Placeholders to replace before `zev design`:\n";
    for (const std::string &p : imported.placeholders)
        s += fmt::format("  {}\n", p);
    return s;
}

}  // namespace zev::cli::swmm
