#include "report/design_checks.hpp"

#include <fmt/format.h>

#include "results/sewer_quantities.hpp"

namespace zev::cli::reporting {

namespace {

constexpr double presenceThreshold = ZEV_PRESENCE_THRESHOLD;
constexpr std::int32_t boxShape = ZEV_SHAPE_BOX;

std::string feet(double v) { return fmt::format("{:.2f} ft", v); }
std::string feetPerSecond(double v) { return fmt::format("{:.2f} ft/s", v); }

bool givenBelowComputed(const ManholeSewer &r)
{
    if (r.givenRise < presenceThreshold)
        return false;
    return r.givenRise < r.calcRise || (r.shape == boxShape && r.givenSpan < r.calcSpan);
}

}  // namespace

void checkFreeboard(std::size_t i, const ManholeSewer &r, const CheckLimits &limits,
                    const std::string &where, std::vector<Finding> &found)
{
    const double freeboard = r.groundElev - r.upHgl;
    if (freeboard < 0)
        found.push_back({i, "HGL above the rim", where,
                         fmt::format("HGL {} over rim {}", feet(r.upHgl), feet(r.groundElev)),
                         "rim"});
    else if (freeboard < limits.hglFreeboard)
        found.push_back({i, "HGL within the freeboard", where,
                         fmt::format("{} below the rim", feet(freeboard)),
                         fmt::format("{} below the rim", feet(limits.hglFreeboard))});
}

std::vector<Finding> designFindings(const Project &project, const NetworkOrder &order,
                                    const std::vector<ManholeSewer> &records,
                                    const Reached &reached)
{
    const CheckLimits &limit = project.checks;
    std::vector<Finding> found;
    for (auto k = order.parentFirst.rbegin(); k != order.parentFirst.rend(); ++k) {
        const std::size_t i = *k;
        const ManholeSewer &r = records[i];
        if (reached.graded(i))
            checkFreeboard(i, r, limit, "manhole", found);
        if (order.isOutfall(i))
            continue;
        if (reached.trenched(i))
            for (const auto &[where, cover] : {std::pair{"upper end", double{r.upCover}},
                                               std::pair{"lower end", double{r.downCover}}})
                if (cover < limit.minCover)
                    found.push_back(
                        {i, "cover below the minimum", where, feet(cover), feet(limit.minCover)});
        if (reached.sized(i)) {
            const double v = r.normalState.velocity;
            if (v < limit.minVelocity)
                found.push_back({i, "velocity below self-cleansing", "sewer", feetPerSecond(v),
                                 feetPerSecond(limit.minVelocity)});
            if (v > limit.maxVelocity)
                found.push_back({i, "velocity above the maximum", "sewer", feetPerSecond(v),
                                 feetPerSecond(limit.maxVelocity)});
            if (givenBelowComputed(r))
                found.push_back(
                    {i, "given size below the computed one", "sewer",
                     fmt::format("{} in given", conduitSize(r.shape, r.givenRise, r.givenSpan)),
                     fmt::format("{} in computed", conduitSize(r.shape, r.calcRise, r.calcSpan))});
        }
    }
    return found;
}

}  // namespace zev::cli::reporting
