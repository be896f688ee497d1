#include "compare/design_comparison.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "results/conduit_size.hpp"
#include "project/plan_data.hpp"
#include "results/sewer_quantities.hpp"

namespace zev::cli::compare {

namespace {

// Differences below these are the last digits of the arithmetic, not a change of the design.
constexpr double levelToleranceFt = 0.005;
constexpr double flowToleranceCfs = 0.005;
constexpr double volumeToleranceCuFt = 0.5;

struct SewerChange {
    std::string tag;
    std::string sizeA, sizeB;  // empty when the size is the same
    double flow[2];            // cfs
    double upHgl[2], downHgl[2];
    double upCover[2], downCover[2];
    double excavation[2];  // cu ft
};

bool differs(const double (&v)[2], double tolerance) { return std::abs(v[1] - v[0]) >= tolerance; }

std::string delta(const double (&v)[2], double tolerance, int decimals)
{
    if (!differs(v, tolerance))
        return "";
    return fmt::format("{:+.{}f}", v[1] - v[0], decimals);
}

}  // namespace

std::string comparisonText(const DesignedSide &a, const DesignedSide &b)
{
    std::unordered_map<std::int32_t, std::size_t> inB;
    for (std::size_t i = 0; i < b.project->elements.size(); ++i)
        inB.emplace(b.project->elements[i].record.id, i);

    std::vector<SewerChange> changes;
    std::vector<std::string> onlyA, onlyB;
    std::size_t resized = 0;
    double highestRise = 0;  // ft, of the HGL at either end
    std::string highestRiseAt;
    for (std::size_t i = 0; i < a.project->elements.size(); ++i) {
        if (i == a.order->outfall)
            continue;
        const ElementInput &e = a.project->elements[i];
        const auto found = inB.find(e.record.id);
        if (found == inB.end() || found->second == b.order->outfall) {
            onlyA.push_back(elementTag(e));
            continue;
        }
        const ManholeSewer &ra = a.result->records[i];
        const ManholeSewer &rb = b.result->records[found->second];
        SewerChange c{elementTag(e),
                      "",
                      "",
                      {ra.designFlow, rb.designFlow},
                      {ra.upHgl, rb.upHgl},
                      {ra.downHgl, rb.downHgl},
                      {ra.upCover, rb.upCover},
                      {ra.downCover, rb.downCover},
                      {ra.excavationVolume, rb.excavationVolume}};
        const std::string sizeA = conduitSizeText(ra.shape, ra.rise, ra.span);
        const std::string sizeB = conduitSizeText(rb.shape, rb.rise, rb.span);
        if (sizeA != sizeB) {
            c.sizeA = sizeA;
            c.sizeB = sizeB;
            ++resized;
        }
        for (const double rise : {c.upHgl[1] - c.upHgl[0], c.downHgl[1] - c.downHgl[0]})
            if (std::abs(rise) > std::abs(highestRise)) {
                highestRise = rise;
                highestRiseAt = c.tag;
            }
        if (!c.sizeA.empty() || differs(c.flow, flowToleranceCfs) ||
            differs(c.upHgl, levelToleranceFt) || differs(c.downHgl, levelToleranceFt) ||
            differs(c.upCover, levelToleranceFt) || differs(c.downCover, levelToleranceFt) ||
            differs(c.excavation, volumeToleranceCuFt))
            changes.push_back(std::move(c));
    }
    std::unordered_set<std::int32_t> inA;
    for (const ElementInput &e : a.project->elements)
        inA.insert(e.record.id);
    for (std::size_t i = 0; i < b.project->elements.size(); ++i)
        if (i != b.order->outfall && !inA.contains(b.project->elements[i].record.id))
            onlyB.push_back(elementTag(b.project->elements[i]));

    std::string out = fmt::format("A: {}\nB: {}\n\n", a.label, b.label);
    if (changes.empty() && onlyA.empty() && onlyB.empty()) {
        out += "The two designs agree: no sewer differs in size, design flow, HGL, cover or "
               "excavation.\n";
        return out;
    }
    std::size_t width = 6;
    for (const SewerChange &c : changes)
        width = std::max(width, c.tag.size() + 2);
    const int w = static_cast<int>(width);
    const std::string heading =
        fmt::format("{:>{}}{:>16}{:>10}{:>10}{:>10}{:>10}{:>10}{:>12}", "sewer", w, "size A -> B",
                    "dQ", "dHGL up", "dHGL dn", "dcover up", "dcover dn", "dexcavation");
    out += heading + "\n";
    out += fmt::format("{:>{}}{:>16}{:>10}{:>10}{:>10}{:>10}{:>10}{:>12}\n", "", w, "in", "cfs",
                       "ft", "ft", "ft", "ft", "cu ft");
    out += std::string(heading.size(), '-') + "\n";
    for (const SewerChange &c : changes)
        out += fmt::format(
            "{:>{}}{:>16}{:>10}{:>10}{:>10}{:>10}{:>10}{:>12}\n", c.tag, w,
            c.sizeA.empty() ? "" : c.sizeA + " -> " + c.sizeB, delta(c.flow, flowToleranceCfs, 2),
            delta(c.upHgl, levelToleranceFt, 2), delta(c.downHgl, levelToleranceFt, 2),
            delta(c.upCover, levelToleranceFt, 2), delta(c.downCover, levelToleranceFt, 2),
            delta(c.excavation, volumeToleranceCuFt, 0));
    const double totalA = a.result->system.totalExcavation;
    const double totalB = b.result->system.totalExcavation;
    out += fmt::format("\n{} of the sewers in both differ{}; {} changed size.\n", changes.size(),
                       changes.size() == 1 ? "s" : "", resized);
    if (!highestRiseAt.empty())
        out += fmt::format("The HGL moves most at {}: {:+.2f} ft.\n", highestRiseAt, highestRise);
    out += fmt::format("Total excavation {:.0f} -> {:.0f} cu yd ({:+.0f}).\n",
                       totalA / cubicFeetPerCubicYard, totalB / cubicFeetPerCubicYard,
                       (totalB - totalA) / cubicFeetPerCubicYard);
    if (!onlyA.empty())
        out += fmt::format("Only in A: {}.\n", fmt::join(onlyA, ", "));
    if (!onlyB.empty())
        out += fmt::format("Only in B: {}.\n", fmt::join(onlyB, ", "));
    return out;
}

}  // namespace zev::cli::compare
