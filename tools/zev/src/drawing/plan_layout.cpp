#include "drawing/plan_layout.hpp"

#include <algorithm>

#include "project/plan_data.hpp"
#include "project/tree_paths.hpp"

namespace zev::cli {

namespace {

// Rows a fraction of the mean sewer length apart read as a plan, not as a ladder.
constexpr double rowSpacingPerMeanLength = 0.5;
constexpr double smallestRowSpacing = 1.0;  // ft, for sewers of no length

double rowSpacing(const Project &project, const NetworkOrder &order)
{
    double total = 0.0;
    for (std::size_t i = 0; i < project.elements.size(); ++i)
        if (!order.isOutfall(i))
            total += std::max(double{project.elements[i].record.length}, 0.0);
    const std::size_t sewers = project.elements.size() - 1;
    return sewers == 0 ? smallestRowSpacing
                       : std::max(total / static_cast<double>(sewers) * rowSpacingPerMeanLength,
                                  smallestRowSpacing);
}

}  // namespace

PlanLayout schematicLayout(const Project &project, const NetworkOrder &order)
{
    const std::vector<double> station = stationsFromOutfall(project, order);
    const double spacing = rowSpacing(project, order);
    PlanLayout layout{false, std::vector<PlanPoint>(project.elements.size()),
                      std::vector<std::optional<PlanPoint>>(project.elements.size())};
    const std::vector<TreePath> paths = coveringPaths(project, order);
    for (std::size_t row = 0; row < paths.size(); ++row) {
        const std::vector<std::size_t> &path = paths[row].elements;
        const bool joins = row > 0;  // every path but the trunk ends at a manhole of another row
        const std::size_t own = joins ? path.size() - 1 : path.size();
        const double y = -static_cast<double>(row) * spacing;
        for (std::size_t k = 0; k < own; ++k)
            layout.at[path[k]] = {station[path[k]], y};
        if (joins)
            layout.bend[path[own - 1]] = PlanPoint{station[path[own]], y};
    }
    return layout;
}

PlanLayout planLayout(const Project &project, const NetworkOrder &order)
{
    if (!hasPlanCoordinates(project))
        return schematicLayout(project, order);
    PlanLayout layout{true, {}, std::vector<std::optional<PlanPoint>>(project.elements.size())};
    layout.at.reserve(project.elements.size());
    for (const ElementInput &e : project.elements)
        layout.at.push_back(*e.at);
    return layout;
}

}  // namespace zev::cli
