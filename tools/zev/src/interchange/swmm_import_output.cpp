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

namespace {

// The record fields an import sets: the manhole's ground and the sewer's geometry, roughness and
// loss; the catchment fields stay for the user to add.
constexpr std::array<std::string_view, 10> importedSewerFields{
    "shape",       "givenRise", "givenSpan", "length",   "slope",
    "invertGiven", "upInvert",  "lossCoeff", "manningN", "groundElev"};

}  // namespace

void writeImportedProject(const std::filesystem::path &file, const ImportedProject &imported)
{
    writeProjectFile(file, imported.project, importedSewerFields);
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
