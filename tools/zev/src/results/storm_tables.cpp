#include "results/storm_tables.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "project/plan_data.hpp"

namespace zev::cli::storms {

namespace {

constexpr int cellWidth = 9;

// The downstream invert of a sewer, ft.
double lowerInvert(const ManholeSewer &r) { return r.upInvert - r.length * r.slope; }

double crownAbove(double invertFt, const ManholeSewer &r)
{
    return invertFt + r.rise / ZEV_INCHES_PER_FOOT;
}

int tagWidth(const Project &project)
{
    std::size_t widest = 4;
    for (const ElementInput &e : project.elements)
        widest = std::max(widest, elementTag(e).size());
    return static_cast<int>(widest) + 2;
}

}  // namespace

double freeboardFt(const ManholeSewer &r) { return r.groundElev - r.upHgl; }

bool surcharges(const ManholeSewer &r)
{
    return r.upHgl > crownAbove(r.upInvert, r) || r.downHgl > crownAbove(lowerInvert(r), r);
}

std::string stormHeading(const Project &project, const StormRun &run)
{
    if (project.storms.empty())
        return "the storm of the parameter block";
    const Storm &s = project.storms[run.storm];
    return fmt::format("{} ({}-year return period){}", s.name, s.returnPeriod,
                       run.isDesignStorm ? ", design storm" : ", check storm");
}

std::string checkStormTable(const Project &project, const NetworkOrder &order, const StormRun &run)
{
    std::string out;
    fmt::format_to(std::back_inserter(out),
                   "\nCheck storm {}: the network as designed, tailwater {:.2f} ft\n",
                   stormHeading(project, run), double{run.project.system.tailwaterElev});
    if (run.attempt.refusedBy) {
        fmt::format_to(std::back_inserter(out), "{}\n",
                       refusalMessage(run.attempt, run.project, "this storm"));
        return out;
    }
    const int w = tagWidth(project);
    const std::string heading = fmt::format(
        "{:>{}}{:>{}}{:>{}}{:>{}}{:>{}}{:>{}}{:>{}}{:>{}}{:>{}}{:>{}}", "from", w, "to", w, "flow",
        cellWidth, "HGL up", cellWidth, "HGL dn", cellWidth, "EGL up", cellWidth, "EGL dn",
        cellWidth, "rim", cellWidth, "freeboard", cellWidth + 1, "surcharged", cellWidth + 2);
    fmt::format_to(std::back_inserter(out), "{}\n", heading);
    fmt::format_to(std::back_inserter(out), "{:>{}}{:>{}}{:>{}}{:>{}}{:>{}}{:>{}}{:>{}}{:>{}}\n",
                   "", 2 * w, "cfs", cellWidth, "ft", cellWidth, "ft", cellWidth, "ft", cellWidth,
                   "ft", cellWidth, "ft", cellWidth, "ft", cellWidth + 1);
    fmt::format_to(std::back_inserter(out), "{}\n", std::string(heading.size(), '-'));
    const std::vector<ManholeSewer> &records = run.attempt.result.records;
    std::vector<std::string> surcharged;
    std::vector<std::string> flooded;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (order.isOutfall(i))
            continue;
        const ManholeSewer &r = records[i];
        const std::string from = elementTag(project.elements[i]);
        fmt::format_to(
            std::back_inserter(out),
            "{:>{}}{:>{}}{:>{}.2f}{:>{}.2f}{:>{}.2f}{:>{}.2f}{:>{}.2f}{:>{}.2f}{:>{}.2f}{:>{}}\n",
            from, w, elementTag(project.elements[order.parent[i]]), w, double{r.designFlow},
            cellWidth, double{r.upHgl}, cellWidth, double{r.downHgl}, cellWidth, double{r.upEgl},
            cellWidth, double{r.downEgl}, cellWidth, double{r.groundElev}, cellWidth,
            freeboardFt(r), cellWidth + 1, surcharges(r) ? "yes" : "", cellWidth + 2);
        if (surcharges(r))
            surcharged.push_back(from);
        if (r.upHgl >= r.groundElev)
            flooded.push_back(fmt::format("{} (water at {:.2f} ft, rim {:.2f} ft)", from,
                                          double{r.upHgl}, double{r.groundElev}));
    }
    fmt::format_to(std::back_inserter(out), "Sewers that surcharge: {}\n",
                   surcharged.empty() ? "none" : fmt::format("{}", fmt::join(surcharged, ", ")));
    fmt::format_to(std::back_inserter(out), "Manholes whose water reaches the rim: {}\n",
                   flooded.empty() ? "none" : fmt::format("{}", fmt::join(flooded, "; ")));
    return out;
}

std::string runoffCoefficientTable(const Project &project)
{
    std::string out;
    const bool anySoil = std::any_of(project.elements.begin(), project.elements.end(),
                                     [](const ElementInput &e) { return e.soil.has_value(); });
    if (!anySoil || project.storms.empty())
        return out;
    fmt::format_to(std::back_inserter(out),
                   "\nRunoff coefficients of the elements given by soil group and "
                   "imperviousness (caFactor1, with the return-period correction it holds):\n");
    std::string heading =
        fmt::format("{:>{}}{:>6}{:>10}", "element", tagWidth(project), "soil", "imperv %");
    for (const Storm &s : project.storms)
        heading += fmt::format("{:>18}", s.name);
    fmt::format_to(std::back_inserter(out), "{}\n", heading);
    for (const ElementInput &e : project.elements) {
        if (!e.soil)
            continue;
        std::string row = fmt::format("{:>{}}{:>6}{:>10.1f}", elementTag(e), tagWidth(project),
                                      e.soil->soilGroup, e.soil->imperviousPercent);
        for (const Storm &s : project.storms) {
            const RunoffCoefficient c = runoffCoefficient(*e.soil, s.returnPeriod);
            row +=
                fmt::format("{:>18}", fmt::format("{:.3f} ({:+.3f})", c.coefficient, c.correction));
        }
        fmt::format_to(std::back_inserter(out), "{}\n", row);
    }
    return out;
}

}  // namespace zev::cli::storms
