#include "drawing/profile_outputs.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

#include <fmt/format.h>

#include "base/errors.hpp"
#include "base/csv_cell.hpp"
#include "base/printable.hpp"
#include "design/project_design.hpp"
#include "project/tree_paths.hpp"
#include "project/name_rules.hpp"

namespace zev::cli {

namespace {

// The element `from` names: by its name, else by its id.
std::size_t elementIndex(const Project &project, const NetworkOrder &order, const std::string &from)
{
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < project.elements.size() && !found; ++i)
        if (!project.elements[i].name.empty() && namesMatch(from, project.elements[i].name))
            found = i;
    std::int32_t id = 0;
    const auto [end, ec] = std::from_chars(from.data(), from.data() + from.size(), id);
    if (!found && ec == std::errc{} && end == from.data() + from.size())
        for (std::size_t i = 0; i < project.elements.size() && !found; ++i)
            if (project.elements[i].record.id == id)
                found = i;
    const std::string shownFrom = printable(from, longestMessage);
    if (!found)
        throw InputError(fmt::format("--from {}: no element has this id or name", shownFrom));
    if (order.isOutfall(*found))
        throw InputError(fmt::format(
            "--from {}: that is the outfall; name an element upstream of it", shownFrom));
    return *found;
}

}  // namespace

std::size_t profileStart(const Project &project, const NetworkOrder &order,
                         const std::optional<std::string> &from)
{
    if (project.elements.size() < 2)
        throw InputError("profile: the network has no sewer to draw");
    return from ? elementIndex(project, order, *from) : longestPathStart(project, order);
}

Profile stormProfile(std::size_t start, const Project &project, const NetworkOrder &order,
                     const DesignResult &result, const std::vector<storms::StormRun> &checks)
{
    Profile profile = profileFrom(start, project, order, result);
    storms::addStormGradeLines(profile, project, checks);
    return profile;
}

void writeProfileCsv(OutputFile &out, std::size_t start, const Project &project,
                     const NetworkOrder &order, const DesignResult &result)
{
    const std::vector<double> station = stationsFromOutfall(project, order);
    std::vector<std::size_t> path;
    for (std::size_t i = start; i != noParent; i = order.parent[i])
        path.push_back(i);
    std::reverse(path.begin(), path.end());
    fmt::memory_buffer text;
    const auto put = std::back_inserter(text);
    fmt::format_to(put, "id,name,station_ft,ground_elev_ft,up_invert_ft,down_invert_ft,rise_in,"
                        "span_in,design_flow_cfs,up_hgl_ft,down_hgl_ft,up_egl_ft,down_egl_ft\r\n");
    // Fields of the packed records go to fmt by value; "{}" is the shortest text that reads back
    // as the number, as Python's repr gives it (100, not 100.0).
    const auto number = [](double v) { return fmt::format("{}", v); };
    for (const std::size_t i : path) {
        const ManholeSewer &r = result.records[i];
        const bool sewer = !order.isOutfall(i);
        const double downInvert = r.upInvert - r.length * r.slope;
        fmt::format_to(put, "{},{},{},{},{},{},{},{},{},{},{},{},{}\r\n", std::int32_t{r.id},
                       csvCell(project.elements[i].name), number(station[i]), number(r.groundElev),
                       number(r.upInvert), sewer ? number(downInvert) : std::string(),
                       number(r.rise), number(r.span), number(r.designFlow), number(r.upHgl),
                       sewer ? number(r.downHgl) : std::string(), number(r.upEgl),
                       sewer ? number(r.downEgl) : std::string());
    }
    out.write({text.data(), text.size()});
}

}  // namespace zev::cli
