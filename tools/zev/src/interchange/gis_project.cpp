// The import's trees as projects, and what the engineer is told about them.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "interchange/gis_import.hpp"
#include "interchange/imported_project.hpp"

namespace zev::cli::gis {

namespace {

// What a design cannot go without; the summary names those no layer gave.
constexpr std::array<std::string_view, 7> essentialFields{
    "groundElev", "upInvert", "slope", "manningN", "caFactor1", "caFactor2", "overlandCoeff"};

std::size_t treeEnd(const ImportedNetwork &n, std::size_t tree)
{
    return tree + 1 < n.outfalls.size() ? n.outfalls[tree + 1] : n.project.elements.size();
}

// A free outfall: the water surface at the lowest invert of the sewers that end there, as far
// as their upstream inverts, slopes and lengths tell it; 0 ft where they tell nothing. `first`
// and `last` bound the outfall's tree.
double freeOutfallTailwater(std::vector<ElementInput>::const_iterator first,
                            std::vector<ElementInput>::const_iterator last, std::int32_t outfallId)
{
    double lowest = std::numeric_limits<double>::infinity();
    for (auto e = first; e != last; ++e)
        if (e->parent == outfallId && e->record.upInvert != 0.0)
            lowest = std::min(lowest, e->record.upInvert - e->record.slope * e->record.length);
    return std::isfinite(lowest) ? lowest : 0.0;
}

double freeOutfallTailwater(const Project &p, std::int32_t outfallId)
{
    return freeOutfallTailwater(p.elements.begin(), p.elements.end(), outfallId);
}

}  // namespace

Project outfallProject(const ImportedNetwork &network, std::size_t tree)
{
    const Project &all = network.project;
    Project p;
    p.title = network.outfalls.size() == 1
                  ? all.title
                  : fmt::format("{}, outfall {}", all.title,
                                all.elements[network.outfalls.at(tree)].record.id);
    p.info = all.info;
    p.checks = all.checks;
    p.system = all.system;
    p.elements.assign(all.elements.begin() + static_cast<std::ptrdiff_t>(network.outfalls.at(tree)),
                      all.elements.begin() + static_cast<std::ptrdiff_t>(treeEnd(network, tree)));
    p.system.tailwaterElev = freeOutfallTailwater(p, p.elements.front().record.id);
    return p;
}

Project importedProject(const ImportedNetwork &network)
{
    if (network.outfalls.size() == 1)
        return outfallProject(network, 0);
    Project p = network.project;
    const auto begin = network.project.elements.begin();
    for (std::size_t t = 0; t < network.outfalls.size(); ++t) {
        const auto first = begin + static_cast<std::ptrdiff_t>(network.outfalls[t]);
        const auto last = begin + static_cast<std::ptrdiff_t>(treeEnd(network, t));
        p.elements[network.outfalls[t]].tailwaterElev =
            freeOutfallTailwater(first, last, first->record.id);
    }
    p.system.tailwaterElev = *p.elements[network.outfalls.front()].tailwaterElev;
    return p;
}

void writeImportedNetwork(const std::filesystem::path &file, const Project &project,
                          const ImportedNetwork &network)
{
    writeProjectFile(file, project, network.fieldsGiven);
}

std::string importSummary(const std::string &dataset, const ImportedNetwork &network)
{
    const std::size_t manholes = network.project.elements.size();
    const std::size_t outfalls = network.outfalls.size();
    std::string s =
        fmt::format("{}: {} manholes, {} sewers, {} {}\n", dataset, manholes, manholes - outfalls,
                    outfalls, outfalls == 1 ? "outfall" : "outfalls (a tree each)");
    for (const std::string &n : network.notes)
        s += fmt::format("  {}\n", n);
    std::vector<std::string_view> missing;
    for (std::string_view f : essentialFields)
        if (std::find(network.fieldsGiven.begin(), network.fieldsGiven.end(), f) ==
            network.fieldsGiven.end())
            missing.push_back(f);
    s += "Placeholders to replace before `zev design`:\n";
    s += fmt::format("  {}\n", placeholderSystemText());
    s += outfalls == 1
             ? "  system: tailwaterElev, the lowest invert at the outfall (a free outfall)\n"
             : "  each outfall: tailwaterElev, the lowest invert there (a free outfall)\n";
    if (!missing.empty())
        s += fmt::format("  every element: {} (no layer gives them; 0 until set)\n",
                         fmt::join(missing, ", "));
    return s;
}

}  // namespace zev::cli::gis
