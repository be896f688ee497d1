#include "drawing/profile_path.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/printable.hpp"
#include "project/plan_data.hpp"
#include "project/tree_paths.hpp"

namespace zev::cli {

std::size_t longestPathStart(const Project &project, const NetworkOrder &order)
{
    const std::vector<double> station = stationsFromOutfall(project, order);
    return static_cast<std::size_t>(std::max_element(station.begin(), station.end()) -
                                    station.begin());
}

Profile profileFrom(std::size_t start, const Project &project, const NetworkOrder &order,
                    const DesignResult &result)
{
    return profileBetween(start, order.outfallOf(start), project, order, result);
}

Profile profileBetween(std::size_t start, std::size_t stop, const Project &project,
                       const NetworkOrder &order, const DesignResult &result)
{
    const std::vector<double> station = stationsFromOutfall(project, order);
    std::vector<std::size_t> path;  // from `stop` upstream to `start`
    for (std::size_t i = start; i != noParent; i = order.parent[i]) {
        path.push_back(i);
        if (i == stop)
            break;
    }
    std::reverse(path.begin(), path.end());

    Profile p;
    p.projectTitle = printable(project.title);
    p.endsAtOutfall = order.isOutfall(path.front());
    p.tailwaterElev = outfallTailwater(project.elements[order.outfallOf(path.front())],
                                       result.system.tailwaterElev);
    p.lowerHgl = p.endsAtOutfall ? p.tailwaterElev : result.records[path.front()].upHgl;
    p.lowerEgl = p.endsAtOutfall ? p.tailwaterElev : result.records[path.front()].upEgl;
    for (std::size_t k = 0; k < path.size(); ++k) {
        const ManholeSewer &r = result.records[path[k]];
        const ElementInput &e = project.elements[path[k]];
        const bool outfall = order.isOutfall(path[k]);
        const std::string label = outfall && e.name.empty()
                                      ? fmt::format("Outfall {}", std::int32_t{r.id})
                                      : elementName(e);
        p.manholes.push_back({r.id, label, station[path[k]], r.groundElev, r.upInvert});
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
        s.riseFt = r.rise / ZEV_INCHES_PER_FOOT;
        s.shape = r.shape;
        s.slope = r.slope;
        s.designFlow = r.designFlow;
        s.downHgl = r.downHgl;
        s.upHgl = r.upHgl;
        s.downEgl = r.downEgl;
        s.upEgl = r.upEgl;
        // Below the threshold a length is no length, as the library counts it.
        s.hasTransition = r.transitionDistance > ZEV_PRESENCE_THRESHOLD &&
                          r.length - r.transitionDistance > ZEV_PRESENCE_THRESHOLD;
        s.transitionStation = s.downStation + r.transitionDistance;
        p.sewers.push_back(s);
        // The sewer's downstream end reaches the manhole below: it may sit lower than that
        // manhole's own outgoing invert.
        ProfileManhole &below = p.manholes[k - 1];
        below.lowestInvert = k - 1 == 0 && p.endsAtOutfall
                                 ? s.downInvert
                                 : std::min(below.lowestInvert, s.downInvert);
    }
    return p;
}

}  // namespace zev::cli
