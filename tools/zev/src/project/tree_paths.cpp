#include "project/tree_paths.hpp"

#include <algorithm>

namespace zev::cli {

namespace {

// Per element, the element of its upstream tree (itself included) farthest from the outfall; on
// a tie the one listed first, as the profile command's longest path chooses.
std::vector<std::size_t> farthestUpstream(const std::vector<double> &station,
                                          const NetworkOrder &order)
{
    std::vector<std::size_t> farthest(station.size());
    for (std::size_t i = 0; i < farthest.size(); ++i)
        farthest[i] = i;
    const auto farther = [&](std::size_t a, std::size_t b) {
        return station[a] > station[b] || (station[a] == station[b] && a < b);
    };
    // Upstream elements before their parents: the breadth-first addition order reversed.
    for (auto k = order.addition.rbegin(); k != order.addition.rend(); ++k) {
        const std::size_t p = order.parent[*k];
        if (p != noParent && farther(farthest[*k], farthest[p]))
            farthest[p] = farthest[*k];
    }
    return farthest;
}

}  // namespace

std::vector<double> stationsFromOutfall(const Project &project, const NetworkOrder &order)
{
    std::vector<double> station(project.elements.size(), 0.0);
    for (std::size_t i : order.addition)  // parents first
        if (order.parent[i] != noParent)
            station[i] = station[order.parent[i]] + project.elements[i].record.length;
    return station;
}

std::vector<TreePath> coveringPaths(const Project &project, const NetworkOrder &order)
{
    const std::vector<double> station = stationsFromOutfall(project, order);
    const std::vector<std::size_t> farthest = farthestUpstream(station, order);

    // A path starts at an element that is not its parent's continuing one: the outfall and every
    // element whose farthest upstream element is not its parent's. Depth first from the outfall,
    // the starts of the elements on a path pushed so that its upper end's branches come first.
    std::vector<TreePath> paths;
    // Tree after tree, in the order of their outfalls.
    std::vector<std::size_t> starts(order.outfalls.rbegin(), order.outfalls.rend());
    while (!starts.empty()) {
        const std::size_t start = starts.back();
        starts.pop_back();
        TreePath path;
        for (std::size_t i = farthest[start]; i != order.parent[start]; i = order.parent[i])
            path.elements.push_back(i);
        if (order.parent[start] != noParent)
            path.elements.push_back(order.parent[start]);
        // Branches leaving this path, lowest first onto the stack so that the highest comes next;
        // at one manhole in the project's order.
        for (auto k = path.elements.rbegin(); k != path.elements.rend(); ++k) {
            if (k == path.elements.rbegin() && order.parent[start] != noParent)
                continue;  // the manhole where it joins belongs to an earlier path
            const auto &children = order.children[*k];
            for (auto c = children.rbegin(); c != children.rend(); ++c)
                if (farthest[*c] != farthest[*k])
                    starts.push_back(*c);
        }
        paths.push_back(std::move(path));
    }
    return paths;
}

}  // namespace zev::cli
