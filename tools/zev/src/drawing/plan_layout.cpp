#include "drawing/plan_layout.hpp"

#include <algorithm>

#include "project/plan_data.hpp"

namespace zev::cli {

namespace {

// Bands a fraction of the mean sewer length apart read as a plan, not as a ladder.
constexpr double bandGapPerMeanLength = 0.5;
// A sewer is drawn at least this share of the mean length long, so that a short one is seen.
constexpr double shortestDrawnPerMeanLength = 0.25;
constexpr double smallestMeanLength = 4.0;  // ft, for a plan of sewers of no length
// Trees of several outfalls stand this many mean lengths apart.
constexpr double treeGapPerMeanLength = 1.5;

double meanLength(const Project &project, const std::vector<std::size_t> &parent)
{
    double total = 0.0;
    std::size_t sewers = 0;
    for (std::size_t i = 0; i < project.elements.size(); ++i)
        if (parent[i] != noParent) {
            total += std::max(double{project.elements[i].record.length}, 0.0);
            ++sewers;
        }
    return sewers == 0 ? smallestMeanLength
                       : std::max(total / static_cast<double>(sewers), smallestMeanLength);
}

// Every element once, each after the one it drains to: the walk the host adds them in.
std::vector<std::size_t> parentsFirst(const NetworkOrder &order, std::size_t n)
{
    if (order.addition.size() == n)
        return order.addition;
    // A network order without its addition walk: breadth first from every outfall.
    std::vector<std::size_t> walk;
    walk.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (order.parent[i] == noParent)
            walk.push_back(i);
    for (std::size_t k = 0; k < walk.size(); ++k)
        for (std::size_t c : order.children[walk[k]])
            walk.push_back(c);
    return walk;
}

}  // namespace

PlanLayout schematicLayout(const Project &project, const NetworkOrder &order)
{
    const std::size_t n = project.elements.size();
    PlanLayout layout{false, std::vector<PlanPoint>(n), std::vector<std::optional<PlanPoint>>(n)};
    if (n == 0)
        return layout;
    const std::vector<std::size_t> &parent = order.parent;
    const std::vector<std::size_t> walk = parentsFirst(order, n);
    const double mean = meanLength(project, parent);
    const double gap = mean * bandGapPerMeanLength;
    const double shortest = mean * shortestDrawnPerMeanLength;
    const auto drawnLength = [&](std::size_t i) {
        return std::max(double{project.elements[i].record.length}, shortest);
    };

    // Upstream first: each element's farthest reach upstream along the drawn sewers, the child
    // that reaches it (the one that goes straight on), and the band its subtree needs north and
    // south of its own line. The band of a child not going straight on is stacked beyond the
    // straight child's, on the side that is narrower so far, a gap apart.
    std::vector<double> reach(n, 0.0), north(n, 0.0), south(n, 0.0);
    std::vector<std::size_t> straight(n, noParent);
    for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
        const std::size_t p = *it;
        for (std::size_t c : order.children[p]) {
            const double r = reach[c] + drawnLength(c);
            if (straight[p] == noParent || r > reach[p]) {
                reach[p] = r;
                straight[p] = c;
            }
        }
        if (straight[p] == noParent)
            continue;
        double up = north[straight[p]], down = south[straight[p]];
        for (std::size_t c : order.children[p]) {
            if (c == straight[p])
                continue;
            const double band = gap + north[c] + south[c];
            (up <= down ? up : down) += band;
        }
        north[p] = up;
        south[p] = down;
    }

    // Downstream first: each tree's outfall, then every element placed from its parent. A
    // sideways child's sewer climbs from the manhole to its band and turns east there; the turns
    // lie within half the manhole's shortest incoming sewer, the outer bands' turns nearer the
    // manhole, so that each climb passes the bands nearer the line west of their turns and well
    // west of their manholes.
    std::vector<double> side;  // per sideways child of one manhole: +1 north, -1 south
    double nextTreeWest = 0.0;
    for (std::size_t p : walk) {
        if (parent[p] == noParent) {
            layout.at[p] = {nextTreeWest, 0.0};
            nextTreeWest += reach[p] + mean * treeGapPerMeanLength;
        }
        if (straight[p] == noParent)
            continue;
        const PlanPoint at = layout.at[p];
        double legRun = gap;
        for (std::size_t c : order.children[p])
            legRun = std::min(legRun, drawnLength(c));
        legRun /= 2;
        // Which side each goes, stacked as the upstream pass stacked them (the same sums in the
        // same order, so that ties fall the same way), and how many on each.
        side.clear();
        double up = north[straight[p]], down = south[straight[p]];
        std::size_t northward = 0, southward = 0;
        for (std::size_t c : order.children[p]) {
            if (c == straight[p])
                continue;
            const bool goesNorth = up <= down;
            (goesNorth ? up : down) += gap + north[c] + south[c];
            side.push_back(goesNorth ? 1.0 : -1.0);
            ++(goesNorth ? northward : southward);
        }
        up = north[straight[p]];
        down = south[straight[p]];
        std::size_t k = 0, northSeen = 0, southSeen = 0;
        for (std::size_t c : order.children[p]) {
            const double x = at.x + drawnLength(c);
            if (c == straight[p]) {
                layout.at[c] = {x, at.y};
                continue;
            }
            double y, turn;
            if (side[k++] > 0) {
                y = at.y + up + gap + south[c];
                up += gap + north[c] + south[c];
                turn = legRun * static_cast<double>(northward - northSeen++) /
                       static_cast<double>(northward);
            } else {
                y = at.y - down - gap - north[c];
                down += gap + north[c] + south[c];
                turn = legRun * static_cast<double>(southward - southSeen++) /
                       static_cast<double>(southward);
            }
            layout.at[c] = {x, y};
            layout.bend[c] = PlanPoint{at.x + turn, y};
        }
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
