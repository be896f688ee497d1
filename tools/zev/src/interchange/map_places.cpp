#include "interchange/map_places.hpp"

namespace zev::cli {

std::vector<PlanPoint> mapPlaces(const Project &project, const NetworkOrder &order)
{
    std::vector<PlanPoint> places(project.elements.size(), PlanPoint{0.0, 0.0});
    bool planned = !project.elements.empty();
    for (const ElementInput &e : project.elements)
        planned = planned && e.at.has_value();
    if (planned) {
        for (std::size_t i = 0; i < places.size(); ++i)
            places[i] = *project.elements[i].at;
        return places;
    }
    // Stand-in layout until the schematic one is shared: depth across, walk position up.
    constexpr double spacing = 100.0;  // ft
    std::vector<double> depth(places.size(), 0.0);
    for (std::size_t k = 0; k < order.parentFirst.size(); ++k) {
        const std::size_t i = order.parentFirst[k];
        if (order.parent[i] != noParent)
            depth[i] = depth[order.parent[i]] + 1.0;
        places[i] = {depth[i] * spacing, static_cast<double>(k) * spacing};
    }
    return places;
}

}  // namespace zev::cli
