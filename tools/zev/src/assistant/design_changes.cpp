#include "assistant/design_changes.hpp"

#include <cmath>
#include <vector>

namespace zev::cli::assistant {

namespace {

// Standard sizes step by 3 in below 36 in and by 6 in from there, as sizing rounds them.
constexpr double smallStepIn = 3;
constexpr double largeStepIn = 6;
constexpr double largeSizesFromIn = 36;

// Elevations after a drop keep a millionth of a foot.
constexpr int elevationDecimals = 6;

}  // namespace

double roundToDecimals(double x, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(x * scale) / scale;
}

double nextStandardSize(double riseIn)
{
    const double step = riseIn < largeSizesFromIn ? smallStepIn : largeStepIn;
    return (std::floor(riseIn / step) + 1) * step;
}

std::vector<std::size_t> upstreamOf(const NetworkOrder &order, std::size_t element)
{
    std::vector<std::size_t> found{element};
    for (std::size_t next = 0; next < found.size(); ++next)
        for (std::size_t child : order.children[found[next]])
            found.push_back(child);
    return found;
}

ManholeSewer changedRecord(const ManholeSewer &inputs, const DesignChange &change)
{
    ManholeSewer r = inputs;
    switch (change.kind) {
    case ChangeKind::drop:
        r.upInvert = roundToDecimals(r.upInvert + change.dropFt, elevationDecimals);
        break;
    case ChangeKind::slope: r.slope = change.slope; break;
    case ChangeKind::size:
        r.givenRise = change.riseIn;
        r.givenSpan = change.spanIn;
        break;
    }
    return r;
}

void applyChange(Project &project, const NetworkOrder &order, const DesignChange &change)
{
    if (change.kind != ChangeKind::drop) {
        ManholeSewer &r = project.elements[change.element].record;
        r = changedRecord(r, change);
        return;
    }
    // The lines upstream are raised alike, keeping their own grades and drops.
    for (std::size_t i : upstreamOf(order, change.element))
        project.elements[i].record = changedRecord(project.elements[i].record, change);
}

}  // namespace zev::cli::assistant
