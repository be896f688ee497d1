#include "profile_path.hpp"

#include <algorithm>

#include "units.hpp"

namespace zev::cli {

namespace {

// Distance of every element's manhole from the outfall along the sewers, ft.
std::vector<double> stations(const Project &project, const NetworkOrder &order)
{
    std::vector<double> station(project.elements.size(), 0.0);
    for (std::size_t i : order.addition)  // parents first
        if (order.parent[i] != noParent)
            station[i] = station[order.parent[i]] + project.elements[i].record.length;
    return station;
}

}  // namespace

std::size_t longestPathStart(const Project &project, const NetworkOrder &order)
{
    const std::vector<double> station = stations(project, order);
    return static_cast<std::size_t>(std::max_element(station.begin(), station.end()) -
                                    station.begin());
}

Profile profileFrom(std::size_t start, const Project &project, const NetworkOrder &order,
                    const DesignResult &result)
{
    const std::vector<double> station = stations(project, order);
    std::vector<std::size_t> path;  // from the outfall upstream to `start`
    for (std::size_t i = start; i != noParent; i = order.parent[i])
        path.push_back(i);
    std::reverse(path.begin(), path.end());

    Profile p;
    p.projectTitle = project.title;
    p.tailwaterElev = result.system.tailwaterElev;
    for (std::size_t k = 0; k < path.size(); ++k) {
        const ManholeSewer &r = result.records[path[k]];
        p.manholes.push_back({r.id, station[path[k]], r.groundElev, r.upInvert});
        if (k == 0)
            continue;  // the outfall has no sewer of its own
        ProfileSewer s{};
        s.id = r.id;
        s.downStation = station[path[k - 1]];
        s.upStation = station[path[k]];
        s.upInvert = r.upInvert;
        s.downInvert = r.upInvert - r.length * r.slope;
        s.riseIn = r.rise;
        s.spanIn = r.span;
        s.riseFt = inchesToFeet(r.rise);
        s.shape = r.shape;
        s.slope = r.slope;
        s.designFlow = r.designFlow;
        s.downHgl = r.downHgl;
        s.upHgl = r.upHgl;
        s.downEgl = r.downEgl;
        s.upEgl = r.upEgl;
        s.hasTransition = r.transitionDistance > presenceThreshold &&
                          r.length - r.transitionDistance > presenceThreshold;
        s.transitionStation = s.downStation + r.transitionDistance;
        p.sewers.push_back(s);
        // The sewer's downstream end reaches the manhole below: it may sit lower than that
        // manhole's own outgoing invert.
        ProfileManhole &below = p.manholes[k - 1];
        below.lowestInvert = k - 1 == 0 ? s.downInvert : std::min(below.lowestInvert, s.downInvert);
    }
    return p;
}

}  // namespace zev::cli
